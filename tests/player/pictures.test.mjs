// swfgen render's pictures, drawn in process, judged against Ruffle: every
// frame of every movie of the export suite as a PNG at scale 4 (and at
// scale 1 for texts of 20 px and more), at quality high; and at scale 4
// against Chromium's picture of the exported SVG of the same frame, which
// the raster writer draws from the same paths and paints. A frame below
// the figures is a todo where small glyphs put it there (GLYPH_EDGES).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import pngjs from 'pngjs';
import { backgroundOf, comparisonSession, figures, judge, keepFailure } from './compare.mjs';
import { CASES, belowFigures } from './export-cases.mjs';
import { exportSuite, exported } from './exporter.mjs';
import { run, scratch, swfgenBinary } from './harness.mjs';
import { readHeader } from '../../tools/render/swf-header.mjs';

// Below scale 4 a glyph's edges are a few device pixels: Ruffle's
// multisampled coverage and cairo's exact coverage part there by whole
// samples, so scale 1 asks a little less, and of large texts only.
const SCALE_1 = { iou: 0.96, meanDifference: 2.5, minimumTextPx: 20 };
// The raster writer and Chromium draw one SVG's paths with exact
// coverage: at scale 4 they agree closely.
const SVG_DIFFERENCE = 1;
// Paints the picture writer does not draw yet (bitmap fills, lines painted
// with a fill): these movies are refused by name, exit 2, not drawn
// without them.
const UNDRAWN = /DefineShape4|DefineBits|BitmapLineStyle/;
const UNDRAWN_MESSAGE = /: (a bitmap fill|a line painted with a fill) is drawn in a picture by --player ruffle only/;

let serial = 0;
// Every frame of the movie drawn in process at scale, as RGBA images by
// 1-based frame.
async function nativeFrames(bytes, scale, count) {
  const dir = scratch(`native-${++serial}`);
  mkdirSync(dir, { recursive: true });
  const movie = join(dir, 'in.swf');
  writeFileSync(movie, bytes);
  const r = await run(swfgenBinary(), ['render', movie, '-o', join(dir, 'f-%05d.png'), '--frames', 'all', '--scale', String(scale)]);
  if (r.code === 2 && UNDRAWN_MESSAGE.test(r.stderr)) return { refused: r.stderr };
  assert.equal(r.code, 0, r.stderr);
  const frames = new Map();
  for (let f = 1; f <= count; f++) frames.set(f, pngjs.PNG.sync.read(readFileSync(join(dir, `f-${String(f).padStart(5, '0')}.png`))));
  return frames;
}

const textPx = (c) => (c.group === 'text' ? Number(/(\d+) px/.exec(c.name)?.[1] ?? 0) : 0);

exportSuite('swfgen render drawn in process', () => {
  const session = comparisonSession('Native PNG', 'native');
  const svgWorst = { meanDifference: 0, at: '' };

  for (const c of CASES) {
    test(`${c.group}: ${c.name}`, async (t) => {
      const bytes = await c.make();
      const paper = backgroundOf(bytes);
      const header = readHeader(bytes);
      const failures = [];
      const scales = textPx(c) >= SCALE_1.minimumTextPx ? [4, 1] : [4];
      for (const scale of scales) {
        const { frames } = await session.renderer.movieFrames(c.reference ?? bytes, { scale });
        const native = await nativeFrames(bytes, scale, frames.size);
        if (native.refused) {
          assert.match(`${c.group}: ${c.name}`, UNDRAWN, native.refused);
          return;
        }
        const stage = { width: header.width * scale, height: header.height * scale };
        for (const [frame, player] of frames) {
          const j = judge(`${c.name} frame ${frame} scale ${scale}`, player, native.get(frame), paper, stage);
          session.worst.add(`${c.group}: ${c.name}`, scale, frame, j);
          const ok = scale === 1 ? j.iou >= SCALE_1.iou && j.meanDifference <= SCALE_1.meanDifference : j.ok;
          if (!ok) failures.push(j.message);
          if (scale !== 4) continue;
          // The exported SVG of the frame at the same scale, as Chromium
          // draws it.
          const svg = await exported(bytes, 'frame.svg', ['--frame', String(frame), '--scale', String(scale)]);
          const picture = native.get(frame);
          const chromium = await session.renderer.svgPixels(svg, picture.width, picture.height);
          const f = figures(chromium, picture, paper, stage);
          if (f.meanDifference > svgWorst.meanDifference) Object.assign(svgWorst, { meanDifference: f.meanDifference, at: `${c.name} frame ${frame}` });
          if (f.meanDifference > SVG_DIFFERENCE) {
            const stem = keepFailure(`svg ${c.name} frame ${frame}`, chromium, picture, paper);
            failures.push(`${c.name} frame ${frame}: ${f.meanDifference.toFixed(2)}/255 from Chromium's SVG (pictures ${stem}-*.png)`);
          }
        }
      }
      belowFigures(t, c, failures, 'frame(s)');
    });
  }

  test('the summary against Chromium', () => {
    console.log(`Native PNG against Chromium's SVG at scale 4, worst mean difference ${svgWorst.meanDifference.toFixed(2)}/255 (${svgWorst.at || 'none'})`);
  });
});
