// What the module keeps from one script call to the next, in one place.
#pragma once

#include <cstdint>
#include <mutex>

#include "host/host_environment.h"

namespace swfgen {

// The host's table, which QX_InitWrapper copies once, and the lock under
// which one script call at a time uses it. Every script function and
// QX_InitWrapper runs under the lock, so that a host that calls from two
// threads gets two whole movies instead of interleaved state (the font
// rasteriser and its caches are process-wide too). The lock is recursive
// because a host conversion may run script code that calls the module
// again on the same thread; that happens while the outer call converts its
// arguments, before it uses any of that state.
struct ModuleState {
  HostEnvironment host;
  std::recursive_mutex lock;
  // The notes library's file-URL service once it has been found (Windows).
  void* notesService = nullptr;
  // The last character id of a movie whose file could not be opened, from
  // which the next movie numbers on (MovieTarget); 0 after any other call.
  uint16_t carriedIds = 0;
};

ModuleState& Module();

}  // namespace swfgen
