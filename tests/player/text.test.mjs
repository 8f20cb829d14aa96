// One line of text (swfgen text) as Ruffle draws it: the background fills
// the stage, the ink has the text colour and lies where the movie's own
// glyph outlines, advances and placement say, and long texts are whole.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  assertExtent, between, glyphRunsWithoutInk, hex, inkIn, isColour, kanji, loadChecked, makeMovie, notColour,
  placedGlyphs, rgbOf, textOf,
} from './harness.mjs';

const LONG_LINE = 'The quick brown fox jumps over the lazy dog; '.repeat(4).slice(0, 150);

// More than 256 distinct characters: printable ASCII, half-width katakana,
// hiragana and a few kanji, all in CP932.
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String.fromCodePoint(from + i)).join('');
const MANY_DISTINCT = '漢字' + range(0x21, 0x7e) + range(0xff61, 0xff9f) + range(0x3041, 0x3093) + '日本語文字列表示確認東西南北春夏秋冬山川海空';

const CASES = [
  { name: 'Latin, small', text: 'Hello, World', size: 16, color: 0xc00000, bgcolor: 0xffffe0 },
  { name: 'Latin, large', text: 'Quick brown fox', size: 48, color: 0x0000ff, bgcolor: 0xffffff },
  { name: 'Japanese, small', text: '日本語のテキスト', size: 20, color: 0x006400, bgcolor: 0xf0f0ff },
  { name: 'Japanese, large', text: 'こんにちは世界', size: 56, color: 0xffffff, bgcolor: 0x202020 },
  // In the monospaced face: the proportional default's g reaches 2 px below
  // a stage one text height high, which the module sizes.
  { name: 'Japanese and Latin mixed', text: 'swfgen で作る SWF', font: 'IPAGothic', size: 32, color: 0x000000, bgcolor: 0xffffff },
  { name: `a line of ${LONG_LINE.length} characters`, text: LONG_LINE, size: 10, color: 0x000000, bgcolor: 0xffffff, whole: true },
  // 127 glyphs of 14 px put the pen past XOffset's 16 bits: the next record
  // carries the pen on instead of stating it.
  { name: 'a Japanese line past the 16-bit pen offset', text: 'あいうえお'.repeat(28), size: 14, color: 0x000080, bgcolor: 0xffffff, whole: true },
  { name: `${new Set(MANY_DISTINCT).size} distinct characters`, text: MANY_DISTINCT, size: 8, color: 0x000000, bgcolor: 0xffffff, whole: true },
  { name: '1000 distinct kanji, more than one font holds', text: kanji(1000), size: 8, color: 0x000000, bgcolor: 0xffffff, whole: true, minFonts: 2 },
  { name: 'an empty text', text: '', size: 24, color: 0x000000, bgcolor: 0x336699, empty: true },
];

// At the module's own stage (--exact-size): the advances and one text
// height wide, the line high. ink-inside.test.mjs checks the fitted one.
describe('SWFText in the player', () => {
  for (const c of CASES) {
    test(c.name, async () => {
      const bytes = await makeMovie(`text-${CASES.indexOf(c)}.swf`, 'text', [
        c.text, `--size=${c.size}`, `--color=${hex(rgbOf(c.color))}`, `--bgcolor=${hex(rgbOf(c.bgcolor))}`,
        ...(c.font ? [`--font=${c.font}`] : []), '--exact-size',
      ]);
      const { walk, player } = await loadChecked(bytes);
      const ink = rgbOf(c.color), paper = rgbOf(c.bgcolor);
      if (c.empty) {
        // No characters: no font (a glyph-less DefineFont cannot be read)
        // and no text, on a stage one text height wide.
        assert.deepEqual(walk.tags.map((t) => t.name), ['SetBackgroundColor', 'ShowFrame']);
        assert.equal(walk.header.width, c.size);
        const img = await player.pixels();
        assert.equal(inkIn(img, isColour(paper)).count, img.width * img.height, 'only background');
        return;
      }
      const { glyphs, extent, entry } = placedGlyphs(walk, 0, 1);

      // The movie holds the whole text, each character once in its glyph run.
      assert.equal(textOf(glyphs), c.text);
      const total = glyphs.reduce((sum, g) => sum + g.advance, 0);
      assert.equal(walk.header.width, Math.trunc(total / 20) + c.size, 'stage width = advances + one text height');
      assert.equal(entry.matrix.tx, 0);

      const img = await player.pixels();
      assert.deepEqual([img.width, img.height], [walk.header.width, Math.ceil(walk.header.height)]);
      // Every pixel is background, text colour, or an edge blending the two.
      const stray = inkIn(img, (p) => !between(paper, ink)(p));
      assert.equal(stray.count, 0, `pixels of neither colour at x ${stray.xMin}..${stray.xMax}, y ${stray.yMin}..${stray.yMax}`);
      assert.ok(inkIn(img, isColour(paper)).count > img.width * img.height / 2, 'the background fills the stage');
      assert.ok(inkIn(img, isColour(ink)).count > 0, 'text-coloured pixels exist');

      // The outlines fit the stage, and the ink is where they are.
      assert.ok(extent.xMin >= -1 && extent.yMin >= -1 && extent.xMax <= img.width + 1 && extent.yMax <= img.height + 1,
        `outlines leave the stage: ${JSON.stringify(extent)}`);
      assertExtent(inkIn(img, notColour(paper)), extent, 2, 'text ink');
      // Its right edge stays within the advances, its top within the ascent.
      const drawn = inkIn(img, notColour(paper));
      assert.ok(drawn.xMax <= total / 20 + 2, `ink to x ${drawn.xMax}, advances end at ${total / 20}`);
      assert.ok(drawn.yMax <= entry.matrix.ty / 20 + c.size * 0.35, 'ink ends near the baseline');
      assert.ok(drawn.yMin >= entry.matrix.ty / 20 - c.size * 1.05, 'ink starts within the ascent');

      if (c.whole) {
        // Drawn whole: ink where the outlines are, glyph by glyph; at 8 px
        // strokes thinner than a pixel may vanish in a flat rendering, so
        // there every run of eight glyphs must show ink.
        const run = c.size >= 10 ? 1 : 8;
        assert.deepEqual(glyphRunsWithoutInk(img, glyphs, paper, run), [], 'glyphs without ink');
      }
      if (c.minFonts) assert.ok(walk.tags.filter((t) => t.name === 'DefineFont').length >= c.minFonts, 'several fonts');
    });
  }
});

// Texts beyond Shift-JIS: swfgen chooses code page 1252 or 65001 for them,
// and each character is drawn from the face asked for, with its own glyph:
// the curly quotes narrow, not Shift-JIS's full-width ones of the Japanese
// face. "日本語" through UTF-8 in IPAGothic draws as it does through
// Shift-JIS.
describe('texts beyond Shift-JIS in the player', () => {
  const CODE_PAGE_CASES = [
    { name: 'é, € and typographic quotes in DejaVu Sans', text: 'Café 5 € “It’s here”', font: 'DejaVu Sans', flags: 0x08 },
    { name: 'Cyrillic in DejaVu Sans', text: 'Привет, мир', font: 'DejaVu Sans', flags: 0x01 },
    { name: 'all of them together in DejaVu Sans', text: '“Café” – Ж € ёлка', font: 'DejaVu Sans', flags: 0x01 },
    { name: '日本語 in UTF-8 in IPAGothic', text: '日本語', font: 'IPAGothic', flags: 0x01, args: ['--code-page=65001'] },
  ];
  for (const c of CODE_PAGE_CASES) {
    test(c.name, async () => {
      const size = 40;
      const bytes = await makeMovie(`code-page-${CODE_PAGE_CASES.indexOf(c)}.swf`, 'text', [
        c.text, `--font=${c.font}`, `--size=${size}`, ...(c.args ?? []),
      ]);
      const { walk, player } = await loadChecked(bytes);
      const info = walk.tags.find((t) => t.code === 13);  // its name is the face's
      assert.equal(Buffer.from(info.name).toString(), c.font, "the face asked for");
      assert.equal(info.flags, c.flags, "font info flags");
      const { glyphs } = placedGlyphs(walk, 0, 1);
      assert.equal(textOf(glyphs), c.text, 'the characters, read back by the flags');
      const img = await player.pixels();
      assert.deepEqual(glyphRunsWithoutInk(img, glyphs, [255, 255, 255], 1), [], 'glyphs without ink');
      // A Latin face's quotes are narrow; Shift-JIS's come full-width.
      for (const g of glyphs.filter((x) => '“”’'.includes(textOf([x])))) {
        assert.ok(g.advance < size * 20 * 0.6, `${textOf([g])} is ${g.advance / 20} px wide`);
      }
    });
  }

  test('the same 日本語 through Shift-JIS and UTF-8', async () => {
    const shiftJis = await makeMovie('japanese-932.swf', 'text', ['日本語', '--font=IPAGothic']);
    const utf8 = await makeMovie('japanese-65001.swf', 'text', ['日本語', '--font=IPAGothic', '--code-page=65001']);
    const a = await loadChecked(shiftJis), b = await loadChecked(utf8);
    assert.deepEqual([b.walk.header.width, b.walk.header.height], [a.walk.header.width, a.walk.header.height]);
    const pa = await a.player.pixels();
    const pb = await b.player.pixels();
    assert.equal(inkIn(pb, notColour([255, 255, 255])).count, inkIn(pa, notColour([255, 255, 255])).count);
  });
});
