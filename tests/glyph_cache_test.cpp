// The FreeType rasteriser's outline cache: every movie it helps to write is
// byte for byte the movie written without it, what it answers depends on
// every part of a request, and it stays within its bounds.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builders/graph_movie.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "font/rasteriser_freetype.h"
#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/freetype_fonts.h"

namespace swfgen {
namespace {

using testing::FileBytes;
using testing::Flip;
using testing::kDejaVu;
using testing::kFreeSans;
using testing::kIpaGothic;
using testing::SelectedFont;
using Bytes = std::vector<uint8_t>;

struct MovieRow {
  const char* name;
  const char* file;  // the face's file, for skipping when not installed
  const char* face;
  const char* text;  // Shift-JIS
};

const MovieRow kMovieRows[] = {
    {"DejaVuLatin", kDejaVu, "DejaVu Sans", "Hello SWF world 2024"},
    {"IpaGothicJapanese", kIpaGothic, "IPAGothic",
     "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xF0\x95\x5C\x8E\xA6"
     "\x82\xB7\x82\xE9\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\x82\x72\x82\x76"},
    {"IpaGothicLatin", kIpaGothic, "IPAGothic", "Quick fox 0123"},
    // CFF outlines: the cubic path.
    {"FreeSansLatin", kFreeSans, "FreeSans", "FreeSans cubic & g@"},
    // Kana and kanji under a Latin face name: the Japanese face that stands
    // in for it.
    {"FreeSansJapanese", kFreeSans, "FreeSans",
     "\x83\x4A\x83\x69 \xB6\xC5 \x8A\xBF\x8E\x9A OK"},
};

// The three movies of a row, each as the bytes of the file written.
std::vector<Bytes> RowMovies(const MovieRow& row,
                             const testing::ScratchDir& dir) {
  const std::string path = dir.File("movie.swf");
  std::vector<Bytes> movies;
  EXPECT_TRUE(
      BuildTextMovie(path.c_str(), row.text, row.face, 32, 0x102030, 0xFFFFFF));
  movies.push_back(FileBytes(path));
  MovingTextOptions options;
  options.totalFrame = 30;
  options.textdelayFrame = 3;
  options.textScale = 300;
  options.textAlpha = 100;
  options.textRotate = 90;
  options.dx = 10;
  EXPECT_TRUE(BuildMovingTextMovie(path.c_str(), row.text, row.face, 24,
                                   0xFF0000, 0x000000, options));
  movies.push_back(FileBytes(path));
  const GraphTable table = {
      {"label", "a", "b"}, {row.text, "12", "25"}, {"2", "30", "7"}};
  EXPECT_TRUE(BuildGraphMovie(table, 400, 300, path.c_str(), row.text));
  movies.push_back(FileBytes(path));
  return movies;
}

// Built cold and warm with the cache, and with no cache at all: the same
// bytes every time, and the warm build loads no glyph. One test per row, so
// that a font that is not installed skips its own rows by name.
class GlyphCacheMovies : public ::testing::Test,
                         public ::testing::WithParamInterface<MovieRow> {};

TEST_P(GlyphCacheMovies, AreTheSameWithAndWithoutTheCache) {
  const MovieRow& row = GetParam();
  REQUIRE_FONT(row.file);
  FreeTypeRasteriser cached;
  FreeTypeRasteriser uncached;
  uncached.SetGlyphCacheLimits(0, 0);
  const testing::ScratchDir dir;
  std::vector<Bytes> cold, warm, without;
  uint64_t coldLoads = 0, warmLoads = 0;
  {
    const testing::RasteriserScope installed(&cached);
    const uint64_t before = cached.stats().glyphLoads;
    cold = RowMovies(row, dir);
    coldLoads = cached.stats().glyphLoads - before;
    warm = RowMovies(row, dir);
    warmLoads = cached.stats().glyphLoads - before - coldLoads;
  }
  {
    const testing::RasteriserScope installed(&uncached);
    without = RowMovies(row, dir);
  }
  ASSERT_EQ(cold.size(), without.size());
  for (size_t i = 0; i < without.size(); ++i) {
    EXPECT_GT(without[i].size(), 21u) << "movie " << i;
    EXPECT_EQ(cold[i], without[i]) << "movie " << i;
    EXPECT_EQ(warm[i], without[i]) << "movie " << i;
  }
  EXPECT_GT(coldLoads, 0u);
  EXPECT_EQ(warmLoads, 0u);
  EXPECT_EQ(uncached.stats().cachedGlyphs, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphCacheMovies,
                         ::testing::ValuesIn(kMovieRows), [](const auto& info) {
                           return std::string(info.param.name);
                         });

struct Request {
  const char* name;
  const char* face;
  uint8_t charSet;
  int32_t height;
  int32_t weight;
  uint8_t italic;
  bool flip;
  uint16_t code;
};

// Requests that differ in one part each. Asked in turn, twice over, of one
// cached rasteriser, every answer must be the answer of a rasteriser that
// keeps nothing.
TEST(GlyphCacheTest, AnswersDependOnEveryPartOfTheRequest) {
  REQUIRE_FONT(kDejaVu);
  REQUIRE_FONT(kIpaGothic);
  const Request requests[] = {
      {"Base", "DejaVu Sans", ANSI_CHARSET, -1024, 400, 0, true, 'A'},
      {"Matrix", "DejaVu Sans", ANSI_CHARSET, -1024, 400, 0, false, 'A'},
      {"Height", "DejaVu Sans", ANSI_CHARSET, -512, 400, 0, true, 'A'},
      {"Weight", "DejaVu Sans", ANSI_CHARSET, -1024, 700, 0, true, 'A'},
      {"Italic", "DejaVu Sans", ANSI_CHARSET, -1024, 400, 1, true, 'A'},
      {"Code", "DejaVu Sans", ANSI_CHARSET, -1024, 400, 0, true, 'B'},
      // 0xB1: the plus-minus sign in CP1252, katakana A in CP932.
      {"WesternB1", "IPAGothic", ANSI_CHARSET, -1024, 400, 0, true, 0xB1},
      {"ShiftJisB1", "IPAGothic", SHIFTJIS_CHARSET, -1024, 400, 0, true, 0xB1},
      {"Face", "IPAGothic", ANSI_CHARSET, -1024, 400, 0, true, 'A'},
  };
  FreeTypeRasteriser cached;
  FreeTypeRasteriser uncached;
  uncached.SetGlyphCacheLimits(0, 0);
  const auto answer = [](FreeTypeRasteriser& r, const Request& q) {
    LOGFONTA lf = SelectedFont::Description(q.face, q.charSet);
    lf.lfHeight = q.height;
    lf.lfWeight = q.weight;
    lf.lfItalic = q.italic;
    SelectedFont font(r, lf);
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    return font.Native(q.code, q.flip ? Flip() : identity);
  };
  std::vector<Bytes> expected;
  for (const Request& q : requests) expected.push_back(answer(uncached, q));
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < std::size(requests); ++i) {
      SCOPED_TRACE(std::string(requests[i].name) + " pass " +
                   std::to_string(pass));
      EXPECT_GT(expected[i].size(), 16u);
      EXPECT_EQ(answer(cached, requests[i]), expected[i]);
    }
  }
  EXPECT_EQ(cached.stats().glyphCacheHits, std::size(requests));
  // Every part that changes makes another outline.
  for (size_t i = 1; i < std::size(requests); ++i) {
    EXPECT_NE(expected[i], expected[0]) << requests[i].name;
  }
  EXPECT_NE(expected[6], expected[7]);
}

// A few glyphs' room: the most recent stay, the oldest go, and the count
// never passes the bound; a byte budget holds the same way.
TEST(GlyphCacheTest, StaysWithinItsBounds) {
  REQUIRE_FONT(kDejaVu);
  REQUIRE_FONT(kIpaGothic);
  FreeTypeRasteriser r;
  r.SetGlyphCacheLimits(8, size_t{1} << 20);
  {
    SelectedFont font(r, "DejaVu Sans", ANSI_CHARSET);
    for (uint16_t code = 'A'; code <= 'Z'; ++code) {
      font.Native(code);
      ASSERT_LE(r.stats().cachedGlyphs, 8u);
    }
    EXPECT_EQ(r.stats().cachedGlyphs, 8u);
    const uint64_t loads = r.stats().glyphLoads;
    for (uint16_t code = 'S'; code <= 'Z'; ++code) font.Native(code);
    EXPECT_EQ(r.stats().glyphLoads, loads) << "the last eight were kept";
    font.Native('A');
    EXPECT_EQ(r.stats().glyphLoads, loads + 1) << "the first was evicted";
    EXPECT_EQ(r.stats().cachedGlyphs, 8u);
  }

  constexpr size_t kBudget = 16 * 1024;
  r.SetGlyphCacheLimits(1000, kBudget);
  EXPECT_LE(r.stats().cachedGlyphBytes, kBudget);
  {
    SelectedFont font(r, "IPAGothic", SHIFTJIS_CHARSET);
    for (uint16_t code = 0x889F; code < 0x889F + 60; ++code) {
      font.Native(code);
      ASSERT_LE(r.stats().cachedGlyphBytes, kBudget);
    }
    EXPECT_GT(r.stats().cachedGlyphs, 1u);
    EXPECT_LT(r.stats().cachedGlyphs, 60u);
  }

  r.SetGlyphCacheLimits(0, 0);
  EXPECT_EQ(r.stats().cachedGlyphs, 0u);
  EXPECT_EQ(r.stats().cachedGlyphBytes, 0u);
}

}  // namespace
}  // namespace swfgen
#endif  // _WIN32
