#include "builders/text_label.h"

#include <memory>
#include <vector>

#include "builders/field_limits.h"
#include "font/setup_font.h"
#include "swf/display_list.h"
#include "swf/records.h"
#include "swf/text.h"

namespace swfgen {

namespace {

// One glyph record, its font and the pen position (twips) at which it
// starts.
struct GlyphRun {
  std::unique_ptr<SWFGlyphRecord> glyphs = std::make_unique<SWFGlyphRecord>();
  uint16_t fontId = 0;
  int64_t penX = 0;
};

// A continuation (every style record after the first) states the pen
// position, even 0, so each record pair says where its glyphs start. A pen
// beyond XOffset's signed 16 bits cannot be stated; without an XOffset a
// player carries the pen on from the previous glyph record, which draws the
// same line.
std::unique_ptr<SWFTextStyleRecord> StyleRecord(uint16_t fontId,
                                                int64_t heightTwips,
                                                uint32_t color, bool continuation,
                                                int64_t penX) {
  const bool statesPen = continuation && penX <= 0x7FFF;
  return std::make_unique<SWFTextStyleRecord>(
      1, 1, statesPen ? 1 : 0, 0, fontId,
      static_cast<uint16_t>(heightTwips),
      std::make_unique<SWFColor>(SWFColor::FromRGB(color)),
      static_cast<int16_t>(statesPen ? penX : 0), 0);
}

}  // namespace

int32_t AddTextLabel(SWFMovie& movie, std::string_view text, int32_t height,
                     uint32_t color, int32_t x, int32_t y, uint16_t depth,
                     uint16_t fontId, const CodeList& codes, bool* fits) {
  return AddTextLabel(movie, text, height, color, x, y, depth,
                      FontSet(codes, fontId), fits);
}

int32_t AddTextLabel(SWFMovie& movie, std::string_view text, int32_t height,
                     uint32_t color, int32_t x, int32_t y, uint16_t depth,
                     const FontSet& fonts, bool* fits) {
  bool writable = true;
  const int64_t heightTwips = int64_t{height} * 20;
  if (height != 0 && !TextHeightFits(height)) writable = false;

  // A glyph record counts its entries in 7 bits and draws from one font:
  // longer lines, and lines whose characters lie in another font, continue
  // in further records, each after a style record that names the font and
  // moves the pen back to where the previous record left it.
  std::vector<GlyphRun> runs(1);
  runs.back().fontId = fonts.FirstFontId();
  int64_t total = 0;
  ForEachCode(text, [&](const CodeUnit& unit) {
    const int32_t width = CharAdvance(unit.code);
    const std::optional<FontSet::Glyph> glyph = fonts.Find(unit.code);
    if (!glyph) return;  // not in the font: drawn as nothing
    const int64_t advance = TruncToInt64(
        static_cast<double>(int64_t{width} * height) * kEmUnitsToTwips);
    if (advance < 0 || advance > 0xFFFF) writable = false;
    GlyphRun& run = runs.back();
    if (run.glyphs->Entries().empty()) {
      run.fontId = glyph->fontId;  // the first run starts in any font
    } else if (run.glyphs->Entries().size() == SWFGlyphRecord::kMaxEntries ||
               run.fontId != glyph->fontId) {
      runs.push_back(GlyphRun{});
      runs.back().fontId = glyph->fontId;
      runs.back().penX = total;
    }
    runs.back().glyphs->AddGlyph(glyph->index, static_cast<uint16_t>(advance));
    total += advance;
  });

  const int64_t margin = 20 * int64_t{height};
  const int64_t xMax = total + margin;
  const int64_t yMax = 2 * margin;
  if (!FitsBitField31(-margin) || !FitsBitField31(xMax) ||
      !FitsBitField31(yMax)) {
    writable = false;
  }
  auto label = std::make_unique<SWFDefineText2>(
      std::make_unique<SWFRect>(BitField31(-margin), BitField31(-margin),
                                BitField31(xMax), BitField31(yMax)),
      std::make_unique<SWFMatrix>());
  const uint16_t labelId = label->GetId();
  for (GlyphRun& run : runs) {
    const bool continuation = &run != &runs.front();
    label->AddRecord(
        StyleRecord(run.fontId, heightTwips, color, continuation, run.penX));
    label->AddRecord(std::move(run.glyphs));
  }
  movie.AddTag(std::move(label));

  // y is the top of the line; the baseline lies one ascent below it.
  const int32_t ascent = OutlineTextMetrics().otmAscent;
  const double baseline =
      static_cast<double>(int64_t{height} * ascent) * kEmUnitsToTwips +
      20.0 * y;
  movie.AddTag(SWFPlaceObject2::Place(
      depth, labelId,
      std::make_unique<SWFMatrix>(SWFMatrix::Translate(
          BitField31(20 * int64_t{x}), MatrixField(baseline)))));

  const int64_t width = total / 20 + height;
  if (width > INT32_MAX || width < INT32_MIN) writable = false;
  if (fits != nullptr) *fits = writable;
  return static_cast<int32_t>(Clamp64(width, INT32_MIN, INT32_MAX));
}

}  // namespace swfgen
