// Every file the render tools read whole: a movie (render, preview) and a
// job file. Each is a regular file or standard input ("-"), at most its
// limit, refused as the command line refuses its inputs
// (tools/swfgen/input_file.h), in one line, "cannot read NAME: REASON":
//   it is a folder
//   it is a character device, not a regular file (a block device, a FIFO
//     (a named pipe), a socket: the same; a FIFO or a socket adds that -
//     reads standard input)
//   it is 3 GiB, more than the 256 MiB a movie may be
//   it holds more than the 256 MiB a movie may be   (standard input)
//   it is a terminal (pipe a movie into it)          (movies only)
// A device or a FIFO is never opened for more than that look, so /dev/zero,
// a FIFO that nobody writes and a sparse file of gigabytes are refused at
// once.
import { constants, fstatSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { UsageError } from './options.mjs';
import { systemReason } from './output.mjs';
import { shownPath } from './shown-path.mjs';
import { MAX_MOVIE_BYTES } from './swf-header.mjs';

export const MOVIE_INPUT = { noun: 'a movie', maxBytes: MAX_MOVIE_BYTES, signatures: ['FWS', 'CWS'], fromTerminal: false };
// A job file of swfgen batch holds a line of arguments a picture.
export const JOB_FILE_INPUT = { noun: 'a job file', maxBytes: 256 * 2 ** 20, signatures: [], fromTerminal: true };

// The first bytes looked at for a signature: an SWF file's prefix, which
// the header's refusals name.
const PREFIX_BYTES = 8;
const READ_BYTES = 1 << 20;

// "3 GiB", "1.5 MiB", "512 bytes".
export function sizeText(bytes) {
  const units = ['bytes', 'KiB', 'MiB', 'GiB', 'TiB'];
  let value = bytes, unit = 0;
  while (value >= 1024 && unit + 1 < units.length) value /= 1024, unit++;
  const digits = unit === 0 || value >= 10 || Number.isInteger(value) ? 0 : 1;
  return `${value.toFixed(digits)} ${units[unit]}`;
}

function notAFile(info) {
  if (info.isDirectory()) return 'it is a folder';
  const type = info.isCharacterDevice() ? 'a character device'
    : info.isBlockDevice() ? 'a block device'
      : info.isFIFO() ? 'a FIFO (a named pipe)'
        : info.isSocket() ? 'a socket' : 'something else';
  const hint = info.isFIFO() || info.isSocket() ? ' (- reads standard input: redirect it there)' : '';
  return `it is ${type}, not a regular file${hint}`;
}

const hasSignature = (bytes, kind) =>
  kind.signatures.length === 0 || kind.signatures.some((s) => bytes.subarray(0, s.length).toString('latin1') === s);

const limitOf = (kind) => `${sizeText(kind.maxBytes)} ${kind.noun} may be`;

// The bytes of a regular file at path: its prefix alone when that lacks the
// kind's signature.
async function readFileInput(path, kind, refuse) {
  let handle;
  try {
    // Not blocking: a FIFO that nobody writes is refused, not waited for.
    handle = await open(path, constants.O_RDONLY | constants.O_NONBLOCK);
  } catch (err) {
    refuse(systemReason(err));
  }
  try {
    const info = await handle.stat();
    if (!info.isFile()) refuse(notAFile(info));
    if (info.size > kind.maxBytes) refuse(`it is ${sizeText(info.size)}, more than the ${limitOf(kind)}`);
    const chunks = [];
    let total = 0, looked = false;
    for (;;) {
      const want = Math.min(kind.maxBytes + 1 - total, READ_BYTES);
      const { bytesRead, buffer } = await handle.read(Buffer.alloc(want), 0, want, null);
      if (bytesRead === 0) break;
      chunks.push(buffer.subarray(0, bytesRead));
      total += bytesRead;
      if (total > kind.maxBytes) refuse(`it holds more than the ${limitOf(kind)}`);
      if (!looked && total >= PREFIX_BYTES) {
        looked = true;
        if (!hasSignature(Buffer.concat(chunks), kind)) break;
      }
    }
    return Buffer.concat(chunks);
  } catch (err) {
    if (err instanceof UsageError) throw err;
    refuse(systemReason(err));
  } finally {
    await handle.close();
  }
}

// Standard input up to the kind's limit: no further, and no further than
// its prefix when that lacks the kind's signature.
async function readStandardInput(kind, refuse) {
  const info = fstatSync(0);
  if (!kind.fromTerminal && process.stdin.isTTY) refuse(`it is a terminal (pipe ${kind.noun} into it)`);
  if (info.isFile() && info.size > kind.maxBytes) refuse(`it is ${sizeText(info.size)}, more than the ${limitOf(kind)}`);
  const chunks = [];
  let total = 0, looked = false;
  for await (const chunk of process.stdin) {
    chunks.push(chunk);
    total += chunk.length;
    if (total > kind.maxBytes) refuse(`it holds more than the ${limitOf(kind)}`);
    if (!looked && total >= PREFIX_BYTES) {
      looked = true;
      if (!hasSignature(Buffer.concat(chunks), kind)) break;
    }
  }
  return Buffer.concat(chunks);
}

// The bytes of path ("-": standard input) as kind; name is what messages
// call it. Throws a UsageError with the refusal.
export async function readInput(path, kind, name = path === '-' ? 'standard input' : path) {
  const refuse = (reason) => {
    throw new UsageError(`cannot read ${shownPath(name)}: ${reason}`);
  };
  return path === '-' ? readStandardInput(kind, refuse) : readFileInput(path, kind, refuse);
}
