// The scripted fake: handles are addresses of strings that name them ("dc1",
// "font1", "mem1"), so that the call log reads like the calls themselves.
#include "support/fake_rasteriser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "font/fixed_point.h"
#include "swf/shift_jis.h"

namespace swfgen::testing {
namespace {

// Low byte first: 0x1234 goes out as 34 12. The casts drop whatever lies above bit 15.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so the four bytes are little-endian: 0x00018000, which is 1.5 in 16.16, gives 00
// 80 01 00. This matches the FIXED layout of GDI, fraction before whole part.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The casts to unsigned keep the two's complement bits of a negative coordinate.
void PutPoint(std::vector<uint8_t>& out, std::pair<double, double> p) {
  PutU32(out, static_cast<uint32_t>(FixedFromDouble(p.first)));
  PutU32(out, static_cast<uint32_t>(FixedFromDouble(p.second)));
}

// Pads to four digits, so 0x41 is logged as "0x0041"; a wider code keeps its extra digits.
std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

}  // namespace

OutlineBuilder& OutlineBuilder::Contour(double x, double y) {
  polygons_.push_back(Polygon{{x, y}, {}});
  return *this;
}

// The curve joins the contour begun last, so Contour has to be called first: back() of an empty
// vector is undefined. The same holds for QSpline and CSpline.
OutlineBuilder& OutlineBuilder::Line(
    std::vector<std::pair<double, double>> points) {
  polygons_.back().curves.push_back(Curve{TT_PRIM_LINE, std::move(points)});
  return *this;
}

OutlineBuilder& OutlineBuilder::QSpline(
    std::vector<std::pair<double, double>> points) {
  polygons_.back().curves.push_back(Curve{TT_PRIM_QSPLINE, std::move(points)});
  return *this;
}

OutlineBuilder& OutlineBuilder::CSpline(
    std::vector<std::pair<double, double>> points) {
  polygons_.back().curves.push_back(Curve{TT_PRIM_CSPLINE, std::move(points)});
  return *this;
}

std::vector<uint8_t> OutlineBuilder::Build() const {
  std::vector<uint8_t> out;
  for (const Polygon& polygon : polygons_) {
    // cb spans the header and the curves of its contour: each curve adds two 16-bit fields and 8
    // bytes a point. With the 16-byte header written below, one line of 3 points gives 16 + 4 + 24
    // = 44. It is summed before anything is written because it comes first in the header.
    uint32_t cb = sizeof(TTPOLYGONHEADER);
    for (const Curve& curve : polygon.curves) cb += 4 + 8 * curve.points.size();
    PutU32(out, cb);
    PutU32(out, TT_POLYGON_TYPE);
    PutPoint(out, polygon.start);
    for (const Curve& curve : polygon.curves) {
      PutU16(out, curve.type);
      // The point count is a 16-bit field, so one curve can hold at most 65535 points.
      PutU16(out, static_cast<uint32_t>(curve.points.size()));
      for (const auto& point : curve.points) PutPoint(out, point);
    }
  }
  return out;
}

FakeRasteriser::FakeRasteriser() = default;

// Puts the earlier rasteriser back if Install ran. Fakes installed one over another must therefore
// go in reverse order, or a destroyed one becomes current again.
FakeRasteriser::~FakeRasteriser() {
  if (installed_) SetRasteriser(previous_);
}

void FakeRasteriser::Install() {
  // A second call must not reach SetRasteriser: previous_ would become this object, and the
  // destructor would put the dying fake back.
  if (installed_) return;
  previous_ = SetRasteriser(this);
  installed_ = true;
}

// The string lives on the heap under a unique_ptr, so its address, which is the handle, stays the
// same while the map changes. The address is taken before the move empties text.
void* FakeRasteriser::MakeHandle(std::string name) {
  auto text = std::make_unique<std::string>(std::move(name));
  void* handle = text.get();
  handles_[handle] = std::move(text);
  return handle;
}

// A handle already deleted reads "unknown", so a second DeleteDC is logged as "DeleteDC(unknown)".
std::string FakeRasteriser::NameOf(const void* handle) const {
  if (handle == nullptr) return "null";
  auto it = handles_.find(handle);
  return it == handles_.end() ? "unknown" : *it->second;
}

// The kind is the prefix of the name: "dc" matches "dc1" but not "font1", so a live handle of the
// wrong kind fails too.
bool FakeRasteriser::IsLive(const void* handle, const char* kind) const {
  auto it = handles_.find(handle);
  return it != handles_.end() && it->second->rfind(kind, 0) == 0;
}

HDC FakeRasteriser::CreateDCA(const char* driver, const char*, const char*,
                              const void*) {
  calls.push_back(std::string("CreateDCA(") + (driver ? driver : "null") + ")");
  // One stock object serves all the dcs. Its name does not begin with "font", so Lookup answers
  // null until a font is selected.
  if (stock_ == nullptr) stock_ = MakeHandle("stock");
  HDC dc = MakeHandle("dc" + std::to_string(++dcSerial_));
  selected_[dc] = stock_;
  ++liveDCs;
  return dc;
}

HFONT FakeRasteriser::CreateFontIndirectA(const LOGFONTA* logFont) {
  calls.push_back("CreateFontIndirectA(" +
                  std::string(logFont ? logFont->lfFaceName : "null") + ")");
  if (logFont == nullptr) return nullptr;
  // Kept before the noFonts check, so a test can also inspect a request that was refused.
  lastLogFont = *logFont;
  if (noFonts) return nullptr;
  ++liveFonts;
  void* font = MakeHandle("font" + std::to_string(++fontSerial_));
  faceOf_[font] = logFont->lfFaceName;
  return font;
}

HGDIOBJ FakeRasteriser::SelectObject(HDC dc, HGDIOBJ object) {
  calls.push_back("SelectObject(" + NameOf(dc) + "," + NameOf(object) + ")");
  // A refused selection leaves the dc as it was. The stock object is accepted so that a caller can
  // put back what its first selection returned.
  if (!IsLive(dc, "dc") || !(IsLive(object, "font") || object == stock_))
    return nullptr;
  const void* previous = selected_[dc];
  selected_[dc] = object;
  return const_cast<void*>(previous);
}

int FakeRasteriser::DeleteObject(HGDIOBJ object) {
  // Logged before the erase, while the handle still has its name.
  calls.push_back("DeleteObject(" + NameOf(object) + ")");
  // The stock object, null and a font already deleted end here, so liveFonts drops once per font.
  // A font still selected is deleted all the same, and Lookup then answers null for that dc.
  if (!IsLive(object, "font")) return 0;
  handles_.erase(object);
  --liveFonts;
  return 1;
}

int FakeRasteriser::DeleteDC(HDC dc) {
  calls.push_back("DeleteDC(" + NameOf(dc) + ")");
  if (!IsLive(dc, "dc")) return 0;
  // The selection goes together with the handle, but the selected font stays live and counted
  // until DeleteObject.
  selected_.erase(dc);
  handles_.erase(dc);
  --liveDCs;
  return 1;
}

// GDI answers only for a dc with an outline font selected.
const FakeGlyph* FakeRasteriser::Lookup(HDC dc, uint32_t character) const {
  // Stands for codes without a script: an empty outline that is not missing. It is static because
  // its address is returned.
  static const FakeGlyph blank;
  // at() finds an entry for each live dc, since CreateDCA adds the handle and the selection
  // together and DeleteDC removes both.
  if (!IsLive(dc, "dc") || !IsLive(selected_.at(dc), "font")) return nullptr;
  auto it = glyphs.find(static_cast<uint16_t>(character));
  return it == glyphs.end() ? &blank : &it->second;
}

uint32_t FakeRasteriser::GetGlyphOutlineA(HDC dc, uint32_t character,
                                          uint32_t format,
                                          GLYPHMETRICS* metrics,
                                          uint32_t bufferSize, void* buffer,
                                          const MAT2* matrix) {
  return Outline("GetGlyphOutlineA", dc, character, format, metrics, bufferSize,
                 buffer, matrix);
}

uint32_t FakeRasteriser::GetGlyphOutlineW(HDC dc, uint32_t character,
                                          uint32_t format,
                                          GLYPHMETRICS* metrics,
                                          uint32_t bufferSize, void* buffer,
                                          const MAT2* matrix) {
  return Outline("GetGlyphOutlineW", dc, character, format, metrics, bufferSize,
                 buffer, matrix);
}

int FakeRasteriser::GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                                      ABC* widths) {
  return Widths("GetCharABCWidthsA", dc, first, last, widths);
}

int FakeRasteriser::GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                                      ABC* widths) {
  return Widths("GetCharABCWidthsW", dc, first, last, widths);
}

uint32_t FakeRasteriser::Outline(const char* name, HDC dc, uint32_t character,
                                 uint32_t format, GLYPHMETRICS* metrics,
                                 uint32_t bufferSize, void* buffer,
                                 const MAT2* matrix) {
  // A null buffer is logged as "null" whatever size was passed, which tells the size query from
  // the fetch. The inner parentheses make a std::string first, as two C strings cannot be added.
  calls.push_back(name + ("(" + NameOf(dc)) + "," + Hex(character) + "," +
                  std::to_string(format) + "," +
                  (buffer ? std::to_string(bufferSize) : std::string("null")) +
                  ")");
  if (matrix != nullptr) lastMatrix = *matrix;
  const FakeGlyph* glyph = Lookup(dc, character);
  if (glyph == nullptr || glyph->missing || format != GGO_NATIVE ||
      matrix == nullptr) {
    return GDI_ERROR;
  }
  if (metrics != nullptr) *metrics = GLYPHMETRICS{};
  const auto size = static_cast<uint32_t>(glyph->outline.size());
  // Callers ask twice: with a null buffer for the size, then with a buffer for the bytes. A blank
  // glyph answers 0 both times, which is not GDI_ERROR.
  if (buffer == nullptr) return size;
  if (bufferSize < size) return GDI_ERROR;
  // An empty vector may have a null data(), which memcpy must not be given.
  if (size != 0) std::memcpy(buffer, glyph->outline.data(), size);
  return size;
}

int FakeRasteriser::Widths(const char* name, HDC dc, uint32_t first,
                           uint32_t last, ABC* widths) {
  calls.push_back(name + ("(" + NameOf(dc)) + "," + Hex(first) + "," +
                  Hex(last) + ")");
  // Lookup serves here to check the dc and its font; a blank glyph passes. The bound on last keeps
  // the 16-bit cast below from wrapping.
  if (widths == nullptr || Lookup(dc, first) == nullptr || last < first ||
      last > 0xFFFF)
    return 0;
  for (uint32_t code = first; code <= last; ++code) {
    auto it = glyphs.find(static_cast<uint16_t>(code));
    // Entries count from first: for 0x41 to 0x43 the caller needs room for three, and 0x43 goes to
    // widths[2]. A glyph marked missing still gives its abc.
    widths[code - first] = it == glyphs.end() ? defaultAbc : it->second.abc;
  }
  return 1;
}

// Empty for an unknown dc and for one that still holds the stock object, which has no face
// recorded.
std::string FakeRasteriser::FaceIn(HDC dc) const {
  auto selected = selected_.find(dc);
  if (selected == selected_.end()) return {};
  auto face = faceOf_.find(selected->second);
  return face == faceOf_.end() ? std::string() : face->second;
}

uint32_t FakeRasteriser::Indices(const char* name, HDC dc,
                                 const std::vector<uint16_t>& codes,
                                 uint16_t* indices, uint32_t flags) {
  std::string call = name + ("(" + NameOf(dc));
  for (const uint16_t code : codes) call += "," + Hex(code);
  calls.push_back(call + ")");
  // Code 0 is arbitrary: the call tests that the dc is live and has a live font.
  if (Lookup(dc, 0) == nullptr || indices == nullptr) return GDI_ERROR;
  const auto lacking = lacks.find(FaceIn(dc));
  for (size_t i = 0; i < codes.size(); ++i) {
    const bool lacked =
        lacking != lacks.end() &&
        std::find(lacking->second.begin(), lacking->second.end(), codes[i]) !=
            lacking->second.end();
    // Indices are the code plus one, so 0x41 gives 0x42. That leaves index 0, for codes below
    // 0xFFFF, to mean a lacking glyph when the caller did not ask for marking.
    indices[i] =
        lacked
            ? ((flags & GGI_MARK_NONEXISTING_GLYPHS) != 0 ? kNoGlyphIndex : 0)
            : static_cast<uint16_t>(codes[i] + 1);
  }
  return static_cast<uint32_t>(codes.size());
}

// A double-byte code is two bytes, a lead byte and its trail.
uint32_t FakeRasteriser::GetGlyphIndicesA(HDC dc, const char* text, int count,
                                          uint16_t* indices, uint32_t flags) {
  std::vector<uint16_t> codes;
  for (int i = 0; text != nullptr && i < count; ++i) {
    // char may be signed, so the byte is made unsigned before it is tested and shifted.
    const auto b = static_cast<uint8_t>(text[i]);
    // The bytes 82 A0 become the one code 0x82A0, so the result can be smaller than count. A lead
    // byte at the very end has no trail and stands as a code of its own.
    if (IsLeadByte(b) && i + 1 < count)
      codes.push_back(
          static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[++i])));
    else
      codes.push_back(b);
  }
  return Indices("GetGlyphIndicesA", dc, codes, indices, flags);
}

uint32_t FakeRasteriser::GetGlyphIndicesW(HDC dc, const uint16_t* text,
                                          int count, uint16_t* indices,
                                          uint32_t flags) {
  // A negative count gives an empty range instead of an end before its start.
  std::vector<uint16_t> codes(text, text + std::max(count, 0));
  return Indices("GetGlyphIndicesW", dc, codes, indices, flags);
}

uint32_t FakeRasteriser::GetOutlineTextMetricsA(HDC dc, uint32_t size,
                                                OUTLINETEXTMETRICA* metrics) {
  calls.push_back("GetOutlineTextMetricsA(" + NameOf(dc) + "," +
                  std::to_string(size) + ")");
  if (Lookup(dc, 0) == nullptr) return 0;
  // A null metrics pointer asks for the size needed, whatever size says.
  if (metrics == nullptr) return sizeof(OUTLINETEXTMETRICA);
  if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
  *metrics = OUTLINETEXTMETRICA{};
  metrics->otmSize = sizeof(OUTLINETEXTMETRICA);
  metrics->otmEMSquare = 1024;
  int32_t ascent = this->ascent, descent = this->descent;
  if (auto face = faceMetrics.find(FaceIn(dc)); face != faceMetrics.end())
    std::tie(ascent, descent) = face->second;
  metrics->otmAscent = ascent;
  metrics->otmDescent = descent;
  metrics->otmTextMetrics.tmAscent = ascent;
  // otmDescent is negative below the baseline while tmDescent is a positive distance. With the
  // defaults 891 and -216, tmDescent is 216 and tmHeight is 1107.
  metrics->otmTextMetrics.tmDescent = -descent;
  metrics->otmTextMetrics.tmHeight = ascent - descent;
  return sizeof(OUTLINETEXTMETRICA);
}

HGLOBAL FakeRasteriser::GlobalAlloc(uint32_t flags, size_t bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "GlobalAlloc(0x%X,%zu)", flags, bytes);
  calls.push_back(text);
  HGLOBAL memory = MakeHandle("mem" + std::to_string(++memorySerial_));
  // The block is zeroed whatever the flags say.
  memory_[memory].assign(bytes, 0);
  ++liveGlobals;
  return memory;
}

void* FakeRasteriser::GlobalLock(HGLOBAL memory) {
  calls.push_back("GlobalLock(" + NameOf(memory) + ")");
  auto it = memory_.find(memory);
  // Null for a freed or unknown handle and for a block of no bytes. Otherwise the pointer holds
  // until GlobalFree, as the vector is not resized after its allocation.
  if (it == memory_.end() || it->second.empty()) return nullptr;
  return it->second.data();
}

// Locks are not counted, so this is recorded and changes nothing else.
int FakeRasteriser::GlobalUnlock(HGLOBAL memory) {
  calls.push_back("GlobalUnlock(" + NameOf(memory) + ")");
  return 0;
}

HGLOBAL FakeRasteriser::GlobalFree(HGLOBAL memory) {
  calls.push_back("GlobalFree(" + NameOf(memory) + ")");
  // As in Win32, failure hands the handle back and success gives null. A second free thus returns
  // its argument and leaves liveGlobals alone.
  if (memory_.erase(memory) == 0) return memory;
  handles_.erase(memory);
  --liveGlobals;
  return nullptr;
}

}  // namespace swfgen::testing
