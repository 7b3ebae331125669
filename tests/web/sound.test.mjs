// The page's sound and its video, in headless Chromium: the sound is played
// by an audio worklet, started inside the first key's own handler, and what
// the worklet plays is what brindell-replay --wav writes for the page's own
// journal, note for note and sample for sample; Save video gives a WebM of
// the picture and the sound.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { rgbPixels } from './png.mjs';
import {
  setUp, tearDown, replayTool, DESKTOP, work, browser, nativeReplay, scriptOf, openPage, play, pressKeys, titleDone,
  filledTree, outline,
  status,
} from './common.mjs';

before(setUp);
after(tearDown);

// What the page does with Web Audio, and where each resume() was called
// from: the event being handled then, if any.
function watchAudio() {
  window.audioCalls = { resumes: [], scriptProcessors: 0, modules: [] };
  const context = window.AudioContext.prototype;
  const resume = context.resume;
  context.resume = function watchedResume() {
    window.audioCalls.resumes.push({ event: window.event?.type || null, state: this.state });
    return resume.call(this);
  };
  const Made = window.AudioContext;
  window.AudioContext = function WatchedContext(...args) {
    const made = new Made(...args);
    window.audioCalls.states = [made.state];
    made.addEventListener('statechange', () => window.audioCalls.states.push(`${made.state} ${window.event?.type}`));
    return made;
  };
  window.AudioContext.prototype = Made.prototype;
  const processor = context.createScriptProcessor;
  context.createScriptProcessor = function watchedProcessor(...args) {
    window.audioCalls.scriptProcessors += 1;
    return processor.apply(this, args);
  };
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = function watchedModule(url, ...rest) {
    window.audioCalls.modules.push(String(url));
    return addModule.call(this, url, ...rest);
  };
}

// As the replay's WAV holds a sample.
const pcm16 = (f) => {
  const v = Math.fround(Math.max(-1, Math.min(1, f)) * 32767);
  return Math.sign(v) * Math.round(Math.abs(v));
};
// Runs of sound parted by 16 zero samples or more: the notes and clicks.
function runsOf(samples) {
  const runs = [];
  let zeros = 16;
  let start = -1;
  let last = -1;
  samples.forEach((s, i) => {
    if (s === 0) {
      zeros += 1;
      return;
    }
    if (zeros >= 16) {
      if (start >= 0) runs.push(samples.slice(start, last + 1));
      start = i;
    }
    zeros = 0;
    last = i;
  });
  if (start >= 0) runs.push(samples.slice(start, last + 1));
  return runs;
}
function wavSamples(bytes) {
  const data = bytes.indexOf('data', 12);
  assert.ok(data > 0, 'the replay wrote a WAV');
  const out = [];
  for (let at = data + 8; at + 1 < bytes.length; at += 2) out.push(bytes.readInt16LE(at));
  return out;
}

test('the worklet, started inside the first key, plays the replay\'s own samples for every click and carol note', async () => {
  const context = await browser.newContext({ viewport: DESKTOP, acceptDownloads: true });
  await context.addInitScript(watchAudio);
  const { page, problems } = await openPage(context);
  // Nothing but the keys may count as the person's doing: Playwright's own
  // evaluate does, so the page is read without it until the first key.
  const cdp = await context.newCDPSession(page);
  const quietly = async (expression) => (await cdp.send('Runtime.evaluate',
    { expression, userGesture: false, returnByValue: true, awaitPromise: true })).result.value;
  for (let tries = 0; !(await quietly('Module.page?.frames > 0')); ++tries) {
    assert.ok(tries < 300, 'the page never showed its first screen');
    await page.waitForTimeout(100);
  }
  await quietly('Module.page.recordSound()');
  // The title, then the first stage.
  await page.waitForTimeout(titleDone.wait + 500);
  assert.equal(await quietly('navigator.userActivation.hasBeenActive'), false);
  // Clicks in the first stage (D changes the draw mode): apart, one after
  // the device has rested, and in quick succession.
  for (const [keys, gapMs] of [['d', 600], ['d', 1500], ['d', 150], ['d', 150], ['d', 700], ['d', 600]]) {
    await page.keyboard.press(keys);
    await page.waitForTimeout(gapMs);
  }
  // On to the show, and the first seconds of its carol: a stream made
  // ahead and fed as it plays.
  await pressKeys(page, { keys: `${outline}frf1f2ffff` });
  await page.waitForTimeout(9000);
  const calls = await page.evaluate(() => window.audioCalls);
  assert.equal(calls.scriptProcessors, 0);
  assert.equal(calls.modules.length, 1);
  assert.match(calls.modules[0], /^brindell-audio\.[0-9a-f]{16}\.js$/);
  // The first resume that found the context held back was the key's own.
  const first = calls.resumes.find((r) => r.state !== 'running');
  assert.deepEqual(first, { event: 'keydown', state: 'suspended' });
  const played = Array.from(await page.evaluate(async () => Array.from(await Module.page.takeSound())), pcm16);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-tree')]);
  await download.saveAs(path.join(work, 'sound.journal'));
  const run = spawnSync(replayTool, ['--dir', work, '--after', '0', '--wav', 'sound.wav', 'sound.journal'],
    { cwd: work, timeout: 120_000 });
  assert.equal(run.status, 0, `brindell-replay: ${run.stderr}`);
  // The same notes, sample for sample, the silences between them aside: a
  // device that ran a little behind the clock or ahead of it takes that up
  // in a silence, as a window's does. Nothing sounds before the first key;
  // the page's recording ends before the journal's download does.
  const replay = wavSamples(readFileSync(path.join(work, 'sound.wav')));
  assert.ok(runsOf(played).length >= 40, `the page played ${runsOf(played).length} runs of sound`);
  const notes = (samples) => samples.filter((s) => s !== 0);
  const ours = notes(played);
  const theirs = notes(replay);
  assert.ok(ours.length > theirs.length * 0.8, `the page played ${ours.length} samples of sound, the replay ${theirs.length}`);
  const differs = ours.findIndex((s, i) => s !== theirs[i]);
  assert.equal(differs, -1, `the page's sound differs from the replay's at its sample ${differs} that sounds`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('Save video downloads a WebM of the screenshot\'s picture and the sound, whatever the canvas, as long as asked', async () => {
  nativeReplay('video', scriptOf(filledTree), ['--after', '0']);
  // The last screen as the screenshot has it, from the same keys.
  writeFileSync(path.join(work, 'video-scaled.txt'), readFileSync(path.join(work, 'video.txt'), 'utf8').replace(/^shot .*$/gm, ''));
  const shot = spawnSync(replayTool, ['--dir', work, '--after', '0', '--scale', '2', '--shot', 'video-want.png', 'video-scaled.txt'],
    { cwd: work, timeout: 120_000 });
  assert.equal(shot.status, 0, `brindell-replay: ${shot.stderr}`);
  const want = rgbPixels(readFileSync(path.join(work, 'video-want.png')));
  const context = await browser.newContext({ viewport: DESKTOP, acceptDownloads: true });
  const { page, problems } = await openPage(context);
  await play(page, filledTree);
  // A smaller window: the canvas is no longer the video's size.
  await page.setViewportSize({ width: 700, height: 620 });
  await page.evaluate(() => { Module.page.videoSeconds = 3; });
  // Ctrl+F12, as in the window; the button meanwhile says one is being made.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60_000 }), (async () => {
    await page.keyboard.press('Control+F12');
    assert.equal(await status(page), 'Saving video…');
    await page.click('#more');
    await page.click('#save-video');
    assert.equal(await status(page), 'Already saving a video.');
  })()]);
  assert.match(download.suggestedFilename(), /^brindell-\d{8}-\d{6}\.webm$/);
  assert.match(await status(page), /^Saved brindell-\d{8}-\d{6}\.webm to your downloads\./);
  const file = path.join(work, 'page.webm');
  await download.saveAs(file);
  const bytes = readFileSync(file);
  assert.equal(bytes.readUInt32BE(0), 0x1a45dfa3, 'an EBML file');
  for (const mark of ['webm', 'A_OPUS']) assert.ok(bytes.includes(mark), `it holds ${mark}`);
  assert.ok(bytes.includes('V_VP9') || bytes.includes('V_VP8'), 'its picture is VP9 or VP8');

  // The browser plays it: 1280 x 960, three seconds, its last picture the
  // screenshot's, as near as the encoder keeps it.
  const seen = await page.evaluate(async ([data, rgb]) => {
    const video = Object.assign(document.createElement('video'), { muted: true });
    video.src = URL.createObjectURL(new Blob([new Uint8Array(data)], { type: 'video/webm' }));
    await new Promise((done) => { video.onloadedmetadata = done; });
    // A recorder's WebM does not say its length: the end is sought to find it.
    if (video.duration === Infinity) {
      video.currentTime = 1e9;
      await new Promise((done) => { video.ondurationchange = () => video.duration !== Infinity && done(); });
    }
    const duration = video.duration;
    video.currentTime = duration - 0.2;
    await new Promise((done) => { video.onseeked = done; });
    const frame = new OffscreenCanvas(video.videoWidth, video.videoHeight).getContext('2d');
    frame.drawImage(video, 0, 0);
    const got = frame.getImageData(0, 0, 1280, 960).data;
    let near = 0;
    for (let i = 0; i < 1280 * 960; ++i) {
      if (Math.max(...[0, 1, 2].map((c) => Math.abs(got[i * 4 + c] - rgb[i * 3 + c]))) <= 48) near += 1;
    }
    const canvas = document.getElementById('screen');
    return { w: video.videoWidth, h: video.videoHeight, duration, near: near / (1280 * 960), canvas: canvas.width };
  }, [[...bytes], [...want.pixels]]);
  assert.deepEqual([seen.w, seen.h, want.width, want.height], [1280, 960, 1280, 960]);
  assert.notEqual(seen.canvas, 1280);
  assert.ok(Math.abs(seen.duration - 3) < 0.5, `the video lasts ${seen.duration} s`);
  assert.ok(seen.near > 0.97, `${(seen.near * 100).toFixed(1)}% of its last picture is the screenshot's`);
  assert.deepEqual(problems, []);
  await context.close();
});
