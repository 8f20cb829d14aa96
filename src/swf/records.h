// The basic records embedded in tags: RGB, RGBA, RECT, MATRIX, CXFORM and
// CXFORMWITHALPHA. Each is a struct of the format's fields, written and
// read by the functions named after it; a bit-packed record sizes its
// fields when it is written and ends byte-aligned, and its flags say which
// of its optional parts are present.
#pragma once

#include <cstdint>
#include <optional>

#include "swf/reader.h"
#include "swf/stream.h"
#include "swfgen/limits.h"

namespace swfgen {

struct SWFRGB {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const SWFRGB&) const = default;
};

// An RGB colour converts to the opaque RGBA one, so that the styles of a
// DefineShape3 (RGBA) take the colours of a DefineShape's (RGB).
struct SWFRGBA {
  constexpr SWFRGBA() = default;
  constexpr SWFRGBA(uint8_t red, uint8_t green, uint8_t blue,
                    uint8_t alpha = 255)
      : Red(red), Green(green), Blue(blue), Alpha(alpha) {}
  constexpr SWFRGBA(const SWFRGB& color)  // NOLINT: implicit, see above
      : Red(color.Red), Green(color.Green), Blue(color.Blue) {}
  constexpr SWFRGB WithoutAlpha() const { return {Red, Green, Blue}; }
  bool operator==(const SWFRGBA&) const = default;

  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Alpha = 255;
};

// A 0xRRGGBB value; higher bits are not part of the colour.
constexpr SWFRGB RGBFromValue(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}

constexpr SWFRGBA Opaque(SWFRGB color) {
  return {color.Red, color.Green, color.Blue, 255};
}

void WriteRGB(SWFStream& stream, const SWFRGB& color);
void WriteRGBA(SWFStream& stream, const SWFRGBA& color);
SWFRGB ReadRGB(SWFReader& reader);
SWFRGBA ReadRGBA(SWFReader& reader);
// RGB for records of a version before alpha (alpha 255), else RGBA.
SWFRGBA ReadColor(SWFReader& reader, bool hasAlpha);
void WriteColor(SWFStream& stream, const SWFRGBA& color, bool hasAlpha);

// Twips, in the order the fields are written.
struct SWFRect {
  int32_t Xmin = 0;
  int32_t Xmax = 0;
  int32_t Ymin = 0;
  int32_t Ymax = 0;
  bool operator==(const SWFRect&) const = default;
};

void WriteRect(SWFStream& stream, const SWFRect& rect);
SWFRect ReadRect(SWFReader& reader);

// 16.16 fixed point.
struct SWFScale {
  int32_t ScaleX = 0;
  int32_t ScaleY = 0;
  bool operator==(const SWFScale&) const = default;
};

// 16.16 fixed point.
struct SWFRotate {
  int32_t RotateSkew0 = 0;
  int32_t RotateSkew1 = 0;
  bool operator==(const SWFRotate&) const = default;
};

// Twips.
struct SWFTranslate {
  int32_t TranslateX = 0;
  int32_t TranslateY = 0;
  bool operator==(const SWFTranslate&) const = default;
};

// HasScale and HasRotate say whether their parts are present. Without a
// translation NTranslateBits is 0: the identity, all parts absent, is the
// one-byte MATRIX, while a translation by (0, 0) takes two.
struct SWFMatrix {
  std::optional<SWFScale> Scale;
  std::optional<SWFRotate> Rotate;
  std::optional<SWFTranslate> Translate;
  bool operator==(const SWFMatrix&) const = default;
};

void WriteMatrix(SWFStream& stream, const SWFMatrix& matrix);
// A field width of 0 reads as an absent translation, like the identity's.
SWFMatrix ReadMatrix(SWFReader& reader);

// 8.8 fixed point.
struct SWFMultTerms {
  int32_t RedMultTerm = 256;
  int32_t GreenMultTerm = 256;
  int32_t BlueMultTerm = 256;
  int32_t AlphaMultTerm = 256;
  bool operator==(const SWFMultTerms&) const = default;
};

struct SWFAddTerms {
  int32_t RedAddTerm = 0;
  int32_t GreenAddTerm = 0;
  int32_t BlueAddTerm = 0;
  int32_t AlphaAddTerm = 0;
  bool operator==(const SWFAddTerms&) const = default;
};

// HasMultTerms and HasAddTerms say whether their terms are present, and
// Nbits covers the terms present: without any, the neutral transform.
struct SWFCxformWithAlpha {
  std::optional<SWFMultTerms> MultTerms;
  std::optional<SWFAddTerms> AddTerms;
  bool operator==(const SWFCxformWithAlpha&) const = default;
};

void WriteCxformWithAlpha(SWFStream& stream, const SWFCxformWithAlpha& cxform);
SWFCxformWithAlpha ReadCxformWithAlpha(SWFReader& reader);
// CXFORM, the form without alpha of PlaceObject and DefineButtonCxform:
// the same record with three terms a group; its alpha terms stay neutral.
void WriteCxform(SWFStream& stream, const SWFCxformWithAlpha& cxform);
SWFCxformWithAlpha ReadCxform(SWFReader& reader);

}  // namespace swfgen
