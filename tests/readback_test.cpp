// Movies of every kind drawn with the system's own rasteriser and real fonts,
// written to disk and read back by the independent reader.
#include <gtest/gtest.h>

#include <string>

#include "builders/graph_movie.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "font/rasteriser.h"
#include "support/builder_fixture.h"
#include "swf/tag.h"

namespace swfgen {
namespace {

using testing::ReadMovie;
using testing::ReadTag;

// Shift-JIS: 日本語テキスト and a half-width katakana ｱ.
constexpr char kJapanese[] = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\xB1";
constexpr char kLatin[] = "Sphinx of black quartz, judge my vow";

class ReadbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCharacterIds(); }

  // Reads the movie back and checks what every movie holds: a font whose
  // visible glyphs have outlines.
  ReadMovie Check(const std::string& path) {
    ReadMovie movie = testing::ReadSwfFile(path);
    EXPECT_TRUE(movie.ok()) << movie.ErrorText();
    EXPECT_EQ(movie.version, 4);
    const auto fonts = movie.TagsOf(testing::kDefineFont);
    EXPECT_EQ(fonts.size(), 1u);
    const auto infos = movie.TagsOf(testing::kDefineFontInfo);
    if (fonts.empty() || infos.empty()) return movie;
    for (size_t i = 0; i < fonts[0]->glyphs.size(); ++i) {
      const uint16_t code = infos[0]->codes[i];
      if (code == ' ' || code == ',') continue;
      EXPECT_GT(fonts[0]->glyphs[i].size(), 3u) << "empty glyph for " << code;
    }
    return movie;
  }

  testing::ScratchDir dir;

 private:
  const testing::RasteriserScope platform_{nullptr};  // the platform's own
};

TEST_F(ReadbackTest, TextMovies) {
  // DejaVu Sans 'A': ABC 8/684/9, ascent 778, descent -246.
  const std::string path = dir.File("a.swf");
  BuildResult result = BuildTextMovie(path.c_str(), "A", "DejaVu Sans", 20, 0, 0xFFFFFF);
  ASSERT_EQ(result.status, BuildStatus::Ok);
  EXPECT_EQ(result.width, 273 / 20 + 20);
  EXPECT_EQ(result.height, 20);
  Check(path);

  for (const char* text : {kLatin, kJapanese}) {
    SCOPED_TRACE(text);
    result = BuildTextMovie(path.c_str(), text, "IPAGothic", 32, 0x336699, 0xFFFFFF);
    ASSERT_EQ(result.status, BuildStatus::Ok);
    const ReadMovie movie = Check(path);
    EXPECT_EQ(movie.frameCount, 1);
    EXPECT_EQ(movie.frame.xMax, result.width * 20);
    EXPECT_GT(result.width, 32);
  }
}

TEST_F(ReadbackTest, MovingTextMovies) {
  MovingTextOptions options;
  options.totalFrame = 48;
  options.textdelayFrame = 3;
  options.textScale = 300;
  options.textAlpha = 100;
  options.textRotate = 45;
  options.dx = 20;
  options.dy = -10;
  const std::string path = dir.File("moving.swf");
  for (bool show : {true, false}) {
    for (const char* text : {"Hello, world", kJapanese}) {
      SCOPED_TRACE(text);
      options.showOrFalse = show;
      options.rightOrLeft = !show;
      const BuildResult result = BuildMovingTextMovie(
          path.c_str(), text, "DejaVu Sans", 40, 0xCC0000, 0x000000, options);
      ASSERT_EQ(result.status, BuildStatus::Ok);
      const ReadMovie movie = Check(path);
      EXPECT_EQ(movie.frameCount, 48);
      EXPECT_FALSE(movie.TagsOf(testing::kPlaceObject2).empty());
    }
  }
}

TEST_F(ReadbackTest, GraphMovies) {
  const std::string path = dir.File("graph.swf");
  const GraphTable latin = {{"city", "2019", "2020", "2021"},
                            {"Tokyo", "120", "95", "130"},
                            {"Osaka", "80", "-20", "60"},
                            {"Nagoya", "40", "45", "50"}};
  // 東京 and 大阪 under the title 売上.
  const GraphTable japanese = {{"\x93\x73\x8E\x73", "1", "2"},
                               {"\x93\x8C\x8B\x9E", "10", "20"},
                               {"\x91\xE5\x8D\xE3", "15", "5"}};
  struct Case {
    const GraphTable* table;
    const char* title;
  };
  for (const Case& c : {Case{&latin, "Sales"}, Case{&japanese, "\x94\x84\x8F\xE3 "}}) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(BuildGraphMovie(*c.table, 480, 360, path.c_str(), c.title).status,
              BuildStatus::Ok);
    const ReadMovie movie = Check(path);
    EXPECT_EQ(movie.frameCount, c.table->size() - 1);
    EXPECT_EQ(movie.TagsOf(testing::kDefineButton2).size(), 2u);
  }
}

}  // namespace
}  // namespace swfgen
