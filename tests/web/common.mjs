// What the tests of Brindell's web pages share: the site served and a
// headless Chromium, the native replay tool's screens to compare with, and
// the page driven by real key events and taps.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';
import { colourNumbers } from './png.mjs';

export const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.resolve(process.env.BRINDELL_SITE || path.join(top, 'build-web', 'site'));
export const nativeBuild = path.resolve(process.env.BRINDELL_NATIVE || path.join(top, 'build'));
export const replayTool = path.join(nativeBuild, 'brindell-replay');
// How long the page may take to show a screen before the test fails.
const SCREEN_TIMEOUT_MS = 30_000;
// A desktop window whose picture is limited by its width, whatever the bar
// under it holds: the canvas is 1280 x 960, the sharp scaler's whole
// multiple, where every screen pixel's middle shows its own colour.
export const DESKTOP = { width: 1280, height: 1100 };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  return null;
}

export let work;
let server;
export let browser;
export let base;

export async function setUp() {
  for (const [file, what] of [[path.join(site, 'index.html'), 'the site (make web)'],
    [path.join(site, 'replay.html'), 'the site (make web)'], [replayTool, 'the native replay tool']]) {
    if (!existsSync(file)) throw new Error(`missing ${file}: build ${what} first`);
  }
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (scripts/install-deps web), or set CHROMIUM');
  work = mkdtempSync(path.join(tmpdir(), 'brindell-web-'));
  copyFileSync(path.join(nativeBuild, 'BRINDELL.DAT'), path.join(work, 'BRINDELL.DAT'));
  server = await serve(site, { mounts: [['/fixtures', work]] });
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath,
    timeout: 30_000,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

export async function tearDown() {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
}

// --- the native side -----------------------------------------------------------

export function nativeReplay(name, script, extra = []) {
  writeFileSync(path.join(work, `${name}.txt`), script);
  const run = spawnSync(replayTool, ['--dir', work, ...extra, `${name}.txt`], { cwd: work, timeout: 120_000 });
  assert.equal(run.status, 0, `brindell-replay ${name}: ${run.stderr}`);
}

// Steps of keys, each followed by a wait and a picture of the screen. In
// keys, "\n" is Enter; digits are keypad keys unless the step is typed text.
export function scriptOf(steps) {
  const lines = ['gap 20'];
  for (const step of steps) {
    if (step.keys) {
      lines.push(step.keys.split('\n').map((part) => (part ? `"${part}"` : '')).join(' <Enter> '));
    }
    lines.push(`wait ${step.wait}`, `shot ${step.shot}.png`);
  }
  return `${lines.join('\n')}\n`;
}

export const expected = (shot) => colourNumbers(readFileSync(path.join(work, `${shot}.png`)));

// --- the page side ---------------------------------------------------------------

export async function openPage(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`${base}/index.html`);
  return { page, problems };
}

// The canvas scaled back to 640 x 350: the colour number at the centre of
// each screen pixel, 255 where the colour is none of the palette's.
export async function canvasScreen(page, palette) {
  const text = await page.evaluate((pal) => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, canvas.width, canvas.height).data;
    const index = new Map();
    for (let i = 0; i < 16; ++i) index.set((pal[i * 3] << 16) | (pal[i * 3 + 1] << 8) | pal[i * 3 + 2], i);
    let out = '';
    for (let y = 0; y < 350; ++y) {
      const cy = Math.floor(((y + 0.5) * canvas.height) / 350);
      for (let x = 0; x < 640; ++x) {
        const at = (cy * canvas.width + Math.floor(((x + 0.5) * canvas.width) / 640)) * 4;
        const n = index.get((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]);
        out += String.fromCharCode(n === undefined ? 255 : n);
      }
    }
    return out;
  }, [...palette]);
  return Uint8Array.from(text, (c) => c.charCodeAt(0));
}

export function differences(a, b) {
  let count = 0;
  let first = null;
  for (let i = 0; i < b.length; ++i) {
    if (a[i] !== b[i]) {
      count += 1;
      first ??= { x: i % 640, y: Math.floor(i / 640), shown: a[i], wanted: b[i] };
    }
  }
  return { count, first };
}

// Waits until the canvas shows the native picture, or fails with a
// screenshot of the page.
export async function waitForScreen(page, shot) {
  const want = expected(shot);
  const deadline = Date.now() + SCREEN_TIMEOUT_MS;
  let diff;
  for (;;) {
    diff = differences(await canvasScreen(page, want.palette), want.pixels);
    if (diff.count === 0) return;
    if (Date.now() > deadline) break;
    await page.waitForTimeout(200);
  }
  const picture = path.join(tmpdir(), `brindell-web-${shot}.png`);
  await page.screenshot({ path: picture });
  assert.fail(`the page never showed "${shot}": ${diff.count} pixels differ, the first ${JSON.stringify(diff.first)} ` +
    `(page screenshot: ${picture})`);
}

// Real key events through the DevTools protocol, as a keyboard with NUM LOCK
// on sends them: keypad digits, letters, top-row digits in typed text, Enter.
function keyEvent(c, typed) {
  if (c === '\n') return { code: 'Enter', key: 'Enter', text: '\r', windowsVirtualKeyCode: 13 };
  if (c >= '0' && c <= '9') {
    return typed ? { code: `Digit${c}`, key: c, text: c, windowsVirtualKeyCode: 48 + Number(c) }
      : { code: `Numpad${c}`, key: c, text: c, windowsVirtualKeyCode: 96 + Number(c), location: 3 };
  }
  return { code: `Key${c.toUpperCase()}`, key: c, text: c, windowsVirtualKeyCode: c.toUpperCase().charCodeAt(0) };
}

export async function pressKeys(page, step) {
  const cdp = await page.context().newCDPSession(page);
  for (const c of step.keys || '') {
    const event = keyEvent(c, step.typed);
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: undefined });
    await page.waitForTimeout(10);
  }
  await cdp.detach();
}

export async function play(page, steps) {
  for (const step of steps) {
    await pressKeys(page, step);
    await waitForScreen(page, step.shot);
  }
}

export const titleDone = { shot: 'start', wait: 9500 };
export const outline = '12121212121212121212121212121212121212121212121212121212121212126666666666'
  + '1121121121121121121121121121121121121121121121121121121121121121121121121121';

// A tree drawn and filled, by keys.
export const filledTree = [
  { ...titleDone, shot: 'j-start' },
  { keys: outline, shot: 'j-outline', wait: 300 },
  { keys: 'f', shot: 'j-dropped', wait: 500 },
  { keys: 'r', shot: 'j-filled', wait: 500 },
];

// --- the status line -----------------------------------------------------------------

export const status = (page) => page.evaluate(() => document.getElementById('status').textContent);
export async function waitForStatus(page, pattern) {
  try {
    await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('status').textContent), pattern.source,
      { timeout: 30_000 });
  } catch (e) {
    assert.fail(`the status line never matched ${pattern}: it says "${await status(page)}"`);
  }
}

// --- layouts and phones ----------------------------------------------------------------

export const listedIn = (page) => page.evaluate(() => [...document.querySelectorAll('#layouts option')].map((o) => o.value));

// A phone held upright, with the screen density that makes its canvas
// 1280 x 960 (the picture 390 CSS px wide), so that its screens read back
// colour number for colour number.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3.285, hasTouch: true, isMobile: true };

// What the page looks like: nothing scrolls, every key is whole, apart from
// the picture and big enough for a thumb, and the picture is 4:3 and drawn
// at the screen's own density.
export async function layout(page) {
  return page.evaluate(() => {
    const root = document.documentElement;
    const canvas = document.getElementById('screen');
    const picture = canvas.getBoundingClientRect();
    // The keys seen: a key out of use keeps its room but is not shown.
    const boxes = [...document.querySelectorAll('.keys button, #bar button:not([hidden])')]
      .filter((b) => b.checkVisibility({ visibilityProperty: true }))
      .map((b) => ({ key: !!b.closest('.keys'), box: b.getBoundingClientRect() }));
    const keys = boxes.filter((b) => b.key).map((b) => b.box);
    const apart = (k) => k.right <= picture.left || k.left >= picture.right || k.bottom <= picture.top || k.top >= picture.bottom;
    return {
      scrolls: root.scrollWidth > innerWidth || root.scrollHeight > innerHeight,
      keys: keys.length,
      compass: document.querySelector('.compass').checkVisibility({ visibilityProperty: true }),
      choices: [...document.querySelectorAll('#choices button')].filter((b) => b.checkVisibility()).map((b) => b.textContent),
      smallest: Math.round(Math.min(...keys.map((k) => Math.min(k.width, k.height)))),
      outside: boxes.filter(({ box: k }) => k.left < 0 || k.top < 0 || k.right > innerWidth || k.bottom > innerHeight).length,
      onPicture: keys.filter((k) => !apart(k)).length,
      shape: Math.round((picture.width * 3000) / (picture.height * 4)) / 1000,
      sharp: Math.abs(canvas.width - picture.width * devicePixelRatio) < 0.1
        && Math.abs(canvas.height - picture.height * devicePixelRatio) < 0.1,
      width: Math.round(picture.width),
    };
  });
}

// A tap on the middle of a text cell of the picture.
export async function tapCell(page, row, column) {
  const r = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(r.x + (((column - 1) * 8 + 4) * r.width) / 640, r.y + (((row - 1) * 14 + 7) * r.height) / 350);
}
