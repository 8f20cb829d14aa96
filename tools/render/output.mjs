// Every file that render and preview write goes through here: a PNG, GIF,
// APNG or WebM, a numbered PNG series, a preview page and the files of its
// player folder. The C++ command line keeps the same rules, in the same
// words.
//
// The target "-" is standard output, for one picture or animation. It is
// refused when it is a terminal:
//   cannot write standard output: it is a terminal (redirect it to a file or a pipe)
//
// Every other target is checked before any work (the movie read, the
// browser started); a symbolic link is followed to the file it names, which
// need not exist yet. A refusal is one line, "cannot write PATH: REASON",
// with PATH as it was given (DIR is the folder of the file a link names):
//   the folder DIR does not exist
//   DIR is not a folder
//   it is a folder
//   it is not a regular file (-o - writes to standard output)
//   it exists (-n/--no-clobber keeps it)
//   it is read-only (--force replaces it)
// A file is read-only when we may not write it (access W_OK); root, which
// may write any file, counts as such a file that grants writing to no one
// (no w in its mode). --force replaces it, keeping its mode, as the movie
// commands keep the mode of a file they replace.
//
// Writing: each file goes to a temporary .NAME.XXXXXX in its target's
// folder, created exclusively with the target's mode (a new file: 0666 less
// the umask), written, synced and closed. Only once every file of the
// command is written are the temporaries renamed over their targets, one
// after another, and then each folder is synced once. With -n/--no-clobber
// a temporary is linked to its target's name instead of renamed over it,
// so that a file made there meanwhile is still kept.
//
// A failure after the check is "cannot write PATH: REASON" too, REASON in
// the system's words (libuv's strerror text: "no space left on device"),
// and for a temporary that its folder refuses, "permission denied (the
// folder DIR)". No message ever names a temporary. On a failure every
// temporary is removed and every target is as it was; only a failure among
// the renames leaves the targets before it replaced.
//
// Exit code of a refusal or failure: 1, as for a render that fails.
import { randomBytes } from 'node:crypto';
import { constants } from 'node:fs';
import { access, link, lstat, open, readlink, rename, stat, unlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, isAbsolute, join } from 'node:path';
import { shownPath } from './shown-path.mjs';

export class OutputError extends Error {}

export const STANDARD_OUTPUT = '-';

const refusal = (path, reason) => new OutputError(`cannot write ${shownPath(path)}: ${shownPath(reason)}`);

// The system's words for a failed call: libuv's "CODE: text, call 'path'"
// without the code, the call and the path (which may be a temporary's).
export function systemReason(err) {
  const m = /^[A-Z0-9_]+: ([^,]*)/.exec(err?.message ?? '');
  return m ? m[1] : err?.code ?? String(err);
}

// As the kernel resolves paths: a longer chain of links is an error.
const MAX_LINKS = 40;

// The file at the end of path's links and its lstat (null when nothing is
// there yet).
async function followLinks(path, given) {
  for (let links = 0; ; links++) {
    let info;
    try {
      info = await lstat(path);
    } catch (err) {
      if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return { file: path, info: null };
      throw refusal(given, systemReason(err));
    }
    if (!info.isSymbolicLink()) return { file: path, info };
    if (links === MAX_LINKS) throw refusal(given, 'too many levels of symbolic links');
    const next = await readlink(path);
    path = isAbsolute(next) ? next : join(dirname(path), next);
  }
}

async function isReadOnly(file, info) {
  if (process.getuid?.() === 0) return (info.mode & 0o222) === 0;
  try {
    await access(file, constants.W_OK);
    return false;
  } catch {
    return true;
  }
}

// A name beside the target that no other writer picks at the same time.
const temporaryName = (file) => join(dirname(file), `.${basename(file)}.${randomBytes(6).toString('base64url').slice(0, 6)}`);

async function removeQuietly(path) {
  try {
    await unlink(path);
  } catch {
    // already gone
  }
}

// The files of one command, written together: check() each target before
// any work, then write() or reserve() each, then commit() them all, or
// discard() on a failure.
export class OutputSet {
  #targets = new Map();

  // policy: force (replace read-only files), noClobber (keep existing ones).
  constructor({ force = false, noClobber = false } = {}) {
    this.force = force;
    this.noClobber = noClobber;
  }

  // Checks path as a target of this command (see the rules above).
  async check(path) {
    if (this.#targets.has(path)) return this.#targets.get(path);
    const target = path === STANDARD_OUTPUT ? this.#checkStandardOutput() : await this.#checkFile(path);
    this.#targets.set(path, target);
    return target;
  }

  #checkStandardOutput() {
    if (process.stdout.isTTY) {
      throw new OutputError('cannot write standard output: it is a terminal (redirect it to a file or a pipe)');
    }
    // A reader that goes away (| head) is reported through write's callback;
    // the stream's own error event must not end the process first.
    if (!process.stdout.listenerCount('error')) process.stdout.on('error', () => {});
    return { path: STANDARD_OUTPUT, standardOutput: true };
  }

  async #checkFile(path) {
    const { file, info } = await followLinks(path, path);
    const folder = dirname(file);
    let folderInfo;
    try {
      folderInfo = await stat(folder);
    } catch (err) {
      if (err.code === 'ENOENT') throw refusal(path, `the folder ${folder} does not exist`);
      if (err.code === 'ENOTDIR') throw refusal(path, `${folder} is not a folder`);
      throw refusal(path, `${systemReason(err)} (the folder ${folder})`);
    }
    if (!folderInfo.isDirectory()) throw refusal(path, `${folder} is not a folder`);
    if (info?.isDirectory()) throw refusal(path, 'it is a folder');
    if (info && !info.isFile()) throw refusal(path, 'it is not a regular file (-o - writes to standard output)');
    if (info && this.noClobber) throw refusal(path, 'it exists (-n/--no-clobber keeps it)');
    if (info && !this.force && await isReadOnly(file, info)) throw refusal(path, 'it is read-only (--force replaces it)');
    return { path, file, folder, mode: info ? info.mode & 0o7777 : null };
  }

  // Writes data (bytes or text) to path's temporary; standard output gets
  // it at commit().
  async write(path, data) {
    const target = await this.check(path);
    if (target.standardOutput) {
      target.data = data;
      return;
    }
    const handle = await this.#createTemporary(target);
    try {
      await handle.writeFile(data);
      await handle.sync();
      target.synced = true;
    } catch (err) {
      await handle.close().catch(() => {});
      await this.#dropTemporary(target);
      throw refusal(path, systemReason(err));
    }
    await this.#close(target, handle);
  }

  // The path of an empty temporary for path, for a program that writes
  // the file itself (ffmpeg); commit() syncs it and puts it in place. For
  // standard output it lies in the system's temporary folder.
  async reserve(path) {
    const target = await this.check(path);
    if (target.standardOutput) {
      target.temporary = join(tmpdir(), `swfgen-${process.pid}-${randomBytes(6).toString('hex')}`);
      await (await open(target.temporary, 'wx', 0o600)).close();
      return target.temporary;
    }
    await this.#close(target, await this.#createTemporary(target));
    return target.temporary;
  }

  async #createTemporary(target) {
    let handle;
    for (let attempt = 0; !handle; attempt++) {
      const temporary = temporaryName(target.file);
      try {
        handle = await open(temporary, 'wx', target.mode ?? 0o666);
        target.temporary = temporary;
      } catch (err) {
        if (err.code === 'EEXIST' && attempt < 100) continue;
        const refused = err.code === 'EACCES' || err.code === 'EPERM' || err.code === 'EROFS';
        throw refusal(target.path, refused ? `${systemReason(err)} (the folder ${target.folder})` : systemReason(err));
      }
    }
    // The open applied the umask; a replaced file's mode is kept whole.
    if (target.mode !== null) {
      try {
        await handle.chmod(target.mode);
      } catch (err) {
        await handle.close().catch(() => {});
        await this.#dropTemporary(target);
        throw refusal(target.path, systemReason(err));
      }
    }
    return handle;
  }

  async #close(target, handle) {
    try {
      await handle.close();
    } catch (err) {
      await this.#dropTemporary(target);
      throw refusal(target.path, systemReason(err));
    }
  }

  async #dropTemporary(target) {
    if (!target.temporary) return;
    await removeQuietly(target.temporary);
    target.temporary = undefined;
  }

  // Puts every written file in place (see the rules above); on a failure
  // the temporaries not yet in place are removed.
  async commit() {
    const targets = [...this.#targets.values()].filter((t) => t.temporary || t.data !== undefined);
    const folders = new Set();
    try {
      for (const target of targets) {
        if (target.standardOutput) {
          await this.#toStandardOutput(target);
          continue;
        }
        await this.#putInPlace(target);
        folders.add(target.folder);
      }
    } catch (err) {
      await this.discard();
      throw err;
    }
    for (const folder of folders) await syncFolder(folder);
  }

  async #putInPlace(target) {
    try {
      // A program's file is synced here; ours were synced when written.
      if (!target.synced) {
        const handle = await open(target.temporary, 'r+');
        try {
          await handle.sync();
        } finally {
          await handle.close();
        }
      }
      if (this.noClobber) {
        await link(target.temporary, target.file);
        await unlink(target.temporary);
      } else {
        await rename(target.temporary, target.file);
      }
      target.temporary = undefined;
    } catch (err) {
      const reason = err.code === 'EEXIST' ? 'it exists (-n/--no-clobber keeps it)' : systemReason(err);
      throw refusal(target.path, reason);
    }
  }

  async #toStandardOutput(target) {
    try {
      let data = target.data;
      if (target.temporary) {
        const handle = await open(target.temporary, 'r');
        try {
          data = await handle.readFile();
        } finally {
          await handle.close();
        }
      }
      await new Promise((resolve, reject) => {
        process.stdout.write(data, (err) => (err ? reject(err) : resolve()));
      });
    } catch (err) {
      throw new OutputError(`cannot write standard output: ${systemReason(err)}`);
    } finally {
      target.data = undefined;
      await this.#dropTemporary(target);
    }
  }

  // Removes every temporary; the targets stay as they were.
  async discard() {
    for (const target of this.#targets.values()) {
      target.data = undefined;
      await this.#dropTemporary(target);
    }
  }
}

// A folder synced, so that the renames in it survive a power loss; a file
// system that keeps no folder data of its own to sync says EINVAL. A
// failure is reported with the new files in place.
async function syncFolder(folder) {
  let handle;
  try {
    handle = await open(folder, 'r');
    await handle.sync();
  } catch (err) {
    if (err.code !== 'EINVAL') {
      throw new OutputError(`cannot sync the folder ${shownPath(folder)}: ${systemReason(err)} (its new files are in place)`);
    }
  } finally {
    await handle?.close();
  }
}
