// Drives Ruffle inside one Chromium page. The page and the movies are
// served from memory through request interception; further movies load into
// the same page, which keeps Ruffle compiled.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import pngjs from 'pngjs';
import { readStageSize } from './swf-header.mjs';

const require = createRequire(import.meta.url);
export const RUFFLE_DIR = dirname(require.resolve('@ruffle-rs/ruffle/package.json'));

// One of Ruffle's own files by name (its scripts, wasm and licences), or
// null for any other name.
export async function readRuffleFile(name) {
  if (!/^[\w-]+(\.[\w-]+)*$/.test(name)) return null;
  try {
    return await readFile(join(RUFFLE_DIR, name));
  } catch {
    return null;
  }
}

const contentType = (name) => (name.endsWith('.wasm') ? 'application/wasm' : 'text/javascript');

// Ruffle's files reach the page from a server on the loopback address that
// serves them and nothing else: handed through request interception, the
// 14 MB wasm took 0.6 s to reach each page, and the browser compiles it while
// it streams in from a socket. One server serves every page of the process;
// it keeps no process alive.
let ruffleServer;
function ruffleOrigin() {
  ruffleServer ??= new Promise((resolve, reject) => {
    const server = createServer(async (req, res) => {
      const name = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/ruffle\//, '');
      const body = req.method === 'GET' && req.url.startsWith('/ruffle/') ? await readRuffleFile(name) : null;
      if (!body) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        return res.end('not found\n');
      }
      res.writeHead(200, { 'Content-Type': contentType(name) });
      res.end(body);
    });
    server.on('connection', (socket) => socket.unref());
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      server.unref();
      resolve(`http://127.0.0.1:${server.address().port}`);
    });
  });
  return ruffleServer;
}

// Settings that make Ruffle draw deterministically: the WebGL backend (the
// wgpu one opens a dialog over the stage without a GPU), low quality for flat
// colours and exact edges, and the stage at 1:1 in the top left corner. No
// background colour is set so that the movie's own SetBackgroundColor shows.
// These are the tests' settings; people's renders choose their quality.
export const RUFFLE_CONFIG = {
  preferredRenderer: 'webgl',
  quality: 'low',
  autoplay: 'on',
  unmuteOverlay: 'hidden',
  splashScreen: false,
  letterbox: 'off',
  scale: 'noScale',
  salign: 'TL',
  forceScale: true,
  forceAlign: true,
  contextMenu: 'on',
  logLevel: 'warn',
  allowScriptAccess: false,
  allowNetworking: 'none',
  openUrlMode: 'deny',
};

// The page around the player; a transparent stage shows through to nothing.
const pageHtml = (config, transparent) => `<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; padding: 0; overflow: hidden; background: ${transparent ? 'transparent' : '#808080'}; }
#stage { position: absolute; left: 0; top: 0; }
#stage > * { display: block; }
</style>
<script>window.RufflePlayer = { config: ${JSON.stringify(config)} };</script>
<script src="/ruffle/ruffle.js"></script>
<script>
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
window.swfgen = {
  player: null,
  async load(url, width, height) {
    if (this.player) this.player.remove();
    const player = window.RufflePlayer.newest().createPlayer();
    player.style.width = width + 'px';
    player.style.height = height + 'px';
    this.player = player;
    document.getElementById('stage').append(player);
    // On a stage only a few pixels high the player's hidden helper elements
    // push its canvas down by a line; pin the canvas to the top left.
    const pin = document.createElement('style');
    pin.textContent = '#container { position: relative; overflow: hidden; width: 100%; height: 100%; } #container > canvas { position: absolute; left: 0; top: 0; width: 100%; height: 100%; }';
    player.shadowRoot.append(pin);
    const loaded = new Promise((resolve) => player.addEventListener('loadeddata', resolve, { once: true }));
    const timeout = new Promise((resolve, reject) => setTimeout(() => reject(new Error('the player did not load the movie within 30 s')), 30000));
    await Promise.race([player.ruffle().load({ url }).then(() => loaded), timeout]);
    await nextFrame();
    await nextFrame();
    const m = player.ruffle().metadata;
    // The first frame's tags run on the player's first tick; give it one
    // frame period before the page counts as drawn.
    await new Promise((resolve) => setTimeout(resolve, Math.min(250, 1000 / (m.frameRate || 12))));
    await nextFrame();
    await nextFrame();
    return { width: m.width, height: m.height, frameRate: m.frameRate, numFrames: m.numFrames, swfVersion: m.swfVersion };
  },
  async frames(count) {
    for (let i = 0; i < count; i++) await nextFrame();
  },
  // Chooses the item of Ruffle's own context menu whose text is label (the
  // menu lives in the player's shadow tree and opens on a right click).
  // Returns the item's state before the choice; a disabled item only closes
  // the menu.
  async menuItem(label) {
    const root = this.player.shadowRoot;
    const overlay = root.querySelector('#context-menu-overlay');
    const items = [...root.querySelectorAll('#context-menu .menu-item')];
    const item = items.find((el) => el.dataset.text === label);
    if (!item) {
      document.documentElement.click();
      throw new Error('context menu has no item "' + label + '" (items: ' + items.map((el) => el.dataset.text).join(', ') + ')');
    }
    const state = { disabled: item.classList.contains('disabled'), checked: item.classList.contains('checked') };
    if (state.disabled) document.documentElement.click();
    else item.click();
    while (overlay && !overlay.classList.contains('hidden')) await nextFrame();
    return state;
  },
};
</script></head>
<body><div id="stage"></div></body></html>`;

export const QUALITIES = ['low', 'medium', 'high'];

// The player's settings from the renderer's options: quality (default low,
// the tests' setting), transparent (no stage background), and stepRate, a
// frame rate that replaces the movie's so that a frame chosen from the menu
// is drawn within a display frame; stepping stops the movie, so its own
// rate never shows in what is captured.
function playerConfig({ quality = 'low', transparent = false, stepRate } = {}) {
  if (!QUALITIES.includes(quality)) throw new Error(`unknown quality ${quality}`);
  const config = { ...RUFFLE_CONFIG, quality };
  if (transparent) config.wmode = 'transparent';
  if (stepRate) config.frameRate = stepRate;
  return config;
}

// Ruffle's log lines carry CSS for the console: "%cERROR%c source%c message
// color: ...". Keeps the level, source and message.
export function cleanLogLine(text) {
  const m = /^%c(ERROR|WARN)%c (\S*)%c ([\s\S]*?)(?: color: [^;]*; background: [^ ]* color: [^;]*; font-style: \w+ color: \w+)?$/.exec(text);
  return m ? `${m[1]} ${m[3]} (${m[2]})` : text;
}

export class MoviePlayer {
  // options: quality, transparent and stepRate (see playerConfig), and
  // scale, the device pixels per stage pixel of the captures.
  static async open(browser, options = {}) {
    const config = playerConfig(options);
    const context = await browser.newContext({
      viewport: { width: 320, height: 240 }, deviceScaleFactor: options.scale ?? 1,
    });
    const page = await context.newPage();
    const self = new MoviePlayer(context, page, options);
    self.html = pageHtml(config, Boolean(options.transparent));
    await self.#start();
    return self;
  }

  constructor(context, page, options = {}) {
    this.context = context;
    this.page = page;
    this.options = options;
    this.movies = new Map();
    this.problems = [];
    this.warnings = [];
    this.serial = 0;
    this.stage = null;
  }

  async #start() {
    const page = this.page;
    page.on('console', (msg) => {
      const text = msg.text();
      // Ruffle reports trouble only through styled console lines: its
      // warnings (a device font it lacks) still draw the movie.
      if (text.startsWith('%cERROR')) this.problems.push(cleanLogLine(text));
      else if (text.startsWith('%cWARN')) this.warnings.push(cleanLogLine(text));
    });
    page.on('pageerror', (err) => this.problems.push('page error: ' + err.message));
    const origin = await ruffleOrigin();
    // The page and the movies only: Ruffle's files come from the server.
    await page.route((url) => url.origin === origin && !url.pathname.startsWith('/ruffle/'), (route) => this.#serve(route));
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.RufflePlayer && window.RufflePlayer.newest && window.swfgen);
  }

  async #serve(route) {
    const path = new URL(route.request().url()).pathname;
    if (path === '/') return route.fulfill({ contentType: 'text/html; charset=utf-8', body: this.html });
    if (this.movies.has(path)) {
      return route.fulfill({ contentType: 'application/x-shockwave-flash', body: this.movies.get(path) });
    }
    return route.fulfill({ status: 404, body: 'not found' });
  }

  // Loads a movie (its bytes) and waits until its first frame is drawn.
  // Returns Ruffle's metadata; problems reported while loading are kept in
  // this.problems and this.warnings (cleared on every load).
  async load(bytes) {
    const { width, height } = readStageSize(bytes);
    this.movies.clear();
    const path = `/movie/${++this.serial}.swf`;
    this.movies.set(path, Buffer.from(bytes));
    this.problems = [];
    this.warnings = [];
    await this.page.setViewportSize({ width, height });
    this.stage = { width, height };
    this.metadata = await this.page.evaluate(
      ([url, w, h]) => window.swfgen.load(url, w, h), [path, width, height]);
    return this.metadata;
  }

  async #menu(label) {
    await this.page.mouse.click(0, 0, { button: 'right' });
    const state = await this.page.evaluate((l) => window.swfgen.menuItem(l), label);
    await this.tick();
    return state;
  }

  // Waits until what the player did has reached the screen.
  async settle() {
    await this.page.evaluate(() => window.swfgen.frames(3));
  }

  // Frame 1, stopped. Rewind goes to frame 1 and stops, but the menu
  // disables it while frame 1 shows (playing or not); then Forward, which
  // also stops, moves off frame 1 first.
  async rewind() {
    if ((await this.#menu('Rewind')).disabled) {
      await this.#menu('Forward');
      if ((await this.#menu('Rewind')).disabled) throw new Error('the player does not leave frame 1');
    }
  }

  // The next frame, stopped; false when the last frame already shows.
  async forward() {
    const forward = await this.#menu('Forward');
    return !forward.disabled;
  }

  // The frame that shows (1-based), found by stepping back to frame 1: the
  // player tells no frame number, but its menu offers Back from every
  // other frame. Leaves the movie on frame 1.
  async currentFrame() {
    let frame = 1;
    while (!(await this.#menu('Back')).disabled) frame++;
    return frame;
  }

  // Shows frame n (1-based) and stops there: Rewind, then n - 1 Forwards.
  async gotoFrame(n) {
    const frames = this.metadata?.numFrames ?? 1;
    if (!Number.isInteger(n) || n < 1 || n > Math.max(1, frames)) {
      throw new Error(`frame ${n} is not in the movie (it has ${frames} frames)`);
    }
    if (frames <= 1) return;
    await this.rewind();
    for (let i = 1; i < n; i++) {
      if (!(await this.forward())) throw new Error(`could not step to frame ${i + 1}`);
    }
  }

  // A full left click at stage pixel (x, y): move, press, release.
  async click(x, y) {
    const mouse = this.page.mouse;
    await mouse.move(x, y);
    await this.settle();
    await mouse.down();
    await this.settle();
    await mouse.up();
    await this.tick();
  }

  // Waits for one tick of the movie: button actions queued by a click run
  // on the next tick (a click that comes before it is lost), and a frame
  // chosen from the menu can reach the screen a tick late.
  async tick() {
    const period = Math.min(250, 1000 / (this.options.stepRate || this.metadata?.frameRate || 12));
    await this.page.waitForTimeout(period + 10);
    await this.settle();
  }

  async screenshot() {
    const { width, height } = this.stage;
    return this.page.screenshot({
      clip: { x: 0, y: 0, width, height }, type: 'png', omitBackground: Boolean(this.options.transparent),
    });
  }

  // The stage as RGBA pixels: { width, height, data }.
  async pixels() {
    return pngjs.PNG.sync.read(await this.screenshot());
  }

  async close() {
    await this.context.close();
  }
}
