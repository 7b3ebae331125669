// The page for every hand, in headless Chromium against the native replay
// tool: a small phone's picture, keys and typing, and the keyboard's Tab.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import {
  setUp, tearDown, DESKTOP, work, browser, nativeReplay, scriptOf, openPage, waitForScreen, titleDone, status, waitForStatus,
  listedIn, layout, tapCell,
} from './common.mjs';

before(setUp);
after(tearDown);


// A small phone: its canvas is 1280 px wide too, for the screens to read back.
const SMALL_PHONE = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 1280 / 360 + 1e-4, hasTouch: true, isMobile: true };

test('on a small phone the picture keeps its width, the device\'s keyboard types a name with a dot, and Undo is a tap', async () => {
  const name = 'tree.2026';
  const steps = [
    { ...titleDone, shot: 's-start' },
    { pad: '1'.repeat(12) + '2'.repeat(8) + '3'.repeat(4), shot: 's-outline', wait: 300 },
    { typed: `ss${name}\n`, shot: 's-saved-ignored', wait: 800 },
    { typed: 'x', shot: 's-after-save', wait: 500 },
    { choice: ['F', 'Finished'], keys: 'f', shot: 's-dropped', wait: 500 },  // the menu's own button
    { tap: [10, 8], keys: 'r', shot: 's-filled', wait: 500 },
  ];
  nativeReplay('small-phone', scriptOf(steps.map((s) => ({ ...s, keys: s.pad ?? s.typed ?? s.keys }))), ['--after', '0']);
  const context = await browser.newContext(SMALL_PHONE);
  const { page, problems } = await openPage(context);
  await page.waitForFunction(() => !document.getElementById('board').hidden);
  const fits = await layout(page);
  assert.ok(fits.width >= 300 && fits.smallest >= 44 && fits.onPicture === 0 && !fits.scrolls && fits.sharp, JSON.stringify(fits));

  await waitForScreen(page, 's-start');
  // The editor takes the keypad: the compass is there, and its menu as buttons.
  const compassShown = (on) => page.waitForFunction((want) => document.querySelector('.compass')
    .checkVisibility({ visibilityProperty: true }) === want && !!document.querySelector('#choices button'), on);
  await compassShown(true);
  const editor = await layout(page);
  assert.ok(editor.compass && editor.width >= 300 && editor.onPicture === 0 && !editor.scrolls, JSON.stringify(editor));
  assert.deepEqual(editor.choices.slice(0, 2), ['C Clear layout', 'D Draw mode off']);

  // A held compass key repeats until the finger slides off it, and not
  // after (on the top row, where 8 changes nothing).
  const centre = async (selector) => {
    const b = await page.locator(selector).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  const keyLines = () => page.evaluate(() => Module.page.journal().split('\n').filter((l) => l === '"8"').length);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [await centre('#pad [data-code="Numpad8"]')] });
  await page.waitForTimeout(1200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [await centre('#screen')] });
  await page.waitForTimeout(200);
  const left = await keyLines();
  await page.waitForTimeout(800);
  assert.ok(left > 1, `the key repeated while held (${left})`);
  assert.equal(await keyLines(), left);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  await waitForScreen(page, 's-start');

  for (const step of steps.slice(1)) {
    for (const n of step.pad ?? '') await page.tap(`#pad [data-code="Numpad${n}"]`);
    if (step.tap) await tapCell(page, ...step.tap);
    if (step.choice) {
      const button = page.locator('#choices button', { hasText: step.choice[1] });
      await button.waitFor();
      assert.equal((await button.textContent()).trim(), step.choice.join(' '));
      await button.tap();
    }
    if (step.typed) {
      await page.tap('#type');
      await page.waitForFunction(() => document.activeElement.id === 'typing', null, { timeout: 5000 });
      const [text, enter] = step.typed.split('\n');
      await page.keyboard.type(text, { delay: 20 });
      if (enter !== undefined) await page.keyboard.press('Enter');
    }
    if (step.shot.endsWith('-ignored')) await page.waitForTimeout(step.wait + 300);
    else await waitForScreen(page, step.shot);
  }
  // Saved under the name typed, dot and all, as in the window.
  const saved = readdirSync(work).find((n) => n.toUpperCase().startsWith(name.toUpperCase()));
  assert.ok(saved, 'the native run saved the layout');
  assert.deepEqual(await listedIn(page), [saved]);
  const stored = Buffer.from(await page.evaluate((n) => Array.from(FS.readFile(`/layouts/${n}`)), saved));
  assert.deepEqual(stored, readFileSync(path.join(work, saved)));

  await page.tap('#undo');
  await waitForStatus(page, /^Undone: R/);
  await waitForScreen(page, 's-dropped');
  await page.tap('#redo');
  await waitForStatus(page, /^Redone: R/);
  await waitForScreen(page, 's-filled');

  // The foliage menu takes no keypad: no compass.
  await compassShown(false);
  // What the redo said is past once the finger comes down again.
  await tapCell(page, 2, 60);
  await page.waitForFunction(() => document.getElementById('status').textContent === '', null, { timeout: 5000 });
  await waitForScreen(page, 's-filled');
  assert.deepEqual(problems, []);
  await context.close();
});

test('on a tablet and on a phone on its side the menu is big buttons, the compass there only for the keypad\'s stages', async () => {
  const context = await browser.newContext({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const { page, problems } = await openPage(context);
  const screens = [
    { keypad: true, choices: ['C Clear layout', 'D Draw mode off', 'S Save tree layout', 'L Load tree layout', 'F Finished', 'Q Quit'] },
    { keypad: false, choices: ['R Random', 'D Dark green', 'L Light green', 'F Finished', 'Q Quit'] },
  ];
  const sizes = [{ width: 820, height: 1180 }, { width: 1180, height: 820 }, { width: 844, height: 390 }];
  const widths = [];
  for (const [i, want] of screens.entries()) {
    if (i > 0) await page.locator('#choices button', { hasText: /^F Finished$/ }).tap();
    await page.waitForFunction((w) => [...document.querySelectorAll('#choices button')].map((b) => b.textContent).join()
      === w.choices.join() && document.querySelector('.compass').checkVisibility({ visibilityProperty: true }) === w.keypad,
    want, { timeout: 30_000 });
    for (const [s, size] of sizes.entries()) {
      await page.setViewportSize(size);
      await page.waitForTimeout(100);
      const seen = await layout(page);
      // The menu's buttons stand in for the board; the compass, Esc, Backspace, F1, Enter and Type….
      const fits = { scrolls: false, keys: want.choices.length + 5 + (want.keypad ? 8 : 0), outside: 0, onPicture: 0, shape: 1,
        sharp: true, compass: want.keypad, choices: want.choices };
      assert.deepEqual({ ...seen, smallest: undefined, width: undefined }, { ...fits, smallest: undefined, width: undefined },
        JSON.stringify(size));
      assert.ok(seen.smallest >= 44 && seen.width >= 400, JSON.stringify([size, seen]));
      // The picture keeps its size from screen to screen.
      if (i === 0) widths[s] = seen.width;
      else assert.equal(seen.width, widths[s], JSON.stringify(size));
    }
    await page.setViewportSize(sizes[0]);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('Tab reaches every control of the page, each named, and never reaches the program', async () => {
  nativeReplay('tab', scriptOf([{ ...titleDone, shot: 't-start' }]), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await waitForScreen(page, 't-start');
  await page.click('#keys');  // the on-screen keys too, the menu's among them
  await page.waitForSelector('#choices button');
  await page.focus('#screen');
  const controls = await page.evaluate(() => [...document.querySelectorAll('button, select, input, canvas')]
    .filter((e) => (e.checkVisibility({ visibilityProperty: true }) || e.classList.contains('picker')) && !e.disabled
      && !e.closest('dialog')).length);
  const reached = [];
  for (let i = 0; i < controls + 2; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => {
      const e = document.activeElement;
      const label = e.getAttribute('aria-label') || e.labels?.[0]?.textContent || e.textContent;
      return { tag: e.tagName, name: (label || '').trim(), seen: getComputedStyle(e.classList.contains('picker') ? e.closest('label') : e).outlineStyle };
    }));
  }
  reached.splice(0, reached.length, ...reached.filter((r) => r.tag !== 'BODY'));  // past the last, before the first
  const distinct = new Set(reached.map((r) => `${r.tag} ${r.name}`));
  assert.equal(distinct.size, controls, JSON.stringify(reached));
  assert.ok(reached.every((r) => r.name), JSON.stringify(reached.filter((r) => !r.name)));
  assert.ok(reached.every((r) => r.seen !== 'none'), JSON.stringify(reached.filter((r) => r.seen === 'none')));
  // The program saw no Tab, and the status line is read out as it changes.
  assert.ok(!(await page.evaluate(() => Module.page.journal())).includes('<Tab>'));
  assert.equal(await page.getAttribute('#status', 'aria-live'), 'polite');
  await page.click('#keys');
  await waitForScreen(page, 't-start');
  assert.deepEqual(problems, []);
  await context.close();
});
