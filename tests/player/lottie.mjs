// Lottie files as their readers take them: the Lottie Animation Community's
// validator, and lottie-web drawing chosen frames in Chromium.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { crc32, inflateRawSync } from 'node:zlib';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import pngjs from 'pngjs';
import { ROOT, scratch } from './harness.mjs';

const require = createRequire(import.meta.url);
const { LottieValidator } = require('@lottie-animation-community/lottie-specs/src/validator.js');
const { Ajv2020 } = require('ajv/dist/2020');

const SCHEMA = JSON.parse(readFileSync(
  require.resolve('@lottie-animation-community/lottie-specs/src/data/lottie.schema.json'), 'utf8'));
let validator;

// What the players need that the standard does not name: the version of the
// first players ('v'); a layer's start time ('st'), without which lottie-web
// shows no layer at all; and a layer's 'ddd' of 0, without which rlottie
// takes it for a 3D layer and drops its turn and scale.
const PLAYERS_NEED = [
  { path: /^\/v$/, message: /unknown property 'v'/ },
  { path: /^\/layers\/\d+\/(st|ddd)$/, message: /unknown property '(st|ddd)'/ },
];

// The validator's errors and warnings on a Lottie file's text, but for
// those the players need.
export function lottieProblems(json) {
  validator ??= new LottieValidator(Ajv2020, SCHEMA);
  return validator.validate(json, true).filter((p) =>
    !PLAYERS_NEED.some((n) => n.path.test(p.path ?? '') && n.message.test(p.message)))
    .map((p) => `${p.type} at ${p.path}: ${p.message}`);
}

const LOTTIE_WEB = require.resolve('lottie-web/build/player/lottie.min.js');

// lottie-web in a page of its own, drawing into a box of the animation's
// size times a scale, one device pixel per CSS pixel.
export class LottiePage {
  static async open(browser) {
    const self = new LottiePage();
    self.context = await browser.newContext({ viewport: { width: 64, height: 64 }, deviceScaleFactor: 1 });
    self.page = await self.context.newPage();
    self.problems = [];
    self.page.on('console', (msg) => { if (msg.type() === 'error') self.problems.push(msg.text()); });
    self.page.on('pageerror', (err) => self.problems.push(`page error: ${err.message}`));
    await self.page.setContent('<!DOCTYPE html><html><body style="margin:0"><div id="box"></div></body></html>');
    await self.page.addScriptTag({ path: LOTTIE_WEB });
    return self;
  }

  // Loads the animation, stopped; its width and height in device pixels.
  async load(json, scale = 1) {
    const data = JSON.parse(json);
    const size = { width: Math.ceil(data.w * scale), height: Math.ceil(data.h * scale) };
    await this.page.setViewportSize({ width: Math.max(size.width, 16), height: Math.max(size.height, 16) });
    await this.page.evaluate(({ data, size }) => new Promise((resolve, reject) => {
      window.animation?.destroy();
      const box = document.getElementById('box');
      box.style.width = `${size.width}px`;
      box.style.height = `${size.height}px`;
      const a = window.lottie.loadAnimation({ container: box, renderer: 'svg', loop: false, autoplay: false, animationData: data });
      window.animation = a;
      a.addEventListener('DOMLoaded', () => resolve());
      a.addEventListener('error', (e) => reject(new Error(String(e))));
    }), { data, size });
    this.size = size;
    return size;
  }

  // The markers lottie-web read: their names, frames and durations.
  async markers() {
    return this.page.evaluate(() => window.animation.markers.map((m) => ({ name: m.payload.name, time: m.time, duration: m.duration })));
  }

  // The pixels at a frame, or at the start of a marker named so.
  async pixels(at) {
    await this.page.evaluate((at) => window.animation.goToAndStop(at, true), at);
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const png = await this.page.screenshot({ clip: { x: 0, y: 0, ...this.size }, type: 'png' });
    return pngjs.PNG.sync.read(png);
  }

  async close() { await this.context.close(); }
}

// The test program that draws with rlottie (tests/tools/rlottie_frame.cpp),
// in the build under test. Its absence is a failure, as the binary's is.
function rlottieProgram() {
  const program = join(resolve(ROOT, process.env.SWFGEN_BUILD || 'build'), 'tests/rlottie_frame');
  if (!existsSync(program)) throw new Error(`${program} not found: build the tests (scripts/build.sh) with librlottie-dev installed`);
  return program;
}

let rlottieSerial = 0;
// rlottie's pictures of a Lottie file's frames (numbers) at width x height,
// as RGBA images like pngjs's.
export function rlottieFrames(json, width, height, frames) {
  const input = scratch(`rlottie-${++rlottieSerial}.json`);
  writeFileSync(input, json);
  const out = execFileSync(rlottieProgram(), [input, String(width), String(height), ...frames.map(String)], { maxBuffer: 1 << 30, timeout: 60_000 });
  const images = [];
  for (let at = 0; at < out.length;) {
    const header = /^P6\n(\d+) (\d+)\n255\n/.exec(out.subarray(at, at + 32).toString('latin1'));
    if (!header) throw new Error('rlottie_frame wrote no PPM');
    const [w, h] = [Number(header[1]), Number(header[2])];
    at += header[0].length;
    const data = Buffer.alloc(w * h * 4);
    for (let i = 0; i < w * h; i++) {
      out.copy(data, i * 4, at + i * 3, at + i * 3 + 3);
      data[i * 4 + 3] = 255;
    }
    at += w * h * 3;
    images.push({ width: w, height: h, data });
  }
  return images;
}

// The files of a zip archive (a dotLottie file), by name, read through its
// central directory; each entry's CRC checked.
export function unzipped(bytes) {
  const b = Buffer.from(bytes);
  const end = b.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (end < 0) throw new Error('no end of central directory');
  const count = b.readUInt16LE(end + 10);
  let at = b.readUInt32LE(end + 16);
  const files = new Map();
  for (let i = 0; i < count; i++) {
    if (b.readUInt32LE(at) !== 0x02014b50) throw new Error(`no central directory entry ${i}`);
    const [method, crc, packed, size] = [b.readUInt16LE(at + 10), b.readUInt32LE(at + 16), b.readUInt32LE(at + 20), b.readUInt32LE(at + 24)];
    const nameLength = b.readUInt16LE(at + 28), extra = b.readUInt16LE(at + 30), comment = b.readUInt16LE(at + 32);
    const local = b.readUInt32LE(at + 42);
    const name = b.subarray(at + 46, at + 46 + nameLength).toString('utf8');
    const start = local + 30 + b.readUInt16LE(local + 26) + b.readUInt16LE(local + 28);
    const data = b.subarray(start, start + packed);
    const content = method === 8 ? inflateRawSync(data) : data;
    if (content.length !== size || crc32(content) !== crc) throw new Error(`${name}: its size or CRC does not match`);
    files.set(name, content);
    at += 46 + nameLength + extra + comment;
  }
  return files;
}
