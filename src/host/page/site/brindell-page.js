// The page's side of Brindell's web host, for brindell.js: this module makes
// the Module it runs in, wiring the canvas, the keyboard, Web Audio and the
// layout files and session journals kept in the browser to the program.
// What the program owns (file formats, names, request numbers, shortcuts)
// comes from it, in brindell-facts.js; the rules here are the page's own.
import { facts } from './brindell-facts.js';
import { fit as fitCanvas } from './page-canvas.js';
import { cappedText, fileName, journalName as journalNameAt, treeId, treeRecord } from './page-journal.js';
import { shortcutOf } from './page-keys.js';
import { freeName, isLayoutFile, isLayoutName, isListed, layoutFileBytes, layoutPath, typableName } from './page-layouts.js';
import { onScreenKeys } from './page-screen-keys.js';
import { Sound } from './page-sound.js';
import { Store, layoutChannel } from './page-store.js';

window.Module = (() => {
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
  let graphics = false;
  // Ends the program's sleep early (a key, a new canvas size); null while
  // it does not sleep.
  let wake = null;
  let lost = false;
  // Where in the program's memory it keeps its count of the page's news and
  // the moment it has reached (see web_share in the host); 0 until it says.
  const shared = { news: 0, moment: 0, video: 0 };
  // Tells the program there is news for it, and ends its sleep.
  const wakeUp = () => {
    if (shared.news) Module.HEAPU32[shared.news >> 2] += 1;
    if (wake) wake();
  };
  const touch = matchMedia('(pointer: coarse)').matches;
  // A Mac: Cmd stands for Ctrl, and the keypad always types digits (there
  // is no NUM LOCK to be off).
  const mac = /^(Mac|iP)/.test(navigator.platform || '');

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

  const fit = () => fitCanvas(stage, canvas);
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
    // Tab moves among the page's controls (the program takes none); an
    // on-screen key with the focus is pressed by Enter or Space as a button.
    if (event.key === 'Tab') return;
    if (target !== canvas && target !== document.body && (event.key === 'Enter' || event.key === ' ')) return;
    // The host's shortcuts, as in the window (Ctrl+Z undoes, Ctrl+Y and
    // Ctrl+Shift+Z redo, on a Mac with Cmd too); the program never sees them.
    const shortcut = shortcutOf(event, mac);
    if (shortcut) {
      event.preventDefault();
      if (!event.repeat) shortcuts[shortcut]();
      return;
    }
    if (event.code === 'F11') return;
    const chars = [...event.key];
    const character = chars.length === 1;
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !(event.ctrlKey && event.altKey && character))) return;
    event.preventDefault();
    heard();
    take({ code: event.code, key: character ? event.key : '', at: event.timeStamp, repeat: event.repeat,
      shift: event.shiftKey, numLock: mac || event.getModifierState('NumLock') });
  }
  // The kinds of request, as the program numbers them.
  const { undo: UNDO, redo: REDO, newTree: NEW_TREE, open: OPEN, offered: OFFERED } = facts.requests;
  const shortcuts = {
    undo: () => ask({ kind: UNDO }),
    redo: () => ask({ kind: REDO }),
    fullscreen: () => toggleFullscreen(),
    screenshot: () => screenshot(),
    animation: () => saveAnimation(),
    video: () => saveVideo(),
  };
  function ask(request) {
    keys.push(request);
    wakeUp();
  }
  window.addEventListener('keydown', onKey);

  // A tap or a click on the picture: the program's host reads the menu line
  // under it off the screen and presses that line's key.
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    heard();
    if (event.button !== 0 || !graphics) return;
    event.preventDefault();
    const r = canvas.getBoundingClientRect();
    take({ tap: true, at: event.timeStamp, w: canvas.width, h: canvas.height,
      x: Math.floor(((event.clientX - r.left) * canvas.width) / r.width),
      y: Math.floor(((event.clientY - r.top) * canvas.height) / r.height) });
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // --- the sound ------------------------------------------------------------
  const sound = new Sound({ heap: () => ({ f64: Module.HEAPF64, f32: Module.HEAPF32 }), wake: () => wake });
  const startSound = () => sound.start();

  // What the status line said of the sound to come, until the first key.
  let soundHint = null;
  // A key or a tap: the sound may start, and the line saying so is done,
  // as is what the session said of what it did ("Undone: ...", "Continuing
  // ..."): the next key makes it a thing of the past.
  let sessionNote = null;
  function heard() {
    for (const said of [soundHint, sessionNote]) if (said !== null && status.textContent === said) say('');
    soundHint = sessionNote = null;
    startSound();
  }

  // --- the on-screen keys ----------------------------------------------------
  const keysOnScreen = onScreenKeys({ take, heard, refit, canvas, touch });

  // --- the page's own tools ------------------------------------------------------
  const fullButton = document.getElementById('fullscreen');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }
  if (!document.fullscreenEnabled) fullButton.hidden = true;
  fullButton.addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  // Full screen shows the picture alone; a tap beside it brings the bar
  // and the keys back (and another takes them away), Esc leaves.
  document.addEventListener('fullscreenchange', () => {
    const full = !!document.fullscreenElement;
    fullButton.textContent = full ? 'Leave full screen' : 'Full screen';
    document.body.classList.toggle('full', full);
    document.body.classList.remove('bar-back');
    refit();
  });
  stage.addEventListener('click', (event) => {
    if (event.target !== stage || !document.body.classList.contains('full')) return;
    document.body.classList.toggle('bar-back');
    refit();
  });
  document.getElementById('screenshot').addEventListener('click', () => { screenshot(); canvas.focus(); });
  document.getElementById('undo').addEventListener('click', () => ask({ kind: UNDO }));
  document.getElementById('redo').addEventListener('click', () => ask({ kind: REDO }));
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
  // deleted on its own when the program has written that file (it tells the
  // page: layoutChanged) or the page changed it, so two tabs never write
  // back each other's stale copies. The program works on MEMFS, which
  // mirrors the store; other tabs hear of each change on a BroadcastChannel
  // and read the store again whenever the page comes back into view.
  const channel = layoutChannel(window.BroadcastChannel);
  let database = null;
  let queue = Promise.resolve();  // this tab's record writes, in order
  const pending = new Set();      // names whose record this tab has yet to write

  function fileBytes(name) {
    try {
      const path = layoutPath(name);
      return FS.isFile(FS.stat(path).mode) ? FS.readFile(path) : null;
    } catch (e) {
      return null;
    }
  }
  const same = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);
  // The folder made to follow the store (what it writes is not saved back).
  function mirror(name, bytes) {
    try {
      const path = layoutPath(name);
      if (bytes) { if (!same(fileBytes(name), bytes)) FS.writeFile(path, bytes); }
      else if (fileBytes(name)) FS.unlink(path);
    } catch (e) {
      /* the program holds it; the next reading of the store tries again */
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
        await database.putLayout(name, bytes);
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
    const records = await database.layouts();
    for (const [name, bytes] of records) if (!pending.has(name)) mirror(name, bytes);
    for (const name of layoutNames()) if (!records.has(name) && !pending.has(name)) mirror(name, null);
    listLayouts();
  }
  const refresh = () => { if (document.visibilityState === 'visible') readStore().catch(() => {}); };
  document.addEventListener('visibilitychange', refresh);
  window.addEventListener('focus', refresh);

  function layoutNames() {
    try {
      return FS.readdir(facts.layoutsFolder).filter((n) => isListed(n) && fileBytes(n)).sort();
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
    offer(new Blob([FS.readFile(layoutPath(name))], { type: 'application/octet-stream' }), name);
    canvas.focus();
  });

  // A layout file from the disk, stored under a name the load prompt can type.
  const taken = (name) => layoutNames().some((n) => n.toUpperCase() === name);
  document.getElementById('open').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    canvas.focus();
    if (!file) return;
    const bytes = file.size === layoutFileBytes ? new Uint8Array(await file.arrayBuffer()) : new Uint8Array();
    if (!isLayoutFile(bytes)) { say(`${file.name} is not a layout file: nothing was stored.`); return; }
    await readStore().catch(() => {});
    let name = typableName(file.name);
    if (taken(name) && !window.confirm(`A layout called ${name} is already stored. Replace it?`)) name = freeName(name, taken);
    for (const old of layoutNames()) {
      if (old.toUpperCase() === name && old !== name) {
        FS.unlink(layoutPath(old));
        storeOne(old);
      }
    }
    FS.writeFile(layoutPath(name), bytes);
    storeOne(name);
    listLayouts();
    say(`Stored as ${name}: press L in the editor and type ${name.slice(0, -facts.layoutSuffix.length)} to load it.`);
  });

  // --- session journals: your trees -----------------------------------------
  // Each tree's journal is one record (id -> { started, worked, text,
  // picture }), written again as each line comes. `worked` is when its last
  // key came, and orders "Your trees"; `picture` is a small PNG of the screen
  // where it was left. None is thrown away but by the person.
  // Each tab remembers its own tree (sessionStorage), so a reload continues
  // the tree of that tab, and holds a lock on it, so a second tab never
  // writes into the same record.
  const TAB_TREE = 'brindell-tree';
  const NEW_MARK = 'new';
  // A journal is text of a few KB an hour; anything far larger is not one.
  const LARGEST_JOURNAL = 64 << 20;
  const PICTURE_W = 128, PICTURE_H = 96;
  const PICTURE_DELAY_MS = 400;
  const journal = { id: null, started: 0, worked: 0, text: '', picture: '' };
  let journalSaving = false;
  let replacing = false;  // the lines a begin rewrites are not new work
  let firstBegin = true;
  let pendingOpen = null;  // a kept tree asked for: its record, for the begin it brings
  let sharedUrl = false;   // ?tree= is in the address until it is taken
  let offered = [];  // what the program may go on from as it starts
  let lastOffer = null;  // the last of them the program took
  const journalName = () => journalNameAt(journal.started);
  const when = (ms) => new Date(ms).toLocaleString();
  const tabTree = () => { try { return sessionStorage.getItem(TAB_TREE); } catch (e) { return null; } };
  const setTabTree = (id) => { try { sessionStorage.setItem(TAB_TREE, id); } catch (e) { /* this visit only */ } };

  // The lock of this tab's tree, held until it takes another.
  const locks = navigator.locks;
  let unlock = null;
  let lockedId = null;
  const lockName = (id) => `brindell-tree:${id}`;
  function holdTree(id) {
    if (!locks || id === lockedId) return;
    unlock?.();
    unlock = null;
    lockedId = id;
    locks.request(lockName(id), () => new Promise((done) => { unlock = done; })).catch(() => {});
  }
  // The trees open in other tabs.
  async function treesElsewhere() {
    if (!locks) return new Set();
    try {
      const { held } = await locks.query();
      return new Set(held.map((l) => l.name).filter((n) => n !== lockName(journal.id)));
    } catch (e) {
      return new Set();
    }
  }

  function saveJournal() {
    if (!database || !journal.id || journalSaving) return;
    journalSaving = true;
    queue = queue.then(async () => {
      journalSaving = false;
      try {
        await database.putTree(journal.id, treeRecord(journal));
      } catch (e) {
        say('Could not keep this tree in this browser.');
      }
    });
  }
  // The screen as it is a moment after the last key, small, for the list.
  let pictureTimer = null;
  function pictureSoon() {
    clearTimeout(pictureTimer);
    pictureTimer = setTimeout(() => {
      if (!graphics || !page.frames) return;
      const small = Object.assign(document.createElement('canvas'), { width: PICTURE_W, height: PICTURE_H });
      const c = small.getContext('2d');
      c.imageSmoothingQuality = 'high';
      c.drawImage(canvas, 0, 0, PICTURE_W, PICTURE_H);
      journal.picture = small.toDataURL('image/png');
      saveJournal();
    }, PICTURE_DELAY_MS);
  }
  async function allTrees() {
    return database ? database.trees() : [];
  }
  // What to go on from, in that order of preference: the tree of
  // ?tree=URL (a tree of this tab's own once taken), then this tab's tree,
  // or else the tree worked on last that no other tab has open. A tab told
  // to start a new tree offers none.
  let startNote = '';
  async function offerJournals() {
    const url = new URLSearchParams(location.search).get('tree');
    if (url) {
      sharedUrl = true;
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
    const mine = tabTree();
    if (mine === NEW_MARK || !database) return;
    const trees = await allTrees();
    let tree = trees.find((t) => t.id === mine);
    if (!tree) {
      const elsewhere = await treesElsewhere();
      tree = trees.find((t) => !elsewhere.has(lockName(t.id)));
      if (trees.length && tree !== trees[0] && !url) startNote = 'Your last tree is open in another tab.';
      if (tree !== trees[0]) tree = null;
    }
    // Continued, it is the same tree: the same record, written again.
    if (tree) offered.push({ kind: OFFERED, name: `your last tree (from ${when(tree.started)})`, text: tree.text, id: tree.id, tree });
  }

  function beginJournal(fresh) {
    const opening = pendingOpen;
    pendingOpen = null;
    if (fresh && opening) {
      Object.assign(journal, { id: opening.id, started: opening.started, picture: opening.picture || '' });
    } else if (!fresh && !journal.id && lastOffer && lastOffer.id) {
      Object.assign(journal, { id: lastOffer.id, started: lastOffer.tree.started, worked: lastOffer.tree.worked,
        picture: lastOffer.tree.picture || '' });
    } else if (fresh || !journal.id) {
      journal.started = Date.now();
      journal.id = treeId(journal.started);
      journal.picture = '';
    }
    // Continuing on load is not work on the tree; an undo, an opened or a new tree is.
    if (fresh || !firstBegin || !journal.worked) journal.worked = Date.now();
    firstBegin = false;
    journal.text = '';
    setTabTree(journal.id);
    holdTree(journal.id);
    // A shared tree, once taken, is this tab's own: a reload continues it.
    if (sharedUrl) {
      sharedUrl = false;
      const address = new URL(location.href);
      address.searchParams.delete('tree');
      history.replaceState(history.state, '', address.href);
    }
    replacing = true;
    queueMicrotask(() => { replacing = false; });
    saveJournal();
    pictureSoon();
  }

  // The program has ended: what goes on goes on after a reload of the page.
  const startAgain = (tree) => {
    setTabTree(tree);
    location.reload();
  };
  const endedBox = document.getElementById('ended');
  document.getElementById('continue-tree').addEventListener('click', () => startAgain(journal.id || ''));
  document.getElementById('ended-new-tree').addEventListener('click', () => startAgain(NEW_MARK));

  function newTree() {
    if (page.endedWith !== null) startAgain(NEW_MARK);
    else ask({ kind: NEW_TREE });
  }
  document.getElementById('new-tree').addEventListener('click', () => { newTree(); canvas.focus(); });

  // "Your trees": every tree kept, worked on last first; open any, delete any.
  const treesDialog = document.getElementById('trees');
  const treeList = document.getElementById('tree-list');
  async function openTree(tree) {
    if (tree.id === journal.id) return;
    if ((await treesElsewhere()).has(lockName(tree.id))) {
      say('That tree is open in another tab: go on with it there.');
      return;
    }
    if (page.endedWith !== null) {
      startAgain(tree.id);
      return;
    }
    pendingOpen = tree;
    ask({ kind: OPEN, name: `your tree from ${when(tree.started)}`, text: tree.text });
  }
  async function listTrees() {
    await queue.catch(() => {});
    const trees = await allTrees().catch(() => []);
    const elsewhere = await treesElsewhere();
    const items = trees.map((tree) => {
      const item = document.createElement('li');
      const current = tree.id === journal.id;
      item.dataset.tree = tree.id;
      if (current) item.classList.add('current');
      const picture = Object.assign(document.createElement('img'), { width: PICTURE_W, height: PICTURE_H, alt: '' });
      if (tree.picture) picture.src = tree.picture;
      const words = document.createElement('div');
      words.className = 'words';
      const worked = document.createElement('strong');
      worked.textContent = `${current ? 'This tree: w' : 'W'}orked on ${when(tree.worked)}`;
      const begun = document.createElement('span');
      begun.textContent = `begun ${when(tree.started)}`;
      words.append(worked, begun);
      const open = Object.assign(document.createElement('button'), { type: 'button', textContent: 'Open' });
      open.disabled = current;
      open.setAttribute('aria-label', `Open the tree worked on ${when(tree.worked)}`);
      open.addEventListener('click', () => { treesDialog.close(); openTree(tree); });
      const remove = Object.assign(document.createElement('button'), { type: 'button', textContent: 'Delete' });
      remove.setAttribute('aria-label', `Delete the tree worked on ${when(tree.worked)}`);
      // A tab goes on writing its own tree: it is deleted from another, or after New tree.
      const inOtherTab = elsewhere.has(lockName(tree.id));
      remove.disabled = current || inOtherTab;
      if (inOtherTab) begun.textContent += ', open in another tab';
      remove.addEventListener('click', async () => {
        if (!window.confirm(`Delete the tree worked on ${when(tree.worked)}? It cannot be brought back.`)) return;
        try {
          await database.deleteTree(tree.id);
        } catch (e) {
          say('Could not delete that tree.');
        }
        await listTrees();
        treeList.querySelector('button:not(:disabled)')?.focus();
      });
      item.append(picture, words, open, remove);
      return item;
    });
    treeList.replaceChildren(...items);
    document.getElementById('no-trees').hidden = items.length > 0;
  }
  document.getElementById('your-trees').addEventListener('click', async () => {
    await listTrees();
    treesDialog.showModal();
  });
  document.getElementById('trees-new').addEventListener('click', () => { treesDialog.close(); newTree(); });
  treesDialog.addEventListener('close', () => canvas.focus());
  document.getElementById('trees-close').addEventListener('click', () => treesDialog.close());

  // The download ends at the moment the session has reached (the program
  // tells it as it goes), so it replays to the screen as it is; that line is
  // the download's own, or it would count as a step undo could take. The
  // program writes it.
  let endLine = 0;  // the program's memory for it
  function journalEnd(at) {
    if (!Module._brindell_journal_end) return '';
    endLine ||= Module._malloc(32);
    const n = Module._brindell_journal_end(at, endLine, 32);
    return `${String.fromCharCode(...Module.HEAPU8.subarray(endLine, endLine + n))}\n`;
  }
  document.getElementById('download-tree').addEventListener('click', () => {
    const at = shared.moment ? Math.floor(Module.HEAPF64[shared.moment >> 3]) : 0;
    offer(new Blob([`${journal.text}${journalEnd(at)}`], { type: 'text/plain' }), journalName());
    canvas.focus();
  });
  // The next ten seconds as an animated GIF, made as the program goes on and
  // downloaded once made.
  let animationWanted = false;
  function saveAnimation() {
    animationWanted = true;
    wakeUp();
  }
  document.getElementById('save-animation').addEventListener('click', () => { saveAnimation(); canvas.focus(); });

  // The next 30 seconds of what is shown and heard, as a WebM made by the
  // browser's own recorder: the screenshot's 1280 x 960 picture, which the
  // program draws on a canvas of its own while it records, and the device's
  // sound.
  const VIDEO_W = 1280, VIDEO_H = 960;
  const videoButton = document.getElementById('save-video');
  const videoCanvas = Object.assign(document.createElement('canvas'), { width: VIDEO_W, height: VIDEO_H });
  const videoDraw = videoCanvas.getContext('2d', { alpha: false });
  const videoType = typeof MediaRecorder === 'function' && videoCanvas.captureStream
    ? ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'].find((t) => MediaRecorder.isTypeSupported(t))
    : undefined;
  videoButton.hidden = !videoType;
  let videoRecorder = null;
  const setVideo = (on) => { if (shared.video) Module.HEAPU32[shared.video >> 2] = on ? 1 : 0; };
  function saveVideo() {
    if (videoRecorder) pass('Already saving a video.');
    if (videoRecorder || !videoType) return;
    const name = fileName(Date.now(), '.webm');
    const stream = videoCanvas.captureStream(30);
    // A button pressed lets the sound start, as a key does; it goes on
    // while the video is made, resting or not, so the video's sound runs on.
    startSound();
    const track = sound.videoTrack();
    if (track) stream.addTrack(track);
    const parts = [];
    const recorder = new MediaRecorder(stream, { mimeType: videoType });
    videoRecorder = recorder;
    recorder.ondataavailable = (event) => { if (event.data.size) parts.push(event.data); };
    // A still screen gives the recorder no new frame: the picture is put
    // again once a second, so that the video has one.
    const still = setInterval(() => videoDraw.putImageData(videoDraw.getImageData(0, 0, 1, 1), 0, 0), 1000);
    const before = lasting;
    recorder.onstop = () => {
      clearInterval(still);
      stream.getTracks().forEach((t) => t.stop());
      setVideo(false);
      sound.videoDone();
      videoRecorder = null;
      if (lasting === 'Saving video…') say(before);
      if (!parts.length) {
        pass('Could not make the video.');
        return;
      }
      offer(new Blob(parts, { type: recorder.mimeType }), name);
      pass(`Saved ${name} to your downloads.`);
    };
    recorder.onerror = () => recorder.state !== 'inactive' && recorder.stop();
    recorder.start(1000);
    setTimeout(() => { if (recorder.state !== 'inactive') recorder.stop(); }, page.videoSeconds * 1000);
    setVideo(true);
    say('Saving video…');
    wakeUp();
  }
  videoButton.addEventListener('click', () => { saveVideo(); canvas.focus(); });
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
    journalBegin: beginJournal,
    journalLine(line) {
      journal.text += `${line}\n`;
      if (!replacing) {
        journal.worked = Date.now();
        pictureSoon();
      }
      saveJournal();
    },
    journal: () => journal.text,
    wantsScreenKeys: () => keysOnScreen.wanted(),
    screenKeys: (text, keypad) => keysOnScreen.show(text, keypad),
    // Rectangles of the video's w x h picture: x, y, width, height each.
    videoRects(rgba, w, h, rects) {
      const picture = new ImageData(rgba, w, h);
      for (let i = 0; i < rects.length; i += 4) videoDraw.putImageData(picture, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    },
    // How long a video lasts (a test may make it shorter).
    videoSeconds: 30,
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
      if (page.frames) sessionNote = text;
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
        const noted = [page.noted, startNote].filter(Boolean).join(' ');
        say(noted ? `${noted} ${first}` : `${first} F1 turns it off and on.`);
        soundHint = status.textContent;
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
    // The device the program sends its samples to (page-sound.js).
    startAudio: (report) => sound.startAudio(report),
    sendAudio: (ptr, n) => sound.sendAudio(ptr, n),
    restAudio: (rest) => sound.restAudio(rest),
    stopAudio: () => sound.stopAudio(),
    // For a test: what the device plays from now on, every sample of it
    // (its silences too), until takeSound.
    recordSound: () => sound.record(),
    takeSound: () => sound.take(),
    // The tree is kept as it was before the program's end: a reload, or
    // Continue this tree, goes on from there.
    ended(code) {
      page.endedWith = code;
      say(code === 0 ? 'Brindell has ended; your tree is kept. Continue it, or start a new one.'
        : `Brindell stopped (status ${code}); your tree is kept. Continue it, or start a new one.`);
      endedBox.hidden = false;
      document.getElementById('continue-tree').focus();
    },
    endedWith: null,
    listLayouts,
    // A layout file changed in the folder (the program tells the page of
    // each it writes): the store's record of it made to match.
    layoutChanged: storeOne,
  };

  return {
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [() => {
      FS.mkdir(facts.dataFolder);
      FS.mkdir(facts.layoutsFolder);
      addRunDependency('layouts');
      Store.open(indexedDB, () => say('Waiting for Brindell\'s other tabs: close them to go on.'))
        .then(async (store) => {
          database = store;
          await store.moveOldLayouts(localStorage, (mode) => FS.isFile(mode)).catch(() => {});
          await readStore();
        })
        .catch(() => say('This browser keeps no files: layouts and trees last until the page is closed.'))
        .then(() => offerJournals().catch(() => {}))
        .finally(() => { listLayouts(); removeRunDependency('layouts'); });
      addRunDependency('data');
      fetch('BRINDELL.DAT')
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
        .then((bytes) => FS.writeFile(`${facts.dataFolder}/BRINDELL.DAT`, new Uint8Array(bytes)))
        .catch(() => {})  // the program itself reports a missing data file
        .finally(() => removeRunDependency('data'));
    }],
  };
})();
