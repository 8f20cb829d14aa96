// The output set on POSIX: the command line's rules for each target, its
// words for each refusal and failure, standard output, and the order in
// which a set's files are synced and put in place. Every call on a file is
// src/io's (io/save_target.h to look at a target, io/atomic_file.h to write
// it), under the save steps' fault seam.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "io/atomic_file.h"
#include "io/save_orphans.h"
#include "output_set.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

// How much of a staged file is read at a time.
constexpr size_t kCopyChunk = 1 << 20;

std::string Refusal(const std::string& path, const std::string& reason) {
  return "cannot write " + ShownPath(path) + ": " + ShownPath(reason);
}

// The system's words for errno, as the render tools give them: "no space
// left on device".
std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' &&
      (reason.size() < 2 || reason[1] < 'A' || reason[1] > 'Z'))
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

// Why target cannot be written, in the words of the rules above.
std::string Reason(const TargetCheck& check) {
  switch (check.problem) {
    case TargetProblem::None:
      break;
    case TargetProblem::FolderMissing:
      return "the folder " + check.folder + " does not exist";
    case TargetProblem::NotAFolder:
      return check.folder + " is not a folder";
    case TargetProblem::IsFolder:
      return "it is a folder";
    case TargetProblem::NotRegular:
      return "it is not a regular file (-o - writes to standard output)";
    case TargetProblem::Terminal:
      return "it is a terminal";
    case TargetProblem::Exists:
      return "it exists (-n/--no-clobber keeps it)";
    case TargetProblem::ReadOnly:
      return "it is read-only (--force replaces it)";
    case TargetProblem::HardLinked:
      return "it has " + std::to_string(check.links) +
             " hard links, which replacing it would split (--force "
             "replaces it)";
    case TargetProblem::FolderRefuses:
      return SystemReason(check.error) + " (the folder " + check.folder + ")";
    case TargetProblem::Changed:
      return "it changed while its links were followed";
    case TargetProblem::System:
      return SystemReason(check.error);
  }
  return {};
}

SaveRules RulesOf(const OutputPolicy& policy, Durability durability) {
  SaveRules rules;
  rules.keepExisting = policy.noClobber;
  rules.replaceReadOnly = policy.force;
  rules.splitLinks = policy.force;
  rules.rootKeepsReadOnly = true;
  rules.refuseTerminals = true;
  rules.checkFolder = true;
  rules.sync = durability == Durability::EachFile ? SaveRules::Sync::OnCommit
                                                  : SaveRules::Sync::ByCaller;
  return rules;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

}  // namespace

struct OutputSet::Target {
  std::string path;  // as given, for messages
  OutputPolicy policy;
  SaveRules rules;
  bool standardOutput = false;
  std::optional<std::string> refusal;  // the check's, given on every use
  std::optional<SaveTarget> resolved;
  std::optional<AtomicFile> file;  // while written and not in place
  std::string data;                // for standard output
  bool written = false;

  void Drop() {
    file.reset();
    data.clear();
    written = false;
  }

  // The failure of file's last step, in the set's words.
  std::string Failure() const {
    const int error = file->error();
    if (file->failedStep() == SaveStep::Create &&
        (error == EACCES || error == EPERM || error == EROFS))
      return Refusal(path, SystemReason(error) + " (the folder " +
                               resolved->folderPath + ")");
    if (file->failedStep() == SaveStep::Rename && error == EEXIST &&
        rules.keepExisting)
      return Refusal(path, Reason({TargetProblem::Exists}));
    return Refusal(path, SystemReason(error));
  }
};

namespace {

using Target = OutputSet::Target;

std::optional<std::string> CheckStandardOutput() {
  if (::isatty(STDOUT_FILENO))
    return "cannot write standard output: it is a terminal (redirect it to a "
           "file or a pipe)";
  return std::nullopt;
}

std::optional<std::string> ToStandardOutput(const Target& target) {
  if (WriteAll(STDOUT_FILENO, target.data)) return std::nullopt;
  return "cannot write standard output: " + SystemReason(errno);
}

}  // namespace

OutputSet::OutputSet(Durability durability) : durability_(durability) {}

OutputSet::~OutputSet() { Discard(); }

void OutputSet::ShareFolder(SaveTarget& target) {
  struct stat info;
  if (::fstat(target.folder->get(), &info) != 0) return;
  const auto [folder, added] =
      folders_.try_emplace({info.st_dev, info.st_ino}, target.folder);
  if (!added) target.folder = folder->second;
}

OutputSet::Target* OutputSet::Find(const std::string& path,
                                   const OutputPolicy& policy) {
  const std::lock_guard lock(lock_);
  auto found = targets_.find(path);
  if (found != targets_.end()) return found->second.get();
  auto target = std::make_unique<Target>();
  target->path = path;
  target->policy = policy;
  target->rules = RulesOf(policy, durability_);
  if (path == kStandardOutput) {
    target->standardOutput = true;
    target->refusal = CheckStandardOutput();
  } else {
    TargetCheck check;
    target->resolved = ResolveTarget(path, check);
    if (target->resolved) check = CheckTarget(*target->resolved, target->rules);
    if (check.ok())
      ShareFolder(*target->resolved);
    else
      target->refusal = Refusal(path, Reason(check));
  }
  return targets_.emplace(path, std::move(target)).first->second.get();
}

std::optional<std::string> OutputSet::Check(const std::string& path,
                                            const OutputPolicy& policy) {
  return Find(path, policy)->refusal;
}

std::optional<std::string> OutputSet::Write(const std::string& path,
                                            std::string_view bytes) {
  Target& target = *Find(path, {});
  if (target.refusal) return target.refusal;
  if (target.written) {
    target.Drop();
    const std::lock_guard lock(lock_);
    --pending_;
  }
  if (target.standardOutput) {
    target.data = bytes;
  } else {
    target.file.emplace();
    if (!target.file->Open(*target.resolved, target.rules) ||
        !target.file->Write(reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size())) {
      std::string failure = target.Failure();
      target.Drop();
      return failure;
    }
  }
  target.written = true;
  const std::lock_guard lock(lock_);
  ++pending_;
  return std::nullopt;
}

std::optional<std::string> OutputSet::WriteStaged(const std::string& path,
                                                  const std::string& staged) {
  const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refusal(path, SystemReason(errno));
  // Standard output takes the bytes whole at Commit; a file takes them a
  // chunk at a time, so that a large one is never held in memory.
  Target& target = *Find(path, {});
  const bool whole = target.standardOutput || target.refusal;
  std::string bytes;
  std::optional<std::string> failure = whole ? std::nullopt : Write(path, {});
  std::string chunk(kCopyChunk, '\0');
  while (!failure) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = Refusal(path, SystemReason(errno));
      Discard(path);
    } else if (got == 0) {
      if (whole) failure = Write(path, bytes);
      break;
    } else if (whole) {
      bytes.append(chunk.data(), static_cast<size_t>(got));
    } else if (!target.file->Write(
                   reinterpret_cast<const uint8_t*>(chunk.data()),
                   static_cast<size_t>(got))) {
      failure = target.Failure();
      Discard(path);
    }
  }
  ::close(fd);
  ::unlink(staged.c_str());
  return failure;
}

std::optional<std::string> OutputSet::Commit() {
  std::vector<Target*> written;
  for (auto& [path, target] : targets_)
    if (target->written) written.push_back(target.get());
  // Every file on the device before the first is put in place: each one,
  // or each file system once.
  std::set<dev_t> synced;
  for (Target* target : written) {
    // Standard output and devices are written straight, nothing to sync.
    if (target->standardOutput || target->resolved->IsDevice()) continue;
    bool ok = true;
    if (durability_ == Durability::EachFile) {
      ok = target->file->Sync();
    } else {
      struct stat info;
      const int folder = target->resolved->folder->get();
      if (::fstat(folder, &info) == 0 && synced.insert(info.st_dev).second)
        ok = SyncFileSystem(folder);
    }
    if (!ok) {
      const std::string failure =
          durability_ == Durability::EachFile
              ? target->Failure()
              : Refusal(target->path, SystemReason(errno));
      Discard();
      return failure;
    }
  }
  // Folders by descriptor, with the names put in place there, and whether
  // any of their temporaries had a name from its creation.
  struct Folder {
    std::string path;
    std::set<std::string, std::less<>> names;
    bool named = false;
  };
  std::map<int, Folder> folders;
  for (Target* target : written) {
    std::optional<std::string> failure;
    if (target->standardOutput) {
      failure = ToStandardOutput(*target);
    } else if (!target->file->Commit()) {
      failure = target->Failure();
    } else if (!target->resolved->IsDevice()) {
      Folder& folder = folders[target->resolved->folder->get()];
      folder.path = target->resolved->folderPath;
      folder.names.insert(target->resolved->name);
      folder.named |= target->file->namedFromCreation();
    }
    target->Drop();
    {
      const std::lock_guard lock(lock_);
      --pending_;
    }
    if (failure) {
      Discard();
      return failure;
    }
  }
  std::optional<std::string> failure;
  for (const auto& [fd, folder] : folders) {
    if (!failure && !SyncFolder(fd))
      failure = "cannot sync the folder " + ShownPath(folder.path) + ": " +
                SystemReason(errno) + " (its new files are in place)";
    if (folder.named) RemoveOrphans(fd, folder.names);
  }
  return failure;
}

void OutputSet::Discard() {
  const std::lock_guard lock(lock_);
  for (auto& [path, target] : targets_) target->Drop();
  pending_ = 0;
}

void OutputSet::Discard(const std::string& path) {
  const std::lock_guard lock(lock_);
  auto found = targets_.find(path);
  if (found == targets_.end() || !found->second->written) return;
  found->second->Drop();
  --pending_;
}

size_t OutputSet::Pending() {
  const std::lock_guard lock(lock_);
  return pending_;
}

OutputFile OutputIdentity(const std::string& path) {
  TargetCheck check;
  const std::optional<SaveTarget> target = ResolveTarget(path, check);
  if (!target) return {};
  return {IdentityOf(*target), target->IsDevice()};
}

}  // namespace swfgen::cli
