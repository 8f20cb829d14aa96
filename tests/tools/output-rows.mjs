// What an output of swfgen keeps of the file it replaces, and which targets
// it takes: each row runs swfgen as people do in a scratch folder and
// looks at the files afterwards.
//   node tests/tools/output-rows.mjs SWFGEN WORK_DIR
// Rows that give a file to another user, mount a file system or drop to
// another user need root and are skipped without it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [given, work] = process.argv.slice(2);
const swfgen = path.resolve(given);
const root = process.getuid() === 0;
const needsRoot = !root && 'needs root';
const OTHER = 12345; // a user and group that own nothing here

let folders = 0;
// A fresh folder under WORK_DIR.
function folder() {
  const dir = path.join(work, `row-${++folders}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

function run(args, cwd, command = swfgen) {
  const r = spawnSync(command, args, { cwd, encoding: 'utf8' });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr };
}

const text = (dir, output, ...more) => run(['text', 'Hi', '-o', output, ...more], dir);
const isMovie = (file) => fs.readFileSync(file).subarray(0, 3).toString() === 'FWS';
const entries = (dir) => fs.readdirSync(dir).sort();

test('a replaced file keeps its mode', () => {
  const dir = folder();
  fs.writeFileSync(path.join(dir, 'm.swf'), 'old');
  fs.chmodSync(path.join(dir, 'm.swf'), 0o604);
  const r = text(dir, 'm.swf');
  assert.equal(r.code, 0, r.stderr);
  assert.equal(fs.statSync(path.join(dir, 'm.swf')).mode & 0o7777, 0o604);
  assert.ok(isMovie(path.join(dir, 'm.swf')));
});

// As root, -o a link to another user's file: the file stays that user's,
// through the link, which stays a link.
test('a replaced file keeps its owner and group, through a link too', { skip: needsRoot }, () => {
  const dir = folder();
  for (const name of ['theirs.swf', 'linked.swf']) {
    fs.writeFileSync(path.join(dir, name), 'old');
    fs.chownSync(path.join(dir, name), OTHER, OTHER + 1);
  }
  fs.symlinkSync('linked.swf', path.join(dir, 'link.swf'));
  for (const output of ['theirs.swf', 'link.swf']) {
    const r = text(dir, output);
    assert.equal(r.code, 0, r.stderr);
  }
  for (const name of ['theirs.swf', 'linked.swf']) {
    const info = fs.statSync(path.join(dir, name));
    assert.deepEqual([info.uid, info.gid], [OTHER, OTHER + 1], name);
    assert.ok(isMovie(path.join(dir, name)), name);
  }
  assert.ok(fs.lstatSync(path.join(dir, 'link.swf')).isSymbolicLink());
});

test('a file with other hard links is refused, and --force replaces it alone', () => {
  const dir = folder();
  fs.writeFileSync(path.join(dir, 'm.swf'), 'old');
  fs.linkSync(path.join(dir, 'm.swf'), path.join(dir, 'twin.swf'));
  const refused = text(dir, 'm.swf');
  assert.equal(refused.code, 1);
  assert.equal(refused.stderr,
    'swfgen text: cannot write m.swf: it has 2 hard links, which replacing it would split (--force replaces it)\n');
  assert.equal(fs.readFileSync(path.join(dir, 'm.swf'), 'utf8'), 'old');
  const forced = text(dir, 'm.swf', '--force');
  assert.equal(forced.code, 0, forced.stderr);
  assert.ok(isMovie(path.join(dir, 'm.swf')));
  assert.equal(fs.readFileSync(path.join(dir, 'twin.swf'), 'utf8'), 'old', 'the other link keeps the old file');
  assert.deepEqual(entries(dir), ['m.swf', 'twin.swf']);
});

// Two jobs whose outputs are one file, however spelt: the later fails
// before any work, the others are written.
test('batch tells one file through a folder link, a file link or ..', () => {
  const dir = folder();
  fs.mkdirSync(path.join(dir, 'out'));
  fs.symlinkSync('out', path.join(dir, 'outlink'));
  fs.writeFileSync(path.join(dir, 'out/kept.swf'), 'old');
  fs.symlinkSync('out/kept.swf', path.join(dir, 'kept-link.swf'));
  fs.writeFileSync(path.join(dir, 'jobs.csv'), [
    'text,output', 'A,out/x.swf', 'B,outlink/x.swf', 'C,out/y.swf', 'D,out/../out/y.swf',
    'E,out/kept.swf', 'F,kept-link.swf', 'G,/dev/null', 'H,/dev/null', '',
  ].join('\n'));
  const r = run(['batch', 'jobs.csv'], dir);
  assert.equal(r.code, 1);
  assert.match(r.stdout, /^wrote 5 of 8 jobs/);
  for (const [line, first, output] of [[3, 2, 'outlink/x.swf'], [5, 4, 'out/../out/y.swf'], [7, 6, 'kept-link.swf']]) {
    assert.ok(r.stderr.includes(`jobs.csv:${line}: line ${first} writes ${output} too\n`), r.stderr);
  }
  assert.deepEqual(entries(path.join(dir, 'out')), ['kept.swf', 'x.swf', 'y.swf']);
});

test('names up to the file system\'s limit are written', () => {
  const dir = folder();
  const longest = `${'n'.repeat(251)}.swf`;
  const r = text(dir, longest);
  assert.equal(r.code, 0, r.stderr);
  assert.deepEqual(entries(dir), [longest]);
  assert.ok(isMovie(path.join(dir, longest)));
  const again = text(dir, longest);
  assert.equal(again.code, 0, again.stderr);
  assert.deepEqual(entries(dir), [longest]);
  const tooLong = text(dir, `n${longest}`);
  assert.equal(tooLong.code, 1);
  assert.match(tooLong.stderr, /: file name too long\n$/);
});

test('-o /dev/null takes a movie or a page, -n or not, and leaves nothing', () => {
  const dir = folder();
  for (const more of [[], ['--format', 'svg'], ['-n'], ['--force']]) {
    const r = text(dir, '/dev/null', ...more);
    assert.equal(r.code, 0, `${more.join(' ')}: ${r.stderr}`);
    assert.match(r.stdout, /^wrote \/dev\/null: /);
  }
  assert.deepEqual(entries(dir), []);
});

// A folder where no file can be made is named, not the file: --force
// could not replace it there.
test('a folder that refuses new files is named, with --force too', { skip: needsRoot }, () => {
  const dir = folder();
  const script = [
    'set -e', 'mkdir ro', 'mount -t tmpfs tmpfs ro', 'printf old > ro/x.swf', 'chmod 444 ro/x.swf',
    'mount -o remount,ro ro',
    `for f in "" --force; do "${swfgen}" text Hi -o ro/x.swf $f && exit 9 || echo "exit $?"; done`,
    'cat ro/x.swf',
  ].join('\n');
  const r = run(['-m', 'sh', '-c', script], dir, 'unshare');
  assert.equal(r.code, 0, r.stderr);
  assert.equal(r.stdout, 'exit 1\nexit 1\nold');
  assert.equal(r.stderr, 'swfgen text: cannot write ro/x.swf: read-only file system (the folder ro)\n'.repeat(2));
});

test('a folder another user may not write in is named too', { skip: needsRoot }, () => {
  const dir = folder();
  fs.chmodSync(dir, 0o755);
  fs.mkdirSync(path.join(dir, 'closed'), { mode: 0o555 });
  const target = path.join(dir, 'closed/x.swf');
  fs.writeFileSync(target, 'old', { mode: 0o444 });
  fs.chmodSync(path.join(dir, 'closed'), 0o555);
  for (const more of [[], ['--force']]) {
    const r = run(['--reuid=65534', '--regid=65534', '--clear-groups', swfgen, 'text', 'Hi', '-o', 'closed/x.swf', ...more],
      dir, 'setpriv');
    assert.equal(r.code, 1, r.stderr);
    assert.equal(r.stderr, 'swfgen text: cannot write closed/x.swf: permission denied (the folder closed)\n');
  }
  assert.equal(fs.readFileSync(target, 'utf8'), 'old');
});
