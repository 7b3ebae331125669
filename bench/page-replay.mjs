// A long journal opened in the page (?tree=URL), in headless Chromium: how
// long it takes to continue, and the longest the page's main thread was
// held at once meanwhile (a long task), which is how long the page stood
// frozen. The journal is one bench_journal --keep writes: a session of N
// minutes of lights placed.
//
//   node bench/page-replay.mjs SITE JOURNAL
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(path.join(top, 'tools/web/serve.mjs'));

const [site, journal] = process.argv.slice(2);
if (!site || !journal) {
  console.error('usage: node bench/page-replay.mjs SITE JOURNAL');
  process.exit(2);
}
const server = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
});
try {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    window.longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
    }).observe({ type: 'longtask', buffered: true });
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  await page.route(`${origin}/bench.journal`, (route) => route.fulfill({ body: readFileSync(journal), contentType: 'text/plain' }));
  // Once the page has started: its own start is not what is measured.
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => Module.page.frames > 0, null, { timeout: 60_000 });
  await page.evaluate(() => { window.longest = 0; });
  const began = Date.now();
  await page.goto(`${origin}/index.html?tree=/bench.journal`);
  await page.waitForFunction(() => /^Continuing/.test(document.getElementById('status').textContent), null,
    { timeout: 600_000 });
  const seconds = (Date.now() - began) / 1000;
  const longest = await page.evaluate(() => window.longest);
  console.log(`${path.basename(journal)}: continued in ${seconds.toFixed(2)} s, main thread held at most ${longest.toFixed(0)} ms at once`);
} finally {
  await browser.close();
  server.close();
}
