// The README's quick start, run as written against a build, so that the
// README cannot drift from what swfgen does: every line of its sh block
// runs in order in one shell, in a scratch folder that holds the build as
// build/ and the examples as examples/, as the repository root does. Each
// file a swfgen line names with -o or --swf must then exist and be what its
// name says, at the stage size that line printed. The README's links into
// docs/, and theirs, must lead somewhere too.
//   node tests/tools/quick-start.mjs SOURCE_DIR BUILD_DIR WORK_DIR
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import pngjs from 'pngjs';

const [source, build, work] = process.argv.slice(2).map((p) => path.resolve(p));
const readme = fs.readFileSync(path.join(source, 'README.md'), 'utf8');

// The section's text, from its heading to the next one of its level.
function section(heading) {
  const start = readme.indexOf(`\n${heading}\n`);
  assert.ok(start >= 0, `README.md has no "${heading}"`);
  const rest = readme.slice(start + heading.length + 2);
  const end = rest.search(/^## /m);
  return end < 0 ? rest : rest.slice(0, end);
}

const quickStart = section('## Quick start');
const block = quickStart.match(/^```sh\n([\s\S]*?)^```$/m);
const lines = block ? block[1].split('\n').filter((l) => l.trim() !== '') : [];

// A command line's words, as the shell splits them (quotes, no expansion:
// the quick start's file names have none).
function words(line) {
  const out = [];
  const re = /'([^']*)'|"([^"]*)"|(#.*$)|(\S+)/g;
  let m;
  while ((m = re.exec(line)) && m[3] === undefined) out.push(m[1] ?? m[2] ?? m[4]);
  return out;
}

// The folder each line runs in, following its `cd`s, and the files its
// swfgen command writes.
function plan() {
  let cwd = work;
  return lines.map((line) => {
    const steps = line.split('&&').map((s) => words(s));
    for (const step of steps) if (step[0] === 'cd') cwd = path.resolve(cwd, step[1]);
    const command = steps.find((s) => s[0] === 'swfgen') ?? [];
    const outputs = [];
    command.forEach((w, i) => {
      if (w === '-o' || w === '--swf') outputs.push(path.resolve(cwd, command[i + 1]));
    });
    // A render's pictures are of the movie it is given.
    const movie = command[1] === 'render' ? path.resolve(cwd, command[2]) : null;
    return { line, outputs, movie };
  });
}

// Runs the block in one shell, with a marker before each line, and gives
// each line what it printed.
function runBlock() {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  fs.symlinkSync(build, path.join(work, 'build'));
  fs.symlinkSync(path.join(source, 'examples'), path.join(work, 'examples'));
  const script = lines.map((l, i) => `echo '@@${i}'\n${l}`).join('\n');
  const r = spawnSync('bash', ['-euo', 'pipefail', '-c', script], { cwd: work, encoding: 'utf8' });
  assert.equal(r.status, 0, `the quick start failed:\n${r.stdout}\n${r.stderr}`);
  const printed = r.stdout.split(/^@@\d+\n/m).slice(1);
  assert.equal(printed.length, lines.length);
  return printed;
}

const stageSize = (printed) => {
  const m = printed.match(/(\d+) x (\d+) px/);
  return m && { width: Number(m[1]), height: Number(m[2]) };
};

// The size of the SVG element that opens `text`, and a check that the
// element, to its end, is well-formed XML.
function svgSize(file, text) {
  const r = spawnSync('xmllint', ['--noout', '-'], { input: text, encoding: 'utf8' });
  assert.equal(r.status, 0, `${file}: not well-formed XML:\n${r.stderr}`);
  const tag = text.match(/^<svg\b[^>]*>/);
  assert.ok(tag, `${file}: no <svg> element first`);
  const attr = (name) => Number(tag[0].match(new RegExp(` ${name}="([\\d.]+)"`))?.[1]);
  return { width: attr('width'), height: attr('height') };
}

// What each kind of file must be, and its stage size.
const kinds = {
  '.svg': (file, bytes) => svgSize(file, bytes.toString('utf8')),
  '.html': (file, bytes) => {
    const text = bytes.toString('utf8');
    assert.match(text, /^<!DOCTYPE html>/i, `${file}: not an HTML page`);
    const start = text.indexOf('<svg');
    const end = text.lastIndexOf('</svg>');
    assert.ok(start >= 0 && end > start, `${file}: no inline SVG`);
    return svgSize(file, text.slice(start, end + '</svg>'.length));
  },
  '.png': (file, bytes) => {
    assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], `${file}: no PNG signature`);
    const png = pngjs.PNG.sync.read(bytes);
    // A picture of one colour is a blank frame, not the movie.
    const first = png.data.readUInt32BE(0);
    let inked = false;
    for (let i = 4; i < png.data.length && !inked; i += 4) inked = png.data.readUInt32BE(i) !== first;
    assert.ok(inked, `${file}: every pixel is the same colour`);
    return { width: png.width, height: png.height };
  },
  '.swf': (file, bytes) => {
    assert.equal(bytes.subarray(0, 3).toString('latin1'), 'FWS', `${file}: not an uncompressed SWF`);
    assert.equal(bytes[3], 4, `${file}: not SWF version 4`);
    // The stage RECT after the 8-byte header: 5 bits of field size, then
    // Xmin, Xmax, Ymin, Ymax in twips.
    let bit = 64;
    const read = (n) => {
      let v = 0;
      for (let i = 0; i < n; i++, bit++) v = v * 2 + ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
      return v;
    };
    const n = read(5);
    const [xMin, xMax, yMin, yMax] = [read(n), read(n), read(n), read(n)];
    return { width: (xMax - xMin) / 20, height: (yMax - yMin) / 20 };
  },
};

test('the quick start makes, as written, what it says', () => {
  assert.ok(lines.length > 0, 'the quick start has no sh block');
  const steps = plan();
  const printed = runBlock();
  let files = 0;
  steps.forEach(({ line, outputs, movie }, i) => {
    const size = stageSize(printed[i]);
    if (movie) assert.deepEqual(kinds['.swf'](movie, fs.readFileSync(movie)), size, `${line}\n  not the movie's stage`);
    for (const file of outputs) {
      const name = path.relative(work, file);
      assert.ok(fs.existsSync(file), `${line}\n  wrote no ${name}`);
      const kind = kinds[path.extname(file)];
      assert.ok(kind, `${line}\n  ${name}: a kind of file this test does not know`);
      const actual = kind(name, fs.readFileSync(file));
      assert.deepEqual(actual, size, `${line}\n  ${name}: not the stage size it printed`);
      files++;
    }
  });
  // A title, a banner and a chart, as SVG or HTML, and a PNG.
  assert.ok(files >= 4, `the quick start writes ${files} files`);
});

test('the pictures the quick start shows are in the repository', () => {
  const pictures = [...quickStart.matchAll(/!\[[^\]]*\]\(([^)]+)\)/g)].map((m) => m[1]);
  assert.ok(pictures.length >= 3, 'the quick start shows no pictures');
  for (const picture of pictures) assert.ok(fs.existsSync(path.join(source, picture)), `${picture} is missing`);
});

// scripts/demo.sh runs the quick start on a fresh machine: the same lines.
test('demo.sh makes what the quick start makes', () => {
  const demo = fs.readFileSync(path.join(source, 'scripts/demo.sh'), 'utf8').split('\n');
  for (const line of lines.filter((l) => l.startsWith('swfgen ') || l.startsWith('mkdir ')))
    assert.ok(demo.includes(line), `scripts/demo.sh does not run: ${line}`);
});

// The README and docs/ link to each other's sections: every relative link
// must lead to a file, and its #anchor to a heading there (as the anchors of
// a rendered Markdown page are made: lower case, punctuation dropped, spaces
// as hyphens).
test('every link of the README and docs/ leads somewhere', () => {
  const slug = (heading) =>
    heading.toLowerCase().replace(/[^\p{L}\p{N} _-]/gu, '').replace(/ /g, '-');
  const anchors = (file) =>
    [...fs.readFileSync(file, 'utf8').matchAll(/^#+ (.*)$/gm)].map((m) => slug(m[1]));
  const docs = fs.readdirSync(path.join(source, 'docs')).map((f) => path.join('docs', f));
  for (const doc of ['README.md', ...docs]) {
    const text = fs.readFileSync(path.join(source, doc), 'utf8').replace(/^```[\s\S]*?^```$/gm, '');
    for (const [, target] of text.matchAll(/\]\(([^)\s]+)\)/g)) {
      if (/^[a-z]+:/.test(target)) continue; // another site's page
      const [file, anchor] = target.split('#');
      const resolved = file ? path.resolve(path.dirname(path.join(source, doc)), file) : path.join(source, doc);
      assert.ok(fs.existsSync(resolved), `${doc}: ${target} leads to no file`);
      if (anchor) assert.ok(anchors(resolved).includes(anchor), `${doc}: ${target} leads to no heading`);
    }
  }
});
