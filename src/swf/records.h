// The basic records embedded in tags: RGB, RGBA, RECT, MATRIX and
// CXFORMWITHALPHA. Each is a struct of the format's fields, written by the
// function named after it; a bit-packed record sizes its fields when it is
// written and ends byte-aligned, and its flags say which of its optional
// parts are present.
#pragma once

#include <cstdint>
#include <optional>

#include "swf/stream.h"
#include "swfgen/limits.h"

namespace swfgen {

struct SWFRGB {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};

struct SWFRGBA {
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

// Twips, in the order the fields are written.
struct SWFRect {
  int32_t Xmin = 0;
  int32_t Xmax = 0;
  int32_t Ymin = 0;
  int32_t Ymax = 0;
};

void WriteRect(SWFStream& stream, const SWFRect& rect);

// 16.16 fixed point.
struct SWFScale {
  int32_t ScaleX = 0;
  int32_t ScaleY = 0;
};

// 16.16 fixed point.
struct SWFRotate {
  int32_t RotateSkew0 = 0;
  int32_t RotateSkew1 = 0;
};

// Twips.
struct SWFTranslate {
  int32_t TranslateX = 0;
  int32_t TranslateY = 0;
};

// HasScale and HasRotate say whether their parts are present. Without a
// translation NTranslateBits is 0: the identity, all parts absent, is the
// one-byte MATRIX, while a translation by (0, 0) takes two.
struct SWFMatrix {
  std::optional<SWFScale> Scale;
  std::optional<SWFRotate> Rotate;
  std::optional<SWFTranslate> Translate;
};

void WriteMatrix(SWFStream& stream, const SWFMatrix& matrix);

// 8.8 fixed point.
struct SWFMultTerms {
  int32_t RedMultTerm = 256;
  int32_t GreenMultTerm = 256;
  int32_t BlueMultTerm = 256;
  int32_t AlphaMultTerm = 256;
};

struct SWFAddTerms {
  int32_t RedAddTerm = 0;
  int32_t GreenAddTerm = 0;
  int32_t BlueAddTerm = 0;
  int32_t AlphaAddTerm = 0;
};

// HasMultTerms and HasAddTerms say whether their terms are present, and
// Nbits covers the terms present: without any, the neutral transform.
struct SWFCxformWithAlpha {
  std::optional<SWFMultTerms> MultTerms;
  std::optional<SWFAddTerms> AddTerms;
};

void WriteCxformWithAlpha(SWFStream& stream, const SWFCxformWithAlpha& cxform);

}  // namespace swfgen
