// Glyph outline conversion: the native (GGO_NATIVE) outline of one character
// becomes an SWFShape in units of the 1024 em, y pointing down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font/gdi_types.h"
#include "swf/shape.h"

namespace swfgen {

// How a glyph is asked for: by a code of the font's character set through
// the ANSI call, or by its UCS-2 character through the wide one.
enum class GlyphCall : uint8_t { Ansi, Wide };

// The outline of code in the font selected into dc.
SWFShape GlyphOutlineToShape(HDC dc, uint16_t code,
                             GlyphCall call = GlyphCall::Ansi);

// Parses a native outline buffer into shape records (the part of
// GlyphOutlineToShape after the rasteriser calls). Stays within size bytes
// whatever the buffer holds. Does not add the end record.
void AppendOutlineContours(const uint8_t* buffer, size_t size, SWFShape& shape);

}  // namespace swfgen
