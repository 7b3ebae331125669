// The trees' records and the names journals and captures are downloaded under.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { site } from './site.mjs';

process.env.TZ = 'UTC';
const { byWorked, cappedText, fileName, journalName, treeId, treeOf, treeRecord } = await site('page-journal.js');

test('a journal is named as the window names its journals, by the local time its tree began', () => {
  const started = Date.UTC(2026, 0, 2, 3, 4, 5, 678);
  assert.equal(journalName(started), 'brindell-20260102-030405.journal');
  assert.equal(fileName(Date.UTC(2026, 11, 31, 23, 59, 59), '.webm'), 'brindell-20261231-235959.webm');
  process.env.TZ = 'Asia/Tokyo';
  assert.equal(journalName(started), 'brindell-20260102-120405.journal');
  process.env.TZ = 'UTC';
});

test('tree ids sort as the trees began, and two begun at once differ', () => {
  const letters = [0.5, 0.25];
  const random = () => letters.shift();
  const first = treeId(999, random);
  const second = treeId(999, random);
  assert.match(first, /^0{12}999-[0-9a-z]{1,6}$/);
  assert.notEqual(first, second);
  assert.ok(treeId(999, () => 0.9) < treeId(1000, () => 0.1));
  assert.ok(treeId(Date.UTC(2026, 0, 1), () => 0.1) < treeId(Date.UTC(2030, 0, 1), () => 0.1));
});

test('a record keeps the tree and nothing of the page, and reads back as it was kept', () => {
  const tree = { id: 'x', started: 10, worked: 20, text: 'start 0\n', picture: 'data:', replacing: true };
  assert.deepEqual(treeRecord(tree), { started: 10, worked: 20, text: 'start 0\n', picture: 'data:' });
  assert.deepEqual(treeOf(7, treeRecord(tree)), { id: '7', started: 10, worked: 20, text: 'start 0\n', picture: 'data:' });
  for (const [value, worked] of [[{ started: 10, text: '' }, 10], [{ text: '' }, 0]]) assert.equal(treeOf('a', value).worked, worked);
  for (const value of [null, undefined, {}, { text: 5 }, new Uint8Array(3)]) assert.equal(treeOf('a', value), null);
});

test('the trees are listed worked on last first, the later begun first of two at once', () => {
  const trees = [{ id: 'a', worked: 5 }, { id: 'c', worked: 9 }, { id: 'b', worked: 5 }, { id: 'd', worked: 1 }];
  assert.deepEqual(trees.sort(byWorked).map((t) => t.id), ['c', 'b', 'a', 'd']);
});

test('a fetched journal is refused once it runs past the bound, an endless one too', async () => {
  const text = 'start 0\nat 5\n"8"\n';
  assert.equal(await cappedText(new Response(text), 100), text);
  assert.equal(await cappedText(new Response(text), text.length), text);
  await assert.rejects(cappedText(new Response(text), text.length - 1), /far too large/);
  const said = new Response('', { headers: { 'Content-Length': '1000' } });
  await assert.rejects(cappedText(said, 999), /far too large/);
  let cancelled = false;
  const endless = new ReadableStream({
    pull: (c) => c.enqueue(new Uint8Array(4096)),
    cancel: () => { cancelled = true; },
  });
  await assert.rejects(cappedText(new Response(endless), 1 << 20), /far too large/);
  assert.ok(cancelled);
});
