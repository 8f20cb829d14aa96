// GDI's font operations on FreeType: the entry points with their handle
// tables, glyph loading and the outline cache.
//
// Handles are addresses of our own objects, checked against the live sets
// before use, so a stale or foreign handle fails like it does under GDI
// instead of being dereferenced. Everything that costs a glyph load is kept
// for the process: ABC widths and a bounded set of recently used outlines
// (the face library keeps matches, opened faces and code decoding).
#include "font/rasteriser_freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "font/faces_freetype.h"
#include "font/native_outline_freetype.h"
#include "swf/shift_jis.h"

namespace swfgen {
namespace {

// The outline as GDI loads it for GGO_NATIVE: hinted, never a bitmap, and
// with hinting errors reported so that such glyphs can be loaded unhinted.
constexpr FT_Int32 kHintedLoad = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP |
                                 FT_LOAD_PEDANTIC |
                                 FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
constexpr FT_Int32 kUnhintedLoad = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                   FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;

struct Font {
  LOGFONTA logFont{};
  Face* face = nullptr;
  uint64_t serial = 0;
  FT_UInt ppem = 0;
  CodePage codePage = CodePage::Western;
};

struct DeviceContext {
  Font* selected = nullptr;
};

// An outline as GetGlyphOutlineA answers for it: the size (or GDI_ERROR),
// the GGO_NATIVE buffer and the metrics.
struct NativeGlyph {
  uint32_t result = GDI_ERROR;
  GLYPHMETRICS metrics{};
  std::vector<uint8_t> outline;
};

// Everything an outline depends on: the opened face, the size and style the
// font asked for, the code page that maps the code to a glyph, the code and
// the MAT2.
struct GlyphKey {
  const Face* face = nullptr;
  FT_UInt ppem = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  CodePage codePage = CodePage::Western;
  uint32_t code = 0;
  FT_Matrix matrix{};

  bool operator==(const GlyphKey& o) const {
    return face == o.face && ppem == o.ppem && weight == o.weight &&
           italic == o.italic && codePage == o.codePage && code == o.code &&
           matrix.xx == o.matrix.xx && matrix.xy == o.matrix.xy &&
           matrix.yx == o.matrix.yx && matrix.yy == o.matrix.yy;
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.face);
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(k.ppem);
    mix(static_cast<uint64_t>(k.weight) << 8 | k.italic);
    mix(static_cast<uint64_t>(k.codePage) << 32 | k.code);
    for (FT_Fixed f : {k.matrix.xx, k.matrix.xy, k.matrix.yx, k.matrix.yy}) {
      mix(static_cast<uint64_t>(f));
    }
    return h;
  }
};

// Outlines kept across calls, so that a repeated text costs no FreeType
// load. Bounded by a glyph count and a byte budget; the least recently used
// outline goes first. Limits of 0 keep nothing.
class GlyphCache {
 public:
  static constexpr size_t kDefaultGlyphs = 4096;
  static constexpr size_t kDefaultBytes = size_t{8} << 20;

  void SetLimits(size_t glyphs, size_t bytes) {
    maxGlyphs_ = glyphs;
    maxBytes_ = bytes;
    EvictToLimits();
  }

  // The outline for key, now the most recently used; null when not kept.
  std::shared_ptr<const NativeGlyph> Find(const GlyphKey& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }

  void Insert(const GlyphKey& key, std::shared_ptr<const NativeGlyph> glyph) {
    if (maxGlyphs_ == 0 || Cost(*glyph) > maxBytes_ || index_.count(key) != 0)
      return;
    bytes_ += Cost(*glyph);
    order_.emplace_front(key, std::move(glyph));
    index_.emplace(key, order_.begin());
    EvictToLimits();
  }

  size_t glyphs() const { return order_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  using Entry = std::pair<GlyphKey, std::shared_ptr<const NativeGlyph>>;

  // The buffer and what keeping it costs besides: the glyph, its list node
  // and its index entry.
  static size_t Cost(const NativeGlyph& glyph) {
    return glyph.outline.capacity() + sizeof(NativeGlyph) + 2 * sizeof(Entry) +
           64;
  }

  void EvictToLimits() {
    while (!order_.empty() &&
           (order_.size() > maxGlyphs_ || bytes_ > maxBytes_)) {
      bytes_ -= Cost(*order_.back().second);
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  std::list<Entry> order_;  // most recently used first
  std::unordered_map<GlyphKey, std::list<Entry>::iterator, GlyphKeyHash> index_;
  size_t maxGlyphs_ = kDefaultGlyphs;
  size_t maxBytes_ = kDefaultBytes;
  size_t bytes_ = 0;
};

int32_t Floor26Dot6(FT_Pos v) { return static_cast<int32_t>(v >> 6); }
int32_t Ceil26Dot6(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

// ABC widths of the loaded glyph, in pixels: A the floor of the left side
// bearing, B the ceiling of the ink width (at least 1, also for a blank
// glyph), C whatever remains of the advance.
ABC WidthsOf(const FT_Glyph_Metrics& m) {
  ABC abc{};
  abc.abcA = Floor26Dot6(m.horiBearingX);
  abc.abcB = static_cast<uint32_t>(std::max(1, Ceil26Dot6(m.width)));
  abc.abcC =
      Ceil26Dot6(m.horiAdvance) - abc.abcA - static_cast<int32_t>(abc.abcB);
  return abc;
}

}  // namespace

struct FreeTypeRasteriser::Impl {
  Stats stats;
  FaceLibrary faces;
  std::unordered_map<void*, std::unique_ptr<Font>> fonts;
  std::unordered_map<void*, std::unique_ptr<DeviceContext>> dcs;
  // Live global blocks; a block's address is its handle. Glyph conversion
  // holds one block at a time, so a short list is searched, not hashed.
  std::vector<std::unique_ptr<std::vector<uint8_t>>> memory;
  // The last freed block, kept for the next allocation: every glyph asks
  // for one block and frees it again.
  std::unique_ptr<std::vector<uint8_t>> spareBlock;
  Font stock;  // what a new DC starts with: no outline font
  uint64_t nextSerial = 1;

  // The live block of handle, or memory.end().
  auto Block(HGLOBAL handle) {
    return std::find_if(
        memory.begin(), memory.end(),
        [handle](const auto& block) { return block.get() == handle; });
  }

  GlyphCache glyphCache;
  // The outline of the last request, so that the size query and the fill
  // that follows it find it without a lookup (and load the glyph once when
  // the cache keeps nothing).
  struct {
    uint64_t serial = 0;
    CodePage page = CodePage::Western;
    uint32_t code = 0;
    FT_Matrix matrix{};
    std::shared_ptr<const NativeGlyph> glyph;
  } last;

  DeviceContext* Dc(HDC handle) {
    auto it = dcs.find(handle);
    return it == dcs.end() ? nullptr : it->second.get();
  }

  // The outline font selected into dc, sized for use; nullptr when there is
  // none.
  Font* SelectedFont(HDC handle) {
    DeviceContext* dc = Dc(handle);
    if (dc == nullptr || dc->selected == nullptr ||
        dc->selected->face == nullptr)
      return nullptr;
    Font* font = dc->selected;
    Face& face = *font->face;
    if (face.ppem != font->ppem) {
      if (FT_Set_Pixel_Sizes(face.face, 0, font->ppem) != 0) return nullptr;
      face.ppem = font->ppem;
    }
    return font;
  }

  // An ANSI call reads character through the font's code page, a wide one
  // (page Unicode) takes it as it is.
  static CodePage PageOf(const Font& font, bool wide) {
    return wide ? CodePage::Unicode : font.codePage;
  }

  FT_UInt GlyphIndex(Font& font, CodePage page, uint32_t character) {
    return faces.GlyphIndex(*font.face, page, static_cast<uint16_t>(character));
  }

  static uint64_t WidthsKey(const Font& font, FT_UInt index) {
    return static_cast<uint64_t>(font.ppem) << 32 | index;
  }

  // Loads the glyph of character hinted, or unhinted when hinting fails,
  // and keeps its ABC widths.
  FT_GlyphSlot Load(Font& font, CodePage page, uint32_t character) {
    const FT_UInt index = GlyphIndex(font, page, character);
    FT_Face face = font.face->face;
    ++stats.glyphLoads;
    ABC& widths = font.face->widths[WidthsKey(font, index)];
    if (FT_Load_Glyph(face, index, kHintedLoad) != 0) {
      ++stats.glyphLoads;
      if (FT_Load_Glyph(face, index, kUnhintedLoad) != 0) {
        widths = ABC{};
        return nullptr;
      }
    }
    widths = WidthsOf(face->glyph->metrics);
    return face->glyph;
  }

  std::shared_ptr<const NativeGlyph> BuildOutline(Font& font, CodePage page,
                                                  uint32_t character,
                                                  const FT_Matrix& matrix) {
    auto glyph = std::make_shared<NativeGlyph>();
    FT_GlyphSlot slot = Load(font, page, character);
    if (slot == nullptr || slot->format != FT_GLYPH_FORMAT_OUTLINE)
      return glyph;
    WriteNativeOutline(slot->outline, matrix, glyph->outline);
    glyph->outline.shrink_to_fit();
    glyph->result = static_cast<uint32_t>(glyph->outline.size());

    // The box as loaded (before the MAT2); the module never reads it.
    const FT_Glyph_Metrics& gm = slot->metrics;
    GLYPHMETRICS& m = glyph->metrics;
    m.gmBlackBoxX = static_cast<uint32_t>(std::max(1, Ceil26Dot6(gm.width)));
    m.gmBlackBoxY = static_cast<uint32_t>(std::max(1, Ceil26Dot6(gm.height)));
    m.gmptGlyphOrigin =
        POINT{Floor26Dot6(gm.horiBearingX), Ceil26Dot6(gm.horiBearingY)};
    m.gmCellIncX = static_cast<int16_t>(Ceil26Dot6(gm.horiAdvance));
    m.gmCellIncY = 0;
    return glyph;
  }

  // The outline of character in font: the last one asked for, else the
  // cached one, else a fresh load (then kept).
  const NativeGlyph& OutlineOf(Font& font, CodePage page, uint32_t character,
                               const FT_Matrix& matrix) {
    if (last.glyph != nullptr && last.serial == font.serial &&
        last.page == page && last.code == character &&
        std::memcmp(&last.matrix, &matrix, sizeof matrix) == 0) {
      return *last.glyph;
    }
    const GlyphKey key{font.face,
                       font.ppem,
                       font.logFont.lfWeight,
                       font.logFont.lfItalic,
                       page,
                       character,
                       matrix};
    std::shared_ptr<const NativeGlyph> glyph = glyphCache.Find(key);
    if (glyph != nullptr) {
      ++stats.glyphCacheHits;
    } else {
      glyph = BuildOutline(font, page, character, matrix);
      glyphCache.Insert(key, glyph);
    }
    last.serial = font.serial;
    last.page = page;
    last.code = character;
    last.matrix = matrix;
    last.glyph = std::move(glyph);
    return *last.glyph;
  }

  uint32_t Outline(HDC dc, bool wide, uint32_t character, uint32_t format,
                   GLYPHMETRICS* metrics, uint32_t bufferSize, void* buffer,
                   const MAT2* mat2) {
    if (format != GGO_NATIVE || mat2 == nullptr) return GDI_ERROR;
    Font* font = SelectedFont(dc);
    if (font == nullptr) return GDI_ERROR;
    const NativeGlyph& glyph =
        OutlineOf(*font, PageOf(*font, wide), character, MatrixFrom(*mat2));
    if (glyph.result == GDI_ERROR) return GDI_ERROR;
    if (metrics != nullptr) *metrics = glyph.metrics;
    if (buffer == nullptr) return glyph.result;
    if (bufferSize < glyph.result) return GDI_ERROR;
    if (!glyph.outline.empty())
      std::memcpy(buffer, glyph.outline.data(), glyph.outline.size());
    return glyph.result;
  }

  int Widths(HDC dc, bool wide, uint32_t first, uint32_t lastCode,
             ABC* widths) {
    Font* font = SelectedFont(dc);
    if (font == nullptr || widths == nullptr || lastCode < first ||
        lastCode > 0xFFFF)
      return 0;
    const CodePage page = PageOf(*font, wide);
    for (uint32_t code = first; code <= lastCode; ++code) {
      const auto cached = font->face->widths.find(
          WidthsKey(*font, GlyphIndex(*font, page, code)));
      if (cached != font->face->widths.end()) {
        widths[code - first] = cached->second;
      } else {
        FT_GlyphSlot slot = Load(*font, page, code);
        widths[code - first] =
            slot != nullptr ? WidthsOf(slot->metrics) : ABC{};
      }
    }
    return 1;
  }

  // The glyph of each character in the face's charmap; 0 (or, marked,
  // kNoGlyphIndex) where it has none. An ANSI call's double-byte character
  // takes two bytes and gives one index.
  uint32_t Indices(HDC dc, bool wide, const void* text, int count,
                   uint16_t* indices, uint32_t flags) {
    Font* font = SelectedFont(dc);
    if (font == nullptr || text == nullptr || indices == nullptr || count < 0)
      return GDI_ERROR;
    const CodePage page = PageOf(*font, wide);
    const auto* units = static_cast<const uint16_t*>(text);
    const auto* bytes = static_cast<const uint8_t*>(text);
    uint32_t done = 0;
    for (int i = 0; i < count; ++i) {
      uint32_t code = wide ? units[i] : bytes[i];
      if (!wide && page == CodePage::ShiftJis && i + 1 < count &&
          IsLeadByte(static_cast<uint8_t>(code)))
        code = code << 8 | bytes[++i];
      const FT_UInt index = GlyphIndex(*font, page, code);
      indices[done++] = index != 0 ? static_cast<uint16_t>(index)
                        : (flags & GGI_MARK_NONEXISTING_GLYPHS) != 0
                            ? kNoGlyphIndex
                            : 0;
    }
    return done;
  }

  uint32_t Metrics(HDC dc, uint32_t size, OUTLINETEXTMETRICA* out) {
    Font* font = SelectedFont(dc);
    if (font == nullptr) return 0;
    if (out == nullptr) return sizeof(OUTLINETEXTMETRICA);
    FT_Face face = font->face->face;
    if (face->units_per_EM == 0) return 0;
    // Font units to pixels of this size; halves round away from zero.
    const FT_Fixed scale = FT_MulDiv(font->ppem, 0x10000, face->units_per_EM);
    const auto S = [scale](FT_Long units) {
      return static_cast<int32_t>(FT_MulFix(units, scale));
    };
    const TT_OS2* os2 = font->face->os2;
    const bool hasOs2 = os2 != nullptr;

    OUTLINETEXTMETRICA m{};
    m.otmSize = sizeof m;
    m.otmEMSquare = face->units_per_EM;
    m.otmAscent = hasOs2 ? S(os2->sTypoAscender) : S(face->ascender);
    m.otmDescent = hasOs2 ? S(os2->sTypoDescender) : S(face->descender);
    m.otmLineGap =
        static_cast<uint32_t>(std::max(0, hasOs2 ? S(os2->sTypoLineGap) : 0));
    m.otmMacAscent = S(face->ascender);
    m.otmMacDescent = S(face->descender);
    m.otmrcFontBox = RECT{S(face->bbox.xMin), S(face->bbox.yMax),
                          S(face->bbox.xMax), S(face->bbox.yMin)};
    TEXTMETRICA& tm = m.otmTextMetrics;
    tm.tmAscent = hasOs2 ? S(os2->usWinAscent) : S(face->ascender);
    tm.tmDescent = hasOs2 ? S(os2->usWinDescent) : -S(face->descender);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmWeight =
        font->logFont.lfWeight > 0 ? font->logFont.lfWeight : FW_NORMAL;
    tm.tmCharSet = font->logFont.lfCharSet;
    tm.tmItalic = font->logFont.lfItalic;
    std::memcpy(out, &m, std::min<size_t>(size, sizeof m));
    return size >= sizeof m ? sizeof m : 0;
  }
};

FreeTypeRasteriser::FreeTypeRasteriser() : impl_(std::make_unique<Impl>()) {}
FreeTypeRasteriser::~FreeTypeRasteriser() = default;

HDC FreeTypeRasteriser::CreateDCA(const char*, const char*, const char*,
                                  const void*) {
  auto dc = std::make_unique<DeviceContext>();
  dc->selected = &impl_->stock;
  HDC handle = dc.get();
  impl_->dcs.emplace(handle, std::move(dc));
  return handle;
}

HFONT FreeTypeRasteriser::CreateFontIndirectA(const LOGFONTA* logFont) {
  if (logFont == nullptr) return nullptr;
  auto font = std::make_unique<Font>();
  font->logFont = *logFont;
  font->serial = impl_->nextSerial++;
  const FaceChoice choice = impl_->faces.Choose(*logFont);
  font->codePage = FaceLibrary::CodePageFor(*logFont, choice);
  font->face = impl_->faces.Open(choice);
  font->ppem = PixelsPerEm(*logFont, font->face);
  HFONT handle = font.get();
  impl_->fonts.emplace(handle, std::move(font));
  return handle;
}

HGDIOBJ FreeTypeRasteriser::SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = impl_->Dc(dc);
  if (context == nullptr) return nullptr;
  Font* font = object == &impl_->stock ? &impl_->stock : nullptr;
  if (auto it = impl_->fonts.find(object); it != impl_->fonts.end())
    font = it->second.get();
  if (font == nullptr) return nullptr;
  Font* previous = context->selected;
  context->selected = font;
  return previous;
}

int FreeTypeRasteriser::DeleteObject(HGDIOBJ object) {
  if (object == &impl_->stock) return 1;  // stock objects are never freed
  auto it = impl_->fonts.find(object);
  if (it == impl_->fonts.end()) return 0;
  for (auto& [handle, dc] : impl_->dcs) {
    if (dc->selected == it->second.get()) dc->selected = &impl_->stock;
  }
  impl_->fonts.erase(it);
  return 1;
}

int FreeTypeRasteriser::DeleteDC(HDC dc) {
  return impl_->dcs.erase(dc) != 0 ? 1 : 0;
}

uint32_t FreeTypeRasteriser::GetGlyphOutlineA(HDC dc, uint32_t character,
                                              uint32_t format,
                                              GLYPHMETRICS* metrics,
                                              uint32_t bufferSize, void* buffer,
                                              const MAT2* matrix) {
  return impl_->Outline(dc, false, character, format, metrics, bufferSize,
                        buffer, matrix);
}

int FreeTypeRasteriser::GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                                          ABC* widths) {
  return impl_->Widths(dc, false, first, last, widths);
}

uint32_t FreeTypeRasteriser::GetGlyphOutlineW(HDC dc, uint32_t character,
                                              uint32_t format,
                                              GLYPHMETRICS* metrics,
                                              uint32_t bufferSize, void* buffer,
                                              const MAT2* matrix) {
  return impl_->Outline(dc, true, character, format, metrics, bufferSize,
                        buffer, matrix);
}

int FreeTypeRasteriser::GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                                          ABC* widths) {
  return impl_->Widths(dc, true, first, last, widths);
}

uint32_t FreeTypeRasteriser::GetGlyphIndicesA(HDC dc, const char* text,
                                              int count, uint16_t* indices,
                                              uint32_t flags) {
  return impl_->Indices(dc, false, text, count, indices, flags);
}

uint32_t FreeTypeRasteriser::GetGlyphIndicesW(HDC dc, const uint16_t* text,
                                              int count, uint16_t* indices,
                                              uint32_t flags) {
  return impl_->Indices(dc, true, text, count, indices, flags);
}

uint32_t FreeTypeRasteriser::GetOutlineTextMetricsA(
    HDC dc, uint32_t size, OUTLINETEXTMETRICA* metrics) {
  return impl_->Metrics(dc, size, metrics);
}

// Global memory is plain heap memory here; the handle is the block itself.
HGLOBAL FreeTypeRasteriser::GlobalAlloc(uint32_t, size_t bytes) {
  try {
    impl_->memory.reserve(impl_->memory.size() + 1);
    auto block = impl_->spareBlock != nullptr
                     ? std::move(impl_->spareBlock)
                     : std::make_unique<std::vector<uint8_t>>();
    block->assign(bytes, 0);
    HGLOBAL handle = block.get();
    impl_->memory.push_back(std::move(block));
    return handle;
  } catch (const std::exception&) {  // bad_alloc, or length_error for sizes
                                     // beyond max_size
    return nullptr;  // as GlobalAlloc reports a failed allocation
  }
}

// A zero-size block has a handle but nothing to lock.
void* FreeTypeRasteriser::GlobalLock(HGLOBAL memory) {
  const auto it = impl_->Block(memory);
  if (it == impl_->memory.end() || (*it)->empty()) return nullptr;
  return (*it)->data();
}

int FreeTypeRasteriser::GlobalUnlock(HGLOBAL) { return 0; }

HGLOBAL FreeTypeRasteriser::GlobalFree(HGLOBAL memory) {
  const auto it = impl_->Block(memory);
  if (it == impl_->memory.end()) return memory;
  impl_->spareBlock = std::move(*it);
  *it = std::move(impl_->memory.back());
  impl_->memory.pop_back();
  return nullptr;
}

FreeTypeRasteriser::Stats FreeTypeRasteriser::stats() const {
  Stats stats = impl_->stats;
  stats.fontQueries = impl_->faces.fontQueries();
  stats.faceOpens = impl_->faces.faceOpens();
  stats.cachedGlyphs = impl_->glyphCache.glyphs();
  stats.cachedGlyphBytes = impl_->glyphCache.bytes();
  return stats;
}

void FreeTypeRasteriser::SetGlyphCacheLimits(size_t glyphs, size_t bytes) {
  impl_->glyphCache.SetLimits(glyphs, bytes);
}

std::string FreeTypeRasteriser::FaceFile(HFONT font) const {
  auto it = impl_->fonts.find(font);
  if (it == impl_->fonts.end() || it->second->face == nullptr) return {};
  return it->second->face->file;
}

FontRasteriser& DefaultRasteriser() {
  static FreeTypeRasteriser rasteriser;
  return rasteriser;
}

}  // namespace swfgen
