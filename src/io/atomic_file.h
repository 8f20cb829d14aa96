// Crash-safe file output: the bytes go to a new temporary file in the target's
// folder, which replaces the target only once every byte is written and on
// the device. Until then the system deletes the temporary by itself if the
// process dies, where the file system allows (see the platform files). Each
// system call goes through the steps of io/save_steps.h.
//
// On POSIX the same class writes every file of the command line too: there
// the caller resolves and checks the target first (io/save_target.h), opens
// the file when its bytes are ready and commits it later, with the other
// files of its command, syncing each folder once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "io/byte_sink.h"
#include "io/save_steps.h"
#if !defined(_WIN32)
#include "io/save_target.h"
#endif

namespace swfgen {

class AtomicFile final : public ByteSink {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // discards the temporary unless Commit() succeeded

  // Creates the temporary exclusively; false when that is impossible or the
  // target is one that opening for writing would refuse. A symbolic link is
  // followed to the file it names, which need not exist yet. A character
  // device (/dev/null) is opened and written straight.
  [[nodiscard]] bool Open(const char* targetPath);
#if !defined(_WIN32)
  // The same for a target the caller resolved and checked under rules; its
  // folder stays the caller's, must outlive this file and is not synced by
  // Commit (SyncFolder).
  [[nodiscard]] bool Open(const SaveTarget& target, const SaveRules& rules);
  // After a failure: the system's error and the step it came from.
  int error() const { return error_; }
  SaveStep failedStep() const { return failedStep_; }
  // The temporary had a name from its creation (the file system has no
  // unnamed files): its folder may hold those of killed saves, which
  // RemoveOrphans clears.
  bool namedFromCreation() const { return namedFromCreation_; }
#endif
  // Writes all size bytes, going on after interrupted and short writes;
  // false on a failure, after which Commit fails too.
  [[nodiscard]] bool Write(const uint8_t* data, size_t size) override;
#if !defined(_WIN32)
  // The temporary's data to the device ahead of Commit, which then syncs
  // it no more: a caller committing several files syncs them all before it
  // puts the first in place.
  [[nodiscard]] bool Sync();
#endif
  // Syncs the temporary, keeps it, renames it over the target, closes it
  // and syncs the folder. Until the rename any failure removes the temporary
  // and leaves the target as it was; a failed close or folder sync is
  // reported with the new file in place, since it may not survive a power
  // loss.
  [[nodiscard]] bool Commit();

 private:
  void Discard();

  // A POSIX file descriptor or a Windows HANDLE, in an integer wide enough
  // for either; kNone when there is none.
  static constexpr intptr_t kNone = -1;
  intptr_t file_ = kNone;
  intptr_t folder_ = kNone;
  bool failed_ = false;
  // The temporary goes with its handle until Commit keeps it.
  bool unnamed_ = false;
  // The target and the temporary as the platform's calls name them (on
  // POSIX, names within folder_); temporary_ is empty once it is gone.
  std::string target_;
  std::string temporary_;
#if !defined(_WIN32)
  [[nodiscard]] bool Create(const SaveTarget& target);
  [[nodiscard]] bool Fail(SaveStep step);
  [[nodiscard]] bool PutInPlace();

  std::optional<SaveTarget> owned_;  // the module's own target and folder
  SaveRules rules_;
  bool device_ = false;
  bool synced_ = false;
  bool namedFromCreation_ = false;
  int error_ = 0;
  SaveStep failedStep_ = SaveStep::Create;
#endif
};

#if !defined(_WIN32)
// The folder's new entries to the device (the FolderSync step); a file
// system that keeps no folder data of its own to sync says EINVAL, which
// is no failure. False with errno set.
[[nodiscard]] bool SyncFolder(int folder);
// Every file on the file system of fd to the device (syncfs): the Sync step
// of the files whose caller syncs them all at once (SaveRules::Sync::ByCaller).
[[nodiscard]] bool SyncFileSystem(int fd);
#endif

}  // namespace swfgen
