// One state of the page in headless Chromium, for bench/pace-table: the
// CPU (scheduler time of every thread) and wakes (context switches) of the
// renderer, or of every browser process, over some seconds, printed as
// "cpu_percent wakes_per_second".
//
//   node bench/page-pace.mjs SITE editor|show|showfast SECONDS
//
// With BENCH_PROCS=1 it also says, on stderr, the frames drawn a second and
// the CPU of each kind of process and thread.
//
// The show is a tree with 256 flashing lights, reached by a journal of its
// keys that the page opens (?tree=URL) and continues live; fast with eight
// presses of "<".
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(path.join(top, 'tools/web/serve.mjs'));
const { showKeys, showJournal } = await import(path.join(top, 'bench/page-show.mjs'));

const [site, mode, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 5);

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
  const byType = {};
  for (const pid of processes()) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('chrom')) continue;
      if (onlyRenderer && !cmd.includes('--type=renderer')) continue;
      const type = (cmd.match(/--type=([a-z-]+)/) || [0, 'browser'])[1]
        + (cmd.match(/--utility-sub-type=([a-zA-Z.]+)/) || [0, ''])[1].replace(/^./, ' $&');
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const taskCpu = Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
        const name = readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
        byType[`${type}: ${name}`] = (byType[`${type}: ${name}`] || 0) + taskCpu;
        cpu += taskCpu;
        for (const m of readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8').matchAll(/ctxt_switches:\s+(\d+)/g)) {
          switches += Number(m[1]);
        }
      }
    } catch { /* gone */ }
  }
  return { cpu, switches, byType };
}

const server = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  const origin = `http://127.0.0.1:${server.address().port}`;
  await page.route(`${origin}/bench-show.journal`, (route) => route.fulfill({ body: showJournal(), contentType: 'text/plain' }));
  await page.goto(`${origin}/index.html${mode === 'editor' ? '' : '?tree=/bench-show.journal'}`);
  await page.waitForFunction(() => Module.page.frames > 0, null, { timeout: 60_000 });
  // A click lets the sound start; it also ends what the status line said,
  // so a continued tree is clicked once the line has said so.
  const opens = mode !== 'editor' && !!(await page.$('#open-tree'));
  if (!opens) await page.click('#screen');
  if (mode === 'editor') {
    // The title screen, then the editor for as long again as the browser
    // goes on compiling the program's code better in the background after a
    // load: what it costs to wait, not to have just started.
    await page.waitForTimeout(40_000);
  } else if (!(await page.$('#open-tree'))) {
    // A page that opens no journals (an older build) is given the keys live.
    await page.waitForTimeout(10_000);
    for (const k of showKeys()) {
      await page.keyboard.press(/^\d$/.test(k) ? `Numpad${k}` : k);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(3000);
    if (mode === 'showfast') for (let i = 0; i < 8; ++i) await page.keyboard.press('<');
    await page.waitForTimeout(1000);
  } else {
    await page.waitForFunction(() => /^Continuing/.test(document.getElementById('status').textContent), null,
      { timeout: 60_000 });
    await page.click('#screen');
    await page.waitForTimeout(2000);
    if (mode === 'showfast') for (let i = 0; i < 8; ++i) await page.keyboard.press('<');
    await page.waitForTimeout(1000);
  }
  const renderer = mode === 'editor';
  const frames = () => page.evaluate(() => Module.page.frames);
  const framesBefore = await frames();
  const a = sample(renderer);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = sample(renderer);
  // The show draws all the time; a page that did not reach it measured something else.
  const framesAfter = await frames();
  if (mode !== 'editor' && framesAfter - framesBefore < seconds) throw new Error('the page is not showing the show');
  if (process.env.BENCH_PROCS) {
    console.error(`  ${((framesAfter - framesBefore) / seconds).toFixed(1)} frames/s`);
    const shares = Object.entries(b.byType).map(([k, v]) => [k, ((v - (a.byType[k] || 0)) / seconds) * 100]);
    for (const [k, share] of shares.sort((x, y) => y[1] - x[1])) {
      if (share >= 0.05) console.error(`  ${share.toFixed(2).padStart(6)} %  ${k}`);
    }
  }
  console.log(`${((b.cpu - a.cpu) / seconds * 100).toFixed(3)} ${((b.switches - a.switches) / seconds).toFixed(1)}`);
} finally {
  await browser.close();
  server.close();
}
