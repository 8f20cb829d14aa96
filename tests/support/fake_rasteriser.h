// A scripted rasteriser for tests: returns given outline buffers, ABC widths
// and metrics per character code and records every call, so that worked
// examples can be checked to the byte without a real font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "font/rasteriser.h"

namespace swfgen::testing {

// Builds a GGO_NATIVE buffer: contours of TT_PRIM_LINE / TT_PRIM_QSPLINE /
// TT_PRIM_CSPLINE records with points given in 16.16 or as doubles.
class OutlineBuilder {
 public:
  // Starts a contour at (x, y) (already in the flipped, y-down space).
  OutlineBuilder& Contour(double x, double y);
  OutlineBuilder& Line(std::vector<std::pair<double, double>> points);
  OutlineBuilder& QSpline(std::vector<std::pair<double, double>> points);
  OutlineBuilder& CSpline(std::vector<std::pair<double, double>> points);
  // The finished buffer (headers' cb filled in).
  std::vector<uint8_t> Build() const;

 private:
  struct Curve {
    uint16_t type;
    std::vector<std::pair<double, double>> points;
  };
  struct Polygon {
    std::pair<double, double> start;
    std::vector<Curve> curves;
  };
  std::vector<Polygon> polygons_;
};

struct FakeGlyph {
  std::vector<uint8_t> outline;  // native buffer; empty = blank glyph
  bool missing = false;          // GetGlyphOutlineA answers GDI_ERROR
  ABC abc{0, 1, 0};
};

class FakeRasteriser final : public FontRasteriser {
 public:
  FakeRasteriser();
  ~FakeRasteriser() override;

  // Scripted answers.
  std::map<uint16_t, FakeGlyph> glyphs;  // by character code
  ABC defaultAbc{0, 1, 0};               // for codes not in glyphs
  int32_t ascent = 891;
  int32_t descent = -216;
  // CreateFontIndirectA answers null, as GDI does for a font it cannot make.
  bool noFonts = false;
  // The codes each face (by lfFaceName) has no glyph for; every other face
  // has every code.
  std::map<std::string, std::vector<uint16_t>> lacks;
  // Per face, ascent and descent other than the defaults.
  std::map<std::string, std::pair<int32_t, int32_t>> faceMetrics;

  // Every call, in order, as "Name(args)" text, e.g. "CreateDCA(DISPLAY)",
  // "SelectObject(dc1,font1)", "DeleteObject(font1)", "DeleteDC(dc1)".
  std::vector<std::string> calls;
  // The LOGFONTA of the last CreateFontIndirectA.
  LOGFONTA lastLogFont{};
  // The MAT2 of the last GetGlyphOutlineA.
  MAT2 lastMatrix{};
  // Live handles (created and not yet deleted).
  int liveDCs = 0;
  int liveFonts = 0;
  int liveGlobals = 0;

  // Installs itself as the current rasteriser for its lifetime.
  void Install();

  HDC CreateDCA(const char*, const char*, const char*, const void*) override;
  HFONT CreateFontIndirectA(const LOGFONTA* logFont) override;
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override;
  int DeleteObject(HGDIOBJ object) override;
  int DeleteDC(HDC dc) override;
  uint32_t GetGlyphOutlineA(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override;
  int GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override;
  uint32_t GetGlyphOutlineW(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override;
  int GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override;
  uint32_t GetGlyphIndicesA(HDC dc, const char* text, int count,
                            uint16_t* indices, uint32_t flags) override;
  uint32_t GetGlyphIndicesW(HDC dc, const uint16_t* text, int count,
                            uint16_t* indices, uint32_t flags) override;
  uint32_t GetOutlineTextMetricsA(HDC dc, uint32_t size,
                                  OUTLINETEXTMETRICA* metrics) override;
  HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) override;
  void* GlobalLock(HGLOBAL memory) override;
  int GlobalUnlock(HGLOBAL memory) override;
  HGLOBAL GlobalFree(HGLOBAL memory) override;

 private:
  // The ANSI and wide calls alike, recorded under name.
  uint32_t Outline(const char* name, HDC dc, uint32_t character,
                   uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                   void* buffer, const MAT2* matrix);
  int Widths(const char* name, HDC dc, uint32_t first, uint32_t last,
             ABC* widths);
  void* MakeHandle(std::string name);
  std::string NameOf(const void* handle) const;
  bool IsLive(const void* handle, const char* kind) const;
  // The scripted glyph when dc holds a live fake font, else nullptr.
  const FakeGlyph* Lookup(HDC dc, uint32_t character) const;

  FontRasteriser* previous_ = nullptr;
  bool installed_ = false;
  // Each handle is the address of the string naming it ("dc1", "font1").
  std::map<const void*, std::unique_ptr<std::string>> handles_;
  std::map<const void*, const void*> selected_;  // dc -> its object
  std::map<const void*, std::string> faceOf_;    // font -> its lfFaceName
  // The face selected into dc; empty when none.
  std::string FaceIn(HDC dc) const;
  uint32_t Indices(const char* name, HDC dc, const std::vector<uint16_t>& codes,
                   uint16_t* indices, uint32_t flags);
  std::map<const void*, std::vector<uint8_t>> memory_;
  void* stock_ = nullptr;  // the object a new dc starts with
  int dcSerial_ = 0;
  int fontSerial_ = 0;
  int memorySerial_ = 0;
};

}  // namespace swfgen::testing
