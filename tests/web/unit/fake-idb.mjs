// Just enough of IndexedDB for the page's store, in memory: databases of
// object stores of keyed values (cloned as they go in and out), each
// request answered on a later task, each transaction completed once its
// requests are.
const later = (f) => setTimeout(f, 0);

class Transaction {
  constructor(db, names, mode) {
    Object.assign(this, { db, names: [names].flat(), mode, waiting: 1 });
    later(() => this.settle());
  }
  settle() {
    if (--this.waiting === 0) later(() => this.oncomplete?.());
  }
  // A request doing `work` later, its handlers called before the
  // transaction may complete.
  request(work) {
    const r = {};
    this.waiting += 1;
    later(() => {
      try {
        r.result = work();
        r.onsuccess?.({ target: r });
      } catch (e) {
        r.error = e;
        r.onerror?.({ target: r });
        this.onerror?.();
        return;
      }
      this.settle();
    });
    return r;
  }
  objectStore(name) {
    if (!this.names.includes(name)) throw new Error(`${name} is not in the transaction`);
    const records = this.db.stores.get(name);
    const write = (work) => this.request(() => {
      if (this.mode !== 'readwrite') throw new Error('a read-only transaction');
      return work();
    });
    return {
      put: (value, key) => write(() => { records.set(String(key), structuredClone(value)); return key; }),
      delete: (key) => write(() => { records.delete(String(key)); }),
      openCursor: () => {
        const keys = [...records.keys()].sort();
        let at = 0;
        const r = {};
        const step = () => {
          const next = this.request(() => {
            const key = keys[at++];
            return key === undefined ? null : { key, value: structuredClone(records.get(key)), continue: step };
          });
          next.onsuccess = (event) => r.onsuccess?.(event);
        };
        step();
        return r;
      },
    };
  }
}

class Database {
  constructor(name, version) {
    Object.assign(this, { name, version, stores: new Map() });
    this.objectStoreNames = { contains: (n) => this.stores.has(n) };
  }
  createObjectStore(name) { this.stores.set(name, new Map()); }
  transaction(names, mode = 'readonly') { return new Transaction(this, names, mode); }
  close() {}
}

export class FakeIndexedDB {
  #databases = new Map();
  open(name, version = 1) {
    const request = {};
    later(() => {
      let db = this.#databases.get(name);
      const upgrade = !db || db.version < version;
      if (!db) this.#databases.set(name, (db = new Database(name, version)));
      db.version = Math.max(db.version, version);
      request.result = db;
      if (upgrade) request.onupgradeneeded?.();
      request.onsuccess?.({ target: request });
    });
    return request;
  }
  async databases() { return [...this.#databases.keys()].map((name) => ({ name })); }
  // A database as another page left it: { store: [[key, value], ...] }.
  lay(name, stores) {
    const db = new Database(name, 1);
    for (const [store, records] of Object.entries(stores)) db.stores.set(store, new Map(records));
    this.#databases.set(name, db);
  }
  records(name, store) { return this.#databases.get(name)?.stores.get(store); }
}
