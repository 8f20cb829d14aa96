// The Windows GDI data layouts that the font code speaks, declared here with
// their Win32 field order and sizes (32-bit Windows), so that every
// rasteriser, whatever it runs on, fills the same records.
//
// On Windows the constants below are <windows.h> macros of the same values.
// That header comes first here, so that a file may include both in either
// order, and the names it defines are then taken from it.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace swfgen {

using HDC = void*;
using HFONT = void*;
using HGDIOBJ = void*;
using HGLOBAL = void*;
// What GetGlyphIndices gives a character the face lacks, under
// GGI_MARK_NONEXISTING_GLYPHS.
constexpr uint16_t kNoGlyphIndex = 0xFFFF;

#ifndef _WIN32
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;
constexpr uint32_t GGO_NATIVE = 2;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t TT_POLYGON_TYPE = 24;
constexpr uint16_t TT_PRIM_LINE = 1;
constexpr uint16_t TT_PRIM_QSPLINE = 2;
constexpr uint16_t TT_PRIM_CSPLINE = 3;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr int LF_FACESIZE = 32;
constexpr int32_t FW_NORMAL = 400;
constexpr uint32_t GGI_MARK_NONEXISTING_GLYPHS = 0x0001;
#else
static_assert(GDI_ERROR == 0xFFFFFFFFu && GGO_NATIVE == 2 &&
              GMEM_MOVEABLE == 0x0002 && GMEM_ZEROINIT == 0x0040 &&
              TT_POLYGON_TYPE == 24 && TT_PRIM_LINE == 1 &&
              TT_PRIM_QSPLINE == 2 && TT_PRIM_CSPLINE == 3 &&
              ANSI_CHARSET == 0 && DEFAULT_CHARSET == 1 &&
              SHIFTJIS_CHARSET == 128 && LF_FACESIZE == 32 &&
              FW_NORMAL == 400 && GGI_MARK_NONEXISTING_GLYPHS == 0x0001);
#endif

// 16.16 fixed point: the integer part is value, the fraction fract / 65536.
struct FIXED {
  uint16_t fract;
  int16_t value;
};

struct POINTFX {
  FIXED x;
  FIXED y;
};

struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};

struct POINT {
  int32_t x;
  int32_t y;
};

struct GLYPHMETRICS {
  uint32_t gmBlackBoxX;
  uint32_t gmBlackBoxY;
  POINT gmptGlyphOrigin;
  int16_t gmCellIncX;
  int16_t gmCellIncY;
};

struct ABC {
  int32_t abcA;
  uint32_t abcB;
  int32_t abcC;
};

struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

// Native outline buffer records (GGO_NATIVE).
struct TTPOLYGONHEADER {
  uint32_t cb;
  uint32_t dwType;
  POINTFX pfxStart;
};

struct TTPOLYCURVE {
  uint16_t wType;
  uint16_t cpfx;
  POINTFX apfx[1];
};

struct TEXTMETRICA {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

struct PANOSE {
  uint8_t bytes[10];
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The 212-byte record of 32-bit Windows; the four name fields are byte
// offsets into the record there (pointer-sized on 32-bit Windows).
struct OUTLINETEXTMETRICA {
  uint32_t otmSize;
  TEXTMETRICA otmTextMetrics;
  uint8_t otmFiller;
  PANOSE otmPanoseNumber;
  uint32_t otmfsSelection;
  uint32_t otmfsType;
  int32_t otmsCharSlopeRise;
  int32_t otmsCharSlopeRun;
  int32_t otmItalicAngle;
  uint32_t otmEMSquare;
  int32_t otmAscent;
  int32_t otmDescent;
  uint32_t otmLineGap;
  uint32_t otmsCapEmHeight;
  uint32_t otmsXHeight;
  RECT otmrcFontBox;
  int32_t otmMacAscent;
  int32_t otmMacDescent;
  uint32_t otmMacLineGap;
  uint32_t otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  uint32_t otmsStrikeoutSize;
  int32_t otmsStrikeoutPosition;
  int32_t otmsUnderscoreSize;
  int32_t otmsUnderscorePosition;
  uint32_t otmpFamilyName;
  uint32_t otmpFaceName;
  uint32_t otmpStyleName;
  uint32_t otmpFullName;
};

static_assert(sizeof(FIXED) == 4 && sizeof(POINTFX) == 8);
static_assert(sizeof(TTPOLYGONHEADER) == 16);
static_assert(sizeof(ABC) == 12 && sizeof(GLYPHMETRICS) == 20);
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(TEXTMETRICA) == 56);
static_assert(sizeof(OUTLINETEXTMETRICA) == 212);

}  // namespace swfgen
