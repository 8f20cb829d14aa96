#include "io/process_ids.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace swfgen {
namespace {

// Both ids in one word, so that threads asking at once agree; kUnknown
// until looked up.
constexpr uint64_t kUnknown = ~uint64_t{0};
std::atomic<uint64_t> packed{kUnknown};

void Forget() { packed.store(kUnknown, std::memory_order_relaxed); }

}  // namespace

ProcessIds CurrentProcessIds() {
  static const bool forgetInChild =
      pthread_atfork(nullptr, nullptr, Forget) == 0;
  (void)forgetInChild;
  uint64_t ids = packed.load(std::memory_order_relaxed);
  if (ids == kUnknown) {
    ids = uint64_t{geteuid()} << 32 | getegid();
    packed.store(ids, std::memory_order_relaxed);
  }
  return ProcessIds{static_cast<uid_t>(ids >> 32),
                    static_cast<gid_t>(ids & 0xFFFFFFFFu)};
}

}  // namespace swfgen
