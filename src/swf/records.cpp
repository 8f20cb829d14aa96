// RGB, RGBA, RECT, MATRIX, CXFORM and CXFORMWITHALPHA. Signed groups share
// one field width: the significant bits of the largest magnitude plus a
// sign bit. The readers take the widths as the record gives them.
#include "swf/records.h"

#include <algorithm>

namespace swfgen {

namespace {

// The widest field a count of countBits holds. A group whose magnitude
// needs one bit more (a value of -2^(n-1), which n bits hold in two's
// complement) takes that width; a wider one does not fit at all.
constexpr unsigned WidestField(unsigned countBits) {
  // A count of 5 bits gives 31, one of 4 bits gives 15.
  return (1u << countBits) - 1;
}

// The cap keeps the width itself writable in its count field; an uncapped 32 would not fit in 5
// bits.
unsigned GroupBits(uint32_t largest, unsigned countBits) {
  return std::min(BitsNeeded(largest, kSignBit), WidestField(countBits));
}

// The zeros fill the two spare places of MaxAbs4 and cannot raise the largest magnitude.
unsigned PairBits(int32_t a, int32_t b) {
  return GroupBits(MaxAbs4(a, b, 0, 0), kRectNbitsWidth);
}

void WriteSigned(SWFStream& stream, int32_t value, unsigned n) {
  // The cast keeps the two's complement pattern: -3 becomes 0xFFFFFFFD, whose low 5 bits 11101 are
  // what SignedBits(5) turns back into -3.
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

SWFRGB ReadRGB(SWFReader& reader) {
  SWFRGB color;
  color.Red = reader.U8();
  color.Green = reader.U8();
  color.Blue = reader.U8();
  return color;
}

SWFRGBA ReadRGBA(SWFReader& reader) {
  // The conversion from RGB sets alpha to 255 for the moment; the fourth byte then replaces it.
  SWFRGBA color = ReadRGB(reader);
  color.Alpha = reader.U8();
  return color;
}

// hasAlpha decides whether three or four bytes are consumed, so it must match the one the record
// was written with, or every later field is read from the wrong place.
SWFRGBA ReadColor(SWFReader& reader, bool hasAlpha) {
  return hasAlpha ? ReadRGBA(reader) : SWFRGBA(ReadRGB(reader));
}

// Without alpha the colour's Alpha is dropped, so only an opaque colour comes back unchanged
// through ReadColor.
void WriteColor(SWFStream& stream, const SWFRGBA& color, bool hasAlpha) {
  if (hasAlpha)
    WriteRGBA(stream, color);
  else
    WriteRGB(stream, color.WithoutAlpha());
}

void WriteRect(SWFStream& stream, const SWFRect& rect) {
  // One width serves all four fields, so the largest decides: for 0, 200, 0, 100 it is 200, with 8
  // significant bits and a sign, hence 9. The record is then 5 + 4 * 9 = 41 bits, padded to 6
  // bytes.
  const unsigned n = GroupBits(
      MaxAbs4(rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax), kRectNbitsWidth);
  stream.WriteBits(n, kRectNbitsWidth);
  for (int32_t field : {rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax})
    WriteSigned(stream, field, n);
  stream.Align();
}

SWFRect ReadRect(SWFReader& reader) {
  // A width of 0 is valid and gives the all-zero rectangle, since SignedBits(0) returns 0 without
  // consuming anything.
  const unsigned n = reader.Bits(kRectNbitsWidth);
  SWFRect rect;
  rect.Xmin = reader.SignedBits(n);
  rect.Xmax = reader.SignedBits(n);
  rect.Ymin = reader.SignedBits(n);
  rect.Ymax = reader.SignedBits(n);
  reader.Align();
  return rect;
}

void WriteMatrix(SWFStream& stream, const SWFMatrix& matrix) {
  WriteFlag(stream, matrix.Scale.has_value());
  if (const auto& scale = matrix.Scale) {
    // Scale, rotation and translation each get a width of their own, so a large translation does
    // not widen the scale fields.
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
  // The translation has no flag, so its width must tell whether it is there. Absent, it is 0, and
  // the two flags and the 5-bit width fill 7 bits of one byte. A present (0, 0) still needs its
  // sign bit, which makes the width nonzero and lets ReadMatrix keep it apart from an absent one.
  const SWFTranslate translate = matrix.Translate.value_or(SWFTranslate{});
  const unsigned n = matrix.Translate
                         ? PairBits(translate.TranslateX, translate.TranslateY)
                         : 0;
  stream.WriteBits(n, kRectNbitsWidth);  // NTranslateBits
  WriteSigned(stream, translate.TranslateX, n);
  WriteSigned(stream, translate.TranslateY, n);
  stream.Align();
}

SWFMatrix ReadMatrix(SWFReader& reader) {
  SWFMatrix matrix;
  if (reader.Flag()) {  // HasScale
    // A width of 0 here still stores a scale of (0, 0), because the flag and not the width says
    // that the part is present; the rotation below works the same way.
    const unsigned n = reader.Bits(kRectNbitsWidth);
    SWFScale scale;
    scale.ScaleX = reader.SignedBits(n);
    scale.ScaleY = reader.SignedBits(n);
    matrix.Scale = scale;
  }
  if (reader.Flag()) {  // HasRotate
    const unsigned n = reader.Bits(kRectNbitsWidth);
    SWFRotate rotate;
    rotate.RotateSkew0 = reader.SignedBits(n);
    rotate.RotateSkew1 = reader.SignedBits(n);
    matrix.Rotate = rotate;
  }
  if (const unsigned n = reader.Bits(kRectNbitsWidth); n != 0) {
    SWFTranslate translate;
    translate.TranslateX = reader.SignedBits(n);
    translate.TranslateY = reader.SignedBits(n);
    matrix.Translate = translate;
  }
  // The padding must be passed over here, as a caller may go on with a bit field, which does not
  // align by itself.
  reader.Align();
  return matrix;
}

namespace {

// CXFORMWITHALPHA, or CXFORM with its three terms a group.
void WriteCxformTerms(SWFStream& stream, const SWFCxformWithAlpha& cxform,
                      bool hasAlpha) {
  const SWFMultTerms mult = cxform.MultTerms.value_or(SWFMultTerms{});
  const SWFAddTerms add = cxform.AddTerms.value_or(SWFAddTerms{});
  // An alpha that is not written must not widen the fields: the default 256 needs 10 bits, while a
  // red term of 64 needs only 8.
  const int32_t multAlpha = hasAlpha ? mult.AlphaMultTerm : 0;
  const int32_t addAlpha = hasAlpha ? add.AlphaAddTerm : 0;
  uint32_t largest = 0;
  // Only the groups present count towards the shared width. The defaults standing in for absent
  // multiply terms are 256 and would otherwise force 10 bits on small add terms.
  if (cxform.MultTerms) {
    largest = MaxAbs4(mult.RedMultTerm, mult.GreenMultTerm, mult.BlueMultTerm,
                      multAlpha);
  }
  if (cxform.AddTerms) {
    largest = std::max(largest, MaxAbs4(add.RedAddTerm, add.GreenAddTerm,
                                        add.BlueAddTerm, addAlpha));
  }
  const unsigned n = GroupBits(largest, kCxformNbitsWidth);
  // The add flag comes before the multiply flag, yet the multiply terms come before the add terms
  // below. ReadCxformTerms relies on the same crossed order, so the two must change together.
  WriteFlag(stream, cxform.AddTerms.has_value());
  WriteFlag(stream, cxform.MultTerms.has_value());
  stream.WriteBits(n, kCxformNbitsWidth);
  if (cxform.MultTerms) {
    for (int32_t term :
         {mult.RedMultTerm, mult.GreenMultTerm, mult.BlueMultTerm})
      WriteSigned(stream, term, n);
    if (hasAlpha) WriteSigned(stream, mult.AlphaMultTerm, n);
  }
  if (cxform.AddTerms) {
    for (int32_t term : {add.RedAddTerm, add.GreenAddTerm, add.BlueAddTerm})
      WriteSigned(stream, term, n);
    if (hasAlpha) WriteSigned(stream, add.AlphaAddTerm, n);
  }
  stream.Align();
}

// hasAlpha comes from the caller, since nothing in the record tells whether a group has three or
// four terms. A wrong value shifts every field after the first group's blue term.
SWFCxformWithAlpha ReadCxformTerms(SWFReader& reader, bool hasAlpha) {
  SWFCxformWithAlpha cxform;
  // Both flags are read into locals first, because the width stands between them and the terms,
  // and the terms follow in the opposite order.
  const bool hasAdd = reader.Flag();
  const bool hasMult = reader.Flag();
  const unsigned n = reader.Bits(kCxformNbitsWidth);
  if (hasMult) {
    // Terms of a present group replace the defaults even at width 0: the multiply terms read are
    // then 0, not the neutral 256.
    SWFMultTerms mult;
    mult.RedMultTerm = reader.SignedBits(n);
    mult.GreenMultTerm = reader.SignedBits(n);
    mult.BlueMultTerm = reader.SignedBits(n);
    if (hasAlpha) mult.AlphaMultTerm = reader.SignedBits(n);
    cxform.MultTerms = mult;
  }
  if (hasAdd) {
    SWFAddTerms add;
    add.RedAddTerm = reader.SignedBits(n);
    add.GreenAddTerm = reader.SignedBits(n);
    add.BlueAddTerm = reader.SignedBits(n);
    if (hasAlpha) add.AlphaAddTerm = reader.SignedBits(n);
    cxform.AddTerms = add;
  }
  reader.Align();
  return cxform;
}

}  // namespace

void WriteCxformWithAlpha(SWFStream& stream, const SWFCxformWithAlpha& cxform) {
  WriteCxformTerms(stream, cxform, true);
}

SWFCxformWithAlpha ReadCxformWithAlpha(SWFReader& reader) {
  return ReadCxformTerms(reader, true);
}

// Alpha terms set in cxform are left out of the record, so ReadCxform gives 256 and 0 in their
// place for the groups present.
void WriteCxform(SWFStream& stream, const SWFCxformWithAlpha& cxform) {
  WriteCxformTerms(stream, cxform, false);
}

SWFCxformWithAlpha ReadCxform(SWFReader& reader) {
  return ReadCxformTerms(reader, false);
}

}  // namespace swfgen
