// The command line of render and preview: one table of options, read as
// the swfgen command line reads its own:
//   -o FILE, -oFILE, -o=FILE, --output FILE and --output=FILE mean the same;
//   a repeated option takes its last value (--click adds its points);
//   -- ends the options; a lone - is standard input (a movie) or output (-o);
//   a misspelt option is answered with the closest one there is.
import { OutputError } from './output.mjs';
import { QUALITIES } from './player.mjs';

// Bad usage, a movie that cannot be read or a warning under --strict.
export class UsageError extends Error {}

// Lines of 73 columns at most: the man page shows it indented by 7.
export const USAGE = `usage:
  swfgen render MOVIE.swf... -o OUT [--frame N | --frames all|A-B]
                [--quality low|medium|high] [--scale N] [--transparent]
                [--format F] [--name NAME] [--slide-seconds N]
                [--no-loop] [-j N] [-n | --force] [--strict]
                [--player native|ruffle [--click X,Y ...]
                [--browser PATH]]
  swfgen render --job-file FILE [-j N] [--browser PATH]
      Draws each MOVIE.swf (FWS or CWS; - reads one from standard
      input) in process, from the shapes and texts the movie holds, and
      saves what the stage shows. --player ruffle plays it in headless
      Chromium with Ruffle instead (for --click, and for movies the
      drawing refuses). OUT is:
        OUT.png            one frame
        OUT.gif, OUT.apng  an animation of the frames (all by default)
        OUT.webp           the same, lossless
        OUT.webm           the same as video (needs ffmpeg on PATH)
        frame-%03d.png     one PNG per frame, numbered by frame
        -                  standard output, in the format --format names
      In OUT, %n stands for the movie's name without .swf; several
      movies need it (-o out/%n.png), and are rendered -j N at a time.
      -o OUT          what to write, as above (or --output OUT)
      --frame N       show frame N (1-based; default: the frame the
                      movie stops on, else its last)
      --frames A-B    the frames A to B (or all) for an animation or PNG
                      series, each as playing (or stepping) shows it
      --slide-seconds N
                      how long an animation shows each slide of a slide
                      show (a movie that waits on its first frame for a
                      click, as a chart does; default 2)
      --no-loop       an animation plays once (default: as the movie:
                      once when it stops on its last frame)
      --quality Q     low (flat, exact edges), medium or high (smoothed;
                      the default)
      --scale N       N device pixels per stage pixel (default 1; up to
                      8)
      --transparent   no stage background: transparent pixels in PNG,
                      APNG, WebP, GIF and WebM
      --format F      png, gif, apng, webp or webm, whatever OUT ends in
                      (default for -o -: png)
      --name NAME     what messages call the movie, and %n stands for
                      (default: its file name; for - standard input)
      -j, --jobs N    movies rendered at once (default: every core; with
                      --player ruffle half the cores, up to 4)
      --player P      native (the default) or ruffle
      --click X,Y     (ruffle) after that, click at stage pixel (X, Y);
                      several clicks run in order; the line printed
                      names the frame then shown
      --job-file FILE (ruffle) one render a line, each a JSON array of
                      its arguments (["a.swf", "-o", "a.png", "--frame",
                      "2"]); - reads them from standard input
      --browser PATH  (ruffle) the Chromium to use (default:
                      $SWFGEN_BROWSER, else chromium on PATH)
  swfgen preview MOVIE.swf [--serve [--port N] | --publish DIR |
                 --player-dir DIR] [-n | --force] [--strict]
      Writes MOVIE.html next to the movie; it plays offline. Ruffle's
      files come from one shared player folder: the installed one, else
      one in the user's cache (~/.cache/swfgen), or DIR (made when it is
      not one yet).
      --serve          serve the page on http://127.0.0.1 instead, until
                       interrupted
      --port N         the port for --serve (default: any free port)
      --publish DIR    write MOVIE.html and its own player folder,
                       ruffle/, into DIR (made when missing), to upload
                       as they are
      --player-dir DIR the player folder to use, referred to relatively
  For both:
      -n, --no-clobber  keep an existing file: refuse to write over it
      --force           replace a read-only or hard-linked file
      --strict          warnings are errors: exit 2 and nothing written
  Exit codes: 0 done; 1 a render failed or a file could not be written;
  2 bad usage, a movie that cannot be read or a warning under --strict.
  With several movies the others are still rendered, and the exit code
  is the highest.
`;

export const FORMATS = ['png', 'gif', 'apng', 'webm'];

const POINT = /^(-?\d+),(-?\d+)$/;
const RANGE = /^(\d+)-(\d+)$/;

export function parseInteger(text, what, min, max = Number.MAX_SAFE_INTEGER) {
  if (!/^-?\d+$/.test(text)) throw new UsageError(`${what} needs an integer, got ${JSON.stringify(text)}`);
  const n = Number(text);
  if (n < min) throw new UsageError(`${what} must be at least ${min}`);
  if (n > max) throw new UsageError(`${what} must be at most ${max}`);
  return n;
}

// A whole or decimal number of seconds above 0, at most an hour.
function parseSeconds(text, what) {
  const n = Number(text);
  if (!/^\d+(\.\d+)?$/.test(text) || !(n > 0 && n <= 3600)) {
    throw new UsageError(`${what} needs seconds above 0 and up to 3600, got ${JSON.stringify(text)}`);
  }
  return n;
}

function parseScale(text) {
  const n = Number(text);
  if (!/^\d+(\.\d+)?$/.test(text) || !(n > 0 && n <= 8)) {
    throw new UsageError(`--scale needs a number above 0 and up to 8, got ${JSON.stringify(text)}`);
  }
  return n;
}

// --frames all or A-B, as given; checked against the movie later.
function parseFrames(text) {
  if (text === 'all') return { all: true };
  const m = RANGE.exec(text);
  if (!m || Number(m[1]) < 1 || Number(m[2]) < Number(m[1])) {
    throw new UsageError(`--frames needs all or A-B with 1 <= A <= B, got ${JSON.stringify(text)}`);
  }
  return { first: Number(m[1]), last: Number(m[2]) };
}

function parsePoint(text) {
  const m = POINT.exec(text);
  if (!m) throw new UsageError(`--click needs X,Y in stage pixels, got ${JSON.stringify(text)}`);
  return [Number(m[1]), Number(m[2])];
}

const oneOf = (name, list, text) => {
  if (!list.includes(text)) throw new UsageError(`${name} needs ${list.slice(0, -1).join(', ')} or ${list.at(-1)}, got ${JSON.stringify(text)}`);
  return text;
};

const RENDER = ['render'];
const PREVIEW = ['preview'];
const BOTH = ['render', 'preview'];

// Each option: its names, the commands it belongs to, and set(options,
// value), value absent for a flag.
const OPTIONS = [
  { names: ['-o', '--output'], commands: RENDER, set: (o, v) => { o.output = v; } },
  { names: ['--format'], commands: RENDER, set: (o, v) => { o.format = oneOf('--format', FORMATS, v); } },
  { names: ['--name'], commands: RENDER, set: (o, v) => { o.name = v; } },
  { names: ['--frame'], commands: RENDER, set: (o, v) => { o.frame = parseInteger(v, '--frame', 1); } },
  { names: ['--frames'], commands: RENDER, set: (o, v) => { o.frames = parseFrames(v); } },
  { names: ['--slide-seconds'], commands: RENDER, set: (o, v) => { o.slideSeconds = parseSeconds(v, '--slide-seconds'); } },
  { names: ['--click'], commands: RENDER, points: true, set: (o, v) => { o.clicks.push(parsePoint(v)); } },
  { names: ['--quality'], commands: RENDER, set: (o, v) => { o.quality = oneOf('--quality', QUALITIES, v); } },
  { names: ['--scale'], commands: RENDER, set: (o, v) => { o.scale = parseScale(v); } },
  { names: ['--transparent'], commands: RENDER, flag: true, set: (o) => { o.transparent = true; } },
  { names: ['-j', '--jobs'], commands: RENDER, set: (o, v) => { o.jobs = parseInteger(v, '-j', 1, 256); } },
  { names: ['--job-file'], commands: RENDER, set: (o, v) => { o.jobFile = v; } },
  { names: ['--browser'], commands: RENDER, set: (o, v) => { o.browser = v; } },
  { names: ['--serve'], commands: PREVIEW, flag: true, set: (o) => { o.serve = true; } },
  { names: ['--port'], commands: PREVIEW, set: (o, v) => { o.port = parseInteger(v, '--port', 0, 65535); } },
  { names: ['--player-dir'], commands: PREVIEW, set: (o, v) => { o.playerDir = v; } },
  { names: ['--publish'], commands: PREVIEW, set: (o, v) => { o.publish = v; } },
  { names: ['-n', '--no-clobber'], commands: BOTH, flag: true, set: (o) => { o.noClobber = true; } },
  { names: ['--force'], commands: BOTH, flag: true, set: (o) => { o.force = true; } },
  { names: ['--strict'], commands: BOTH, flag: true, set: (o) => { o.strict = true; } },
  { names: ['-h', '--help'], commands: BOTH, flag: true, set: (o) => { o.help = true; } },
];

const BY_NAME = new Map(OPTIONS.flatMap((option) => option.names.map((name) => [name, option])));

// The edits (insertions, deletions, substitutions, swaps of neighbours)
// that turn a into b.
function editDistance(a, b) {
  const d = Array.from({ length: a.length + 1 }, (_, i) => [i, ...Array(b.length).fill(0)]);
  for (let j = 1; j <= b.length; j++) d[0][j] = j;
  for (let i = 1; i <= a.length; i++) {
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.length][b.length];
}

// The known word that word most likely misspells: the one that starts with
// it, or the nearest within two edits (one for short words); nothing when
// none or several are as near.
export function closest(word, known) {
  const starting = known.filter((k) => k.startsWith(word));
  if (starting.length === 1 && word.length > 3) return starting[0];
  const allowed = word.length <= 4 ? 1 : 2;
  let best = null, bestDistance = allowed + 1, tie = false;
  for (const k of known) {
    const distance = editDistance(word, k);
    if (distance < bestDistance) [best, bestDistance, tie] = [k, distance, false];
    else if (distance === bestDistance) tie = true;
  }
  return best && !tie ? best : null;
}

function unknownOption(name, command) {
  const known = OPTIONS.filter((o) => o.commands.includes(command)).flatMap((o) => o.names);
  const guess = closest(name, known.filter((k) => k.startsWith('--') === name.startsWith('--')));
  return new UsageError(`unknown option ${name}` + (guess ? ` (did you mean ${guess}?)` : ''));
}

// One token as an option: its name and the value given with it (-oFILE,
// -o=FILE, --output=FILE), if any.
function splitOption(arg) {
  if (arg.startsWith('--')) {
    const eq = arg.indexOf('=');
    return eq > 0 ? [arg.slice(0, eq), arg.slice(eq + 1)] : [arg, undefined];
  }
  const rest = arg.slice(2);
  return [arg.slice(0, 2), rest === '' ? undefined : rest.startsWith('=') ? rest.slice(1) : rest];
}

const defaults = (command) => ({
  command, movies: [], output: undefined, format: undefined, name: undefined, frame: undefined, frames: undefined, slideSeconds: undefined, clicks: [],
  quality: 'high', scale: 1, transparent: false, jobs: undefined, jobFile: undefined, browser: undefined,
  serve: false, port: 0, playerDir: undefined, publish: undefined,
  noClobber: false, force: false, strict: false, help: false,
});

// The options of `command args...`, each checked on its own; what they
// ask of each other is checked by checkRender and checkPreview.
export function readOptions(command, args) {
  const options = defaults(command);
  let onlyArguments = false;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (onlyArguments || arg === '-' || !arg.startsWith('-')) {
      options.movies.push(arg);
      continue;
    }
    if (arg === '--') {
      onlyArguments = true;
      continue;
    }
    const [name, inline] = splitOption(arg);
    const option = BY_NAME.get(name);
    if (!option) throw unknownOption(name, command);
    if (!option.commands.includes(command)) throw new UsageError(`${name} belongs to ${option.commands[0]}`);
    if (option.flag) {
      if (inline !== undefined) throw new UsageError(`${name} takes no value`);
      option.set(options);
      continue;
    }
    const value = inline ?? args[++i];
    if (value === undefined || value === '') throw new UsageError(`${name} needs a value`);
    option.set(options, value);
    // --click X,Y X,Y ...: further points follow until the next option.
    while (option.points && inline === undefined && i + 1 < args.length && POINT.test(args[i + 1])) option.set(options, args[++i]);
  }
  return options;
}

// A render that failed in the browser or its writers.
export class RenderError extends Error {}

// The exit code of a failure: 2 for bad usage, a movie that cannot be read
// and a warning under --strict; 1 for the rest (a failed render, a file that
// cannot be written).
export const exitCodeOf = (err) => (err instanceof UsageError ? 2 : 1);

// A failure's message: our own failures need no stack; SWFGEN_DEBUG shows
// it for the rest.
export function messageOf(err) {
  const ours = err instanceof UsageError || err instanceof RenderError || err instanceof OutputError;
  return ours || !process.env.SWFGEN_DEBUG ? err.message : err.stack;
}
