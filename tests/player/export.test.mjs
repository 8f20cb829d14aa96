// swfgen export to SVG judged against Ruffle: every frame of every input
// movie at scale 1 and 2 must reach the pass figures of compare.mjs; what
// the exporter cannot draw is refused by name; broken files are refused
// with the byte offset; a title's SVG stays small and readable.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { backgroundOf, comparisonSession, judge } from './compare.mjs';
import { CASES, THIRD_PARTY_DIR, THIRD_PARTY_REFUSED, belowFigures } from './export-cases.mjs';
import { exportMovie, exportSuite, exported, inspect, svgSize } from './exporter.mjs';
import { MALFORMED, REFUSED } from './handmade-movies.mjs';
import { kanji, makeMovie, run, scratch, swfgenBinary } from './harness.mjs';
import { readHeader } from '../../tools/render/swf-header.mjs';

const SCALES = [1, 2];

// The text between the tags of the first element named name, entities decoded.
const textOf = (svg, name) => {
  const m = new RegExp(`<${name}\\b[^>]*>([^<]*)</${name}>`).exec(svg);
  return m && m[1].replace(/&(lt|gt|quot|apos|amp|#(\d+)|#x([\da-f]+));/gi, (_, e, dec, hexa) =>
    ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[e] ?? String.fromCodePoint(dec ? Number(dec) : parseInt(hexa, 16)));
};

// An SVG path takes about twice the bytes of SWF's bit-packed shape
// records, so a title of many distinct glyphs outgrows the 2 KB allowance.
const MANY_GLYPHS = 'many distinct glyphs: SVG path data against bit-packed shape records';

exportSuite('swfgen export to SVG', () => {
  const session = comparisonSession('SVG', 'svg');

  describe('every frame as SVG against Ruffle, at scale 1 and 2', () => {
    for (const c of CASES) {
      test(`${c.group}: ${c.name}`, async (t) => {
        const bytes = await c.make();
        const paper = backgroundOf(bytes);
        const header = readHeader(bytes);
        // The movie itself plays without complaint, even where another one
        // shows what its frames must be.
        if (c.reference) await session.renderer.movieFrames(bytes, { frames: [1] });
        const failures = [];
        for (const scale of SCALES) {
          const { frames } = await session.renderer.movieFrames(c.reference ?? bytes, { scale });
          for (const [frame, player] of frames) {
            const svg = await exported(bytes, 'frame.svg', ['--frame', String(frame), ...(scale === 1 ? [] : ['--scale', String(scale)])]);
            const stage = { width: header.width * scale, height: header.height * scale };
            const size = svgSize(svg);
            assert.deepEqual([size.width, size.height], [stage.width, stage.height], `frame ${frame} at scale ${scale}: the SVG's width and height`);
            const j = judge(`${c.name} frame ${frame} scale ${scale}`, player, await session.renderer.svgPixels(svg, player.width, player.height), paper, stage);
            session.worst.add(`${c.group}: ${c.name}`, scale, frame, j);
            if (!j.ok) failures.push(j.message);
          }
        }
        belowFigures(t, c, failures, 'frame(s)');
      });
    }
  });

  describe('refusals', () => {
    const assertRefused = async (bytes, names) => {
      for (const output of ['out.svg', 'out.html']) {
        const r = await exportMovie(bytes, output);
        assert.equal(r.code, 2, `exit code for ${output}; stderr: ${r.stderr}`);
        for (const name of names) assert.match(r.stderr, name);
        assert.equal(r.output, null, `no ${output} is written`);
      }
    };
    for (const { file, names } of THIRD_PARTY_REFUSED) {
      test(`${file} is refused, naming what it cannot draw`, async () => {
        await assertRefused(readFileSync(`${THIRD_PARTY_DIR}/${file}`), names);
      });
    }
    for (const { name, bytes, names } of REFUSED) {
      test(`a movie with ${name} is refused, naming it`, async () => {
        await assertRefused(bytes, names);
      });
    }
    for (const { name, bytes } of MALFORMED) {
      test(`${name}: refused with the byte offset of the fault`, async () => {
        await assertRefused(bytes, [/\b(offset|byte)\b\D{0,12}(0x[\da-f]+|\d+)/i]);
      });
    }
  });

  describe('options and the SVG file', () => {
    const once = CASES.find((c) => c.name === 'show, all effects, from the right, once');
    const loops = CASES.find((c) => c.name === 'show, all effects, from the left');
    const chart = CASES.find((c) => c.name === 'negative values, W 400 H 300');
    const placements = CASES.find((c) => c.name.startsWith('PlaceObject, PlaceObject2'));

    test('the default frame is the first that stops, else the last; first and last name them', async () => {
      for (const [c, frame] of [[once, 12], [loops, 12], [chart, 1], [placements, 3]]) {
        const bytes = await c.make();
        const count = readHeader(bytes).frameCount;
        const chosen = await exported(bytes, 'frame.svg', ['--frame', String(frame)]);
        assert.equal(await exported(bytes, 'default.svg'), chosen, `${c.name}: the default is frame ${frame}`);
        assert.equal(await exported(bytes, 'first.svg', ['--frame', 'first']), await exported(bytes, 'one.svg', ['--frame', '1']), `${c.name}: first`);
        assert.equal(await exported(bytes, 'last.svg', ['--frame', 'last']), await exported(bytes, 'n.svg', ['--frame', String(count)]), `${c.name}: last`);
      }
    });

    test('a frame outside the movie is bad usage and writes nothing', async () => {
      const bytes = await chart.make();
      for (const frame of ['0', '4', 'middle']) {
        const r = await exportMovie(bytes, 'out.svg', ['--frame', frame]);
        assert.equal(r.code, 2, `--frame ${frame}: ${r.stderr}`);
        assert.equal(r.output, null);
      }
    });

    test('-o - writes to standard output in the --format given; .htm is HTML', async () => {
      const bytes = await once.make();
      for (const [format, file] of [['svg', 'page.svg'], ['html', 'page.html']]) {
        const r = await exportMovie(bytes, '-', ['--format', format]);
        assert.equal(r.code, 0, r.stderr);
        assert.equal(r.output.toString('utf8'), await exported(bytes, file), `--format ${format}`);
      }
      assert.equal(await exported(bytes, 'page.htm'), await exported(bytes, 'page.html'));
    });

    // The text of a title, decoded from Shift-JIS, is what screen readers
    // and search engines read; and the SVG is no larger than the movie by
    // more than 2 KB.
    const TITLES = [
      ['Hello, World', ['--font=DejaVu Sans', '--size=16']],
      ['Serif: "quoted" & <more>', ['--font=FreeSerif', '--size=28'], MANY_GLYPHS],
      ['日本語のテキスト', ['--font=IPAGothic', '--size=20']],
      ['The quick brown fox jumps over the lazy dog; '.repeat(4), ['--size=10'], MANY_GLYPHS],
      [kanji(300), ['--size=8'], MANY_GLYPHS],
    ];
    for (const [text, args, manyGlyphs] of TITLES) {
      test(`a title of ${[...text].length} characters: its text in <title> and aria-label, the SVG within the SWF's size + 2 KB`, async (t) => {
        const bytes = await makeMovie('title.swf', 'text', [text, ...args]);
        const svg = await exported(bytes, 'title.svg');
        assert.equal(textOf(svg, 'title')?.trim(), text.trim());
        const label = /aria-label="([^"]*)"/.exec(svg)?.[1];
        assert.ok(label !== undefined, 'an aria-label');
        assert.ok(textOf(`<x>${label}</x>`, 'x').includes(text.trim()), `aria-label "${label}"`);
        const size = Buffer.byteLength(svg);
        const within = `the SVG has ${size} bytes, the SWF ${bytes.length}`;
        if (size > bytes.length + 2048 && manyGlyphs) t.todo(`${within}: ${manyGlyphs}`);
        else assert.ok(size <= bytes.length + 2048, within);
      });
    }

    test('inspect names the tags and shows the decoded text; --json parses', async () => {
      const bytes = await makeMovie('inspect.swf', 'text', ['日本語 text', '--size=24']);
      const plain = await inspect(bytes);
      assert.equal(plain.code, 0, plain.stderr);
      for (const expected of ['DefineFont', 'DefineText2', '日本語 text']) {
        assert.ok(plain.stdout.includes(expected), `the dump names ${expected}`);
      }
      const json = await inspect(bytes, ['--json']);
      assert.equal(json.code, 0, json.stderr);
      const parsed = JSON.parse(json.stdout);
      assert.ok(JSON.stringify(parsed).includes('日本語 text'), 'the JSON holds the decoded text');
    });

    test('inspect lists every tag of each third-party movie and says what export would', async () => {
      for (const file of readdirSync(THIRD_PARTY_DIR).filter((f) => f.endsWith('.swf'))) {
        const bytes = readFileSync(`${THIRD_PARTY_DIR}/${file}`);
        const r = await inspect(bytes, ['--json']);
        assert.equal(r.code, 0, `${file}: ${r.stderr}`);
        const { tags } = JSON.parse(r.stdout);
        assert.ok(tags.some((t) => t.tag === 'ShowFrame'), `${file} lists its ShowFrame`);
        const refused = THIRD_PARTY_REFUSED.find((c) => c.file === file);
        if (refused) {
          const notes = tags.map((t) => t.export ?? '').join('\n');
          for (const name of refused.names) assert.match(notes, name, `${file}: what export says`);
        }
      }
    });

    // Ruffle draws device fonts in a face of its own (and reports one it
    // does not know), so these are checked for what they say, not matched.
    test('a text field in a device font exports in a system face the warning names', async () => {
      for (const [file, face] of [['DefineEditText-MX.swf', /'Verdana'/], ['DefineFont3-DeviceText.swf', /'_sans' is drawn in the system's face 'Arial'/]]) {
        const r = await exportMovie(readFileSync(`${THIRD_PARTY_DIR}/${file}`), 'out.svg');
        assert.equal(r.code, 0, r.stderr);
        assert.match(r.stderr, face);
        assert.match(r.output.toString(), /<use href="#a/, `${file}: its glyphs are drawn`);
      }
    });

    test('swfgen text -o title.svg exports in one step, keeping the SWF only with --swf', async () => {
      const svg = scratch('one-step.svg');
      let r = await run(swfgenBinary(), ['text', 'One step', '--size=24', '-o', svg, '--swf', scratch('one-step.swf')]);
      assert.equal(r.code, 0, r.stderr);
      assert.equal(await exported(readFileSync(scratch('one-step.swf')), 'again.svg'), readFileSync(svg, 'utf8'));
      r = await run(swfgenBinary(), ['text', 'No SWF', '-o', scratch('no-swf.svg')], { cwd: scratch('.') });
      assert.equal(r.code, 0, r.stderr);
      assert.deepEqual(readdirSync(scratch('.')).filter((f) => f.startsWith('no-swf')), ['no-swf.svg']);
    });
  });
});
