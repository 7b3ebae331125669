// What the page costs to fetch, in headless Chromium: every file the server
// sends whole on a first visit (the page's own requests and the service
// worker's copy together), in bytes on the wire and as files, and what a
// second visit fetches. A browser that takes gzip gets the .gz copies.
//
//   node bench/page-weight.mjs SITE
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { statSync } from 'node:fs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(path.join(top, 'tools/web/serve.mjs'));

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/page-weight.mjs SITE');
  process.exit(2);
}
const server = await serve(path.resolve(site));
// Each answer: its path, status and the bytes of its body.
let answers = [];
server.on('request', (req, res) => {
  let bytes = 0;
  const write = res.write.bind(res);
  res.write = (chunk, ...rest) => {
    bytes += chunk?.length ?? 0;
    return write(chunk, ...rest);
  };
  res.on('finish', () => answers.push({ path: decodeURIComponent(new URL(req.url, 'http://x').pathname), status: res.statusCode, bytes }));
});
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
});
const kb = (n) => `${Math.round(n / 1024).toLocaleString('en')} KB`;
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => Module.page.frames > 0 && navigator.serviceWorker.controller, null, { timeout: 60_000 });
  await page.waitForTimeout(1000);
  const whole = answers.filter((a) => a.status === 200);
  const files = new Set(whole.map((a) => a.path));
  const wire = whole.reduce((n, a) => n + a.bytes, 0);
  const unpacked = [...files].reduce((n, p) => n + statSync(path.join(site, p === '/' ? 'index.html' : p)).size, 0);
  const twice = [...files].filter((p) => whole.filter((a) => a.path === p).length > 1);
  console.log(`first visit: ${files.size} files, ${kb(wire)} on the wire for ${kb(unpacked)} (KB of 1,024 bytes); `
    + `sent twice: ${twice.length ? twice.join(', ') : 'none'}; 304s: ${answers.filter((a) => a.status === 304).length}`);
  answers = [];
  await page.reload();
  await page.waitForFunction(() => Module.page.frames > 0, null, { timeout: 60_000 });
  await page.waitForTimeout(1000);
  const again = answers.filter((a) => a.status === 200);
  console.log(`second visit: ${again.length} files sent whole (${again.map((a) => a.path).join(', ') || 'none'}), `
    + `${kb(again.reduce((n, a) => n + a.bytes, 0))}; ${answers.length} requests in all`);
} finally {
  await browser.close();
  server.close();
}
