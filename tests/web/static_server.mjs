// Python's plain static file server on a free port of 127.0.0.1, for the browser test and the tab
// CPU measurement: no special headers, as any static host serves the page.
import {spawn} from 'node:child_process';
import {readFileSync, readdirSync, statSync} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

// Serves `root` (on `port`, or on a free one); resolves to {server, port} once the server says
// which port it took.
export function startServer(root, port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind',
      '127.0.0.1', '--directory', root], {stdio: ['ignore', 'pipe', 'ignore']});
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({server, port: Number(port[1])});
    });
    server.on('exit', (code) => reject(new Error(`the static server ended (${code})`)));
  });
}

// A static server in this process, for what Python's cannot do: extra response headers (a strict
// Content-Security-Policy) and gzip, as a real host sends them. Resolves to {close, port}.
const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};
export function serveFiles(root, {headers = {}, gzip = false} = {}) {
  // Compressed before the first request, so that no request waits for it.
  const zippedFiles = new Map();
  if (gzip) {
    for (const name of readdirSync(root, {recursive: true})) {
      const file = path.join(root, name);
      if (statSync(file).isFile()) zippedFiles.set(file, gzipSync(readFileSync(file), {level: 9}));
    }
  }
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      let file = path.join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname));
      if (!file.startsWith(root)) file = root + '/-';  // nothing outside the root
      if (file.endsWith('/')) file += 'index.html';
      let body;
      try {
        body = readFileSync(file);
      } catch {
        response.writeHead(404, headers);
        response.end('not found');
        return;
      }
      const type = kTypes[path.extname(file)] ?? 'application/octet-stream';
      const zipped = gzip && /gzip/.test(request.headers['accept-encoding'] ?? '');
      if (zipped) {
        body = zippedFiles.get(file) ?? gzipSync(body, {level: 9});
      }
      response.writeHead(200, {...headers, 'Content-Type': type, 'Cache-Control': 'no-store',
        'Content-Length': body.length, ...(zipped ? {'Content-Encoding': 'gzip'} : {})});
      response.end(body);
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({close: () => server.close(), port: server.address().port});
    });
  });
}
