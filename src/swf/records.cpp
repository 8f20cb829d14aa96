// RGB/RGBA, RECT, MATRIX and CXFORMWITHALPHA. Signed groups share one field
// width: the significant bits of the largest magnitude plus a sign bit.
#include "swf/records.h"

#include <algorithm>

namespace swfgen {

namespace {

unsigned PairBits(int32_t a, int32_t b) {
  return BitsNeeded(MaxAbs4(a, b, 0, 0), kSignBit);
}

void WriteSigned(SWFStream& stream, int32_t value, unsigned n) {
  stream.WriteBits(static_cast<uint32_t>(value), n);
}

void WriteFlag(SWFStream& stream, int32_t flag) {
  stream.WriteBits(static_cast<uint32_t>(flag) & 1, 1);
}

}  // namespace

void SWFColor::Write(SWFStream& stream) const {
  stream.WriteU8(static_cast<uint32_t>(Red));
  stream.WriteU8(static_cast<uint32_t>(Green));
  stream.WriteU8(static_cast<uint32_t>(Blue));
  if (hasAlpha) stream.WriteU8(static_cast<uint32_t>(Alpha));
}

void SWFRect::Write(SWFStream& stream) const {
  const unsigned n = BitsNeeded(MaxAbs4(Xmin, Xmax, Ymin, Ymax), kSignBit);
  stream.WriteBits(n, kNbitsWidth);
  for (int32_t field : {Xmin, Xmax, Ymin, Ymax}) WriteSigned(stream, field, n);
  stream.Align();
}

SWFMatrix::SWFMatrix(int32_t hasScale, int32_t scaleX, int32_t scaleY,
                     int32_t hasRotate, int32_t rotateSkew0,
                     int32_t rotateSkew1, int32_t translateX,
                     int32_t translateY)
    : HasScale(hasScale),
      NScaleBits(PairBits(scaleX, scaleY)),
      ScaleX(scaleX),
      ScaleY(scaleY),
      HasRotate(hasRotate),
      NRotateBits(PairBits(rotateSkew0, rotateSkew1)),
      RotateSkew0(rotateSkew0),
      RotateSkew1(rotateSkew1),
      NTranslateBits(PairBits(translateX, translateY)),
      TranslateX(translateX),
      TranslateY(translateY),
      isIdentity(0) {}

// The identity is the one-byte MATRIX: no scale, no rotation, NTranslateBits
// 0 and one fill bit.
void SWFMatrix::Write(SWFStream& stream) const {
  if (isIdentity) {
    stream.WriteU8(0);
    return;
  }
  WriteFlag(stream, HasScale);
  if (HasScale & 1) {
    stream.WriteBits(NScaleBits, kNBitsWidth);
    WriteSigned(stream, ScaleX, NScaleBits);
    WriteSigned(stream, ScaleY, NScaleBits);
  }
  WriteFlag(stream, HasRotate);
  if (HasRotate & 1) {
    stream.WriteBits(NRotateBits, kNBitsWidth);
    WriteSigned(stream, RotateSkew0, NRotateBits);
    WriteSigned(stream, RotateSkew1, NRotateBits);
  }
  stream.WriteBits(NTranslateBits, kNBitsWidth);
  WriteSigned(stream, TranslateX, NTranslateBits);
  WriteSigned(stream, TranslateY, NTranslateBits);
  stream.Align();
}

// The width covers all eight terms, written or not.
SWFCxform::SWFCxform(int32_t hasAddTerms, int32_t hasMultTerms, int32_t redMult,
                     int32_t greenMult, int32_t blueMult, int32_t alphaMult,
                     int32_t redAdd, int32_t greenAdd, int32_t blueAdd,
                     int32_t alphaAdd)
    : HasAddTerms(hasAddTerms),
      HasMultTerms(hasMultTerms),
      Nbits(
          BitsNeeded(std::max(MaxAbs4(redMult, greenMult, blueMult, alphaMult),
                              MaxAbs4(redAdd, greenAdd, blueAdd, alphaAdd)),
                     kSignBit)),
      RedMultTerm(redMult),
      GreenMultTerm(greenMult),
      BlueMultTerm(blueMult),
      AlphaMultTerm(alphaMult),
      RedAddTerm(redAdd),
      GreenAddTerm(greenAdd),
      BlueAddTerm(blueAdd),
      AlphaAddTerm(alphaAdd) {}

void SWFCxform::Write(SWFStream& stream) const {
  WriteFlag(stream, HasAddTerms);
  WriteFlag(stream, HasMultTerms);
  stream.WriteBits(Nbits, kNbitsWidth);
  if (HasMultTerms & 1) {
    for (int32_t term :
         {RedMultTerm, GreenMultTerm, BlueMultTerm, AlphaMultTerm}) {
      WriteSigned(stream, term, Nbits);
    }
  }
  if (HasAddTerms & 1) {
    for (int32_t term : {RedAddTerm, GreenAddTerm, BlueAddTerm, AlphaAddTerm}) {
      WriteSigned(stream, term, Nbits);
    }
  }
  stream.Align();
}

}  // namespace swfgen
