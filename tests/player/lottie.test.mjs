// swfgen's Lottie animations (export -o NAME.json; text, moving and graph
// with -o NAME.json in one step): valid by the Lottie Animation Community's
// validator, warnings included; drawn by lottie-web in Chromium as Ruffle
// draws the movie at quality high, frame by frame and slide by slide at
// scale 4; what Lottie cannot hold refused by name with nothing written.
import { before, after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { PASS, backgroundOf, comparisonSession, figures, judge, keepFailure } from './compare.mjs';
import { exportMovie, exportSuite, exported } from './exporter.mjs';
import { DRAWN } from './handmade-movies.mjs';
import { ROOT, run, scratch, swfgenBinary } from './harness.mjs';
import { LottiePage, lottieProblems, rlottieFrames, unzipped } from './lottie.mjs';
import { readHeader } from '../../tools/render/swf-header.mjs';
import { background, showFrame } from './handmade.mjs';
import { TAG, circle, defineShape, gradientBox, placeObject2, rectangle, swf } from './movie-writer.mjs';

// The hand-made movies whose paints a Lottie layer cannot hold, and what
// the refusal names.
const LOTTIE_REFUSED = [/^DefineShape4:/, /^DefineBitsLossless2 as bitmap fills/, /^DefineBitsJPEG3:/];
const LOTTIE_REFUSALS = [/DefineShape4 \(tag 83\) character 2 has a line painted with a fill/, /has a bitmap fill/, /has a bitmap fill/];

const SCALE = 4;
const px = (v) => v * 20;

// Skewed, mirrored and turned placements, and gradients whose matrices skew
// them into ellipses and slanted bands: the transform players compose again.
const SKEWED = swf({ width: 240, height: 160 }, [
  background(250, 250, 250),
  defineShape(TAG.DefineShape2, 1, {
    fills: [{ solid: [200, 30, 30] }], lines: [{ width: 60, colour: [0, 0, 120] }],
    steps: rectangle([0, 0, px(60), px(40)], [['fill1', 1], ['line', 1]]),
  }),
  defineShape(TAG.DefineShape2, 2, {
    fills: [{ radial: [[0, [255, 255, 255]], [255, [0, 100, 0]]], matrix: { ...gradientBox([0, 0, px(60), px(60)]), r0: 0.02, r1: 0.03 } }],
    steps: circle(px(30), px(30), px(30), [['fill1', 1]]),
  }),
  defineShape(TAG.DefineShape2, 3, {
    fills: [{ linear: [[0, [0, 0, 0]], [255, [0, 200, 255]]], matrix: { ...gradientBox([0, 0, px(60), px(40)], 30), r1: 0.02 } }],
    steps: rectangle([0, 0, px(60), px(40)], [['fill1', 1]]),
  }),
  placeObject2(1, { id: 1, matrix: { sx: 1, sy: 1, r0: 0, r1: 0.6, tx: px(10), ty: px(10) } }),
  placeObject2(2, { id: 1, matrix: { sx: -1.2, sy: 0.8, r0: 0.3, r1: 0, tx: px(200), ty: px(20) } }),
  placeObject2(3, { id: 2, matrix: { sx: 1, sy: 0.7, r0: -0.4, r1: 0.5, tx: px(20), ty: px(90) } }),
  placeObject2(4, { id: 3, matrix: { sx: 0.9, sy: 1.1, r0: 0.2, r1: -0.3, tx: px(140), ty: px(95) } }),
  showFrame(),
]);
const TEMPERATURES = `${ROOT}/examples/temperatures.csv`;

let serial = 0;
// Runs swfgen SUB ARGS -o NAME.json --swf NAME.swf: the Lottie file's text
// and the movie's bytes.
async function madeBoth(sub, args) {
  const stem = scratch(`lottie-${++serial}`);
  const r = await run(swfgenBinary(), [sub, ...args, '-o', `${stem}.json`, '--swf', `${stem}.swf`]);
  if (r.code !== 0) throw new Error(`swfgen ${sub} ${args.join(' ')} failed (exit ${r.code}):\n${r.stderr}`);
  return { json: readFileSync(`${stem}.json`, 'utf8'), bytes: readFileSync(`${stem}.swf`) };
}

const assertValid = (json, label) => assert.deepEqual(lottieProblems(json), [], `${label}: the validator's findings`);

// Movies made in one step, with the frames (1-based) compared.
const ONE_STEP = [
  { name: 'text, Latin', sub: 'text', args: ['Hello, World', '--font=DejaVu Sans', '--size=16', '--color=#c00000', '--bgcolor=#ffffe0'] },
  { name: 'text, Japanese white on dark', sub: 'text', args: ['こんにちは世界', '--font=IPAGothic', '--size=56', '--color=#ffffff', '--bgcolor=#202020'] },
  { name: 'moving, default effects', sub: 'moving', args: ['Moving text'], frames: [1, 6, 12, 20, 31, 44, 52, 60] },
  {
    name: 'moving, all effects, from the right, once', sub: 'moving',
    args: ['Right', '--glyph-scale=300', '--alpha=50', '--rotate=-45', '--dx=-15', '--dy=10', '--from-right', '--no-loop', '--bgcolor=#eeeeee', '--color=#003399'],
    frames: [1, 3, 7, 12],
  },
  { name: 'moving, hidden, smooth', sub: 'moving', args: ['Gone', '--hide', '--glyph-scale=300', '--rotate=90', '--smooth'], frames: [1, 4, 9, 13] },
];

exportSuite('swfgen export to Lottie', () => {
  const session = comparisonSession('Lottie in lottie-web', 'lottie');
  let lottie;
  before(async () => { lottie = await LottiePage.open(session.renderer.browser); });
  // The largest difference of rlottie from lottie-web per movie.
  const rlottieWorst = new Map();
  after(async () => {
    await lottie?.close();
    if (!rlottieWorst.size) return;
    console.log([`rlottie against lottie-web, largest mean difference per movie (pass: <= ${PASS.meanDifference}/255)`,
      ...[...rlottieWorst].map(([movie, d]) => `${movie}: ${d.toFixed(2)}/255`)].join('\n'));
  });

  // Each Ruffle frame against lottie-web at the frame's time (frame N at
  // N - 1, or the marker given for it).
  // rlottie draws the same frames within the mean difference of lottie-web.
  const compare = async (label, bytes, json, frames, at = (f) => f - 1) => {
    const paper = backgroundOf(bytes);
    const { frames: played } = await session.renderer.movieFrames(bytes, { scale: SCALE, frames });
    const size = await lottie.load(json, SCALE);
    const markers = Object.fromEntries(JSON.parse(json).markers.map((m) => [m.cm, m.tm]));
    const times = [...played.keys()].map((f) => (typeof at(f) === 'string' ? markers[at(f)] : at(f)));
    const drawn = rlottieFrames(json, size.width, size.height, times);
    const failures = [];
    let i = 0;
    for (const [frame, player] of played) {
      const web = await lottie.pixels(at(frame));
      const j = judge(`${label} frame ${frame}`, player, web, paper, size);
      session.worst.add(label, SCALE, frame, j);
      if (!j.ok) failures.push(j.message);
      const r = figures(web, drawn[i++], paper);
      rlottieWorst.set(label, Math.max(rlottieWorst.get(label) ?? 0, r.meanDifference));
      if (r.meanDifference > PASS.meanDifference) {
        const stem = keepFailure(`${label} frame ${frame} rlottie`, web, drawn[i - 1], paper);
        failures.push(`${label} frame ${frame}: rlottie differs from lottie-web by ${r.meanDifference.toFixed(2)}/255 (pictures ${stem}-*.png)`);
      }
    }
    assert.deepEqual(lottie.problems, [], 'lottie-web reported');
    assert.deepEqual(failures, [], `${failures.length} frame(s) below the pass figures`);
  };

  describe('made in one step, against Ruffle at scale 4', () => {
    for (const c of ONE_STEP) {
      test(c.name, async () => {
        const { json, bytes } = await madeBoth(c.sub, c.args.filter((a) => a !== '--smooth'));
        assertValid(json, c.name);
        // The one step writes what export writes of its movie.
        const args = c.args.includes('--smooth') ? ['--smooth'] : [];
        const exportedJson = await exported(bytes, 'again.json', args);
        if (!args.length) assert.equal(exportedJson, json, 'export of the kept movie');
        assertValid(exportedJson, `${c.name}, exported`);
        await compare(c.name, bytes, exportedJson, c.frames ?? [1]);
      });
    }

    test('a slide show: each slide a marker named by its title line, held --slide-seconds', async () => {
      const { json, bytes } = await madeBoth('graph', ['-i', TEMPERATURES, '--readable']);
      assertValid(json, 'chart');
      const data = JSON.parse(json);
      assert.deepEqual(data.markers.map((m) => [m.cm, m.tm, m.dr]),
        [['swfgen (Sapporo)', 0, 24], ['swfgen (Tokyo)', 24, 24], ['swfgen (Naha)', 48, 24]]);
      assert.equal(data.op, 72);
      const names = data.markers.map((m) => m.cm);
      await compare('chart, untimed', bytes, json, [1, 2, 3], (f) => names[f - 1]);
      assert.deepEqual((await lottie.markers()).map((m) => m.name), names, 'the markers lottie-web read');
      const three = await exported(bytes, 'three.json', ['--slide-seconds', '3']);
      assert.deepEqual(JSON.parse(three).markers.map((m) => [m.tm, m.dr]), [[0, 36], [36, 36], [72, 36]]);
    });

    test('a timed slide show plays through, its slides marked where they start', async () => {
      const { json, bytes } = await madeBoth('graph', ['-i', TEMPERATURES, '--readable', '--slide-seconds=1']);
      assertValid(json, 'timed chart');
      const data = JSON.parse(json);
      assert.deepEqual(data.markers.map((m) => [m.tm, m.dr]), [[0, 12], [12, 12], [24, 12]]);
      assert.equal(data.op, 36);
      await compare('chart, timed', bytes, json, [1, 12, 13, 25, 36]);
    });
  });

  describe('hand-made movies, every frame against Ruffle at scale 4', () => {
    test('skewed, mirrored and turned shapes and gradients', async () => {
      const json = await exported(SKEWED, 'skewed.json');
      assertValid(json, 'skewed');
      await compare('skewed, mirrored and turned', SKEWED, json, [1]);
    });

    // A clip layer is refused here; a timeline that jumps back, by every
    // animated export; bitmaps, lines painted with a fill and focal or
    // linear-RGB gradients, which Lottie cannot hold (LOTTIE_REFUSED).
    for (const m of DRAWN.filter((d) => !/clip depth|DoAction Play, GotoFrame/.test(d.name) && !LOTTIE_REFUSED.some((r) => r.test(d.name)))) {
      test(m.name, async () => {
        const json = await exported(m.bytes, 'hand.json');
        assertValid(json, m.name);
        const count = Math.max(1, readHeader(m.bytes).frameCount);
        const data = JSON.parse(json);
        // A slide show holds each slide: its markers say where.
        const at = data.markers.length && data.op > count ? (f) => data.markers[f - 1].cm : (f) => f - 1;
        const frames = Array.from({ length: Math.min(count, data.markers.length || count) }, (_, i) => i + 1);
        await compare(m.name, m.reference ?? m.bytes, json, frames, at);
      });
    }
  });

  describe('the file', () => {
    test('a 60-frame animated title is no larger than its HTML page', async () => {
      const { json, bytes } = await madeBoth('moving', ['Moving text']);
      const html = await exported(bytes, 'page.html');
      assert.equal(JSON.parse(json).op, 60);
      assert.ok(Buffer.byteLength(json) <= Buffer.byteLength(html), `Lottie ${Buffer.byteLength(json)} bytes, HTML ${Buffer.byteLength(html)}`);
    });

    test('the text is in the name of the animation and of its layers; --transparent leaves the background out', async () => {
      const { json, bytes } = await madeBoth('text', ['見出し Heading', '--size=32']);
      const data = JSON.parse(json);
      assert.equal(data.nm, '見出し Heading');
      assert.deepEqual(data.layers.map((l) => [l.nm, l.ty]), [['見出し Heading', 4], ['background', 1]]);
      assert.equal(data.v.length > 0 && data.ver, 10000);
      const clear = JSON.parse(await exported(bytes, 'clear.json', ['--transparent']));
      assert.deepEqual(clear.layers.map((l) => l.ty), [4]);
    });

    test('a .lottie file is the animation in a zip with its manifest', async () => {
      const { json, bytes } = await madeBoth('moving', ['Moving text', '--no-loop']);
      const r = await exportMovie(bytes, 'Title 1.lottie');
      assert.equal(r.code, 0, r.stderr);
      const id = basename(r.path, '.lottie').replace(/[^\w-]/g, '_');
      assert.match(id, /^\d+-Title_1$/);
      const files = unzipped(r.output);
      assert.deepEqual([...files.keys()], ['manifest.json', `animations/${id}.json`]);
      assert.deepEqual(JSON.parse(files.get('manifest.json')),
        { version: '1', generator: 'swfgen', animations: [{ id, loop: false, autoplay: true, speed: 1 }] });
      assert.equal(files.get(`animations/${id}.json`).toString('utf8'), json);
      // The same bytes each time: no dates in the archive.
      const again = await run(swfgenBinary(), ['export', r.input, '-o', r.path, '--force']);
      assert.equal(again.code, 0, again.stderr);
      assert.deepEqual(readFileSync(r.path), r.output);
    });

    test('options for other formats are refused with exit 2', async () => {
      const { bytes } = await madeBoth('text', ['Hi']);
      for (const args of [['--animate'], ['--frame', '1'], ['--fragment'], ['--responsive'], ['--id', 'a']]) {
        const r = await exportMovie(bytes, 'out.json', args);
        assert.equal(r.code, 2, `${args[0]}: ${r.stderr}`);
        assert.equal(r.output, null);
      }
    });

    test('what a Lottie layer cannot hold is refused by name, nothing written', async () => {
      for (const [pattern, name] of LOTTIE_REFUSED.map((r, i) => [r, LOTTIE_REFUSALS[i]])) {
        const m = DRAWN.find((d) => pattern.test(d.name));
        const r = await exportMovie(m.bytes, 'refused.json');
        assert.equal(r.code, 2, `${m.name}: ${r.stderr}`);
        assert.match(r.stderr, name, m.name);
        assert.equal(r.output, null);
      }
    });

    test('a clip layer is refused, naming the tag, and nothing is written', async () => {
      const clip = DRAWN.find((d) => /clip depth/.test(d.name));
      const r = await exportMovie(clip.bytes, 'clip.json');
      assert.equal(r.code, 2, r.stderr);
      assert.match(r.stderr, /PlaceObject2 with ClipDepth/);
      assert.match(r.stderr, /frame 1\b/);
      assert.equal(r.output, null);
      assert.equal(existsSync(r.path), false);
    });
  });
});
