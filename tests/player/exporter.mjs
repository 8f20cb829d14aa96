// The exporter of the build under test, through its command line:
//   swfgen export IN.swf -o OUT.svg|OUT.html|- [--frame N|first|last]
//                 [--scale S] [--animate] [--smooth] [--fragment] [--format svg|html]
//   swfgen inspect IN.swf [--json]
// A refusal is exit 2 with a message and no output file.
import { spawnSync } from 'node:child_process';
import { describe, test } from 'node:test';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { run, scratch, swfgenBinary } from './harness.mjs';

// Why the export tests cannot run, or null when they can: a build without
// the subcommand skips them (the binary itself must exist, as for every
// player test).
export function exporterMissing() {
  const binary = swfgenBinary();
  const probe = spawnSync(binary, ['export', '--help'], { encoding: 'utf8', timeout: 30_000 });
  if (probe.status === 0) return null;
  return `swfgen export is not in the build at ${binary} (\`swfgen export --help\` exits ${probe.status})`;
}

// The tests of body as one suite, or, in a build without the exporter, one
// skipped test that says why.
export function exportSuite(name, body) {
  const reason = exporterMissing();
  if (reason) test(name, { skip: reason }, () => {});
  else describe(name, body);
}

let serial = 0;
// Writes the movie to the scratch folder and exports it with args; output
// is the file's bytes, or null when there is none.
export async function exportMovie(bytes, output, args = []) {
  const input = scratch(`in-${++serial}.swf`);
  writeFileSync(input, bytes);
  const out = output === '-' ? '-' : scratch(`${serial}-${output}`);
  const result = await run(swfgenBinary(), ['export', input, '-o', out, ...args], { encoding: 'buffer', maxBuffer: 64 << 20 });
  const file = out !== '-' && existsSync(out) ? readFileSync(out) : null;
  return { ...result, stderr: result.stderr.toString(), input, path: out, output: out === '-' ? result.stdout : file };
}

// Exports and insists on success: the output's text.
export async function exported(bytes, output, args = []) {
  const r = await exportMovie(bytes, output, args);
  if (r.code !== 0 || !r.output) {
    throw new Error(`swfgen export ${[output, ...args].join(' ')} failed (exit ${r.code}):\n${r.stderr}`);
  }
  return r.output.toString('utf8');
}

export async function inspect(bytes, args = []) {
  const input = scratch(`inspect-${++serial}.swf`);
  writeFileSync(input, bytes);
  return run(swfgenBinary(), ['inspect', input, ...args]);
}

// The width and height that an SVG states on its root element.
export function svgSize(svg) {
  const root = /<svg\b[^>]*>/.exec(svg)?.[0] ?? '';
  const attr = (name) => Number(new RegExp(`\\s${name}="([\\d.]+)(px)?"`).exec(root)?.[1]);
  return { width: attr('width'), height: attr('height') };
}
