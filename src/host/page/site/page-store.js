// The browser's storage of the page: one IndexedDB database holding each
// layout file as a record (name -> bytes) and each tree's journal as one
// (id -> its record, page-journal.js), and the channel on which the
// page's other tabs hear of each layout file changed.
import { facts } from './brindell-facts.js';
import { byWorked, treeOf } from './page-journal.js';
import { layoutNameOf } from './page-layouts.js';

const DB_NAME = 'brindell';
const LAYOUTS = 'layouts';
const JOURNALS = 'journals';

const request = (r) => new Promise((done, fail) => { r.onsuccess = () => done(r.result); r.onerror = () => fail(r.error); });

// Every record of an object store, by its key as a string.
function eachRecord(store, take) {
  store.openCursor().onsuccess = (event) => {
    const cursor = event.target.result;
    if (!cursor) return;
    take(String(cursor.key), cursor.value);
    cursor.continue();
  };
}

export class Store {
  // `blocked` is called while a tab of an older page holds the database open.
  static async open(indexedDB, blocked) {
    const open = indexedDB.open(DB_NAME, 2);
    open.onupgradeneeded = () => {
      for (const name of [LAYOUTS, JOURNALS]) if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
    };
    open.onblocked = blocked;
    const db = await request(open);
    db.onversionchange = () => db.close();
    return new Store(db, indexedDB);
  }

  constructor(db, indexedDB) {
    this.db = db;
    this.indexedDB = indexedDB;
  }

  transaction(mode, work, storeName = LAYOUTS) {
    return new Promise((done, fail) => {
      const t = this.db.transaction(storeName, mode);
      const result = work(t.objectStore(storeName));
      t.oncomplete = () => done(result);
      t.onerror = t.onabort = () => fail(t.error);
    });
  }

  // The layout files: name -> bytes.
  async layouts() {
    const records = new Map();
    await this.transaction('readonly', (store) => eachRecord(store, (name, bytes) => records.set(name, new Uint8Array(bytes))));
    return records;
  }
  // One layout file written (bytes) or gone (null).
  putLayout(name, bytes) {
    return this.transaction('readwrite', (store) => (bytes ? store.put(bytes, name) : store.delete(name)));
  }

  // Every tree kept, worked on last first.
  async trees() {
    const trees = [];
    await this.transaction('readonly', (store) => eachRecord(store, (id, value) => {
      const tree = treeOf(id, value);
      if (tree) trees.push(tree);
    }), JOURNALS);
    return trees.sort(byWorked);
  }
  putTree(id, record) { return this.transaction('readwrite', (store) => store.put(record, id), JOURNALS); }
  deleteTree(id) { return this.transaction('readwrite', (store) => store.delete(id), JOURNALS); }

  // Layouts kept by earlier versions of the page, in emscripten's IDBFS
  // database: copied in once, never over a record of the same name.
  // `isFile` tells a file's mode from a folder's.
  async moveOldLayouts(localStorage, isFile) {
    if (localStorage.getItem('brindell-layouts-moved') || !this.indexedDB.databases) return;
    if (!(await this.indexedDB.databases()).some((d) => d.name === facts.layoutsFolder)) return;
    const old = await request(this.indexedDB.open(facts.layoutsFolder));
    const found = new Map();
    if (old.objectStoreNames.contains('FILE_DATA')) {
      await new Promise((done, fail) => {
        const t = old.transaction('FILE_DATA', 'readonly');
        eachRecord(t.objectStore('FILE_DATA'), (key, value) => {
          const { mode, contents } = value || {};
          const name = layoutNameOf(key);
          if (name && contents && isFile(mode)) found.set(name, new Uint8Array(contents));
        });
        t.oncomplete = done;
        t.onerror = () => fail(t.error);
      });
    }
    old.close();
    const have = await this.layouts();
    await this.transaction('readwrite', (store) => { for (const [name, bytes] of found) if (!have.has(name)) store.put(bytes, name); });
    localStorage.setItem('brindell-layouts-moved', '1');
  }
}

// The other tabs' news of layout files: { name, bytes } (bytes null when
// the file is gone); null where the browser has no such channel.
export function layoutChannel(BroadcastChannelType) {
  return typeof BroadcastChannelType === 'function' ? new BroadcastChannelType('brindell-layouts') : null;
}
