// AtomicFile on Windows. The calls of a save, and what each is for:
//   GetFileAttributesA  an existing target that is a folder or read-only is
//                       refused, as opening it for writing would be;
//   CreateFileA         CREATE_NEW: the exclusive temporary beside the target,
//                       with DELETE access for the calls below, shared for
//                       deletion only, so that another save can replace it
//                       once it is the target, before it is closed;
//   SetFileInformationByHandle  FileDispositionInfo: the temporary marked for
//                       deletion, so that a process killed before the save is
//                       complete leaves nothing (the system deletes it with
//                       its last handle); where that is refused, a plain file.
//                       (FILE_FLAG_DELETE_ON_CLOSE would do the same, but can
//                       be taken back only by newer systems, not in time for
//                       the rename.)
//   WriteFile           the movie's bytes, short writes resumed;
//   FlushFileBuffers    the data on the device before it can replace the
//                       target, so that a crash never leaves a truncated movie;
//   SetFileInformationByHandle  only for a marked temporary, once complete:
//                       the mark taken back, so that it outlives its handle
//                       (from here to the rename a kill leaves it behind);
//   SetFileInformationByHandle  FileRenameInfo, replacing: the open
//                       temporary renamed over the target in one step (a
//                       rename needs no flush of its own: the data was
//                       flushed, and there is no folder to sync); refused
//                       while another process holds the target, and then
//                       tried again for up to a tenth of a second;
//   CloseHandle         its result is checked, though the new movie is in
//                       place.
// Paths are in the ANSI code page (as the notes library returns them), where
// the second byte of a double-byte character may be a backslash.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "io/save_steps.h"

namespace swfgen {

namespace {

constexpr int kTemporaryAttempts = 100;
constexpr int kRenameAttempts = 100;  // a millisecond apart

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the folder part of path (up to and including its last
// separator, or a drive's colon); 0 when path is a bare name.
size_t FolderLength(const std::string& path) {
  size_t folder = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsDBCSLeadByte(byte) && i + 1 < path.size()) {
      ++i;  // a trail byte is never a separator
    } else if (IsSeparator(path[i]) || (i == 1 && path[i] == ':')) {
      folder = i + 1;
    }
  }
  return folder;
}

// An existing target that is a folder or read-only is refused, as opening
// it for writing would be; so is a path that names a folder ("dir\").
bool TargetWritable(const std::string& target) {
  if (FolderLength(target) == target.size()) return false;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) ==
         0;
}

HANDLE AsHandle(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// One call of step under the save seam: an injected failure sets the last
// error and skips the call; an injected interruption is asked again, as a
// POSIX save retries EINTR (Windows calls are not interrupted by signals).
template <class Call>
[[nodiscard]] bool RunStep(SaveStep step, Call call) {
  for (;;) {
    const StepFault fault = FaultBefore(step);
    switch (fault.kind) {
      case StepFault::Fail:
        SetLastError(static_cast<DWORD>(fault.error));
        return false;
      case StepFault::Interrupted:
        continue;
      case StepFault::None:
      case StepFault::Short:
        return call(fault);
    }
  }
}

// Marks or unmarks file for deletion when its last handle closes.
bool SetDeleteOnClose(HANDLE file, bool doDelete) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = doDelete ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Renames the open file to target, replacing what is there. The rename takes
// the NT form of the target's full path.
bool RenameOpenFile(HANDLE file, const std::string& target) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, wide.data(), length);
  const DWORD fullLength = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (fullLength == 0) return false;
  std::wstring full(fullLength, L'\0');
  const DWORD written =
      GetFullPathNameW(wide.c_str(), fullLength, full.data(), nullptr);
  if (written == 0 || written >= fullLength) return false;
  full.resize(written);
  const std::wstring path = L"\\??\\" + full;
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) +
                                    sizeof(WCHAR) * path.size());
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(sizeof(WCHAR) * path.size());
  std::copy(path.begin(), path.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// Closes file whatever happens; a failure injected at Close still releases
// the handle.
[[nodiscard]] bool CloseStep(HANDLE file) {
  const StepFault fault = FaultBefore(SaveStep::Close);
  const bool closed = CloseHandle(file) != 0;
  if (fault.kind == StepFault::Fail) {
    SetLastError(static_cast<DWORD>(fault.error));
    return false;
  }
  return closed;
}

// A name for the temporary that no other save picks at the same time; a
// collision only costs another attempt, since it is created exclusively.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  const size_t folder = FolderLength(target);
  return target.substr(0, folder) + "." + target.substr(folder) + "." +
         std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(GetTickCount() + serial.fetch_add(1) + 1);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const char* targetPath) {
  Discard();
  if (targetPath == nullptr || *targetPath == '\0') return false;
  target_ = targetPath;
  if (!TargetWritable(target_)) return false;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string name = TemporaryName(target_);
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool created = RunStep(SaveStep::Create, [&](const StepFault&) {
      file =
          CreateFileA(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      return file != INVALID_HANDLE_VALUE;
    });
    if (created) {
      file_ = reinterpret_cast<intptr_t>(file);
      temporary_ = name;
      unnamed_ = SetDeleteOnClose(file, true);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return false;
}

bool AtomicFile::Write(const uint8_t* data, size_t size) {
  if (file_ == kNone || failed_) return false;
  while (size > 0) {
    DWORD written = 0;
    const bool ok = RunStep(SaveStep::Write, [&](const StepFault& fault) {
      const size_t chunk = std::min<size_t>(
          fault.kind == StepFault::Short ? std::min(size, fault.bytes) : size,
          MAXDWORD);
      return WriteFile(AsHandle(file_), data, static_cast<DWORD>(chunk),
                       &written, nullptr) != 0;
    });
    // A write that takes nothing would never finish: a failure too.
    if (!ok || written == 0) {
      failed_ = true;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == kNone) return false;
  const HANDLE file = AsHandle(file_);
  bool ok = !failed_ && RunStep(SaveStep::Sync, [&](const StepFault&) {
    return FlushFileBuffers(file) != 0;
  });
  if (ok && unnamed_) {
    ok = RunStep(SaveStep::Keep, [&](const StepFault&) {
      return SetDeleteOnClose(file, false);
    });
  }
  // Another save's movie is the target until that save closes it, which
  // refuses the rename for a moment: it is tried again, as a held file is.
  for (int attempt = 0; ok; ++attempt) {
    if (RunStep(SaveStep::Rename, [&](const StepFault&) {
          return RenameOpenFile(file, target_);
        }))
      break;
    const DWORD error = GetLastError();
    ok = attempt + 1 < kRenameAttempts &&
         (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION);
    if (ok) Sleep(1);
  }
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  const bool closed = CloseStep(file);
  file_ = kNone;
  Discard();
  return closed;
}

void AtomicFile::Discard() {
  if (file_ != kNone) {
    CloseHandle(AsHandle(file_));
    file_ = kNone;
  }
  if (!temporary_.empty()) {
    DeleteFileA(temporary_.c_str());
    temporary_.clear();
  }
  failed_ = false;
  unnamed_ = false;
}

}  // namespace swfgen
