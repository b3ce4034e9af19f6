// A static web server for the site folder, on 127.0.0.1 only. Used by
// `scripts/web serve` and by the browser tests.
//   node serve.mjs DIR [PORT]     PORT 0 picks a free one; prints the address
// It serves the site as docs/hosting.md asks of any host: the Brotli or gzip
// copy beside a file when the browser accepts it (with Content-Encoding and
// Vary), hashed names kept for a year, everything else revalidated (ETag).
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.css': 'text/css; charset=utf-8',
};

// Names that carry their contents' hash never change what they hold.
const hashedName = /^(aliftaxi\.[0-9a-f]{12}\.(wasm|data)|names-[a-z]+\.[0-9a-f]{12}\.ttf)$/;

// The encodings an Accept-Encoding header allows (q=0 refuses one).
function acceptedEncodings(header) {
  const allowed = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) allowed.add(name);
  }
  return allowed;
}

// Resolves to the listening server; `server.url` is its address.
export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    let file;
    try {
      const { pathname } = new URL(req.url, 'http://127.0.0.1');
      file = path.join(root, decodeURIComponent(pathname));
      if (file !== root && !file.startsWith(root + path.sep)) throw new Error('outside');
      if ((await fs.stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const stat = await fs.stat(file);
      const accepted = acceptedEncodings(req.headers['accept-encoding']);
      let sent = file;
      let encoding = null;
      for (const [name, ext] of [['br', '.br'], ['gzip', '.gz']]) {
        if (!accepted.has(name)) continue;
        const copy = await fs.stat(file + ext).catch(() => null);
        if (copy && copy.isFile()) {
          sent = file + ext;
          encoding = name;
          break;
        }
      }
      const sentStat = sent === file ? stat : await fs.stat(sent);
      const etag = `"${sentStat.size.toString(16)}-${Math.floor(sentStat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': hashedName.test(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'Vary': 'Accept-Encoding',
        'ETag': etag,
        'X-Content-Type-Options': 'nosniff',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers);
        return res.end();
      }
      headers['Content-Length'] = sentStat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      createReadStream(sent).pipe(res);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      resolve(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port || 8080))
    .then((server) => console.log(`serving ${path.resolve(dir)} at ${server.url} (Ctrl-C stops)`))
    .catch((e) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port || 8080}: ${e.message}`);
      process.exit(1);
    });
}
