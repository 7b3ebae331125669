// The site's files under names that hold their contents' hashes
// (finish_site.cmake): a module's imports name the hashed modules, so a
// module that changes renames every module that imports it, up to the page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const script = path.join(top, 'src/host/page/finish_site.cmake');
const template = path.join(top, 'src/host/page/site/sw.js.in');

// The site made of `files` (name -> text), and its files' names.
function finish(work, files) {
  const stage = path.join(work, 'stage');
  const site = path.join(work, 'site');
  rmSync(stage, { recursive: true, force: true });
  mkdirSync(stage, { recursive: true });
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(stage, name), text);
  const run = spawnSync('cmake', [`-DSTAGE=${stage}`, `-DSITE=${site}`, `-DTEMPLATE=${template}`, '-DGZIP=gzip', '-P', script],
    { encoding: 'utf8' });
  return { status: run.status, errors: run.stderr, site, names: run.status === 0 ? readdirSync(site).filter((n) => !n.endsWith('.gz')) : [] };
}
const named = (names, stem) => names.find((n) => n.startsWith(`${stem}.`) && /\.[0-9a-f]{16}\.js$/.test(n));

const page = {
  'index.html': '<script type="module" src="a-main.js"></script><script defer src="zz-program.js"></script>',
  'replay.html': '',
  'manifest.webmanifest': '{}',
  // The page's module sorts before the modules it imports.
  'a-main.js': "import { a } from './b-leaf.js';\nimport { c } from './c-mid.js';\n",
  'c-mid.js': "import { a } from './b-leaf.js';\nexport const c = a;\n",
  'b-leaf.js': 'export const a = 1;\n',
  'zz-program.js': "fetch('DATA.DAT');\n",
  'DATA.DAT': 'data',
};

test('each module names the hashed modules it imports, and a change renames its importers', (t) => {
  const work = mkdtempSync(path.join(tmpdir(), 'brindell-site-'));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const first = finish(work, page);
  assert.equal(first.status, 0, first.errors);
  const read = (name) => readFileSync(path.join(first.site, name), 'utf8');
  const [leaf, mid, main] = ['b-leaf', 'c-mid', 'a-main'].map((stem) => named(first.names, stem));
  assert.ok(leaf && mid && main, first.names.join(' '));
  assert.equal(read(mid), `import { a } from './${leaf}';\nexport const c = a;\n`);
  assert.equal(read(main), `import { a } from './${leaf}';\nimport { c } from './${mid}';\n`);
  assert.ok(read('index.html').includes(`src="${main}"`));
  assert.match(read(named(first.names, 'zz-program')), /fetch\('DATA\.[0-9a-f]{16}\.DAT'\)/);

  const second = finish(work, { ...page, 'b-leaf.js': 'export const a = 2;\n' });
  assert.equal(second.status, 0, second.errors);
  for (const stem of ['b-leaf', 'c-mid', 'a-main']) assert.notEqual(named(second.names, stem), named(first.names, stem), stem);
  assert.equal(named(second.names, 'zz-program'), named(first.names, 'zz-program'));
  assert.ok(!second.names.includes(leaf), 'the old files go');
});

test('modules that import each other in a circle are refused', (t) => {
  const work = mkdtempSync(path.join(tmpdir(), 'brindell-site-'));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const run = finish(work, { ...page, 'b-leaf.js': "import { c } from './c-mid.js';\nexport const a = 1;\n" });
  assert.notEqual(run.status, 0);
  assert.match(run.errors, /in a circle/);
});
