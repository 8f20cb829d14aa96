// Compares what Ruffle draws of a movie with what Chromium draws of an SVG
// file or an HTML page, pixel for pixel at the same size and scale. Two
// figures per frame:
//   ink IoU: ink is every pixel that differs from the movie's background by
//     more than INK_THRESHOLD in some channel; IoU = |A and B| / |A or B|;
//   mean difference: the mean absolute difference over all pixels and the
//     three colour channels, in 1/255 units.
// Ruffle plays at quality high (anti-aliased), as the browser draws SVG.
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pngjs from 'pngjs';
import { launchBrowser } from '../../tools/render/browser.mjs';
import { MoviePlayer } from '../../tools/render/player.mjs';
import { tagsOf } from './movie-writer.mjs';

export const PASS = { iou: 0.97, meanDifference: 2 };
// A channel further than this from the background is ink: an edge pixel
// must be covered by about a tenth to count.
export const INK_THRESHOLD = 24;
// Player ticks per second while stepping: a frame chosen from the menu is
// drawn within a display frame.
const STEP_RATE = 240;

// ---- the movie's own facts ----

// The SetBackgroundColor of the movie; a movie without one shows white.
export function backgroundOf(bytes) {
  const set = tagsOf(Uint8Array.from(bytes)).find((t) => t.code === 9);
  return set ? set.bytes.slice(2, 5) : [255, 255, 255];
}

// ---- figures ----

// The figures of two RGBA images of one size against a background colour,
// over the whole pixels of a stage of width x height device pixels (a
// stage of fractional size ends in a row or column that each draws its own
// way, outside the movie).
export function figures(a, b, background, { width = a.width, height = a.height } = {}) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`the pictures differ in size: ${a.width} x ${a.height} and ${b.width} x ${b.height} px`);
  }
  const isInk = (data, i) => Math.abs(data[i] - background[0]) > INK_THRESHOLD ||
    Math.abs(data[i + 1] - background[1]) > INK_THRESHOLD || Math.abs(data[i + 2] - background[2]) > INK_THRESHOLD;
  const w = Math.min(a.width, Math.floor(width)), h = Math.min(a.height, Math.floor(height));
  let both = 0, either = 0, difference = 0;
  for (let y = 0; y < h; y++) {
    for (let i = y * a.width * 4, end = i + w * 4; i < end; i += 4) {
      const inkA = isInk(a.data, i), inkB = isInk(b.data, i);
      if (inkA && inkB) both++;
      if (inkA || inkB) either++;
      difference += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    }
  }
  return { iou: either ? both / either : 1, meanDifference: w * h ? difference / (w * h * 3) : 0 };
}

export const passes = (f) => f.iou >= PASS.iou && f.meanDifference <= PASS.meanDifference;
export const describeFigures = (f) => `ink IoU ${f.iou.toFixed(4)}, mean difference ${f.meanDifference.toFixed(2)}/255`;

// Where the pictures of a failed comparison go: the player's, the other's
// and a difference image (red: ink only in the player's, blue: only in the
// other's, grey: both).
const FAILURES = process.env.SWFGEN_COMPARE_DIR || join(tmpdir(), `swfgen-compare-${process.pid}`);
let failureSerial = 0;
export function keepFailure(label, reference, candidate, background) {
  mkdirSync(FAILURES, { recursive: true });
  const stem = join(FAILURES, `${String(++failureSerial).padStart(3, '0')}-${label.replace(/[^\w.-]+/g, '_').slice(0, 80)}`);
  const diff = new pngjs.PNG({ width: reference.width, height: reference.height });
  const ink = (data, i) => [0, 1, 2].some((c) => Math.abs(data[i + c] - background[c]) > INK_THRESHOLD);
  for (let i = 0; i < diff.data.length; i += 4) {
    const a = ink(reference.data, i), b = candidate.width === reference.width && ink(candidate.data, i);
    diff.data.set(a && b ? [160, 160, 160, 255] : a ? [255, 0, 0, 255] : b ? [0, 0, 255, 255] : [255, 255, 255, 255], i);
  }
  writeFileSync(`${stem}-player.png`, pngjs.PNG.sync.write(reference));
  writeFileSync(`${stem}-export.png`, pngjs.PNG.sync.write(candidate));
  writeFileSync(`${stem}-ink.png`, pngjs.PNG.sync.write(diff));
  return stem;
}

// Compares and returns the figures with a message ready for an assertion;
// the pictures of a failure are kept.
export function judge(label, reference, candidate, background, stage) {
  const f = figures(reference, candidate, background, stage);
  const ok = passes(f);
  const stem = ok ? '' : keepFailure(label, reference, candidate, background);
  return { ...f, ok, message: `${label}: ${describeFigures(f)}${ok ? '' : ` (needs IoU >= ${PASS.iou} and <= ${PASS.meanDifference}/255; pictures ${stem}-*.png)`}` };
}

// The worst figures of each movie over its frames and scales, for the
// summary at the end of a run.
export class Worst {
  constructor() { this.movies = new Map(); }
  add(movie, scale, frame, f) {
    const w = this.movies.get(movie) ?? { iou: Infinity, meanDifference: -Infinity, frames: new Set() };
    w.frames.add(frame);
    if (f.iou < w.iou) Object.assign(w, { iou: f.iou, iouAt: `frame ${frame} at scale ${scale}` });
    if (f.meanDifference > w.meanDifference) Object.assign(w, { meanDifference: f.meanDifference, differenceAt: `frame ${frame} at scale ${scale}` });
    this.movies.set(movie, w);
  }
  table(title) {
    if (!this.movies.size) return '';
    const rows = [...this.movies].map(([movie, w]) => [movie, String(w.frames.size), w.iou.toFixed(4), w.iouAt,
      w.meanDifference.toFixed(2), w.differenceAt, passes(w) ? 'pass' : 'FAIL']);
    const head = ['movie', 'frames', 'worst IoU', 'where', 'worst diff/255', 'where', ''];
    const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
    const line = (r) => r.map((v, i) => v.padEnd(widths[i])).join('  ').trimEnd();
    return [title, line(head), ...rows.map(line)].join('\n');
  }
  // Written as JSON where SWFGEN_COMPARE_REPORT names a file, for notes.
  save(name) {
    const file = process.env.SWFGEN_COMPARE_REPORT;
    if (!file || !this.movies.size) return;
    writeFileSync(file.replace(/(\.json)?$/, `-${name}.json`), JSON.stringify(Object.fromEntries(this.movies), (k, v) => (v instanceof Set ? v.size : v), 2));
  }
}

// ---- drawing ----

const decode = (png) => pngjs.PNG.sync.read(png);

// An HTML page of the export as a browser shows it: served from memory
// with a header (CSP) of our choice, its requests and console errors kept.
export class ExportPage {
  constructor(page, origin) {
    this.page = page;
    this.origin = origin;
    this.requests = [];
    this.problems = [];
  }

  static async open(context, body, { headers = {}, stage, type = 'text/html; charset=utf-8', javaScript = true }) {
    const page = await context.newPage();
    const origin = 'http://export.localhost';
    const self = new ExportPage(page, origin);
    self.javaScript = javaScript;
    page.on('request', (request) => self.requests.push(request.url()));
    // (a refused data: URL is quoted whole in its message)
    const brief = (text) => (text.length > 300 ? `${text.slice(0, 300)}...` : text);
    page.on('console', (msg) => { if (msg.type() === 'error' || msg.type() === 'warning') self.problems.push(brief(msg.text())); });
    page.on('pageerror', (err) => self.problems.push(brief(`page error: ${err.message}`)));
    await page.route('**/*', (route) => (route.request().url() === `${origin}/page`
      ? route.fulfill({ contentType: type, headers, body })
      : route.fulfill({ status: 404, body: '' })));
    await page.setViewportSize({ width: Math.ceil(stage.width) + 64, height: Math.ceil(stage.height) + 64 });
    await page.goto(`${origin}/page`);
    self.stage = stage;
    await self.settle();
    return self;
  }

  // The movie's <svg> (the first one not inside another) and its box.
  async svgBox() {
    return this.page.evaluate(() => {
      const svg = [...document.querySelectorAll('svg')].find((s) => !s.parentElement?.closest('svg'));
      if (!svg) return null;
      const r = svg.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }

  // Holds every animation of the page at t milliseconds.
  async seek(ms) {
    await this.page.evaluate((t) => {
      for (const a of document.getAnimations()) { a.pause(); a.currentTime = t; }
    }, ms);
    await this.settle();
  }

  // Waits until what changed is drawn: two animation frames, or with
  // scripts off (when no animation frame callback runs) a tenth of a second.
  async settle() {
    if (!this.javaScript) await this.page.waitForTimeout(100);
    else await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  // The pixels of the movie's <svg>, which must show at the stage's size.
  async pixels() {
    let box = await this.svgBox();
    if (!box) throw new Error('the page has no <svg>');
    // A page with more before the movie can push it out of the viewport.
    const viewport = this.page.viewportSize();
    const need = { width: Math.ceil(box.x + this.stage.width) + 1, height: Math.ceil(box.y + this.stage.height) + 1 };
    if (need.width > viewport.width || need.height > viewport.height) {
      await this.page.setViewportSize({ width: Math.max(need.width, viewport.width), height: Math.max(need.height, viewport.height) });
      await this.settle();
      box = await this.svgBox();
    }
    if (Math.abs(box.width - this.stage.width) > 0.5 || Math.abs(box.height - this.stage.height) > 0.5) {
      throw new Error(`the page shows the movie at ${box.width} x ${box.height} px, the stage is ${this.stage.width} x ${this.stage.height}`);
    }
    const clip = { x: Math.round(box.x), y: Math.round(box.y), width: Math.ceil(this.stage.width), height: Math.ceil(this.stage.height) };
    return decode(await this.page.screenshot({ clip, type: 'png' }));
  }

  async close() { await this.page.close(); }
}

// Shows frame 1, stopped. A short movie that plays at the stepping rate can
// reach its last frame between two menu choices, where Forward does
// nothing and the player's own rewind gives up: then it is tried again.
async function firstFrame(p, count) {
  for (let attempt = 1; count > 1; attempt++) {
    try {
      await p.rewind();
      return;
    } catch (err) {
      if (attempt === 5) throw err;
    }
  }
}

// One browser for a test file: Ruffle players at each scale, and contexts
// for SVG files and HTML pages.
export class Renderer {
  static async open() {
    const self = new Renderer();
    self.browser = await launchBrowser();
    self.players = new Map();
    return self;
  }

  async player(scale, quality = 'high') {
    const key = `${quality}@${scale}`;
    if (!this.players.has(key)) this.players.set(key, MoviePlayer.open(this.browser, { quality, scale, stepRate: STEP_RATE }));
    return this.players.get(key);
  }

  // Plays the movie at a scale and returns its frames' pixels (frames 1 to
  // its count, or those listed), stepping as the player's Forward does.
  // Throws on anything the player reports.
  async movieFrames(bytes, { scale = 1, quality = 'high', frames } = {}) {
    const p = await this.player(scale, quality);
    const metadata = await p.load(bytes);
    const count = Math.max(1, metadata.numFrames);
    const wanted = new Set(frames ?? Array.from({ length: count }, (_, i) => i + 1));
    const out = new Map();
    await firstFrame(p, count);
    for (let f = 1; f <= Math.max(...wanted); f++) {
      if (f > 1 && !(await p.forward())) throw new Error(`the player could not step to frame ${f}`);
      await p.settle();
      if (wanted.has(f)) out.set(f, decode(await p.screenshot()));
    }
    if (p.problems.length) throw new Error(`Ruffle reported:\n${p.problems.join('\n')}`);
    return { metadata, frames: out, player: p };
  }

  // An SVG document opened by itself, at its own width and height, in a
  // viewport of width x height CSS pixels of one device pixel each.
  async svgPixels(svg, width, height) {
    if (!this.svgPage) {
      const context = await this.browser.newContext({ viewport: { width: 64, height: 64 }, deviceScaleFactor: 1 });
      this.svgPage = await context.newPage();
      await this.svgPage.route('**/*', (route) => (route.request().url().endsWith('.svg')
        ? route.fulfill({ contentType: 'image/svg+xml', body: this.svg })
        : route.fulfill({ status: 404, body: '' })));
      this.svgSerial = 0;
    }
    const page = this.svgPage;
    this.svg = Buffer.from(svg);
    await page.setViewportSize({ width: Math.ceil(width), height: Math.ceil(height) });
    await page.goto(`http://export.localhost/${++this.svgSerial}.svg`);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    return decode(await page.screenshot({ clip: { x: 0, y: 0, width: Math.ceil(width), height: Math.ceil(height) }, type: 'png' }));
  }

  // An HTML page (or, with type, an SVG document) in a context of its own:
  // scale (device pixels per CSS pixel), reducedMotion, javaScript (false:
  // scripts off), headers.
  async openPage(body, { scale = 1, reducedMotion = 'no-preference', javaScript = true, headers, stage, type }) {
    const context = await this.browser.newContext({
      viewport: { width: 64, height: 64 }, deviceScaleFactor: scale, reducedMotion, javaScriptEnabled: javaScript,
    });
    const page = await ExportPage.open(context, body, { headers, stage, type, javaScript });
    const close = page.close.bind(page);
    page.close = async () => { await close(); await context.close(); };
    return page;
  }

  async close() {
    await this.browser.close();
  }
}

// The renderer and the summary of a test file: the renderer opens before
// its tests and closes after them, and the worst figures are printed (and
// saved where SWFGEN_COMPARE_REPORT says) under the title what.
export function comparisonSession(what, name) {
  const session = { renderer: null, worst: new Worst() };
  before(async () => { session.renderer = await Renderer.open(); });
  after(async () => {
    await session.renderer?.close();
    const table = session.worst.table(`${what} against Ruffle, worst figures per movie (pass: IoU >= ${PASS.iou}, difference <= ${PASS.meanDifference}/255)`);
    if (table) console.log(table);
    session.worst.save(name);
  });
  return session;
}
