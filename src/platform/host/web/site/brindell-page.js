// The page's side of Brindell's web host: the canvas, the keyboard, Web Audio
// and the layout files kept in the browser (IndexedDB), for brindell.js.
'use strict';

var Module = (() => {
  const LAYOUTS = '/layouts';
  const canvas = document.getElementById('screen');
  const terminal = document.getElementById('terminal');
  const status = document.getElementById('status');
  const picker = document.getElementById('layouts');
  const draw = canvas.getContext('2d', { alpha: false });
  const keys = [];
  let audio = null;
  let audioNode = null;
  let graphics = false;
  let syncing = false;
  let syncAgain = false;
  let syncTimer = 0;
  // Ends the program's sleep early (a key, a new canvas size); null while
  // it does not sleep.
  let wake = null;
  let lost = false;
  const wakeUp = () => { if (wake) wake(); };

  const say = (text) => { status.textContent = text; };

  // The canvas: the largest 4:3 box that fits, at the screen's own pixel
  // density; the program draws it sharp at that size.
  function fit() {
    const box = document.getElementById('stage').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(4, Math.floor(Math.min(box.width, (box.height * 4) / 3) / 4) * 4);
    canvas.style.width = `${w}px`;
    canvas.style.height = `${(w * 3) / 4}px`;
    const pixels = Math.max(4, Math.floor((w * ratio) / 4) * 4);
    if (canvas.width !== pixels) {
      canvas.width = pixels;
      canvas.height = (pixels * 3) / 4;
    }
  }
  window.addEventListener('resize', () => { fit(); wakeUp(); });
  fit();
  // A canvas whose picture the browser dropped is drawn whole again.
  canvas.addEventListener('contextrestored', () => { lost = true; wakeUp(); });

  // Keys go to the program while the canvas (or nothing else) has focus.
  // The browser keeps its own shortcuts that use Ctrl, Alt or Cmd; AltGr
  // characters (Ctrl and Alt together) are typed.
  function onKey(event) {
    const target = document.activeElement;
    if (target !== canvas && target !== document.body) return;
    const chars = [...event.key];
    const character = chars.length === 1;
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !(event.ctrlKey && event.altKey && character))) return;
    event.preventDefault();
    startSound();
    keys.push({ code: event.code, key: character ? event.key : '' });
    if (keys.length > 256) keys.shift();
    wakeUp();
  }
  window.addEventListener('keydown', onKey);
  canvas.addEventListener('pointerdown', () => { canvas.focus(); startSound(); });

  function startSound() {
    if (audio && audio.state !== 'running') audio.resume().catch(() => {});
  }

  // --- layout files ---------------------------------------------------------
  function layoutNames() {
    try {
      return FS.readdir(LAYOUTS).filter((n) => /\.tre$/i.test(n) && FS.isFile(FS.stat(`${LAYOUTS}/${n}`).mode)).sort();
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
  // Writes the folder to IndexedDB a moment after the program changed it.
  function saveLayouts() {
    clearTimeout(syncTimer);
    syncTimer = setTimeout(() => {
      if (syncing) { syncAgain = true; return; }
      syncing = true;
      FS.syncfs(false, (err) => {
        syncing = false;
        if (err) say('Could not keep the layout files in this browser.');
        listLayouts();
        if (syncAgain) { syncAgain = false; saveLayouts(); }
      });
    }, 50);
  }
  const inLayouts = (path) => typeof path === 'string' && path.startsWith(`${LAYOUTS}/`);

  document.getElementById('download').addEventListener('click', () => {
    const name = picker.value;
    if (!name) return;
    const url = URL.createObjectURL(new Blob([FS.readFile(`${LAYOUTS}/${name}`)], { type: 'application/octet-stream' }));
    const link = Object.assign(document.createElement('a'), { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    canvas.focus();
  });
  document.getElementById('open').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    canvas.focus();
    if (!file) return;
    // Only the name's letters, digits and dots, so it can be typed at the
    // load prompt; layout files are 525 bytes, so anything big is not one.
    let name = file.name.replace(/[^A-Za-z0-9.]/g, '');
    if (!/\.tre$/i.test(name)) name += '.TRE';
    if (file.size > 65536) { say(`${file.name} is too big to be a layout file.`); return; }
    FS.writeFile(`${LAYOUTS}/${name}`, new Uint8Array(await file.arrayBuffer()));
    saveLayouts();
    say(`${name} is in the layouts folder: press L in the editor and type its name to load it.`);
  });

  // --- what brindell.js calls -----------------------------------------------
  const page = {
    nextKey: () => keys.shift() || null,
    canvasSize: () => [canvas.width, canvas.height],
    takeLost() {
      const was = lost;
      lost = false;
      return was;
    },
    // Rows y .. y + rows - 1 of the w x h picture.
    showRows(rgba, w, h, y, rows) {
      if (w !== canvas.width || h !== canvas.height) return;
      draw.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * rows * 4), w, rows), 0, y);
      if (!page.frames++) say('Sound starts with your first key or click. F1 turns it off and on.');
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
    startAudio(host) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      try {
        audio = new Context();
      } catch (e) {
        return 0;
      }
      const frames = 1024;
      const buffer = Module._malloc(frames * 4);
      audioNode = audio.createScriptProcessor(frames, 0, 1);
      audioNode.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        Module._brindell_web_render(host, buffer, out.length);
        out.set(Module.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + out.length));
      };
      audioNode.connect(audio.destination);
      return audio.sampleRate;
    },
    stopAudio() {
      if (audioNode) audioNode.disconnect();
      if (audio) audio.close();
      audioNode = audio = null;
    },
    ended(code) {
      page.endedWith = code;
      saveLayouts();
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
      FS.mount(IDBFS, {}, LAYOUTS);
      addRunDependency('layouts');
      FS.syncfs(true, (err) => {
        if (err) say('This browser keeps no files: layouts last until the page is closed.');
        listLayouts();
        removeRunDependency('layouts');
      });
      addRunDependency('data');
      fetch('BRINDELL.DAT')
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
        .then((bytes) => FS.writeFile('/data/BRINDELL.DAT', new Uint8Array(bytes)))
        .catch(() => {})  // the program itself reports a missing data file
        .finally(() => removeRunDependency('data'));
      // Every change to the folder ends in one of these calls.
      for (const name of ['close', 'rename', 'unlink', 'rmdir']) {
        const call = FS[name];
        FS[name] = (...args) => {
          const result = call.apply(FS, args);
          if (args.some((a) => inLayouts(a) || inLayouts(a && a.path))) saveLayouts();
          return result;
        };
      }
    }],
  };
})();
window.addEventListener('pagehide', () => { try { FS.syncfs(false, () => {}); } catch (e) { /* not started */ } });
