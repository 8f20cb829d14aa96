// The bar-chart slide show (swfgen graph) as Ruffle plays it: axes, bars of
// the palette colours at the rectangles the layout rules give, negative bars
// below the axis, the title line, and the grey button stepping through every
// row and back from the last to the first.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import {
  assertExtent, between, glyphRunsWithoutInk, hex, inkIn, isColour, kanji, loadChecked, makeMovie, placedGlyphs, rgbOf, scratch,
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

// The readable chart, each part alone and all together, as Ruffle draws it.
// What the fonts decide (how wide a text is, so where the axis stands) is
// read from the movie; what the rules decide (colours, ticks, heights,
// steps) is worked out here.
describe('SWFGraph in the player: the readable chart', () => {
  const W = 480, H = 320, TITLE = 'Temperature';
  const TABLE = [
    ['city', 'Jan', 'Apr', 'Jul', 'Oct'], ['Sapporo', '-4', '7', '22', '12'], ['Tokyo', '5.5', '15', '26', '18'],
    ['Naha', '17', '22', '29', '25'],
  ];
  const DARK = [51, 51, 51];
  const ink = (p) => !isColour(WHITE)(p);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  let charts = 0;
  async function chart(options, table = TABLE, title = TITLE) {
    const name = `readable-${++charts}`;
    const input = scratch(`${name}.csv`);
    writeFileSync(input, csv(table));
    const bytes = await makeMovie(`${name}.swf`, 'graph', [`--input=${input}`, `--width=${W}`, `--height=${H}`, `--title=${title}`, ...options]);
    return loadChecked(bytes);
  }

  // What frame f places from depth first on, in depth order.
  const placed = (walk, f, first) => [...walk.frames[f].entries()].filter(([d]) => d >= first).sort((a, b) => a[0] - b[0])
    .map(([depth, entry]) => ({ depth, entry, character: walk.characters.get(entry.characterId) }));
  const stagePixels = ({ xMin, xMax, yMin, yMax }) => ({ xMin: xMin / 20, xMax: xMax / 20, yMin: yMin / 20, yMax: yMax / 20 });
  const textAt = (walk, f, depth) => textOf(placedGlyphs(walk, f, depth).glyphs);

  // The round ticks: the finest step of 1, 2 or 5 x 10^k whose multiples
  // from below the smallest value (or 0) to above the largest (or 0) are
  // at most six, then steps added above up to four.
  function ticksFor(smallest, largest) {
    const low = Math.min(0, smallest), high = Math.max(0, largest);
    let step = { m: 1, e: 0 }, first = 0, last = 0;
    if (high > low) {
      search: for (let e = Math.max(-6, Math.floor(Math.log10(high - low)) - 1); ; e++) {
        for (const m of [1, 2, 5]) {
          const size = m * 10 ** e;
          [first, last] = [Math.floor(low / size + 1e-9), Math.ceil(high / size - 1e-9)];
          step = { m, e };
          if (last - first + 1 <= 6) break search;
        }
      }
    }
    last = Math.max(last, first + 3);
    const decimals = Math.max(0, -step.e);
    return Array.from({ length: last - first + 1 }, (_, i) => {
      const value = (first + i) * step.m * 10 ** step.e;
      return { value, text: value.toFixed(decimals) };
    });
  }

  // Each value column's swatch, in its bars' colour, and its name beside it;
  // returns the depth after the legend.
  function checkLegend(walk, img, table, first) {
    const k = table[0].length - 1;
    const colourStep = k >= 26 ? 1 : Math.trunc(26 / k);
    const entries = placed(walk, 0, first);
    for (let i = 0; i < k; i++) {
      const [swatch, name] = [entries[2 * i], entries[2 * i + 1]];
      const colour = rgbOf(PALETTE[(i * colourStep) % 26]);
      assert.equal(swatch.character.code, 2, `legend entry ${i + 1}: a swatch`);
      const fill = swatch.character.fillStyles[0];
      assert.deepEqual([fill.r, fill.g, fill.b], colour, `legend entry ${i + 1}: the bar colour`);
      const box = stagePixels(swatch.character.extent);
      assert.ok(box.yMin > 43, 'under the title and the buttons');
      const drawn = inkIn(img, isColour(colour), { x0: box.xMin, x1: box.xMax, y0: box.yMin, y1: box.yMax });
      assert.ok(drawn.count >= 49, `legend entry ${i + 1}: a swatch of its colour where it is placed (${drawn.count} px)`);
      assert.equal(textAt(walk, 0, name.depth), table[0][i + 1]);
      const text = placedGlyphs(walk, 0, name.depth).extent;
      assert.ok(inkIn(img, ink, { x0: text.xMin, x1: text.xMax, y0: text.yMin, y1: text.yMax }).count > 10, `legend name ${i + 1} drawn`);
    }
    return entries[2 * k]?.depth;
  }

  // The ticks at their heights: a mark left of the vertical axis and its
  // number left of the mark; a zero line when the ticks go below zero.
  function checkAxis(walk, img, table, { values = false } = {}) {
    const all = table.slice(1).flatMap((r) => r.slice(1).map(valueOf));
    const ticks = ticksFor(Math.min(...all), Math.max(...all));
    assert.ok(ticks.length >= 4 && ticks.length <= 6);
    const axis = stagePixels(walk.characters.get(walk.frames[0].get(1).characterId).extent);
    const bottom = H - (Math.trunc(H / 20) + 20);
    const plotTop = axis.yMin + (values ? 14 : 0);
    const scale = (bottom - plotTop) / (ticks.at(-1).value - ticks[0].value);
    const base = bottom + Math.trunc(ticks[0].value * scale);
    const numbers = placed(walk, 0, 4).filter(({ character }) => character.code === 33)
      .map(({ depth }) => textAt(walk, 0, depth)).filter((t) => ticks.some((tick) => tick.text === t));
    assert.deepEqual(numbers, ticks.map((t) => t.text), 'the tick numbers');
    for (const { value, text } of ticks) {
      const y = base - Math.trunc(value * scale);
      const mark = inkIn(img, isColour(BLACK), { x0: axis.xMin - 4, x1: axis.xMin - 1, y0: y - 1, y1: y + 2 });
      assert.ok(mark.count >= 2, `tick ${text}: a mark at y ${y}`);
      const number = inkIn(img, ink, { x0: 0, x1: axis.xMin - 5, y0: y - 7, y1: y + 7 });
      assert.ok(number.count > 5 && number.xMax <= axis.xMin - 5, `tick ${text}: its number left of the mark`);
    }
    if (ticks[0].value < 0) {
      const zero = inkIn(img, isColour(BLACK), { x0: axis.xMin + 2, x1: W - 30, y0: base - 1, y1: base + 2 });
      assert.ok(zero.count >= W - 32 - axis.xMin - 4, 'a zero line across the plot');
    }
    return { base, scale };
  }

  // Each bar's value as its cell reads it, with ink above a bar that stands
  // and below one that hangs.
  function checkValues(walk, img, f, row, bars) {
    const texts = placed(walk, f, 4).filter(({ character }) => character.code === 33).map(({ depth }) => textAt(walk, f, depth));
    const line = texts.indexOf(`${TITLE} (${row[0]})`);
    assert.deepEqual(texts.slice(line + 1), row.slice(1).map((v) => v.trim()), `row ${f + 1}: the values as written`);
    bars.forEach((bar, i) => {
      const hangs = bar.y1 > bar.y2;
      const [top, bottom] = [Math.min(bar.y1, bar.y2), Math.max(bar.y1, bar.y2)];
      const region = hangs ? { y0: bottom + 1, y1: bottom + 16 } : { y0: top - 16, y1: top };
      const drawn = inkIn(img, (p) => isColour(BLACK)(p) || between(BLACK, WHITE)(p), { x0: bar.x1, x1: bar.x2, ...region });
      assert.ok(drawn.count > 5, `row ${f + 1}, value ${row[i + 1]}: ink ${hangs ? 'below' : 'above'} its bar`);
    });
  }

  // The row whose bars show: the one whose first bar's fill is where the
  // picture has its colour.
  function rowShown(img, g) {
    const red = inkIn(img, isColour(rgbOf(PALETTE[0])));
    return g.bars.findIndex((row) => {
      const [y0, y1] = [Math.min(row[0].y1, row[0].y2), Math.max(row[0].y1, row[0].y2)];
      return Math.abs(red.yMin - y0) <= 2 && Math.abs(red.yMax - y1) <= 2;
    });
  }

  test('--legend: a swatch of each bar colour beside its column name', async () => {
    const { walk, player } = await chart(['--legend']);
    checkLegend(walk, await player.pixels(), TABLE, 4);
  });

  test('--values: each value as written, above a standing bar and below a hanging one', async () => {
    const { walk, player } = await chart(['--values']);
    const g = layout(W, H, TABLE);
    for (let f = 0; f < 3; f++) {
      if (f > 0) await player.click(g.right - 30, 33);
      checkValues(walk, await player.pixels(), f, TABLE[f + 1], g.bars[f]);
    }
  });

  test('--axis: round ticks at their heights, and a zero line', async () => {
    const { walk, player } = await chart(['--axis']);
    const img = await player.pixels();
    const { base, scale } = checkAxis(walk, img, TABLE);
    // The bars stand on the zero line: the first, -4, hangs below it.
    const first = stagePixels(walk.characters.get(placed(walk, 0, 4).find(({ character }) => character.code === 2 &&
      character.fillStyles[0].r === 255 && character.fillStyles[0].g === 0).entry.characterId).extent);
    assert.deepEqual([first.yMin, first.yMax], [base, base - Math.trunc(-4 * scale)]);
  });

  test('--buttons: triangles on both buttons; back steps 1, then the last, then the one before it', async () => {
    const { walk, player } = await chart(['--buttons']);
    const g = layout(W, H, TABLE);
    let img = await player.pixels();
    for (const [x, what] of [[g.right - 30, 'next'], [g.right - 96, 'back']]) {
      const face = inkIn(img, isColour(GREY), { x0: x - 32, x1: x + 32, y0: 20, y1: 46 });
      assertExtent(face, { xMin: x - 30, xMax: x + 30, yMin: 23, yMax: 43 }, 1, `the ${what} button`);
      const triangle = inkIn(img, isColour(DARK), { x0: x - 10, x1: x + 10, y0: 23, y1: 43 });
      assert.ok(triangle.count > 40, `the ${what} button's triangle`);
      // The triangle points away from its button's far side.
      const half = inkIn(img, isColour(DARK), what === 'next' ? { x0: x + 2, x1: x + 10, y0: 23, y1: 43 } : { x0: x - 10, x1: x - 2, y0: 23, y1: 43 });
      assert.ok(half.count < triangle.count / 2, `the ${what} triangle points ${what === 'next' ? 'right' : 'left'}`);
    }
    assert.equal(rowShown(img, g), 0);
    const steps = [['back', 2], ['back', 1], ['next', 2], ['next', 0]];
    for (const [button, row] of steps) {
      await player.click(button === 'next' ? g.right - 30 : g.right - 96, 33);
      img = await player.pixels();
      assert.equal(rowShown(img, g), row, `after ${button}`);
      assert.equal(textOf(placedGlyphs(walk, row, [...walk.frames[row].keys()].find((d) => d > 4 &&
        walk.characters.get(walk.frames[row].get(d).characterId).code === 33)).glyphs), `${TITLE} (${TABLE[row + 1][0]})`);
    }
  });

  test('--slide-seconds: the slides advance by themselves, and a click restarts the time', async () => {
    const { walk, player } = await chart(['--slide-seconds=2']);
    const g = layout(W, H, TABLE);
    assert.equal(walk.header.frameCount, 3 * 24);
    const started = Date.now();
    const at = async (ms) => {
      await sleep(Math.max(0, ms - (Date.now() - started)));
      return rowShown(await player.pixels(), g);
    };
    assert.equal(await at(500), 0, 'slide 1 at 0.5 s');
    assert.equal(await at(2800), 1, 'slide 2 at 2.8 s');
    await player.click(g.right - 30, 33);
    const clicked = Date.now() - started;
    assert.equal(rowShown(await player.pixels(), g), 2, 'the button steps to slide 3');
    assert.equal(await at(clicked + 1200), 2, 'slide 3 for its own 2 s from the click');
    assert.equal(await at(clicked + 3000), 0, 'then round to slide 1');
  });

  test('--fit: a title line too wide for the stage is drawn smaller, within it', async () => {
    const title = 'Monthly mean temperatures of three cities, in degrees Celsius';
    const { walk, player } = await chart(['--fit'], TABLE, title);
    const depth = placed(walk, 0, 4).find(({ character }) => character.code === 33).depth;
    const line = placedGlyphs(walk, 0, depth);
    assert.equal(textOf(line.glyphs), `${title} (Sapporo)`);
    const height = line.text.records[0].height / 20;
    assert.ok(height < 18 && height >= 8, `drawn at ${height} px`);
    const margin = Math.trunc(W / 20);
    assert.ok(line.extent.xMax <= W - margin, `ends at ${line.extent.xMax}, within ${W - margin}`);
    const drawn = inkIn(await player.pixels(), ink, { x0: 0, x1: W, y0: 0, y1: 22 });
    assert.ok(drawn.xMin >= margin - 1 && drawn.xMax <= W - margin + 1, 'its ink within the margins');
  });

  test('--readable --slide-seconds: every part at once', async () => {
    const { walk, player } = await chart(['--readable', '--slide-seconds=3']);
    const img = await player.pixels();
    const k = TABLE[0].length - 1;
    checkLegend(walk, img, TABLE, 5);  // after the back button at 4
    const { base, scale } = checkAxis(walk, img, TABLE, { values: true });
    const axis = stagePixels(walk.characters.get(walk.frames[0].get(1).characterId).extent);
    const barWidth = Math.trunc((W - Math.trunc(W / 20) - axis.xMin) * 0.9 / k);
    const bars = (row) => row.slice(1).map((v, i) => ({
      x1: axis.xMin + 5 + i * barWidth, x2: axis.xMin + i * barWidth + barWidth, y1: base - Math.trunc(valueOf(v) * scale), y2: base,
    }));
    checkValues(walk, img, 0, TABLE[1], bars(TABLE[1]));
    // Back from slide 1 goes to the last slide, whose time then runs.
    const g = layout(W, H, TABLE);
    await player.click(g.right - 96, 33);
    const shown = await player.pixels();
    const red = inkIn(shown, isColour(rgbOf(PALETTE[0])), { x0: axis.xMin + 1, x1: W, y0: axis.yMin, y1: H });
    const last = bars(TABLE[3])[0];
    assertExtent(red, { xMin: last.x1, xMax: last.x2, yMin: last.y1, yMax: last.y2 }, 2, 'slide 3 after back');
    checkValues(walk, shown, 2 * 36, TABLE[3], bars(TABLE[3]));
  });
});

// Every row in one frame, the safe palette and numbers as written, as Ruffle
// draws them: bars where the layout rules put them, in the colours the
// palette gives, at the heights the written numbers give.
describe('SWFGraph in the player: grouped rows, the safe palette, numbers as written', () => {
  // Okabe and Ito's eight, then each lighter by half (a round of shades).
  const SAFE = [0xe69f00, 0x56b4e9, 0x009e73, 0xf0e442, 0x0072b2, 0xd55e00, 0xcc79a7, 0x000000];
  const lighter = (c) => rgbOf(c).map((v) => v + Math.trunc((255 - v) * 50 / 100));

  async function chart(name, table, options, width = 480, height = 320) {
    const input = scratch(`${name}.csv`);
    writeFileSync(input, csv(table));
    const bytes = await makeMovie(`${name}.swf`, 'graph', [`--input=${input}`, `--width=${width}`, `--height=${height}`, ...options]);
    return loadChecked(bytes);
  }
  // The shapes at depths past the axes in frame f, in depth order.
  const barsOf = (walk, f) => [...walk.frames[f].entries()].filter(([d]) => d > 3).sort((a, b) => a[0] - b[0])
    .map(([, e]) => walk.characters.get(e.characterId)).filter((c) => c.code === 2);
  const fillOf = (shape) => [shape.fillStyles[0].r, shape.fillStyles[0].g, shape.fillStyles[0].b];
  // The plot's rules, from the stage: margins of a twentieth, 20 pixels more
  // above and below; a whole number of pixels a unit, or the exact quotient
  // when that is 0.
  function plot(W, H, largest) {
    const left = Math.trunc(W / 20), top = Math.trunc(H / 20) + 20, plotHeight = H - 2 * Math.trunc(H / 20) - 40;
    const quotient = plotHeight * 0.8 / largest;
    return { left, right: W - left, plotWidth: W - 2 * left, top, bottom: H - top, scale: Math.trunc(quotient) || quotient };
  }

  test('grouped: 5 rows of 3 columns are 15 bars in one frame, each at its height, each row\'s label under its group', async () => {
    const W = 480, H = 320;
    const table = [['city', 'spring', 'summer', 'autumn'], ['Tokyo', '12', '25', '18'], ['Sapporo', '6', '20', '12'],
      ['Naha', '21', '28', '25'], ['Osaka', '13', '27', '19'], ['Sendai', '9', '22', '15']];
    const { walk, player } = await chart('grouped-5x3', table, ['--layout=grouped', '--title=Temperatures']);
    assert.equal(walk.header.frameCount, 1);
    assert.equal(walk.tags.filter((t) => t.name === 'DefineButton2').length, 0, 'no button: nothing to step to');
    const g = plot(W, H, 28);
    // Five groups of three bars and a bar's gap: 20 places across the plot.
    const pitch = Math.trunc(g.plotWidth / 20);
    const start = g.left + Math.trunc((g.plotWidth - 20 * pitch) / 2) + Math.trunc(pitch / 2);
    const shapes = barsOf(walk, 0);
    assert.equal(shapes.length, 15, 'fifteen bars on the display list');
    const img = await player.pixels();
    table.slice(1).forEach((row, r) => row.slice(1).forEach((v, i) => {
      const label = `${row[0]}, ${table[0][i + 1]}`;
      const x1 = start + (r * 4 + i) * pitch, x2 = x1 + pitch - 1, y1 = g.bottom - Math.trunc(Number(v) * g.scale);
      const colour = rgbOf(PALETTE[(i * 8) % 26]);
      const shape = shapes[r * 3 + i];
      assert.deepEqual(fillOf(shape), colour, `${label}: fill`);
      assert.deepEqual(shape.extent, { xMin: x1 * 20, xMax: x2 * 20, yMin: y1 * 20, yMax: g.bottom * 20 }, `${label}: rectangle`);
      const fill = inkIn(img, isColour(colour), { x0: x1 - 2, x1: x2 + 2, y0: y1 - 3, y1: g.bottom + 3 });
      assertExtent(fill, { xMin: x1, xMax: x2, yMin: y1, yMax: g.bottom }, 2, `${label}: bar on the picture`);
    }));
    // The title alone at the top, each label centred under its group.
    const texts = [...walk.frames[0].keys()].filter((d) => walk.characters.get(walk.frames[0].get(d).characterId).code === 33)
      .sort((a, b) => a - b).map((d) => placedGlyphs(walk, 0, d));
    assert.deepEqual(texts.map((t) => textOf(t.glyphs)), ['Temperatures', ...table.slice(1).map((r) => r[0])]);
    texts.slice(1).forEach((t, r) => {
      const centre = start + r * 4 * pitch + 1.5 * pitch;
      assert.ok(Math.abs((t.extent.xMin + t.extent.xMax) / 2 - centre) <= 3, `${table[r + 1][0]}: centred under its group`);
      assert.ok(t.extent.yMin >= g.bottom, `${table[r + 1][0]}: under the axis`);
      assert.ok(inkIn(img, (p) => !isColour(WHITE)(p), { x0: t.extent.xMin, x1: t.extent.xMax, y0: t.extent.yMin, y1: t.extent.yMax }).count > 10,
        `${table[r + 1][0]}: drawn`);
    });
  });

  test('--palette safe: Okabe and Ito\'s eight colours on the pixels, then lighter ones', async () => {
    const W = 640, H = 320;
    const header = ['n', ...'ABCDEFGHIJ'], row = ['r', ...Array.from({ length: 10 }, (_, i) => String(10 + i))];
    const { walk, player } = await chart('safe-palette', [header, row], ['--palette=safe', '--legend', '--title=Safe'], W, H);
    const img = await player.pixels();
    const expected = [...SAFE.map(rgbOf), lighter(SAFE[0]), lighter(SAFE[1])];
    const shapes = barsOf(walk, 0);
    // The legend's ten swatches, then the ten bars.
    assert.equal(shapes.length, 20);
    shapes.slice(10).forEach((bar, i) => {
      assert.deepEqual(fillOf(bar), expected[i], `bar ${i + 1}: fill`);
      const box = { x0: bar.extent.xMin / 20 + 2, x1: bar.extent.xMax / 20 - 2, y0: bar.extent.yMin / 20 + 2, y1: bar.extent.yMax / 20 - 2 };
      const drawn = inkIn(img, isColour(expected[i]), box);
      const area = (box.x1 - box.x0) * (box.y1 - box.y0);
      assert.ok(drawn.count >= area * 0.9, `bar ${i + 1}: ${drawn.count} of ${area} pixels in ${hex(expected[i])}`);
      const swatch = shapes[i].extent;
      assert.ok(inkIn(img, isColour(expected[i]), { x0: swatch.xMin / 20, x1: swatch.xMax / 20, y0: swatch.yMin / 20, y1: swatch.yMax / 20 })
        .count >= 36, `legend swatch ${i + 1} in its bar's colour`);
    });
  });

  test('"$1,234,567" in a comma CSV plots 1234567, drawn as written', async () => {
    const W = 400, H = 300;
    const table = [['item', 'sales'], ['North', '$1,234,567'], ['South', '$617,283.50']];
    const { walk, player } = await chart('dollars', table, ['--values', '--title=Sales'], W, H);
    const g = plot(W, H, 1234567);
    for (let f = 0; f < 2; f++) {
      if (f > 0) await player.click(g.right - 30, 33);
      const value = [1234567, 617283.5][f];
      const top = g.bottom - Math.trunc(value * g.scale);
      const [bar] = barsOf(walk, f);
      assert.equal(bar.extent.yMin, top * 20, `${table[f + 1][0]}: the bar's top`);
      const img = await player.pixels();
      const red = inkIn(img, isColour(rgbOf(PALETTE[0])));
      assertExtent(red, { xMin: g.left + 5, xMax: g.left + 5 + Math.trunc((W - 2 * g.left) * 0.9) - 5, yMin: top, yMax: g.bottom }, 2,
        `${table[f + 1][0]}: ${value} on the picture`);
      const texts = [...walk.frames[f].keys()].filter((d) => d > 3 && walk.characters.get(walk.frames[f].get(d).characterId).code === 33)
        .sort((a, b) => a - b).map((d) => textOf(placedGlyphs(walk, f, d).glyphs));
      assert.equal(texts.at(-1), table[f + 1][1], 'the value as written');
    }
    // 1234567 is the tallest: 80 % of the plot.
    assert.equal(Math.trunc(1234567 * g.scale), Math.trunc((H - 2 * Math.trunc(H / 20) - 40) * 0.8));
  });
});
