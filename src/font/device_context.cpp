/*
 * Creates the font state's device context on first demand.
 */
#include "font/device_context.h"

#include "font/rasteriser.h"
#include "font/setup_font.h"

namespace swfgen {

HDC EnsureDeviceContext() {
  GdiFontState& state = FontState();
  // After a null result, the next call tries again.
  if (state.dc == nullptr)
    state.dc = Rasteriser().CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  return state.dc;
}

}  // namespace swfgen
