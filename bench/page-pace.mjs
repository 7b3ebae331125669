// One state of the page in headless Chromium, for bench/pace-table: the
// CPU (scheduler time of every thread) and wakes (context switches) of the
// renderer, or of every browser process, over some seconds, printed as
// "cpu_percent wakes_per_second".
//
//   node bench/page-pace.mjs SITE editor|show|showfast SECONDS
//
// The show is the one a scripted tree reaches (the keys of the soak cycle),
// fast with eight presses of "<".
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(path.join(top, 'tools/web/serve.mjs'));

const [site, mode, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 5);
const CYCLE = '4 4 4 2 2 2 1 1 f r f 1 f 1 f a p 6 6 p f f y p 4 p f f 3 p 8 p f f'.split(' ');

function processes() {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const ours = [];
  for (const pid of parent.keys()) {
    for (let p = parent.get(pid); p; p = parent.get(p)) {
      if (p === process.pid) { ours.push(pid); break; }
    }
  }
  return ours;
}

function sample(onlyRenderer) {
  let cpu = 0;
  let switches = 0;
  for (const pid of processes()) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('chrom')) continue;
      if (onlyRenderer && !cmd.includes('--type=renderer')) continue;
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        cpu += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
        for (const m of readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8').matchAll(/ctxt_switches:\s+(\d+)/g)) {
          switches += Number(m[1]);
        }
      }
    } catch { /* gone */ }
  }
  return { cpu, switches };
}

const server = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => Module.page.frames > 0, null, { timeout: 60_000 });
  await page.click('#screen');
  await page.waitForTimeout(10_000);  // the title screen, then the editor
  const key = (k) => page.keyboard.press(/^\d$/.test(k) ? `Numpad${k}` : k);
  if (mode !== 'editor') {
    for (const k of CYCLE) {
      await key(k);
      await page.waitForTimeout(300);
    }
    await page.waitForTimeout(1700);
    await key('s');
    await page.waitForTimeout(3000);
    if (mode === 'showfast') for (let i = 0; i < 8; ++i) await key('<');
    await page.waitForTimeout(1000);
  }
  const renderer = mode === 'editor';
  const a = sample(renderer);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = sample(renderer);
  console.log(`${((b.cpu - a.cpu) / seconds * 100).toFixed(3)} ${((b.switches - a.switches) / seconds).toFixed(1)}`);
} finally {
  await browser.close();
  server.close();
}
