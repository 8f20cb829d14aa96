// Hand-written movies of the tags swfgen itself never writes: DefineShape2
// and DefineShape3 with alpha, gradients, line styles, curves and fills on
// both sides of an edge; DefineFont2/DefineFont3 with DefineText; PlaceObject
// and PlaceObject2 with colour transforms and clip depths; RemoveObject;
// DefineSprite; DefineButton2 with states; DoAction and FrameLabel. Built on
// the bit writer of handmade.mjs, field by field, so that a fault in a
// reader shows against bytes no other code produced.
import { deflateSync, inflateSync } from 'node:zlib';
import { Bits, rect, tag, widthFor } from './handmade.mjs';
import { TAG } from './tag-codes.mjs';

export { TAG } from './tag-codes.mjs';

// ---- basic records ----

const u16 = (v) => [v & 0xff, (v >> 8) & 0xff];
const fixed = (v) => Math.round(v * 65536);

// MATRIX: { sx, sy, r0, r1, tx, ty } (scale and rotate/skew as numbers,
// translation in twips); absent fields keep the identity's.
export function matrix(b, m = {}) {
  b.align();
  const { sx = 1, sy = 1, r0 = 0, r1 = 0, tx = 0, ty = 0 } = m;
  if (sx !== 1 || sy !== 1) {
    const n = widthFor(fixed(sx), fixed(sy));
    b.bits(1, 1).bits(n, 5).sbits(fixed(sx), n).sbits(fixed(sy), n);
  } else {
    b.bits(0, 1);
  }
  if (r0 !== 0 || r1 !== 0) {
    const n = widthFor(fixed(r0), fixed(r1));
    b.bits(1, 1).bits(n, 5).sbits(fixed(r0), n).sbits(fixed(r1), n);
  } else {
    b.bits(0, 1);
  }
  const n = tx || ty ? widthFor(tx, ty) : 0;
  b.bits(n, 5).sbits(tx, n).sbits(ty, n);
  return b.align();
}

// A rotation by degrees (clockwise on screen), scaled by s, at (tx, ty).
export function turned(degrees, s = 1, tx = 0, ty = 0) {
  const a = (degrees * Math.PI) / 180;
  return { sx: s * Math.cos(a), sy: s * Math.cos(a), r0: s * Math.sin(a), r1: -s * Math.sin(a), tx, ty };
}

// CXFORM (withAlpha false: PlaceObject's, three channels) or
// CXFORMWITHALPHA: { mult: [r, g, b, a] in 1/256, add: [r, g, b, a] }.
export function cxform(b, { mult, add } = {}, withAlpha = true) {
  b.align();
  const channels = withAlpha ? 4 : 3;
  const terms = [...(mult ?? []).slice(0, channels), ...(add ?? []).slice(0, channels)];
  const n = terms.length ? widthFor(...terms) : 0;
  b.bits(add ? 1 : 0, 1).bits(mult ? 1 : 0, 1).bits(n, 4);
  for (const v of terms) b.sbits(v, n);
  return b.align();
}

const colour = (b, [r, g, bl, a = 255], withAlpha) => (withAlpha ? b.u8(r, g, bl, a) : b.u8(r, g, bl));

// ---- shapes ----

// Fill styles: { solid: [r, g, b, a] }, or { linear | radial: stops, matrix }
// with stops [[ratio, [r, g, b, a]], ...] and the matrix that maps the
// gradient square (-16384..16384 twips) onto the shape.
// { focal: stops, focalPoint (-1..1), matrix } is DefineShape4's focal
// radial gradient; linearRgb: true interpolates in linear RGB.
// { bitmap: id, matrix, repeat, smooth } fills with a bitmap, its pixels a
// twip each before the matrix.
function fillStyle(b, style, withAlpha) {
  if (style.solid) return colour(b.u8(0x00), style.solid, withAlpha);
  if (style.bitmap) {
    b.u8(0x40 | (style.repeat ? 0 : 1) | (style.smooth ? 0 : 2)).u16(style.bitmap);
    return matrix(b, style.matrix);
  }
  const stops = style.linear ?? style.radial ?? style.focal;
  b.u8(style.linear ? 0x10 : style.radial ? 0x12 : 0x13);
  matrix(b, style.matrix);
  b.u8((style.linearRgb ? 0x10 : 0) | stops.length);
  for (const [ratio, c] of stops) colour(b.u8(ratio), c, withAlpha);
  if (style.focal) b.u16(Math.round(style.focalPoint * 256) & 0xffff);
  return b;
}

// LINESTYLE2 of DefineShape4: { width, colour | fill, startCap, endCap
// ('round', 'none', 'square'), join ('round', 'bevel', 'miter'), miter
// (the limit), noHScale, noVScale }.
const CAPS = { round: 0, none: 1, square: 2 };
const JOINS = { round: 0, bevel: 1, miter: 2 };
function lineStyle2(b, l) {
  const join = JOINS[l.join ?? 'round'];
  b.u16(l.width).bits(CAPS[l.startCap ?? 'round'], 2).bits(join, 2).bits(l.fill ? 1 : 0, 1)
    .bits(l.noHScale ? 1 : 0, 1).bits(l.noVScale ? 1 : 0, 1).bits(0, 1)
    .bits(0, 5).bits(0, 1).bits(CAPS[l.endCap ?? l.startCap ?? 'round'], 2);
  if (join === JOINS.miter) b.u16(Math.round(l.miter * 256));
  return l.fill ? fillStyle(b, l.fill, true) : colour(b, l.colour, true);
}

// The gradient matrix that spans the box [x0, y0, x1, y1]: the gradient
// square scaled to the box and centred on it.
export const gradientBox = ([x0, y0, x1, y1], degrees = 0) => {
  const s = Math.max(x1 - x0, y1 - y0) / 32768;
  return turned(degrees, s, (x0 + x1) / 2, (y0 + y1) / 2);
};

// Shape records from a list of steps, in twips:
//   ['move', x, y]  ['fill0', i]  ['fill1', i]  ['line', i]  (style changes,
//   several in a row make one record), ['edge', dx, dy], ['curve', cx, cy, ax, ay].
// Returns the points visited, for the bounds.
function shapeRecords(b, steps, fillBits, lineBits) {
  let x = 0, y = 0;
  const points = [];
  for (let i = 0; i < steps.length;) {
    const [kind] = steps[i];
    if (kind === 'edge') {
      const [, dx, dy] = steps[i++];
      const n = Math.max(2, widthFor(dx, dy));
      b.bits(1, 1).bits(1, 1).bits(n - 2, 4);
      if (dx && dy) b.bits(1, 1).sbits(dx, n).sbits(dy, n);
      else b.bits(0, 1).bits(dx ? 0 : 1, 1).sbits(dx || dy, n);
      x += dx; y += dy; points.push([x, y]);
      continue;
    }
    if (kind === 'curve') {
      const [, cx, cy, ax, ay] = steps[i++];
      const n = Math.max(2, widthFor(cx, cy, ax, ay));
      b.bits(1, 1).bits(0, 1).bits(n - 2, 4).sbits(cx, n).sbits(cy, n).sbits(ax, n).sbits(ay, n);
      points.push([x + cx, y + cy]);
      x += cx + ax; y += cy + ay; points.push([x, y]);
      continue;
    }
    // A run of style changes becomes one StyleChangeRecord.
    const change = {};
    while (i < steps.length && !['edge', 'curve'].includes(steps[i][0])) {
      const [k, ...v] = steps[i++];
      change[k] = v;
    }
    b.bits(0, 1).bits(0, 1).bits(change.line ? 1 : 0, 1).bits(change.fill1 ? 1 : 0, 1)
      .bits(change.fill0 ? 1 : 0, 1).bits(change.move ? 1 : 0, 1);
    if (change.move) {
      [x, y] = change.move;
      const n = widthFor(x, y);
      b.bits(n, 5).sbits(x, n).sbits(y, n);
      points.push([x, y]);
    }
    if (change.fill0) b.bits(change.fill0[0], fillBits);
    if (change.fill1) b.bits(change.fill1[0], fillBits);
    if (change.line) b.bits(change.line[0], lineBits);
  }
  b.bits(0, 6);
  return points;
}

const bitsFor = (count) => (count ? Math.ceil(Math.log2(count + 1)) : 0);

// DefineShape (code 2), DefineShape2 (22, RGB, more styles), DefineShape3
// (32, RGBA) or DefineShape4 (83, lines as lineStyle2 takes them):
// { fills, lines: [{ width, colour }], steps } in twips. The
// bounds are the points' box grown by half the widest line.
export function defineShape(code, id, { fills = [], lines = [], steps }) {
  const shape4 = code === TAG.DefineShape4;
  const withAlpha = code === TAG.DefineShape3 || shape4;
  const styles = new Bits();
  const writeLine = shape4 ? (l) => lineStyle2(styles, l) : (l) => colour(styles.u16(l.width), l.colour, withAlpha);
  for (const [list, write] of [[fills, (s) => fillStyle(styles, s, withAlpha)], [lines, writeLine]]) {
    if (list.length >= 255) styles.u8(0xff).u16(list.length);
    else styles.u8(list.length);
    list.forEach(write);
  }
  const fillBits = bitsFor(fills.length), lineBits = bitsFor(lines.length);
  const records = new Bits().bits(fillBits, 4).bits(lineBits, 4);
  const points = shapeRecords(records, steps, fillBits, lineBits);
  const pad = Math.max(0, ...lines.map((l) => l.width)) / 2;
  const xs = points.map((p) => p[0]), ys = points.map((p) => p[1]);
  const body = new Bits().u16(id);
  rect(body, Math.floor(Math.min(...xs) - pad), Math.ceil(Math.max(...xs) + pad),
    Math.floor(Math.min(...ys) - pad), Math.ceil(Math.max(...ys) + pad));
  // DefineShape4's edge bounds (without the lines), then its flags.
  if (shape4) {
    rect(body, Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys));
    body.u8(0x01);
  }
  return tag(code, body.raw(styles.done()).raw(records.done()).done());
}

// Steps of a closed rectangle, clockwise on screen, with the given styles
// set at its first corner.
export const rectangle = ([x0, y0, x1, y1], styleSteps) => [
  ['move', x0, y0], ...styleSteps,
  ['edge', x1 - x0, 0], ['edge', 0, y1 - y0], ['edge', x0 - x1, 0], ['edge', 0, y0 - y1],
];

// Steps of a circle of radius r around (cx, cy) from eight quadratic arcs.
export function circle(cx, cy, r, styleSteps) {
  const steps = [['move', Math.round(cx + r), cy], ...styleSteps];
  let [px, py] = [Math.round(cx + r), cy];
  for (let i = 1; i <= 8; i++) {
    const a0 = ((i - 1) * Math.PI) / 4, a1 = (i * Math.PI) / 4;
    const am = (a0 + a1) / 2, rc = r / Math.cos(Math.PI / 8);
    const c = [Math.round(cx + rc * Math.cos(am)), Math.round(cy + rc * Math.sin(am))];
    const e = [Math.round(cx + r * Math.cos(a1)), Math.round(cy + r * Math.sin(a1))];
    steps.push(['curve', c[0] - px, c[1] - py, e[0] - c[0], e[1] - c[1]]);
    [px, py] = e;
  }
  return steps;
}

// DefineBitsLossless2 (code 36): width x height pixels of [r, g, b, a],
// row by row, as premultiplied ARGB.
export function defineBitsLossless2(id, width, height, pixels) {
  const argb = pixels.flatMap(([r, g, bl, a]) => [a, Math.round((r * a) / 255), Math.round((g * a) / 255), Math.round((bl * a) / 255)]);
  return tag(TAG.DefineBitsLossless2, [...u16(id), 5, ...u16(width), ...u16(height), ...deflateSync(Buffer.from(argb))]);
}

// ---- display list ----

// PlaceObject (code 4): character, depth, matrix and an optional CXFORM
// without alpha.
export function placeObject(id, depth, m, cx) {
  const b = new Bits().u16(id).u16(depth);
  matrix(b, m);
  if (cx) cxform(b, cx, false);
  return tag(TAG.PlaceObject, b.done());
}

// PlaceObject2 of any form: { move, id, matrix, cxform, ratio, name, clipDepth }.
export function placeObject2(depth, o = {}) {
  const flags = (o.clipDepth !== undefined ? 0x40 : 0) | (o.name !== undefined ? 0x20 : 0) |
    (o.ratio !== undefined ? 0x10 : 0) | (o.cxform ? 0x08 : 0) | (o.matrix ? 0x04 : 0) |
    (o.id !== undefined ? 0x02 : 0) | (o.move ? 0x01 : 0);
  const b = new Bits().u8(flags).u16(depth);
  if (o.id !== undefined) b.u16(o.id);
  if (o.matrix) matrix(b, o.matrix);
  if (o.cxform) cxform(b, o.cxform, true);
  if (o.ratio !== undefined) b.u16(o.ratio);
  if (o.name !== undefined) b.raw([...Buffer.from(o.name, 'latin1'), 0]);
  if (o.clipDepth !== undefined) b.u16(o.clipDepth);
  return tag(TAG.PlaceObject2, b.done());
}

export const removeObject = (id, depth) => tag(TAG.RemoveObject, [...u16(id), ...u16(depth)]);
export const frameLabel = (name) => tag(TAG.FrameLabel, [...Buffer.from(name, 'latin1'), 0]);

// ---- actions ----

export const ACTIONS = {
  nextFrame: [0x04], previousFrame: [0x05], play: [0x06], stop: [0x07],
  gotoFrame: (frame) => [0x81, 2, 0, ...u16(frame)],
  getUrl: (url, target) => [0x83, ...u16(url.length + target.length + 2), ...Buffer.from(`${url}\0${target}\0`, 'latin1')],
};
export const doAction = (...actions) => tag(TAG.DoAction, [...actions.flat(), 0]);

// ---- sprites and buttons ----

// DefineSprite of its own control tags; the frame count is that of their
// ShowFrames, and its End tag is added.
export function defineSprite(id, tags) {
  const frames = tags.filter((t) => t[0] === 0x40 && t[1] === 0x00).length;
  return tag(TAG.DefineSprite, [...u16(id), ...u16(frames), ...tags.flat(), 0, 0]);
}

const BUTTON_STATES = { up: 0x01, over: 0x02, down: 0x04, hit: 0x08 };
// DefineButton2: records [{ states: ['up', 'hit'], id, depth, matrix, cxform }]
// and the actions run on release (OverDownToOverUp).
export function defineButton2(id, records, releaseActions) {
  const b = new Bits().u16(id).u8(0);
  const list = new Bits();
  for (const r of records) {
    list.u8(r.states.reduce((f, s) => f | BUTTON_STATES[s], 0)).u16(r.id).u16(r.depth);
    matrix(list, r.matrix);
    cxform(list, r.cxform, true);
  }
  list.u8(0);
  const recordBytes = list.done();
  b.u16(2 + recordBytes.length).raw(recordBytes);
  b.u16(0).u8(0x08, 0x00).raw([...releaseActions.flat(), 0]);
  return tag(TAG.DefineButton2, b.done());
}

// ---- fonts and text ----

// A glyph as shape records: steps in font units filled with fill style 1 on
// their left (the font's own convention).
function glyphShape(steps) {
  const b = new Bits().bits(1, 4).bits(0, 4);
  shapeRecords(b, steps, 1, 0);
  return b.done();
}

// DefineFont2 (em square 1024) or DefineFont3 (20480): { name, glyphs: [{ code,
// steps, advance }] } with steps, advances and bounds in font units.
export function defineFont(code, id, { name, glyphs, ascent, descent }) {
  const shapes = glyphs.map((g) => glyphShape(g.steps));
  const offsets = [];
  let at = (glyphs.length + 1) * 2;
  for (const s of shapes) { offsets.push(at); at += s.length; }
  const b = new Bits().u16(id).u8(0x80 | 0x04).u8(1).u8(name.length).raw([...Buffer.from(name, 'latin1')]);
  b.u16(glyphs.length);
  for (const o of offsets) b.u16(o);
  b.u16(at);
  for (const s of shapes) b.raw(s);
  for (const g of glyphs) b.u16(g.code);
  b.u16(ascent).u16(descent).u16(0);
  for (const g of glyphs) b.u16(g.advance);
  for (const g of glyphs) {
    const xs = g.steps.filter((s) => s[0] === 'move').map((s) => s[1]);
    rect(b, Math.min(0, ...xs), g.advance, -ascent, descent);
  }
  b.u16(0);
  return tag(code, b.done());
}

// DefineText (code 11, RGB) or DefineText2 (33, RGBA) of runs [{ font,
// height, colour, x, y, glyphs: [[index, advance], ...] }] in twips; the
// bounds are given, as authoring tools compute them from the outlines.
export function defineText(code, id, bounds, m, runs) {
  const withAlpha = code === TAG.DefineText2;
  const all = runs.flatMap((r) => r.glyphs);
  const glyphBits = bitsFor(Math.max(...all.map((g) => g[0]))) || 1;
  const advanceBits = widthFor(...all.map((g) => g[1]));
  const b = new Bits().u16(id);
  rect(b, bounds[0], bounds[2], bounds[1], bounds[3]);
  matrix(b, m);
  b.u8(glyphBits, advanceBits);
  for (const r of runs) {
    b.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(r.font);
    colour(b, r.colour, withAlpha);
    b.u16(r.x & 0xffff).u16(r.y & 0xffff).u16(r.height).u8(r.glyphs.length);
    for (const [index, advance] of r.glyphs) b.bits(index, glyphBits).sbits(advance, advanceBits);
    b.align();
  }
  b.u8(0);
  return tag(code, b.done());
}

// ---- whole files ----

// A movie of the tags with its header: size in pixels, frame rate and
// version as given; the frame count is that of the ShowFrames.
export function swf({ width, height, rate = 12, version = 4 }, tags) {
  const frames = tags.filter((t) => t[0] === 0x40 && t[1] === 0x00).length;
  const head = new Bits().u8(0x46, 0x57, 0x53, version).u32(0);
  rect(head, 0, width * 20, 0, height * 20);
  head.u8(Math.round((rate % 1) * 256), Math.floor(rate)).u16(frames);
  const bytes = [...head.done(), ...tags.flat(), 0, 0];
  const n = bytes.length;
  bytes.splice(4, 4, n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff, n >>> 24);
  return Uint8Array.from(bytes);
}

// The same movie compressed: CWS, version at least 6, the length still the
// uncompressed one.
export function compressed(fws) {
  const head = Buffer.from(fws.subarray(0, 8));
  head.write('CWS', 0, 'latin1');
  head[3] = Math.max(6, head[3]);
  return Uint8Array.from(Buffer.concat([head, deflateSync(fws.subarray(8))]));
}

// The tags of a movie (FWS or CWS) after its header, each as { code, at,
// bytes } (bytes with the tag header; at in the uncompressed file), for
// reading a field or deriving one movie from another.
export function tagsOf(movie) {
  const fws = movie[0] === 0x43 ? Uint8Array.from([...movie.subarray(0, 8), ...inflateSync(movie.subarray(8))]) : movie;
  const nbits = fws[8] >> 3;
  let at = 8 + Math.ceil((5 + 4 * nbits) / 8) + 4;
  const out = [];
  while (at + 2 <= fws.length) {
    const h = fws[at] | (fws[at + 1] << 8);
    let length = h & 0x3f, head = 2;
    if (length === 0x3f) { length = fws[at + 2] | (fws[at + 3] << 8) | (fws[at + 4] << 16) | (fws[at + 5] << 24); head = 6; }
    out.push({ code: h >> 6, at, bytes: [...fws.subarray(at, at + head + length)] });
    if (h >> 6 === 0) break;
    at += head + length;
  }
  return out;
}
