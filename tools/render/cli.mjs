#!/usr/bin/env node
// swfgen render / preview: plays a movie with Ruffle in headless Chromium and
// saves a frame as PNG, or writes a page that plays it for people.
//
//   cli.mjs render MOVIE.swf -o OUT.png [--frame N] [--click X,Y ...] [--browser PATH]
//   cli.mjs preview MOVIE.swf [--serve] [--port N]
//
// Exit codes: 0 done, 1 the movie could not be rendered, 2 bad usage.
import { readFile, rename, writeFile } from 'node:fs/promises';
import { launchBrowser } from './browser.mjs';
import { MoviePlayer } from './player.mjs';
import { servePreview, writePreview } from './preview.mjs';

const USAGE = `usage:
  swfgen render MOVIE.swf -o OUT.png [--frame N] [--click X,Y ...] [--browser PATH]
      Plays MOVIE.swf in headless Chromium with Ruffle and saves the stage as a PNG.
      --frame N      show frame N (1-based; default 1), stepping with the player's menu
      --click X,Y    after that, click at stage pixel (X, Y); several clicks run in order
      --browser PATH the Chromium to use (default: $SWFGEN_BROWSER, else chromium on PATH)
  swfgen preview MOVIE.swf [--serve] [--port N]
      Writes MOVIE.html (and a ruffle/ folder) next to the movie; it plays offline.
      --serve        serve the page on http://127.0.0.1 instead, until interrupted
      --port N       the port for --serve (default: any free port)
`;

class UsageError extends Error {}

const POINT = /^(-?\d+),(-?\d+)$/;

function parseInteger(text, what, min) {
  if (text === undefined || !/^-?\d+$/.test(text)) throw new UsageError(`${what} needs an integer, got ${JSON.stringify(text ?? '')}`);
  const n = Number(text);
  if (n < min || !Number.isSafeInteger(n)) throw new UsageError(`${what} must be at least ${min}`);
  return n;
}

export function parseArguments(argv) {
  const [command, ...rest] = argv;
  if (command === undefined) throw new UsageError('no command given');
  if (command === '--help' || command === '-h' || command === 'help') {
    return { command: 'help' };
  }
  if (command !== 'render' && command !== 'preview') throw new UsageError(`unknown command ${JSON.stringify(command)}`);
  const options = { command, movie: undefined, output: undefined, frame: 1, clicks: [], browser: undefined, serve: false, port: 0 };
  const valueOf = (i, name) => {
    if (i >= rest.length) throw new UsageError(`${name} needs a value`);
    return rest[i];
  };
  for (let i = 0; i < rest.length; i++) {
    let arg = rest[i];
    let inline;
    const eq = arg.startsWith('--') ? arg.indexOf('=') : -1;
    if (eq > 0) { inline = arg.slice(eq + 1); arg = arg.slice(0, eq); }
    const take = (name) => (inline !== undefined ? inline : valueOf(++i, name));
    const renderOnly = (name) => { if (command !== 'render') throw new UsageError(`${name} belongs to render`); };
    const previewOnly = (name) => { if (command !== 'preview') throw new UsageError(`${name} belongs to preview`); };
    switch (arg) {
      case '-h': case '--help':
        return { command: 'help' };
      case '-o': case '--output':
        renderOnly(arg); options.output = take(arg); break;
      case '--frame':
        renderOnly(arg); options.frame = parseInteger(take(arg), '--frame', 1); break;
      case '--click': {
        renderOnly(arg);
        const first = take(arg);
        const points = [first];
        // --click X,Y X,Y ...: further points follow until the next option.
        while (inline === undefined && i + 1 < rest.length && POINT.test(rest[i + 1])) points.push(rest[++i]);
        for (const p of points) {
          const m = POINT.exec(p);
          if (!m) throw new UsageError(`--click needs X,Y in stage pixels, got ${JSON.stringify(p)}`);
          options.clicks.push([Number(m[1]), Number(m[2])]);
        }
        break;
      }
      case '--browser':
        renderOnly(arg); options.browser = take(arg); break;
      case '--serve':
        previewOnly(arg);
        if (inline !== undefined) throw new UsageError('--serve takes no value');
        options.serve = true; break;
      case '--port':
        previewOnly(arg); options.port = parseInteger(take(arg), '--port', 0);
        if (options.port > 65535) throw new UsageError('--port must be at most 65535');
        break;
      default:
        if (arg.startsWith('-') && arg !== '-') throw new UsageError(`unknown option ${arg}`);
        if (options.movie !== undefined) throw new UsageError(`unexpected argument ${JSON.stringify(arg)}`);
        options.movie = arg;
    }
  }
  if (options.movie === undefined) throw new UsageError('no movie given');
  if (command === 'render' && !options.output) throw new UsageError('render needs -o OUT.png');
  if (command === 'preview' && options.port && !options.serve) throw new UsageError('--port needs --serve');
  return options;
}

class RenderError extends Error {}

async function render(options) {
  let bytes;
  try {
    bytes = await readFile(options.movie);
  } catch (err) {
    throw new RenderError(`cannot read ${options.movie}: ${err.message}`);
  }
  const browser = await launchBrowser(options.browser);
  try {
    const player = await MoviePlayer.open(browser);
    const metadata = await player.load(bytes);
    const reportProblems = () => {
      if (player.problems.length) {
        throw new RenderError(`the player reported problems with ${options.movie}:\n${player.problems.join('\n')}`);
      }
    };
    reportProblems();
    if (options.frame > Math.max(1, metadata.numFrames)) {
      throw new RenderError(`--frame ${options.frame}: ${options.movie} has ${metadata.numFrames} frame(s)`);
    }
    await player.gotoFrame(options.frame);
    for (const [x, y] of options.clicks) await player.click(x, y);
    await player.settle();
    reportProblems();
    const png = await player.screenshot();
    const temporary = `${options.output}.${process.pid}.tmp`;
    await writeFile(temporary, png);
    await rename(temporary, options.output);
    const { width, height } = player.stage;
    console.log(`${options.output}: ${width} x ${height} px, frame ${options.frame} of ${metadata.numFrames}` +
      (options.clicks.length ? `, after ${options.clicks.length} click(s)` : ''));
  } finally {
    await browser.close();
  }
}

async function preview(options) {
  try {
    await readFile(options.movie);
  } catch (err) {
    throw new RenderError(`cannot read ${options.movie}: ${err.message}`);
  }
  if (!options.serve) {
    const page = await writePreview(options.movie);
    console.log(`${page}: open it in a browser to play ${options.movie}`);
    return;
  }
  const { server, url } = await servePreview(options.movie, options.port);
  console.log(`serving ${options.movie} at ${url} (Ctrl-C stops)`);
  await new Promise((resolve) => {
    const stop = () => server.close(resolve);
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
  });
}

export async function main(argv) {
  let options;
  try {
    options = parseArguments(argv);
  } catch (err) {
    if (!(err instanceof UsageError)) throw err;
    process.stderr.write(`swfgen: ${err.message}\n${USAGE}`);
    return 2;
  }
  if (options.command === 'help') {
    process.stdout.write(USAGE);
    return 0;
  }
  try {
    await (options.command === 'render' ? render(options) : preview(options));
    return 0;
  } catch (err) {
    // Our own failures need no stack; SWFGEN_DEBUG shows it for the rest.
    const detail = err instanceof RenderError || !process.env.SWFGEN_DEBUG ? err.message : err.stack;
    process.stderr.write(`swfgen ${options.command}: ${detail}\n`);
    return 1;
  }
}

process.exitCode = await main(process.argv.slice(2));
