// The device context that the builders measure on.
#pragma once

#include "font/gdi_types.h"

namespace swfgen {

// The module-wide device context of the font state: the one SetupFont made,
// or, when no font is set up yet, a display context made now and kept in the
// font state, so that ReleaseFont deletes it with the rest.
HDC EnsureDeviceContext();

}  // namespace swfgen
