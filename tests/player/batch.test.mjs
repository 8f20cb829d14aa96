// swfgen batch as make: a job whose files it made with the same options
// and version, no older than its inputs, is not run again; --force-all and
// -n; whatever is written, its movies, pages and pictures alike.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readdirSync, renameSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, run, scratch, swfgenBinary } from './harness.mjs';

const JOBS = [
  'command,text,output,swf,input,size',
  'text,Hello,hello.swf,,,40',
  'text,Page,page.svg,,,',
  'text,Picture,picture.png,picture.swf,,',
  'graph,,chart.html,,table.csv,',
].join('\n') + '\n';
const FILES = ['chart.html', 'hello.swf', 'page.svg', 'picture.png', 'picture.swf'];

let folders = 0;
function folder(jobs = JOBS) {
  const dir = scratch(`batch-${++folders}`);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'jobs.csv'), jobs);
  copyFileSync(join(ROOT, 'tests/data/temperatures.csv'), join(dir, 'table.csv'));
  return dir;
}

async function batch(dir, ...args) {
  const r = await run(swfgenBinary(), ['batch', 'jobs.csv', ...args], { cwd: dir, timeout: 120_000 });
  assert.equal(r.code, 0, r.stderr);
  return r;
}

// Each output's inode and modification time: a file written again, even
// with the same bytes, is a new inode with a new time.
function files(dir) {
  return Object.fromEntries(FILES.map((name) => {
    const info = statSync(join(dir, name), { bigint: true, throwIfNoEntry: false });
    return [name, info ? `${info.ino}@${info.mtimeNs}` : 'missing'];
  }));
}

// The outputs that changed between two looks.
const changed = (before, after) => FILES.filter((name) => before[name] !== after[name]);

describe('batch like make', () => {
  test('a batch run twice writes nothing the second time', async () => {
    const dir = folder();
    assert.match((await batch(dir)).stdout, /^wrote 4 of 4 jobs in /);
    const before = files(dir);
    const again = await batch(dir);
    assert.match(again.stdout, /^wrote 0 of 4 jobs in [\d.]+ s, 4 up to date\n$/);
    assert.equal(again.stderr, '');
    assert.deepEqual(changed(before, files(dir)), []);
    assert.deepEqual(readdirSync(dir).sort(), [...FILES, 'jobs.csv', 'table.csv'].sort(), 'nothing beside the outputs');
  });

  // Each row: what changes between the runs, and the files made again.
  const changes = [
    ['an option of a job', (dir) => writeFileSync(join(dir, 'jobs.csv'), JOBS.replace('hello.swf,,,40', 'hello.swf,,,48')),
      ['hello.swf']],
    ['the input of a job, touched', (dir) => utimesSync(join(dir, 'table.csv'), new Date(), new Date(Date.now() + 5000)),
      ['chart.html']],
    ['a file the job did not make', (dir) => {
      // A copy carries no stamp: a file put there by hand or another program.
      copyFileSync(join(dir, 'page.svg'), join(dir, 'copy.svg'));
      renameSync(join(dir, 'copy.svg'), join(dir, 'page.svg'));
    }, ['page.svg']],
    ['one of the two files of a job, removed', (dir) => rmSync(join(dir, 'picture.swf')), ['picture.png', 'picture.swf']],
  ];
  for (const [name, change, remade] of changes) {
    test(`${name} makes that job again, and no other`, async () => {
      const dir = folder();
      await batch(dir);
      change(dir);
      const before = files(dir);
      const r = await batch(dir);
      assert.match(r.stdout, /^wrote 1 of 4 jobs in .*, 3 up to date\n$/);
      assert.deepEqual(changed(before, files(dir)).sort(), remade);
    });
  }

  test('--force-all makes every job again', async () => {
    const dir = folder();
    await batch(dir);
    const before = files(dir);
    assert.match((await batch(dir, '--force-all')).stdout, /^wrote 4 of 4 jobs in [^,]*\n$/);
    assert.deepEqual(changed(before, files(dir)).sort(), FILES);
  });

  test('-n keeps what exists, as cp -n does: counted as kept, exit 0', async () => {
    const dir = folder();
    await batch(dir);
    rmSync(join(dir, 'picture.swf'));
    writeFileSync(join(dir, 'page.svg'), 'mine');
    const before = files(dir);
    const r = await batch(dir, '-n');
    assert.match(r.stdout, /^wrote 1 of 4 jobs in .*, 3 kept \(-n\)\n$/);
    assert.deepEqual(changed(before, files(dir)), ['picture.swf'], 'the movie of the kept picture alone is made');
    assert.equal(statSync(join(dir, 'page.svg')).size, 4, 'a file of its own is kept');
  });
});
