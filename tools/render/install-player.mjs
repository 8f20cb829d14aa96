#!/usr/bin/env node
// Writes the shared player folder that previews use: install-player.mjs DIR.
// The install step runs it once for the installed tree.
import { writePlayerFolder } from './preview.mjs';

const [dir] = process.argv.slice(2);
if (!dir) {
  process.stderr.write('usage: install-player.mjs DIR\n');
  process.exitCode = 2;
} else {
  await writePlayerFolder(dir);
}
