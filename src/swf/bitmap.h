// The bitmap characters, which shapes draw as fills: DefineBits (6) with
// the movie's JPEGTables (8), DefineBitsJPEG2 (21) and DefineBitsJPEG3
// (35, with a zlib alpha plane), DefineBitsLossless (20) and
// DefineBitsLossless2 (36, with alpha). The model keeps their data as it
// stands; playback decodes it.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/tag.h"

namespace swfgen {

// JPEGTables: the encoding tables every DefineBits of the movie shares.
class SWFJPEGTables final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::JPEGTables; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFJPEGTables&) const = default;

  std::vector<uint8_t> JPEGData;
};

// Version 1 DefineBits (the image without its tables), 2 DefineBitsJPEG2
// (JPEG with its tables, or from SWF 8 PNG or GIF), 3 DefineBitsJPEG3
// (AlphaData: the zlib-compressed alpha of each pixel).
class SWFDefineBitsJPEG final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override;
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineBitsJPEG&) const = default;

  uint8_t Version = 2;
  std::vector<uint8_t> ImageData;
  std::vector<uint8_t> AlphaData;
};

// BitmapFormat 3: colour-mapped, 4: RGB555 (version 1 only), 5: 32-bit
// (version 1 XRGB, version 2 premultiplied ARGB). ZlibBitmapData holds the
// colour table (ColorTableSize + 1 entries) and the pixels, compressed.
inline constexpr uint8_t kColorMappedBitmap = 3;
inline constexpr uint8_t kRgb15Bitmap = 4;
inline constexpr uint8_t kRgb32Bitmap = 5;

class SWFDefineBitsLossless final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return Version == 2 ? TagCode::DefineBitsLossless2
                        : TagCode::DefineBitsLossless;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineBitsLossless&) const = default;

  uint8_t Version = 1;
  uint8_t BitmapFormat = kRgb32Bitmap;
  uint16_t BitmapWidth = 0;
  uint16_t BitmapHeight = 0;
  uint8_t ColorTableSize = 0;  // format 3 only: entries less one
  std::vector<uint8_t> ZlibBitmapData;
};

SWFJPEGTables ReadJPEGTables(SWFReader& reader);
SWFDefineBitsJPEG ReadDefineBitsJPEG(SWFReader& reader, uint8_t version);
SWFDefineBitsLossless ReadDefineBitsLossless(SWFReader& reader,
                                             uint8_t version);

}  // namespace swfgen
