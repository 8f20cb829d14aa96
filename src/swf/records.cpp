// RGB, RGBA, RECT, MATRIX and CXFORMWITHALPHA. Signed groups share one
// field width: the significant bits of the largest magnitude plus a sign
// bit.
#include "swf/records.h"

#include <algorithm>

namespace swfgen {

namespace {

unsigned PairBits(int32_t a, int32_t b) {
  return BitsNeeded(MaxAbs4(a, b, 0, 0), kSignBit);
}

// The cast keeps the two's-complement pattern and WriteBits keeps its low n bits: -3 with n = 3
// goes out as 101. n must come from a maximum that includes value, or its top bits are lost.
void WriteSigned(SWFStream& stream, int32_t value, unsigned n) {
  stream.WriteBits(static_cast<uint32_t>(value), n);
}

void WriteFlag(SWFStream& stream, bool flag) {
  stream.WriteBits(flag ? 1 : 0, 1);
}

}  // namespace

void WriteRGB(SWFStream& stream, const SWFRGB& color) {
  stream.WriteU8(color.Red);
  stream.WriteU8(color.Green);
  stream.WriteU8(color.Blue);
}

void WriteRGBA(SWFStream& stream, const SWFRGBA& color) {
  stream.WriteU8(color.Red);
  stream.WriteU8(color.Green);
  stream.WriteU8(color.Blue);
  stream.WriteU8(color.Alpha);
}

void WriteRect(SWFStream& stream, const SWFRect& rect) {
  const unsigned n =
      BitsNeeded(MaxAbs4(rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax), kSignBit);
  stream.WriteBits(n, kRectNbitsWidth);
  for (int32_t field : {rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax})
    WriteSigned(stream, field, n);
  // The fields rarely fill whole bytes; zero bits complete the last one so that what follows
  // starts on a byte boundary.
  stream.Align();
}

void WriteMatrix(SWFStream& stream, const SWFMatrix& matrix) {
  WriteFlag(stream, matrix.Scale.has_value());
  if (const auto& scale = matrix.Scale) {
    const unsigned n = PairBits(scale->ScaleX, scale->ScaleY);
    stream.WriteBits(n, kRectNbitsWidth);  // NScaleBits
    WriteSigned(stream, scale->ScaleX, n);
    WriteSigned(stream, scale->ScaleY, n);
  }
  WriteFlag(stream, matrix.Rotate.has_value());
  if (const auto& rotate = matrix.Rotate) {
    const unsigned n = PairBits(rotate->RotateSkew0, rotate->RotateSkew1);
    stream.WriteBits(n, kRectNbitsWidth);  // NRotateBits
    WriteSigned(stream, rotate->RotateSkew0, n);
    WriteSigned(stream, rotate->RotateSkew1, n);
  }
  // A translation has no presence flag, so its width is written in either case. When it is absent
  // n is 0 and the two writes below add no bits; a present (0, 0) gets n = 1.
  const SWFTranslate translate = matrix.Translate.value_or(SWFTranslate{});
  const unsigned n = matrix.Translate
                         ? PairBits(translate.TranslateX, translate.TranslateY)
                         : 0;
  stream.WriteBits(n, kRectNbitsWidth);  // NTranslateBits
  WriteSigned(stream, translate.TranslateX, n);
  WriteSigned(stream, translate.TranslateY, n);
  stream.Align();
}

void WriteCxformWithAlpha(SWFStream& stream, const SWFCxformWithAlpha& cxform) {
  const SWFMultTerms mult = cxform.MultTerms.value_or(SWFMultTerms{});
  const SWFAddTerms add = cxform.AddTerms.value_or(SWFAddTerms{});
  // Only present groups may widen the field: the default multiplier 256 of an absent group would
  // otherwise force 10 bits. With both absent n is 1 and no term follows.
  uint32_t largest = 0;
  if (cxform.MultTerms) {
    largest = MaxAbs4(mult.RedMultTerm, mult.GreenMultTerm, mult.BlueMultTerm,
                      mult.AlphaMultTerm);
  }
  if (cxform.AddTerms) {
    largest = std::max(largest, MaxAbs4(add.RedAddTerm, add.GreenAddTerm,
                                        add.BlueAddTerm, add.AlphaAddTerm));
  }
  const unsigned n = BitsNeeded(largest, kSignBit);
  // The add flag comes before the multiply flag, yet the multiply terms are written first; the two
  // orders differ and must stay so.
  WriteFlag(stream, cxform.AddTerms.has_value());
  WriteFlag(stream, cxform.MultTerms.has_value());
  stream.WriteBits(n, kCxformNbitsWidth);
  if (cxform.MultTerms) {
    for (int32_t term : {mult.RedMultTerm, mult.GreenMultTerm,
                         mult.BlueMultTerm, mult.AlphaMultTerm})
      WriteSigned(stream, term, n);
  }
  if (cxform.AddTerms) {
    for (int32_t term :
         {add.RedAddTerm, add.GreenAddTerm, add.BlueAddTerm, add.AlphaAddTerm})
      WriteSigned(stream, term, n);
  }
  stream.Align();
}

}  // namespace swfgen
