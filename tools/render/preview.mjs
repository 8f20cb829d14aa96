// Writes a page that plays a movie with Ruffle for people to look at. The
// page works offline from a file: URL: the movie is inlined, and Ruffle's
// scripts come from one shared player folder (the installed one, a folder
// of the user's cache, or one named with --player-dir), so that no page
// needs a copy of its own; a published page has its own beside it. Browsers
// refuse fetch() on file: URLs, so Ruffle's wasm is stored as a script that
// hands its bytes to a small fetch stand-in. Every file goes through an
// OutputSet.
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { mkdir, readdir, stat } from 'node:fs/promises';
import { homedir } from 'node:os';
import { basename, dirname, extname, isAbsolute, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { OutputError, OutputSet, systemReason } from './output.mjs';
import { RUFFLE_CONFIG, RUFFLE_DIR, readRuffleFile } from './player.mjs';
import { shownPath } from './shown-path.mjs';
import { readStageSize } from './swf-header.mjs';

const PREVIEW_CONFIG = { ...RUFFLE_CONFIG, quality: 'high', logLevel: 'error' };

const escapeHtml = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
// A value as a literal in an inline script: no "</script>", "<!--" or
// "<script" can end or bend the element whatever a name holds, as the
// HTML parser looks for them inside the script's strings too.
const scriptLiteral = (value) =>
  JSON.stringify(value).replace(/[<>&\u2028\u2029]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);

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
window.RufflePlayer = { config: ${scriptLiteral({ ...PREVIEW_CONFIG, publicPath: playerUrl })} };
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
      script.src = ${scriptLiteral(playerUrl)} + name + '.js';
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
  player.ruffle().load({ data: bytes, swfFileName: ${scriptLiteral(movieName)} });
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

// The features a wasm module was built for, from its target_features
// custom section ("+simd128", "+bulk-memory"); none when it has none.
export function wasmFeatures(bytes) {
  let at = 8;  // past the magic number and version
  const leb = () => {
    let value = 0, shift = 0, byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80 && at < bytes.length);
    return value;
  };
  const text = () => {
    const length = leb();
    at += length;
    return bytes.toString('latin1', at - length, at);
  };
  while (at < bytes.length) {
    const id = bytes[at++];
    const end = leb() + at;
    if (id === 0 && text() === 'target_features') {
      return Array.from({ length: leb() }, () => String.fromCharCode(bytes[at++]) + text());
    }
    at = end;
  }
  return [];
}

// Ruffle ships its wasm twice: built for WebAssembly's extensions (SIMD,
// bulk memory, reference types...), which every current browser has and
// the page then loads, and built without them for browsers that lack them.
// The name of the first: the one built for the most features.
async function loadedWasm(names) {
  let best = null, most = -1;
  for (const name of names) {
    const features = wasmFeatures(await readRuffleFile(name)).filter((f) => f.startsWith('+')).length;
    if (features > most) [best, most] = [name, features];
  }
  return best;
}

// The files of a player folder by name, each with a function that gives
// its contents: Ruffle's scripts, its wasm files as scripts (with
// onlyLoaded, only the wasm that current browsers load), and the stamp
// last.
export async function playerFiles({ onlyLoaded = false } = {}) {
  const files = [];
  const names = await readdir(RUFFLE_DIR);
  let wasm = names.filter((name) => name.endsWith('.wasm'));
  if (onlyLoaded) wasm = [await loadedWasm(wasm)];
  for (const name of names) {
    if (name.endsWith('.js') || name.startsWith('LICENSE')) files.push([name, async () => readRuffleFile(name)]);
    else if (wasm.includes(name)) files.push([`${name}.js`, async () => wasmScript(name, await readRuffleFile(name))]);
  }
  files.push([STAMP, async () => JSON.stringify({ ruffle: RUFFLE_VERSION }) + '\n']);
  return files;
}

// The file that stands where dir or one of its folders should be.
function fileInTheWay(dir) {
  for (let path = dir; ; path = dirname(path)) {
    try {
      if (!statSync(path).isDirectory()) return path;
    } catch {
      // not there: a folder above may be the file
    }
    if (dirname(path) === path) return dir;
  }
}

// Makes dir with its parents when missing; what names the file the
// refusal is about, given how the user spelt dir (relative or not).
async function makeFolder(dir, what, given) {
  const spelt = (path) => (isAbsolute(given) ? path : relative(process.cwd(), path) || '.');
  const refuse = (reason) => new OutputError(`cannot write ${shownPath(what)}: ${shownPath(reason)}`);
  try {
    await mkdir(dir, { recursive: true });
  } catch (err) {
    if (err.code === 'EEXIST' || err.code === 'ENOTDIR') throw refuse(`${spelt(fileInTheWay(dir))} is a file, not a folder`);
    throw refuse(`${systemReason(err)} (the folder ${spelt(dir)})`);
  }
}

// Fills dir (made with its parents when missing) with Ruffle's scripts,
// the wasm files as scripts (with onlyLoaded, only the wasm that current
// browsers load), through an OutputSet of policy; the stamp is put in
// place last. Returns dir. what names the file that refusals are about
// (the page a folder is made for), given the folder as the user spelt it.
export async function writePlayerFolder(dir, policy, { onlyLoaded = false, what = dir, given = dir } = {}) {
  await makeFolder(resolve(dir), what, given);
  const outputs = new OutputSet(policy);
  const files = await playerFiles({ onlyLoaded });
  for (const [name] of files) await outputs.check(join(dir, name));
  try {
    for (const [name, contents] of files) await outputs.write(join(dir, name), await contents());
    await outputs.commit();
  } catch (err) {
    await outputs.discard();
    throw err;
  }
  return dir;
}

// The installed player folder beside the render tools, when there is one.
export const INSTALLED_PLAYER_DIR = resolve(fileURLToPath(new URL('../player/', import.meta.url)));

function cachePlayerDir() {
  const cache = process.env.XDG_CACHE_HOME || join(homedir(), '.cache');
  return join(cache, 'swfgen', `player-${RUFFLE_VERSION}`);
}

// The player folder that previews use: explicit (made when it is not one
// yet, its files under the user's policy, with writing's options), else
// the installed one, else one in the user's cache.
export async function playerFolder(explicit, policy, writing = {}) {
  if (!explicit && isPlayerFolder(INSTALLED_PLAYER_DIR)) return INSTALLED_PLAYER_DIR;
  const dir = resolve(explicit || cachePlayerDir());
  if (!isPlayerFolder(dir)) {
    await writePlayerFolder(dir, explicit ? policy : {}, { what: explicit ?? dir, given: explicit ?? dir, ...writing });
  }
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

// The player folder of a published page, beside it.
const PUBLISHED_PLAYER_DIR = 'ruffle';

// The folder a published page goes to, made when missing (its parent must
// exist); page names what the refusal is about.
async function publishFolder(dir, page) {
  const refuse = (reason) => new OutputError(`cannot write ${shownPath(page)}: ${shownPath(reason)}`);
  try {
    await mkdir(dir);
  } catch (err) {
    if (err.code === 'ENOENT') throw refuse(`the folder ${dirname(dir)} does not exist`);
    if (err.code !== 'EEXIST') throw refuse(systemReason(err));
    if (!(await stat(dir)).isDirectory()) throw refuse(`${dir} is not a folder`);
  }
}

// Writes MOVIE.html, the page of the movie's bytes; returns the page's path
// and its player folder. where: publish (a folder for the page and its own
// player folder, ruffle/), playerDir (the player folder to use), policy
// (the OutputSet's). Without either the page goes next to the movie and
// uses the shared player folder.
export async function writePreview(moviePath, bytes, { publish, playerDir, policy = {} } = {}) {
  const name = basename(moviePath, extname(moviePath)) + '.html';
  const page = join(publish ?? dirname(moviePath), name);
  if (publish) await publishFolder(publish, page);
  // The page is checked before the player folder is made for it.
  const outputs = new OutputSet(policy);
  await outputs.check(page);
  // A published page is uploaded with its player: only the wasm it loads.
  const dir = publish ? await playerFolder(join(publish, PUBLISHED_PLAYER_DIR), policy, { onlyLoaded: true, what: page })
    : await playerFolder(playerDir, policy);
  const url = folderUrl(page, dir, Boolean(publish || playerDir));
  try {
    await outputs.write(page, previewPage(basename(moviePath), bytes, url));
    await outputs.commit();
  } catch (err) {
    await outputs.discard();
    throw err;
  }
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
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      // A malformed escape (/%E0%A4%A) names nothing: the request is wrong,
      // and the server goes on.
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      return res.end('bad request\n');
    }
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
      const wasm = name.endsWith('.wasm.js') ? name.slice(0, -3) : null;
      const body = path.startsWith('/ruffle/') ? await readRuffleFile(wasm ?? name) : null;
      if (body) {
        res.writeHead(200, { 'Content-Type': CONTENT_TYPES[wasm ? '.js' : extname(name)] ?? 'application/octet-stream' });
        return res.end(wasm ? wasmScript(wasm, body) : body);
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
