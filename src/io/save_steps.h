// The steps through which AtomicFile saves a file, on every platform, and a
// seam through which tests make any one of them fail, come back short or be
// interrupted, as a full disk, a failing device or a signal would.
//
// An AtomicFile asks FaultBefore(step) before each system call of a step and
// acts on the answer instead of, or around, the call:
//   Fail         the step fails with `error` (errno on POSIX, a Win32 error
//                code on Windows) and the call is not made, except for Close,
//                whose handle is released all the same;
//   Short        (Write) the call is made for at most `bytes` bytes, as a
//                write cut short by a signal or a full device;
//   Interrupted  the call is not made and the step sees EINTR, which it
//                retries as it retries a real interruption (asking again).
// Without installed faults every step answers None and runs as usual.
//
// The bytes go to the descriptor or handle unbuffered, so there is no flush
// step apart from Sync. A temporary that the system deletes by itself when
// its process dies (an unnamed one on Linux, one with a delete disposition on
// Windows) is kept, once complete, by the Keep step; one that cannot be made
// so is a plain named file and takes no Keep step. On Windows the steps are
// CreateFileA (CREATE_NEW), WriteFile, FlushFileBuffers,
// SetFileInformationByHandle (to keep the temporary, then to rename it) and
// CloseHandle; Windows has no folder to sync.
#pragma once

#include <cstddef>

namespace swfgen {

enum class SaveStep {
  Create,      // the exclusive temporary next to the target
  Write,       // one write of the movie's bytes; a save makes one or more
  Sync,        // the temporary's data to the device
  Keep,        // the complete temporary given a name (or kept on close)
  Close,       // the temporary's descriptor or handle
  Rename,      // the temporary over the target
  FolderSync,  // the folder's new entry to the device
};

struct StepFault {
  enum Kind { None, Fail, Short, Interrupted };
  Kind kind = None;
  int error = 0;     // Fail
  size_t bytes = 0;  // Short
};

class SaveFaults {
 public:
  // Called before every attempt at step, retries included, in save order.
  [[nodiscard]] virtual StepFault Before(SaveStep step) = 0;

 protected:
  ~SaveFaults() = default;
};

// Installs faults for the saves that follow (nullptr for none) and returns
// the previous ones. Not to be changed while a save runs.
SaveFaults* SetSaveFaults(SaveFaults* faults);

// The fault of step under the installed faults; None without any.
[[nodiscard]] StepFault FaultBefore(SaveStep step);

}  // namespace swfgen
