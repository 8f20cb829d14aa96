// The renderer itself, on movies written by hand (none made by swfgen): that
// the stage is drawn 1:1 with the movie's background, frames step, buttons
// click, problems are reported, and the command line keeps its contract.
// What writes files runs through swfgen, which puts the tools' files in
// place; bad usage and what a movie cannot give are told by the tools
// alone.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';
import pngjs from 'pngjs';
import { findOnPath } from '../../tools/render/animation.mjs';
import * as H from './handmade.mjs';
import { TAG } from './tag-codes.mjs';
import {
  ROOT, decodeAnimation, inkIn, isColour, loadChecked, makeMovie, notColour, pixel, player, run, same, scratch, swfgenBinary,
} from './harness.mjs';
import { SwfFault, walkSwf } from './swf-walk.mjs';

const CLI = `${ROOT}/tools/render/cli.mjs`;
const decodePng = (bytes) => pngjs.PNG.sync.read(bytes);
// Previews write their shared player folder into the cache: a scratch one.
const PREVIEW_ENV = { env: { ...process.env, XDG_CACHE_HOME: scratch('cache') } };
const RED = [255, 0, 0], GREEN = [0, 255, 0], BLUE = [0, 0, 255], WHITE = [255, 255, 255], GREY = [204, 204, 204];

const square = (id, colour) => H.rectangleShape(id, [0, 0, 1000, 1000], colour);
const RECT_MOVIE = H.movie(200, 100, [
  H.background(0x12, 0x34, 0x56), H.rectangleShape(1, [400, 200, 1000, 800], RED), H.place(1, 1), H.showFrame(),
]);
// Three frames, each a different square at depth 4 + frame.
const THREE_FRAMES = H.movie(200, 100, [
  H.background(255, 255, 255),
  square(10, RED), H.place(4, 10), H.showFrame(), H.removeObject2(4),
  square(11, GREEN), H.place(5, 11), H.showFrame(), H.removeObject2(5),
  square(12, BLUE), H.place(6, 12), H.showFrame(),
]);
// THREE_FRAMES stopping on its last frame, as a title made with --no-loop.
const STOPS_AT_END = H.movie(200, 100, [
  H.background(255, 255, 255),
  square(10, RED), H.place(4, 10), H.showFrame(), H.removeObject2(4),
  square(11, GREEN), H.place(5, 11), H.doActionStop(), H.showFrame(),
]);
// A slide show that stops on frame 1; a grey button at (150, 30) goes to the
// next frame, and on the last frame back to the first.
const SLIDES = H.movie(200, 100, [
  H.background(255, 255, 255), H.doActionStop(),
  H.rectangleShape(1, [-600, -200, 600, 200], GREY), H.button(2, 1), H.place(3, 2, 3000, 600),
  square(10, RED), H.place(4, 10), H.showFrame(), H.removeObject2(4),
  square(11, GREEN), H.place(5, 11), H.showFrame(), H.removeObject2(5),
  square(12, BLUE), H.place(6, 12), H.removeObject2(3), H.button(13, 1, 0), H.place(3, 13, 3000, 600), H.showFrame(),
]);

describe('stage drawing', () => {
  test('the 25-byte movie of one ShowFrame plays at its header size', async () => {
    const { metadata } = await loadChecked(H.ONE_FRAME_MOVIE);
    assert.deepEqual([metadata.width, metadata.height, metadata.numFrames, metadata.frameRate], [100, 50, 1, 12]);
    const img = await (await player()).pixels();
    assert.deepEqual([img.width, img.height], [100, 50]);
  });

  test('background fills the stage and a rectangle lands on its exact pixels', async () => {
    await loadChecked(RECT_MOVIE);
    const img = await (await player()).pixels();
    const red = inkIn(img, isColour(RED));
    assert.deepEqual(red, { count: 30 * 30, xMin: 20, xMax: 50, yMin: 10, yMax: 40 });
    assert.equal(inkIn(img, isColour([0x12, 0x34, 0x56])).count, 200 * 100 - 900);
  });
});

describe('stepping and clicking', () => {
  test('Rewind and Forward reach every frame and stop there', async () => {
    await loadChecked(THREE_FRAMES);
    const p = await player();
    for (const [frame, colour] of [[1, RED], [2, GREEN], [3, BLUE], [2, GREEN], [1, RED]]) {
      await p.gotoFrame(frame);
      await new Promise((r) => setTimeout(r, 120)); // more than a frame at 12 fps: it must stay
      assert.deepEqual(pixel(await p.pixels(), 10, 10), colour, `frame ${frame}`);
    }
  });

  test('clicks on a button step through the slides and wrap around', async () => {
    await loadChecked(SLIDES);
    const p = await player();
    const seen = [pixel(await p.pixels(), 10, 10)];
    for (let i = 0; i < 4; i++) {
      await p.click(150, 30);
      seen.push(pixel(await p.pixels(), 10, 10));
    }
    assert.deepEqual(seen, [RED, GREEN, BLUE, RED, GREEN]);
  });

  test('a character placed before it is defined is reported', async () => {
    const p = await player();
    await p.load(H.movie(200, 100, [H.place(1, 5), H.showFrame()]));
    await p.settle();
    assert.match(p.problems.join('\n'), /^ERROR .*character ID 5/m);
    assert.throws(() => walkSwf(H.movie(200, 100, [H.place(1, 5), H.showFrame()])), /character 5 is not defined/);
  });
});

describe('independent reader', () => {
  const withLength = (bytes, delta) => {
    const b = Uint8Array.from(bytes);
    const n = b.length + delta;
    b[4] = n & 255; b[5] = (n >> 8) & 255; b[6] = (n >> 16) & 255; b[7] = n >>> 24;
    return b;
  };
  const cases = [
    ['a byte after End', withLength(Uint8Array.from([...RECT_MOVIE, 0]), 0), /1 byte\(s\) after the End tag/],
    ['file length field one too large', withLength(RECT_MOVIE, 1), /file length 71 but the file has 70/],
    ['no End tag', withLength(RECT_MOVIE.subarray(0, RECT_MOVIE.length - 2), 0), /no End tag/],
    ['a tag body with a byte left over', H.movie(10, 10, [H.tag(TAG.SetBackgroundColor, [1, 2, 3, 4]), H.showFrame()]), /1 byte\(s\) left unread/],
    ['a tag body that ends early', H.movie(10, 10, [H.tag(TAG.SetBackgroundColor, [1, 2]), H.showFrame()]), /body ends early/],
    ['a frame count that differs from the ShowFrames', (() => { const b = Uint8Array.from(H.ONE_FRAME_MOVIE); b[19] = 2; return b; })(), /frame count 2 but 1 ShowFrame/],
    ['removing an empty depth', H.movie(10, 10, [H.removeObject2(4), H.showFrame()]), /removes depth 4/],
    ['a DefineFont of no glyphs (players cannot read its glyph count)', H.movie(10, 10, [H.tag(TAG.DefineFont, [1, 0]), H.showFrame()]), /without glyphs/],
  ];
  for (const [name, bytes, message] of cases) {
    test(`rejects ${name}`, () => {
      assert.throws(() => walkSwf(bytes), (err) => err instanceof SwfFault && message.test(err.message));
    });
  }
  test('accepts the hand-made movies', () => {
    for (const movie of [H.ONE_FRAME_MOVIE, RECT_MOVIE, THREE_FRAMES, SLIDES]) walkSwf(movie);
  });
});

describe('command line', () => {
  const rect = scratch('rect.swf');
  writeFileSync(rect, RECT_MOVIE);

  test('render writes the stage as a PNG', async () => {
    const out = scratch('rect.png');
    const r = await run(swfgenBinary(), ['render', rect, '-o', out]);
    assert.equal(r.code, 0, r.stderr);
    const img = decodePng(readFileSync(out));
    assert.deepEqual([img.width, img.height], [200, 100]);
    assert.deepEqual(pixel(img, 25, 15), RED);
  });

  test('render --frame and --click reach the frames of a slide show', async () => {
    const slides = scratch('slides.swf');
    writeFileSync(slides, SLIDES);
    const out = scratch('slides.png');
    const r = await run(swfgenBinary(), ['render', slides, '-o', out, '--click', '150,30', '150,30']);
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(pixel(decodePng(readFileSync(out)), 10, 10), BLUE);
    const frame2 = await run(swfgenBinary(), ['render', slides, '-o', out, '--frame', '2']);
    assert.equal(frame2.code, 0, frame2.stderr);
    assert.deepEqual(pixel(decodePng(readFileSync(out)), 10, 10), GREEN);
  });

  const failures = [
    ['no arguments', [], 2, /usage/],
    ['no output', ['render', 'x.swf'], 2, /needs -o/],
    ['an unknown option', ['render', 'x.swf', '-o', 'x.png', '--zoom'], 2, /unknown option --zoom/],
    ['a bad click', ['render', 'x.swf', '-o', 'x.png', '--click', '3'], 2, /X,Y/],
    ['frame 0', ['render', 'x.swf', '-o', 'x.png', '--frame', '0'], 2, /at least 1/],
    ['a missing movie', ['render', '/nonexistent/x.swf', '-o', 'x.png'], 2, /cannot read/],
    ['an output of no known kind', ['render', 'x.swf', '-o', 'x.bmp'], 2, /give \.png, \.gif/],
    ['--frames with one PNG', ['render', 'x.swf', '-o', 'x.png', '--frames', 'all'], 2, /--frames makes several pictures/],
    ['--click with an animation', ['render', 'x.swf', '-o', 'x.gif', '--click', '1,1'], 2, /--click makes one picture/],
    ['a backward frame range', ['render', 'x.swf', '-o', 'x.gif', '--frames', '3-2'], 2, /A-B with 1 <= A <= B/],
    ['an unknown quality', ['render', 'x.swf', '-o', 'x.png', '--quality', 'best'], 2, /low, medium or high/],
    ['scale 0', ['render', 'x.swf', '-o', 'x.png', '--scale', '0'], 2, /above 0 and up to 8/],
  ];
  for (const [name, args, code, message] of failures) {
    test(`render with ${name} exits ${code}`, async () => {
      const r = await run('node', [CLI, ...args], { cwd: scratch('.') });
      assert.equal(r.code, code, r.stderr);
      assert.match(r.stderr, message);
    });
  }

  test('render fails on what the player reports and writes no PNG', async () => {
    const broken = scratch('broken.swf');
    writeFileSync(broken, H.movie(200, 100, [H.place(1, 5), H.showFrame()]));
    const out = scratch('broken.png');
    const r = await run(swfgenBinary(), ['render', broken, '-o', out, '--player', 'ruffle']);
    assert.equal(r.code, 1);
    assert.match(r.stderr, /ERROR .*character ID 5/);
    assert.equal(existsSync(out), false);
    // Drawn in process, the reader refuses it first, in its words.
    const native = await run(swfgenBinary(), ['render', broken, '-o', out]);
    assert.equal(native.code, 2);
    assert.match(native.stderr, /broken\.swf: byte \d+: a placement of character 5, which the movie does not define/);
    assert.equal(existsSync(out), false);
  });

  // A text field in a device font the player lacks: a warning, and the
  // picture; under --strict an error and nothing written.
  test('the player\'s warnings are warnings unless --strict', async () => {
    const movie = `${ROOT}/tests/data/third-party-swf/DefineEditText-MX.swf`;
    const out = scratch('edit-text.png');
    // Drawn in process, the field's device font is a system face, said.
    const drawn = scratch('edit-text-native.png');
    const native = await run(swfgenBinary(), ['render', movie, '-o', drawn]);
    assert.equal(native.code, 0, native.stderr);
    assert.match(native.stderr, /device font 'Verdana' is drawn in the system's face/);
    assert.ok(existsSync(drawn));
    const strict = await run(swfgenBinary(), ['render', movie, '-o', out, '--player', 'ruffle', '--strict']);
    assert.equal(strict.code, 2);
    assert.match(strict.stderr, /the player warned about .*Unknown device font.*--strict makes that an error/);
    assert.equal(existsSync(out), false);
    const played = await run(swfgenBinary(), ['render', movie, '-o', out, '--player', 'ruffle']);
    assert.equal(played.code, 0, played.stderr);
    assert.match(played.stderr, /^swfgen render: warning: .*Unknown device font/);
    assert.ok(existsSync(out));
  });

  // What the movie cannot give is known from its header, before any browser.
  const movieFailures = [
    ['--frame beyond the movie', ['--frame', '2'], 'x.png', /has 1 frame/],
    ['--frames beyond the movie', ['--frames', '1-2'], 'x.gif', /has 1 frame/],
    ['a click outside the stage', ['--click', '200,50'], 'x.png', /--click 200,50 is outside the stage of .* \(200 x 100 px\)/],
  ];
  for (const [name, args, output, message] of movieFailures) {
    test(`render with ${name} exits 2`, async () => {
      const r = await run(swfgenBinary(), ['render', rect, '-o', scratch(output), ...args]);
      assert.equal(r.code, 2, r.stderr);
      assert.match(r.stderr, message);
      assert.equal(existsSync(scratch(output)), false);
    });
  }

  test('render of a file that is no movie exits 2', async () => {
    const junk = scratch('junk.swf');
    writeFileSync(junk, 'not a movie at all');
    const r = await run(swfgenBinary(), ['render', junk, '-o', scratch('junk.png')]);
    assert.equal(r.code, 2);
    assert.match(r.stderr, /not an SWF movie/);
  });

  test('preview --serve serves the page on 127.0.0.1 until stopped', async () => {
    const server = spawn(swfgenBinary(), ['preview', rect, '--serve'], { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      const url = await new Promise((resolve, reject) => {
        let out = '';
        server.stdout.on('data', (d) => {
          out += d;
          const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
          if (m) resolve(m[0]);
        });
        server.once('exit', (code) => reject(new Error(`server exited with ${code}`)));
      });
      // A malformed escape is a bad request, and the server goes on.
      const bad = await fetch(url + '%E0%A4%A');
      assert.equal(bad.status, 400);
      const { page: rendererPage } = await player();
      const browserPage = await rendererPage.context().newPage();
      try {
        await browserPage.goto(url);
        await browserPage.waitForFunction(() => document.querySelector('#stage > *')?.ruffle?.().metadata, null, { timeout: 20_000 });
        const meta = await browserPage.evaluate(() => document.querySelector('#stage > *').ruffle().metadata);
        assert.deepEqual([meta.width, meta.height], [200, 100]);
      } finally {
        await browserPage.close();
      }
    } finally {
      const exited = new Promise((resolve) => server.once('exit', resolve));
      server.kill('SIGTERM');
      assert.equal(await exited, 0, 'the server stops cleanly on SIGTERM');
    }
  });

  test('preview writes a page that plays the movie offline from a file', async () => {
    const r = await run(swfgenBinary(), ['preview', rect, '--player-dir', scratch('site-player')]);
    assert.equal(r.code, 0, r.stderr);
    const page = scratch('rect.html');
    assert.ok(existsSync(page) && existsSync(scratch('site-player/ruffle.js')));
    assert.match(readFileSync(page, 'utf8'), /src="site-player\/ruffle\.js"/, 'a named folder is referred to relatively');
    const { page: rendererPage } = await player();
    const browserPage = await rendererPage.context().newPage();
    try {
      await browserPage.route('http://**', (route) => route.abort()); // offline: nothing may be fetched
      await browserPage.route('https://**', (route) => route.abort());
      await browserPage.goto(pathToFileURL(page).href);
      await browserPage.waitForFunction(() => document.querySelector('#stage > *')?.ruffle?.().metadata, null, { timeout: 20_000 });
      const meta = await browserPage.evaluate(() => document.querySelector('#stage > *').ruffle().metadata);
      assert.deepEqual([meta.width, meta.height, meta.backgroundColor], [200, 100, '#123456']);
    } finally {
      await browserPage.close();
    }
  });
});

describe('swfgen render and preview', () => {
  // The C++ command line hands its arguments to the same script, unchanged.
  test('swfgen render passes every option through', async () => {
    const slides = scratch('slides-cli.swf');
    writeFileSync(slides, SLIDES);
    const out = scratch('slides-cli.png');
    const r = await run(swfgenBinary(), ['render', slides, '-o', out, '--frame', '1', '--click', '150,30', '150,30']);
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(pixel(decodePng(readFileSync(out)), 10, 10), BLUE);
  });

  test('swfgen render and preview keep the exit code of bad usage', async () => {
    for (const args of [['render', 'x.swf'], ['preview', 'x.swf', '--port', '80']]) {
      const r = await run(swfgenBinary(), args);
      assert.equal(r.code, 2, `${args.join(' ')}: ${r.stderr}`);
    }
  });

  test('swfgen preview writes only the page, and every page shares one player folder', async () => {
    const pages = ['preview-a', 'preview-b'].map((name) => {
      writeFileSync(scratch(`${name}.swf`), RECT_MOVIE);
      return name;
    });
    for (const name of pages) {
      const r = await run(swfgenBinary(), ['preview', scratch(`${name}.swf`)], PREVIEW_ENV);
      assert.equal(r.code, 0, r.stderr);
    }
    const shared = pathToFileURL(scratch('cache/swfgen/')).href;
    for (const name of pages) {
      const html = readFileSync(scratch(`${name}.html`), 'utf8');
      assert.ok(html.includes(`src="${shared}player-`), `${name}.html refers to the folder in the cache`);
    }
    assert.equal(readdirSync(scratch('cache/swfgen')).length, 1);
  });
});

describe('frames in one pass', () => {
  const NAVY = [0, 0, 128];
  const reddish = ([r, g, b]) => r > 200 && g < 80 && b < 80;
  // Three characters fading in, each over three frames: frame 1 is bare
  // background (the first character starts transparent), frame 12 shows all.
  const TITLE = ['SWF', '--frames=12', '--delay=0', '--alpha=100', '--scale=100', '--rotate=0',
    '--size=40', '--color=red', '--bgcolor=navy'];
  let titlePath;
  const title = async () => {
    if (!titlePath) {
      await makeMovie('title.swf', 'moving', TITLE);
      titlePath = scratch('title.swf');
    }
    return titlePath;
  };

  test('a moving title as a GIF: every frame, the first bare, the last with the whole title', async () => {
    const out = scratch('title.gif');
    const r = await run(swfgenBinary(), ['render', await title(), '-o', out]);
    assert.equal(r.code, 0, r.stderr);
    assert.match(r.stdout, /12 frame\(s\), 1-12 of 12, at 12 fps/);
    // Frames that change nothing lengthen the one before: the GIF may hold
    // fewer frames than the movie.
    const gif = readFileSync(out);
    const { frameCount } = await decodeAnimation(gif, 'image/gif', [0]);
    assert.ok(frameCount >= 2 && frameCount <= 12, `${frameCount} frames`);
    const { frames: [first, last] } = await decodeAnimation(gif, 'image/gif', [0, frameCount - 1]);
    assert.equal(inkIn(first, notColour(NAVY)).count, 0, 'frame 1 shows only the background');
    const ink = inkIn(last, reddish);
    assert.ok(ink.count > 200, `frame 12 shows the title in red (${ink.count} px)`);
    assert.ok(ink.xMin < last.width / 3 && ink.xMax > (2 * last.width) / 3, 'from its first character to its last');
  });

  // The loop is the GIF's NETSCAPE2.0 extension and the APNG's acTL
  // num_plays (0: forever).
  const gifLoops = (bytes) => Buffer.from(bytes).includes('NETSCAPE2.0');
  const apngPlays = (bytes) => {
    const at = Buffer.from(bytes).indexOf('acTL');
    return Buffer.from(bytes).readUInt32BE(at + 8);
  };

  test('a movie that plays to a stop on its last frame plays once; loops and slide shows loop', async () => {
    await makeMovie('once.swf', 'moving', [...TITLE, '--no-loop']);
    const onceGif = scratch('once.gif');
    let r = await run(swfgenBinary(), ['render', scratch('once.swf'), '-o', onceGif]);
    assert.equal(r.code, 0, r.stderr);
    assert.match(r.stdout, /at 12 fps, plays once/);
    assert.equal(gifLoops(readFileSync(onceGif)), false);

    r = await run(swfgenBinary(), ['render', await title(), '-o', scratch('loops.gif'), '--frames', '1-3']);
    assert.equal(r.code, 0, r.stderr);
    assert.doesNotMatch(r.stdout, /plays once/);
    assert.equal(gifLoops(readFileSync(scratch('loops.gif'))), true);

    const cases = [['stops.swf', STOPS_AT_END, 1], ['slides.swf', SLIDES, 0], ['three.swf', THREE_FRAMES, 0]];
    for (const [name, bytes, plays] of cases) {
      writeFileSync(scratch(name), bytes);
      const out = scratch(name.replace('.swf', '.apng'));
      r = await run(swfgenBinary(), ['render', scratch(name), '-o', out, '--quality', 'low']);
      assert.equal(r.code, 0, r.stderr);
      assert.equal(apngPlays(readFileSync(out)), plays, name);
    }
  });

  // A slide show waits on each frame for a click: an animation of it shows
  // each slide 2 s, or --slide-seconds; a movie that plays keeps its pace.
  test('a slide show as GIF, APNG and WebM holds each slide', async () => {
    const movie = scratch('slides-timed.swf');
    writeFileSync(movie, SLIDES);
    const cases = [['gif', [], 2000], ['apng', ['--slide-seconds', '0.5'], 500], ['apng', ['--slide-seconds', '90'], 90_000]];
    for (const [format, args, held] of cases) {
      const out = scratch(`slides-${held}.${format}`);
      const r = await run(swfgenBinary(), ['render', movie, '-o', out, '--quality', 'low', ...args]);
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, new RegExp(`3 frame\\(s\\), 1-3 of 3, each slide for ${held / 1000} s`));
      const type = format === 'gif' ? 'image/gif' : 'image/png';
      const { frames, durations } = await decodeAnimation(readFileSync(out), type, [0, 1, 2]);
      assert.deepEqual(durations, [held, held, held], `${format} ${args.join(' ')}`);
      assert.deepEqual(frames.map((img) => pixel(img, 10, 10)), [RED, GREEN, BLUE]);
    }
    const webm = scratch('slides.webm');
    const r = await run(swfgenBinary(), ['render', movie, '-o', webm, '--slide-seconds', '3']);
    assert.equal(r.code, 0, r.stderr);
    const probe = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', webm], { encoding: 'utf8' });
    assert.equal(Number(probe), 9);

    const three = scratch('three-paced.swf');
    writeFileSync(three, THREE_FRAMES);
    const paced = await run(swfgenBinary(), ['render', three, '-o', scratch('three-paced.gif'), '--slide-seconds', '5']);
    assert.equal(paced.code, 0, paced.stderr);
    assert.match(paced.stdout, /at 12 fps/);
    assert.match(paced.stderr, /--slide-seconds: .*three-paced\.swf is no slide show/);
  });

  test('--frames all to a PNG series: one file per frame, numbered by frame', async () => {
    const r = await run(swfgenBinary(), ['render', await title(), '-o', scratch('title-%03d.png'), '--frames', 'all']);
    assert.equal(r.code, 0, r.stderr);
    const files = readdirSync(scratch('.')).filter((f) => /^title-\d{3}\.png$/.test(f)).sort();
    assert.deepEqual(files, Array.from({ length: 12 }, (_, i) => `title-${String(i + 1).padStart(3, '0')}.png`));
    assert.equal(inkIn(decodePng(readFileSync(scratch(files[0]))), notColour(NAVY)).count, 0);
    assert.ok(inkIn(decodePng(readFileSync(scratch(files[11]))), reddish).count > 200);
  });

  test('an APNG of hand-made frames holds each frame in its colour', async () => {
    const movie = scratch('three.swf');
    writeFileSync(movie, THREE_FRAMES);
    const out = scratch('three.apng');
    const r = await run(swfgenBinary(), ['render', movie, '-o', out, '--quality', 'low']);
    assert.equal(r.code, 0, r.stderr);
    const { frameCount, frames } = await decodeAnimation(readFileSync(out), 'image/png', [0, 1, 2]);
    assert.equal(frameCount, 3);
    assert.deepEqual(frames.map((img) => pixel(img, 10, 10)), [RED, GREEN, BLUE]);
  });

  test('--frames A-B writes those frames alone', async () => {
    const movie = scratch('three-range.swf');
    writeFileSync(movie, THREE_FRAMES);
    const r = await run(swfgenBinary(), ['render', movie, '-o', scratch('range-%d.png'), '--frames', '2-3']);
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(readdirSync(scratch('.')).filter((f) => f.startsWith('range-')).sort(), ['range-2.png', 'range-3.png']);
    assert.deepEqual(pixel(decodePng(readFileSync(scratch('range-2.png'))), 10, 10), GREEN);
  });
});

describe('one frame, as people render it', () => {
  const rect = scratch('rect-people.swf');
  writeFileSync(rect, RECT_MOVIE);

  test('after a click the line names the frame the click led to', async () => {
    const slides = scratch('slides-frame.swf');
    writeFileSync(slides, SLIDES);
    const r = await run(swfgenBinary(), ['render', slides, '-o', scratch('slides-frame.png'), '--click', '150,30']);
    assert.equal(r.code, 0, r.stderr);
    assert.match(r.stdout, /frame 2 of 3, after 1 click/);
    assert.deepEqual(pixel(decodePng(readFileSync(scratch('slides-frame.png'))), 10, 10), GREEN);
  });

  test('--transparent leaves the background out', async () => {
    const out = scratch('rect-transparent.png');
    const r = await run(swfgenBinary(), ['render', rect, '-o', out, '--transparent']);
    assert.equal(r.code, 0, r.stderr);
    const img = decodePng(readFileSync(out));
    assert.equal(img.data[(5 * img.width + 5) * 4 + 3], 0, 'the background is transparent');
    assert.equal(img.data[(25 * img.width + 35) * 4 + 3], 255, 'the rectangle is opaque');
  });

  test('--scale 2 draws every stage pixel as 2 x 2', async () => {
    const out = scratch('rect-scaled.png');
    const r = await run(swfgenBinary(), ['render', rect, '-o', out, '--scale', '2']);
    assert.equal(r.code, 0, r.stderr);
    assert.match(r.stdout, /400 x 200 px/);
    const img = decodePng(readFileSync(out));
    assert.deepEqual([img.width, img.height], [400, 200]);
    assert.equal(inkIn(img, isColour(RED)).xMin, 40);
  });

  test('a CWS movie renders as its uncompressed original', async () => {
    const bytes = Uint8Array.from(RECT_MOVIE);
    const cws = Buffer.concat([Buffer.from('CWS'), Buffer.from([6]), bytes.subarray(4, 8), deflateSync(bytes.subarray(8))]);
    const movie = scratch('rect-cws.swf');
    writeFileSync(movie, cws);
    const r = await run(swfgenBinary(), ['render', movie, '-o', scratch('rect-cws.png'), '--quality', 'low']);
    assert.equal(r.code, 0, r.stderr);
    assert.ok(same(pixel(decodePng(readFileSync(scratch('rect-cws.png'))), 25, 15), RED));
  });

  test('WebM without ffmpeg says what to install and writes nothing', async () => {
    const out = scratch('rect.webm');
    const r = await run(process.execPath, [CLI, 'render', rect, '-o', out], { env: { ...process.env, PATH: '/nonexistent' } });
    assert.equal(r.code, 1);
    assert.match(r.stderr, /WebM needs ffmpeg on PATH/);
    assert.equal(existsSync(out), false);
  });

  // scripts/install-deps.sh installs ffmpeg: its absence fails the test.
  test('WebM through ffmpeg', async () => {
    assert.ok(findOnPath('ffmpeg'), 'ffmpeg is on PATH (scripts/install-deps.sh installs it)');
    const movie = scratch('three-webm.swf');
    writeFileSync(movie, THREE_FRAMES);
    const out = scratch('three.webm');
    const r = await run(swfgenBinary(), ['render', movie, '-o', out]);
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual([...readFileSync(out).subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], 'an EBML (Matroska/WebM) file');
  });
});

describe('examples', () => {
  // The committed sample movies stay readable and play without complaint.
  for (const name of ['hello.swf', 'moving.swf', 'chart.swf', 'chart-readable.swf']) {
    test(`examples/${name}`, async () => {
      const { metadata } = await loadChecked(readFileSync(`${ROOT}/examples/${name}`));
      assert.ok(metadata.numFrames >= 1);
    });
  }
});
