// The replay page: replay.html?script=URL[&after=SECONDS] runs Brindell on a
// virtual clock from the key script at URL, then shows the screen as the
// PNG brindell-replay --shot writes and the trace as --trace writes it.
'use strict';

var Module = (() => {
  const params = new URLSearchParams(location.search);
  const script = params.get('script');
  const status = document.getElementById('status');
  const output = document.getElementById('output');
  const done = (state, text) => {
    status.textContent = text;
    document.body.dataset.state = state;
  };
  const args = [script || 'script'];
  if (params.has('after')) args.push(params.get('after'));

  return {
    arguments: args,
    print: (text) => { output.textContent += `${text}\n`; },
    printErr: (text) => { output.textContent += `${text}\n`; },
    preRun: [() => {
      if (!script) {
        done('failed', 'Give the script to replay: replay.html?script=URL');
        throw new Error('no script');
      }
      for (const dir of ['/data', '/replay', '/replay/work', '/replay/out']) FS.mkdir(dir);
      const load = (url, what) => fetch(url).then((r) => {
        if (!r.ok) throw new Error(`cannot read ${what} ${url} (${r.status})`);
        return r.arrayBuffer();
      });
      addRunDependency('files');
      Promise.all([load(new URL(script, location.href), 'the script'), load('BRINDELL.DAT', 'the data file')])
        .then(([text, data]) => {
          FS.writeFile('/replay/script.txt', new Uint8Array(text));
          FS.writeFile('/data/BRINDELL.DAT', new Uint8Array(data));
          status.textContent = 'Replaying…';
          removeRunDependency('files');
        })
        .catch((e) => done('failed', e.message));
    }],
    postRun: [() => {
      const read = (path) => { try { return FS.readFile(path); } catch (e) { return null; } };
      const png = read('/replay/out/screen.png');
      const trace = read('/replay/out/trace.txt');
      if (trace) document.getElementById('trace').textContent = new TextDecoder().decode(trace);
      if (!png) { done('failed', 'The replay wrote no picture.'); return; }
      const img = document.getElementById('screen');
      img.onload = () => done('done', 'Done: the screen when the script had run.');
      img.src = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
      img.hidden = false;
    }],
  };
})();
