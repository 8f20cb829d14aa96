// The comparison itself, before it judges an exporter: Ruffle against
// Ruffle, and against SVG files written here by hand from what the movie
// says, must pass; the same SVGs with one fault each must fail.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as H from './handmade.mjs';
import { PASS, Renderer, backgroundOf, describeFigures, figures, judge, passes } from './compare.mjs';
import { hex, makeMovie } from './harness.mjs';
import { walkSwf } from './swf-walk.mjs';

const RECT_MOVIE = H.movie(200, 100, [
  H.background(0x12, 0x34, 0x56), H.rectangleShape(1, [400, 200, 1000, 800], [255, 0, 0]), H.place(1, 1), H.showFrame(),
]);
const svgOf = (width, height, scale, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${width * scale}" height="${height * scale}" viewBox="0 0 ${width} ${height}">${body}</svg>`;
const rectSvg = (scale, paper = '#123456') => svgOf(200, 100, scale, `<rect width="200" height="100" fill="${paper}"/><rect x="20" y="10" width="30" height="30" fill="#ff0000"/>`);

// The text of a swfgen text movie as an SVG path, straight from its glyph
// outlines, advances and placement (twips to pixels, curves kept): what an
// exact export of it looks like. shift moves it; skip leaves glyphs out.
function textSvg(walk, scale, { shift = 0, skip = [], colour } = {}) {
  const [entry] = walk.frames[0].values();
  const text = walk.characters.get(entry.characterId);
  const m = entry.matrix;
  let d = '', x = 0, fill = '';
  for (const record of text.records) {
    if (record.hasX) x = record.x;
    const font = walk.characters.get(record.fontId);
    const k = record.height / 1024;
    fill = colour ?? hex([record.color.r, record.color.g, record.color.b]);
    for (const g of record.glyphs) {
      const at = (gx, gy) => `${(m.tx + x + gx * k) / 20 + shift} ${(m.ty + record.y + gy * k) / 20}`;
      let pen = null;
      if (!skip.includes(g.index)) {
        for (const s of font.glyphs[g.index].segments) {
          if (!pen || pen[0] !== s.x0 || pen[1] !== s.y0) d += `M${at(s.x0, s.y0)}`;
          d += s.cx === undefined ? `L${at(s.x1, s.y1)}` : `Q${at(s.cx, s.cy)} ${at(s.x1, s.y1)}`;
          pen = [s.x1, s.y1];
        }
      }
      x += g.advance;
    }
  }
  const paper = hex(backgroundOf(walk.bytes));
  const { width, height } = walk.header;
  return svgOf(width, height, scale, `<rect width="${width}" height="${height}" fill="${paper}"/><path fill="${fill}" fill-rule="evenodd" d="${d}"/>`);
}

let renderer;
before(async () => { renderer = await Renderer.open(); });
after(async () => { await renderer?.close(); });

describe('figures', () => {
  const image = (width, height, paint) => {
    const data = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set([...paint(x, y), 255], (y * width + x) * 4);
    return { width, height, data };
  };
  const white = [255, 255, 255];
  test('a table of pictures: IoU of the ink and the mean difference', () => {
    const square = (x0) => image(10, 10, (x, y) => (x >= x0 && x < x0 + 4 && y >= 2 && y < 6 ? [0, 0, 0] : white));
    const cases = [
      ['the same picture', square(2), square(2), { iou: 1, meanDifference: 0 }],
      ['ink moved by one pixel: 12 of 20 pixels shared', square(2), square(3), { iou: 12 / 20, meanDifference: (8 * 255 * 3) / 300 }],
      ['no ink on either', image(4, 4, () => white), image(4, 4, () => white), { iou: 1, meanDifference: 0 }],
      ['a faint fringe below the ink threshold', square(2), image(10, 10, (x, y) => (x >= 2 && x < 6 && y >= 2 && y < 6 ? [0, 0, 0] : [240, 255, 255])), { iou: 1, meanDifference: (84 * 15) / 300 }],
    ];
    for (const [name, a, b, expected] of cases) {
      const f = figures(a, b, white);
      assert.ok(Math.abs(f.iou - expected.iou) < 1e-9 && Math.abs(f.meanDifference - expected.meanDifference) < 1e-9,
        `${name}: ${describeFigures(f)}, expected ${describeFigures(expected)}`);
    }
    assert.throws(() => figures(image(2, 2, () => white), image(3, 2, () => white), white), /differ in size/);
  });
});

describe('Ruffle against hand-written SVG', () => {
  for (const scale of [1, 2]) {
    test(`a rectangle on a coloured stage at scale ${scale}: exact`, async () => {
      const { frames } = await renderer.movieFrames(RECT_MOVIE, { scale });
      const svg = await renderer.svgPixels(rectSvg(scale), 200 * scale, 100 * scale);
      const f = figures(frames.get(1), svg, backgroundOf(RECT_MOVIE));
      assert.equal(f.iou, 1, describeFigures(f));
      assert.ok(f.meanDifference < 0.05, describeFigures(f));
      // The background alone 8 levels off in one channel fails on the mean.
      const off = figures(frames.get(1), await renderer.svgPixels(rectSvg(scale, '#1a3456'), 200 * scale, 100 * scale), backgroundOf(RECT_MOVIE));
      assert.ok(!passes(off) && off.iou === 1, describeFigures(off));
    });
  }

  test('Ruffle against itself: a second load draws the same pixels', async () => {
    const bytes = await makeMovie('compare-self.swf', 'moving', ['Self', '--length=6', '--delay=1', '--size=30']);
    const first = await renderer.movieFrames(bytes, { scale: 2 });
    const second = await renderer.movieFrames(bytes, { scale: 2 });
    for (const [frame, img] of first.frames) {
      const f = figures(img, second.frames.get(frame), backgroundOf(bytes));
      assert.deepEqual([f.iou, f.meanDifference], [1, 0], `frame ${frame}: ${describeFigures(f)}`);
    }
  });

  // Titles drawn exactly: Ruffle's 4-sample anti-aliasing and Chromium's
  // place their samples differently, so an exact SVG of small text misses
  // the pass figures at scale 1 (the row's last column lists the scales at
  // which it reaches them); the figures are printed as the floor that no
  // exporter can go below. Against the aliased edges of quality low, and
  // with a one-pixel shift or a glyph left out, the same SVG falls short.
  const TITLES = [
    ['IPAGothic 56 px', ['こんにちは世界', '--font=IPAGothic', '--size=56', '--color=#ffffff', '--bgcolor=#202020'], [1, 2]],
    ['Liberation Sans 40 px', ['Quick brown fox', '--font=Liberation Sans', '--size=40', '--color=#0000ff'], []],
    ['DejaVu Sans 12 px', ['small print, 12 px', '--font=DejaVu Sans', '--size=12'], []],
  ];
  for (const [name, args, exactPasses] of TITLES) {
    test(`an exact SVG of a ${name} title; shifted, without a glyph or at quality low it fails`, async () => {
      const bytes = await makeMovie(`compare-${name.replace(/\W+/g, '-')}.swf`, 'text', args);
      const walk = { ...walkSwf(bytes), bytes };
      const paper = backgroundOf(bytes);
      const { width, height } = walk.header;
      const seen = [];
      for (const scale of [1, 2]) {
        const player = (await renderer.movieFrames(bytes, { scale })).frames.get(1);
        const svg = (options) => renderer.svgPixels(textSvg(walk, scale, options), width * scale, height * scale);
        const exact = judge(`${name} exact at scale ${scale}`, player, await svg(), paper);
        if (exactPasses.includes(scale)) assert.ok(exact.ok, exact.message);
        seen.push(`exact at scale ${scale}: ${describeFigures(exact)}`);
        for (const [fault, options] of [['shifted by one pixel', { shift: 1 }], ['without its first glyph', { skip: [0] }]]) {
          const f = figures(player, await svg(options), paper);
          assert.ok(!passes(f) && f.iou < exact.iou, `scale ${scale}, ${fault}: ${describeFigures(f)}, exact ${describeFigures(exact)}`);
        }
      }
      const low = (await renderer.movieFrames(bytes, { scale: 1, quality: 'low' })).frames.get(1);
      const f = figures(low, await renderer.svgPixels(textSvg(walk, 1), width, height), paper);
      assert.ok(f.iou < PASS.iou, `against quality low: ${describeFigures(f)}`);
      seen.push(`against quality low: ${describeFigures(f)}`);
      console.log(`${name}: ${seen.join('; ')}`);
    });
  }
});
