// Animated text (swfgen moving) as Ruffle plays it, frame by frame: which
// characters show when, in both modes and both directions, and where every
// character stands once its animation is over.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  assertExtent, hex, inkIn, isColour, loadChecked, makeMovie, notColour, placedGlyphs, rgbOf, runScript, scratch, textOf,
} from './harness.mjs';

const isSpace = (ch) => ch === ' ' || ch === '\u3000';

// When each character starts, computed from the animation's own rules: P
// steps per character, start frames G apart from the side it starts on.
function schedule(text, { frames, delay, hide, fromRight }) {
  const chars = [...text];
  const n = chars.length;
  const P = Math.trunc(frames / n - 1 + delay);
  const G = P - delay;
  const starts = chars.map((_, i) => Math.max(0, Math.trunc((fromRight ? n - 1 - i : i) * G)));
  // Depths follow the order of placement: by start frame, then text order.
  const placed = chars.map((ch, i) => i).filter((i) => !isSpace(chars[i]))
    .sort((a, b) => starts[a] - starts[b] || a - b);
  const depthOf = new Map(placed.map((i, rank) => [i, rank + 1]));
  // Hide mode shows the whole line from the first frame until each
  // character's animation is over.
  const visibleAt = (i, f) => !isSpace(chars[i]) && (hide ? f - starts[i] <= P : f >= starts[i]);
  return { chars, P, starts, depthOf, visibleAt };
}

const STILL = { frames: 20, delay: 0, scale: 100, alpha: 0, rotate: 0, dx: 0, dy: 0 };
const SCHEDULE_CASES = [
  { name: 'show, from the left', text: 'AB CD', hide: false, fromRight: false },
  { name: 'show, from the right', text: 'AB CD', hide: false, fromRight: true },
  { name: 'hide, from the left', text: 'AB CD', hide: true, fromRight: false },
  { name: 'hide, from the right, with an ideographic space', text: 'あい\u3000うえ', hide: true, fromRight: true },
];

const args = (o) => [
  `--length=${o.frames}`, `--delay=${o.delay}`, `--glyph-scale=${o.scale}`, `--alpha=${o.alpha}`, `--rotate=${o.rotate}`,
  `--dx=${o.dx}`, `--dy=${o.dy}`, ...(o.hide ? ['--hide'] : []), ...(o.fromRight ? ['--from-right'] : []),
  `--size=${o.size ?? 32}`, `--color=${hex(rgbOf(o.color ?? 0))}`, `--bgcolor=${hex(rgbOf(o.bgcolor ?? 0xffffff))}`,
  ...(o.font ? [`--font=${o.font}`] : []),
];

describe('SWFMoving in the player: who shows in which frame', () => {
  for (const c of SCHEDULE_CASES) {
    test(c.name, async () => {
      const o = { ...STILL, ...c };
      const bytes = await makeMovie(`moving-${SCHEDULE_CASES.indexOf(c)}.swf`, 'moving', [c.text, ...args(o)]);
      const { walk, player } = await loadChecked(bytes);
      const plan = schedule(c.text, o);
      assert.equal(walk.header.frameCount, o.frames);

      // Each character's depth holds that character; its region is where its
      // outline lands in its first placement (no scale, turn or offset here).
      const regions = new Map();
      for (const [i, depth] of plan.depthOf) {
        const f = plan.starts[i];
        const { glyphs, extent, entry } = placedGlyphs(walk, f, depth);
        assert.equal(textOf(glyphs), plan.chars[i], `depth ${depth}`);
        assert.deepEqual([entry.matrix.scaleX, entry.matrix.rotate0, entry.cxform?.mult[3]], [1, 0, 256]);
        regions.set(i, { x0: extent.xMin, x1: extent.xMax, y0: extent.yMin, y1: extent.yMax });
      }
      const paper = rgbOf(o.bgcolor ?? 0xffffff);

      await player.gotoFrame(1);
      for (let f = 0; f < o.frames; f++) {
        if (f > 0) await player.forward();
        const expected = [...plan.depthOf.keys()].filter((i) => plan.visibleAt(i, f)).map((i) => plan.depthOf.get(i));
        assert.deepEqual([...walk.frames[f].keys()].sort((a, b) => a - b), expected.sort((a, b) => a - b),
          `depths on the display list in frame ${f + 1}`);
        const img = await player.pixels();
        const seen = plan.chars.map((ch, i) => (regions.has(i) && inkIn(img, notColour(paper), regions.get(i)).count > 0 ? ch : '_'));
        const want = plan.chars.map((ch, i) => (plan.visibleAt(i, f) ? ch : '_'));
        assert.equal(seen.join(''), want.join(''), `characters with ink in frame ${f + 1}`);
      }
    });
  }
});

describe('SWFMoving in the player: the last frame of show mode', () => {
  const FINAL_CASES = [
    // In the monospaced face, so that each character's ink stays 2 px clear
    // of its neighbours' outlines (the proportional default sets SWF closer).
    { name: 'Japanese and Latin, turned, scaled, faded and offset', text: '動くSWFテキスト', font: 'IPAGothic', frames: 40, delay: 2, scale: 300, alpha: 100, rotate: 90, dx: 20, dy: 10, color: 0xc00000, bgcolor: 0xffffff },
    { name: 'Latin from the right, shrinking', text: 'Moving', frames: 30, delay: 3, scale: 20, alpha: 50, rotate: -45, dx: -15, dy: 0, fromRight: true, color: 0x003399, bgcolor: 0xeeeeee, size: 40 },
  ];
  for (const c of FINAL_CASES) {
    test(c.name, async () => {
      // At the module's own stage, where the layout rule places the pens.
      const bytes = await makeMovie(`moving-final-${FINAL_CASES.indexOf(c)}.swf`, 'moving',
        [c.text, ...args(c), '--exact-size']);
      const { walk, player } = await loadChecked(bytes);
      const plan = schedule(c.text, c);
      const last = c.frames - 1;
      assert.ok(plan.starts.every((s) => s + plan.P <= last), 'every animation ends within the movie');

      // Pen positions from the layout rule: the pen starts at trunc(dx) and
      // each character moves it on by its advance, truncated to pixels; a
      // character ends its animation at its pen position less the offset.
      let x = Math.trunc(c.dx);
      const ink = rgbOf(c.color), paper = rgbOf(c.bgcolor);
      await player.gotoFrame(c.frames);
      const img = await player.pixels();
      let all = null;
      for (let i = 0; i < plan.chars.length; i++) {
        const { glyphs, extent, entry } = placedGlyphs(walk, last, plan.depthOf.get(i));
        const m = entry.matrix;
        const ch = plan.chars[i];
        assert.equal(textOf(glyphs), ch);
        assert.deepEqual([m.scaleX, m.scaleY, m.rotate0, m.rotate1, entry.cxform.mult[3]], [1, 1, 0, 0, 256],
          `${ch}: upright, normal size, opaque`);
        assert.ok(Math.abs(m.tx - (x - c.dx) * 20) <= 1, `${ch} at x ${m.tx / 20}, its pen position is ${x - c.dx}`);
        const region = { x0: extent.xMin - 2, x1: extent.xMax + 2, y0: extent.yMin - 2, y1: extent.yMax + 2 };
        assertExtent(inkIn(img, notColour(paper), region), extent, 2, ch);
        assert.ok(inkIn(img, isColour(ink), region).count > 0, `${ch} drawn in the full text colour`);
        all = all ? { xMin: Math.min(all.xMin, extent.xMin), xMax: Math.max(all.xMax, extent.xMax), yMin: Math.min(all.yMin, extent.yMin), yMax: Math.max(all.yMax, extent.yMax) } : extent;

        const advance = glyphs[0].advance / 20;
        const next = [Math.trunc(x + advance), Math.trunc(x + advance + 0.05)];
        const following = plan.depthOf.get(i + 1);
        x = following === undefined ? next[0] : Math.round(walk.frames[last].get(following).matrix.tx / 20 + c.dx);
        assert.ok(next.includes(x), `pen after ${ch}: ${x}, the layout gives ${next.join(' or ')}`);
      }
      assert.ok(Math.abs(walk.header.width - Math.trunc(x - c.dx)) <= 1, 'the stage ends at the pen');
      // Nothing else is drawn and nothing is cut off.
      assertExtent(inkIn(img, notColour(paper)), all, 2, 'all ink');
    });
  }
});

describe('SWFMoving in the player: the loop flag and the frame rate', () => {
  // Option elements 10 and 11 from an extension script: a title of 8 frames
  // at 30 frames per second (0.27 s) that plays once and then stays, and the
  // same title looping.
  const pictures = async (player) => {
    const seen = [];
    for (let i = 0; i < 6; i++) {
      await new Promise((resolve) => setTimeout(resolve, 70));
      seen.push(Buffer.from((await player.pixels()).data).toString('base64'));
    }
    return seen;
  };
  for (const loop of [false, true]) {
    test(loop ? 'a looping movie keeps moving' : 'a movie that does not loop stays on its last frame', async () => {
      await runScript(`loop-${loop}.js`, `SWFMoving('loop-${loop}.swf', 'Stay', 'IPAGothic', 32, '#000000', '#FFFFFF', ` +
        `[8, 2, 300, 100, 90, 0, 0, true, true, ${loop}, 30]);`);
      const { walk, metadata, player } = await loadChecked(readFileSync(scratch(`loop-${loop}.swf`)));
      assert.equal(metadata.frameRate, 30);
      assert.equal(walk.header.frameCount, 8);
      const actions = walk.tags.filter((t) => t.name === 'DoAction');
      assert.equal(actions.length, loop ? 0 : 1);
      if (!loop) assert.equal(walk.tags.at(-2), actions[0], 'the DoAction closes the last frame');

      await new Promise((resolve) => setTimeout(resolve, 1000));
      const seen = await pictures(player);
      if (loop) {
        assert.ok(new Set(seen).size > 1, 'the picture changes');
        return;
      }
      assert.equal(new Set(seen).size, 1, 'the picture stays');
      const img = await player.pixels();
      const chars = [...'Stay'];
      const shown = chars.map((ch, i) => {
        const e = placedGlyphs(walk, 7, i + 1).extent;
        return inkIn(img, notColour([255, 255, 255]), { x0: e.xMin, x1: e.xMax, y0: e.yMin, y1: e.yMax }).count > 0 ? ch : '_';
      });
      assert.equal(shown.join(''), 'Stay', 'the whole title shows');
    });
  }
});
