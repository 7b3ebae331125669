// Reads the PNGs Brindell writes: their chunks, the colour number of every
// pixel of a 4-bit palette picture (a screen), and the colours of an 8-bit
// RGB or RGBA one (a screenshot, the window's or the page's).
import { inflateSync } from 'node:zlib';

export function chunks(bytes) {
  const buf = Buffer.from(bytes);
  if (buf.subarray(0, 8).toString('binary') !== '\x89PNG\r\n\x1a\n') throw new Error('not a PNG');
  const out = [];
  for (let at = 8; at < buf.length;) {
    const length = buf.readUInt32BE(at);
    out.push({ type: buf.subarray(at + 4, at + 8).toString('ascii'), data: buf.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return out;
}

// The rows of the picture's bytes, unfiltered; `step` is the bytes of a
// whole pixel (1 for pixels smaller than a byte).
function rows(all, height, stride, step) {
  const raw = inflateSync(Buffer.concat(all.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const out = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? row[i - step] : 0;
      const b = previous[i];
      const c = i >= step ? previous[i - step] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      row[i] = (row[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
    out.push(row);
    previous = row;
  }
  return out;
}

function header(all) {
  const h = all.find((c) => c.type === 'IHDR').data;
  return { width: h.readUInt32BE(0), height: h.readUInt32BE(4), depth: h[8], type: h[9] };
}

// The picture's colour numbers, row by row, with its size and palette.
export function colourNumbers(bytes) {
  const all = chunks(bytes);
  const { width, height, depth, type } = header(all);
  if (depth !== 4 || type !== 3) throw new Error('not a 4-bit palette PNG');
  const pixels = new Uint8Array(width * height);
  rows(all, height, Math.ceil(width / 2), 1).forEach((row, y) => {
    for (let x = 0; x < width; ++x) pixels[y * width + x] = (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
  });
  return { width, height, pixels, palette: all.find((c) => c.type === 'PLTE').data };
}

// The picture's colours, three bytes a pixel row by row, and whether every
// pixel was opaque.
export function rgbPixels(bytes) {
  const all = chunks(bytes);
  const { width, height, depth, type } = header(all);
  if (depth !== 8 || (type !== 2 && type !== 6)) throw new Error('not an 8-bit RGB or RGBA PNG');
  const step = type === 6 ? 4 : 3;
  const pixels = new Uint8Array(width * height * 3);
  let opaque = true;
  rows(all, height, width * step, step).forEach((row, y) => {
    for (let x = 0; x < width; ++x) {
      pixels.set(row.subarray(x * step, x * step + 3), (y * width + x) * 3);
      if (step === 4 && row[x * step + 3] !== 255) opaque = false;
    }
  });
  return { width, height, pixels, opaque };
}
