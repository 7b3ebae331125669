// Serves a folder over HTTP on 127.0.0.1, for a look at the web build and
// for its tests: node tools/web/serve.mjs [--port N] ROOT [/PREFIX=FOLDER ...]
// Only regular files that lie inside the given folders are served, links
// followed only while they stay inside; nothing is listed. A request that
// cannot be read gets 400 and the server goes on. A file with a gzip copy
// beside it (FILE.gz, as the web build makes them) is sent as that copy to
// a browser that accepts gzip. Each file has its validators (ETag and
// Last-Modified), and a browser's copy still current gets 304; a file named
// by its contents' hash may be kept for good. Files are streamed, never
// held whole, and a client that stops reading is let go.
import { createServer } from 'node:http';
import { constants, promises as fs } from 'node:fs';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';

// Connections at once, and how long one may sit idle (not reading, not
// sending) before it is closed.
const MOST_CONNECTIONS = 256;
const IDLE_MS = 30_000;

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.gz': 'application/gzip',
};

// Whether an Accept-Encoding header takes gzip: named (or "*") with a
// weight above zero.
export function acceptsGzip(header) {
  let gzip = null;
  let any = null;
  for (const part of String(header || '').split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((p) => p.trim());
    const q = params.find((p) => p.startsWith('q='));
    const weight = q ? Number(q.slice(2)) : 1;
    if (coding === 'gzip' || coding === 'x-gzip') gzip = weight;
    else if (coding === '*') any = weight;
  }
  const weight = gzip ?? any ?? 0;
  return Number.isFinite(weight) && weight > 0;
}

// The web build names a file NAME.HASH.EXT by the first 16 hex digits of
// its contents' SHA-256.
const KEPT_FOR_GOOD = 'public, max-age=31536000, immutable';
export const kept = (name) => /\.[0-9a-f]{16}\.[^./]+$/.test(name);

class BadRequest extends Error {}

// The path of a request's target, decoded; BadRequest when it cannot be read.
function requestPath(target) {
  let url;
  try { url = new URL(target, 'http://localhost'); } catch { throw new BadRequest(); }
  let decoded;
  try { decoded = decodeURIComponent(url.pathname); } catch { throw new BadRequest(); }
  if (decoded.includes('\0')) throw new BadRequest();
  return decoded;
}

// Maps a decoded URL path to [file, folder] under one of the mounts, or null.
function resolve(mounts, decoded) {
  for (const [prefix, folder] of mounts) {
    if (prefix !== '/' && !(decoded === prefix || decoded.startsWith(`${prefix}/`))) continue;
    const rest = decoded.slice(prefix === '/' ? 0 : prefix.length);
    const file = path.resolve(folder, `.${path.posix.normalize(`/${rest}`)}`);
    if (file === folder || file.startsWith(folder + path.sep)) return [file, folder];
    return null;
  }
  return null;
}

const inside = (file, folder) => file === folder || file.startsWith(folder + path.sep);

// Opens what the path names, if it is a regular file whose real place is
// inside the folder: a directory gives its index.html. Opened without
// blocking (a pipe would hang the open) and checked for what was opened.
async function openServed(file, folder) {
  const realFolder = await fs.realpath(folder);
  let real = await fs.realpath(file);
  if (!inside(real, realFolder)) return null;
  if ((await fs.stat(real)).isDirectory()) {
    real = await fs.realpath(path.join(real, 'index.html'));
    if (!inside(real, realFolder)) return null;
  }
  return openRegular(real);
}

// The gzip copy beside a file served, by the same rules; null when there is none.
async function openCopy(name, folder) {
  try {
    const realFolder = await fs.realpath(folder);
    const real = await fs.realpath(`${name}.gz`);
    return inside(real, realFolder) ? await openRegular(real) : null;
  } catch {
    return null;
  }
}

async function openRegular(real) {
  const handle = await fs.open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW);
  try {
    if (!(await handle.stat()).isFile()) throw new Error('not a regular file');
    return { handle, name: real };
  } catch (e) {
    await handle.close();
    throw e;
  }
}

// Whether the browser's copy is still the file: If-None-Match, when sent,
// decides; otherwise If-Modified-Since, to the second.
function notModified(headers, tag, mtime) {
  const match = headers['if-none-match'];
  if (match !== undefined) return match.split(',').some((t) => t.trim().replace(/^W\//, '') === tag || t.trim() === '*');
  const since = Date.parse(headers['if-modified-since'] || '');
  return Number.isFinite(since) && Math.floor(mtime.getTime() / 1000) * 1000 <= since;
}

function reply(res, status, text) {
  if (res.headersSent) { res.destroy(); return; }
  res.writeHead(status, { 'Content-Type': 'text/plain', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

export function serve(root, { port = 0, mounts = [] } = {}) {
  const all = [...mounts.map(([p, f]) => [p.replace(/\/+$/, ''), path.resolve(f)]), ['/', path.resolve(root)]];
  const server = createServer(async (req, res) => {
    let opened = null;
    let copy = null;
    try {
      const requested = requestPath(req.url);
      const found = resolve(all, requested);
      if (!found || (req.method !== 'GET' && req.method !== 'HEAD')) throw new Error('not served');
      opened = await openServed(...found);
      if (!opened) throw new Error('not served');
      // The answer differs by Accept-Encoding wherever a copy exists.
      copy = path.extname(opened.name) === '.gz' ? null : await openCopy(opened.name, found[1]);
      const gzip = copy && acceptsGzip(req.headers['accept-encoding']);
      const sent = gzip ? copy : opened;
      const { size, mtime } = await sent.handle.stat();
      // A file named by its contents' hash never changes: a browser keeps it
      // for good. Any other may, so a browser asks again each time
      // (no-cache), and a file it has gets 304, no body.
      const tag = `"${size.toString(36)}-${Math.floor(mtime.getTime()).toString(36)}${gzip ? '-gz' : ''}"`;
      const headers = { 'Content-Type': types[path.extname(opened.name).toLowerCase()] || 'application/octet-stream',
        'Content-Length': size, 'Cache-Control': kept(requested) ? KEPT_FOR_GOOD : 'no-cache', ETag: tag,
        'Last-Modified': mtime.toUTCString() };
      if (copy) headers.Vary = 'Accept-Encoding';
      if (gzip) headers['Content-Encoding'] = 'gzip';
      if (notModified(req.headers, tag, mtime)) {
        delete headers['Content-Length'];
        res.writeHead(304, headers);
        res.end();
        return;
      }
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else await pipeline(sent.handle.createReadStream({ autoClose: false, end: Math.max(0, size - 1) }), res);
    } catch (e) {
      if (e instanceof BadRequest) reply(res, 400, 'bad request\n');
      else reply(res, 404, 'not found\n');
    } finally {
      await opened?.handle.close().catch(() => {});
      await copy?.handle.close().catch(() => {});
    }
  });
  server.maxConnections = MOST_CONNECTIONS;
  server.setTimeout(IDLE_MS, (socket) => socket.destroy());
  // A request line or header node's parser cannot read.
  server.on('clientError', (err, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ready(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let port = 8000;
  const mounts = [];
  let root = null;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i].startsWith('/') && args[i].includes('=')) mounts.push(args[i].split('=', 2));
    else root = args[i];
  }
  if (!root || !Number.isInteger(port)) {
    console.error('usage: serve.mjs [--port N] ROOT [/PREFIX=FOLDER ...]');
    process.exit(2);
  }
  const server = await serve(root, { port, mounts });
  console.log(`Serving ${path.resolve(root)} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
