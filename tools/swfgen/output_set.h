// Every file the command line writes goes through here: a movie, an SVG or
// HTML page, the movie kept beside a picture. The render tools
// (tools/render/output.mjs) keep the same rules, in the same words.
//
// The target "-" is standard output. It is refused when it is a terminal:
//   cannot write standard output: it is a terminal (redirect it to a file or a
//   pipe)
//
// Every other target is checked before any work (the text read, the module
// called); a symbolic link is followed to the file it names, which need not
// exist yet. A refusal is one line, "cannot write PATH: REASON", with PATH
// as it was given (DIR is the folder of the file a link names):
//   the folder DIR does not exist
//   DIR is not a folder
//   it is a folder
//   it is not a regular file (-o - writes to standard output)
//   it exists (-n/--no-clobber keeps it)
//   it is read-only (--force replaces it)
// A file is read-only when we may not write it; root, which may write any
// file, counts as such a file that grants writing to no one. --force
// replaces it, keeping its mode, as any replaced file keeps its mode.
//
// Writing: each file goes to a temporary in its target's folder, unnamed
// where the file system allows (a kill takes it along) and locked until it
// is in place, with the target's mode (a new file: 0666 less the umask).
// Only once every file of the set is written are the temporaries put in
// place, one after another, and then each folder is synced once. With
// -n/--no-clobber a temporary is linked to its target's name instead of
// renamed over it, so that a file made there meanwhile is still kept.
// Durability::EachFile syncs each file as it is written;
// Durability::OncePerSet syncs each file system once before the files are
// put in place, for a batch of many files.
//
// A failure after the check is "cannot write PATH: REASON" too, REASON in
// the system's words ("no space left on device"), and for a temporary that
// its folder refuses, "permission denied (the folder DIR)". No message ever
// names a temporary. On a failure every temporary is removed and every
// target is as it was; only a failure among the renames leaves the targets
// before it replaced. Temporaries that a killed run left beside the targets
// are removed once the set is in place.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace swfgen::cli {

inline constexpr std::string_view kStandardOutput = "-";

struct OutputPolicy {
  bool force = false;      // replace read-only files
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

  Durability durability_;
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<Target>> targets_;
  std::map<std::string, int> folders_;  // open, by path
  size_t pending_ = 0;
};

}  // namespace swfgen::cli
