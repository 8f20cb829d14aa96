// Hand-written movies for checking the renderer itself, independent of the
// C++ writer: just enough of the SWF format to set a background, define
// filled rectangles and buttons, place them and show frames.
import { TAG } from './tag-codes.mjs';

export class Bits {
  constructor() { this.bytes = []; this.acc = 0; this.n = 0; }
  bits(value, width) {
    for (let i = width - 1; i >= 0; i--) {
      this.acc = (this.acc << 1) | (Math.floor(value / 2 ** i) & 1);
      if (++this.n === 8) { this.bytes.push(this.acc); this.acc = 0; this.n = 0; }
    }
    return this;
  }
  sbits(value, width) { return this.bits(value < 0 ? value + 2 ** width : value, width); }
  align() { if (this.n) this.bits(0, 8 - this.n); return this; }
  u8(...vs) { this.align(); this.bytes.push(...vs.map((v) => v & 0xff)); return this; }
  u16(v) { return this.u8(v, v >> 8); }
  u32(v) { return this.u8(v, v >> 8, v >> 16, v >>> 24); }
  raw(bytes) { this.align(); this.bytes.push(...bytes); return this; }
  done() { this.align(); return this.bytes; }
}

export const widthFor = (...vs) => {
  const m = Math.max(0, ...vs.map(Math.abs));
  let n = 1;
  while (2 ** (n - 1) <= m) n++;
  return n;
};

export function rect(b, x0, x1, y0, y1) {
  const n = widthFor(x0, x1, y0, y1);
  b.bits(n, 5).sbits(x0, n).sbits(x1, n).sbits(y0, n).sbits(y1, n).align();
}

export function tag(code, body = []) {
  const b = new Bits();
  if (body.length < 63) b.u16((code << 6) | body.length);
  else b.u16((code << 6) | 63).u32(body.length);
  return b.raw(body).done();
}

export const showFrame = () => tag(TAG.ShowFrame);
export const background = (r, g, bl) => tag(TAG.SetBackgroundColor, [r, g, bl]);

// DefineShape (code 2) of one solid rectangle in twips, drawn with fill
// style 1 on its left side (clockwise on screen with y downwards).
export function rectangleShape(id, [x0, y0, x1, y1], [r, g, bl]) {
  const b = new Bits().u16(id);
  rect(b, x0, x1, y0, y1);
  b.u8(1, 0x00, r, g, bl); // one solid fill
  b.u8(0); // no line styles
  b.bits(1, 4).bits(0, 4); // fill index width 1, line index width 0
  // style change: moveTo + fillStyle1
  const mn = widthFor(x0, y0);
  b.bits(0, 1).bits(0, 1).bits(0, 1).bits(1, 1).bits(0, 1).bits(1, 1);
  b.bits(mn, 5).sbits(x0, mn).sbits(y0, mn).bits(1, 1);
  const edge = (dx, dy) => {
    const n = widthFor(dx, dy);
    b.bits(1, 1).bits(1, 1).bits(n - 2, 4).bits(0, 1).bits(dy !== 0 ? 1 : 0, 1).sbits(dx !== 0 ? dx : dy, n);
  };
  edge(x1 - x0, 0); edge(0, y1 - y0); edge(x0 - x1, 0); edge(0, y0 - y1);
  b.bits(0, 6); // end of shape
  return tag(TAG.DefineShape, b.done());
}

// PlaceObject2, new placement with a translate-only matrix.
export function place(depth, id, tx = 0, ty = 0) {
  const b = new Bits().u8(0x06).u16(depth).u16(id);
  if (tx || ty) {
    const n = widthFor(tx, ty);
    b.bits(0, 1).bits(0, 1).bits(n, 5).sbits(tx, n).sbits(ty, n);
  } else {
    b.bits(0, 1).bits(0, 1).bits(0, 5);
  }
  return tag(TAG.PlaceObject2, b.done());
}

export const removeObject2 = (depth) => tag(TAG.RemoveObject2, [depth & 0xff, depth >> 8]);
export const doActionStop = () => tag(TAG.DoAction, [0x07, 0x00]);

// DefineButton2 whose four states show one shape; on release it runs
// NextFrame (0x04), or GotoFrame(frame) when gotoFrame is given.
export function button(id, shapeId, gotoFrame) {
  const record = [0x0f, shapeId & 0xff, shapeId >> 8, 1, 0, 0x00, 0x00];
  const actions = gotoFrame === undefined ? [0x04] : [0x81, 2, 0, gotoFrame & 0xff, gotoFrame >> 8];
  const cond = [0, 0, 0x08, 0x00, ...actions, 0x00]; // last condition: OverDownToOverUp
  const body = [id & 0xff, id >> 8, 0, ...[]];
  const recs = [...record, 0x00];
  const offset = 2 + recs.length;
  body.push(offset & 0xff, offset >> 8, ...recs, ...cond);
  return tag(TAG.DefineButton2, body);
}

// A whole movie: header (frame count from the ShowFrames), tags, End.
export function movie(widthPx, heightPx, tags) {
  const frames = tags.filter((t) => t[0] === 0x40 && t[1] === 0x00).length;
  const head = new Bits().u8(0x46, 0x57, 0x53, 4).u32(0);
  rect(head, 0, widthPx * 20, 0, heightPx * 20);
  head.u8(0, 12).u16(frames);
  const bytes = [...head.done(), ...tags.flat(), 0, 0];
  const len = bytes.length;
  bytes[4] = len & 0xff; bytes[5] = (len >> 8) & 0xff; bytes[6] = (len >> 16) & 0xff; bytes[7] = len >>> 24;
  return Uint8Array.from(bytes);
}

// The smallest movie with a frame: the 25-byte example (2000 x 1000 twips).
export const ONE_FRAME_MOVIE = Uint8Array.from([
  0x46, 0x57, 0x53, 0x04, 0x19, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x3e, 0x80, 0x00, 0x00,
  0x1f, 0x40, 0x00, 0x0c, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00,
]);
