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

  // A held compass key repeats until the finger slides off it, and not after.
  const centre = async (selector) => {
    const b = await page.locator(selector).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  const keyLines = () => page.evaluate(() => Module.page.journal().split('\n').filter((l) => l === '"8"').length);
  const cdp = await context.newCDPSession(page);
  const before = await keyLines();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [await centre('#pad [data-code="Numpad8"]')] });
  await page.waitForTimeout(1200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [await centre('#screen')] });
  await page.waitForTimeout(200);
  const left = await keyLines();
  await page.waitForTimeout(800);
  assert.ok(left > before + 1, `the key repeated while held (${before} -> ${left})`);
  assert.equal(await keyLines(), left);
  assert.equal(await status(page), '', 'what the redo said is past once a key came');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  await waitForScreen(page, 's-filled');  // the foliage menu takes no 8
  assert.deepEqual(problems, []);
  await context.close();
});

test('Tab reaches every control of the page, each named, and never reaches the program', async () => {
  nativeReplay('tab', scriptOf([{ ...titleDone, shot: 't-start' }]), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await waitForScreen(page, 't-start');
  await page.click('#keys');  // the on-screen keys too
  await page.focus('#screen');
  const controls = await page.evaluate(() => [...document.querySelectorAll('button, select, input, canvas')]
    .filter((e) => (e.offsetParent || e.classList.contains('picker')) && !e.disabled && !e.closest('dialog')).length);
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
