// The native-outline writer: a FreeType outline as the GGO_NATIVE buffer
// (TTPOLYGONHEADER / TTPOLYCURVE records) that GetGlyphOutlineA answers with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "font/gdi_types.h"

namespace swfgen {

// The MAT2 of a request as FreeType's matrix (both are 16.16).
FT_Matrix MatrixFrom(const MAT2& m);

// The buffer of a loaded outline under matrix, into out. The outline is
// transformed in place, except for a plain y flip: the writer negates y as
// it reads each point, which is exact where the general product is not.
void WriteNativeOutline(FT_Outline& outline, const FT_Matrix& matrix,
                        std::vector<uint8_t>& out);

// The buffer of an outline already loaded and transformed, in 26.6 pixels.
std::vector<uint8_t> NativeOutlineBuffer(const FT_Outline& outline);

}  // namespace swfgen
