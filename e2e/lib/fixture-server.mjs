// Serves e2e/pages/ on the loopback interface, on a free port, so page tests
// navigate, reload and go back through real HTTP history.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const pagesDir = resolve(fileURLToPath(new URL('../pages', import.meta.url)));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

async function answer(request, response) {
  let file;
  try {
    file = resolve(pagesDir, '.' + decodeURIComponent(new URL(request.url, 'http://x').pathname));
  } catch {
    file = null;
  }
  // Only files inside the pages folder, whatever the path says.
  if (request.method !== 'GET' || !file || !file.startsWith(pagesDir + sep) || !types[extname(file)]) {
    response.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(file);
    response.writeHead(200, { 'content-type': types[extname(file)], 'cache-control': 'no-store' }).end(body);
  } catch {
    response.writeHead(404).end();
  }
}

/** Starts the server; `url(page)` gives a page's address, `close()` stops it. */
export function startFixtureServer() {
  return new Promise((done, fail) => {
    const server = createServer((request, response) => {
      answer(request, response).catch(() => response.destroy());
    });
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      done({
        origin: `http://127.0.0.1:${port}`,
        url: (page) => `http://127.0.0.1:${port}/${page}`,
        close: () => new Promise((closed) => server.close(() => closed())),
      });
    });
  });
}
