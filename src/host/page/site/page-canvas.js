// The canvas: the largest 4:3 box that fits the stage, in whole pixels of
// the screen and on whole pixels of it, so that the picture the program
// scales sharply is shown as it is, never resampled.

// For a stage box (CSS pixels) and the screen's pixels per CSS pixel: the
// canvas's size in the screen's pixels (a multiple of 4, so 3/4 of it is
// whole) and its place and size in CSS pixels, relative to the stage.
export function fitCanvas(box, ratio) {
  const pixels = Math.max(4, Math.floor((Math.min(box.width, (box.height * 4) / 3) * ratio) / 4) * 4);
  const w = pixels / ratio;
  const h = (pixels * 3) / 4 / ratio;
  const on = (start, room, size) => Math.round((start + (room - size) / 2) * ratio) / ratio - start;
  return { pixels: { w: pixels, h: (pixels * 3) / 4 }, w, h, left: on(box.left, box.width, w), top: on(box.top, box.height, h) };
}

// Fits `canvas` to `stage`; its picture is dropped only when its size changes.
export function fit(stage, canvas) {
  const f = fitCanvas(stage.getBoundingClientRect(), window.devicePixelRatio || 1);
  Object.assign(canvas.style, { width: `${f.w}px`, height: `${f.h}px`, left: `${f.left}px`, top: `${f.top}px` });
  if (canvas.width !== f.pixels.w) {
    canvas.width = f.pixels.w;
    canvas.height = f.pixels.h;
  }
}
