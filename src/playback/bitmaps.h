// The bitmaps of a movie as pictures a page can hold: each DefineBits,
// DefineBitsJPEG2 or DefineBitsLossless(2) decoded far enough to know its
// size and written as a data URL. JPEG stays as the movie holds it (its
// tables merged in); lossless bitmaps become PNG; PNG and GIF in a
// DefineBitsJPEG2 pass as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "swf/bitmap.h"
#include "swf/reader.h"

namespace swfgen::playback {

struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::string dataUrl;
};

// tables: the movie's JPEGTables, for a DefineBits. A damaged picture is a
// Malformed MovieError at offset, the tag's.
Bitmap JpegBitmap(const SWFDefineBitsJPEG& tag, std::span<const uint8_t> tables,
                  uint64_t offset);
// A DefineBitsJPEG3: the JPEG decoded and its alpha plane laid over it,
// as PNG. Both are bounded and charged as a lossless bitmap's pixels.
Bitmap JpegAlphaBitmap(const SWFDefineBitsJPEG& tag, ReadBudget& budget,
                       uint64_t offset);
// The pixels are bounded (kMaxReadBitmapPixels) and charged to budget
// before they are inflated.
Bitmap LosslessBitmap(const SWFDefineBitsLossless& tag, ReadBudget& budget,
                      uint64_t offset);

// RGBA rows, top to bottom, as a PNG file.
std::string EncodePng(uint32_t width, uint32_t height,
                      std::span<const uint8_t> rgba);
std::string Base64(std::span<const uint8_t> bytes);

}  // namespace swfgen::playback
