// The trees the page keeps, in headless Chromium against the native replay
// tool: a Quit that keeps the tree, and "Your trees" listing, opening and
// deleting them.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  setUp, tearDown, DESKTOP, browser, nativeReplay, scriptOf, openPage, waitForScreen, pressKeys, play, titleDone,
  filledTree, waitForStatus,
} from './common.mjs';

before(setUp);
after(tearDown);


// --- your trees --------------------------------------------------------------------

const tabTree = (page) => page.evaluate(() => sessionStorage.getItem('brindell-tree'));
// "Your trees" as listed: each tree's id, whether it is this tab's, and its picture.
async function yourTrees(page) {
  await page.click('#your-trees');
  await page.waitForSelector('#trees[open]');
  const trees = await page.evaluate(() => [...document.querySelectorAll('#tree-list li')].map((li) => ({
    id: li.dataset.tree, current: li.classList.contains('current'), picture: li.querySelector('img').src,
  })));
  return trees;
}

test('a Quit keeps the tree: it continues from before the Q, and New tree after it starts afresh', async () => {
  const stand = [...filledTree, { keys: 'f', shot: 'q-stand-menu', wait: 500 }];
  nativeReplay('quit', scriptOf(stand), ['--after', '0']);
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  await play(page, filledTree);
  const quit = async () => {
    await pressKeys(page, { keys: 'q' });
    await page.waitForTimeout(500);
    await pressKeys(page, { keys: 'x' });
    await page.waitForSelector('#continue-tree', { state: 'visible' });
    await waitForStatus(page, /^Brindell has ended; your tree is kept\./);
  };
  await quit();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'continue-tree');
  await page.click('#continue-tree');
  await waitForScreen(page, 'j-filled');
  assert.ok(await page.locator('#ended').isHidden());
  // Live again: the next key acts as in the window, and a reload keeps it.
  await play(page, stand.slice(-1));
  await page.reload();
  await waitForScreen(page, 'q-stand-menu');
  const quitTree = await tabTree(page);

  await quit();
  await page.click('#ended-new-tree');
  await waitForScreen(page, 'j-start');
  // Both trees are kept, the new one first; the old one opens where it was.
  const trees = await yourTrees(page);
  assert.deepEqual(trees.map((t) => [t.id === quitTree, t.current]), [[false, true], [true, false]]);
  await page.click(`#tree-list li[data-tree="${quitTree}"] button:text-is("Open")`);
  await waitForScreen(page, 'q-stand-menu');
  assert.equal(await tabTree(page), quitTree);
  assert.deepEqual(problems, []);
  await context.close();
});

test('three trees are found again in Your trees, worked on last first, each with its picture; one is deleted', async () => {
  const starts = { a: '1212121212121212', b: '2222222222', c: '3232323232' };
  for (const [name, keys] of Object.entries(starts)) {
    nativeReplay(`three-${name}`, scriptOf([{ ...titleDone, shot: 'y-start' }, { keys, shot: `y-${name}`, wait: 300 },
      { keys: '6', shot: `y-${name}6`, wait: 300 }]), ['--after', '0']);
  }
  const context = await browser.newContext({ viewport: DESKTOP });
  const { page, problems } = await openPage(context);
  const ids = {};
  for (const [name, keys] of Object.entries(starts)) {
    if (name !== 'a') {
      await page.click('#new-tree');
      await waitForStatus(page, /^A new tree\./);
    }
    await play(page, [{ ...titleDone, shot: 'y-start' }, { keys, shot: `y-${name}`, wait: 300 }]);
    ids[name] = await tabTree(page);
    await page.waitForTimeout(800);  // the picture is taken a moment after the last key
  }
  const listed = await yourTrees(page);
  assert.deepEqual(listed.map((t) => t.id), [ids.c, ids.b, ids.a]);
  assert.deepEqual(listed.map((t) => t.current), [true, false, false]);
  assert.ok(listed.every((t) => t.picture.startsWith('data:image/png')), JSON.stringify(listed.map((t) => t.picture.slice(0, 30))));
  assert.equal(new Set(listed.map((t) => t.picture)).size, 3);

  // The oldest, opened and worked on, comes first.
  await page.click(`#tree-list li[data-tree="${ids.a}"] button:text-is("Open")`);
  await waitForScreen(page, 'y-a');
  await play(page, [{ keys: '6', shot: 'y-a6', wait: 300 }]);
  assert.deepEqual((await yourTrees(page)).map((t) => t.id), [ids.a, ids.c, ids.b]);
  // Deleting asks first: refused, the tree stays; accepted, it goes.
  for (const accept of [false, true]) {
    page.once('dialog', (dialog) => (accept ? dialog.accept() : dialog.dismiss()));
    await page.click(`#tree-list li[data-tree="${ids.b}"] button:text-is("Delete")`);
    await page.waitForTimeout(300);
    const left = await page.evaluate(() => [...document.querySelectorAll('#tree-list li')].map((li) => li.dataset.tree));
    assert.deepEqual(left, accept ? [ids.a, ids.c] : [ids.a, ids.c, ids.b]);
  }
  await page.click('#trees-close');
  // A reload goes on with this tab's tree, not with another.
  await page.reload();
  await waitForScreen(page, 'y-a6');
  assert.deepEqual(problems, []);
  await context.close();
});

test('two tabs each keep their own tree: a new tab leaves the other\'s alone, and each reload goes on with its own', async () => {
  const draw = { a: '1212121212', b: '3333333333' };
  for (const [name, keys] of Object.entries(draw)) {
    nativeReplay(`tabs-${name}`, scriptOf([{ ...titleDone, shot: 'w-start' }, { keys, shot: `w-${name}`, wait: 300 }]),
      ['--after', '0']);
  }
  const context = await browser.newContext({ viewport: DESKTOP });
  const a = await openPage(context);
  await play(a.page, [{ ...titleDone, shot: 'w-start' }, { keys: draw.a, shot: 'w-a', wait: 300 }]);
  // Tree a is open in the first tab: the second starts a tree of its own.
  const b = await openPage(context);
  await waitForStatus(b.page, /Your last tree is open in another tab\./);
  await play(b.page, [{ ...titleDone, shot: 'w-start' }, { keys: draw.b, shot: 'w-b', wait: 300 }]);
  assert.notEqual(await tabTree(a.page), await tabTree(b.page));
  for (const [tab, shot] of [[a, 'w-a'], [b, 'w-b']]) {
    await tab.page.reload();
    await waitForScreen(tab.page, shot);
  }
  assert.deepEqual([...a.problems, ...b.problems], []);
  await context.close();
});
