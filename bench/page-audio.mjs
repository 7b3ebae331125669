// The page's sound in headless Chromium, during the show (bench/page-show.mjs)
// with its carols, for one site or several (a build before and after a
// change):
// - the page's main thread: the time it spends a second in the sound's own
//   callbacks and messages (a ScriptProcessorNode's audioprocess events, or
//   the worklet's reports and the samples sent to it), and what the
//   renderer's main thread costs in all with the sound on and with it off
//   (F1): the difference is the sound's share, making the samples included;
// - the main thread held for 150 ms, ten times in 4 s, against as long a
//   spell without: the sound a ScriptProcessorNode lost (its events come
//   on the main thread, and a buffer not filled in time is skipped), or how
//   often a worklet ran out of samples and the longest its process() calls
//   (on the audio thread) were apart;
// - the same for a Ctrl+Z in the show with the CPU slowed four times, and
//   the longest the main thread was held at once.
//
//   node bench/page-audio.mjs SITE... [--seconds N]
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(path.join(top, 'tools/web/serve.mjs'));
const { showJournal } = await import(path.join(top, 'bench/page-show.mjs'));

const args = process.argv.slice(2);
const secondsAt = args.indexOf('--seconds');
const seconds = secondsAt >= 0 ? Number(args.splice(secondsAt, 2)[1]) : 10;
if (!args.length) {
  console.error('usage: node bench/page-audio.mjs SITE... [--seconds N]');
  process.exit(2);
}

// In the page, before its scripts: the time spent in the sound's callbacks
// on the main thread, the gaps between the device's callbacks, and the
// longest task.
function watch() {
  const w = { mainMs: 0, longest: 0, lost: 0, ran: 0, last: null, worklet: null };
  window.audioWatch = w;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) w.longest = Math.max(w.longest, e.duration);
  }).observe({ type: 'longtask', buffered: true });
  const timed = (f) => function timedCall(...a) {
    const t = performance.now();
    try { return f.apply(this, a); } finally { w.mainMs += performance.now() - t; }
  };
  const context = window.AudioContext.prototype;
  const makeProcessor = context.createScriptProcessor;
  context.createScriptProcessor = function watchedProcessor(...a) {
    const node = makeProcessor.apply(this, a);
    let handler = null;
    node.addEventListener('audioprocess', (event) => {
      const t = performance.now();
      // Buffers the device played without the page's samples (it was held)
      // are skipped: the next one starts that much later than it would have.
      const length = event.outputBuffer.length / this.sampleRate;
      if (w.last) w.lost += Math.max(0, event.playbackTime - w.last - length) * 1000;
      w.ran += length * 1000;
      w.last = event.playbackTime;
      if (handler) timed(handler).call(node, event);
    });
    Object.defineProperty(node, 'onaudioprocess', { get: () => handler, set: (f) => { handler = f; } });
    return node;
  };
  // The worklet's process() calls, timed where they run: a module loaded
  // first wraps the processor the page's module registers.
  const probe = URL.createObjectURL(new Blob([`
    const register = globalThis.registerProcessor;
    globalThis.registerProcessor = (name, Processor) => {
      const process = Processor.prototype.process;
      Processor.prototype.process = function (...a) {
        const t = Date.now();
        if (!this.probed) {
          Object.assign(this, { probed: true, gap: 0, ranOut: 0, sounded: 0 });
          this.port.addEventListener('message', ({ data }) => {
            if (!data.probe) return;
            this.port.postMessage({ probed: { gap: this.gap, ranOut: this.ranOut, sounded: this.sounded * 128 / 48 } });
            Object.assign(this, { gap: 0, ranOut: 0, sounded: 0 });
          });
        }
        if (this.last && currentFrame === this.last.frame + 128) this.gap = Math.max(this.gap, t - this.last.t);
        this.last = { t, frame: currentFrame };
        if (this.held > 0 && this.held < 128) this.ranOut += 1;
        if (this.held > 0) this.sounded += 1;
        return process.apply(this, a);
      };
      register(name, Processor);
    };`], { type: 'text/javascript' }));
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = async function watchedModule(url, ...rest) {
    await addModule.call(this, probe);
    return addModule.call(this, url, ...rest);
  };
  const Node = window.AudioWorkletNode;
  window.AudioWorkletNode = function WatchedNode(...a) {
    const node = new Node(...a);
    w.worklet = node;
    const post = node.port.postMessage.bind(node.port);
    node.port.postMessage = timed(post);
    let handler = null;
    Object.defineProperty(node.port, 'onmessage', {
      get: () => handler,
      set: (f) => {
        handler = f;
        node.port.addEventListener('message', (event) => { if (!event.data.probed && handler) timed(handler)(event); });
        node.port.start();
      },
    });
    return node;
  };
  window.AudioWorkletNode.prototype = Node.prototype;
}

// The main threads (each the process's first) of this run's renderers, in
// ms of CPU.
function mainThreadCpu() {
  const parent = new Map();
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  let total = 0;
  for (const pid of parent.keys()) {
    let ours = false;
    for (let p = parent.get(pid); p && !ours; p = parent.get(p)) ours = p === process.pid;
    try {
      if (!ours || !readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      total += Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
    } catch { /* gone */ }
  }
  return total;
}

async function measure(page) {
  const cpu = mainThreadCpu();
  await page.evaluate(() => { window.audioWatch.mainMs = 0; });
  await page.waitForTimeout(seconds * 1000);
  return { cpu: (mainThreadCpu() - cpu) / seconds, audio: (await page.evaluate(() => window.audioWatch.mainMs)) / seconds };
}

async function bench(site) {
  const server = await serve(path.resolve(site));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    const context = await browser.newContext();
    await context.addInitScript(watch);
    const page = await context.newPage();
    const origin = `http://127.0.0.1:${server.address().port}`;
    await page.route(`${origin}/bench-show.journal`, (route) => route.fulfill({ body: showJournal(), contentType: 'text/plain' }));
    await page.goto(`${origin}/index.html?tree=/bench-show.journal`);
    await page.waitForFunction(() => /^Continuing/.test(document.getElementById('status').textContent), null,
      { timeout: 120_000 });
    await page.click('#screen');  // the sound starts
    await page.waitForTimeout(3000);
    const on = await measure(page);

    // The device's figures since it was last asked (none for a page without a worklet).
    const probe = () => page.evaluate(() => new Promise((done) => {
      const node = window.audioWatch.worklet;
      if (!node) { done(null); return; }
      const heard = ({ data }) => {
        if (!data.probed) return;
        node.port.removeEventListener('message', heard);
        done(data.probed);
      };
      node.port.addEventListener('message', heard);
      node.port.postMessage({ probe: true });
    }));
    // Four seconds, with ten stalls or none: the sound a ScriptProcessorNode
    // lost, or how often the worklet ran out and the longest its process()
    // calls were apart.
    const spell = async (stalls) => {
      await probe();
      await page.evaluate(() => Object.assign(window.audioWatch, { lost: 0, ran: 0, last: null }));
      for (let i = 0; i < 10; ++i) {
        await page.waitForTimeout(400);
        if (stalls) await page.evaluate(() => { for (const end = performance.now() + 150; performance.now() < end;); });
      }
      return { ...(await page.evaluate(() => ({ lost: window.audioWatch.lost, ran: window.audioWatch.ran }))), worklet: await probe() };
    };
    const quiet = await spell(false);
    const stalled = await spell(true);
    await page.keyboard.press('F1');
    await page.waitForTimeout(1000);
    const off = await measure(page);
    await page.keyboard.press('F1');
    await page.waitForTimeout(1000);

    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await probe();
    await page.evaluate(() => Object.assign(window.audioWatch, { longest: 0, lost: 0, ran: 0, last: null }));
    await page.keyboard.press('Control+z');
    await page.waitForFunction(() => /^Undone/.test(document.getElementById('status').textContent), null,
      { timeout: 120_000 });
    await page.waitForTimeout(1000);
    const undo = await page.evaluate(() => window.audioWatch);
    const worklet = await probe();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const device = (spent) => (spent.worklet
      ? `the worklet played ${spent.worklet.sounded.toFixed(0)} ms of samples, ran out ${spent.worklet.ranOut} times,`
        + ` its process() calls at most ${spent.worklet.gap} ms apart`
      : `the ScriptProcessorNode ran ${spent.ran.toFixed(0)} ms and lost ${spent.lost.toFixed(0)} ms of sound`);
    console.log(`${site}:\n  main thread in the sound's callbacks: ${on.audio.toFixed(2)} ms/s`
      + `\n  renderer main thread: ${on.cpu.toFixed(1)} ms/s with the sound on, ${off.cpu.toFixed(1)} ms/s off`
      + ` (the sound's share ${(on.cpu - off.cpu).toFixed(1)} ms/s)`
      + `\n  4 s of the show: ${device(quiet)}`
      + `\n  4 s with ten 150 ms stalls of the main thread: ${device(stalled)}`
      + `\n  Ctrl+Z in the show, CPU slowed 4x: main thread held ${undo.longest.toFixed(0)} ms at most;`
      + ` ${device({ lost: undo.lost, ran: undo.ran, worklet })}`);
  } finally {
    await browser.close();
    server.close();
  }
}

for (const site of args) await bench(site);
