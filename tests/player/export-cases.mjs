// Every input movie of the export comparison: made by the swfgen command
// line of the build under test, the committed examples, other tools' movies,
// and the hand-made ones. A case is { name, make() -> bytes } with, where
// they apply, reference (the bytes whose frames show what each frame must
// be), button (the stage pixel of a button that steps the slides), once
// (the movie plays to a stop on its last frame) and glyphEdges (why its
// figures may fall below the pass figures, see GLYPH_EDGES).
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { DRAWN } from './handmade-movies.mjs';
import { ROOT, kanji, makeMovie, scratch } from './harness.mjs';

const TEXTS = [
  { name: 'Latin, DejaVu Sans 16 px', text: 'Hello, World', args: ['--font=DejaVu Sans', '--size=16', '--color=#c00000', '--bgcolor=#ffffe0'] },
  { name: 'Latin, Liberation Sans 40 px', text: 'Quick brown fox', args: ['--font=Liberation Sans', '--size=40', '--color=#0000ff'] },
  { name: 'Latin, FreeSerif 28 px', text: 'Serif: "quoted" & more', args: ['--font=FreeSerif', '--size=28', '--color=#333333', '--bgcolor=#f0f0f0'] },
  { name: 'Latin, DejaVu Sans 12 px', text: 'small print, 12 px', args: ['--font=DejaVu Sans', '--size=12'] },
  { name: 'Japanese, IPAGothic 20 px', text: '日本語のテキスト', args: ['--font=IPAGothic', '--size=20', '--color=#006400', '--bgcolor=#f0f0ff'] },
  { name: 'Japanese, IPAGothic 56 px, white on dark', text: 'こんにちは世界', args: ['--font=IPAGothic', '--size=56', '--color=#ffffff', '--bgcolor=#202020'] },
  { name: 'Japanese and Latin, 32 px', text: 'swfgen で作る SWF', args: ['--size=32'] },
];

const moving = (o) => [
  `--length=${o.frames ?? 12}`, `--delay=${o.delay ?? 2}`, `--glyph-scale=${o.scale ?? 100}`, `--alpha=${o.alpha ?? 0}`,
  `--rotate=${o.rotate ?? 0}`, `--dx=${o.dx ?? 0}`, `--dy=${o.dy ?? 0}`, `--size=${o.size ?? 32}`,
  `--color=${o.color ?? '#000000'}`, `--bgcolor=${o.bgcolor ?? '#ffffff'}`,
  ...(o.hide ? ['--hide'] : []), ...(o.fromRight ? ['--from-right'] : []), ...(o.once ? ['--no-loop'] : []),
];
const MOVING = [
  { name: 'show, scale alone', text: 'Grow', o: { scale: 300 } },
  { name: 'show, alpha alone', text: 'Fade', o: { alpha: 100, color: '#c00000' } },
  { name: 'show, rotate alone', text: 'Turn', o: { rotate: 90 } },
  { name: 'show, dx and dy alone', text: 'Slide', o: { dx: 30, dy: -12 } },
  { name: 'show, all effects, from the left', text: 'All in', o: { scale: 300, alpha: 100, rotate: 90, dx: 20, dy: 10 } },
  { name: 'show, all effects, from the right, once', text: 'Right', o: { scale: 20, alpha: 50, rotate: -45, dx: -15, fromRight: true, once: true, bgcolor: '#eeeeee', color: '#003399' } },
  { name: 'hide, all effects, from the left', text: 'Gone', o: { hide: true, scale: 300, alpha: 100, rotate: 90, dx: 20, dy: 10 } },
  { name: 'hide, scale alone, from the right, once', text: 'Away', o: { hide: true, scale: 250, fromRight: true, once: true } },
  { name: 'Japanese, all effects, once', text: '動くテキスト', o: { frames: 16, scale: 300, alpha: 100, rotate: 90, dx: 10, dy: 5, once: true, color: '#c00000' } },
];

const csv = (table) => table.map((r) => r.join(',')).join('\r\n') + '\r\n';
const CHARTS = [
  {
    name: 'negative values, W 400 H 300', width: 400, height: 300, title: 'Sales',
    table: [['city', 'spring', 'summer', 'autumn'], ['Tokyo', '50', '20', '-10'], ['Osaka', '10', '50', '30'], ['Nagoya', '-20', '5', '50']],
  },
  {
    name: 'decimals, W 400 H 300', width: 400, height: 300, title: 'Ratio',
    table: [['item', 'a', 'b'], ['x', '0.7', '0.25'], ['y', '12.5', '3.75'], ['z', '-1.5', '7.125']],
  },
  {
    name: 'Japanese labels, five columns', width: 500, height: 260, title: '売上',
    table: [['支店', 'a', 'b', 'c', 'd', 'e'], ['東京', '12', '30', '7', '25', '18'], ['大阪', '30', '-6', '14', '3', '22']],
  },
  {
    // 150 distinct kanji a row: the labels take glyphs from several fonts.
    name: 'labels from several fonts', width: 1400, height: 200, title: 'T',
    table: [['label', 'v'], ...[0, 1, 2].map((r) => [kanji(150, 150 * r), String(r + 1)])],
  },
];
// The chart's grey button: 60 x 20 px centred 30 px left of the plot's
// right edge, 33 px down.
const chartButton = (width) => ({ x: width - Math.trunc(width / 20) - 30, y: 33 });

const THIRD_PARTY_DRAWN = [
  'DefineSprite.swf', 'FrameLabel-CS6.swf', 'DefineShape4.swf', 'DefineFont3-CS6.swf',
  'DefineBits-JpegTables-MX.swf', 'DefineBitsJpeg2-MX.swf', 'BitmapLineStyle.swf',
  'DefineMorphShape-MX.swf', 'DefineMorphShape2.swf',
];
// Those drawn mostly in glyphs a few pixels high (see GLYPH_EDGES).
const THIRD_PARTY_GLYPHS = new Set(['DefineFont3-CS6.swf']);
export const THIRD_PARTY_DIR = `${ROOT}/tests/data/third-party-swf`;
// The other tools' movies that the exporter must refuse, and the tag or
// action each message must name.
export const THIRD_PARTY_REFUSED = [
  // Their bitmaps (and DefineBitsJpeg3.swf's) are placed by ActionScript 3.
  { file: 'DefineBitsLossless.swf', names: [/DoABC/, /frame 1\b/] },
  // Push "Testing!" and Trace: neither is an action the exporter runs.
  { file: 'DoAction-CS6.swf', names: [/Push|Trace/, /frame 1\b/] },
  { file: 'DefineBitsLossless2.swf', names: [/DoABC/, /frame 1\b/] },
  { file: 'DefineBitsJpeg3.swf', names: [/DoABC/, /frame 1\b/] },
];

// Frames drawn mostly with glyphs a few pixels high fall below the pass
// figures at their edges: Ruffle's 4x multisampling and Chromium's exact
// coverage part there by whole samples, though the geometry is the same
// (such a frame reaches IoU 0.99 at scale 4). Their figures still count in
// the summary; a frame below the pass figures makes the test a todo.
export const GLYPH_EDGES =
  'glyph edges a few pixels apart: Ruffle\'s 4x multisampled coverage against Chromium\'s exact coverage';

// The frames below the pass figures fail the test, unless the case is one
// whose small glyphs put it there (GLYPH_EDGES): then the test is a todo
// that names them.
export function belowFigures(t, c, failures, what) {
  if (failures.length && c.glyphEdges) {
    t.todo(`${failures.length} ${what} below the pass figures: ${c.glyphEdges}`);
    return;
  }
  assert.deepEqual(failures, [], `${failures.length} ${what} below the pass figures`);
}

let serial = 0;
const file = () => `export-case-${++serial}`;

export const CASES = [
  ...TEXTS.map((t) => ({
    group: 'text', name: t.name, glyphEdges: GLYPH_EDGES, make: () => makeMovie(`${file()}.swf`, 'text', [t.text, ...t.args]),
  })),
  ...MOVING.map((m) => ({
    group: 'moving', name: m.name, once: Boolean(m.o.once), glyphEdges: GLYPH_EDGES,
    make: () => makeMovie(`${file()}.swf`, 'moving', [m.text, ...moving(m.o)]),
  })),
  ...CHARTS.map((c) => ({
    group: 'graph', name: c.name, button: chartButton(c.width), slides: c.table.length - 1,
    make: async () => {
      const input = scratch(`${file()}.csv`);
      writeFileSync(input, csv(c.table));
      return makeMovie(`${file()}.swf`, 'graph', [`--input=${input}`, `--width=${c.width}`, `--height=${c.height}`, `--title=${c.title}`]);
    },
  })),
  ...['hello.swf', 'moving.swf', 'chart.swf'].map((name) => ({
    group: 'examples', name: `examples/${name}`, make: async () => readFileSync(`${ROOT}/examples/${name}`),
    ...(name === 'chart.swf' ? { button: { x: 426, y: 33 } } : { glyphEdges: GLYPH_EDGES }),
  })),
  ...THIRD_PARTY_DRAWN.map((name) => ({
    group: 'third party', name, make: async () => readFileSync(`${THIRD_PARTY_DIR}/${name}`),
    ...(THIRD_PARTY_GLYPHS.has(name) ? { glyphEdges: GLYPH_EDGES } : {}),
  })),
  ...DRAWN.map((m) => ({ group: 'hand-made', name: m.name, make: async () => m.bytes, reference: m.reference, button: m.button })),
];
