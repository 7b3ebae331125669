// The local web server, without a browser: requests it cannot read get 400
// and it goes on; it serves regular files inside the site and nothing else.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve } from '../../tools/web/serve.mjs';

let work;
let server;
let port;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'brindell-serve-'));
  const site = path.join(work, 'site');
  mkdirSync(path.join(site, 'sub'), { recursive: true });
  writeFileSync(path.join(site, 'index.html'), 'the page');
  writeFileSync(path.join(site, 'sub', 'index.html'), 'the sub page');
  writeFileSync(path.join(work, 'secret.txt'), 'outside');
  symlinkSync(path.join(work, 'secret.txt'), path.join(site, 'out.txt'));
  symlinkSync(work, path.join(site, 'up'));
  symlinkSync('index.html', path.join(site, 'same.html'));
  execFileSync('mkfifo', [path.join(site, 'pipe.txt')]);
  server = await serve(site);
  port = server.address().port;
});

after(() => {
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// One raw request; the status code and body of the answer.
function raw(request) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(request));
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (d) => { text += d; });
    socket.on('end', () => {
      const status = Number(text.match(/^HTTP\/1\.1 (\d{3})/)?.[1]);
      done({ status, body: text.slice(text.indexOf('\r\n\r\n') + 4) });
    });
    socket.on('error', fail);
    socket.setTimeout(5000, () => { socket.destroy(); fail(new Error(`no answer to ${JSON.stringify(request)}`)); });
  });
}
const get = (target) => raw(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);

test('a request that cannot be read gets 400, and the server goes on', async () => {
  for (const target of ['http://[', 'http://%zz/', 'http://a:99999/', '/%zz', '/a%00b']) {
    assert.equal((await get(target)).status, 400, target);
    assert.equal((await get('/')).body, 'the page', `still serving after ${target}`);
  }
  assert.equal((await raw('NOT A REQUEST\r\n\r\n')).status, 400);
  assert.equal((await raw('GET / HTTP/1.1\r\nBad Header\r\n\r\n')).status, 400);
  assert.equal((await get('/')).status, 200);
});

test('only regular files inside the site are served', async () => {
  const cases = [
    ['/', 200, 'the page'], ['/sub', 200, 'the sub page'], ['/same.html', 200, 'the page'],
    ['/out.txt', 404], ['/up/secret.txt', 404], ['/../secret.txt', 404], ['/%2e%2e/secret.txt', 404],
    ['/missing', 404],
  ];
  for (const [target, status, body] of cases) {
    const answer = await get(target);
    assert.equal(answer.status, status, target);
    if (body) assert.equal(answer.body, body, target);
  }
});

test('a pipe is refused at once, however often it is asked for', async () => {
  const answers = await Promise.all([1, 2, 3, 4, 5, 6].map(() => get('/pipe.txt')));
  assert.deepEqual(answers.map((a) => a.status), [404, 404, 404, 404, 404, 404]);
  assert.equal((await get('/')).body, 'the page');
});
