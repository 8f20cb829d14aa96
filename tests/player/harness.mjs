// What the player tests share: the swfgen binary that makes the movies, one
// browser page per test process that plays them all, and pixel helpers.
import { after } from 'node:test';
import { execFile } from 'node:child_process';
import pngjs from 'pngjs';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from '../../tools/render/browser.mjs';
import { MoviePlayer } from '../../tools/render/player.mjs';
import { layOutText, walkSwf } from './swf-walk.mjs';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

let workDir;
export function scratch(name) {
  workDir ??= mkdtempSync(join(tmpdir(), 'swfgen-player-'));
  return join(workDir, name);
}

// The swfgen command line of the build under test. Its absence is a failure,
// never a skip: a suite that cannot make movies has checked nothing.
export function swfgenBinary() {
  const build = resolve(ROOT, process.env.SWFGEN_BUILD || 'build');
  const binary = join(build, 'tools/swfgen/swfgen');
  if (!existsSync(binary)) {
    throw new Error(`swfgen binary not found at ${binary}: build it first (scripts/build.sh), ` +
      'or point SWFGEN_BUILD at the build directory that holds tools/swfgen/swfgen');
  }
  return binary;
}

export function run(file, args, options = {}) {
  return new Promise((done) => {
    execFile(file, args, { encoding: 'utf8', timeout: 60_000, ...options }, (err, stdout, stderr) => {
      done({ code: err ? (typeof err.code === 'number' ? err.code : -1) : 0, stdout, stderr });
    });
  });
}

// Runs `swfgen SUB ARGS... --output FILE` and returns the movie's bytes.
export async function makeMovie(name, sub, args) {
  const output = scratch(name);
  const result = await run(swfgenBinary(), [sub, ...args, `--output=${output}`]);
  if (result.code !== 0) {
    throw new Error(`swfgen ${sub} ${args.join(' ')} failed (exit ${result.code}):\n${result.stderr}${result.stdout}`);
  }
  return readFileSync(output);
}

// Runs an extension script with `swfgen run`; paths in it are relative to
// the scratch folder, which is also its working directory.
export async function runScript(name, source) {
  const path = scratch(name);
  writeFileSync(path, source);
  const result = await run(swfgenBinary(), ['run', path], { cwd: dirname(path) });
  if (result.code !== 0) throw new Error(`swfgen run ${name} failed (exit ${result.code}):\n${result.stderr}${result.stdout}`);
  return result;
}

let shared;
// One page for the whole test file; later movies load into it.
export async function player() {
  shared ??= (async () => {
    const browser = await launchBrowser();
    const page = await MoviePlayer.open(browser);
    return { browser, page };
  })();
  return (await shared).page;
}

after(async () => {
  if (shared) {
    const { browser } = await shared;
    await browser.close();
  }
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

// Reads the movie with the independent reader, plays it and fails on any
// problem either reports. Returns the walk and Ruffle's metadata.
export async function loadChecked(bytes) {
  const walk = walkSwf(bytes);
  const p = await player();
  const metadata = await p.load(bytes);
  assertNoProblems(p);
  if (metadata.width !== walk.header.width || metadata.height !== walk.header.height ||
      metadata.numFrames !== walk.header.frameCount || metadata.frameRate !== walk.header.frameRate) {
    throw new Error(`Ruffle reads ${JSON.stringify(metadata)}, the header says ${JSON.stringify(walk.header)}`);
  }
  return { walk, metadata, player: p };
}

// The frames of an animated image (GIF, APNG) as the browser decodes them:
// { frameCount, frames, durations } with the frames at indices as RGBA
// pixels and how long each shows, in milliseconds. The browser's decoder is
// a reader independent of the encoders that wrote it.
export async function decodeAnimation(bytes, type, indices) {
  const { page } = await player();
  const { frameCount, frames, durations } = await page.evaluate(async ([base64, type, indices]) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const decoder = new ImageDecoder({ data, type });
    await decoder.tracks.ready;
    const frames = [], durations = [];
    for (const frameIndex of indices) {
      const { image } = await decoder.decode({ frameIndex });
      durations.push(image.duration / 1000);
      const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      canvas.getContext('2d').drawImage(image, 0, 0);
      image.close();
      const png = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
      let text = '';
      for (const byte of png) text += String.fromCharCode(byte);
      frames.push(btoa(text));
    }
    return { frameCount: decoder.tracks.selectedTrack.frameCount, frames, durations };
  }, [Buffer.from(bytes).toString('base64'), type, indices]);
  return { frameCount, durations, frames: frames.map((f) => pngjs.PNG.sync.read(Buffer.from(f, 'base64'))) };
}

export function assertNoProblems(p) {
  if (p.problems.length) throw new Error(`Ruffle reported:\n${p.problems.join('\n')}`);
}

// ---- pixels ----

export const rgbOf = (c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255];
export const hex = (rgb) => '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');

export function pixel(img, x, y) {
  const i = (y * img.width + x) * 4;
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
}

const near = (a, b, tolerance) => Math.abs(a[0] - b[0]) <= tolerance && Math.abs(a[1] - b[1]) <= tolerance && Math.abs(a[2] - b[2]) <= tolerance;
export const same = (a, b) => near(a, b, 2);

// Counts pixels and their extent inside region (stage pixels, end exclusive)
// for which test(rgb) holds.
export function inkIn(img, test, region = { x0: 0, y0: 0, x1: img.width, y1: img.height }) {
  const x0 = Math.max(0, Math.floor(region.x0)), y0 = Math.max(0, Math.floor(region.y0));
  const x1 = Math.min(img.width, Math.ceil(region.x1)), y1 = Math.min(img.height, Math.ceil(region.y1));
  let count = 0, xMin = Infinity, xMax = -Infinity, yMin = Infinity, yMax = -Infinity;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      if (test(pixel(img, x, y))) {
        count++;
        if (x < xMin) xMin = x;
        if (x > xMax) xMax = x;
        if (y < yMin) yMin = y;
        if (y > yMax) yMax = y;
      }
    }
  }
  return count ? { count, xMin, xMax: xMax + 1, yMin, yMax: yMax + 1 } : { count: 0 };
}

// Pixels that are not the background: ink of any colour, edges included.
export const notColour = (rgb) => (p) => !same(p, rgb);
export const isColour = (rgb) => (p) => same(p, rgb);

// Asserts that a measured extent lies within tolerance pixels of an expected
// one (both { xMin, xMax, yMin, yMax } in stage pixels, max exclusive).
export function assertExtent(actual, expected, tolerance, label) {
  const off = ['xMin', 'xMax', 'yMin', 'yMax'].filter((k) => !(Math.abs(actual[k] - expected[k]) <= tolerance));
  if (off.length) {
    const fmt = (e) => `x ${e.xMin?.toFixed?.(1) ?? e.xMin}..${e.xMax?.toFixed?.(1) ?? e.xMax}, y ${e.yMin?.toFixed?.(1) ?? e.yMin}..${e.yMax?.toFixed?.(1) ?? e.yMax}`;
    throw new Error(`${label}: ink at ${fmt(actual)}, expected ${fmt(expected)} (±${tolerance} px; off: ${off.join(', ')})`);
  }
}

// ---- what the movie itself says is drawn (from the independent reader) ----

const union = (a, b) => (!a ? b : !b ? a : {
  xMin: Math.min(a.xMin, b.xMin), xMax: Math.max(a.xMax, b.xMax),
  yMin: Math.min(a.yMin, b.yMin), yMax: Math.max(a.yMax, b.yMax),
});

// The glyphs of the text character shown at depth in frame f, in stage
// pixels. Only translation and uniform scale are applied (what a settled
// label or character has); rotation is asserted absent by the callers.
export function placedGlyphs(walk, f, depth) {
  const entry = walk.frames[f].get(depth);
  if (!entry) throw new Error(`nothing at depth ${depth} in frame ${f + 1}`);
  const text = walk.characters.get(entry.characterId);
  if (text?.code !== 33) throw new Error(`depth ${depth} holds character ${entry.characterId}, not a DefineText2`);
  const m = entry.matrix;
  const toStage = (e) => e && {
    xMin: (m.tx + e.xMin * m.scaleX) / 20, xMax: (m.tx + e.xMax * m.scaleX) / 20,
    yMin: (m.ty + e.yMin * m.scaleY) / 20, yMax: (m.ty + e.yMax * m.scaleY) / 20,
  };
  const glyphs = layOutText(text, walk.characters).map((g) => ({
    ...g, stage: toStage(g.extent), penStage: (m.tx + g.pen * m.scaleX) / 20,
  }));
  return { entry, text, glyphs, extent: glyphs.reduce((e, g) => union(e, g.stage), null) };
}

// The runs of run glyphs (of those large enough to see) that show no ink:
// their texts, empty when every run is drawn.
export function glyphRunsWithoutInk(img, glyphs, paper, run) {
  const visible = glyphs.filter((g) => g.stage && g.stage.xMax - g.stage.xMin >= 2 && g.stage.yMax - g.stage.yMin >= 2);
  const missing = [];
  for (let i = 0; i < visible.length; i += run) {
    const group = visible.slice(i, i + run);
    const region = group.reduce((e, g) => ({
      x0: Math.min(e.x0, g.stage.xMin - 0.5), x1: Math.max(e.x1, g.stage.xMax + 0.5),
      y0: Math.min(e.y0, g.stage.yMin - 0.5), y1: Math.max(e.y1, g.stage.yMax + 0.5),
    }), { x0: Infinity, x1: -Infinity, y0: Infinity, y1: -Infinity });
    if (inkIn(img, notColour(paper), region).count === 0) missing.push(textOf(group));
  }
  return missing;
}

// The Shift-JIS text that a DefineText2 draws, decoded.
const sjis = new TextDecoder('shift_jis');

// count distinct kanji of JIS level 1 from 亜 on, skipping the first skip:
// about 346 fill the 16-bit glyph offsets of one IPAGothic font.
export function kanji(count, skip = 0) {
  const out = [];
  for (let lead = 0x88; lead <= 0x98 && out.length < count + skip; lead++) {
    for (let trail = lead === 0x88 ? 0x9f : 0x40; trail <= 0xfc && out.length < count + skip; trail++) {
      if (trail !== 0x7f) out.push(sjis.decode(Uint8Array.of(lead, trail)));
    }
  }
  return out.slice(skip).join('');
}
// The text glyphs draw, each read as its font info's flags say: Shift-JIS
// (0x10), ANSI, code page 1252 (0x08), or UCS-2 when neither is set.
// Node reads "windows-1252" as Latin-1: its 0x80..0x9F by hand (U+FFFD
// where the code page has no character).
const CP1252_HIGH = '€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ';
const cp1252 = (code) => (code >= 0x80 && code <= 0x9f ? CP1252_HIGH[code - 0x80] : String.fromCharCode(code));
export function textOf(glyphs) {
  let out = '';
  for (const g of glyphs) {
    if (g.flags & 0x10) out += sjis.decode(Uint8Array.from(g.code > 0xff ? [g.code >> 8, g.code & 0xff] : [g.code]));
    else if (g.flags & 0x08) out += cp1252(g.code);
    else out += String.fromCharCode(g.code);
  }
  return out;
}

// Pixels that lie on the way from colour a to colour b (edges blend them).
export const between = (a, b) => (p) => {
  let t = null;
  for (let i = 0; i < 3; i++) {
    const d = b[i] - a[i];
    if (Math.abs(d) < 8) { if (Math.abs(p[i] - a[i]) > 8) return false; continue; }
    const ti = (p[i] - a[i]) / d;
    if (ti < -0.05 || ti > 1.05) return false;
    if (t !== null && Math.abs(ti - t) > 0.1) return false;
    t = ti;
  }
  return true;
};
