// Every file that render and preview write goes through here: a PNG, GIF,
// APNG or WebM, a numbered PNG series, a preview page and the files of its
// player folder. The tools write no file themselves: each one is written
// into the staging folder of the swfgen that runs them (SWFGEN_STAGING) and
// handed over on its output channel (descriptor SWFGEN_OUTPUTS), and swfgen
// checks the targets, puts the files in place and words every refusal and
// failure (tools/swfgen/output_set.h, render_outputs.h). Run without it,
// the tools refuse to write.
//
// The target "-" is standard output, for one picture or animation; swfgen
// writes it once the command commits.
//
// Every target is checked before any work (the movie read, the browser
// started); a refusal or failure is one line, "cannot write PATH: REASON",
// exit code 1.
import { randomBytes } from 'node:crypto';
import { open, unlink, writeFile } from 'node:fs/promises';
import { Socket } from 'node:net';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export class OutputError extends Error {}

export const STANDARD_OUTPUT = '-';

// The channel to swfgen: one request a line, answered in order.
class Channel {
  #socket;
  #waiting = [];

  constructor(fd) {
    this.#socket = new Socket({ fd, readable: true, writable: true });
    // Only a request waiting for its answer keeps the process alive.
    this.#socket.unref();
    createInterface({ input: this.#socket }).on('line', (line) => {
      const answer = this.#waiting.shift();
      if (!this.#waiting.length) this.#socket.unref();
      answer?.resolve(JSON.parse(line));
    });
    this.#socket.on('error', (err) => this.#failAll(err));
    this.#socket.on('close', () => this.#failAll(new Error('swfgen closed the output channel')));
  }

  #failAll(err) {
    for (const answer of this.#waiting.splice(0)) answer.reject(err);
  }

  ask(request) {
    return new Promise((resolve, reject) => {
      this.#waiting.push({ resolve, reject });
      this.#socket.ref();
      this.#socket.write(`${JSON.stringify(request)}\n`);
    });
  }
}

let channel;
function swfgen() {
  if (channel) return channel;
  const fd = Number.parseInt(process.env.SWFGEN_OUTPUTS ?? '', 10);
  if (!Number.isInteger(fd) || !process.env.SWFGEN_STAGING) {
    throw new OutputError('the render tools write their files through swfgen: run swfgen render or swfgen preview');
  }
  channel = new Channel(fd);
  return channel;
}

async function ask(request) {
  const answer = await swfgen().ask(request);
  if (answer.error) throw new OutputError(answer.error);
}

// A new file of the staging folder.
const stagedPath = () => join(process.env.SWFGEN_STAGING, `render-${process.pid}-${randomBytes(6).toString('hex')}`);

// The system's words for a failed call: libuv's "CODE: text, call 'path'"
// without the code, the call and the path.
export function systemReason(err) {
  const m = /^[A-Z0-9_]+: ([^,]*)/.exec(err?.message ?? '');
  return m ? m[1] : err?.code ?? String(err);
}

async function removeQuietly(path) {
  try {
    await unlink(path);
  } catch {
    // already gone
  }
}

let sets = 0;

// The files of one command, written together: check() each target before
// any work, then write() or reserve() each, then commit() them all, or
// discard() on a failure.
export class OutputSet {
  #set = ++sets;
  #reserved = new Map();

  // policy: force (replace read-only and hard-linked files), noClobber
  // (keep existing ones).
  constructor({ force = false, noClobber = false } = {}) {
    this.force = force;
    this.noClobber = noClobber;
  }

  // Checks path as a target of this command.
  async check(path) {
    await ask({ op: 'check', set: this.#set, path, force: this.force, noClobber: this.noClobber });
  }

  // Hands data (bytes or text) over as path's new contents.
  async write(path, data) {
    await this.check(path);
    const file = stagedPath();
    await writeFile(file, data, { flag: 'wx', mode: 0o600 });
    try {
      await ask({ op: 'write', set: this.#set, path, file });
    } finally {
      await removeQuietly(file);
    }
  }

  // The path of an empty staged file for path, for a program that writes
  // the file itself (ffmpeg); commit() hands it over.
  async reserve(path) {
    await this.check(path);
    const file = stagedPath();
    await (await open(file, 'wx', 0o600)).close();
    this.#reserved.set(path, file);
    return file;
  }

  // Puts every file written in place; on a failure none of those not yet
  // in place is.
  async commit() {
    try {
      for (const [path, file] of this.#reserved) {
        this.#reserved.delete(path);
        await ask({ op: 'write', set: this.#set, path, file });
      }
      await ask({ op: 'commit', set: this.#set });
    } catch (err) {
      await this.discard();
      throw err;
    }
  }

  // Drops every file written; the targets stay as they were.
  async discard() {
    for (const file of this.#reserved.values()) await removeQuietly(file);
    this.#reserved.clear();
    if (channel) await ask({ op: 'discard', set: this.#set }).catch(() => {});
  }
}
