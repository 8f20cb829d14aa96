// The Windows rasteriser: GDI and the kernel's global memory, called as they
// are. Our records are declared with the Win32 layouts, so they pass through
// unchanged; the asserts below hold them to the system's own declarations.
#include <cstddef>

#include "font/rasteriser.h"  // brings <windows.h>

namespace swfgen {
namespace {

// Forwards each rasteriser call to the system function of the same name, casting handles to the
// system's handle types and record pointers in place, without a copy. The class keeps no state of
// its own: the selected font lives in the device context, so outline, width and metric calls
// answer for whatever SelectObject last put there. Return values, failures included, reach the
// caller as the system gave them. DefaultRasteriser hands out the one shared instance.
template <class Ours, class Theirs>
constexpr bool SameSize = sizeof(Ours) == sizeof(Theirs) &&
                          alignof(Ours) == alignof(Theirs);

// Size and alignment alone would let two fields of equal size trade places, which is why the
// offsets of chosen fields are compared as well.
static_assert(SameSize<FIXED, ::FIXED> && SameSize<POINTFX, ::POINTFX> &&
              SameSize<MAT2, ::MAT2> &&
              SameSize<GLYPHMETRICS, ::GLYPHMETRICS> && SameSize<ABC, ::ABC> &&
              SameSize<LOGFONTA, ::LOGFONTA> &&
              SameSize<TTPOLYGONHEADER, ::TTPOLYGONHEADER> &&
              SameSize<TEXTMETRICA, ::TEXTMETRICA> &&
              SameSize<OUTLINETEXTMETRICA, ::OUTLINETEXTMETRICA>);
// lfCharSet sits among single-byte fields, at offset 23 after five 4-byte fields and three bytes,
// and lfFaceName closes the record at offset 28.
static_assert(offsetof(LOGFONTA, lfCharSet) ==
                  offsetof(::LOGFONTA, lfCharSet) &&
              offsetof(LOGFONTA, lfFaceName) ==
                  offsetof(::LOGFONTA, lfFaceName));
// otmpFullName is the last member, so a size or padding change in the fields before it shows up in
// its offset.
static_assert(offsetof(OUTLINETEXTMETRICA, otmAscent) ==
                  offsetof(::OUTLINETEXTMETRICA, otmAscent) &&
              offsetof(OUTLINETEXTMETRICA, otmDescent) ==
                  offsetof(::OUTLINETEXTMETRICA, otmDescent) &&
              offsetof(OUTLINETEXTMETRICA, otmpFullName) ==
                  offsetof(::OUTLINETEXTMETRICA, otmpFullName));

class GdiRasteriser final : public FontRasteriser {
 public:
  HDC CreateDCA(const char* driver, const char* device, const char* output,
                const void* initData) override {
    // The leading :: is needed throughout the class: without it the name would find the member
    // function instead of the system's.
    return ::CreateDCA(driver, device, output,
                       static_cast<const ::DEVMODEA*>(initData));
  }
  HFONT CreateFontIndirectA(const LOGFONTA* logFont) override {
    return ::CreateFontIndirectA(reinterpret_cast<const ::LOGFONTA*>(logFont));
  }
  // Returns the object that was selected before, which the caller has to keep in order to select
  // it back before deleting its own.
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override {
    return ::SelectObject(static_cast<::HDC>(dc),
                          static_cast<::HGDIOBJ>(object));
  }
  int DeleteObject(HGDIOBJ object) override {
    return ::DeleteObject(static_cast<::HGDIOBJ>(object));
  }
  int DeleteDC(HDC dc) override { return ::DeleteDC(static_cast<::HDC>(dc)); }
  uint32_t GetGlyphOutlineA(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override {
    return ::GetGlyphOutlineA(static_cast<::HDC>(dc), character, format,
                              reinterpret_cast<::GLYPHMETRICS*>(metrics),
                              bufferSize, buffer,
                              reinterpret_cast<const ::MAT2*>(matrix));
  }
  // widths must have room for last - first + 1 entries.
  int GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override {
    return ::GetCharABCWidthsA(static_cast<::HDC>(dc), first, last,
                               reinterpret_cast<::ABC*>(widths));
  }
  uint32_t GetGlyphOutlineW(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override {
    return ::GetGlyphOutlineW(static_cast<::HDC>(dc), character, format,
                              reinterpret_cast<::GLYPHMETRICS*>(metrics),
                              bufferSize, buffer,
                              reinterpret_cast<const ::MAT2*>(matrix));
  }
  int GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override {
    return ::GetCharABCWidthsW(static_cast<::HDC>(dc), first, last,
                               reinterpret_cast<::ABC*>(widths));
  }
  uint32_t GetGlyphIndicesA(HDC dc, const char* text, int count,
                            uint16_t* indices, uint32_t flags) override {
    return ::GetGlyphIndicesA(static_cast<::HDC>(dc), text, count, indices,
                              flags);
  }
  uint32_t GetGlyphIndicesW(HDC dc, const uint16_t* text, int count,
                            uint16_t* indices, uint32_t flags) override {
    // WCHAR is a distinct type from uint16_t, so the text pointer needs a cast, and that works
    // only while both are two bytes wide.
    static_assert(sizeof(uint16_t) == sizeof(::WCHAR));
    return ::GetGlyphIndicesW(static_cast<::HDC>(dc),
                              reinterpret_cast<const ::WCHAR*>(text), count,
                              indices, flags);
  }
  uint32_t GetOutlineTextMetricsA(HDC dc, uint32_t size,
                                  OUTLINETEXTMETRICA* metrics) override {
    return ::GetOutlineTextMetricsA(
        static_cast<::HDC>(dc), size,
        reinterpret_cast<::OUTLINETEXTMETRICA*>(metrics));
  }
  // A movable block is a handle, not an address: only GlobalLock gives the
  // bytes, and the callers lock it before use.
  HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) override {
    return ::GlobalAlloc(flags, bytes);
  }
  void* GlobalLock(HGLOBAL memory) override {
    return ::GlobalLock(static_cast<::HGLOBAL>(memory));
  }
  // Zero is not proof of failure: the system also returns it when the last lock has been released.
  int GlobalUnlock(HGLOBAL memory) override {
    return ::GlobalUnlock(static_cast<::HGLOBAL>(memory));
  }
  // Success is null here; on failure the handle itself comes back.
  HGLOBAL GlobalFree(HGLOBAL memory) override {
    return ::GlobalFree(static_cast<::HGLOBAL>(memory));
  }
};

}  // namespace

// Built on the first call, and the reference stays valid until static objects are destroyed at
// exit.
FontRasteriser& DefaultRasteriser() {
  static GdiRasteriser rasteriser;
  return rasteriser;
}

}  // namespace swfgen
