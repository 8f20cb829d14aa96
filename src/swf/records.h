// The basic records embedded in tags: RGB/RGBA, RECT, MATRIX and
// CXFORMWITHALPHA. Bit-packed records size their fields themselves and end
// byte-aligned.
#pragma once

#include <cstdint>

#include "swf/stream.h"
#include "swfgen/limits.h"

namespace swfgen {

struct SWFColor {
  SWFColor(int32_t red, int32_t green, int32_t blue)
      : Red(red), Green(green), Blue(blue) {}
  // From a 0xRRGGBB value.
  static SWFColor FromRGB(uint32_t rgb) {
    return SWFColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  void Write(SWFStream& stream) const;

  int32_t Red;
  int32_t Green;
  int32_t Blue;
  int32_t Alpha = 255;
  bool hasAlpha = false;
};

struct SWFRect {
  // The Nbits field in front of the four fields.
  static constexpr unsigned kNbitsWidth = kRectNbitsWidth;

  // Corners (xMin, yMin) then (xMax, yMax); stored in RECT field order.
  SWFRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
      : Xmin(xMin), Xmax(xMax), Ymin(yMin), Ymax(yMax) {}
  void Write(SWFStream& stream) const;

  int32_t Xmin;
  int32_t Xmax;
  int32_t Ymin;
  int32_t Ymax;
};

struct SWFMatrix {
  // NScaleBits, NRotateBits and NTranslateBits.
  static constexpr unsigned kNBitsWidth = kRectNbitsWidth;

  // The identity: written as one zero byte.
  SWFMatrix() : isIdentity(1) {}
  SWFMatrix(int32_t hasScale, int32_t scaleX, int32_t scaleY, int32_t hasRotate,
            int32_t rotateSkew0, int32_t rotateSkew1, int32_t translateX,
            int32_t translateY);
  // No scale, no rotation: the form of text labels and the graph.
  static SWFMatrix Translate(int32_t x, int32_t y) {
    return SWFMatrix(0, 0, 0, 0, 0, 0, x, y);
  }
  void Write(SWFStream& stream) const;

  int32_t HasScale = 0;
  uint32_t NScaleBits = 0;
  int32_t ScaleX = 0;
  int32_t ScaleY = 0;
  int32_t HasRotate = 0;
  uint32_t NRotateBits = 0;
  int32_t RotateSkew0 = 0;
  int32_t RotateSkew1 = 0;
  uint32_t NTranslateBits = 0;
  int32_t TranslateX = 0;
  int32_t TranslateY = 0;
  uint16_t isIdentity = 0;
};

class SWFColorTransform {
 public:
  virtual ~SWFColorTransform() = default;
  virtual void Write(SWFStream& stream) const = 0;
};

// CXFORMWITHALPHA. Takes the add flag first, the multiply terms first.
class SWFCxform final : public SWFColorTransform {
 public:
  // The Nbits field shared by the eight terms.
  static constexpr unsigned kNbitsWidth = kCxformNbitsWidth;

  SWFCxform(int32_t hasAddTerms, int32_t hasMultTerms, int32_t redMult,
            int32_t greenMult, int32_t blueMult, int32_t alphaMult,
            int32_t redAdd, int32_t greenAdd, int32_t blueAdd,
            int32_t alphaAdd);
  void Write(SWFStream& stream) const override;

  int32_t HasAddTerms;
  int32_t HasMultTerms;
  uint32_t Nbits;
  int32_t RedMultTerm;
  int32_t GreenMultTerm;
  int32_t BlueMultTerm;
  int32_t AlphaMultTerm;
  int32_t RedAddTerm;
  int32_t GreenAddTerm;
  int32_t BlueAddTerm;
  int32_t AlphaAddTerm;
};

}  // namespace swfgen
