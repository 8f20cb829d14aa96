// What a save's target path names, found by the kernel, and whether a save
// may write it under its caller's rules. POSIX: AtomicFile's first step,
// and what the command line checks each target by before any work.
//
// The folder part of a path is opened by the kernel, which follows any
// link in it. When the last part is a symbolic link, the kernel is asked
// for the file the whole path names (openat2 refusing /proc's magic links
// where the kernel has it, so fs.protected_symlinks and every other rule
// of the kernel's apply), and the links are then read one by one only to
// learn the folder and name of that file, which must be the one the kernel
// found. A link may also name a file that does not exist yet: a save
// creates it, as opening the link for writing would.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace swfgen {

// A descriptor, closed with its holder.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct SaveTarget {
  std::string path;  // as given
  // The folder the file is in (or is made in), open; shared by the targets
  // of one folder.
  std::shared_ptr<const UniqueFd> folder;
  std::string folderPath;  // that folder as the path and its links spell it
  std::string name;        // the file's name there
  std::optional<struct stat> existing;  // what is there now

  // A character device (/dev/null) is written straight, through path.
  bool IsDevice() const { return existing && S_ISCHR(existing->st_mode); }
};

// What a target's file is, so that two paths can be told to name one:
// an existing file by its device and inode, a new one by its folder's and
// its name there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file
  auto operator<=>(const FileIdentity&) const = default;
};

// Why a target cannot be written; None when it can.
enum class TargetProblem {
  None,
  FolderMissing,  // folder does not exist
  NotAFolder,     // folder is not a folder
  IsFolder,       // the target is a folder
  NotRegular,     // a FIFO, socket or block device, or a file reached
                  // through a /proc link
  Terminal,       // a terminal
  Exists,         // it exists, and the rules keep existing files
  ReadOnly,       // we may not write it
  HardLinked,     // it has other hard links (links), which a save would
                  // split: they would keep the old file
  FolderRefuses,  // no file can be made in folder (error)
  Changed,        // the file changed while its links were read
  System,         // error, in the system's words
};

struct TargetCheck {
  TargetProblem problem = TargetProblem::None;
  int error = 0;
  std::string folder;
  nlink_t links = 0;

  bool ok() const { return problem == TargetProblem::None; }
};

// How a save treats what is at its target.
struct SaveRules {
  bool keepExisting = false;     // an existing file is kept, never replaced
  bool replaceReadOnly = false;  // a file we may not write is replaced too
  bool splitLinks = true;        // a file with other hard links is replaced
  // Root may write any file; with this, a file that grants writing to no
  // one counts as read-only all the same.
  bool rootKeepsReadOnly = false;
  bool refuseTerminals = false;
  // The folder is asked up front whether a file can be made in it, so that
  // a refusal names it before any work.
  bool checkFolder = false;
  // When the data reaches the device: each write (O_DSYNC, for a file
  // written in one go), at Commit (fsync), or when the caller syncs the
  // whole file system (syncfs) before committing.
  enum class Sync { OnWrite, OnCommit, ByCaller } sync = Sync::OnWrite;
};

// The file path names, with its folder open; nothing, with check saying
// why, when the folder cannot be opened or the links cannot be followed.
std::optional<SaveTarget> ResolveTarget(const std::string& path,
                                        TargetCheck& check);

// Whether target may be written under rules.
TargetCheck CheckTarget(const SaveTarget& target, const SaveRules& rules);

// The identity of target's file; nothing when its folder cannot be looked
// at.
std::optional<FileIdentity> IdentityOf(const SaveTarget& target);

}  // namespace swfgen
