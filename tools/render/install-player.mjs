#!/usr/bin/env node
// Writes the shared player folder that previews use: install-player.mjs DIR.
// The install step runs it once for the installed tree, which it writes
// into as cmake's own copies do; what people run writes through swfgen.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { playerFiles } from './preview.mjs';

const [dir] = process.argv.slice(2);
if (!dir) {
  process.stderr.write('usage: install-player.mjs DIR\n');
  process.exitCode = 2;
} else {
  mkdirSync(dir, { recursive: true });
  for (const [name, contents] of await playerFiles()) writeFileSync(join(dir, name), await contents());
}
