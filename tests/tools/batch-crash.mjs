// A batch killed at a random point leaves every target old or new, byte
// for byte, and the next run leaves no temporary beside them.
//   node tests/tools/batch-crash.mjs SWFGEN WORK_DIR [KILLS]
//
// Half the targets exist before the batch (the old movies), half do not.
// Each round puts the old state back, starts `swfgen batch` making the new
// movies, kills it (SIGKILL) after a random time within one whole run, and
// compares every target with its old and its new bytes. After the rounds,
// one run writing into the same folder must leave nothing but the targets.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [given, work, kills = '200'] = process.argv.slice(2);
const swfgen = path.resolve(given);
const JOBS = 400;
const rounds = Number(kills);

const names = Array.from({ length: JOBS }, (_, i) => `t${i}.swf`);
const jobsFile = (dir, word) =>
  fs.writeFileSync(path.join(dir, `${word}.csv`),
    `text,output\n${names.map((n, i) => `${word} ${i},out/${n}\n`).join('')}`);

function batch(dir, word) {
  const run = spawnSync(swfgen, ['batch', `${word}.csv`], { cwd: dir, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`swfgen batch ${word}.csv: exit ${run.status}\n${run.stderr}`);
}

// The movies of word, made once in a folder of their own.
function movies(word) {
  const dir = path.join(work, word);
  fs.mkdirSync(path.join(dir, 'out'), { recursive: true });
  jobsFile(dir, word);
  batch(dir, word);
  return new Map(names.map((n) => [n, fs.readFileSync(path.join(dir, 'out', n))]));
}

function putOld(out, old) {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out);
  names.forEach((n, i) => { if (i % 2 === 0) fs.writeFileSync(path.join(out, n), old.get(n)); });
}

// Every target old (or absent, as it was) or new; the problems found.
function check(out, old, fresh) {
  const problems = [];
  names.forEach((n, i) => {
    const file = path.join(out, n);
    if (!fs.existsSync(file)) {
      if (i % 2 === 0) problems.push(`${n}: gone`);
      return;
    }
    const bytes = fs.readFileSync(file);
    const wasThere = i % 2 === 0;
    if (!bytes.equals(fresh.get(n)) && !(wasThere && bytes.equals(old.get(n))))
      problems.push(`${n}: neither old nor new (${bytes.length} bytes)`);
  });
  return problems;
}

function killedRun(dir, after) {
  return new Promise((resolve) => {
    const child = spawn(swfgen, ['batch', 'new.csv'], { cwd: dir, stdio: 'ignore' });
    const timer = setTimeout(() => child.kill('SIGKILL'), after);
    child.on('exit', (code, signal) => { clearTimeout(timer); resolve(signal ?? code); });
  });
}

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const old = movies('old');
const fresh = movies('new');
const dir = path.join(work, 'crash');
const out = path.join(dir, 'out');
fs.mkdirSync(dir);
jobsFile(dir, 'new');

// One whole run, timed, bounds the kills.
putOld(out, old);
const started = process.hrtime.bigint();
batch(dir, 'new');
const whole = Number(process.hrtime.bigint() - started) / 1e6;

let killed = 0;
let partly = 0;  // killed among the renames
for (let round = 0; round < rounds; ++round) {
  putOld(out, old);
  const after = Math.random() * whole * 1.1;
  if ((await killedRun(dir, after)) === 'SIGKILL') ++killed;
  const problems = check(out, old, fresh);
  const renewed = names.filter((n, i) => i % 2 === 1 && fs.existsSync(path.join(out, n))).length;
  if (renewed > 0 && renewed < JOBS / 2) ++partly;
  if (problems.length) {
    console.error(`round ${round}, killed after ${after.toFixed(1)} ms:\n  ${problems.slice(0, 10).join('\n  ')}`);
    process.exit(1);
  }
}

// The next run puts every file in place and removes what the kills left.
batch(dir, 'new');
const left = fs.readdirSync(out).filter((n) => !names.includes(n));
if (left.length) {
  console.error(`left beside the targets after the next run: ${left.join(', ')}`);
  process.exit(1);
}
if (check(out, old, fresh).length || names.some((n) => !fs.existsSync(path.join(out, n)))) {
  console.error('the next run did not write every new movie');
  process.exit(1);
}
console.log(`${rounds} rounds (${killed} killed mid-run, ${partly} among the renames; a whole run ${whole.toFixed(0)} ms): every target old or new, no temporary left`);
fs.rmSync(work, { recursive: true, force: true });
