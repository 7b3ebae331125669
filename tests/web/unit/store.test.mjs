// The page's storage: layout files and trees as records, and the layouts an
// older page left in emscripten's own database, on a small IndexedDB in
// memory.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeIndexedDB } from './fake-idb.mjs';
import { site } from './site.mjs';

const { Store } = await site('page-store.js');

const bytes = (...b) => Uint8Array.from(b);
const storage = (kept = {}) => ({ getItem: (k) => kept[k] ?? null, setItem: (k, v) => { kept[k] = v; }, kept });

test('each layout file is a record of its own: written, replaced and removed by name', async () => {
  const idb = new FakeIndexedDB();
  const store = await Store.open(idb, () => assert.fail('blocked'));
  await store.putLayout('FIR.TRE', bytes(1, 2));
  await store.putLayout('OAK.TRE', bytes(3));
  await store.putLayout('FIR.TRE', bytes(4, 5, 6));
  assert.deepEqual(await store.layouts(), new Map([['FIR.TRE', bytes(4, 5, 6)], ['OAK.TRE', bytes(3)]]));
  await store.putLayout('OAK.TRE', null);
  await store.putLayout('PINE.TRE', null);  // never kept: nothing happens
  assert.deepEqual([...(await store.layouts()).keys()], ['FIR.TRE']);
  // Another tab opening the same database finds them, and the trees apart.
  const other = await Store.open(idb, () => {});
  assert.deepEqual(await other.layouts(), new Map([['FIR.TRE', bytes(4, 5, 6)]]));
  assert.deepEqual(await other.trees(), []);
});

test('the trees come back worked on last first, what is not a tree left out', async () => {
  const idb = new FakeIndexedDB();
  const store = await Store.open(idb, () => {});
  await store.putTree('a', { started: 1, worked: 5, text: 'start 0\n', picture: '' });
  await store.putTree('b', { started: 2, worked: 9, text: 'start 0\nat 1\n', picture: 'p' });
  await store.putTree('c', { started: 3, text: '' });  // from before `worked` was kept
  await store.putTree('d', { started: 4, worked: 7 });  // no journal: not a tree
  assert.deepEqual((await store.trees()).map((t) => [t.id, t.worked]), [['b', 9], ['a', 5], ['c', 3]]);
  await store.deleteTree('b');
  assert.deepEqual((await store.trees()).map((t) => t.id), ['a', 'c']);
  assert.deepEqual(await store.layouts(), new Map());
});

test('layouts an older page kept are copied in once, never over one of the same name', async () => {
  const idb = new FakeIndexedDB();
  const file = (contents) => ({ mode: 0o100644, contents });
  idb.lay('/layouts', { FILE_DATA: [
    ['/layouts', { mode: 0o40755 }],
    ['/layouts/FIR.TRE', file(bytes(1))],
    ['/layouts/OAK.TRE', file(bytes(2))],
    ['/layouts/.OAK.TRE.x1', file(bytes(3))],
    ['/layouts/sub/ELM.TRE', file(bytes(4))],
    ['/layouts/EMPTY.TRE', { mode: 0o100644 }],
  ] });
  const store = await Store.open(idb, () => {});
  await store.putLayout('OAK.TRE', bytes(9));
  const isFile = (mode) => (mode & 0o170000) === 0o100000;
  const kept = storage();
  await store.moveOldLayouts(kept, isFile);
  assert.deepEqual(await store.layouts(), new Map([['FIR.TRE', bytes(1)], ['OAK.TRE', bytes(9)]]));
  // Once moved, a layout removed since is not brought back.
  await store.putLayout('FIR.TRE', null);
  await store.moveOldLayouts(kept, isFile);
  assert.deepEqual([...(await store.layouts()).keys()], ['OAK.TRE']);
  // Where there is no older database there is nothing to move.
  const fresh = await Store.open(new FakeIndexedDB(), () => {});
  await fresh.moveOldLayouts(storage(), isFile);
  assert.deepEqual(await fresh.layouts(), new Map());
});
