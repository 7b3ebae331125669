// Brindell's web pages in headless Chromium, against the native replay tool:
// the replay page's picture and trace, the interactive page driven by real
// key events and by taps on a phone, layout files kept in the browser across
// a reload, and the page started again with no server.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { serve } from '../../tools/web/serve.mjs';
import { chunks, colourNumbers, rgbPixels } from './png.mjs';
import {
  setUp, tearDown, top, site, replayTool, DESKTOP, work, browser, base, nativeReplay, scriptOf, expected, openPage,
  canvasScreen, differences, waitForScreen, pressKeys, play, titleDone, outline, filledTree, status, waitForStatus,
  listedIn, PHONE, layout, tapCell,
} from './common.mjs';

before(setUp);
after(tearDown);

// --- the tests -------------------------------------------------------------------

test('replay.html gives the picture and the trace that brindell-replay gives', async () => {
  const script = readFileSync(path.join(top, 'docs/first-tree.txt'), 'utf8').replace(/^shot .*$/gm, '');
  writeFileSync(path.join(work, 'first-tree.txt'), script);
  const run = spawnSync(replayTool, ['--dir', work, '--shot', 'native.png', '--trace', 'native-trace.txt', 'first-tree.txt'],
    { cwd: work, timeout: 120_000 });
  assert.equal(run.status, 0, `brindell-replay: ${run.stderr}`);

  const page = await browser.newPage();
  await page.goto(`${base}/replay.html?script=/fixtures/first-tree.txt`);
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 120_000 });
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'done',
    await page.evaluate(() => document.getElementById('status').textContent));
  const png = Buffer.from(await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById('screen').src)).arrayBuffer());
    return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  }), 'base64');
  const trace = await page.evaluate(() => document.getElementById('trace').textContent);
  await page.close();

  const native = readFileSync(path.join(work, 'native.png'));
  const header = (bytes) => chunks(bytes).filter((c) => c.type !== 'IDAT').map((c) => `${c.type}:${c.data.toString('hex')}`);
  assert.deepEqual(header(png), header(native));
  const web = colourNumbers(png);
  const want = colourNumbers(native);
  assert.equal(differences(web.pixels, want.pixels).count, 0);
  assert.ok(want.pixels.some((n) => n === 2 || n === 10), 'the picture shows a green tree');
  assert.equal(trace, readFileSync(path.join(work, 'native-trace.txt'), 'utf8'));
});

test('replay.html without a script says how to give one', async () => {
  const page = await browser.newPage();
  await page.goto(`${base}/replay.html`);
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 30_000 });
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'failed');
  assert.match(await page.evaluate(() => document.getElementById('status').textContent), /replay\.html\?script=URL/);
  await page.close();
});

test('the page, driven by key events, shows the screens of the window', async () => {
  const steps = [
    titleDone,
    { keys: outline, shot: 'outline', wait: 300 },
    { keys: 'f', shot: 'dropped', wait: 500 },
    { keys: 'r', shot: 'filled', wait: 500 },
    { keys: 'f', shot: 'stand-menu', wait: 500 },
    { keys: '1', shot: 'stand', wait: 500 },
    { keys: 'f', shot: 'topper-menu', wait: 500 },
  ];
  nativeReplay('drive', scriptOf(steps), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await play(page, steps);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a layout saved in the page is listed and loads again after a reload', async () => {
  const save = [titleDone, { keys: '121212121212121212126666', shot: 'drawn', wait: 300 },
    { keys: 'ss', shot: 'save-prompt-ignored', wait: 500 }, { keys: 'web1\n', typed: true, shot: 'saved-ignored', wait: 500 },
    { keys: 'x', shot: 'after-save', wait: 500 }];
  const load = [titleDone, { keys: 'll', shot: 'load-prompt-ignored', wait: 500 },
    { keys: 'web1\n', typed: true, shot: 'loaded-ignored', wait: 500 }, { keys: 'x', shot: 'loaded', wait: 500 }];
  nativeReplay('save', scriptOf(save), ['--after', '0']);
  nativeReplay('load', scriptOf(load), ['--after', '0']);

  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  // The dialogs show the folder's path and free space, which differ from the
  // native run's; the editor's screens around them do not.
  const onlyEditor = (steps) => steps.filter((s) => !s.shot.endsWith('-ignored'));
  const settle = async (steps) => {
    for (const step of steps) {
      await pressKeys(page, step);
      if (!step.shot.endsWith('-ignored')) await waitForScreen(page, step.shot);
      else await page.waitForTimeout(step.wait + 300);
    }
  };
  assert.ok(onlyEditor(save).length > 2);
  await settle(save);
  const listed = () => page.evaluate(() => [...document.querySelectorAll('#layouts option')].map((o) => o.value));
  await page.waitForFunction(() => [...document.querySelectorAll('#layouts option')].some((o) => o.value === 'WEB1.TRE'),
    null, { timeout: 10_000 });
  const stored = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/layouts/WEB1.TRE'))));
  assert.deepEqual(stored, readFileSync(path.join(work, 'WEB1.TRE')));

  // Reloaded, the page continues the session, its save replayed; a new
  // tree starts at the title screen with the layout still kept.
  await page.reload();
  await waitForScreen(page, 'after-save');
  await page.click('#new-tree');
  await waitForScreen(page, 'start');
  assert.deepEqual(await listed(), ['WEB1.TRE']);
  await settle(load.slice(1));
  assert.deepEqual(problems, []);
  await context.close();
});

// A layout file as the save prompt writes it: the header, then 259 rows.
function layoutBytes(row) {
  const bytes = Buffer.alloc(525);
  bytes.set([0xfd, 0, 0, 0, 0, 0x06, 0x02]);
  for (let i = 0; i < 259; ++i) bytes.writeInt16LE(row + i, 7 + i * 2);
  return bytes;
}
async function started(page) {
  await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath('/layouts').exists, null,
    { timeout: 30_000 });
}

test('two tabs each keep what they save, and each lists the other\'s', async () => {
  const context = await browser.newContext();
  const a = await openPage(context);
  const b = await openPage(context);
  await started(a.page);
  await started(b.page);
  // Written as the program writes: into a scratch file renamed into place,
  // and then the page told, as the program's writer tells it.
  const save = (page, name, row) => page.evaluate(([n, bytes]) => {
    FS.writeFile(`/layouts/.${n}.saving`, Uint8Array.from(bytes));
    FS.rename(`/layouts/.${n}.saving`, `/layouts/${n}`);
    Module.page.layoutChanged(n);
  }, [name, [...layoutBytes(row)]]);
  await save(a.page, 'FIR.TRE', 10);
  await b.page.waitForFunction(() => [...document.querySelectorAll('#layouts option')].some((o) => o.value === 'FIR.TRE'),
    null, { timeout: 10_000 });
  await save(b.page, 'PINE.TRE', 20);
  await a.page.waitForFunction(() => [...document.querySelectorAll('#layouts option')].some((o) => o.value === 'PINE.TRE'),
    null, { timeout: 10_000 });
  await a.page.evaluate(() => {
    FS.unlink('/layouts/PINE.TRE');
    Module.page.layoutChanged('PINE.TRE');
  });
  await b.page.waitForFunction(() => ![...document.querySelectorAll('#layouts option')].some((o) => o.value === 'PINE.TRE'),
    null, { timeout: 10_000 });
  await save(b.page, 'OAK.TRE', 30);

  const c = await openPage(context);
  await started(c.page);
  await c.page.waitForFunction(() => document.querySelectorAll('#layouts option').length >= 2, null, { timeout: 10_000 });
  assert.deepEqual(await listedIn(c.page), ['FIR.TRE', 'OAK.TRE']);
  const fir = Buffer.from(await c.page.evaluate(() => Array.from(FS.readFile('/layouts/FIR.TRE'))));
  assert.deepEqual(fir, layoutBytes(10));
  for (const t of [a, b, c]) assert.deepEqual(t.problems, []);
  await context.close();
});

test('Open a .TRE takes only layout files, under a name the load prompt can type', async () => {
  const context = await browser.newContext();
  const { page, problems } = await openPage(context);
  await started(page);
  const status = () => page.evaluate(() => document.getElementById('status').textContent);
  const open = (name, buffer) => page.setInputFiles('#open', { name, mimeType: 'application/octet-stream', buffer });
  const png = readFileSync(path.join(top, 'docs/web-page.png'));
  for (const [name, bytes] of [['picture.tre', png], ['as.tre', Buffer.alloc(525, 'A')],
    ['short.tre', layoutBytes(0).subarray(0, 524)]]) {
    await open(name, bytes);
    await page.waitForFunction((n) => document.getElementById('status').textContent.includes(n), name);
    assert.match(await status(), /not a layout file/, name);
  }
  assert.deepEqual(await listedIn(page), ['']);

  const cases = [
    // [file name, what is answered when asked to replace, the name stored]
    ['.my fir (2).tre', null, 'MYFIR2.TRE'],
    ['myfir2.TRE', 'dismiss', 'MYFIR22.TRE'],
    ['MyFir2.tre', 'accept', 'MYFIR2.TRE'],
    ['...', null, 'LAYOUT.TRE'],
  ];
  let row = 100;
  for (const [name, answer, stored] of cases) {
    let asked = false;
    const onDialog = (dialog) => { asked = true; return answer === 'accept' ? dialog.accept() : dialog.dismiss(); };
    page.on('dialog', onDialog);
    await open(name, layoutBytes(++row));
    await page.waitForFunction((n) => document.getElementById('status').textContent.startsWith(`Stored as ${n}`), stored,
      { timeout: 10_000 });
    page.off('dialog', onDialog);
    assert.equal(asked, answer !== null, name);
    assert.equal(await status(), `Stored as ${stored}: press L in the editor and type ${stored.slice(0, -4)} to load it.`);
    const kept = Buffer.from(await page.evaluate((n) => Array.from(FS.readFile(`/layouts/${n}`)), stored));
    assert.deepEqual(kept, layoutBytes(row), name);
  }
  assert.deepEqual(await listedIn(page), ['LAYOUT.TRE', 'MYFIR2.TRE', 'MYFIR22.TRE']);
  await page.reload();
  await started(page);
  await page.waitForFunction(() => document.querySelectorAll('#layouts option').length === 3, null, { timeout: 10_000 });
  assert.deepEqual(problems, []);
  await context.close();
});

// --- the session journal -----------------------------------------------------------

// The journal as the page has stored it (the newest record), once it holds `line`.
async function storedJournal(page, line) {
  await page.waitForFunction(async (l) => {
    const db = await new Promise((done) => { const r = indexedDB.open('brindell'); r.onsuccess = () => done(r.result); });
    const text = await new Promise((done) => {
      const r = db.transaction('journals').objectStore('journals').openCursor(null, 'prev');
      r.onsuccess = () => done(r.result ? r.result.value.text : '');
    });
    db.close();
    return text.split('\n').includes(l);
  }, line, { timeout: 10_000 });
}
async function ctrl(page, letter, shift = false) {
  const cdp = await page.context().newCDPSession(page);
  const event = { code: `Key${letter.toUpperCase()}`, key: shift ? letter.toUpperCase() : letter,
    windowsVirtualKeyCode: letter.toUpperCase().charCodeAt(0), modifiers: 2 | (shift ? 8 : 0) };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await cdp.detach();
}

test('the page reloaded continues its tree, and New tree starts afresh', async () => {
  nativeReplay('continue', scriptOf(filledTree), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await play(page, filledTree);
  const before = await canvasScreen(page, expected('j-filled').palette);
  await storedJournal(page, '"r"');

  await page.reload();
  await waitForScreen(page, 'j-filled');
  assert.equal(differences(await canvasScreen(page, expected('j-filled').palette), before).count, 0);
  assert.match(await status(page), /^Continuing your last tree/);
  // A shared tree that does not replay here, or a ?tree= that cannot be
  // read, gives way to this one.
  writeFileSync(path.join(work, 'diverging.journal'),
    '# brindell journal 2 brindell 0\nstart 0\nat 100\n"4"\nat 200\ncheck 00000000 done\n');
  for (const [tree, said] of [['/fixtures/diverging.journal', /^Could not continue: the journal diverges/], ['%25', /^Could not open %/]]) {
    await page.goto(`${base}/index.html?tree=${tree}`);
    await waitForScreen(page, 'j-filled');
    assert.match(await status(page), said);
    assert.match(await status(page), /Continuing your last tree/);
  }
  // It goes on live: the next key acts as in the window.
  await pressKeys(page, { keys: 'x' });

  await page.click('#new-tree');
  await waitForStatus(page, /^A new tree\./);
  await waitForScreen(page, 'j-start');
  await page.reload();
  await waitForScreen(page, 'j-start');
  assert.deepEqual(problems, []);
  await context.close();
});

test('Ctrl+Z takes back a light and Ctrl+Y puts it back; the downloaded tree replays natively and opens again', async () => {
  const decorate = [
    ...filledTree,
    { keys: 'f', shot: 'j-stand-menu', wait: 500 },
    { keys: '1', shot: 'j-stand', wait: 500 },
    { keys: 'f', shot: 'j-topper-menu', wait: 500 },
    { keys: '2', shot: 'j-topper', wait: 500 },
    { keys: 'f', shot: 'j-lights', wait: 500 },
    { keys: 'j8888p', shot: 'j-one-light', wait: 500 },
    { keys: '2222', shot: 'j-moved', wait: 500 },
  ];
  const placed = { keys: 'p', shot: 'j-two-lights', wait: 500 };
  nativeReplay('undo-before', scriptOf(decorate), ['--after', '0']);
  nativeReplay('undo-after', scriptOf([...decorate, placed]), ['--after', '0']);

  const context = await browser.newContext({ viewport: DESKTOP, acceptDownloads: true });
  const { page, problems } = await openPage(context);
  await play(page, [...decorate, placed]);
  // The light goes with the cursor steps that brought it there.
  await ctrl(page, 'z');
  await waitForStatus(page, /^Undone: P \(place light\)/);
  await waitForScreen(page, 'j-one-light');
  await ctrl(page, 'z', true);
  await waitForStatus(page, /^Redone: P/);
  await waitForScreen(page, 'j-two-lights');
  await ctrl(page, 'z');
  await waitForScreen(page, 'j-one-light');
  await ctrl(page, 'y');
  await waitForScreen(page, 'j-two-lights');

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-tree')]);
  assert.match(download.suggestedFilename(), /^brindell-\d{8}-\d{6}\.journal$/);
  const journal = path.join(work, 'downloaded.journal');
  await download.saveAs(journal);
  const text = readFileSync(journal, 'utf8');
  assert.ok(text.startsWith('# brindell journal 2 brindell '), text.slice(0, 80));
  // The native replay of the page's journal comes to the page's picture.
  const run = spawnSync(replayTool, ['--dir', work, '--after', '0', '--shot', 'downloaded.png', 'downloaded.journal'],
    { cwd: work, timeout: 120_000 });
  assert.equal(run.status, 0, `brindell-replay: ${run.stderr}`);
  assert.equal(differences(colourNumbers(readFileSync(path.join(work, 'downloaded.png'))).pixels, expected('j-two-lights').pixels).count, 0);

  // What is not a journal is refused whole: the tree stays as it is.
  const open = (name, buffer) => page.setInputFiles('#open-tree', { name, mimeType: 'text/plain', buffer });
  const damaged = Buffer.from(`${text}load 0 xyz\n`);
  for (const [name, bytes, why] of [['picture.journal', readFileSync(path.join(top, 'docs/web-page.png')), /does not begin/],
    ['damaged.journal', damaged, /load needs the bytes/]]) {
    await open(name, bytes);
    await waitForStatus(page, new RegExp(`^${name.replace('.', '\\.')} is not a journal of a tree`));
    assert.match(await status(page), why);
    await waitForScreen(page, 'j-two-lights');
  }
  await context.close();

  // Opened in another browser, the downloaded tree goes on live.
  const other = await browser.newContext({ viewport: DESKTOP });
  const second = await openPage(other);
  await waitForScreen(second.page, 'j-start');
  await second.page.setInputFiles('#open-tree', journal);
  await waitForStatus(second.page, /^Continuing downloaded\.journal/);
  await waitForScreen(second.page, 'j-two-lights');
  await ctrl(second.page, 'z');
  await waitForScreen(second.page, 'j-one-light');
  // And as ?tree=URL.
  await second.page.goto(`${base}/index.html?tree=/fixtures/downloaded.journal`);
  await waitForScreen(second.page, 'j-two-lights');
  assert.match(await status(second.page), /^Continuing downloaded\.journal/);
  // Taken, it is a tree of this tab's own: the address loses ?tree=, and a
  // reload keeps what was done since.
  await second.page.waitForFunction(() => !location.search.includes('tree='));
  await ctrl(second.page, 'z');
  await waitForScreen(second.page, 'j-one-light');
  await second.page.reload();
  await waitForScreen(second.page, 'j-one-light');
  assert.deepEqual([...problems, ...second.problems], []);
  await other.close();
});

// --- the animation -----------------------------------------------------------------

test('Save animation downloads the next ten seconds as a GIF of the screen', async () => {
  nativeReplay('animation', scriptOf(filledTree), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP, acceptDownloads: true });
  const { page, problems } = await openPage(context);
  await play(page, filledTree);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60_000 }),
    page.click('#save-animation')]);
  assert.match(download.suggestedFilename(), /^brindell-\d{8}-\d{6}\.gif$/);
  assert.match(await status(page), /^Saved brindell-\d{8}-\d{6}\.gif to your downloads\./);
  const file = path.join(work, 'page.gif');
  await download.saveAs(file);

  // The browser's own decoder reads it: 640 x 480, ten seconds in all, and
  // its first picture the screen, each row and column the nearest of the
  // screen's (as nearestAxis maps them).
  const gif = [...readFileSync(file)];
  const want = expected('j-filled');
  const got = await page.evaluate(async ([bytes, pal]) => {
    const decoder = new ImageDecoder({ data: new Uint8Array(bytes), type: 'image/gif' });
    await decoder.tracks.ready;
    const frames = decoder.tracks.selectedTrack.frameCount;
    let micros = 0;
    let first = null;
    for (let i = 0; i < frames; ++i) {
      const { image } = await decoder.decode({ frameIndex: i });
      micros += image.duration;
      if (i === 0) {
        const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
        const draw = canvas.getContext('2d');
        draw.drawImage(image, 0, 0);
        const data = draw.getImageData(0, 0, canvas.width, canvas.height).data;
        const index = new Map();
        for (let c = 0; c < 16; ++c) index.set((pal[c * 3] << 16) | (pal[c * 3 + 1] << 8) | pal[c * 3 + 2], c);
        first = { w: canvas.width, h: canvas.height, pixels: [] };
        for (let p = 0; p < data.length; p += 4) first.pixels.push(index.get((data[p] << 16) | (data[p + 1] << 8) | data[p + 2]) ?? -1);
      }
      image.close();
    }
    return { frames, micros, first };
  }, [gif, [...want.palette]]);
  assert.ok(got.frames >= 1);
  assert.ok(Math.abs(got.micros - 10_000_000) <= 10_000, `the frames last ${got.micros} µs`);
  assert.deepEqual([got.first.w, got.first.h], [640, 480]);
  const nearest = (source, out) => Array.from({ length: out }, (_, i) => Math.floor(((2 * i + 1) * source) / (2 * out)));
  const xs = nearest(640, 640);
  const ys = nearest(350, 480);
  let wrong = 0;
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) if (got.first.pixels[y * 640 + x] !== want.pixels[ys[y] * 640 + xs[x]]) wrong += 1;
  }
  assert.equal(wrong, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

// --- for everyone: touch, bursts, no server ------------------------------------------

test('on a phone, taps alone draw, fill and decorate a tree and reach the show, as the window does', async () => {
  // Each step: the keypad's compass (pad), a menu line (tap: row, column)
  // or the menu's button (choice), and the keys a window gets for it.
  const steps = [
    { ...titleDone, shot: 'p-start' },
    { pad: '1'.repeat(30) + '2'.repeat(20) + '3'.repeat(6), shot: 'p-outline', wait: 300 },
    { tap: [21, 3], keys: 'f', shot: 'p-dropped', wait: 500 },  // "(F)  Finished"
    { tap: [10, 8], keys: 'r', shot: 'p-filled', wait: 500 },  // "(R) Random"
    { tap: [13, 6], keys: 'f', shot: 'p-stand-menu', wait: 500 },
    { tap: [10, 1], keys: '2', shot: 'p-stand', wait: 500 },  // left of "(2) Style 2"
    { tap: [14, 6], keys: 'f', shot: 'p-topper-menu', wait: 500 },
    { tap: [9, 12], keys: '1', shot: 'p-topper', wait: 500 },
    { tap: [14, 12], keys: 'f', shot: 'p-lights', wait: 500 },
    { tap: [9, 18], keys: 'b', shot: 'p-run', wait: 500 },  // "light" of "(A/B) Dark/light cyan"
    { pad: '8888', shot: 'p-moved', wait: 500 },
    { choice: 'P Place light', keys: 'p', shot: 'p-placed', wait: 500 },  // the menu's own button
    { tap: [19, 6], keys: 'f', shot: 'p-colours', wait: 500 },
    { tap: [15, 6], keys: 'f', shot: 'p-flashing', wait: 500 },
    { tap: [15, 6], keys: 'f', shot: 'p-ornaments', wait: 500 },
    { tap: [15, 18], keys: 'f', shot: 'p-show', wait: 1500 },  // past "(F) Finished", before "(Q)"
  ];
  const native = steps.map((s) => ({ ...s, keys: s.pad ?? s.keys }));
  nativeReplay('phone', scriptOf(native), ['--after', '0']);
  nativeReplay('phone-2x', scriptOf(native.map((s) => ({ ...s, shot: `${s.shot}-2x` }))), ['--after', '0', '--scale', '2']);

  const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
  const { page, problems } = await openPage(context);
  // While the title plays: the keys are shown, and the page fits upright and
  // on its side.
  // The title takes no keypad: the board and Esc, Backspace, F1, Enter and Type….
  const fits = { scrolls: false, keys: 41, outside: 0, onPicture: 0, shape: 1, sharp: true, compass: false, choices: [] };
  await page.waitForFunction(() => !document.getElementById('board').hidden);
  const upright = await layout(page);
  assert.deepEqual({ ...upright, smallest: undefined, width: undefined }, { ...fits, smallest: undefined, width: undefined });
  assert.ok(upright.smallest >= 44 && upright.width >= 380, JSON.stringify(upright));
  await page.setViewportSize({ width: 844, height: 390 });
  const onItsSide = await layout(page);
  assert.deepEqual({ ...onItsSide, smallest: undefined, width: undefined }, { ...fits, smallest: undefined, width: undefined });
  assert.ok(onItsSide.smallest >= 44 && onItsSide.width >= 380, JSON.stringify(onItsSide));
  await page.setViewportSize(PHONE.viewport);

  await waitForScreen(page, 'p-start');
  // F1 on the pad, once the title has passed: the sound is off, and the
  // status line and the title say so.
  const soundShown = () => page.evaluate(() => [document.title, !document.getElementById('sound-off').hidden]);
  await page.tap('#pad [data-code="F1"]');
  await page.waitForFunction(() => document.title === 'Brindell - sound off');
  assert.deepEqual(await soundShown(), ['Brindell - sound off', true]);
  await page.tap('#pad [data-code="F1"]');
  await page.waitForFunction(() => document.title === 'Brindell');
  assert.deepEqual(await soundShown(), ['Brindell', false]);

  for (const step of steps.slice(1)) {
    for (const n of step.pad ?? '') await page.tap(`#pad [data-code="Numpad${n}"]`);
    if (step.tap) await tapCell(page, ...step.tap);
    if (step.choice) await page.locator('#choices button', { hasText: new RegExp(`^${step.choice}$`) }).tap();
    await waitForScreen(page, step.shot);
  }

  // The screenshot button saves the window's 1280 x 960 picture, pixel for pixel.
  // On a phone it waits behind Files…, with the other tools that make files.
  await page.tap('#more');
  const [download] = await Promise.all([page.waitForEvent('download'), page.tap('#screenshot')]);
  assert.match(download.suggestedFilename(), /^brindell-\d{8}-\d{6}\.png$/);
  const saved = rgbPixels(readFileSync(await download.path()));
  const inWindow = rgbPixels(readFileSync(path.join(work, 'p-show-2x.png')));
  assert.deepEqual([saved.width, saved.height, saved.opaque], [1280, 960, true]);
  assert.ok(Buffer.compare(Buffer.from(saved.pixels), Buffer.from(inWindow.pixels)) === 0, 'the screenshot is the window\'s');
  await waitForStatus(page, /^Saved brindell-\d{8}-\d{6}\.png \(1280 × 960\)/);
  assert.deepEqual(problems, []);
  await context.close();
});

// Keys the page takes in one go, as after a spell in which its thread was
// busy: "S", "S", a name and Enter. The window keeps the Enter after 13
// characters, the first S being read before the rest come, and loses it
// after 14, when the 15 keys the program's buffer holds fill up while the
// S's click plays; the page does the same.
test('keys that come in a burst are kept as the window keeps them', async () => {
  nativeReplay('burst', scriptOf([{ ...titleDone, shot: 'b-start' }]), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await waitForScreen(page, 'b-start');
  const burst = (text) => page.evaluate((keys) => {
    for (const c of keys) {
      const enter = c === '\n';
      window.dispatchEvent(new KeyboardEvent('keydown', { key: enter ? 'Enter' : c, code: enter ? 'Enter' : `Key${c.toUpperCase()}` }));
    }
  }, text);
  await burst('ssabcdefghijklm\n');
  await page.waitForFunction(() => [...document.querySelectorAll('#layouts option')].some((o) => o.value === 'ABCDEFGHIJKLM.TRE'),
    null, { timeout: 10_000 });
  await pressKeys(page, { keys: 'x' });
  await page.waitForTimeout(500);
  await burst('ssabcdefghijklmn\n');
  const lines = (kind) => page.evaluate((k) => Module.page.journal().split('\n').filter((l) => l.startsWith(k)).length, kind);
  await page.waitForFunction(() => Module.page.journal().split('\n').filter((l) => l === '<Enter>').length === 2, null,
    { timeout: 10_000 });
  await page.waitForTimeout(1000);
  assert.deepEqual(await listedIn(page), ['ABCDEFGHIJKLM.TRE']);
  assert.equal(await lines('save '), 1);
  assert.deepEqual(problems, []);
  await context.close();
});

// A launcher may cut a maskable icon to any shape holding the circle of 40%
// of its size round its middle: all of the tree lies inside that circle, on
// one opaque colour out to the edges.
test('the app\'s maskable icons keep the tree inside the safe circle, on an opaque square', () => {
  const manifest = JSON.parse(readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  const icons = manifest.icons.filter((i) => i.purpose === 'maskable');
  assert.deepEqual(icons.map((i) => i.sizes), ['192x192', '512x512']);
  for (const icon of icons) {
    const { width, height, pixels, opaque } = rgbPixels(readFileSync(path.join(site, icon.src)));
    assert.deepEqual([`${width}x${height}`, opaque], [icon.sizes, true], icon.src);
    let outside = 0;
    let farthest = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = (y * width + x) * 3;
        if (pixels[at] === pixels[0] && pixels[at + 1] === pixels[1] && pixels[at + 2] === pixels[2]) continue;
        // The pixel's corner farthest from the middle.
        const r = Math.hypot(Math.max(Math.abs(x - width / 2), Math.abs(x + 1 - width / 2)),
          Math.max(Math.abs(y - height / 2), Math.abs(y + 1 - height / 2)));
        farthest = Math.max(farthest, r);
        if (r > 0.4 * width) outside += 1;
      }
    }
    assert.equal(outside, 0, `${icon.src}: tree pixels outside the safe circle`);
    assert.ok(farthest > 0.3 * width, `${icon.src}: the tree fills the circle (${farthest})`);
  }
});

test('the page started again with no server runs from its own copy, and saves and loads a layout', async () => {
  const steps = [
    { ...titleDone, shot: 'o-start' },
    { keys: '121212121212121212126666', shot: 'o-drawn', wait: 300 },
    { keys: 'ss', shot: 'o-save-prompt-ignored', wait: 500 }, { keys: 'off1\n', typed: true, shot: 'o-saved-ignored', wait: 500 },
    { keys: 'x', shot: 'o-after-save', wait: 500 },
    { keys: 'c', shot: 'o-cleared', wait: 500 },
    { keys: 'll', shot: 'o-load-prompt-ignored', wait: 500 }, { keys: 'off1\n', typed: true, shot: 'o-loaded-ignored', wait: 500 },
    { keys: 'x', shot: 'o-loaded', wait: 500 },
  ];
  nativeReplay('offline', scriptOf(steps), ['--after', '0']);
  const own = await serve(site);
  // What the server sent whole, by path: the first visit downloads each file
  // once, the page and the service worker's copy together.
  const sent = new Map();
  own.on('request', (req, res) => res.on('finish', () => {
    if (res.statusCode === 200) sent.set(req.url, (sent.get(req.url) || 0) + 1);
  }));
  const context = await browser.newContext({ viewport: DESKTOP });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`http://127.0.0.1:${own.address().port}/index.html`);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30_000 });
  await waitForScreen(page, 'o-start');
  const kept = await page.evaluate(async () => (await caches.keys()).length
    && (await (await caches.open((await caches.keys())[0])).keys()).map((r) => new URL(r.url).pathname));
  assert.ok(kept.some((p) => /^\/brindell\.[0-9a-f]{16}\.wasm$/.test(p)), JSON.stringify(kept));
  for (const file of kept) assert.equal(sent.get(file), 1, `${file} was sent ${sent.get(file)} times`);
  assert.deepEqual([...sent].filter(([, n]) => n > 1), []);
  own.close();
  own.closeAllConnections();

  await page.reload();
  await waitForScreen(page, 'o-start');
  for (const step of steps.slice(1)) {
    await pressKeys(page, step);
    // The dialogs show the folder's path and free space, which differ from
    // the native run's; the editor's screens around them do not.
    if (step.shot.endsWith('-ignored')) await page.waitForTimeout(step.wait + 300);
    else await waitForScreen(page, step.shot);
  }
  assert.deepEqual(await listedIn(page), ['OFF1.TRE']);
  assert.deepEqual(problems, []);
  await context.close();
});
