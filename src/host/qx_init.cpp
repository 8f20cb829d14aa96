// The module's one export: copies the host's service table and registers the
// script functions.
#include <cstring>

#include "host/host_environment.h"
#include "host/module_state.h"
#include "host/script_functions.h"

namespace swfgen {

ModuleState& Module() {
  static ModuleState state;
  return state;
}

namespace {

struct Registration {
  const char* name;
  NativeFunction function;
  int argumentCount;
};

constexpr Registration kRegistrations[] = {
    {"SWFText", SWFText, 6},
    {"SWFGraph", SWFGraph, 6},
    {"SWFMoving", SWFMoving, 7},
};

int InitWrapper(void* hostTable, uint32_t size) {
  HostEnvironment& host = Module().host;
  // Whole slots only: a trailing partial slot stays null, slots past 16 are
  // ignored.
  size_t copied = hostTable == nullptr ? 0 : size / sizeof(void*);
  if (copied > kHostSlotCount) copied = kHostSlotCount;
  for (size_t i = 0; i < kHostSlotCount; ++i) host.slots[i] = nullptr;
  if (copied > 0) std::memcpy(host.slots, hostTable, copied * sizeof(void*));

  int result = 0;
  for (const Registration& registration : kRegistrations) {
    // Like every slot, registerNative is tested before each use.
    auto registerFn = host.Get<RegisterNativeFn>(host_slot::kRegisterNative);
    if (registerFn == nullptr) return 0;
    result = registerFn(host.slots[host_slot::kHostLibrary], registration.name,
                        registration.function, registration.argumentCount);
  }
  return result;
}

}  // namespace
}  // namespace swfgen

#if defined(_WIN32)
#define SWFGEN_EXPORT __declspec(dllexport)
#else
#define SWFGEN_EXPORT __attribute__((visibility("default")))
#endif

// The table is written under the lock of the script functions, which read
// it; nothing thrown reaches the host.
extern "C" SWFGEN_EXPORT int QX_InitWrapper(void* hostTable, uint32_t size) {
  try {
    const std::lock_guard lock(swfgen::Module().lock);
    return swfgen::InitWrapper(hostTable, size);
  } catch (...) {
    return 0;
  }
}
