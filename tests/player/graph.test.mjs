// The bar-chart slide show (swfgen graph) as Ruffle plays it: axes, bars of
// the palette colours at the rectangles the layout rules give, negative bars
// below the axis, the title line, and the grey button stepping through every
// row and back from the last to the first.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import {
  assertExtent, glyphRunsWithoutInk, inkIn, isColour, kanji, loadChecked, makeMovie, placedGlyphs, rgbOf, scratch,
  textOf,
} from './harness.mjs';

const PALETTE = [
  0xff0000, 0xff0035, 0xff006a, 0xff009f, 0xff00cf, 0xf502ff, 0xc00aff, 0x9012ff, 0x5b1bff, 0x561cff,
  0x2624ff, 0x003cea, 0x0068b5, 0x009480, 0x00c04b, 0x00e81b, 0x1fff00, 0x54ff00, 0x8aff00, 0xb9ff00,
  0xefff00, 0xffda00, 0xffa000, 0xff7000, 0xff3b00, 0xff0600,
];
const BLACK = [0, 0, 0], WHITE = [255, 255, 255], GREY = [204, 204, 204];

// A cell's leading decimal number: sign, digits, an optional fraction, no
// exponent.
const valueOf = (cell) => Number(/^\s*([+-]?(\d+\.?\d*|\.\d+))/.exec(cell)?.[1] ?? 0);

// The chart's geometry in pixels, from the layout rules (integer divisions
// truncate; the scale is a whole number of pixels per unit, unless that is
// 0 for a positive largest value: then it is the exact quotient).
function layout(W, H, table) {
  const k = table[0].length - 1;
  const rows = table.slice(1);
  const largest = Math.max(-1000, ...rows.flatMap((r) => r.slice(1).map(valueOf)));
  const plotHeight = H - 2 * Math.trunc(H / 20) - 40;
  const quotient = plotHeight * 0.8 / largest;
  const whole = Number.isFinite(quotient) ? Math.trunc(quotient) : 0;
  const g = {
    left: Math.trunc(W / 20), right: W - Math.trunc(W / 20), top: Math.trunc(H / 20) + 20,
    colourStep: k >= 26 ? 1 : Math.trunc(26 / k),
    barWidth: Math.trunc((W - 2 * Math.trunc(W / 20)) * 0.9 / k),
    scale: whole === 0 && largest > 0 ? quotient : whole,
    plotHeight,
  };
  g.bottom = H - g.top;
  g.bars = rows.map((r) => r.slice(1).map((v, i) => {
    const x = g.left + 5 + i * g.barWidth;
    const h = Math.trunc(valueOf(v) * g.scale);
    return { x1: x, x2: x + g.barWidth - 5, y1: g.bottom - h, y2: g.bottom, colour: rgbOf(PALETTE[(i * g.colourStep) % 26]) };
  }));
  return g;
}

const CASES = [
  {
    name: 'the worked example: W 400, H 300, three value columns up to 50',
    width: 400, height: 300, title: 'Sales',
    table: [['city', 'spring', 'summer', 'autumn'], ['Tokyo', '50', '20', '-10'], ['Osaka', '10', '50', '30'], ['Nagoya', '-20', '5', '50']],
    expect: { left: 20, right: 380, top: 35, bottom: 265, barWidth: 108, colourStep: 8, scale: 3 },
  },
  {
    name: 'Japanese labels, five columns on a 500 x 260 stage',
    width: 500, height: 260, title: '売上',
    table: [['支店', 'a', 'b', 'c', 'd', 'e'], ['東京', '12', '30', '7', '25', '18'], ['大阪', '30', '-6', '14', '3', '22']],
  },
  {
    // The largest value, 452, is far above 0.8 x 320: the tallest bar still
    // takes 80 % of the plot.
    name: 'monthly rainfall in millimetres on a 640 x 400 stage',
    width: 640, height: 400, title: '降水量mm',
    table: [['month', 'Tokyo', 'Kagoshima', 'Sapporo'], ['Jun', '168', '452', '51'], ['Sep', '225', '224', '124'], ['Dec', '58', '80', '103']],
    tallest: 256,
  },
  {
    name: 'decimal values',
    width: 400, height: 300, title: 'Ratio',
    table: [['item', 'a', 'b'], ['x', '0.7', '0.25'], ['y', '12.5', '3.75']],
    expect: { scale: 14 },
  },
];

function csv(table) {
  return table.map((r) => r.map((v) => (/[",\n]/.test(v) ? `"${v.replace(/"/g, '""')}"` : v)).join(',')).join('\r\n') + '\r\n';
}

// What frame f must show: bars, axes, button and title, checked on the
// display list and on the picture.
function checkFrame(walk, img, g, c, f) {
  const label = `row ${f + 1}`;
  const shown = [...walk.frames[f].entries()];
  // The display list: axes at 1 and 2, the button at 3, then the title and
  // the bars of this row alone.
  const shapes = shown.filter(([d, e]) => d >= 4 && walk.characters.get(e.characterId).code === 2)
    .map(([, e]) => walk.characters.get(e.characterId));
  assert.equal(shapes.length, g.bars[f].length, `${label}: bars on the display list`);
  g.bars[f].forEach((bar, i) => {
    const s = shapes[i];
    const fill = s.fillStyles[0];
    assert.deepEqual([fill.r, fill.g, fill.b], bar.colour, `${label}, bar ${i + 1}: fill colour`);
    assert.deepEqual(s.extent, { xMin: bar.x1 * 20, xMax: bar.x2 * 20, yMin: Math.min(bar.y1, bar.y2) * 20, yMax: Math.max(bar.y1, bar.y2) * 20 },
      `${label}, bar ${i + 1}: rectangle`);
  });
  assert.deepEqual([1, 2, 3].map((d) => walk.frames[f].has(d)), [true, true, true]);

  // The picture: each bar's fill where its rectangle is, with a black
  // outline; bars of negative values hang below the axis.
  g.bars[f].forEach((bar, i) => {
    // (a bar hanging below the axis may leave the stage: the stage clips it)
    const y0 = Math.max(0, Math.min(bar.y1, bar.y2)), y1 = Math.min(c.height, Math.max(bar.y1, bar.y2));
    if (y1 - y0 < 3) return;
    const fill = inkIn(img, isColour(bar.colour), { x0: bar.x1 - 3, x1: bar.x2 + 3, y0: y0 - 3, y1: y1 + 3 });
    assertExtent(fill, { xMin: bar.x1, xMax: bar.x2, yMin: y0, yMax: y1 }, 2, `${label}, bar ${i + 1} fill`);
    const outline = inkIn(img, isColour(BLACK), { x0: bar.x1 - 2, x1: bar.x1 + 2, y0: y0 + 2, y1: y1 - 2 });
    assert.ok(outline.count >= y1 - y0 - 4, `${label}, bar ${i + 1}: black outline on its left edge`);
  });
  // Axes: a vertical line at x = left from top to bottom and a horizontal
  // one at y = bottom from left to right, one pixel thick.
  const vertical = inkIn(img, isColour(BLACK), { x0: g.left - 4, x1: g.left + 3, y0: g.top - 3, y1: g.bottom - 3 });
  assertExtent(vertical, { xMin: g.left, xMax: g.left + 1, yMin: g.top, yMax: g.bottom - 3 }, 1.5, `${label}: vertical axis`);
  const horizontal = inkIn(img, isColour(BLACK), { x0: g.right - 30, x1: c.width, y0: g.bottom - 4, y1: g.bottom + 4 });
  assertExtent(horizontal, { xMin: g.right - 30, xMax: g.right, yMin: g.bottom, yMax: g.bottom + 1 }, 1.5, `${label}: horizontal axis`);
  // The grey button, 60 x 20 pixels centred on (right - 30, 33).
  const button = inkIn(img, isColour(GREY));
  assertExtent(button, { xMin: g.right - 60, xMax: g.right, yMin: 23, yMax: 43 }, 1, `${label}: button`);
  // The title line: title, then the row's label in parentheses, at (left, 5).
  const titleDepth = shown.find(([, e]) => walk.characters.get(e.characterId).code === 33)[0];
  const title = placedGlyphs(walk, f, titleDepth);
  const expectedTitle = `${c.title}(${c.table[f + 1][0]})`;
  assert.equal(textOf(title.glyphs), expectedTitle);
  assert.equal(title.entry.matrix.tx, g.left * 20);
  const titleInk = inkIn(img, (p) => !isColour(WHITE)(p) && !isColour(GREY)(p), { x0: 0, x1: g.right - 62, y0: 0, y1: g.top - 1 });
  assertExtent(titleInk, title.extent, 2, `${label}: title line "${expectedTitle}"`);
}

describe('SWFGraph in the player', () => {
  for (const c of CASES) {
    test(c.name, async () => {
      const input = scratch(`graph-${CASES.indexOf(c)}.csv`);
      writeFileSync(input, csv(c.table));
      const bytes = await makeMovie(`graph-${CASES.indexOf(c)}.swf`, 'graph', [
        `--input=${input}`, `--width=${c.width}`, `--height=${c.height}`, `--title=${c.title}`,
      ]);
      const { walk, player } = await loadChecked(bytes);
      const g = layout(c.width, c.height, c.table);
      for (const [key, value] of Object.entries(c.expect ?? {})) assert.equal(g[key], value, `layout ${key}`);
      if (c.tallest) {
        const heights = g.bars.flat().map((b) => b.y2 - b.y1);
        assert.equal(Math.max(...heights), c.tallest, 'the tallest bar');
        assert.ok(Math.min(...heights) > 0, 'every bar stands');
      }
      const rows = c.table.length - 1;
      assert.equal(walk.header.frameCount, rows);
      assert.deepEqual([walk.header.width, walk.header.height], [c.width, c.height]);

      // It stops on row 1; the button steps through every row and, from the
      // last, back to the first.
      const order = [...Array(rows).keys(), 0];
      for (let step = 0; step < order.length; step++) {
        if (step > 0) await player.click(g.right - 30, 33);
        checkFrame(walk, await player.pixels(), g, c, order[step]);
      }
    });
  }
});

describe('SWFGraph in the player: labels beyond one font', () => {
  const fontsOf = (walk) => walk.tags.filter((t) => t.name === 'DefineFont').length;
  const titleLine = (walk, f) => {
    const [depth] = [...walk.frames[f].entries()].find(([, e]) => walk.characters.get(e.characterId).code === 33);
    return placedGlyphs(walk, f, depth);
  };

  test('rows of 150 distinct kanji each: the third row draws from a later font', async () => {
    const table = [['label', 'v'], ...[0, 1, 2].map((r) => [kanji(150, 150 * r), String(r + 1)])];
    const input = scratch('graph-long-labels.csv');
    writeFileSync(input, csv(table));
    const bytes = await makeMovie('graph-long-labels.swf', 'graph', [`--input=${input}`, '--width=3000', '--height=300', '--title=T']);
    const { walk, player } = await loadChecked(bytes);
    assert.ok(fontsOf(walk) >= 2, 'several fonts');
    const g = layout(3000, 300, table);
    for (let f = 0; f < 3; f++) {
      if (f > 0) await player.click(g.right - 30, 33);
      const { glyphs, text } = titleLine(walk, f);
      assert.equal(textOf(glyphs), `T(${table[f + 1][0]})`);
      if (f === 2) assert.ok(new Set(text.records.map((r) => r.fontId)).size > 1, 'the line switches font');
      assert.deepEqual(glyphRunsWithoutInk(await player.pixels(), glyphs, WHITE, 1), [], `row ${f + 1}: glyphs without ink`);
    }
  });

  test('2000 rows with distinct Japanese labels', async () => {
    const all = [...kanji(2965)];
    const table = [['label', 'v'], ...Array.from({ length: 2000 }, (_, i) => [all[i] + all[(i + 1000) % all.length], String(i % 50 + 1)])];
    const input = scratch('graph-2000.csv');
    writeFileSync(input, csv(table));
    const bytes = await makeMovie('graph-2000.swf', 'graph', [`--input=${input}`, '--width=640', '--height=400', '--title=行']);
    const { walk, player } = await loadChecked(bytes);
    assert.equal(walk.header.frameCount, 2000);
    assert.ok(fontsOf(walk) >= 5, 'several fonts');
    // Every row's title line is the title and its label, whatever font its
    // glyphs come from; the first is drawn.
    for (let f = 0; f < 2000; f++) assert.equal(textOf(titleLine(walk, f).glyphs), `行(${table[f + 1][0]})`);
    assert.deepEqual(glyphRunsWithoutInk(await player.pixels(), titleLine(walk, 0).glyphs, WHITE, 1), []);
  });
});
