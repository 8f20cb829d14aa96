// One script call at a time. The module's font state, character-id counter
// and host table are process-wide, so every script function and
// QX_InitWrapper runs under one lock: a host that calls from two threads
// gets two whole movies instead of interleaved state. The lock is recursive
// because a host conversion may run script code that calls the module
// again on the same thread; that happens while the outer call converts its
// arguments, before it uses any of that state.
#pragma once

#include <mutex>

namespace swfgen {

std::unique_lock<std::recursive_mutex> LockModule();

}  // namespace swfgen
