// Serves a folder over HTTP on 127.0.0.1, for a look at the web build and
// for its tests: node tools/web/serve.mjs [--port N] ROOT [/PREFIX=FOLDER ...]
// Only files under the given folders are served; nothing is listed.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8', '.json': 'application/json',
};

// Maps a URL path to a file under one of the mounts, or null.
function resolve(mounts, urlPath) {
  let decoded;
  try { decoded = decodeURIComponent(urlPath); } catch { return null; }
  if (decoded.includes('\0')) return null;
  for (const [prefix, folder] of mounts) {
    if (prefix !== '/' && !(decoded === prefix || decoded.startsWith(`${prefix}/`))) continue;
    const rest = decoded.slice(prefix === '/' ? 0 : prefix.length);
    const file = path.resolve(folder, `.${path.posix.normalize(`/${rest}`)}`);
    if (file === folder || file.startsWith(folder + path.sep)) return file;
    return null;
  }
  return null;
}

export function serve(root, { port = 0, mounts = [] } = {}) {
  const all = [...mounts.map(([p, f]) => [p.replace(/\/+$/, ''), path.resolve(f)]), ['/', path.resolve(root)]];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let file = resolve(all, url.pathname);
    try {
      if (file && (await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) throw new Error('not served');
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
    }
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
