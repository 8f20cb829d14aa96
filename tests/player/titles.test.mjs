// Titles that come out whole, as a user makes them with the command line:
// the ink of accented capitals and descenders inside the stage, in Ruffle
// and in the exported SVG; right-to-left lines drawn in the order Chromium
// draws them, Arabic joined; and a line of many scripts without a missing
// glyph.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Renderer } from './compare.mjs';
import { exported } from './exporter.mjs';
import { glyphRunsWithoutInk, inkIn, makeMovie, notColour, placedGlyphs, run, scratch, swfgenBinary, textOf } from './harness.mjs';
import { walkSwf } from './swf-walk.mjs';

const WHITE = [255, 255, 255];
let renderer;
before(async () => { renderer = await Renderer.open(); });
after(async () => { await renderer?.close(); });

// Ruffle's picture of the first frame, and the exported SVG's in Chromium.
async function pictures(bytes) {
  const walk = walkSwf(bytes);
  const { width, height } = walk.header;
  const { frames } = await renderer.movieFrames(bytes, { frames: [1] });
  const svg = await exported(bytes, 'title.svg');
  return { walk, width, height, ruffle: frames.get(1), svg: await renderer.svgPixels(svg, width, height) };
}

const FACES = ['DejaVu Sans', 'DejaVu Serif', 'Liberation Sans', 'Liberation Serif', 'FreeSans', 'FreeSerif',
  'IPAPGothic', 'NanumGothic'];
const INKED = ['ÉÀÔÅ Hgjpqy', 'Ça ÿ', 'ÑÜ§'];
const SIZE = 48;
// A sixteenth of the size; the edge pixels of the ink may reach one pixel
// into it.
const MARGIN = Math.max(1, SIZE / 16);

describe('the ink of a title lies inside its stage, with the margin', () => {
  for (const face of FACES) {
    for (const text of INKED) {
      test(`${face}: ${text}`, async () => {
        const bytes = await makeMovie(`ink-${FACES.indexOf(face)}-${INKED.indexOf(text)}.swf`, 'text',
          [text, `--font=${face}`, `--size=${SIZE}`]);
        const { width, height, ruffle, svg } = await pictures(bytes);
        for (const [where, img] of [['Ruffle', ruffle], ['the export', svg]]) {
          const ink = inkIn(img, notColour(WHITE));
          assert.ok(ink.count > 0, `${where}: no ink`);
          const inside = MARGIN - 1;
          assert.ok(ink.xMin >= inside && ink.yMin >= inside && ink.xMax <= width - inside && ink.yMax <= height - inside,
            `${where}: ink at x ${ink.xMin}..${ink.xMax}, y ${ink.yMin}..${ink.yMax} of a ${width} x ${height} stage`);
        }
      });
    }
  }

  // What --exact-size keeps: the module's stage, which these outlines leave.
  test('the module\'s own stage cuts the accents of Liberation Sans', async () => {
    const bytes = await makeMovie('ink-exact.swf', 'text', ['ÉÀÔÅ Hgjpqy', '--font=Liberation Sans', `--size=${SIZE}`, '--exact-size']);
    const walk = walkSwf(bytes);
    const { extent } = placedGlyphs(walk, 0, 1);
    assert.ok(extent.yMin < 0, `the outlines start at y ${extent.yMin}, inside the stage`);
  });
});

// Ink columns: the runs of columns that hold ink darker than half way,
// left to right, as [first, end) pairs. A glyph, or a group of joined
// Arabic letters, is one run.
function inkRuns(img) {
  const runs = [];
  let start = -1;
  for (let x = 0; x <= img.width; x++) {
    let inked = false;
    for (let y = 0; x < img.width && y < img.height && !inked; y++) {
      const i = (y * img.width + x) * 4;
      inked = img.data[i] + img.data[i + 1] + img.data[i + 2] < 3 * 128;
    }
    if (inked && start < 0) start = x;
    if (!inked && start >= 0) {
      runs.push([start, x]);
      start = -1;
    }
  }
  return runs;
}

// The same line as Chromium lays it out in the same face and size.
async function chromiumLine(text, face, size) {
  const context = await renderer.browser.newContext({ viewport: { width: 1600, height: 4 * size }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.setContent(`<!DOCTYPE html><html><body style="margin:0;background:#fff">
    <span id="line" dir="auto" style="display:inline-block;padding:${size}px;font:${size}px '${face}';color:#000;white-space:pre">${text}</span>
    </body></html>`);
  await page.evaluate(() => document.fonts.ready);
  const png = await page.locator('#line').screenshot();
  await context.close();
  const { default: pngjs } = await import('pngjs');
  return pngjs.PNG.sync.read(png);
}

describe('right-to-left lines as Chromium draws them', () => {
  const LINES = [
    { name: 'Arabic', text: 'مرحبا بالعالم', joined: true },
    { name: 'Hebrew', text: 'שלום עולם' },
    { name: 'Latin and Arabic', text: 'Price: 10 € مرحبا', joined: true },
    { name: 'Hebrew with a Latin run', text: 'עברית (123) English' },
  ];
  for (const line of LINES) {
    test(line.name, async () => {
      const face = 'DejaVu Sans';
      const bytes = await makeMovie(`rtl-${LINES.indexOf(line)}.swf`, 'text', [line.text, `--font=${face}`, `--size=${SIZE}`]);
      const { walk, ruffle } = await pictures(bytes);
      const ours = inkRuns(ruffle);
      const theirs = inkRuns(await chromiumLine(line.text, face, SIZE));
      // Glyph for glyph in order: as many runs, each as wide, each where
      // it is, counted from the first.
      const widths = (runs) => runs.map(([a, b]) => b - a);
      assert.equal(ours.length, theirs.length, `runs of ink: ours ${JSON.stringify(widths(ours))}, Chromium's ${JSON.stringify(widths(theirs))}`);
      const length = theirs.at(-1)[1] - theirs[0][0];
      for (let i = 0; i < ours.length; i++) {
        const [a, b] = ours[i], [c, d] = theirs[i];
        assert.ok(Math.abs((b - a) - (d - c)) <= Math.max(3, 0.12 * (d - c)), `run ${i}: ${b - a} px wide, Chromium's ${d - c}`);
        assert.ok(Math.abs((a - ours[0][0]) - (c - theirs[0][0])) <= 4 + 0.03 * length,
          `run ${i} starts at ${a - ours[0][0]}, Chromium's at ${c - theirs[0][0]}`);
      }
      if (line.joined) {
        const { glyphs } = placedGlyphs(walk, 0, 1);
        const forms = [...textOf(glyphs)].filter((c) => c.codePointAt(0) >= 0xfe70);
        assert.ok(forms.length >= 4, `Arabic in its presentation forms: ${JSON.stringify(textOf(glyphs))}`);
      }
    });
  }
});

describe('a line of many scripts', () => {
  test('draws each run in a face that has it', async () => {
    const text = 'Prices: 10 € / ¥1,000 / Привет / Γειά / 한국';
    const output = scratch('scripts.swf');
    const made = await run(swfgenBinary(), ['text', text, '-o', output]);
    assert.equal(made.code, 0, made.stderr);
    assert.doesNotMatch(made.stderr, /no glyph/);
    const { readFileSync } = await import('node:fs');
    const bytes = readFileSync(output);
    const { walk, ruffle, svg } = await pictures(bytes);
    // Each character from the face that has it: Hangul from a Korean face,
    // the rest from the default sans.
    const infos = walk.tags.filter((t) => t.code === 13);
    const names = infos.map((t) => Buffer.from(t.name).toString());
    assert.equal(names.length, 2, `faces ${names.join(', ')}`);
    const { glyphs } = placedGlyphs(walk, 0, 1);
    assert.equal(textOf(glyphs), text);
    // No glyph is its face's missing glyph, the shape a private-use
    // character gets.
    for (const info of infos) {
      const face = Buffer.from(info.name).toString();
      const missing = walkSwf(await makeMovie(`missing-${infos.indexOf(info)}.swf`, 'text', ['\uE000', `--font=${face}`]))
        .tags.find((t) => t.code === 10).glyphs[0];
      const font = walk.tags.find((t) => t.code === 10 && t.id === info.fontId);
      const same = font.glyphs.filter((g) => g.segments.length && JSON.stringify(g.segments) === JSON.stringify(missing.segments));
      assert.equal(same.length, 0, `${face} draws ${same.length} characters as its missing glyph`);
    }
    for (const [where, img] of [['Ruffle', ruffle], ['the export', svg]]) {
      assert.deepEqual(glyphRunsWithoutInk(img, glyphs, WHITE, 1), [], `${where}: glyphs without ink`);
    }
  });
});

// The chart's texts, with every readable part: title, legend, values and
// axis numbers keep their ink on the stage, in every frame.
describe('a readable chart', () => {
  test('keeps the ink of its texts inside the stage', async () => {
    const { writeFileSync } = await import('node:fs');
    const table = scratch('accents.csv');
    writeFileSync(table, 'ville,Été,Hiver\nÅlesund,12,-3\nQuébec,25,-12\nÑuñoa,28,9\n');
    const output = scratch('chart.swf');
    const made = await run(swfgenBinary(), ['graph', table, '--readable', '--title', 'ÉCOLE Ågjpq', '-o', output]);
    assert.equal(made.code, 0, made.stderr);
    const { readFileSync } = await import('node:fs');
    const bytes = readFileSync(output);
    const walk = walkSwf(bytes);
    const { width, height } = walk.header;
    const { frames } = await renderer.movieFrames(bytes);
    for (const [f, img] of frames) {
      for (const [depth, entry] of walk.frames[f - 1]) {
        if (walk.characters.get(entry.characterId)?.code !== 33) continue;
        const { extent } = placedGlyphs(walk, f - 1, depth);
        if (!extent) continue;
        assert.ok(extent.xMin >= 0 && extent.yMin >= 0 && extent.xMax <= width && extent.yMax <= height,
          `frame ${f}, depth ${depth}: outlines at ${JSON.stringify(extent)}`);
      }
      // Nothing drawn on the stage's outermost pixels.
      const edges = [{ x0: 0, x1: width, y0: 0, y1: 1 }, { x0: 0, x1: width, y0: height - 1, y1: height },
        { x0: 0, x1: 1, y0: 0, y1: height }, { x0: width - 1, x1: width, y0: 0, y1: height }];
      for (const edge of edges) assert.equal(inkIn(img, notColour(WHITE), edge).count, 0, `frame ${f}: ink on the edge`);
    }
  });
});
