#!/usr/bin/env node
// swfgen render / preview: plays a movie with Ruffle in headless Chromium and
// saves frames as images, or writes a page that plays it for people.
//
// Exit codes: 0 done, 1 the movie could not be rendered, 2 bad usage or a
// movie that cannot be read.
import { readFile } from 'node:fs/promises';
import { ANIMATED, Progress, findOnPath, framePath, openWriter, outputKind, writeAtomically } from './animation.mjs';
import { launchBrowser } from './browser.mjs';
import { MoviePlayer, QUALITIES } from './player.mjs';
import { servePreview, writePreview } from './preview.mjs';
import { SwfHeaderError, readHeader, stopFrames } from './swf-header.mjs';

const USAGE = `usage:
  swfgen render MOVIE.swf -o OUT [--frame N | --frames all|A-B] [--click X,Y ...]
                [--quality low|medium|high] [--scale N] [--transparent] [--browser PATH]
      Plays MOVIE.swf (FWS or CWS) in headless Chromium with Ruffle and saves
      what the stage shows. OUT is one of:
        OUT.png              one frame
        OUT.gif, OUT.apng    an animation of the frames (all of them by default)
        OUT.webm             the same as video (needs ffmpeg on PATH)
        frame-%03d.png       one PNG per frame, numbered by frame
      --frame N       show frame N (1-based; default 1)
      --frames A-B    the frames A to B (or all) for an animation or PNG series;
                      the player steps once per frame, as its Forward does
      --click X,Y     after that, click at stage pixel (X, Y); several clicks run
                      in order; the line printed names the frame then shown
      --quality Q     the player's quality: low (flat, exact edges), medium or
                      high (smoothed; the default)
      --scale N       N device pixels per stage pixel (default 1; up to 8)
      --transparent   no stage background: transparent pixels in PNG, APNG,
                      GIF and WebM
      --browser PATH  the Chromium to use (default: $SWFGEN_BROWSER, else
                      chromium on PATH)
  swfgen preview MOVIE.swf [--serve [--port N]] [--player-dir DIR]
      Writes MOVIE.html next to the movie; it plays offline. Ruffle's files come
      from one shared player folder: the installed one, else one in the user's
      cache (~/.cache/swfgen), or DIR (made when it is not one yet).
      --serve        serve the page on http://127.0.0.1 instead, until interrupted
      --port N       the port for --serve (default: any free port)
`;

class UsageError extends Error {}
class RenderError extends Error {}

const POINT = /^(-?\d+),(-?\d+)$/;
const RANGE = /^(\d+)-(\d+)$/;
// Ticks of the player while stepping, per second: a frame chosen from the
// menu is drawn within a display frame instead of within a movie frame.
const STEP_RATE = 240;

function parseInteger(text, what, min) {
  if (text === undefined || !/^-?\d+$/.test(text)) throw new UsageError(`${what} needs an integer, got ${JSON.stringify(text ?? '')}`);
  const n = Number(text);
  if (n < min || !Number.isSafeInteger(n)) throw new UsageError(`${what} must be at least ${min}`);
  return n;
}

function parseScale(text) {
  const n = Number(text);
  if (text === undefined || !/^\d+(\.\d+)?$/.test(text) || !(n > 0 && n <= 8)) {
    throw new UsageError(`--scale needs a number above 0 and up to 8, got ${JSON.stringify(text ?? '')}`);
  }
  return n;
}

// --frames all or A-B, as given; checked against the movie later.
function parseFrames(text) {
  if (text === 'all') return { all: true };
  const m = RANGE.exec(text ?? '');
  if (!m || Number(m[1]) < 1 || Number(m[2]) < Number(m[1])) {
    throw new UsageError(`--frames needs all or A-B with 1 <= A <= B, got ${JSON.stringify(text ?? '')}`);
  }
  return { first: Number(m[1]), last: Number(m[2]) };
}

export function parseArguments(argv) {
  const [command, ...rest] = argv;
  if (command === undefined) throw new UsageError('no command given');
  if (command === '--help' || command === '-h' || command === 'help') {
    return { command: 'help' };
  }
  if (command !== 'render' && command !== 'preview') throw new UsageError(`unknown command ${JSON.stringify(command)}`);
  const options = {
    command, movie: undefined, output: undefined, frame: undefined, frames: undefined, clicks: [], browser: undefined,
    quality: 'high', scale: 1, transparent: false, serve: false, port: 0, playerDir: undefined,
  };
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
    const flag = (name) => { if (inline !== undefined) throw new UsageError(`${name} takes no value`); return true; };
    const renderOnly = (name) => { if (command !== 'render') throw new UsageError(`${name} belongs to render`); };
    const previewOnly = (name) => { if (command !== 'preview') throw new UsageError(`${name} belongs to preview`); };
    switch (arg) {
      case '-h': case '--help':
        return { command: 'help' };
      case '-o': case '--output':
        renderOnly(arg); options.output = take(arg); break;
      case '--frame':
        renderOnly(arg); options.frame = parseInteger(take(arg), '--frame', 1); break;
      case '--frames':
        renderOnly(arg); options.frames = parseFrames(take(arg)); break;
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
      case '--quality':
        renderOnly(arg); options.quality = take(arg);
        if (!QUALITIES.includes(options.quality)) throw new UsageError(`--quality needs low, medium or high, got ${JSON.stringify(options.quality)}`);
        break;
      case '--scale':
        renderOnly(arg); options.scale = parseScale(take(arg)); break;
      case '--transparent':
        renderOnly(arg); options.transparent = flag(arg); break;
      case '--browser':
        renderOnly(arg); options.browser = take(arg); break;
      case '--serve':
        previewOnly(arg); options.serve = flag(arg); break;
      case '--port':
        previewOnly(arg); options.port = parseInteger(take(arg), '--port', 0);
        if (options.port > 65535) throw new UsageError('--port must be at most 65535');
        break;
      case '--player-dir':
        previewOnly(arg); options.playerDir = take(arg); break;
      default:
        if (arg.startsWith('-') && arg !== '-') throw new UsageError(`unknown option ${arg}`);
        if (options.movie !== undefined) throw new UsageError(`unexpected argument ${JSON.stringify(arg)}`);
        options.movie = arg;
    }
  }
  if (options.movie === undefined) throw new UsageError('no movie given');
  if (command === 'preview') {
    if (options.port && !options.serve) throw new UsageError('--port needs --serve');
    return options;
  }
  if (!options.output) throw new UsageError('render needs -o OUT (.png, .gif, .apng, .webm or frame-%03d.png)');
  options.kind = outputKind(options.output);
  if (!options.kind) throw new UsageError(`-o ${options.output}: give .png, .gif, .apng, .webm or a pattern such as frame-%03d.png`);
  const animated = ANIMATED.has(options.kind);
  if (options.frame !== undefined && options.frames !== undefined) throw new UsageError('--frame and --frames exclude each other');
  if (animated && options.frame !== undefined) throw new UsageError(`--frame makes one picture; -o ${options.output} takes --frames`);
  if (!animated && options.frames !== undefined) throw new UsageError(`--frames makes several pictures: -o needs .gif, .apng, .webm or a pattern such as frame-%03d.png`);
  if (animated && options.clicks.length) throw new UsageError('--click makes one picture: -o needs .png');
  if (animated) options.frames ??= { all: true };
  else options.frame ??= 1;
  return options;
}

// The movie's bytes and header; what cannot be read is bad input.
async function readMovie(path) {
  let bytes;
  try {
    bytes = await readFile(path);
  } catch (err) {
    throw new UsageError(`cannot read ${path}: ${err.message}`);
  }
  try {
    return { bytes, header: readHeader(bytes) };
  } catch (err) {
    if (err instanceof SwfHeaderError) throw new UsageError(`${path}: ${err.message}`);
    throw err;
  }
}

// What the options ask of this movie, checked before the browser starts.
function checkAgainstMovie(options, header) {
  const frames = Math.max(1, header.frameCount);
  const { width, height } = header;
  if (options.frame > frames) throw new UsageError(`--frame ${options.frame}: ${options.movie} has ${frames} frame(s)`);
  if (options.frames) {
    const range = options.frames.all ? { first: 1, last: frames } : options.frames;
    if (range.last > frames) throw new UsageError(`--frames ${range.first}-${range.last}: ${options.movie} has ${frames} frame(s)`);
    options.range = range;
  }
  for (const [x, y] of options.clicks) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      throw new UsageError(`--click ${x},${y} is outside the stage of ${options.movie} (${width} x ${height} px)`);
    }
  }
  if (options.kind === 'webm') {
    options.ffmpeg = findOnPath('ffmpeg');
    if (!options.ffmpeg) throw new RenderError('WebM needs ffmpeg on PATH (Debian: apt-get install ffmpeg); .gif and .apng need nothing more');
  }
}

// Opens the browser and the player with the movie loaded; body gets the
// player and metadata, and the browser is closed whatever happens.
async function withMovie(options, bytes, body) {
  const browser = await launchBrowser(options.browser);
  try {
    const player = await MoviePlayer.open(browser, {
      quality: options.quality, scale: options.scale, transparent: options.transparent, stepRate: STEP_RATE,
    });
    const metadata = await player.load(bytes);
    const reportProblems = () => {
      if (player.problems.length) {
        throw new RenderError(`the player reported problems with ${options.movie}:\n${player.problems.join('\n')}`);
      }
    };
    reportProblems();
    await body(player, metadata, reportProblems);
  } finally {
    await browser.close();
  }
}

const size = (player, options) => `${Math.round(player.stage.width * options.scale)} x ${Math.round(player.stage.height * options.scale)} px`;

async function renderFrame(options, bytes) {
  await withMovie(options, bytes, async (player, metadata, reportProblems) => {
    await player.gotoFrame(options.frame);
    for (const [x, y] of options.clicks) await player.click(x, y);
    await player.settle();
    reportProblems();
    const png = await player.screenshot();
    // A click may have moved the movie on; the line names what was captured.
    const shown = options.clicks.length && metadata.numFrames > 1 ? await player.currentFrame() : options.frame;
    await writeAtomically(options.output, png);
    console.log(`${options.output}: ${size(player, options)}, frame ${shown} of ${metadata.numFrames}` +
      (options.clicks.length ? `, after ${options.clicks.length} click(s)` : ''));
  });
}

// A movie that plays through by itself and stops on its last frame (a
// title made with --no-loop) becomes an animation that plays once, when the
// frames rendered end there; any other keeps looping, as the player would
// (a chart, which stops on every slide, is stepped through forever).
function playsOnce(bytes, header, last) {
  const stops = stopFrames(bytes);
  return stops.length === 1 && stops[0] === last && last === header.frameCount;
}

async function renderFrames(options, bytes, header) {
  const { first, last } = options.range;
  const count = last - first + 1;
  await withMovie(options, bytes, async (player, metadata, reportProblems) => {
    const once = playsOnce(bytes, header, last);
    const writer = openWriter(options.kind, options.output, {
      frameRate: metadata.frameRate || 12, frameCount: count, firstFrame: first,
      transparent: options.transparent, ffmpeg: options.ffmpeg, loop: !once,
    });
    const progress = new Progress(count, options.output);
    try {
      await player.gotoFrame(first);
      for (let frame = first; frame <= last; frame++) {
        if (frame > first) await player.forward();
        reportProblems();
        const png = await player.screenshot();
        await writer.add(png);
        progress.update(frame - first + 1);
      }
      progress.end();
      await writer.finish();
    } catch (err) {
      progress.end();
      await writer.abandon();
      throw err;
    }
    const where = options.kind === 'png-sequence' ? `${framePath(options.output, first)} ... ${framePath(options.output, last)}` : options.output;
    const plays = once && (options.kind === 'gif' || options.kind === 'apng') ? ', plays once' : '';
    console.log(`${where}: ${size(player, options)}, ${count} frame(s), ${first}-${last} of ${metadata.numFrames}, at ${metadata.frameRate} fps${plays}`);
  });
}

async function preview(options) {
  let bytes;
  try {
    ({ bytes } = await readMovie(options.movie));
  } catch (err) {
    if (err instanceof UsageError) throw err;
    throw new RenderError(err.message);
  }
  if (!options.serve) {
    const { page, playerDir } = await writePreview(options.movie, bytes, options.playerDir);
    console.log(`${page}: open it in a browser to play ${options.movie} (the player is in ${playerDir})`);
    return;
  }
  const { server, url } = await servePreview(options.movie, bytes, options.port);
  console.log(`serving ${options.movie} at ${url} (Ctrl-C stops)`);
  await new Promise((resolve) => {
    const stop = () => server.close(resolve);
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
  });
}

async function render(options) {
  const { bytes, header } = await readMovie(options.movie);
  checkAgainstMovie(options, header);
  await (options.frames ? renderFrames(options, bytes, header) : renderFrame(options, bytes));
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
    if (err instanceof UsageError) {
      process.stderr.write(`swfgen ${options.command}: ${err.message}\n`);
      return 2;
    }
    // Our own failures need no stack; SWFGEN_DEBUG shows it for the rest.
    const detail = err instanceof RenderError || !process.env.SWFGEN_DEBUG ? err.message : err.stack;
    process.stderr.write(`swfgen ${options.command}: ${detail}\n`);
    return 1;
  }
}

process.exitCode = await main(process.argv.slice(2));
