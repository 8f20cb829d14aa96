// cmake --install: a fresh build installed under a temporary prefix, the
// build tree then removed, and every installed program used as a person
// would: make a movie, render it, preview it, run a script.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import pngjs from 'pngjs';
import { ROOT, inkIn, isColour, player, run, scratch } from './harness.mjs';

const LONG = { timeout: 0 };

async function ok(file, args, options = {}) {
  const r = await run(file, args, { ...LONG, ...options });
  assert.equal(r.code, 0, `${file} ${args.join(' ')}:\n${r.stderr}${r.stdout}`);
  return r;
}

// The columns a line takes on a terminal: East Asian wide characters two.
const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\uff00-\uff60\uffe0-\uffe6]/u;
const columns = (line) => [...line].reduce((n, c) => n + (WIDE.test(c) ? 2 : 1), 0);

// Every file under dir, recursively.
function filesUnder(dir) {
  return readdirSync(dir, { recursive: true }).map((f) => join(dir, f)).filter((f) => statSync(f).isFile());
}

describe('installed programs', { timeout: 900_000 }, () => {
  const build = scratch('install-build');
  const prefix = scratch('install prefix');  // a space on the way, as in many home folders
  const work = scratch('install-work');
  const bin = (name) => join(prefix, 'bin', name);
  const env = { env: { ...process.env, XDG_CACHE_HOME: join(work, 'cache') } };
  let installed;

  const install = () => installed ??= (async () => {
    await ok('cmake', ['-S', ROOT, '-B', build, '-DCMAKE_BUILD_TYPE=Release', '-DSWFGEN_WERROR=ON',
      '-DSWFGEN_TESTS=OFF', '-DSWFGEN_BENCH=OFF']);
    await ok('cmake', ['--build', build, '-j', String(cpus().length)]);
    await ok('cmake', ['--install', build, '--prefix', prefix]);
    rmSync(build, { recursive: true, force: true });  // nothing may come from the build tree
    mkdirSync(work, { recursive: true });
  })();

  test('the layout: programs, module, render tools and player, man pages, completion', async () => {
    await install();
    for (const path of ['bin/swfgen', 'bin/swfgen-host', 'lib/swfgen/libswfgen.so', 'share/swfgen/render/cli.mjs',
      'share/swfgen/node_modules/gifenc/package.json', 'share/swfgen/player/ruffle.js',
      'share/man/man1/swfgen.1', 'share/man/man1/swfgen-host.1', 'share/bash-completion/completions/swfgen']) {
      assert.ok(existsSync(join(prefix, path)), `${path} is installed`);
    }
    assert.equal(existsSync(join(prefix, 'share/swfgen/node_modules/swf-parser')), false, 'no test-only package');
    assert.match(readFileSync(join(prefix, 'share/man/man1/swfgen.1'), 'utf8'), /SWFGEN GRAPH[\s\S]*--encoding/);
  });

  test('the man pages, as man shows them: no build path, no unreadable default, and their sections', async () => {
    await install();
    const utf8 = { env: { ...process.env, LC_ALL: 'C.UTF-8', MANWIDTH: '100' } };
    for (const page of ['swfgen.1', 'swfgen-host.1']) {
      const { stdout } = await ok('man', ['-l', join(prefix, 'share/man/man1', page)], utf8);
      for (const tree of [ROOT, build]) assert.equal(stdout.includes(tree), false, `${page} names ${tree}`);
      assert.equal(stdout.includes('?'), false, `${page} holds a '?':\n${stdout.split('\n').filter((l) => l.includes('?')).join('\n')}`);
      for (const section of ['EXAMPLES', 'EXIT STATUS', 'FILES']) assert.match(stdout, new RegExp(`^${section}$`, 'm'), `${page}: ${section}`);
    }
    const { stdout } = await ok('man', ['-l', join(prefix, 'share/man/man1/swfgen.1')], utf8);
    assert.ok(stdout.includes('default: こんにちは swfgen'), 'the default text as it is');
  });

  // Under C troff has no glyph for the default text's Japanese: it is said
  // by stand-ins, and every line fits 80 columns in both locales.
  test('the man pages fit 80 columns and man prints no warning, under C and C.UTF-8', async () => {
    await install();
    for (const locale of ['C', 'C.UTF-8']) {
      const env = { env: { ...process.env, LC_ALL: locale, MANWIDTH: '80' } };
      for (const page of ['swfgen.1', 'swfgen-host.1']) {
        const { stdout, stderr } = await ok('man', ['-l', join(prefix, 'share/man/man1', page)], env);
        assert.equal(stderr, '', `${page} under ${locale}`);
        const wide = stdout.split('\n').filter((line) => columns(line) > 80);
        assert.deepEqual(wide, [], `${page} under ${locale}: ${wide.length} lines wider than 80 columns`);
      }
    }
  });

  test('bash-completion finds the installed completion, which completes as it should', async () => {
    await install();
    const completion = join(prefix, 'share/bash-completion/completions/swfgen');
    // As a shell loads it on the first <TAB>, with the README's line for
    // a prefix outside bash-completion's search path.
    const { stdout } = await ok('bash', ['-c', 'source /usr/share/bash-completion/bash_completion && ' +
      `export XDG_DATA_DIRS="${join(prefix, 'share')}:/usr/local/share:/usr/share" && ` +
      '__load_completion swfgen && complete -p swfgen']);
    assert.match(stdout, /-F _swfgen swfgen/);
    await ok('bash', [join(ROOT, 'tools/swfgen/completion-test.sh'), bin('swfgen'), completion]);
  });

  test('no installed program or module names the source or build tree', async () => {
    await install();
    for (const file of [...filesUnder(join(prefix, 'bin')), ...filesUnder(join(prefix, 'lib'))]) {
      const bytes = readFileSync(file);
      for (const tree of [ROOT, build]) assert.equal(bytes.indexOf(tree), -1, `${file} holds ${tree}`);
    }
  });

  test('--version names the installed module', async () => {
    await install();
    for (const program of ['swfgen', 'swfgen-host']) {
      const { stdout } = await ok(bin(program), ['--version']);
      assert.match(stdout, new RegExp(`^${program} \\d+\\.\\d+\\.\\d+\\nmodule \\d+\\.\\d+\\.\\d+ \\(.*/lib/swfgen/libswfgen\\.so\\)`));
      assert.ok(stdout.includes(prefix), stdout);
    }
  });

  test('make, render and preview a movie, and run a script', async () => {
    await install();
    const movie = join(work, 'hello.swf');
    await ok(bin('swfgen'), ['text', 'Hello', '-o', movie, '--color', 'red', '--size', '40'], { cwd: work });
    const png = join(work, 'hello.png');
    await ok(bin('swfgen'), ['render', movie, '-o', png, '--quality', 'low'], { cwd: work });
    assert.ok(inkIn(pngjs.PNG.sync.read(readFileSync(png)), isColour([255, 0, 0])).count > 100, 'red text in the render');

    await ok(bin('swfgen'), ['preview', movie], { cwd: work, ...env });
    const page = join(work, 'hello.html');
    const shared = pathToFileURL(join(prefix, 'share/swfgen/player')).href;
    assert.ok(readFileSync(page, 'utf8').includes(`src="${shared}/ruffle.js"`), 'the page uses the installed player');
    assert.equal(existsSync(join(work, 'cache')), false, 'and makes no player folder of its own');
    const { page: rendererPage } = await player();
    const browserPage = await rendererPage.context().newPage();
    try {
      await browserPage.route('http://**', (route) => route.abort());
      await browserPage.goto(pathToFileURL(page).href);
      await browserPage.waitForFunction(() => document.querySelector('#stage > *')?.ruffle?.().metadata, null, { timeout: 20_000 });
      const meta = await browserPage.evaluate(() => document.querySelector('#stage > *').ruffle().metadata);
      assert.equal(meta.numFrames, 1);
    } finally {
      await browserPage.close();
    }

    const script = join(work, 'script.js');
    writeFileSync(script, "var size = SWFText('from-script.swf', 'Hi', 'IPAGothic', '24', '#000000', '#FFFFFF');\nprint(size[1]);\n");
    await ok(bin('swfgen-host'), [script], { cwd: work });
    assert.ok(existsSync(join(work, 'from-script.swf')));
  });
});
