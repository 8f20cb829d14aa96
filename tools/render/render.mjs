// swfgen render: the jobs a command line asks for (one a movie), each
// checked against its movie and its outputs before the browser starts, then
// rendered by one browser, -j pages at a time. A job that fails is reported
// with its movie; the others are still rendered.
import { availableParallelism } from 'node:os';
import { basename, extname, resolve } from 'node:path';
import { ANIMATED, Progress, findOnPath, framePath, gifDelays, openWriter, outputKind } from './animation.mjs';
import { OutputSet, STANDARD_OUTPUT } from './output.mjs';
import { JOB_FILE_INPUT, MOVIE_INPUT, readInput } from './input.mjs';
import { MoviePlayer } from './player.mjs';
import { RenderError, UsageError, exitCodeOf, messageOf, readOptions } from './options.mjs';
import { shownPath } from './shown-path.mjs';
import { SwfHeaderError, readHeader, stagePixels, stopFrames } from './swf-header.mjs';

// Ticks of the player while stepping, per second: a frame chosen from the
// menu is drawn within a display frame instead of within a movie frame.
const STEP_RATE = 240;
// Pages at once by default. The browser's one GPU process draws the WebGL
// of every page, and it and the browser process need cores of their own:
// beyond four pages a batch gains little.
const DEFAULT_JOBS = Math.max(1, Math.min(4, Math.floor(availableParallelism() / 2)));

// What messages call a job's movie: --name, or its path.
const label = (job) => shownPath(job.name ?? (job.movie === '-' ? 'standard input' : job.movie));
const outputLabel = (output) => (output === STANDARD_OUTPUT ? 'standard output' : shownPath(output));
// What %n stands for in -o.
const movieName = (movie, name) => (name !== undefined ? basename(name, extname(name)) : movie === '-' ? 'stdin' : basename(movie, extname(movie)));

// The jobs of one render command line (or job-file line), checked for what
// the options ask of each other.
export function jobsOf(options) {
  const { movies, output, frame, frames, clicks, name } = options;
  if (movies.length === 0) throw new UsageError('no movie given');
  if (name !== undefined && movies.length > 1) throw new UsageError('--name names one movie: give it once for each');
  if (movies.filter((m) => m === '-').length > 1) throw new UsageError('standard input holds one movie: give - once');
  if (!output) throw new UsageError('render needs -o OUT (.png, .gif, .apng, .webm, frame-%03d.png or -)');
  if (movies.length > 1 && !output.includes('%n')) {
    throw new UsageError(`several movies need %n in -o, which stands for each movie's name (-o out/%n.png)`);
  }
  if (options.noClobber && options.force) throw new UsageError('-n and --force exclude each other');
  const kind = outputKind(output, options.format ?? (output === STANDARD_OUTPUT ? 'png' : undefined));
  if (!kind) throw new UsageError(`-o ${shownPath(output)}: give .png, .gif, .apng, .webm, a pattern such as frame-%03d.png, or --format`);
  const animated = ANIMATED.has(kind);
  if (frame !== undefined && frames !== undefined) throw new UsageError('--frame and --frames exclude each other');
  if (animated && frame !== undefined) throw new UsageError(`--frame makes one picture; -o ${shownPath(output)} takes --frames`);
  if (!animated && frames !== undefined) {
    throw new UsageError('--frames makes several pictures: -o needs .gif, .apng, .webm or a pattern such as frame-%03d.png ' +
      '(with -o -: --format gif, apng or webm)');
  }
  if (animated && clicks.length) throw new UsageError('--click makes one picture: -o needs .png');
  if (!animated && options.slideSeconds !== undefined) throw new UsageError('--slide-seconds times an animation: -o needs .gif, .apng or .webm');
  const shared = {
    kind, clicks, quality: options.quality, scale: options.scale, transparent: options.transparent,
    slideSeconds: options.slideSeconds,
    force: options.force, noClobber: options.noClobber, strict: options.strict,
    frame: animated ? undefined : frame ?? 1, frames: animated ? frames ?? { all: true } : undefined,
  };
  return movies.map((movie) => ({ ...shared, movie, name, output: output.replaceAll('%n', movieName(movie, name)) }));
}

// Two jobs that would write one file, or both to standard output, are
// refused before any work.
function checkDistinctOutputs(jobs) {
  const writers = new Map();
  for (const job of jobs) {
    if (job.error) continue;
    const key = job.output === STANDARD_OUTPUT ? job.output : resolve(job.output);
    const other = writers.get(key);
    if (other) throw new UsageError(`${label(other)} and ${label(job)} would both write ${outputLabel(job.output)}`);
    writers.set(key, job);
  }
}

// The movie's bytes and header; what cannot be read is bad input.
// standardInput(kind, name) gives the bytes of standard input, for the
// movie -; name is what messages call it.
export async function readMovie(movie, standardInput, name = movie === '-' ? 'standard input' : movie) {
  const bytes = movie === '-' ? await standardInput(MOVIE_INPUT, name) : await readInput(movie, MOVIE_INPUT, name);
  try {
    return { bytes, header: readHeader(bytes) };
  } catch (err) {
    if (err instanceof SwfHeaderError) throw new UsageError(`${shownPath(name)}: ${err.message}`);
    throw err;
  }
}

// Slides show this long in an animation unless --slide-seconds says.
const SLIDE_SECONDS = 2;

// A movie that waits on its first frame for a click and has frames after
// it: a slide show, whose frames a viewer steps through (a chart).
const isSlideShow = (bytes, header) => header.frameCount > 1 && stopFrames(bytes)[0] === 1;

// What the options ask of this movie, checked before the browser starts;
// returns the warnings, things written otherwise than asked.
function checkAgainstMovie(job, header, bytes) {
  const frames = Math.max(1, header.frameCount);
  const { width, height } = header;
  const movie = label(job);
  // A stage without width or height has no pixel to draw: a PNG of it
  // would be a made-up 1 x 1 px.
  if (!(width > 0 && height > 0)) {
    throw new UsageError(`${movie} has a stage of ${width} x ${height} px, and a picture needs at least 1 px each way ` +
      '(the movie itself, its SVG or its page can be written)');
  }
  if (job.frame > frames) throw new UsageError(`--frame ${job.frame}: ${movie} has ${frames} frame(s)`);
  for (const [x, y] of job.clicks) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      throw new UsageError(`--click ${x},${y} is outside the stage of ${movie} (${width} x ${height} px)`);
    }
  }
  const warnings = [];
  if (job.frames) {
    const range = job.frames.all ? { first: 1, last: frames } : job.frames;
    if (range.last > frames) throw new UsageError(`--frames ${range.first}-${range.last}: ${movie} has ${frames} frame(s)`);
    job.range = range;
    if (job.kind !== 'png-sequence' && isSlideShow(bytes, header)) {
      job.frameDelay = Math.round((job.slideSeconds ?? SLIDE_SECONDS) * 1000);
    } else if (job.slideSeconds !== undefined) {
      warnings.push(`--slide-seconds: ${movie} is no slide show (it does not wait on its first frame), so its frames keep ` +
        'its frame rate');
    }
    if (!header.frameRate && !job.frameDelay) warnings.push(`${movie} has a frame rate of 0: ${outputLabel(job.output)} plays at 12 fps`);
  }
  const frameRate = header.frameRate || 12;
  if (job.kind === 'gif' && gifDelays(job.range.last - job.range.first + 1, frameRate, job.frameDelay).some((d) => d < 20)) {
    warnings.push(`${outputLabel(job.output)}: players show a GIF's delays under 0.02 s as 0.1 s, so ${movie}'s ${frameRate} fps ` +
      'plays slower there (.apng or .webm keep it)');
  }
  if (job.kind === 'webm') {
    job.ffmpeg = findOnPath('ffmpeg');
    if (!job.ffmpeg) throw new RenderError('WebM needs ffmpeg on PATH (Debian: apt-get install ffmpeg); .gif and .apng need nothing more');
    const stage = stagePixels(header);
    const [w, h] = [stage.width, stage.height].map((n) => Math.round(n * job.scale));
    if (w % 2 || h % 2) {
      warnings.push(`${outputLabel(job.output)}: VP9 takes even sizes only, so the ${w} x ${h} px stage is padded to ` +
        `${w + (w % 2)} x ${h + (h % 2)} px with ${job.transparent ? 'transparent' : 'black'} pixels`);
    }
  }
  return warnings;
}

// The files a job writes.
function targetsOf(job) {
  if (job.kind !== 'png-sequence') return [job.output];
  const { first, last } = job.range;
  return Array.from({ length: last - first + 1 }, (_, i) => framePath(job.output, first + i));
}

// Reads the job's movie and checks it and the job's files; warnings are
// said, or under --strict refused.
async function prepare(job, standardInput, say) {
  const { bytes, header } = await readMovie(job.movie, standardInput, label(job));
  const warnings = checkAgainstMovie(job, header, bytes);
  if (warnings.length && job.strict) throw new UsageError(`${warnings.join('; ')}; --strict makes that an error`);
  for (const warning of warnings) say(process.stderr, `swfgen render: warning: ${warning}`);
  const outputs = new OutputSet(job);
  for (const path of targetsOf(job)) await outputs.check(path);
  return { bytes, header, outputs };
}

// The player's errors fail the job; its warnings are said (each once), or
// under --strict refused.
function reportProblems(player, job, say) {
  if (player.problems.length) {
    throw new RenderError(`the player reported problems with ${label(job)}:\n${player.problems.join('\n')}`);
  }
  if (!player.warnings.length) return;
  const warnings = player.warnings.splice(0);
  if (job.strict) throw new UsageError(`the player warned about ${label(job)}: ${warnings.join('; ')}; --strict makes that an error`);
  for (const warning of warnings) say(process.stderr, `swfgen render: warning: ${label(job)}: ${warning}`);
}

const sizeOf = (player, job) => `${Math.round(player.stage.width * job.scale)} x ${Math.round(player.stage.height * job.scale)} px`;

async function renderFrame(job, player, { outputs }, metadata, say) {
  await player.gotoFrame(job.frame);
  for (const [x, y] of job.clicks) await player.click(x, y);
  // A movie of one frame, not clicked, shows what load() waited for.
  if (metadata.numFrames > 1 || job.clicks.length) await player.settle();
  reportProblems(player, job, say);
  const png = await player.screenshot();
  // A click may have moved the movie on; the line names what was captured.
  const shown = job.clicks.length && metadata.numFrames > 1 ? await player.currentFrame() : job.frame;
  await outputs.write(job.output, png);
  await outputs.commit();
  return `${outputLabel(job.output)}: ${sizeOf(player, job)}, frame ${shown} of ${metadata.numFrames}` +
    (job.clicks.length ? `, after ${job.clicks.length} click(s)` : '');
}

// A movie that plays through by itself and stops on its last frame (a
// title made with --no-loop) becomes an animation that plays once, when the
// frames rendered end there; any other keeps looping, as the player would
// (a chart, which stops on every slide, is stepped through forever).
function playsOnce(bytes, header, last) {
  const stops = stopFrames(bytes);
  return stops.length === 1 && stops[0] === last && last === header.frameCount;
}

async function renderFrames(job, player, { bytes, header, outputs }, metadata, showProgress, say) {
  const { first, last } = job.range;
  const count = last - first + 1;
  const once = playsOnce(bytes, header, last);
  const writer = await openWriter(job.kind, job.output, outputs, {
    frameRate: metadata.frameRate || 12, frameCount: count, firstFrame: first, frameDelay: job.frameDelay,
    transparent: job.transparent, ffmpeg: job.ffmpeg, loop: !once,
  });
  const progress = new Progress(showProgress ? count : 0, outputLabel(job.output));
  try {
    await player.gotoFrame(first);
    for (let frame = first; frame <= last; frame++) {
      if (frame > first) await player.forward();
      reportProblems(player, job, say);
      await writer.add(await player.screenshot());
      if (showProgress) progress.update(frame - first + 1);
    }
    progress.end();
    await writer.finish();
  } catch (err) {
    progress.end();
    await writer.abandon();
    throw err;
  }
  await outputs.commit();
  const where = job.kind === 'png-sequence' ? `${outputLabel(framePath(job.output, first))} ... ${outputLabel(framePath(job.output, last))}` : outputLabel(job.output);
  const plays = once && (job.kind === 'gif' || job.kind === 'apng') ? ', plays once' : '';
  const pace = job.frameDelay ? `each slide for ${job.frameDelay / 1000} s` : `at ${metadata.frameRate} fps`;
  return `${where}: ${sizeOf(player, job)}, ${count} frame(s), ${first}-${last} of ${metadata.numFrames}, ${pace}${plays}`;
}

async function renderJob(job, player, prepared, showProgress, say) {
  try {
    const metadata = await player.load(prepared.bytes);
    reportProblems(player, job, say);
    return await (job.range ? renderFrames(job, player, prepared, metadata, showProgress, say) : renderFrame(job, player, prepared, metadata, say));
  } catch (err) {
    await prepared.outputs.discard();
    throw err;
  }
}

// The player's settings that a page is opened with; jobs that share them
// share a page.
const settingsOf = (job) => ({ quality: job.quality, scale: job.scale, transparent: job.transparent, stepRate: STEP_RATE });
const sameSettings = (a, b) => a.quality === b.quality && a.scale === b.scale && a.transparent === b.transparent;

// Renders the prepared jobs with one browser and up to parallel pages;
// each job's outcome goes to done(job, error, line).
async function renderAll(items, { parallel, browser: browserPath, say, done }) {
  const { launchBrowser } = await import('./browser.mjs');
  const browser = await launchBrowser(browserPath);
  const showProgress = items.length === 1;
  let next = 0;
  const worker = async () => {
    let player = null;
    const closePlayer = async () => {
      await player?.close().catch(() => {});
      player = null;
    };
    while (next < items.length) {
      const { job, prepared } = items[next++];
      try {
        if (player && !sameSettings(player.options, job)) await closePlayer();
        player ??= await MoviePlayer.open(browser, settingsOf(job));
        const line = await renderJob(job, player, prepared, showProgress, say);
        say(job.output === STANDARD_OUTPUT ? process.stderr : process.stdout, line);
        done(job, null);
      } catch (err) {
        // A page that failed may be in any state: the next job gets a new one.
        await closePlayer();
        done(job, err);
      }
    }
    await closePlayer();
  };
  try {
    await Promise.all(Array.from({ length: Math.min(parallel, items.length) }, worker));
  } finally {
    await browser.close();
  }
}

// The jobs of a job file: one render a line, each a JSON array of the
// arguments of one render command. A line that is wrong is a failed job.
async function jobsFromFile(path, standardInput) {
  const text = (path === '-' ? await standardInput(JOB_FILE_INPUT) : await readInput(path, JOB_FILE_INPUT)).toString('utf8');
  const jobs = [];
  text.split(/\r?\n/).forEach((line, index) => {
    if (!line.trim()) return;
    const where = `${shownPath(path)}:${index + 1}`;
    try {
      let args;
      try {
        args = JSON.parse(line);
      } catch {
        throw new UsageError('not JSON');
      }
      if (!Array.isArray(args) || !args.every((a) => typeof a === 'string')) throw new UsageError('not a JSON array of strings');
      const options = readOptions('render', args);
      if (options.jobFile || options.jobs || options.browser || options.help) {
        throw new UsageError('-j, --browser, --job-file and --help belong on the command line');
      }
      if (path === '-' && options.movies.includes('-')) throw new UsageError('standard input holds the job file, not a movie');
      jobs.push(...jobsOf(options).map((job) => ({ ...job, where })));
    } catch (err) {
      jobs.push({ where, movie: where, error: err });
    }
  });
  return jobs;
}

// Runs `swfgen render` with the options read; returns the exit code.
export async function render(options) {
  if (options.jobFile && (options.movies.length || options.output)) {
    throw new UsageError('--job-file gives every job its movie and -o: give neither on the command line');
  }
  // Standard input holds the job file or one movie.
  let input;
  const standardInput = (kind, name) => (input ??= readInput('-', kind, name));
  const jobs = options.jobFile ? await jobsFromFile(options.jobFile, standardInput) : jobsOf(options);
  checkDistinctOutputs(jobs);

  const progress = new Progress(jobs.length > 1 ? jobs.length : 0, 'rendered');
  const say = (stream, line) => progress.say(stream, line);
  let failed = 0, code = 0, finished = 0;
  const done = (job, err) => {
    progress.update(++finished);
    if (!err) return;
    failed++;
    code = Math.max(code, exitCodeOf(err));
    say(process.stderr, `swfgen render: ${job.where ? `${job.where}: ` : ''}${messageOf(err)}`);
  };

  const ready = [];
  for (const job of jobs) {
    try {
      if (job.error) throw job.error;
      ready.push({ job, prepared: await prepare(job, standardInput, say) });
    } catch (err) {
      done(job, err);
    }
  }
  if (ready.length) await renderAll(ready, { parallel: options.jobs ?? DEFAULT_JOBS, browser: options.browser, say, done });
  progress.end();
  if (failed && jobs.length > 1) process.stderr.write(`swfgen render: ${failed} of ${jobs.length} movies failed\n`);
  return code;
}
