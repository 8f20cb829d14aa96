// Writes a page that plays a movie with Ruffle for people to look at. The
// page works offline from a file: URL: the movie is inlined, and Ruffle's
// scripts come from one shared player folder (the installed one, a folder
// of the user's cache, or one named with --player-dir), so that no page
// needs a copy of its own. Browsers refuse fetch() on file: URLs, so
// Ruffle's wasm is stored as a script that hands its bytes to a small fetch
// stand-in.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { copyFile, mkdir, readdir, readFile } from 'node:fs/promises';
import { homedir } from 'node:os';
import { basename, dirname, extname, isAbsolute, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { writeAtomically } from './animation.mjs';
import { RUFFLE_CONFIG, RUFFLE_DIR } from './player.mjs';
import { readStageSize } from './swf-header.mjs';

const PREVIEW_CONFIG = { ...RUFFLE_CONFIG, quality: 'high', logLevel: 'error' };

const escapeHtml = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

// playerUrl: where the page finds Ruffle, ending in a slash.
export function previewPage(movieName, bytes, playerUrl = 'ruffle/') {
  const { width: w, height: h } = readStageSize(bytes);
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
window.RufflePlayer = { config: ${JSON.stringify({ ...PREVIEW_CONFIG, publicPath: playerUrl })} };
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
      script.src = ${JSON.stringify(playerUrl)} + name + '.js';
      script.onerror = function () { reject(new Error('cannot load ' + script.src)); };
      document.head.append(script);
    });
  };
})();
</script>
<script src="${escapeHtml(playerUrl)}ruffle.js"></script>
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

const RUFFLE_VERSION = JSON.parse(readFileSync(join(RUFFLE_DIR, 'package.json'), 'utf8')).version;
// Written last into a player folder: the folder is complete, for this Ruffle.
const STAMP = 'swfgen-player.json';

function isPlayerFolder(dir) {
  try {
    return JSON.parse(readFileSync(join(dir, STAMP), 'utf8')).ruffle === RUFFLE_VERSION;
  } catch {
    return false;
  }
}

// A wasm file of Ruffle as the script that hands its bytes to the page's
// fetch stand-in.
const wasmScript = (name, wasm) => `window.__swfgenWasm(${JSON.stringify(name)}, "${wasm.toString('base64')}");\n`;

// Fills dir with Ruffle's scripts, the wasm files as scripts; returns dir.
export async function writePlayerFolder(dir) {
  await mkdir(dir, { recursive: true });
  for (const name of await readdir(RUFFLE_DIR)) {
    const source = join(RUFFLE_DIR, name);
    if (name.endsWith('.js') || name.startsWith('LICENSE')) {
      await copyFile(source, join(dir, name));
    } else if (name.endsWith('.wasm')) {
      await writeAtomically(join(dir, name + '.js'), wasmScript(name, await readFile(source)));
    }
  }
  await writeAtomically(join(dir, STAMP), JSON.stringify({ ruffle: RUFFLE_VERSION }) + '\n');
  return dir;
}

// The installed player folder beside the render tools, when there is one.
export const INSTALLED_PLAYER_DIR = resolve(fileURLToPath(new URL('../player/', import.meta.url)));

function cachePlayerDir() {
  const cache = process.env.XDG_CACHE_HOME || join(homedir(), '.cache');
  return join(cache, 'swfgen', `player-${RUFFLE_VERSION}`);
}

// The player folder that previews use: explicit (made when it is not one
// yet), else the installed one, else one in the user's cache.
export async function playerFolder(explicit) {
  if (!explicit && isPlayerFolder(INSTALLED_PLAYER_DIR)) return INSTALLED_PLAYER_DIR;
  const dir = resolve(explicit || cachePlayerDir());
  if (!isPlayerFolder(dir)) await writePlayerFolder(dir);
  return dir;
}

// The address of a player folder as the page at pagePath refers to it. A
// folder named for the page is referred to relatively, so that the two can
// be published or moved together; the installed or cached one by its file:
// URL, so that the page can be moved alone.
export function folderUrl(pagePath, dir, relatively) {
  const path = relative(dirname(resolve(pagePath)), dir);
  if (!relatively || isAbsolute(path)) return pathToFileURL(dir).href + '/';
  const parts = path.split(sep).filter(Boolean).map(encodeURIComponent);
  return parts.length ? parts.join('/') + '/' : './';
}

// Writes MOVIE.html, the page of the movie's bytes, next to the movie,
// using the shared player folder; returns the page's path and the folder.
export async function writePreview(moviePath, bytes, explicitPlayerDir) {
  const page = join(dirname(moviePath), basename(moviePath, extname(moviePath)) + '.html');
  const dir = await playerFolder(explicitPlayerDir);
  const url = folderUrl(page, dir, Boolean(explicitPlayerDir));
  await writeAtomically(page, previewPage(basename(moviePath), bytes, url));
  return { page, playerDir: dir };
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
};

// Serves the preview page of the movie's bytes and Ruffle on 127.0.0.1
// only. Resolves with the server and its URL once it listens.
export async function servePreview(moviePath, bytes, port = 0) {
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
          const wasmName = name.slice(0, -3);
          const script = wasmScript(wasmName, await readFile(join(RUFFLE_DIR, wasmName)));
          res.writeHead(200, { 'Content-Type': CONTENT_TYPES['.js'] });
          return res.end(script);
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
