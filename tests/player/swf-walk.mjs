// An independent, strict reader of the movies swfgen writes. It shares no
// code with the writer: it walks the header and every tag header, reads every
// body of the tags swfgen uses to its last byte, checks the references
// between tags, and replays the display list frame by frame. The npm
// swf-parser reads the file as well, as a second opinion. Any fault throws a
// SwfFault naming the tag and its byte offset.
import { parseSwf } from 'swf-parser';
import { TAG, TAG_NAMES } from './tag-codes.mjs';

export class SwfFault extends Error {
  constructor(message) {
    super(message);
    this.name = 'SwfFault';
  }
}

// Reads bytes and bit fields of one tag body; reading past its end is a fault.
class Reader {
  constructor(bytes, start, end, where) {
    this.bytes = bytes;
    this.pos = start;
    this.end = end;
    this.bit = 0; // bits already used of bytes[pos]
    this.where = where;
  }
  fail(message) {
    throw new SwfFault(`${this.where}: ${message}`);
  }
  align() {
    if (this.bit) { this.pos++; this.bit = 0; }
  }
  need(n) {
    if (this.pos + n > this.end) this.fail(`body ends early (needs ${n} more byte(s) at offset ${this.pos})`);
  }
  u8() { this.align(); this.need(1); return this.bytes[this.pos++]; }
  u16() { const lo = this.u8(); return lo | (this.u8() << 8); }
  s16() { const v = this.u16(); return v >= 0x8000 ? v - 0x10000 : v; }
  u32() { const lo = this.u16(); return lo + this.u16() * 0x10000; }
  ub(n) {
    let v = 0;
    for (let i = 0; i < n; i++) {
      if (this.pos >= this.end) this.fail(`bit field runs past the body's end at offset ${this.pos}`);
      v = v * 2 + ((this.bytes[this.pos] >> (7 - this.bit)) & 1);
      if (++this.bit === 8) { this.bit = 0; this.pos++; }
    }
    return v;
  }
  sb(n) {
    const v = this.ub(n);
    return n > 0 && v >= 2 ** (n - 1) ? v - 2 ** n : v;
  }
  fixed(n) { return this.sb(n) / 65536; }
  string(n) {
    this.need(n);
    const s = this.bytes.subarray(this.pos, this.pos + n);
    this.pos += n;
    return s;
  }
  cstring() {
    this.align();
    const start = this.pos;
    while (true) {
      this.need(1);
      if (this.bytes[this.pos++] === 0) return this.bytes.subarray(start, this.pos - 1);
    }
  }
  left() { return this.end - this.pos - (this.bit ? 1 : 0); }
  // A body must be used up exactly, up to padding bits of its last byte.
  finish() {
    this.align();
    if (this.pos !== this.end) this.fail(`${this.end - this.pos} byte(s) left unread at the end of the body`);
  }
}

function rect(r) {
  const n = r.ub(5);
  const rc = { xMin: r.sb(n), xMax: r.sb(n), yMin: r.sb(n), yMax: r.sb(n), bits: n };
  r.align();
  return rc;
}

function rgb(r) { return { r: r.u8(), g: r.u8(), b: r.u8(), a: 255 }; }
function rgba(r) { return { r: r.u8(), g: r.u8(), b: r.u8(), a: r.u8() }; }

export const IDENTITY = { scaleX: 1, scaleY: 1, rotate0: 0, rotate1: 0, tx: 0, ty: 0 };

function matrix(r) {
  r.align();
  const m = { ...IDENTITY };
  if (r.ub(1)) { const n = r.ub(5); m.scaleX = r.fixed(n); m.scaleY = r.fixed(n); }
  if (r.ub(1)) { const n = r.ub(5); m.rotate0 = r.fixed(n); m.rotate1 = r.fixed(n); }
  const n = r.ub(5);
  m.tx = r.sb(n);
  m.ty = r.sb(n);
  r.align();
  return m;
}

function cxformWithAlpha(r) {
  r.align();
  const hasAdd = r.ub(1), hasMult = r.ub(1), n = r.ub(4);
  const c = { mult: [256, 256, 256, 256], add: [0, 0, 0, 0] };
  if (hasMult) c.mult = [r.sb(n), r.sb(n), r.sb(n), r.sb(n)];
  if (hasAdd) c.add = [r.sb(n), r.sb(n), r.sb(n), r.sb(n)];
  r.align();
  return c;
}

// Shape records up to and including the end record. Returns the edges as
// absolute segments in the shape's coordinates, and the path extent.
function shapeRecords(r, fillBits, lineBits, limits) {
  let x = 0, y = 0;
  const segments = [];
  let ended = false;
  while (!ended) {
    if (r.ub(1) === 0) {
      const newStyles = r.ub(1), lineStyle = r.ub(1), fill1 = r.ub(1), fill0 = r.ub(1), moveTo = r.ub(1);
      if (!newStyles && !lineStyle && !fill1 && !fill0 && !moveTo) { ended = true; break; }
      if (newStyles) r.fail('StateNewStyles in a shape that cannot carry new styles');
      if (moveTo) { const n = r.ub(5); x = r.sb(n); y = r.sb(n); }
      const checkIndex = (v, count, what) => {
        if (v > count) r.fail(`${what} index ${v} but only ${count} style(s)`);
      };
      if (fill0) checkIndex(r.ub(fillBits), limits.fills, 'fill style 0');
      if (fill1) checkIndex(r.ub(fillBits), limits.fills, 'fill style 1');
      if (lineStyle) checkIndex(r.ub(lineBits), limits.lines, 'line style');
    } else if (r.ub(1) === 1) {
      const n = r.ub(4) + 2;
      let dx = 0, dy = 0;
      if (r.ub(1)) { dx = r.sb(n); dy = r.sb(n); } else if (r.ub(1)) dy = r.sb(n); else dx = r.sb(n);
      segments.push({ x0: x, y0: y, x1: x + dx, y1: y + dy });
      x += dx; y += dy;
    } else {
      const n = r.ub(4) + 2;
      const cx = x + r.sb(n), cy = y + r.sb(n);
      const ax = cx + r.sb(n), ay = cy + r.sb(n);
      segments.push({ x0: x, y0: y, cx, cy, x1: ax, y1: ay });
      x = ax; y = ay;
    }
  }
  r.align();
  return segments;
}

// The exact extent of straight and quadratic segments.
export function segmentExtent(segments) {
  const e = { xMin: Infinity, xMax: -Infinity, yMin: Infinity, yMax: -Infinity };
  const add = (px, py) => {
    e.xMin = Math.min(e.xMin, px); e.xMax = Math.max(e.xMax, px);
    e.yMin = Math.min(e.yMin, py); e.yMax = Math.max(e.yMax, py);
  };
  for (const s of segments) {
    add(s.x0, s.y0); add(s.x1, s.y1);
    if (s.cx !== undefined) {
      for (const [p0, p1, p2] of [[s.x0, s.cx, s.x1], [s.y0, s.cy, s.y1]]) {
        const d = p0 - 2 * p1 + p2;
        if (d !== 0) {
          const t = (p0 - p1) / d;
          if (t > 0 && t < 1) {
            const at = (a, b, c) => (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c;
            add(at(s.x0, s.cx, s.x1), at(s.y0, s.cy, s.y1));
          }
        }
      }
    }
  }
  return segments.length ? e : null;
}

function styles(r) {
  let fills = r.u8();
  if (fills === 0xff) r.fail('extended fill style count is not allowed in DefineShape');
  const fillStyles = [];
  for (let i = 0; i < fills; i++) {
    const type = r.u8();
    if (type !== 0x00) r.fail(`fill style type 0x${type.toString(16)} (only solid fills expected)`);
    fillStyles.push(rgb(r));
  }
  const lines = r.u8();
  if (lines === 0xff) r.fail('extended line style count is not allowed in DefineShape');
  const lineStyles = [];
  for (let i = 0; i < lines; i++) lineStyles.push({ width: r.u16(), color: rgb(r) });
  return { fillStyles, lineStyles };
}

function actions(r) {
  const list = [];
  while (true) {
    const code = r.u8();
    if (code === TAG.End) return list;
    if (code >= 0x80) {
      const length = r.u16();
      const start = r.pos;
      if (code === 0x81) {
        if (length !== 2) r.fail(`GotoFrame with length ${length}`);
        list.push({ code, name: 'GotoFrame', frame: r.u16() });
      } else {
        r.string(length);
        list.push({ code, name: `0x${code.toString(16)}` });
      }
      if (r.pos !== start + length) r.fail('action length does not match its data');
    } else {
      list.push({ code, name: { 0x04: 'NextFrame', 0x05: 'PreviousFrame', 0x06: 'Play', 0x07: 'Stop' }[code] ?? `0x${code.toString(16)}` });
    }
  }
}

const BODY_READERS = {
  [TAG.SetBackgroundColor]: (r) => ({ color: rgb(r) }),
  [TAG.DefineShape]: (r) => {
    const id = r.u16();
    const bounds = rect(r);
    const { fillStyles, lineStyles } = styles(r);
    const fillBits = r.ub(4), lineBits = r.ub(4);
    const segments = shapeRecords(r, fillBits, lineBits, { fills: fillStyles.length, lines: lineStyles.length });
    return { id, bounds, fillStyles, lineStyles, segments, extent: segmentExtent(segments) };
  },
  [TAG.DefineFont]: (r) => {
    const id = r.u16();
    const tableStart = r.pos;
    // Players take the glyph count from the first offset, so a font needs
    // at least one glyph: a body of the id alone cannot be read.
    if (r.left() === 0) r.fail('a DefineFont without glyphs has no offset table to read the glyph count from');
    const first = r.u16();
    if (first % 2 || first === 0) r.fail(`first glyph offset ${first} is not a positive even number`);
    const count = first / 2;
    const offsets = [first];
    for (let i = 1; i < count; i++) offsets.push(r.u16());
    const glyphs = [];
    for (let i = 0; i < count; i++) {
      if (r.pos - tableStart !== offsets[i]) {
        r.fail(`glyph ${i} starts at table offset ${r.pos - tableStart}, the offset table says ${offsets[i]}`);
      }
      const fillBits = r.ub(4), lineBits = r.ub(4);
      const segments = shapeRecords(r, fillBits, lineBits, { fills: 1, lines: 0 });
      glyphs.push({ segments, extent: segmentExtent(segments) });
    }
    return { id, glyphs };
  },
  [TAG.DefineFontInfo]: (r) => {
    const fontId = r.u16();
    const name = r.string(r.u8());
    const flags = r.u8();
    if (flags & 0xc0) r.fail(`reserved font flags set (0x${flags.toString(16)})`);
    const wide = flags & 1;
    const codes = [];
    if (wide && r.left() % 2) r.fail('odd number of bytes for two-byte codes');
    while (r.left() > 0) codes.push(wide ? r.u16() : r.u8());
    return { fontId, name, flags, wide: !!wide, shiftJis: !!(flags & 0x10), codes };
  },
  [TAG.DefineText2]: (r) => {
    const id = r.u16();
    const bounds = rect(r);
    const m = matrix(r);
    const glyphBits = r.u8(), advanceBits = r.u8();
    const records = [];
    let style = { fontId: undefined, color: undefined, height: undefined, x: 0, y: 0 };
    while (true) {
      const flags = r.u8();
      if (flags === 0) break;
      if (!(flags & 0x80)) r.fail(`text record starting 0x${flags.toString(16)} has no style header`);
      if (flags & 0x70) r.fail(`reserved text style flags set (0x${flags.toString(16)})`);
      style = { ...style };
      if (flags & 0x08) style.fontId = r.u16();
      if (flags & 0x04) style.color = rgba(r);
      if (flags & 0x01) style.x = r.s16();
      if (flags & 0x02) style.y = r.s16();
      if (flags & 0x08) style.height = r.u16();
      const count = r.u8();
      const glyphs = [];
      for (let i = 0; i < count; i++) glyphs.push({ index: r.ub(glyphBits), advance: r.sb(advanceBits) });
      r.align();
      records.push({ ...style, hasX: !!(flags & 0x01), glyphs });
    }
    return { id, bounds, matrix: m, glyphBits, advanceBits, records };
  },
  [TAG.PlaceObject2]: (r) => {
    const flags = r.u8();
    if (flags & 0x80) r.fail('clip actions in a version 4 movie');
    const p = { move: !!(flags & 0x01), depth: r.u16() };
    if (flags & 0x02) p.characterId = r.u16();
    if (flags & 0x04) p.matrix = matrix(r);
    if (flags & 0x08) p.cxform = cxformWithAlpha(r);
    if (flags & 0x10) p.ratio = r.u16();
    if (flags & 0x20) p.name = r.cstring();
    if (flags & 0x40) p.clipDepth = r.u16();
    return p;
  },
  [TAG.RemoveObject2]: (r) => ({ depth: r.u16() }),
  [TAG.DoAction]: (r) => ({ actions: actions(r) }),
  [TAG.DefineButton2]: (r) => {
    const id = r.u16();
    const flags = r.u8();
    if (flags & 0xfe) r.fail(`reserved button flags set (0x${flags.toString(16)})`);
    const offsetPos = r.pos;
    const actionOffset = r.u16();
    const records = [];
    while (true) {
      const states = r.u8();
      if (states === 0) break;
      if (states & 0xf0) r.fail(`button record flags 0x${states.toString(16)} beyond the state bits`);
      records.push({ states, characterId: r.u16(), depth: r.u16(), matrix: matrix(r), cxform: cxformWithAlpha(r) });
    }
    const conditions = [];
    if (actionOffset !== 0) {
      if (offsetPos + actionOffset !== r.pos) {
        r.fail(`ActionOffset ${actionOffset} points to ${offsetPos + actionOffset}, the condition actions start at ${r.pos}`);
      }
      while (true) {
        const start = r.pos;
        const size = r.u16();
        const condition = r.u16();
        const list = actions(r);
        conditions.push({ condition, actions: list });
        if (size === 0) break;
        if (start + size !== r.pos) r.fail(`CondActionSize ${size} but the condition action took ${r.pos - start} bytes`);
      }
    }
    return { id, records, conditions };
  },
  [TAG.ShowFrame]: () => ({}),
};

const DEFINING = new Set([TAG.DefineShape, TAG.DefineFont, TAG.DefineText2, TAG.DefineButton2]);

// Walks a whole movie. Returns { header, tags, frames, characters } where
// frames[f] is the display list after the f-th ShowFrame (a Map of depth to
// { characterId, matrix, cxform }) and characters maps ids to bodies.
export function walkSwf(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const fault = (m) => { throw new SwfFault(m); };
  if (bytes.length < 21) fault(`file of ${bytes.length} bytes is shorter than an SWF header`);
  const signature = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
  if (signature !== 'FWS') fault(`signature ${JSON.stringify(signature)}, expected "FWS"`);
  const head = new Reader(bytes, 0, bytes.length, 'header');
  head.pos = 3;
  const version = head.u8();
  const fileLength = head.u32();
  if (fileLength !== bytes.length) fault(`header file length ${fileLength} but the file has ${bytes.length} bytes`);
  const frameRect = rect(head);
  const rateFraction = head.u8(), rate = head.u8();
  const frameCount = head.u16();
  if (frameRect.xMin !== 0 || frameRect.yMin !== 0) fault('frame rectangle does not start at 0, 0');
  if (frameRect.xMax < 0 || frameRect.yMax < 0) fault(`negative frame size ${frameRect.xMax} x ${frameRect.yMax}`);
  const header = {
    version, fileLength, frameRate: rate + rateFraction / 256, frameCount,
    width: frameRect.xMax / 20, height: frameRect.yMax / 20, frameRect,
  };

  const tags = [];
  const characters = new Map();
  const frames = [];
  let display = new Map();
  let pos = head.pos;
  let ended = false;
  while (pos < bytes.length) {
    const at = pos;
    if (pos + 2 > bytes.length) fault(`tag header at ${at} runs past the end of the file`);
    const codeAndLength = bytes[pos] | (bytes[pos + 1] << 8);
    pos += 2;
    const code = codeAndLength >> 6;
    let length = codeAndLength & 0x3f;
    if (length === 0x3f) {
      if (pos + 4 > bytes.length) fault(`long tag header at ${at} runs past the end of the file`);
      length = (bytes[pos] | (bytes[pos + 1] << 8) | (bytes[pos + 2] << 16)) + bytes[pos + 3] * 0x1000000;
      pos += 4;
    }
    const name = TAG_NAMES[code] ?? `tag ${code}`;
    if (pos + length > bytes.length) fault(`${name} at ${at}: body of ${length} bytes runs past the end of the file`);
    if (code === TAG.End) {
      if (length !== 0) fault(`End at ${at} has a body of ${length} bytes`);
      ended = true;
      pos += length;
      if (pos !== bytes.length) fault(`${bytes.length - pos} byte(s) after the End tag at ${at}`);
      break;
    }
    const readBody = BODY_READERS[code];
    if (!readBody) fault(`${name} at ${at}: a tag this writer never produces`);
    const r = new Reader(bytes, pos, pos + length, `${name} at ${at}`);
    const body = readBody(r);
    r.finish();
    pos += length;
    const tag = { code, name, offset: at, length, frame: frames.length, ...body };
    tags.push(tag);
    checkReferences(tag, characters, display, fault);
    if (DEFINING.has(code)) characters.set(tag.id, tag);
    if (code === TAG.PlaceObject2) {
      const old = display.get(tag.depth);
      display = new Map(display);
      display.set(tag.depth, {
        characterId: tag.characterId ?? old.characterId,
        matrix: tag.matrix ?? (tag.move ? old.matrix : IDENTITY),
        cxform: tag.cxform ?? (tag.move ? old.cxform : undefined),
      });
    } else if (code === TAG.RemoveObject2) {
      display = new Map(display);
      display.delete(tag.depth);
    } else if (code === TAG.ShowFrame) {
      frames.push(display);
    }
  }
  if (!ended) fault('no End tag: the file stops after its last tag');
  if (frames.length !== frameCount) fault(`header frame count ${frameCount} but ${frames.length} ShowFrame tag(s)`);

  secondOpinion(bytes, tags, header);
  return { header, tags, frames, characters };
}

function checkReferences(tag, characters, display, fault) {
  const where = `${tag.name} at ${tag.offset}`;
  const needs = (id, codes, what) => {
    const c = characters.get(id);
    if (!c) fault(`${where}: ${what} ${id} is not defined before it`);
    if (codes && !codes.includes(c.code)) fault(`${where}: ${what} ${id} is a ${c.name}`);
    return c;
  };
  if (DEFINING.has(tag.code) && characters.has(tag.id)) fault(`${where}: character id ${tag.id} defined twice`);
  if (DEFINING.has(tag.code) && tag.id === 0) fault(`${where}: character id 0`);
  switch (tag.code) {
    case TAG.DefineFontInfo: {
      const font = needs(tag.fontId, [10], 'font');
      if (font.info) fault(`${where}: font ${tag.fontId} already has a DefineFontInfo`);
      if (tag.codes.length !== font.glyphs.length) {
        fault(`${where}: ${tag.codes.length} code(s) for ${font.glyphs.length} glyph(s) of font ${tag.fontId}`);
      }
      if (new Set(tag.codes).size !== tag.codes.length) fault(`${where}: a character code appears twice`);
      font.info = tag;
      break;
    }
    case TAG.DefineText2:
      for (const record of tag.records) {
        if (record.fontId === undefined || record.height === undefined) fault(`${where}: glyphs before any font is chosen`);
        const font = needs(record.fontId, [10], 'font');
        for (const g of record.glyphs) {
          if (g.index >= font.glyphs.length) fault(`${where}: glyph index ${g.index} but font ${record.fontId} has ${font.glyphs.length}`);
          if (g.advance < 0) fault(`${where}: negative advance ${g.advance}`);
        }
      }
      break;
    case TAG.DefineButton2:
      for (const record of tag.records) needs(record.characterId, [2, 33], 'button state character');
      break;
    case TAG.PlaceObject2:
      if (tag.move && !display.has(tag.depth)) fault(`${where}: modifies depth ${tag.depth}, where nothing is placed`);
      if (!tag.move && display.has(tag.depth)) fault(`${where}: places at depth ${tag.depth}, which is taken`);
      if (!tag.move && tag.characterId === undefined) fault(`${where}: new placement without a character`);
      if (tag.characterId !== undefined) needs(tag.characterId, [2, 33, 34], 'character');
      if (tag.depth === 0) fault(`${where}: depth 0`);
      break;
    case TAG.RemoveObject2:
      if (!display.has(tag.depth)) fault(`${where}: removes depth ${tag.depth}, where nothing is placed`);
      break;
    default:
  }
}

// swf-parser must read the same tags without falling back to raw data.
function secondOpinion(bytes, tags, header) {
  let movie;
  try {
    movie = parseSwf(bytes);
  } catch (err) {
    throw new SwfFault(`swf-parser rejects the file: ${err.message}`);
  }
  if (movie.header.frameCount !== header.frameCount) {
    throw new SwfFault(`swf-parser reads frame count ${movie.header.frameCount}, expected ${header.frameCount}`);
  }
  if (movie.tags.length !== tags.length) {
    throw new SwfFault(`swf-parser reads ${movie.tags.length} tag(s), the walk ${tags.length}`);
  }
  movie.tags.forEach((t, i) => {
    if (t.type === 52 || t.type === 53) {
      throw new SwfFault(`swf-parser cannot read ${tags[i].name} at ${tags[i].offset}`);
    }
  });
}

// Where the glyphs of a DefineText2 are drawn, in twips of the text's own
// space: one entry per glyph with its pen position and its outline extent.
export function layOutText(text, characters) {
  const out = [];
  let x = 0;
  for (const record of text.records) {
    if (record.hasX) x = record.x;
    const font = characters.get(record.fontId);
    const scale = record.height / 1024;
    for (const g of record.glyphs) {
      const glyph = font.glyphs[g.index];
      const e = glyph.extent;
      out.push({
        index: g.index,
        code: font.info?.codes[g.index],
        flags: font.info?.flags,
        pen: x,
        y: record.y,
        advance: g.advance,
        extent: e && { xMin: x + e.xMin * scale, xMax: x + e.xMax * scale, yMin: record.y + e.yMin * scale, yMax: record.y + e.yMax * scale },
        color: record.color,
      });
      x += g.advance;
    }
  }
  return out;
}
