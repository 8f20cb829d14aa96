// Shared setting for the builder tests: the scripted rasteriser installed
// and a scratch folder for the movies written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_rasteriser.h"
#include "support/fixtures.h"
#include "support/read_back.h"
#include "swf/movie.h"
#include "swf/stream.h"
#include "swf/tag.h"

namespace swfgen::testing {

// The advance at the 1024 em of every scripted character in the examples.
constexpr int32_t kExampleAdvance = 1366;

class FakeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.defaultAbc = ABC{0, static_cast<uint32_t>(kExampleAdvance), 0};
    fake.Install();
  }
  void TearDown() override {
    EXPECT_EQ(fake.liveDCs, 0) << "device context left behind";
    EXPECT_EQ(fake.liveFonts, 0) << "font left behind";
  }

  // Reads a movie written by a builder.
  ReadMovie ReadBack(const std::string& path) {
    ReadMovie movie = ReadSwfFile(path);
    EXPECT_TRUE(movie.ok()) << movie.ErrorText();
    return movie;
  }

  // Outlines of 4000 edges, about 9 KB each, for the digits 0 to 9, which
  // keep the default advance: seven fill the 16-bit offsets of one font.
  void GiveDigitsLargeGlyphs() {
    OutlineBuilder outline;
    outline.Contour(0, 0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 4000; ++i)
      points.emplace_back(i % 2 ? 700 : 5, i * 0.2);
    outline.Line(points);
    for (char c = '0'; c <= '9'; ++c) {
      FakeGlyph& glyph = fake.glyphs[static_cast<uint16_t>(c)];
      glyph.outline = outline.Build();
      glyph.abc = fake.defaultAbc;
    }
  }

  // The three release calls, in their order, end the call log.
  void ExpectReleasedLast() {
    ASSERT_GE(fake.calls.size(), 3u);
    const auto n = fake.calls.size();
    EXPECT_EQ(fake.calls[n - 3].rfind("SelectObject(dc", 0), 0u);
    EXPECT_EQ(fake.calls[n - 2].rfind("DeleteObject(font", 0), 0u);
    EXPECT_EQ(fake.calls[n - 1].rfind("DeleteDC(dc", 0), 0u);
  }

  FakeRasteriser fake;
  ScratchDir dir;
};

// A movie built in a test, serialised as Save would write it.
inline ReadMovie ReadBackMovie(const SWFMovie& movie, int32_t width = 2000,
                               int32_t height = 2000) {
  SWFStream stream;
  movie.WriteMovie(stream, width, height, 12);
  return ReadSwf(stream.Bytes());
}

}  // namespace swfgen::testing
