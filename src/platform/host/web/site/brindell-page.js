// The page's side of Brindell's web host: the canvas, the keyboard, Web Audio
// and the layout files and session journals kept in the browser (IndexedDB),
// for brindell.js.
'use strict';

var Module = (() => {
  const LAYOUTS = '/layouts';
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const terminal = document.getElementById('terminal');
  const status = document.getElementById('status');
  const picker = document.getElementById('layouts');
  // Not synchronised with the page's other drawing: the browser then puts
  // a frame of the canvas on the screen at about half the cost.
  const draw = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // What the program is to take in, in the order it came: keys, taps on the
  // picture and screenshots asked for, each with the moment of its event;
  // among them the page's requests of the session (undo, redo, a new tree,
  // an opened journal).
  const keys = [];
  let audio = null;
  let audioNode = null;
  let audioBuffer = null;
  let graphics = false;
  // Ends the program's sleep early (a key, a new canvas size); null while
  // it does not sleep.
  let wake = null;
  let lost = false;
  // Where in the program's memory it keeps its count of the page's news and
  // the moment it has reached (see web_share in the host); 0 until it says.
  const shared = { news: 0, moment: 0 };
  // Tells the program there is news for it, and ends its sleep.
  const wakeUp = () => {
    if (shared.news) Module.HEAPU32[shared.news >> 2] += 1;
    if (wake) wake();
  };
  const touch = matchMedia('(pointer: coarse)').matches;
  // A Mac's keypad always types digits: it has no NUM LOCK to be off.
  const noNumLock = /^(Mac|iP)/.test(navigator.platform || '');

  // The status line says what lasts (the last note) unless a passing note,
  // such as where a screenshot went, is up for a few seconds.
  const PASSING_MS = 4000;
  let lasting = '';
  let passingTimer = null;
  const say = (text) => {
    clearTimeout(passingTimer);
    passingTimer = null;
    lasting = text;
    status.textContent = text;
  };
  function pass(text) {
    clearTimeout(passingTimer);
    status.textContent = text;
    passingTimer = setTimeout(() => {
      passingTimer = null;
      status.textContent = lasting;
    }, PASSING_MS);
  }

  // The canvas: the largest 4:3 box that fits, in whole pixels of the
  // screen and on whole pixels of it, so that the picture the program
  // scales sharply is shown as it is, never resampled.
  function fit() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const pixels = Math.max(4, Math.floor((Math.min(box.width, (box.height * 4) / 3) * ratio) / 4) * 4);
    const w = pixels / ratio;
    const h = (pixels * 3) / 4 / ratio;
    const on = (start, room, size) => Math.round((start + (room - size) / 2) * ratio) / ratio - start;
    Object.assign(canvas.style, { width: `${w}px`, height: `${h}px`, left: `${on(box.left, box.width, w)}px`,
      top: `${on(box.top, box.height, h)}px` });
    if (canvas.width !== pixels) {
      canvas.width = pixels;
      canvas.height = (pixels * 3) / 4;
    }
  }
  const refit = () => { fit(); wakeUp(); };
  window.addEventListener('resize', refit);
  if (typeof ResizeObserver === 'function') new ResizeObserver(refit).observe(stage);
  fit();
  // A canvas whose picture the browser dropped is drawn whole again.
  canvas.addEventListener('contextrestored', () => { lost = true; wakeUp(); });

  function take(input) {
    keys.push(input);
    if (keys.length > 256 && !keys[0].kind) keys.shift();
    wakeUp();
  }
  const screenshot = () => take({ shot: true, at: performance.now() });

  // Keys go to the program while the canvas (or nothing else, or one of the
  // on-screen keys) has focus. The browser keeps its own shortcuts that use
  // Ctrl, Alt or Cmd, and F11; AltGr characters (Ctrl and Alt together) are
  // typed. As in the window, Alt+Enter is full screen and F12 a screenshot,
  // and the program never sees them.
  function onKey(event) {
    const target = document.activeElement;
    if (target !== canvas && target !== document.body && !target?.closest?.('.keys')) return;
    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; the program never sees them.
    const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
    if (event.ctrlKey && !event.altKey && !event.metaKey && (letter === 'z' || letter === 'y')) {
      event.preventDefault();
      if (!event.repeat) ask({ kind: letter === 'z' && !event.shiftKey ? UNDO : REDO });
      return;
    }
    if (event.code === 'F11') return;
    if (event.altKey && !event.ctrlKey && !event.metaKey && event.key === 'Enter') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.code === 'F12' || event.code === 'PrintScreen') {
      event.preventDefault();
      if (!event.repeat) screenshot();
      return;
    }
    const chars = [...event.key];
    const character = chars.length === 1;
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !(event.ctrlKey && event.altKey && character))) return;
    event.preventDefault();
    startSound();
    take({ code: event.code, key: character ? event.key : '', at: event.timeStamp, repeat: event.repeat,
      shift: event.shiftKey, numLock: noNumLock || event.getModifierState('NumLock') });
  }
  // The kinds of request, as web.cpp numbers them.
  const UNDO = 1, REDO = 2, NEW_TREE = 3, OPEN = 4, OFFERED = 5;
  function ask(request) {
    keys.push(request);
    wakeUp();
  }
  window.addEventListener('keydown', onKey);

  // A tap or a click on the picture: the program's host reads the menu line
  // under it off the screen and presses that line's key.
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    startSound();
    if (event.button !== 0 || !graphics) return;
    event.preventDefault();
    const r = canvas.getBoundingClientRect();
    take({ tap: true, at: event.timeStamp, w: canvas.width, h: canvas.height,
      x: Math.floor(((event.clientX - r.left) * canvas.width) / r.width),
      y: Math.floor(((event.clientY - r.top) * canvas.height) / r.height) });
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // Suspended while the program has nothing to sound, so the page has no
  // audio work to wake for.
  let audioResting = false;
  function startSound() {
    if (audio && !audioResting && audio.state !== 'running') audio.resume().catch(() => {});
  }

  // --- the on-screen keys ----------------------------------------------------
  // The keypad as a compass and a board of the letters and digits, with
  // Enter, Backspace, Esc and F1. The keypad's keys and Backspace repeat
  // while held, after the pause and at the pace of a keyboard's auto-repeat;
  // the program takes a repeat only once it has read the key before, as a
  // window's program does.
  const HOLD_MS = 500;
  const REPEAT_MS = 33;
  const pad = document.getElementById('pad');
  const board = document.getElementById('board');
  for (const c of 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789') {
    const digit = c >= '0' && c <= '9';
    const b = Object.assign(document.createElement('button'), { type: 'button', textContent: c });
    Object.assign(b.dataset, { code: digit ? `Digit${c}` : `Key${c}`, key: digit ? c : c.toLowerCase() });
    board.append(b);
  }
  const held = new Map();  // pointer -> its key's repeat timer
  function release(event) {
    const hold = held.get(event.pointerId);
    if (!hold) return;
    clearTimeout(hold.timer);
    hold.button.classList.remove('down');
    held.delete(event.pointerId);
  }
  function onScreenKey(event) {
    const button = event.target.closest('button[data-code]');
    if (!button || (event.pointerType === 'mouse' && event.button !== 0)) return;
    event.preventDefault();
    startSound();
    release(event);
    const send = (at, repeat) => take({ code: button.dataset.code, key: button.dataset.key, at, repeat });
    send(event.timeStamp, false);
    button.classList.add('down');
    try { button.setPointerCapture(event.pointerId); } catch (e) { /* a pointer already gone */ }
    const hold = { button, timer: null };
    const again = () => {
      send(performance.now(), true);
      hold.timer = setTimeout(again, REPEAT_MS);
    };
    if (button.hasAttribute('data-hold')) hold.timer = setTimeout(again, HOLD_MS);
    held.set(event.pointerId, hold);
  }
  for (const keysBox of [pad, board]) {
    for (const b of keysBox.querySelectorAll('button')) b.tabIndex = -1;
    keysBox.addEventListener('pointerdown', onScreenKey);
    for (const name of ['pointerup', 'pointercancel', 'lostpointercapture']) keysBox.addEventListener(name, release);
    keysBox.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  // Shown by default on a touch screen; the choice is remembered.
  const keysButton = document.getElementById('keys');
  function showKeys(on) {
    document.body.classList.toggle('keys-on', on);
    pad.hidden = board.hidden = !on;
    keysButton.setAttribute('aria-pressed', String(on));
    refit();
  }
  const stored = (() => { try { return localStorage.getItem('brindell-keys'); } catch (e) { return null; } })();
  showKeys(stored ? stored === 'on' : touch);
  keysButton.addEventListener('click', () => {
    const on = pad.hidden;
    showKeys(on);
    try { localStorage.setItem('brindell-keys', on ? 'on' : 'off'); } catch (e) { /* kept for this visit only */ }
    canvas.focus();
  });

  // --- the page's own tools ------------------------------------------------------
  const fullButton = document.getElementById('fullscreen');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }
  if (!document.fullscreenEnabled) fullButton.hidden = true;
  fullButton.addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  document.addEventListener('fullscreenchange', () => {
    fullButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    refit();
  });
  document.getElementById('screenshot').addEventListener('click', () => { screenshot(); canvas.focus(); });
  const more = document.getElementById('more');
  more.addEventListener('click', () => {
    const open = document.body.classList.toggle('files-open');
    more.setAttribute('aria-expanded', String(open));
  });
  function offer(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = Object.assign(document.createElement('a'), { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // Installed, the page runs from its own copy of the site, with no server.
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    const updating = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (updating) say('A new version of Brindell is here: reload the page to use it.');
    });
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {}));
  }

  // --- layout files ---------------------------------------------------------
  // Each layout file is one record (name -> bytes) in IndexedDB, written or
  // deleted on its own when the program changes that file, so two tabs never
  // write back each other's stale copies. The program works on MEMFS, which
  // mirrors the store; other tabs hear of each change on a BroadcastChannel
  // and read the store again whenever the page comes back into view.
  const DB_NAME = 'brindell';
  const STORE = 'layouts';
  const JOURNALS = 'journals';
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('brindell-layouts') : null;
  let database = null;
  let queue = Promise.resolve();  // this tab's record writes, in order
  const pending = new Set();      // names whose record this tab has yet to write
  let mirroring = false;          // changes made here to follow the store are not saved back

  const request = (r) => new Promise((done, fail) => { r.onsuccess = () => done(r.result); r.onerror = () => fail(r.error); });
  function openStore() {
    const open = indexedDB.open(DB_NAME, 2);
    open.onupgradeneeded = () => {
      for (const name of [STORE, JOURNALS]) if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
    };
    // A tab of an older page holding the store open keeps this one waiting.
    open.onblocked = () => say('Waiting for Brindell\'s other tabs: close them to go on.');
    return request(open).then((db) => {
      db.onversionchange = () => db.close();
      return db;
    });
  }
  function transaction(mode, work, storeName = STORE) {
    return new Promise((done, fail) => {
      const t = database.transaction(storeName, mode);
      const result = work(t.objectStore(storeName));
      t.oncomplete = () => done(result);
      t.onerror = t.onabort = () => fail(t.error);
    });
  }
  async function allRecords() {
    const records = new Map();
    await transaction('readonly', (store) => {
      store.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        records.set(String(cursor.key), new Uint8Array(cursor.value));
        cursor.continue();
      };
    });
    return records;
  }

  // Layouts kept by earlier versions of the page, in emscripten's IDBFS
  // database: copied in once, never over a record of the same name.
  async function moveOldLayouts() {
    if (localStorage.getItem('brindell-layouts-moved') || !indexedDB.databases) return;
    if (!(await indexedDB.databases()).some((d) => d.name === LAYOUTS)) return;
    const old = await request(indexedDB.open(LAYOUTS));
    const found = new Map();
    if (old.objectStoreNames.contains('FILE_DATA')) {
      await new Promise((done, fail) => {
        const t = old.transaction('FILE_DATA', 'readonly');
        t.objectStore('FILE_DATA').openCursor().onsuccess = (event) => {
          const cursor = event.target.result;
          if (!cursor) return;
          const key = String(cursor.key);
          const { mode, contents } = cursor.value || {};
          if (inLayouts(key) && isLayoutName(nameIn(key)) && contents && FS.isFile(mode)) found.set(nameIn(key), new Uint8Array(contents));
          cursor.continue();
        };
        t.oncomplete = done;
        t.onerror = () => fail(t.error);
      });
    }
    old.close();
    const have = await allRecords();
    await transaction('readwrite', (store) => { for (const [name, bytes] of found) if (!have.has(name)) store.put(bytes, name); });
    localStorage.setItem('brindell-layouts-moved', '1');
  }

  const isLayoutName = (name) => /^[^./][^/]*$/.test(name);
  const inLayouts = (path) => typeof path === 'string' && path.startsWith(`${LAYOUTS}/`);
  const nameIn = (path) => path.slice(LAYOUTS.length + 1);
  function fileBytes(name) {
    try {
      const path = `${LAYOUTS}/${name}`;
      return FS.isFile(FS.stat(path).mode) ? FS.readFile(path) : null;
    } catch (e) {
      return null;
    }
  }
  const same = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);
  function mirror(name, bytes) {
    mirroring = true;
    try {
      const path = `${LAYOUTS}/${name}`;
      if (bytes) { if (!same(fileBytes(name), bytes)) FS.writeFile(path, bytes); }
      else if (fileBytes(name)) FS.unlink(path);
    } catch (e) {
      /* the program holds it; the next reading of the store tries again */
    } finally {
      mirroring = false;
    }
  }

  // The record of one name, as the folder has it now.
  function storeOne(name) {
    if (!database || !isLayoutName(name)) return;
    pending.add(name);
    queue = queue.then(async () => {
      pending.delete(name);
      const bytes = fileBytes(name);
      try {
        await transaction('readwrite', (store) => (bytes ? store.put(bytes, name) : store.delete(name)));
        channel?.postMessage({ name, bytes });
      } catch (e) {
        say('Could not keep the layout files in this browser.');
      }
      listLayouts();
    });
  }
  channel?.addEventListener('message', ({ data }) => {
    if (pending.has(data.name)) return;  // this tab's own change is newer
    mirror(data.name, data.bytes || null);
    listLayouts();
  });
  // The whole store again, for changes a message did not bring.
  async function readStore() {
    if (!database) return;
    const records = await allRecords();
    for (const [name, bytes] of records) if (!pending.has(name)) mirror(name, bytes);
    for (const name of layoutNames()) if (!records.has(name) && !pending.has(name)) mirror(name, null);
    listLayouts();
  }
  const refresh = () => { if (document.visibilityState === 'visible') readStore().catch(() => {}); };
  document.addEventListener('visibilitychange', refresh);
  window.addEventListener('focus', refresh);

  function layoutNames() {
    try {
      return FS.readdir(LAYOUTS).filter((n) => /\.tre$/i.test(n) && isLayoutName(n) && fileBytes(n)).sort();
    } catch (e) {
      return [];
    }
  }
  function listLayouts() {
    const names = layoutNames();
    const chosen = picker.value;
    picker.replaceChildren(...names.map((n) => new Option(n, n, false, n === chosen)));
    if (!names.length) picker.append(new Option('(none yet)', ''));
    document.getElementById('download').disabled = !names.length;
  }

  document.getElementById('download').addEventListener('click', () => {
    const name = picker.value;
    if (!name) return;
    offer(new Blob([FS.readFile(`${LAYOUTS}/${name}`)], { type: 'application/octet-stream' }), name);
    canvas.focus();
  });

  // A layout file by its header: the marker 0xFD, two address words, the
  // length 518; 525 bytes in all.
  const LAYOUT_BYTES = 525;
  const isLayoutFile = (b) => b.length === LAYOUT_BYTES && b[0] === 0xfd && b[5] === 0x06 && b[6] === 0x02;
  // A name the save prompt could have made: upper case, letters, digits and
  // dots only, never a leading dot, ending in .TRE.
  function typableName(fileName) {
    let name = fileName.toUpperCase().replace(/[^A-Z0-9.]/g, '').replace(/^\.+/, '');
    if (!name.endsWith('.TRE')) name += '.TRE';
    return name === '.TRE' ? 'LAYOUT.TRE' : name;
  }
  const taken = (name) => layoutNames().some((n) => n.toUpperCase() === name);
  function freeName(name) {
    const stem = name.slice(0, -4);
    for (let n = 2; ; ++n) if (!taken(`${stem}${n}.TRE`)) return `${stem}${n}.TRE`;
  }
  document.getElementById('open').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    canvas.focus();
    if (!file) return;
    const bytes = file.size === LAYOUT_BYTES ? new Uint8Array(await file.arrayBuffer()) : new Uint8Array();
    if (!isLayoutFile(bytes)) { say(`${file.name} is not a layout file: nothing was stored.`); return; }
    await readStore().catch(() => {});
    let name = typableName(file.name);
    if (taken(name) && !window.confirm(`A layout called ${name} is already stored. Replace it?`)) name = freeName(name);
    for (const old of layoutNames()) if (old.toUpperCase() === name && old !== name) FS.unlink(`${LAYOUTS}/${old}`);
    FS.writeFile(`${LAYOUTS}/${name}`, bytes);
    listLayouts();
    say(`Stored as ${name}: press L in the editor and type ${name.slice(0, -4)} to load it.`);
  });

  // --- session journals -----------------------------------------------------
  // Each session's journal is one record (its start -> { started, text }),
  // written again as each line comes; the newest twenty are kept. Keys sort
  // by age, so the newest is the last.
  const KEPT_JOURNALS = 20;
  // A journal is text of a few KB an hour; anything far larger is not one.
  const LARGEST_JOURNAL = 64 << 20;
  const journal = { id: null, started: 0, text: '' };
  let journalSaving = false;
  let offered = [];  // what the program may go on from as it starts
  let lastOffer = null;  // the last of them the program took
  const stamp = (ms) => {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  };
  const journalName = () => `brindell-${stamp(journal.started)}.journal`;
  function saveJournal(prune) {
    if (!database || (journalSaving && !prune)) return;
    journalSaving = true;
    queue = queue.then(async () => {
      journalSaving = false;
      const { id, started, text } = journal;
      try {
        await transaction('readwrite', (store) => {
          store.put({ started, text }, id);
          if (!prune) return;
          store.getAllKeys().onsuccess = (event) => {
            const all = event.target.result.map(String).sort();
            for (const old of all.slice(0, Math.max(0, all.length - KEPT_JOURNALS))) if (old !== id) store.delete(old);
          };
        }, JOURNALS);
      } catch (e) {
        say('Could not keep this tree in this browser.');
      }
    });
  }
  // A response's body as text, refused once it runs past `most` bytes (an
  // endless one included), never held whole beyond that.
  async function cappedText(response, most) {
    if (Number(response.headers.get('Content-Length')) > most) throw new Error('it is far too large for a journal');
    const reader = response.body.getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > most) {
        reader.cancel().catch(() => {});
        throw new Error('it is far too large for a journal');
      }
      pieces.push(value);
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const p of pieces) { whole.set(p, at); at += p.length; }
    return new TextDecoder().decode(whole);
  }
  // The newest journal kept, and the tree of ?tree=URL, offered in that
  // order of preference to go on from.
  async function offerJournals() {
    const url = new URLSearchParams(location.search).get('tree');
    if (url) {
      let name = url;
      try { name = decodeURIComponent(url.split(/[?#]/)[0].split('/').pop() || url); } catch (e) { /* shown as given */ }
      try {
        const r = await fetch(url);
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`.trim());
        offered.push({ kind: OFFERED, name, text: await cappedText(r, LARGEST_JOURNAL) });
      } catch (e) {
        offered.push({ kind: OFFERED, name, why: `it could not be fetched (${e.message})` });
      }
    }
    if (!database) return;
    const newest = await transaction('readonly', (store) => {
      const found = {};
      store.openCursor(null, 'prev').onsuccess = (event) => {
        const cursor = event.target.result;
        if (cursor) {
          found.value = cursor.value;
          found.key = cursor.primaryKey;
        }
      };
      return found;
    }, JOURNALS);
    if (newest.value && typeof newest.value.text === 'string') {
      // Continued, it is the same tree: the same record, written again.
      offered.push({ kind: OFFERED, name: `your last tree (from ${new Date(newest.value.started).toLocaleString()})`, text: newest.value.text,
        id: newest.key, started: newest.value.started });
    }
  }

  document.getElementById('new-tree').addEventListener('click', () => { ask({ kind: NEW_TREE }); canvas.focus(); });
  // The download ends at the moment the session has reached (the program
  // tells it as it goes), so it replays to the screen as it is; that line is
  // the download's own, or it would count as a step undo could take.
  document.getElementById('download-tree').addEventListener('click', () => {
    const at = shared.moment ? Math.max(0, Math.floor(Module.HEAPF64[shared.moment >> 3])) : 0;
    const last = `at ${Math.floor(at / 1000)}.${String(at % 1000).padStart(3, '0')}`;
    offer(new Blob([`${journal.text}${last}\n`], { type: 'text/plain' }), journalName());
    canvas.focus();
  });
  // The next ten seconds as an animated GIF, made as the program goes on and
  // downloaded once made.
  let animationWanted = false;
  document.getElementById('save-animation').addEventListener('click', () => {
    animationWanted = true;
    wakeUp();
    canvas.focus();
  });
  document.getElementById('open-tree').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    canvas.focus();
    if (!file) return;
    if (file.size > LARGEST_JOURNAL) { say(`${file.name} is not a journal of a tree (it is far too large): nothing was opened.`); return; }
    ask({ kind: OPEN, name: file.name, text: await file.text() });
  });

  // --- what brindell.js calls -----------------------------------------------
  const page = {
    nextInput: () => (keys.length && !keys[0].kind ? keys.shift() : null),
    requestWaiting: () => keys.length > 0 && !!keys[0].kind,
    // The offered journals first, as the program starts; then the requests.
    nextRequest() {
      if (offered.length) return (lastOffer = offered.shift());
      return keys.length && keys[0].kind ? keys.shift() : null;
    },
    journalBegin(fresh) {
      if (!fresh && !journal.id && lastOffer && lastOffer.id) {
        journal.id = lastOffer.id;
        journal.started = lastOffer.started;
      } else if (fresh || !journal.id) {
        journal.started = Date.now();
        journal.id = `${String(journal.started).padStart(15, '0')}-${Math.random().toString(36).slice(2, 8)}`;
      }
      journal.text = '';
      saveJournal(fresh);
    },
    journalLine(line) {
      journal.text += `${line}\n`;
      saveJournal(false);
    },
    journal: () => journal.text,
    takeAnimationWanted() {
      const wanted = animationWanted;
      animationWanted = false;
      return wanted;
    },
    // A capture the program has saved in its own files: downloaded, and gone
    // from there.
    captured(file) {
      const bytes = FS.readFile(file);
      FS.unlink(file);
      offer(new Blob([bytes], { type: file.endsWith('.gif') ? 'image/gif' : 'image/png' }), file.split('/').pop());
    },
    shared,
    note(text, passing) {
      if (passing) {
        pass(text);
        return;
      }
      page.noted = text;
      say(text);
    },
    soundOff(off) {
      document.getElementById('sound-off').hidden = !off;
      document.title = off ? 'Brindell - sound off' : 'Brindell';
    },
    // The window's screenshot, as a PNG of the same pixels.
    screenshot(rgba, w, h, name) {
      const picture = Object.assign(document.createElement('canvas'), { width: w, height: h });
      picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), w, h), 0, 0);
      picture.toBlob((blob) => {
        if (!blob) {
          pass('Could not make the screenshot.');
          return;
        }
        offer(blob, name);
        pass(`Saved ${name} (${w} × ${h}) to your downloads.`);
      }, 'image/png');
    },
    noted: '',
    canvasSize: () => [canvas.width, canvas.height],
    canvasChanged: (w, h) => lost || canvas.width !== w || canvas.height !== h,
    takeLost() {
      const was = lost;
      lost = false;
      return was;
    },
    // Rectangles of the w x h picture: x, y, width, height each in rects.
    showRects(rgba, w, h, rects) {
      if (w !== canvas.width || h !== canvas.height) return;
      const picture = new ImageData(rgba, w, h);
      for (let i = 0; i < rects.length; i += 4) draw.putImageData(picture, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      if (!page.frames++) {
        const first = touch ? 'Sound starts with your first tap.' : 'Sound starts with your first key or click.';
        say(page.noted ? `${page.noted} ${first}` : `${first} F1 turns it off and on.`);
      }
    },
    // Resolves after ms, or sooner when a key comes or the canvas changes.
    wait(ms) {
      if (keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        const timer = setTimeout(done, ms);
        wake = done;
      });
    },
    frames: 0,
    setDisplay(on) {
      graphics = on;
      canvas.hidden = !on;
      terminal.hidden = on;
      if (on) canvas.focus();
    },
    terminal(text) {
      terminal.textContent += text;
      if (!graphics) terminal.hidden = false;
    },
    errorLine(text) {
      console.error(text);
      say(text);
    },
    // The context outlives the program's restarts (an undo, another tree),
    // so the sound the browser let start goes on.
    startAudio(host) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      try {
        // 20 ms buffers rather than the browser's 10: half the wakes of its
        // audio threads, which otherwise cost more than the page's drawing,
        // for a key's click 10 ms later.
        audio ??= new Context({ latencyHint: 0.02 });
      } catch (e) {
        return 0;
      }
      const frames = 1024;
      const buffer = Module._malloc(frames * 4);
      audioBuffer = buffer;
      const node = audio.createScriptProcessor(frames, 0, 1);
      audioNode = node;
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        // A node's events already queued as the program restarted still
        // come after its stop: its buffer is freed by then, and may hold
        // anything of the next program's.
        if (audioNode !== node) {
          out.fill(0);
          return;
        }
        Module._brindell_web_render(host, buffer, out.length);
        out.set(Module.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + out.length));
      };
      audioNode.connect(audio.destination);
      return audio.sampleRate;
    },
    restAudio(rest) {
      audioResting = rest;
      if (!audio) return;
      if (rest) audio.suspend().catch(() => {});
      else startSound();
    },
    stopAudio() {
      if (audioNode) {
        audioNode.onaudioprocess = null;
        audioNode.disconnect();
      }
      if (audioBuffer) Module._free(audioBuffer);
      audioNode = audioBuffer = null;
    },
    ended(code) {
      page.endedWith = code;
      say(code === 0 ? 'Brindell has ended. Reload the page to start again.'
        : `Brindell stopped (status ${code}). Reload the page to start again.`);
    },
    endedWith: null,
    listLayouts,
  };

  return {
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [() => {
      FS.mkdir('/data');
      FS.mkdir(LAYOUTS);
      addRunDependency('layouts');
      openStore()
        .then(async (db) => {
          database = db;
          await moveOldLayouts().catch(() => {});
          await readStore();
        })
        .catch(() => say('This browser keeps no files: layouts and trees last until the page is closed.'))
        .then(() => offerJournals().catch(() => {}))
        .finally(() => { listLayouts(); removeRunDependency('layouts'); });
      addRunDependency('data');
      fetch('BRINDELL.DAT')
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
        .then((bytes) => FS.writeFile('/data/BRINDELL.DAT', new Uint8Array(bytes)))
        .catch(() => {})  // the program itself reports a missing data file
        .finally(() => removeRunDependency('data'));
      // Every change to the folder ends in one of these calls: a file written
      // and closed, renamed, or removed. What a file was only read through is
      // left alone, so a stale copy is never written back.
      const O_ACCMODE = 3;
      const changed = (path) => { if (!mirroring && inLayouts(path)) storeOne(nameIn(path)); };
      const close = FS.close;
      FS.close = (stream) => {
        const result = close.call(FS, stream);
        if (stream && (stream.flags & O_ACCMODE) !== 0) changed(stream.path);
        return result;
      };
      for (const name of ['rename', 'unlink']) {
        const call = FS[name];
        FS[name] = (...args) => {
          const result = call.apply(FS, args);
          args.forEach(changed);
          return result;
        };
      }
    }],
  };
})();
