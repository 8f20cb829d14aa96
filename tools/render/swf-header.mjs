// Reads the header of an SWF file: the stage size, frame rate and frame
// count, which the renderer needs before the player starts. Uncompressed
// (FWS) and zlib-compressed (CWS) movies; the header of a CWS movie is the
// start of its compressed body.
import { inflateSync } from 'node:zlib';

export class SwfHeaderError extends Error {}

// The exporter's bound on a movie, kMaxMovieBytes in
// src/playback/read_movie.h: an FWS file and what a CWS file inflates to
// keep to it.
export const MAX_MOVIE_BYTES = 256 * 2 ** 20;

// The body after the 8-byte signature, version and length, uncompressed.
function body(buf) {
  const signature = buf.toString('latin1', 0, 3);
  if (signature === 'FWS') return buf.subarray(8);
  if (signature === 'CWS') {
    try {
      // A movie whose stream ends early still has its header in front.
      return inflateSync(buf.subarray(8), { finishFlush: 2 /* Z_SYNC_FLUSH */, maxOutputLength: MAX_MOVIE_BYTES - 8 });
    } catch (err) {
      if (err.code === 'ERR_BUFFER_TOO_LARGE') throw new SwfHeaderError(`a CWS movie that inflates to more than ${MAX_MOVIE_BYTES / 2 ** 20} MiB`);
      throw new SwfHeaderError(`a CWS movie whose compressed body cannot be read (${err.message})`);
    }
  }
  if (signature === 'ZWS') throw new SwfHeaderError('an LZMA-compressed (ZWS) movie, which this renderer cannot read');
  throw new SwfHeaderError(`not an SWF movie (it starts with ${JSON.stringify(signature)})`);
}

// The header fields, and where the tags start in the uncompressed body.
function parseHeader(bytes) {
  const buf = Buffer.from(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength ?? bytes.length);
  if (buf.length < 9) throw new SwfHeaderError('too short for an SWF header');
  const rest = body(buf);
  // RECT: 5-bit field width, then Xmin, Xmax, Ymin, Ymax, most significant bit first.
  let bit = 0;
  const read = (n) => {
    let v = 0;
    for (let i = 0; i < n; i++, bit++) {
      const byte = rest[bit >> 3];
      if (byte === undefined) throw new SwfHeaderError('too short for its frame rectangle');
      v = v * 2 + ((byte >> (7 - (bit & 7))) & 1);
    }
    return v;
  };
  const signed = (n) => {
    const v = read(n);
    return n > 0 && v >= 2 ** (n - 1) ? v - 2 ** n : v;
  };
  const nbits = read(5);
  const xMin = signed(nbits), xMax = signed(nbits), yMin = signed(nbits), yMax = signed(nbits);
  const at = (bit + 7) >> 3;
  if (rest.length < at + 4) throw new SwfHeaderError('too short for its frame rate and count');
  return {
    header: {
      width: (xMax - xMin) / 20,
      height: (yMax - yMin) / 20,
      frameRate: rest.readUInt16LE(at) / 256,
      frameCount: rest.readUInt16LE(at + 2),
    },
    rest,
    tagsAt: at + 4,
  };
}

export function readHeader(bytes) {
  return parseHeader(bytes).header;
}

const TAG_SHOW_FRAME = 1;
const TAG_DO_ACTION = 12;
const ACTION_STOP = 0x07;

// Whether a DoAction's action records hold a Stop. Codes from 0x80 carry a
// 16-bit length and that many bytes; 0 ends the list.
function actionsStop(actions) {
  for (let i = 0; i < actions.length && actions[i] !== 0;) {
    const code = actions[i];
    if (code === ACTION_STOP) return true;
    i += code >= 0x80 ? 3 + (actions[i + 2] << 8 | actions[i + 1]) : 1;
  }
  return false;
}

// The frames (1 = the first) whose DoAction tags stop the movie, as far as
// the tags can be walked; a movie cut short yields the frames before the cut.
export function stopFrames(bytes) {
  const { rest, tagsAt } = parseHeader(bytes);
  const frames = [];
  let frame = 1, stops = false;
  for (let at = tagsAt; at + 2 <= rest.length;) {
    const codeAndLength = rest.readUInt16LE(at);
    const code = codeAndLength >> 6;
    let length = codeAndLength & 0x3f;
    at += 2;
    if (length === 0x3f) {
      if (at + 4 > rest.length) break;
      length = rest.readUInt32LE(at);
      at += 4;
    }
    if (code === 0 || at + length > rest.length) break;
    if (code === TAG_DO_ACTION && actionsStop(rest.subarray(at, at + length))) stops = true;
    if (code === TAG_SHOW_FRAME) {
      if (stops) frames.push(frame);
      frame += 1;
      stops = false;
    }
    at += length;
  }
  return frames;
}

// The stage of a header in whole pixels, at least one each way: the size
// of the player element that shows the movie.
export const stagePixels = ({ width, height }) => ({ width: Math.max(1, Math.ceil(width)), height: Math.max(1, Math.ceil(height)) });

export const readStageSize = (bytes) => stagePixels(readHeader(bytes));
