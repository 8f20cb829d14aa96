// Every file the command line writes goes through here: a movie, an SVG or
// HTML page, the movie kept beside a picture, and the pictures, pages and
// player files of the render tools, which hand them over through their
// staging folder (render_outputs.h). The files are written by src/io's
// AtomicFile; this is where the command line's rules and words are.
//
// The target "-" is standard output. It is refused when it is a terminal:
//   cannot write standard output: it is a terminal (redirect it to a file or a
//   pipe)
//
// Every other target is checked before any work (the text read, the module
// called); a symbolic link is followed by the kernel to the file it names,
// which need not exist yet. A refusal is one line, "cannot write PATH:
// REASON", with PATH as it was given (DIR is the folder of the file a link
// names):
//   the folder DIR does not exist
//   DIR is not a folder
//   it is a folder
//   it is not a regular file (-o - writes to standard output)
//   it is a terminal
//   it exists (-n/--no-clobber keeps it)
//   permission denied (the folder DIR)      no file can be made in DIR
//   it is read-only (--force replaces it)
//   it has N hard links, which replacing it would split (--force replaces it)
// A file is read-only when we may not write it; root, which may write any
// file, counts as such a file that grants writing to no one. --force
// replaces it, and a file with other hard links (which keep the old file).
// A character device (/dev/null) is written straight, -n or not.
//
// Writing: each file goes to a temporary in its target's folder, unnamed
// where the file system allows (a kill takes it along), with the target's
// mode, owner and group (where the process may give them; a new file: 0666
// less the umask, and the process's own). Only once every file of the set
// is written are the temporaries put in place, one after another, and then
// each folder is synced once. With -n/--no-clobber a temporary is linked to
// its target's name instead of renamed over it, so that a file made there
// meanwhile is still kept. Durability::EachFile syncs each file as it is
// put in place; Durability::OncePerSet syncs each file system once before
// the files are put in place, for a batch of many files.
//
// A failure after the check is "cannot write PATH: REASON" too, REASON in
// the system's words ("no space left on device"), and for a temporary that
// its folder refuses, "permission denied (the folder DIR)". No message ever
// names a temporary. On a failure every temporary is removed and every
// target is as it was; only a failure among the renames leaves the targets
// before it replaced.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "io/save_target.h"

namespace swfgen::cli {

inline constexpr std::string_view kStandardOutput = "-";

struct OutputPolicy {
  bool force = false;      // replace read-only and hard-linked files
  bool noClobber = false;  // keep existing files
};

enum class Durability { EachFile, OncePerSet };

// The files of one command (or one batch), written together: Check() each
// target before any work, under its policy, then Write() each, then
// Commit() them all; what is not committed is removed with the set. Check,
// Write and Discard may be called from several threads at once.
class OutputSet {
 public:
  explicit OutputSet(Durability durability = Durability::EachFile);
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Checks path as a target (see the rules above); the refusal, or nothing.
  // The policy of its first check is the target's.
  std::optional<std::string> Check(const std::string& path,
                                   const OutputPolicy& policy);
  // Writes bytes to path's temporary (standard output gets them at
  // Commit); the failure, or nothing.
  std::optional<std::string> Write(const std::string& path,
                                   std::string_view bytes);
  // The same with the bytes of the file staged, which is then removed.
  std::optional<std::string> WriteStaged(const std::string& path,
                                         const std::string& staged);
  // Puts every written file in place; the failure, or nothing.
  std::optional<std::string> Commit();
  // Removes every temporary; the targets stay as they were.
  void Discard();
  // Removes path's temporary alone.
  void Discard(const std::string& path);
  // The files written and not yet committed: each holds a descriptor.
  size_t Pending();

  struct Target;

 private:
  Target* Find(const std::string& path, const OutputPolicy& policy);
  void ShareFolder(SaveTarget& target);

  Durability durability_;
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<Target>> targets_;
  // One open folder each, by device and inode, shared by its targets.
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const UniqueFd>> folders_;
  size_t pending_ = 0;
};

// What the file path names, for telling apart the outputs of a batch: two
// paths name one file when their identities are equal; none when path
// cannot be resolved (the check of its target says why). A device takes
// any number of files.
struct OutputFile {
  std::optional<FileIdentity> identity;
  bool device = false;
};
OutputFile OutputIdentity(const std::string& path);

}  // namespace swfgen::cli
