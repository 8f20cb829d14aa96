// Writers for a run of rendered frames: an animated GIF (gifenc), an
// animated PNG (upng-js), WebM (ffmpeg, when installed), or one PNG per
// frame named by a printf-style pattern (frame-%03d.png). Every writer
// takes the frames in order as PNG bytes and writes through the command's
// OutputSet, which puts the files in place once the command commits it.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import gifenc from 'gifenc';
import pngjs from 'pngjs';
import UPNG from 'upng-js';

const PATTERN = /%(0?)(\d*)d/;

// What an output path asks for: the format named (png, gif, apng, webm),
// else its extension; a PNG path with a pattern is a PNG series.
export function outputKind(path, format) {
  const lower = path.toLowerCase();
  const named = format ?? ['gif', 'apng', 'webm', 'png'].find((ext) => lower.endsWith(`.${ext}`));
  if (named === 'png') return PATTERN.test(path) ? 'png-sequence' : 'png';
  return named ?? null;
}

export const ANIMATED = new Set(['gif', 'apng', 'webm', 'png-sequence']);

// The file of frame n of a pattern: %03d becomes n with three digits.
export function framePath(pattern, n) {
  return pattern.replace(PATTERN, (_, zero, width) => String(n).padStart(Number(width || 0), zero ? '0' : ' '));
}

// Frame delays in milliseconds, in the whole hundredths of a second that a
// GIF holds, spread so that the run keeps the movie's pace; frameDelay (ms),
// when given, holds every frame as long instead.
export function gifDelays(count, frameRate, frameDelay) {
  if (frameDelay) return Array(count).fill(Math.round(frameDelay / 10) * 10);
  const at = (i) => Math.round((i * 100) / frameRate);
  return Array.from({ length: count }, (_, i) => (at(i + 1) - at(i)) * 10);
}

// The program of the first PATH folder that holds one of names (the first
// of them there); null when none does.
export function findOnPath(...names) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (!dir) continue;
    for (const name of names) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here; keep looking
      }
    }
  }
  return null;
}

// The 32-bit CRC of PNG chunks (ISO 3309), over a chunk's type and data.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// An APNG's acTL chunk (num_frames, num_plays) set to play plays times
// (0: forever); upng-js always writes 0.
export function setApngPlays(png, plays) {
  const type = png.indexOf('acTL', 8, 'latin1');
  if (type < 4) return png;
  png.writeUInt32BE(plays, type + 8);
  png.writeUInt32BE(crc32(png.subarray(type, type + 12)), type + 12);
  return png;
}

// An APNG's fcTL delays set to delay milliseconds each. A delay is a
// fraction of two 16-bit numbers: thousandths of a second up to 65.535 s
// (what upng-js writes), whole seconds beyond.
export function setApngDelays(png, delay) {
  const [num, den] = delay <= 0xffff ? [delay, 1000] : [Math.round(delay / 1000), 1];
  // Chunk by chunk: length, type, data, CRC.
  for (let at = 8; at + 8 <= png.length; at += 12 + png.readUInt32BE(at)) {
    if (png.toString('latin1', at + 4, at + 8) !== 'fcTL') continue;
    png.writeUInt16BE(num, at + 28);
    png.writeUInt16BE(den, at + 30);
    png.writeUInt32BE(crc32(png.subarray(at + 4, at + 34)), at + 34);
  }
  return png;
}

class GifWriter {
  constructor(path, outputs, { frameRate, frameCount, frameDelay, transparent, loop = true }) {
    Object.assign(this, { path, outputs, transparent, loop, delays: gifDelays(frameCount, frameRate, frameDelay), index: 0 });
    this.gif = gifenc.GIFEncoder();
  }

  add(png) {
    const { width, height, data } = pngjs.PNG.sync.read(png);
    // Without the NETSCAPE2.0 loop extension (repeat -1) a GIF plays once.
    const options = { delay: this.delays[this.index++], repeat: this.loop ? 0 : -1 };
    let palette;
    if (this.transparent) {
      // One index for every pixel that is mostly transparent.
      palette = gifenc.quantize(data, 256, { format: 'rgba4444', oneBitAlpha: true });
      const clear = palette.findIndex((c) => c[3] === 0);
      if (clear >= 0) Object.assign(options, { transparent: true, transparentIndex: clear });
    } else {
      palette = gifenc.quantize(data, 256);
    }
    const index = gifenc.applyPalette(data, palette, this.transparent ? 'rgba4444' : 'rgb565');
    this.gif.writeFrame(index, width, height, { palette, ...options });
  }

  async finish() {
    this.gif.finish();
    await this.outputs.write(this.path, this.gif.bytes());
  }

  async abandon() {}
}

class ApngWriter {
  constructor(path, outputs, { frameRate, frameDelay, loop = true }) {
    Object.assign(this, { path, outputs, loop, delay: frameDelay ?? Math.round(1000 / frameRate), frames: [], size: null });
  }

  add(png) {
    const { width, height, data } = pngjs.PNG.sync.read(png);
    this.size ??= { width, height };
    this.frames.push(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
  }

  async finish() {
    const { width, height } = this.size;
    const png = Buffer.from(UPNG.encode(this.frames, width, height, 0, this.frames.map(() => 0)));
    await this.outputs.write(this.path, setApngPlays(setApngDelays(png, this.delay), this.loop ? 0 : 1));
  }

  async abandon() {}
}

// Every frame's file is a temporary until the series is complete, so that
// a series that fails halfway leaves the files of an earlier one whole.
class PngSequenceWriter {
  constructor(pattern, outputs, { firstFrame }) {
    Object.assign(this, { pattern, outputs, frame: firstFrame });
  }

  async add(png) {
    await this.outputs.write(framePath(this.pattern, this.frame++), png);
  }

  async finish() {}

  async abandon() {}
}

// Frames go to ffmpeg's standard input as PNG images; ffmpeg writes VP9
// into the temporary that the OutputSet reserved.
class WebmWriter {
  constructor(temporary, { frameRate, frameDelay, transparent, ffmpeg }) {
    this.stderr = '';
    // Frames held longer than the movie's own come in at that slower rate.
    const inputRate = frameDelay ? `1000/${frameDelay}` : String(frameRate);
    this.process = spawn(ffmpeg, [
      '-hide_banner', '-loglevel', 'error', '-y',
      '-f', 'image2pipe', '-framerate', inputRate, '-c:v', 'png', '-i', '-',
      // VP9 wants even sizes; the padding is transparent or black.
      '-vf', 'pad=ceil(iw/2)*2:ceil(ih/2)*2',
      '-c:v', 'libvpx-vp9', '-pix_fmt', transparent ? 'yuva420p' : 'yuv420p', '-b:v', '0', '-crf', '30',
      // The temporary's name has no extension to choose the format by.
      '-f', 'webm', temporary,
    ], { stdio: ['pipe', 'ignore', 'pipe'] });
    this.process.stderr.on('data', (d) => { this.stderr += d; });
    this.exited = new Promise((resolve) => {
      this.process.on('error', (err) => resolve({ code: -1, error: err }));
      this.process.on('exit', (code) => resolve({ code }));
    });
    this.process.stdin.on('error', () => {}); // a failed ffmpeg is reported at finish()
  }

  async add(png) {
    // An ffmpeg that has ended drains nothing: its exit ends the wait too.
    if (!this.process.stdin.write(png)) {
      await Promise.race([new Promise((resolve) => this.process.stdin.once('drain', resolve)), this.exited]);
    }
  }

  async finish() {
    this.process.stdin.end();
    const { code, error } = await this.exited;
    if (code !== 0) throw new Error(`ffmpeg failed${error ? `: ${error.message}` : ` (exit ${code})`}: ${this.stderr.trim()}`);
  }

  async abandon() {
    this.process.kill();
    await this.exited;
  }
}

// A writer of kind to path through outputs (an OutputSet); options:
// frameRate, frameCount, firstFrame, frameDelay (ms each frame shows, in
// place of the frame rate's), transparent, loop (GIF and APNG: false plays
// once), and ffmpeg (its path) for WebM.
export async function openWriter(kind, path, outputs, options) {
  switch (kind) {
    case 'gif': return new GifWriter(path, outputs, options);
    case 'apng': return new ApngWriter(path, outputs, options);
    case 'png-sequence': return new PngSequenceWriter(path, outputs, options);
    case 'webm': return new WebmWriter(await outputs.reserve(path), options);
    default: throw new Error(`no writer for ${kind}`);
  }
}

// A progress bar on stderr while it is a terminal; nothing otherwise, so
// that logs of batch runs stay clean.
export class Progress {
  constructor(total, label, stream = process.stderr) {
    Object.assign(this, { total, label, stream, shown: Boolean(stream.isTTY) && total > 0, done: 0 });
  }

  update(done) {
    this.done = done;
    this.#draw();
  }

  #draw() {
    if (!this.shown) return;
    const width = 30;
    const filled = Math.round((this.done / this.total) * width);
    this.stream.write(`\r${this.label} [${'#'.repeat(filled)}${' '.repeat(width - filled)}] ${this.done}/${this.total}`);
  }

  // Writes a line to out while the bar shows: the bar makes way for it and
  // comes back below.
  say(out, line) {
    if (this.shown && this.done) this.stream.write('\r\x1b[K');
    out.write(`${line}\n`);
    if (this.done) this.#draw();
  }

  end() {
    if (this.shown && this.done) this.stream.write('\n');
  }
}
