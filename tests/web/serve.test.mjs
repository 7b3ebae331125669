// The local web server, without a browser: requests it cannot read get 400
// and it goes on; it serves regular files inside the site and nothing else,
// and a file's gzip copy to a browser that takes gzip.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { kept as isKept, serve } from '../../tools/web/serve.mjs';

const bigScript = 'console.log("Brindell");\n'.repeat(200);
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
  writeFileSync(path.join(site, 'big.js'), bigScript);
  writeFileSync(path.join(site, 'big.0123456789abcdef.js'), bigScript);
  writeFileSync(path.join(site, 'big.js.gz'), gzipSync(bigScript));
  writeFileSync(path.join(site, 'leak.js'), bigScript);
  writeFileSync(path.join(work, 'leak.js.gz'), gzipSync('outside'));
  symlinkSync(path.join(work, 'leak.js.gz'), path.join(site, 'leak.js.gz'));
  server = await serve(site);
  port = server.address().port;
});

after(() => {
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// One raw request; the status code, headers (by lower-case name) and body
// (as latin1 text) of the answer.
function raw(request) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(request));
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (d) => { text += d; });
    socket.on('end', () => {
      const status = Number(text.match(/^HTTP\/1\.1 (\d{3})/)?.[1]);
      const end = text.indexOf('\r\n\r\n');
      const headers = Object.fromEntries(text.slice(0, end).split('\r\n').slice(1)
        .map((line) => [line.slice(0, line.indexOf(':')).toLowerCase(), line.slice(line.indexOf(':') + 1).trim()]));
      done({ status, headers, body: text.slice(end + 4) });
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

test('a gzip copy goes to a browser that takes gzip, the file itself to any other', async () => {
  const ask = (method, target, encoding) => raw(`${method} ${target} HTTP/1.1\r\nHost: x\r\n` +
    `${encoding === null ? '' : `Accept-Encoding: ${encoding}\r\n`}Connection: close\r\n\r\n`);
  const packed = readFileSync(path.join(work, 'site', 'big.js.gz'));
  const cases = [
    // [Accept-Encoding (null: none sent), the copy sent]
    ['gzip, deflate, br', true], ['br;q=1.0, GZIP;q=0.5', true], ['*', true], ['br, *;q=0.1', true],
    [null, false], ['identity', false], ['gzip;q=0', false], ['gzip;q=0.000', false], ['*;q=0', false],
    ['gzip;q=0, *', false], ['br, deflate', false],
  ];
  for (const [encoding, gzipped] of cases) {
    const answer = await ask('GET', '/big.js', encoding);
    assert.equal(answer.status, 200, encoding);
    assert.equal(answer.headers.vary, 'Accept-Encoding', encoding);
    assert.equal(answer.headers['content-type'], 'text/javascript; charset=utf-8', encoding);
    assert.equal(answer.headers['content-encoding'], gzipped ? 'gzip' : undefined, encoding);
    const body = Buffer.from(answer.body, 'latin1');
    assert.deepEqual(body, gzipped ? packed : Buffer.from(bigScript), encoding);
    assert.equal(Number(answer.headers['content-length']), body.length, encoding);
  }
  const head = await ask('HEAD', '/big.js', 'gzip');
  assert.equal(Number(head.headers['content-length']), packed.length);
  assert.equal(head.body, '');
  // The copy itself, asked for by name, is a file like any other; a copy
  // that leads out of the site is none.
  const copy = await ask('GET', '/big.js.gz', 'gzip');
  assert.equal(copy.headers['content-encoding'], undefined);
  assert.deepEqual(Buffer.from(copy.body, 'latin1'), packed);
  const leak = await ask('GET', '/leak.js', 'gzip');
  assert.equal(leak.headers['content-encoding'], undefined);
  assert.equal(leak.headers.vary, undefined);
  assert.equal(leak.body, bigScript);
  assert.equal((await ask('GET', '/leak.js.gz', 'gzip')).status, 404);
});

test('a file the browser already has is answered 304 with no body, by its tag or its date', async () => {
  const ask = (headers) => raw(`GET /big.js HTTP/1.1\r\nHost: x\r\n${headers}Connection: close\r\n\r\n`);
  const first = await ask('Accept-Encoding: gzip\r\n');
  const plain = await ask('');
  assert.ok(first.headers.etag && plain.headers.etag && first.headers.etag !== plain.headers.etag, 'each copy has its own tag');
  const later = new Date(Date.parse(first.headers['last-modified']) + 1000).toUTCString();
  const earlier = new Date(Date.parse(first.headers['last-modified']) - 1000).toUTCString();
  const cases = [
    // [request headers, answered 304]
    [`Accept-Encoding: gzip\r\nIf-None-Match: ${first.headers.etag}\r\n`, true],
    [`Accept-Encoding: gzip\r\nIf-None-Match: "other", W/${first.headers.etag}\r\n`, true],
    [`If-None-Match: ${first.headers.etag}\r\n`, false],  // the other copy
    [`If-None-Match: "other"\r\nIf-Modified-Since: ${later}\r\n`, false],  // the tag decides
    [`If-Modified-Since: ${first.headers['last-modified']}\r\n`, true],
    [`If-Modified-Since: ${earlier}\r\n`, false],
    ['If-Modified-Since: not a date\r\n', false],
  ];
  for (const [headers, cached] of cases) {
    const answer = await ask(headers);
    assert.equal(answer.status, cached ? 304 : 200, headers);
    assert.equal(answer.body === '', cached, headers);
    assert.equal(answer.headers['cache-control'], 'no-cache', headers);
  }
});

test('a file named by its contents\' hash may be kept for good, any other is asked for again', async () => {
  const forGood = 'public, max-age=31536000, immutable';
  const cases = [
    // [target, Cache-Control]
    ['/big.0123456789abcdef.js', forGood], ['/big.js', 'no-cache'], ['/', 'no-cache'], ['/index.html', 'no-cache'],
  ];
  for (const [target, control] of cases) {
    const answer = await get(target);
    assert.deepEqual([answer.status, answer.headers['cache-control']], [200, control], target);
  }
  // A name that only looks like one, and one that is not there, are not.
  for (const [name, kept] of [['a.0123456789abcdef.wasm', true], ['a.0123456789ABCDEF.js', false],
    ['a.0123456789abcde.js', false], ['0123456789abcdef.js', false], ['a.0123456789abcdef', false]]) {
    assert.equal(isKept(name), kept, name);
  }
  assert.equal((await get('/gone.0123456789abcdef.js')).status, 404);
});
