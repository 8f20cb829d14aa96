// swfgen export to HTML pages and animated SVG, driven in Chromium and
// judged against Ruffle: frame N shows at (N - 1) / rate, a movie that
// plays once stops, reduced motion shows the last frame, chart buttons step
// the slides forward and back by mouse and keyboard, a chart's page shows
// its first slide with scripts off, and every page works under a strict
// Content-Security-Policy without a single request.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { backgroundOf, comparisonSession, judge } from './compare.mjs';
import { CASES, belowFigures } from './export-cases.mjs';
import { exportSuite, exported } from './exporter.mjs';
import { readHeader } from '../../tools/render/swf-header.mjs';

const CSP = { 'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'" };
const SCRIPT_LIMIT = 4096;
const named = (name) => {
  const c = CASES.find((k) => k.name === name || k.name.startsWith(name));
  if (!c) throw new Error(`no case ${name}`);
  return c;
};
// Movies that play by themselves: looping and playing once, with a nested
// timeline and with placements that change each frame.
const TIMED = [
  named('show, all effects, from the right, once'),
  named('show, dx and dy alone'),
  named('Japanese, all effects, once'),
  named('PlaceObject, PlaceObject2'),
  named('DefineSprite with a nested timeline'),
];
const SLIDE_SHOWS = CASES.filter((c) => c.button);

exportSuite('swfgen export to HTML and animated SVG', () => {
  const session = comparisonSession('HTML pages and animated SVG', 'html');

  // The movie's facts, Ruffle's frames at a scale, and its page.
  const prepare = async (c, scale, args = []) => {
    const bytes = await c.make();
    const header = readHeader(bytes);
    const { frames } = await session.renderer.movieFrames(c.reference ?? bytes, { scale });
    const html = await exported(bytes, 'page.html', args);
    return { bytes, header, frames, html, paper: backgroundOf(bytes), stage: { width: header.width, height: header.height } };
  };
  // A page under the CSP; after use it must have made no request but for
  // itself and logged no error (a refused inline style or script logs one).
  const withPage = async (m, options, body) => {
    const page = await session.renderer.openPage(options.body ?? m.html, { headers: CSP, stage: m.stage, ...options });
    try {
      await body(page);
      assert.deepEqual(page.requests, [`${page.origin}/page`], 'requests');
      assert.deepEqual(page.problems, [], 'console errors');
    } finally {
      await page.close();
    }
  };
  // Judges a picture of the page at a scale; where the movie and frame are
  // given, the figures count for the summary.
  const check = (failures, label, reference, picture, m, scale = 1, movie, frame) => {
    const j = judge(label, reference, picture, m.paper, { width: m.stage.width * scale, height: m.stage.height * scale });
    if (movie) session.worst.add(movie, scale, frame, j);
    if (!j.ok) failures.push(j.message);
    return j;
  };
  const frameTime = (header, n) => ((n - 1) * 1000) / header.frameRate;

  describe('the timeline at the movie\'s frame rate', () => {
    for (const c of TIMED) {
      test(`${c.group}: ${c.name}: frame N at (N - 1) / rate, then it ${c.once ? 'stops' : 'loops'}`, async (t) => {
        const failures = [];
        for (const scale of [1, 2]) {
          const m = await prepare(c, scale);
          const count = m.header.frameCount;
          await withPage(m, { scale }, async (page) => {
            for (const [n, reference] of m.frames) {
              await page.seek(frameTime(m.header, n));
              check(failures, `${c.name} page frame ${n} scale ${scale}`, reference, await page.pixels(), m, scale, `${c.group}: ${c.name}`, n);
            }
            // Past the end: the last frame stays, or the timeline starts over.
            const [after, expected] = c.once ? [frameTime(m.header, count) + 5000, count] : [frameTime(m.header, count + 2), 2];
            await page.seek(after);
            check(failures, `${c.name} page at ${after.toFixed(1)} ms scale ${scale}`, m.frames.get(expected), await page.pixels(), m, scale);
          });
        }
        belowFigures(t, c, failures, 'picture(s)');
      });
    }

    test('a movie that plays once runs by itself to its last frame and stays there', async (t) => {
      const c = named('show, all effects, from the right, once');
      const m = await prepare(c, 1);
      const failures = [];
      await withPage(m, {}, async (page) => {
        await page.page.waitForTimeout(frameTime(m.header, m.header.frameCount + 1) + 500);
        const first = await page.pixels();
        await page.page.waitForTimeout(300);
        assert.deepEqual((await page.pixels()).data, first.data, 'the picture stays');
        const j = check(failures, `${c.name} after playing`, m.frames.get(m.header.frameCount), first, m);
        // Whatever its edges, the picture is the last frame's.
        assert.ok(j.iou >= 0.9, j.message);
      });
      belowFigures(t, c, failures, 'picture(s)');
    });

    test('prefers-reduced-motion: reduce shows the final frame at once', async (t) => {
      const failures = [];
      for (const c of [named('show, all effects, from the right, once'), named('show, dx and dy alone')]) {
        const m = await prepare(c, 1);
        await withPage(m, { reducedMotion: 'reduce' }, async (page) => {
          const j = check(failures, `${c.name} reduced motion`, m.frames.get(m.header.frameCount), await page.pixels(), m);
          assert.ok(j.iou >= 0.9, j.message);
        });
      }
      // Both are titles of small glyphs.
      belowFigures(t, named('show, all effects, from the right, once'), failures, 'picture(s)');
    });

    test('--smooth keeps every frame at its own time', async (t) => {
      const c = named('show, all effects, from the right, once');
      const m = await prepare(c, 1, ['--smooth']);
      const failures = [];
      await withPage(m, {}, async (page) => {
        for (const [n, reference] of m.frames) {
          await page.seek(frameTime(m.header, n));
          check(failures, `${c.name} --smooth frame ${n}`, reference, await page.pixels(), m);
        }
      });
      belowFigures(t, c, failures, 'picture(s)');
    });

    test('--fragment is the <svg> with its style alone, and plays inside another page', async (t) => {
      const c = named('show, all effects, from the right, once');
      const m = await prepare(c, 1);
      const fragment = (await exported(m.bytes, 'fragment.html', ['--fragment'])).trim();
      assert.match(fragment, /^<svg\b[\s\S]*<\/svg>$/);
      assert.doesNotMatch(fragment, /<(html|head|body)\b/i);
      const host = `<!doctype html><html><head><meta charset="utf-8"><title>host</title></head><body><h1>A page</h1>${fragment}<p>after</p></body></html>`;
      const failures = [];
      await withPage(m, { body: host }, async (page) => {
        for (const n of [1, Math.ceil(m.header.frameCount / 2), m.header.frameCount]) {
          await page.seek(frameTime(m.header, n));
          check(failures, `${c.name} fragment frame ${n}`, m.frames.get(n), await page.pixels(), m);
        }
      });
      belowFigures(t, c, failures, 'picture(s)');
    });
  });

  describe('slide shows: buttons by mouse and keyboard', () => {
    for (const c of SLIDE_SHOWS) {
      test(`${c.group}: ${c.name}: forward through every slide and back to the first`, async () => {
        const bytes = await c.make();
        const header = readHeader(bytes);
        const paper = backgroundOf(bytes);
        const stage = { width: header.width, height: header.height };
        const slides = header.frameCount;
        const away = { x: 0, y: Math.ceil(header.height) - 1 };
        // Ruffle after 0, 1, ... slides clicks: the last comes back to slide 1.
        const player = await session.renderer.player(1);
        await player.load(bytes);
        const seen = [await player.pixels()];
        for (let k = 1; k <= slides; k++) {
          await player.click(c.button.x, c.button.y);
          await player.page.mouse.move(away.x, away.y);
          await player.settle();
          seen.push(await player.pixels());
        }
        assert.deepEqual(player.problems, []);
        const html = await exported(bytes, 'slides.html');
        const scripts = [...html.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/gi)].reduce((n, s) => n + Buffer.byteLength(s[1]), 0);
        assert.ok(scripts < SCRIPT_LIMIT, `inline script of ${scripts} bytes`);
        const m = { html, stage, paper };
        const failures = [];

        await withPage(m, {}, async (page) => {
          const box = await page.svgBox();
          const button = page.page.locator('[role=button]:visible, button:visible');
          for (let k = 0; k <= slides; k++) {
            if (k > 0) {
              await page.page.mouse.click(box.x + c.button.x, box.y + c.button.y);
              await page.page.mouse.move(box.x + away.x, box.y + away.y);
              await page.settle();
            }
            check(failures, `${c.name} after ${k} click(s)`, seen[k], await page.pixels(), m);
            assert.equal(await button.count(), 1, `one button shows after ${k} click(s)`);
            const { label, focusable } = await button.evaluate((el) => ({ label: el.getAttribute('aria-label') ?? '', focusable: el.tabIndex >= 0 }));
            assert.ok(label.trim() && focusable, `the button is focusable and labelled (aria-label "${label}")`);
          }
        });
        await withPage(m, {}, async (page) => {
          for (let k = 1; k <= slides; k++) {
            await page.page.locator('[role=button]:visible, button:visible').focus();
            await page.page.keyboard.press(k % 2 ? 'Enter' : 'Space');
            // The focused button's ring (and over state) are the page's,
            // not the movie's: the picture is compared without them.
            await page.page.evaluate(() => document.activeElement?.blur());
            await page.settle();
            check(failures, `${c.name} after ${k} key press(es)`, seen[k], await page.pixels(), m);
          }
        });
        await withPage(m, { javaScript: false }, async (page) => {
          check(failures, `${c.name} with scripts off`, seen[0], await page.pixels(), m);
        });
        assert.deepEqual(failures, [], `${failures.length} picture(s) below the pass figures`);
      });
    }

    test('a button shows its over state under the mouse, as in Ruffle', async () => {
      const c = named('DefineButton2 with four states');
      const bytes = await c.make();
      const header = readHeader(bytes);
      const player = await session.renderer.player(1);
      await player.load(bytes);
      await player.page.mouse.move(c.button.x, c.button.y);
      await player.settle();
      const over = await player.pixels();
      const m = { html: await exported(bytes, 'hover.html'), stage: { width: header.width, height: header.height }, paper: backgroundOf(bytes) };
      await withPage(m, {}, async (page) => {
        const box = await page.svgBox();
        await page.page.mouse.move(box.x + c.button.x, box.y + c.button.y);
        await page.settle();
        const j = check([], `${c.name} hovered`, over, await page.pixels(), m);
        assert.ok(j.ok, j.message);
      });
    });
  });

  describe('animated SVG', () => {
    test('--animate plays the timeline from CSS keyframes alone, in an <img> too', async (t) => {
      const c = named('show, all effects, from the right, once');
      const m = await prepare(c, 1);
      const svg = await exported(m.bytes, 'animated.svg', ['--animate']);
      assert.doesNotMatch(svg, /<script\b/i, 'no script: an <img> would not run it');
      assert.match(svg, /@keyframes/);
      const failures = [];
      await withPage(m, { body: svg, type: 'image/svg+xml' }, async (page) => {
        for (const [n, reference] of m.frames) {
          await page.seek(frameTime(m.header, n));
          check(failures, `${c.name} animated SVG frame ${n}`, reference, await page.pixels(), m);
        }
      });
      belowFigures(t, c, failures, 'picture(s)');
      // Inside an <img>, from a data: URL, the picture changes as it plays.
      const img = `<!doctype html><body style="margin:0"><img src="data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}"></body>`;
      const page = await session.renderer.openPage(img, { stage: m.stage });
      try {
        const shots = [];
        for (let i = 0; i < 3; i++) {
          shots.push(Buffer.from((await page.page.screenshot({ clip: { x: 0, y: 0, ...m.stage } }))).toString('base64'));
          await page.page.waitForTimeout(150);
        }
        assert.ok(new Set(shots).size > 1, 'the <img> animates');
      } finally {
        await page.close();
      }
    });

    test('--animate steps a chart one slide every --slide-seconds', async () => {
      const c = named('negative values, W 400 H 300');
      const m = await prepare(c, 1);
      const failures = [];
      for (const [args, seconds] of [[[], 2], [['--slide-seconds', '1'], 1]]) {
        const svg = await exported(m.bytes, 'chart.svg', ['--animate', ...args]);
        await withPage(m, { body: svg, type: 'image/svg+xml' }, async (page) => {
          for (const [n, reference] of m.frames) {
            await page.seek((n - 1) * seconds * 1000 + 10);
            check(failures, `${c.name} animated slide ${n} every ${seconds} s`, reference, await page.pixels(), m);
          }
        });
      }
      assert.deepEqual(failures, []);
    });
  });
});
