// Writes a page that plays a movie with Ruffle for people to look at. The
// page works offline from a file: URL: the movie is inlined, and Ruffle's
// scripts sit in a ruffle/ folder beside it. Browsers refuse fetch() on file:
// URLs, so Ruffle's wasm is stored as a script that hands its bytes to a small
// fetch stand-in.
import { createServer } from 'node:http';
import { copyFile, mkdir, readdir, readFile, rename, writeFile } from 'node:fs/promises';
import { basename, dirname, extname, join } from 'node:path';
import { RUFFLE_CONFIG, RUFFLE_DIR } from './player.mjs';
import { readStageSize } from './swf-header.mjs';

const PREVIEW_CONFIG = { ...RUFFLE_CONFIG, quality: 'high', logLevel: 'error' };

const escapeHtml = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

export function previewPage(movieName, bytes) {
  const { width, height } = readStageSize(bytes);
  const w = Math.max(1, Math.ceil(width)), h = Math.max(1, Math.ceil(height));
  const data = Buffer.from(bytes).toString('base64');
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<title>${escapeHtml(movieName)}</title>
<style>
body { margin: 0; min-height: 100vh; display: flex; flex-direction: column; align-items: center;
       justify-content: center; gap: 12px; background: #eee; font: 14px sans-serif; color: #333; }
#stage > * { display: block; width: ${w}px; height: ${h}px; box-shadow: 0 1px 6px rgba(0, 0, 0, 0.3); }
</style>
<script>
window.RufflePlayer = { config: ${JSON.stringify({ ...PREVIEW_CONFIG, publicPath: 'ruffle/' })} };
(function () {
  // Ruffle fetches its wasm; serve it from ruffle/NAME.wasm.js instead so
  // that the page also works when opened as a file.
  const realFetch = window.fetch.bind(window);
  const pending = {};
  window.__swfgenWasm = function (name, base64) {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    pending[name](bytes);
  };
  window.fetch = function (input, init) {
    const url = String(input instanceof Request ? input.url : input);
    const match = /([\\w-]+\\.wasm)$/.exec(url);
    if (!match) return realFetch(input, init);
    const name = match[1];
    return new Promise(function (resolve, reject) {
      pending[name] = function (bytes) {
        resolve(new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } }));
      };
      const script = document.createElement('script');
      script.src = 'ruffle/' + name + '.js';
      script.onerror = function () { reject(new Error('cannot load ' + script.src)); };
      document.head.append(script);
    });
  };
})();
</script>
<script src="ruffle/ruffle.js"></script>
</head><body>
<div id="stage"></div>
<div>${escapeHtml(movieName)} — ${w} × ${h} px</div>
<script>
const movie = "${data}";
window.addEventListener('load', function () {
  const player = window.RufflePlayer.newest().createPlayer();
  document.getElementById('stage').append(player);
  const binary = atob(movie);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  player.ruffle().load({ data: bytes, swfFileName: ${JSON.stringify(movieName)} });
});
</script>
</body></html>
`;
}

// Copies Ruffle's scripts into dir/ruffle, the wasm files as scripts.
export async function writeRuffleFolder(dir) {
  const target = join(dir, 'ruffle');
  await mkdir(target, { recursive: true });
  for (const name of await readdir(RUFFLE_DIR)) {
    const source = join(RUFFLE_DIR, name);
    if (name.endsWith('.js') || name.startsWith('LICENSE')) {
      await copyFile(source, join(target, name));
    } else if (name.endsWith('.wasm')) {
      const base64 = (await readFile(source)).toString('base64');
      await writeAtomically(join(target, name + '.js'), `window.__swfgenWasm(${JSON.stringify(name)}, "${base64}");\n`);
    }
  }
  return target;
}

async function writeAtomically(path, data) {
  const temporary = `${path}.${process.pid}.tmp`;
  await writeFile(temporary, data);
  await rename(temporary, path);
}

// Writes MOVIE.html and ruffle/ next to the movie; returns the page's path.
export async function writePreview(moviePath) {
  const bytes = await readFile(moviePath);
  const dir = dirname(moviePath);
  const page = join(dir, basename(moviePath, extname(moviePath)) + '.html');
  const html = previewPage(basename(moviePath), bytes);
  await writeRuffleFolder(dir);
  await writeAtomically(page, html);
  return page;
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
};

// Serves the preview page and Ruffle on 127.0.0.1 only. Resolves with the
// server and its URL once it listens.
export async function servePreview(moviePath, port = 0) {
  const bytes = await readFile(moviePath);
  const html = previewPage(basename(moviePath), bytes);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    try {
      if (path === '/favicon.ico') {
        res.writeHead(204);
        return res.end();
      }
      if (path === '/' || path === '/index.html') {
        res.writeHead(200, { 'Content-Type': CONTENT_TYPES['.html'] });
        return res.end(html);
      }
      const name = path.replace(/^\/ruffle\//, '');
      if (path.startsWith('/ruffle/') && /^[\w.-]+$/.test(name)) {
        if (name.endsWith('.wasm.js')) {
          const wasm = await readFile(join(RUFFLE_DIR, name.slice(0, -3)));
          res.writeHead(200, { 'Content-Type': CONTENT_TYPES['.js'] });
          return res.end(`window.__swfgenWasm(${JSON.stringify(name.slice(0, -3))}, "${wasm.toString('base64')}");\n`);
        }
        const body = await readFile(join(RUFFLE_DIR, name));
        res.writeHead(200, { 'Content-Type': CONTENT_TYPES[extname(name)] ?? 'application/octet-stream' });
        return res.end(body);
      }
    } catch {
      // fall through to 404
    }
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}
