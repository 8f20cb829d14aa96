#!/usr/bin/env node
// swfgen render / preview: plays movies with Ruffle in headless Chromium and
// saves frames as images, or writes a page that plays one for people.
// Every message is one line on stderr, "swfgen COMMAND: ..."; only a
// command line that names no command gets the usage. Exit codes: see USAGE.
import { UsageError, USAGE, closest, exitCodeOf, messageOf, readOptions } from './options.mjs';
import { readMovie, render } from './render.mjs';
import { shownPath } from './shown-path.mjs';

const COMMANDS = ['render', 'preview'];

const noStandardInput = () => {
  throw new UsageError('preview names its page after the movie: give a file, not -');
};

async function preview(options) {
  const [movie, ...extra] = options.movies;
  if (movie === undefined) throw new UsageError('no movie given');
  if (extra.length) throw new UsageError(`preview takes one movie, got also ${JSON.stringify(extra[0])}`);
  if (options.port && !options.serve) throw new UsageError('--port needs --serve');
  const places = ['--serve', '--publish', '--player-dir'].filter((_, i) => [options.serve, options.publish, options.playerDir][i]);
  if (places.length > 1) throw new UsageError(`${places[0]} and ${places[1]} exclude each other`);
  if (options.noClobber && options.force) throw new UsageError('-n and --force exclude each other');
  const { bytes } = await readMovie(movie, noStandardInput);
  // Lazily: the page's modules need Ruffle's package, usage errors do not.
  const { servePreview, writePreview } = await import('./preview.mjs');
  if (!options.serve) {
    const policy = { force: options.force, noClobber: options.noClobber };
    const { page, playerDir } = await writePreview(movie, bytes, { publish: options.publish, playerDir: options.playerDir, policy });
    const where = options.publish ? `, with its player in ${shownPath(playerDir)}: upload ${shownPath(options.publish)} as it is`
      : ` (the player is in ${shownPath(playerDir)})`;
    console.log(`${shownPath(page)}: open it in a browser to play ${shownPath(movie)}${where}`);
    return 0;
  }
  const { server, url } = await servePreview(movie, bytes, options.port);
  console.log(`serving ${shownPath(movie)} at ${url} (Ctrl-C stops)`);
  await new Promise((resolve) => {
    const stop = () => server.close(resolve);
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
  });
  return 0;
}

export async function main(argv) {
  const [command, ...rest] = argv;
  if (command === undefined) {
    process.stderr.write(`swfgen: no command given\n${USAGE}`);
    return 2;
  }
  if (command === '--help' || command === '-h' || command === 'help') {
    process.stdout.write(USAGE);
    return 0;
  }
  if (!COMMANDS.includes(command)) {
    const guess = closest(command, COMMANDS);
    process.stderr.write(`swfgen: unknown command ${JSON.stringify(command)}${guess ? ` (did you mean ${guess}?)` : ''}\n`);
    return 2;
  }
  try {
    const options = readOptions(command, rest);
    if (options.help) {
      process.stdout.write(USAGE);
      return 0;
    }
    return await (command === 'render' ? render(options) : preview(options));
  } catch (err) {
    process.stderr.write(`swfgen ${command}: ${messageOf(err)}\n`);
    return exitCodeOf(err);
  }
}

process.exitCode = await main(process.argv.slice(2));
