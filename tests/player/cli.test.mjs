// The render tools' command line as people use it: the spellings of its
// options, the checks every output passes before any work, what a failure
// leaves behind, standard input and output, several movies in one browser,
// --strict, and pages published to a folder; and what every output of
// swfgen keeps of the file it replaces.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, linkSync, mkdirSync, readFileSync, readdirSync, renameSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import pngjs from 'pngjs';
import { readOptions } from '../../tools/render/options.mjs';
import * as H from './handmade.mjs';
import { ROOT, makeMovie, pixel, player, scratch, swfgenBinary } from './harness.mjs';

const CLI = `${ROOT}/tools/render/cli.mjs`;
const RED = [255, 0, 0], GREEN = [0, 255, 0], BLUE = [0, 0, 255];
const square = (colour) => H.movie(200, 100, [
  H.background(255, 255, 255), H.rectangleShape(1, [0, 0, 2000, 1000], colour), H.place(1, 1), H.showFrame(),
]);
// Frame 1 draws; frame 2 places a character that was never defined.
const FAILS_ON_FRAME_2 = H.movie(200, 100, [
  H.background(255, 255, 255), H.rectangleShape(1, [0, 0, 2000, 1000], RED), H.place(1, 1), H.showFrame(),
  H.place(2, 9), H.showFrame(),
]);
const BROKEN = H.movie(200, 100, [H.place(1, 5), H.showFrame()]);

// Runs program with args in dir; stdout as bytes, stderr as text.
function runBytes(program, args, { cwd, input, env } = {}) {
  return new Promise((done) => {
    const child = spawn(program, args, { cwd, env: env ?? process.env, stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.stdin.on('error', () => {});
    child.stdin.end(input);
    child.on('close', (code) => done({ code, stdout: Buffer.concat(out), stderr: Buffer.concat(err).toString() }));
  });
}

// `swfgen render ...` or `swfgen preview ...`, which put the tools' files in
// place; the tools alone for what is told before any file is looked at.
const render = (args, options) => runBytes(swfgenBinary(), args, options);
const tools = (args, options) => runBytes(process.execPath, [CLI, ...args], options);

let folders = 0;
// A fresh folder holding the given files (name: bytes or text).
function folder(files = {}) {
  const dir = scratch(`cli-${++folders}`);
  mkdirSync(dir, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
  return dir;
}

const decode = (bytes) => pngjs.PNG.sync.read(bytes);
const colourAt = (path, x = 10, y = 10) => pixel(decode(readFileSync(path)), x, y);
// Temporaries are hidden files beside their targets.
const hidden = (dir) => readdirSync(dir).filter((name) => name.startsWith('.'));

describe('options', () => {
  // Every spelling of a value, and a repeated option taking its last value.
  const spellings = [
    [['a.swf', '-o', 'x.png'], { output: 'x.png' }],
    [['a.swf', '-ox.png'], { output: 'x.png' }],
    [['a.swf', '-o=x.png'], { output: 'x.png' }],
    [['a.swf', '--output', 'x.png'], { output: 'x.png' }],
    [['a.swf', '--output=x.png'], { output: 'x.png' }],
    [['a.swf', '-o', 'x.png', '-o', 'y.png'], { output: 'y.png' }],
    [['a.swf', '-o', 'x.png', '--frame', '2', '--frame=3'], { frame: 3 }],
    [['a.swf', '-o', 'x.png', '--quality', 'low', '--quality', 'medium'], { quality: 'medium' }],
    [['a.swf', '-o', '-'], { output: '-' }],
    [['-', '-j4', '-o', 'x.png'], { movies: ['-'], jobs: 4 }],
    [['--', '-odd.swf', '-o', 'x.png'], { movies: ['-odd.swf', '-o', 'x.png'], output: undefined }],
    [['a.swf', '--click', '1,2', '3,4', '--click=5,6'], { clicks: [[1, 2], [3, 4], [5, 6]] }],
  ];
  for (const [args, expected] of spellings) {
    test(`render ${args.join(' ')}`, () => {
      const options = readOptions('render', args);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(options[key], value, key);
    });
  }

  // Bad usage is told before anything starts, in one line, without the usage.
  const refusals = [
    ['a misspelt option', ['render', 'a.swf', '--frmae', '2'], /^swfgen render: unknown option --frmae \(did you mean --frame\?\)$/],
    ['a misspelt flag', ['render', 'a.swf', '--transparnet'], /did you mean --transparent\?/],
    ['a far-off option', ['render', 'a.swf', '--zoom', '2'], /^swfgen render: unknown option --zoom$/],
    ['a misspelt command', ['rendr', 'a.swf'], /unknown command "rendr" \(did you mean render\?\)/],
    ['a value given to a flag', ['render', 'a.swf', '-o', 'x.png', '--strict=yes'], /--strict takes no value/],
    ['an empty value', ['render', 'a.swf', '--output='], /--output needs a value/],
    ['an option of the other command', ['preview', 'a.swf', '-o', 'x.png'], /-o belongs to render/],
    ['-n with --force', ['render', 'a.swf', '-o', 'x.png', '-n', '--force'], /-n and --force exclude each other/],
    ['several movies without %n', ['render', 'a.swf', 'b.swf', '-o', 'x.png'], /several movies need %n in -o/],
    ['two movies for one file', ['render', 'a/x.swf', 'b/x.swf', '-o', '%n.png'], /a\/x\.swf and b\/x\.swf would both write x\.png/],
    ['standard input twice', ['render', '-', '-', '-o', '%n.png'], /give - once/],
    ['several pictures to standard output as PNG', ['render', 'a.swf', '-o', '-', '--frames', 'all'], /with -o -: --format gif, apng or webm/],
    ['an unknown format', ['render', 'a.swf', '-o', '-', '--format', 'bmp'], /--format needs png, gif, apng or webm/],
  ];
  for (const [name, args, message] of refusals) {
    test(`${name} is bad usage`, async () => {
      const r = await tools(args, { cwd: folder() });
      assert.equal(r.code, 2, r.stderr);
      assert.match(r.stderr.trim(), message);
      assert.equal(r.stderr.trim().split('\n').length, 1, r.stderr);
    });
  }
});

describe('output checks before any work', () => {
  // Each refusal: exit 1, one line that names the path and the reason, no
  // temporary's name, and the folder as it was.
  const refusals = [
    ['a missing folder', {}, 'nodir/x.png', 'cannot write nodir/x.png: the folder nodir does not exist'],
    ['a folder that is a file', { 'file.txt': 'text' }, 'file.txt/x.png', 'cannot write file.txt/x.png: file.txt is not a folder'],
    ['a target that is a folder', {}, 'sub', 'cannot write sub: it is a folder', { flags: ['--format', 'png'], mkdir: 'sub' }],
    ['a read-only target', { 'old.png': 'old' }, 'old.png', 'cannot write old.png: it is read-only (--force replaces it)', { readOnly: 'old.png' }],
    ['an existing target under -n', { 'old.png': 'old' }, 'old.png', 'cannot write old.png: it exists (-n/--no-clobber keeps it)', { flags: ['-n'] }],
    ['a FIFO', {}, 'pipe.png', 'cannot write pipe.png: it is not a regular file (-o - writes to standard output)', { fifo: 'pipe.png' }],
    ['one read-only file of a PNG series', { 'f-2.png': 'old' }, 'f-%d.png', 'cannot write f-2.png: it is read-only', { readOnly: 'f-2.png', movie: 'three' }],
  ];
  for (const [name, files, output, message, extra = {}] of refusals) {
    test(`${name} is refused`, async () => {
      const three = H.movie(20, 20, [H.showFrame(), H.showFrame(), H.showFrame()]);
      const dir = folder({ ...files, 'movie.swf': extra.movie === 'three' ? three : square(RED) });
      if (extra.mkdir) mkdirSync(join(dir, extra.mkdir));
      if (extra.fifo) execFileSync('mkfifo', [join(dir, extra.fifo)]);
      if (extra.readOnly) chmodSync(join(dir, extra.readOnly), 0o444);
      const before = readdirSync(dir).sort();
      const args = ['render', 'movie.swf', '-o', output, ...(extra.flags ?? []), ...(extra.movie === 'three' ? ['--frames', 'all'] : [])];
      const r = await render(args, { cwd: dir });
      assert.equal(r.code, 1, r.stderr);
      assert.ok(r.stderr.startsWith(`swfgen render: ${message}`), r.stderr);
      assert.equal(r.stderr.split('\n').length, 2, 'one line');
      assert.doesNotMatch(r.stderr, /tmp|\.\w+\.png\.\w{6}/, 'no temporary is named');
      assert.deepEqual(readdirSync(dir).sort(), before, 'nothing written');
      for (const [file, bytes] of Object.entries(files)) assert.equal(readFileSync(join(dir, file), 'utf8'), bytes);
    });
  }
});

describe('writing', () => {
  test('--force replaces a read-only file and keeps its mode; nothing else is left', async () => {
    const dir = folder({ 'movie.swf': square(GREEN), 'out.png': 'old' });
    chmodSync(join(dir, 'out.png'), 0o444);
    const r = await render(['render', 'movie.swf', '-o', 'out.png', '--force'], { cwd: dir });
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(colourAt(join(dir, 'out.png')), GREEN);
    assert.equal(statSync(join(dir, 'out.png')).mode & 0o777, 0o444);
    assert.deepEqual(hidden(dir), []);
  });

  // A render that fails after the check: exit 1, the old file whole, no temporary.
  const failures = [
    ['the player reports a problem', BROKEN, 'out.png', ['--player', 'ruffle'], /ERROR .*character ID 5/],
    ['a PNG series fails on frame 2 in the player', FAILS_ON_FRAME_2, 'f-%d.png', ['--frames', 'all', '--player', 'ruffle'], /character ID 9/],
    ['ffmpeg fails halfway', square(RED), 'out.webm', [], /ffmpeg failed \(exit 1\): fake ffmpeg gave up/],
  ];
  for (const [name, movie, output, args, message] of failures) {
    test(`when ${name}, the old files stay and no temporary is left`, async () => {
      const olds = output.includes('%d') ? ['f-1.png', 'f-2.png'] : [output];
      const dir = folder({ 'movie.swf': movie, ...Object.fromEntries(olds.map((f) => [f, `old ${f}`])) });
      // An ffmpeg that writes part of its output and then fails.
      const bin = folder({ ffmpeg: '#!/bin/sh\nfor last; do :; done\nprintf partial > "$last"\ncat > /dev/null\necho "fake ffmpeg gave up" >&2\nexit 1\n' });
      chmodSync(join(bin, 'ffmpeg'), 0o755);
      const env = { ...process.env, PATH: `${bin}:${process.env.PATH}` };
      const r = await render(['render', 'movie.swf', '-o', output, ...args], { cwd: dir, env });
      assert.equal(r.code, 1, r.stderr);
      assert.match(r.stderr, message);
      for (const f of olds) assert.equal(readFileSync(join(dir, f), 'utf8'), `old ${f}`);
      assert.deepEqual(hidden(dir), []);
      assert.deepEqual(readdirSync(dir).sort(), ['movie.swf', ...olds].sort());
    });
  }

  // Drawn in process, the same movies are refused as the reader reads
  // them, before any file is touched.
  for (const [movie, output, args, message] of [
    [BROKEN, 'out.png', [], /broken\.swf: byte \d+: a placement of character 5, which the movie does not define/],
    [FAILS_ON_FRAME_2, 'f-%d.png', ['--frames', 'all'], /broken\.swf: byte \d+: a placement of character 9/],
  ]) {
    test(`a movie the reader refuses (${output}) is refused with exit 2; the old files stay`, async () => {
      const olds = output.includes('%d') ? ['f-1.png', 'f-2.png'] : [output];
      const dir = folder({ 'broken.swf': movie, ...Object.fromEntries(olds.map((f) => [f, `old ${f}`])) });
      const r = await render(['render', 'broken.swf', '-o', output, ...args], { cwd: dir });
      assert.equal(r.code, 2, r.stderr);
      assert.match(r.stderr, message);
      for (const f of olds) assert.equal(readFileSync(join(dir, f), 'utf8'), `old ${f}`);
      assert.deepEqual(readdirSync(dir).sort(), ['broken.swf', ...olds].sort());
    });
  }

  // The tools hand their files to swfgen, whose rules they are: a hard
  // link kept, a device written straight; run alone they write nothing.
  test('pictures take the path of every output of swfgen', async () => {
    const dir = folder({ 'movie.swf': square(GREEN), 'out.png': 'old' });
    linkSync(join(dir, 'out.png'), join(dir, 'twin.png'));
    const linked = await render(['render', 'movie.swf', '-o', 'out.png'], { cwd: dir });
    assert.equal(linked.code, 1);
    assert.equal(linked.stderr,
      'swfgen render: cannot write out.png: it has 2 hard links, which replacing it would split (--force replaces it)\n');
    const device = await render(['render', 'movie.swf', '-o', '/dev/null', '--format', 'png'], { cwd: dir });
    assert.equal(device.code, 0, device.stderr);
    assert.match(device.stdout.toString(), /^\/dev\/null: 200 x 100 px/);
    const alone = await tools(['render', 'movie.swf', '-o', 'alone.png'], { cwd: dir });
    assert.equal(alone.code, 1);
    assert.match(alone.stderr, /^swfgen render: the render tools write their files through swfgen: run swfgen render/);
    assert.deepEqual(readdirSync(dir).sort(), ['movie.swf', 'out.png', 'twin.png']);
    assert.equal(readFileSync(join(dir, 'out.png'), 'utf8'), 'old');
  });

  // A file system that is full: mounted small in a mount namespace of its own.
  test('a full disk: the system says why, the old file stays, no temporary is left',
    { skip: process.getuid?.() !== 0 && 'mounting a small file system needs root' }, async () => {
      const dir = folder({ 'movie.swf': square(RED) });
      const script = [
        'set -e', 'mkdir small', 'mount -t tmpfs -o size=8k tmpfs small',
        'head -c 4096 /dev/zero > small/filler', 'printf old > small/out.png',
        `"${swfgenBinary()}" render movie.swf -o small/out.png && exit 9 || echo "exit $?"`,
        'cat small/out.png; echo; ls -A small',
      ].join('\n');
      const result = await new Promise((done) => {
        const child = spawn('unshare', ['-m', 'sh', '-c', script], { cwd: dir });
        let out = '', err = '';
        child.stdout.on('data', (d) => { out += d; });
        child.stderr.on('data', (d) => { err += d; });
        child.on('close', (code) => done({ code, out, err }));
      });
      assert.equal(result.code, 0, result.err);
      assert.equal(result.out, 'exit 1\nold\nfiller\nout.png\n');
      assert.equal(result.err, 'swfgen render: cannot write small/out.png: no space left on device\n');
    });
});

describe('inputs that are not files', () => {
  // A device, a FIFO that nobody writes and a sparse file of 3 GiB are
  // refused at once, in one line, with nothing written: /dev/zero was read
  // until memory ran out, and the FIFO waited on for ever.
  const sources = [
    ['a device', () => '/dev/zero', '/dev/zero: it is a character device, not a regular file'],
    ['a FIFO', (dir) => {
      execFileSync('mkfifo', [join(dir, 'pipe.swf')]);
      return 'pipe.swf';
    }, 'pipe.swf: it is a FIFO (a named pipe), not a regular file (- reads standard input: redirect it there)'],
    ['a sparse file', (dir) => {
      writeFileSync(join(dir, 'big.swf'), '');
      truncateSync(join(dir, 'big.swf'), 3 * 2 ** 30);
      return 'big.swf';
    }, 'big.swf: it is 3 GiB, more than the 256 MiB'],
  ];
  const readers = [
    ['render', (source) => ['render', source, '-o', 'x.png'], 'a movie'],
    ['preview', (source) => ['preview', source], 'a movie'],
    ['render --job-file', (source) => ['render', '--job-file', source], 'a job file'],
  ];
  for (const [reader, args, noun] of readers) {
    for (const [name, make, message] of sources) {
      test(`${reader} refuses ${name} at once`, { timeout: 20_000 }, async () => {
        const dir = folder();
        const r = await render(args(make(dir)), { cwd: dir });
        assert.equal(r.code, 2, r.stderr);
        const reason = message.endsWith('MiB') ? `${message} ${noun} may be` : message;
        assert.equal(r.stderr, `swfgen ${reader.split(' ')[0]}: cannot read ${reason}\n`);
        assert.deepEqual(readdirSync(dir).filter((f) => f.endsWith('.png') || f.endsWith('.html')), []);
      });
    }
  }

  test('standard input is read up to the limit and no further', async () => {
    const big = Buffer.alloc(256 * 2 ** 20 + 1);
    big.write('FWS');
    const r = await render(['render', '-', '-o', 'x.png'], { cwd: folder(), input: big });
    assert.equal(r.code, 2);
    assert.equal(r.stderr, 'swfgen render: cannot read standard input: it holds more than the 256 MiB a movie may be\n');
  });

  test('a CWS movie that inflates past the limit is refused before it is inflated', async () => {
    const body = deflateSync(Buffer.alloc(257 * 2 ** 20));
    const header = Buffer.from([0x43, 0x57, 0x53, 10, 0, 0, 0, 0x10]);  // CWS, version 10, 256 MiB + 8 bytes
    const dir = folder({ 'bomb.swf': Buffer.concat([header, body]) });
    const r = await render(['render', 'bomb.swf', '-o', 'x.png', '--player', 'ruffle'], { cwd: dir });
    assert.equal(r.code, 2);
    assert.equal(r.stderr, 'swfgen render: bomb.swf: a CWS movie that inflates to more than 256 MiB\n');
    // The reader takes the header's 256 MiB and no more: a stage of nothing.
    const native = await render(['render', 'bomb.swf', '-o', 'x.png'], { cwd: dir });
    assert.equal(native.code, 2);
    assert.match(native.stderr, /^swfgen render: bomb\.swf has a stage of 0 x 0 px/);
  });

  // A name's control characters reach the terminal as escapes, as the
  // command line writes them: a name can neither forge a line of its own
  // nor drive the terminal.
  test('messages show the control characters of a path as escapes', async () => {
    const dir = folder({ 'movie.swf': square(RED) });
    const missing = await render(['render', 'movie.swf', '-o', 'no\ndir/x.png'], { cwd: dir });
    assert.equal(missing.stderr, 'swfgen render: cannot write no\\ndir/x.png: the folder no\\ndir does not exist\n');
    const unreadable = await render(['render', '\x1bc\x07.swf', '-o', 'x.png'], { cwd: dir });
    assert.equal(unreadable.stderr, 'swfgen render: cannot read \\x1bc\\x07.swf: No such file or directory\n');
    const written = await render(['render', 'movie.swf', '-o', 'evil\nwrote fake.png'], { cwd: dir });
    assert.equal(written.code, 0, written.stderr);
    assert.equal(written.stdout.toString(), 'evil\\nwrote fake.png: 200 x 100 px, frame 1 of 1\n');
    assert.ok(existsSync(join(dir, 'evil\nwrote fake.png')));
  });
});

describe('standard input and output', () => {
  test('render - reads the movie from standard input', async () => {
    const dir = folder();
    const r = await render(['render', '-', '-o', 'in.png'], { cwd: dir, input: square(BLUE) });
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(colourAt(join(dir, 'in.png')), BLUE);
  });

  test('-o - writes the picture, as PNG unless --format names another, and says so on stderr', async () => {
    const dir = folder({ 'movie.swf': square(RED) });
    const png = await render(['render', 'movie.swf', '-o', '-'], { cwd: dir });
    assert.equal(png.code, 0, png.stderr);
    assert.deepEqual(pixel(decode(png.stdout), 10, 10), RED);
    assert.match(png.stderr, /^standard output: 200 x 100 px, frame 1 of 1\n$/);
    const gif = await render(['render', '-', '-o', '-', '--format', 'gif'], { cwd: dir, input: square(RED) });
    assert.equal(gif.code, 0, gif.stderr);
    assert.equal(gif.stdout.subarray(0, 6).toString(), 'GIF89a');
    assert.deepEqual(readdirSync(dir), ['movie.swf']);
  });

  test('a movie that is not on standard input is bad input', async () => {
    const r = await render(['render', '-', '-o', 'x.png'], { cwd: folder(), input: 'not a movie' });
    assert.equal(r.code, 2);
    assert.match(r.stderr, /^swfgen render: standard input is damaged: byte 0: not an SWF movie/);
  });

  test('a stage without width or height makes no picture', async () => {
    const dir = folder({ 'flat.swf': H.movie(200, 0, [H.showFrame()]) });
    const r = await render(['render', 'flat.swf', '-o', 'flat.png'], { cwd: dir });
    assert.equal(r.code, 2, r.stderr);
    assert.match(r.stderr, /^swfgen render: flat\.swf has a stage of 200 x 0 px, and a picture needs at least 1 px each way/);
    assert.deepEqual(readdirSync(dir), ['flat.swf']);
  });

  test('--name is what messages call the movie, and what %n stands for', async () => {
    const broken = await render(['render', '-', '--name', 'title.swf', '-o', 'x.png'], { cwd: folder(), input: 'not a movie' });
    assert.match(broken.stderr, /^swfgen render: title\.swf is damaged: byte 0: not an SWF movie/);
    const dir = folder();
    const r = await render(['render', '-', '--name', 'sub/title.swf', '-o', '%n.png'], { cwd: dir, input: square(GREEN) });
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(colourAt(join(dir, 'title.png')), GREEN);
    const two = await render(['render', 'a.swf', 'b.swf', '--name', 'x', '-o', '%n.png'], { cwd: dir });
    assert.match(two.stderr, /--name names one movie/);
  });
});

describe('several movies, one browser', () => {
  test('-o out/%n.png renders each movie to its own file', async () => {
    const dir = folder({ 'red.swf': square(RED), 'green.swf': square(GREEN), 'blue.swf': square(BLUE) });
    mkdirSync(join(dir, 'out'));
    const r = await render(['render', 'red.swf', 'green.swf', 'blue.swf', '-o', 'out/%n.png', '-j', '2'], { cwd: dir });
    assert.equal(r.code, 0, r.stderr);
    for (const [name, colour] of [['red', RED], ['green', GREEN], ['blue', BLUE]]) {
      assert.deepEqual(colourAt(join(dir, `out/${name}.png`)), colour, name);
    }
    assert.equal(r.stdout.toString().trim().split('\n').length, 3);
  });

  test('a movie that fails is reported; the others are still written', async () => {
    const dir = folder({ 'a.swf': square(RED), 'broken.swf': BROKEN, 'c.swf': square(BLUE) });
    const r = await render(['render', 'a.swf', 'broken.swf', 'missing.swf', 'c.swf', '-o', '%n.png'], { cwd: dir });
    assert.equal(r.code, 2, 'the highest exit code: a movie that cannot be read');
    assert.match(r.stderr, /cannot read missing\.swf/);
    assert.match(r.stderr, /swfgen render: broken\.swf: byte \d+: a placement of character 5/);
    assert.match(r.stderr, /swfgen render: 2 of 4 movies failed\n$/);
    assert.deepEqual(colourAt(join(dir, 'a.png')), RED);
    assert.deepEqual(colourAt(join(dir, 'c.png')), BLUE);
    assert.equal(existsSync(join(dir, 'broken.png')), false);
  });

  test('--job-file: one render a line with options of its own; a wrong line is named by its number', async () => {
    const dir = folder({ 'red.swf': square(RED), 'green.swf': square(GREEN) });
    const lines = [
      JSON.stringify(['red.swf', '-o', 'red.png']),
      '',
      JSON.stringify(['green.swf', '-o', 'green-2x.png', '--scale', '2']),
      '["red.swf", "-o"',
      JSON.stringify(['red.swf', '-o', 'again.png', '--frame', '9']),
    ];
    writeFileSync(join(dir, 'jobs.jsonl'), lines.join('\n') + '\n');
    const r = await render(['render', '--job-file', 'jobs.jsonl', '-j', '2'], { cwd: dir });
    assert.equal(r.code, 2, r.stderr);
    assert.match(r.stderr, /jobs\.jsonl:4: not JSON/);
    assert.match(r.stderr, /jobs\.jsonl:5: --frame 9: red\.swf has 1 frame/);
    assert.deepEqual(colourAt(join(dir, 'red.png')), RED);
    assert.deepEqual([decode(readFileSync(join(dir, 'green-2x.png'))).width], [400]);
  });
});

describe('--strict', () => {
  // Warnings are told before the browser starts; under --strict they are
  // errors and nothing is written.
  const cases = [
    ['a WebM of an odd-sized stage', () => H.movie(201, 101, [H.showFrame()]), 'odd.webm', [],
      /odd\.webm: VP9 takes even sizes only, so the 201 x 101 px stage is padded to 202 x 102 px with its background colour/],
    ['a GIF faster than players show', async () => makeMovie('fast.swf', 'moving', ['AB', '--rate', '60']), 'fast.gif', ['--frames', '1-3'],
      /fast\.gif: players show a GIF's delays under 0\.02 s as 0\.1 s, so movie\.swf's 60 fps plays slower there/],
  ];
  for (const [name, movie, output, args, warning] of cases) {
    test(`${name}: a warning, under --strict an error`, async () => {
      const dir = folder({ 'movie.swf': await movie() });
      const strict = await render(['render', 'movie.swf', '-o', output, ...args, '--strict'], { cwd: dir });
      assert.equal(strict.code, 2, strict.stderr);
      assert.match(strict.stderr, warning);
      assert.match(strict.stderr, /--strict makes that an error\n$/);
      assert.deepEqual(readdirSync(dir), ['movie.swf']);
      const plain = await render(['render', 'movie.swf', '-o', output, ...args], { cwd: dir });
      assert.equal(plain.code, 0, plain.stderr);
      assert.match(plain.stderr, new RegExp(`^swfgen render: warning: ${warning.source}`));
      assert.ok(existsSync(join(dir, output)));
    });
  }
});

describe('preview --publish', () => {
  // Serves a folder as a web host would: its files by path, nothing else.
  async function host(dir) {
    const types = { '.html': 'text/html', '.js': 'text/javascript' };
    const server = createServer((req, res) => {
      try {
        const body = readFileSync(join(dir, decodeURIComponent(new URL(req.url, 'http://h').pathname)));
        res.writeHead(200, { 'Content-Type': types[extname(req.url)] ?? 'application/octet-stream' });
        res.end(body);
      } catch {
        res.writeHead(404);
        res.end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { server, url: `http://127.0.0.1:${server.address().port}/` };
  }

  // The background of the movie that base/movie.html (or name) plays, with
  // nothing fetched from outside base.
  async function plays(base, name = 'movie.html') {
    const { page: rendererPage } = await player();
    const page = await rendererPage.context().newPage();
    try {
      await page.route((u) => !u.href.startsWith(base), (route) => route.abort());
      await page.goto(base + encodeURIComponent(name));
      await page.waitForFunction(() => document.querySelector('#stage > *')?.ruffle?.().metadata, null, { timeout: 20_000 });
      return await page.evaluate(() => document.querySelector('#stage > *').ruffle().metadata.backgroundColor);
    } finally {
      await page.close();
    }
  }

  test('the page and its player folder play once moved and once served, as uploaded', async () => {
    const dir = folder({ 'movie.swf': square(RED) });
    const r = await render(['preview', 'movie.swf', '--publish', 'site'], { cwd: dir });
    assert.equal(r.code, 0, r.stderr);
    assert.match(r.stdout.toString(), /upload site as it is/);
    const html = readFileSync(join(dir, 'site/movie.html'), 'utf8');
    assert.doesNotMatch(html, /file:/);
    assert.match(html, /src="ruffle\/ruffle\.js"/);
    // Of Ruffle's two wasm builds, the one the page loads: the one for
    // WebAssembly's extensions (the page below would fetch the other in vain).
    assert.equal(readdirSync(join(dir, 'site/ruffle')).filter((f) => f.endsWith('.wasm.js')).length, 1);
    renameSync(join(dir, 'site'), join(dir, 'uploaded'));
    assert.equal(await plays(pathToFileURL(join(dir, 'uploaded')).href + '/'), '#FFFFFF');
    const { server, url } = await host(join(dir, 'uploaded'));
    try {
      assert.equal(await plays(url), '#FFFFFF');
    } finally {
      server.close();
    }
  });

  // The name reaches the page's title, its caption and an inline script,
  // where "<!--<script>" would have swallowed the rest of the page.
  test('a movie named <!--<script>.swf plays in its page', async () => {
    const name = '<!--<script>.swf';
    const dir = folder({ [name]: square(RED) });
    const r = await render(['preview', name, '--publish', 'site'], { cwd: dir });
    assert.equal(r.code, 0, r.stderr);
    assert.equal(await plays(pathToFileURL(join(dir, 'site')).href + '/', '<!--<script>.html'), '#FFFFFF');
  });

  test('publishing keeps the rules of every output', async () => {
    const dir = folder({ 'movie.swf': square(RED) });
    const missing = await render(['preview', 'movie.swf', '--publish', 'nosuch/site'], { cwd: dir });
    assert.equal(missing.code, 1);
    assert.equal(missing.stderr, 'swfgen preview: cannot write nosuch/site/movie.html: the folder nosuch does not exist\n');
    assert.equal((await render(['preview', 'movie.swf', '--publish', 'site'], { cwd: dir })).code, 0);
    const again = await render(['preview', 'movie.swf', '--publish', 'site', '-n'], { cwd: dir });
    assert.equal(again.code, 1);
    assert.equal(again.stderr, 'swfgen preview: cannot write site/movie.html: it exists (-n/--no-clobber keeps it)\n');
    mkdirSync(join(dir, 'other'));
    writeFileSync(join(dir, 'other/ruffle'), 'a file');
    const blocked = await render(['preview', 'movie.swf', '--publish', 'other'], { cwd: dir });
    assert.equal(blocked.code, 1);
    assert.equal(blocked.stderr, 'swfgen preview: cannot write other/movie.html: other/ruffle is a file, not a folder\n');
    assert.deepEqual(readdirSync(join(dir, 'other')), ['ruffle']);
  });
});
