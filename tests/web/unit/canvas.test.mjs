// The canvas: the largest 4:3 box in the stage, in whole pixels of the
// screen and on whole pixels of it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { site } from './site.mjs';

const { fitCanvas } = await site('page-canvas.js');

test('the canvas is the largest 4:3 box of whole screen pixels, centred on whole pixels', () => {
  for (const box of [{ left: 0, top: 0, width: 1280, height: 960 }, { left: 0, top: 48, width: 360, height: 500 },
    { left: 13.5, top: 7.25, width: 1000.3, height: 411.7 }, { left: 0, top: 0, width: 1, height: 1 }]) {
    for (const ratio of [1, 1.5, 2, 2.625, 3]) {
      const f = fitCanvas(box, ratio);
      const why = `${JSON.stringify(box)} at ${ratio}`;
      assert.equal(f.pixels.w % 4, 0, why);
      assert.equal(f.pixels.h * 4, f.pixels.w * 3, why);
      assert.ok(f.pixels.w >= 4, why);
      // It fits (but for the smallest), and 4 more pixels would not.
      if (f.pixels.w > 4) assert.ok(f.w <= box.width + 1e-9 && f.h <= box.height + 1e-9, why);
      assert.ok((f.pixels.w + 4) / ratio > box.width || ((f.pixels.w + 4) * 3) / 4 / ratio > box.height, why);
      // Its corner falls on a whole pixel of the screen.
      for (const at of [box.left + f.left, box.top + f.top]) assert.ok(Math.abs(at * ratio - Math.round(at * ratio)) < 1e-6, why);
      // And it is centred, to within a pixel.
      assert.ok(Math.abs(f.left - (box.width - f.w) / 2) <= 1 / ratio && Math.abs(f.top - (box.height - f.h) / 2) <= 1 / ratio, why);
    }
  }
  assert.deepEqual(fitCanvas({ left: 0, top: 0, width: 800, height: 600 }, 1), { pixels: { w: 800, h: 600 }, w: 800, h: 600, left: 0, top: 0 });
  assert.deepEqual(fitCanvas({ left: 0, top: 0, width: 1000, height: 600 }, 2).pixels, { w: 1600, h: 1200 });
});
