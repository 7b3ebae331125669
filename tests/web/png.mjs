// Reads the PNGs of the screen that Brindell writes: its chunks, and the
// colour number of every pixel of a 4-bit palette picture.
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

// The picture's colour numbers, row by row, with its size and palette.
export function colourNumbers(bytes) {
  const all = chunks(bytes);
  const header = all.find((c) => c.type === 'IHDR').data;
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  if (header[8] !== 4 || header[9] !== 3) throw new Error('not a 4-bit palette PNG');
  const raw = inflateSync(Buffer.concat(all.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const stride = Math.ceil(width / 2);
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i > 0 ? row[i - 1] : 0;
      const b = previous[i];
      const c = i > 0 ? previous[i - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      row[i] = (row[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
    rows.push(row);
    previous = row;
  }
  const pixels = new Uint8Array(width * height);
  rows.forEach((row, y) => {
    for (let x = 0; x < width; ++x) pixels[y * width + x] = (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
  });
  return { width, height, pixels, palette: all.find((c) => c.type === 'PLTE').data };
}
