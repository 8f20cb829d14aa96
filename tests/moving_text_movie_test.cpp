#include "builders/moving_text_movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "font/setup_font.h"
#include "support/builder_fixture.h"

namespace swfgen {
namespace {

using testing::GlyphRecords;
using testing::ReadMovie;
using testing::StyleRecords;

// Each frame's tags in a short form: "T3" a DefineText2 of id 3, "P1" a new
// placement at depth 1, "M1" a modification, "R1" a removal.
std::vector<std::string> Schedule(const ReadMovie& movie) {
  std::vector<std::string> frames(1);
  for (const auto& tag : movie.file.Tags) {
    std::string& frame = frames.back();
    auto add = [&](char kind, int value) {
      if (!frame.empty()) frame += ' ';
      frame += kind + std::to_string(value);
    };
    if (const auto* text = dynamic_cast<const SWFDefineText2*>(tag.get()))
      add('T', text->GetId());
    else if (const auto* place =
                 dynamic_cast<const SWFPlaceObject2*>(tag.get()))
      add(place->Move ? 'M' : 'P', place->Depth);
    else if (const auto* remove =
                 dynamic_cast<const SWFRemoveObject2*>(tag.get()))
      add('R', remove->Depth);
    else if (tag->IsShowFrame())
      frames.emplace_back();
  }
  frames.pop_back();  // after the last ShowFrame
  return frames;
}

// The placements and modifications of one depth in order.
std::vector<const SWFPlaceObject2*> AtDepth(const ReadMovie& movie, int depth) {
  std::vector<const SWFPlaceObject2*> found;
  for (const SWFPlaceObject2* tag : movie.TagsOf<SWFPlaceObject2>())
    if (tag->Depth == depth) found.push_back(tag);
  return found;
}

// The matrix parts and the multiply terms every placement of an animated
// character holds.
const SWFScale& Scale(const SWFPlaceObject2* place) {
  return place->Matrix.value().Scale.value();
}
const SWFRotate& Rotate(const SWFPlaceObject2* place) {
  return place->Matrix.value().Rotate.value();
}
const SWFTranslate& Translate(const SWFPlaceObject2* place) {
  return place->Matrix.value().Translate.value();
}
const SWFMultTerms& Mult(const SWFPlaceObject2* place) {
  return place->ColorTransform.value().MultTerms.value();
}

// The first glyph of a character's text, its index and advance.
const SWFGlyphEntry& FirstGlyph(const SWFDefineText2& text) {
  return GlyphRecords(text).at(0)->GlyphEntries.at(0);
}

class MovingTextTest : public testing::FakeFontTest {
 protected:
  MovingTextTest() {
    options.totalFrame = 10;
    options.textdelayFrame = 0;
    options.textScale = 100;
    options.textAlpha = 100;
    options.textRotate = 0;
    options.rightOrLeft = true;
  }
  BuildResult Build(std::string_view text, int32_t size = 20) {
    return BuildMovingTextMovie(path.c_str(), text, "Face", size, 0x000000,
                                0xFFFFFF, options);
  }
  // The movie of text, which must be written.
  ReadMovie BuildAndRead(std::string_view text) {
    EXPECT_TRUE(Build(text)) << text;
    return ReadBack(path);
  }
  void ExpectRefused(std::string_view text, Argument argument,
                     int32_t size = 20) {
    std::filesystem::remove(path);
    const BuildResult result = Build(text, size);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.refusal(), ValueRefused(argument));
    EXPECT_FALSE(std::filesystem::exists(path));
  }

  MovingTextOptions options;
  const std::string path = dir.File("moving.swf");
};

TEST_F(MovingTextTest, HideScheduleOfTwoCharacters) {
  options.showOrFalse = false;
  const BuildResult result = Build("AB");
  ASSERT_TRUE(result);
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameCount, 10);
  // Both in frame 1, so that the line is seen whole; B's animation starts
  // in frame 5 as it always did.
  EXPECT_EQ(Schedule(movie),
            (std::vector<std::string>{"T3 P1 T4 P2", "M1", "M1", "M1", "M1",
                                      "R1 M2", "M2", "M2", "M2", "R2"}));
  // 26 + 26 pixels wide (533.59375 twips each), one line high.
  EXPECT_EQ(result->width, 52);
  EXPECT_EQ(result->height, 21);
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 1040, 0, 432}));
  ExpectReleasedLast();
}

TEST_F(MovingTextTest, HideModeStartsWithTheWholeLine) {
  // From the right, n = 4, P = 1, G = 1: C starts in frame 0, B in 2, A in
  // 3; the space is never placed.
  options.showOrFalse = false;
  options.rightOrLeft = false;
  options.totalFrame = 8;
  options.textScale = 300;
  options.dx = 10;
  const ReadMovie movie = BuildAndRead("AB C");
  // Depths in the order the animations start; each character vanishes one
  // step after its start frame and goes in the frame after that.
  EXPECT_EQ(Schedule(movie),
            (std::vector<std::string>{"T3 P1 T4 P2 T5 P3", "M1", "R1", "M2",
                                      "M3 R2", "R3", "", ""}));
  // Frame 1 shows each character as it looks before its animation: normal
  // size, opaque, at its pen position shifted by -dx.
  const int32_t pen[] = {68, 16, -10};  // C, B, A in pixels, from -dx on
  for (int depth = 1; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    const SWFPlaceObject2* placed = AtDepth(movie, depth)[0];
    EXPECT_FALSE(placed->Move);
    EXPECT_EQ(movie.FrameOf(*placed), 0u);
    EXPECT_EQ(Scale(placed).ScaleX, 65536);
    EXPECT_EQ(Rotate(placed).RotateSkew0, 0);
    EXPECT_EQ(Translate(placed).TranslateX, pen[depth - 1] * 20);
    EXPECT_EQ(Mult(placed).AlphaMultTerm, 256);
  }
}

TEST_F(MovingTextTest, ShowModeKeepsTheCharacters) {
  const ReadMovie movie = BuildAndRead("AB");
  EXPECT_EQ(Schedule(movie),
            (std::vector<std::string>{"T3 P1", "M1", "M1", "M1", "M1 T4 P2",
                                      "M2", "M2", "M2", "M2", ""}));
  // Faded in: alpha term 0 on step 0, 256 on step P = 4.
  const auto a = AtDepth(movie, 1);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(Mult(a[0]).AlphaMultTerm, 0);
  EXPECT_EQ(Mult(a[4]).AlphaMultTerm, 256);
  for (const SWFPlaceObject2* step : a) {
    EXPECT_EQ(Scale(step).ScaleX, 65536);
    EXPECT_EQ(Scale(step).ScaleY, 65536);
    EXPECT_EQ(Rotate(step).RotateSkew0, 0);
    EXPECT_EQ(Rotate(step).RotateSkew1, 0);
    EXPECT_EQ(Mult(step).RedMultTerm, 256);
  }
}

TEST_F(MovingTextTest, AMovieThatDoesNotLoopStopsOnItsLastFrame) {
  struct Case {
    bool loop;
    double frameRate;
    uint16_t headerRate;  // 8.8
  };
  const Case cases[] = {{true, 12, 0x0C00},
                        {false, 12, 0x0C00},
                        {false, 1, 0x0100},
                        {true, 120, 0x7800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loop) + " " + std::to_string(c.frameRate));
    options.loop = c.loop;
    options.frameRate = c.frameRate;
    ASSERT_TRUE(Build("AB"));
    const ReadMovie movie = ReadBack(path);
    EXPECT_EQ(movie.Header().FrameRate, c.headerRate);
    EXPECT_EQ(movie.Header().FrameCount, 10);
    const auto actions = movie.TagsOf<SWFDoAction>();
    if (c.loop) {
      EXPECT_TRUE(actions.empty());
      continue;
    }
    // One Stop, closing the last frame after its display-list changes.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(movie.FrameOf(*actions[0]), 9u);
    EXPECT_EQ(testing::ActionCodes(actions[0]->Actions),
              (std::vector<uint8_t>{0x07}));
    EXPECT_EQ(movie.Codes()[movie.Codes().size() - 2], testing::kDoAction);
  }
  // A movie without frames has no frame to stop in.
  options.totalFrame = 0;
  ASSERT_TRUE(Build("AB"));
  EXPECT_TRUE(ReadBack(path).TagsOf<SWFDoAction>().empty());
}

TEST_F(MovingTextTest, AlphaBeyondFullFadeIsClampedAfterStepZero) {
  options.textAlpha = 150;  // a = 384, A0 = -128, dA = 96
  const ReadMovie movie = BuildAndRead("AB");
  std::vector<int32_t> alpha;
  for (const SWFPlaceObject2* step : AtDepth(movie, 1))
    alpha.push_back(Mult(step).AlphaMultTerm);
  EXPECT_EQ(alpha, (std::vector<int32_t>{-128, 0, 64, 160, 256}));
}

TEST_F(MovingTextTest, TermsBeyondTheirFieldsAreRefused) {
  // The alpha term has at most 15 bits (magnitude 16383), the matrix terms
  // at most 31 (magnitude 2^30 - 1); step 0 writes the unclamped A0 and
  // the scale s, at the pen position and baseline offset by (dx, dy).
  struct Case {
    double MovingTextOptions::*option;
    double value;
    std::optional<Argument> refused;  // nothing: written
  };
  const Case cases[] = {
      {&MovingTextOptions::textAlpha, 6499, std::nullopt},  // A0 = -16381.44
      {&MovingTextOptions::textAlpha, 6500,
       Argument::TextAlpha},                                 // A0 = -16384
      {&MovingTextOptions::textAlpha, -6299, std::nullopt},  // A0 = 16381.44
      {&MovingTextOptions::textAlpha, -6300,
       Argument::TextAlpha},                                   // A0 = 16384
      {&MovingTextOptions::textScale, 1638399, std::nullopt},  // k = 1073741168
      {&MovingTextOptions::textScale, 1638400,
       Argument::TextScale},  // k = 2^30
      // B's pen, 26 pixels on: 1073741800 twips.
      {&MovingTextOptions::dx, 53687064, std::nullopt},
      {&MovingTextOptions::dx, 53687092, Argument::Dx},
      {&MovingTextOptions::dy, 53687000, std::nullopt},
      {&MovingTextOptions::dy, 53687092, Argument::Dy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    options = MovingTextOptions{};
    options.totalFrame = 4;
    options.*c.option = c.value;
    if (c.refused) {
      ExpectRefused("AB", *c.refused);
    } else {
      EXPECT_TRUE(Build("AB"));
      EXPECT_TRUE(ReadBack(path).ok());
    }
  }
}

// Every term comes out of double arithmetic, rounded at each step. Kept in
// the x87's extended registers instead (a 32-bit build without SSE2),
// 100 * 2.56 lies just above 256 and 0.05 + 7 * (0.95 / 7) just below 1,
// and both terms would truncate one lower than here.
TEST_F(MovingTextTest, TermsTruncateTheDoubleValues) {
  options.totalFrame = 18;  // n = 2, P = 8
  const ReadMovie faded = BuildAndRead("AB");
  const auto a = AtDepth(faded, 1);
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(Mult(a[1]).AlphaMultTerm, 32);  // 0 + 256 / 8

  options.totalFrame = 16;  // P = 7
  options.textScale = 5;
  const ReadMovie scaled = BuildAndRead("AB");
  const auto b = AtDepth(scaled, 1);
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(Scale(b[7]).ScaleX, 65536);
  EXPECT_EQ(Scale(b[7]).ScaleY, 65536);
}

TEST_F(MovingTextTest, ScalingKeepsTheCentreInPlace) {
  options.textScale = 50;
  options.dx = 10;
  options.dy = 4;
  const ReadMovie movie = BuildAndRead("AB");
  const auto a = AtDepth(movie, 1);
  ASSERT_EQ(a.size(), 5u);
  // Step 0: scale 0.5; x 10 pixels; baseline 348.046875 + 80 twips; the
  // width 533.59375 twips. TranslateX = trunc(200 + 133.3984375),
  // TranslateY = trunc(-107.01171875 + 428.046875).
  EXPECT_EQ(Scale(a[0]).ScaleX, 32768);
  EXPECT_EQ(Translate(a[0]).TranslateX, 333);
  EXPECT_EQ(Translate(a[0]).TranslateY, 321);
  // Step P: scale 1 with the offset gone (the pen started at dx).
  EXPECT_EQ(Scale(a[4]).ScaleX, 65536);
  EXPECT_EQ(Translate(a[4]).TranslateX, 0);
  EXPECT_EQ(Translate(a[4]).TranslateY, 428 - 80);
}

TEST_F(MovingTextTest, RotationTurnsTheSkewTerms) {
  options.textRotate = 90;
  const ReadMovie movie = BuildAndRead("AB");
  const auto a = AtDepth(movie, 1);
  EXPECT_EQ(Scale(a[0]).ScaleX, 0);  // trunc(cos(pi/2) * 65536)
  EXPECT_EQ(Rotate(a[0]).RotateSkew0, 65536);
  EXPECT_EQ(Rotate(a[0]).RotateSkew1, -65536);
  EXPECT_EQ(Rotate(a[4]).RotateSkew0, 0);
}

TEST_F(MovingTextTest, FromTheRightTheLastCharacterComesFirst) {
  options.rightOrLeft = false;
  const ReadMovie movie = BuildAndRead("AB");
  const auto first = AtDepth(movie, 1);
  ASSERT_FALSE(first.empty());
  // B's pen position is 26 pixels.
  EXPECT_EQ(Translate(first[0]).TranslateX, 520);
}

TEST_F(MovingTextTest, SpacesAdvanceButAreNeverPlaced) {
  options.totalFrame = 12;  // n = 3, P = 3, starts 0, 3, 6
  // A space and an ideographic space (Shift-JIS 81 40, UTF-8's U+3000)
  // alike, in each code page.
  const std::pair<TextCodePage, const char*> spaced[] = {
      {TextCodePage::ShiftJis, "A B"},
      {TextCodePage::ShiftJis,
       "A\x81\x40"
       "B"},
      {TextCodePage::Western, "A B"},
      {TextCodePage::Utf8,
       "A\xE3\x80\x80"
       "B"},
  };
  for (const auto& [page, text] : spaced) {
    SCOPED_TRACE(text);
    options.codePage = page;
    const ReadMovie movie = BuildAndRead(text);
    EXPECT_EQ(Schedule(movie),
              (std::vector<std::string>{"T3 P1", "M1", "M1", "M1", "", "",
                                        "T4 P2", "M2", "M2", "M2", "", ""}));
    EXPECT_EQ(Translate(AtDepth(movie, 2)[0]).TranslateX, 52 * 20);
  }
  // U+8140, whose code is Shift-JIS's ideographic space, is a character.
  options.codePage = TextCodePage::Utf8;
  EXPECT_EQ(CountMovingSchedule("A\xE8\x85\x80"
                                "B",
                                options)
                .placements,
            3);
}

// A glyph advance is 16 bits of twips: a character wider than that is
// refused, never drawn with its advance cut to 65535. A space that wide is
// never placed and only moves the pen.
TEST_F(MovingTextTest, AGlyphAdvanceBeyondSixteenBitsIsRefused) {
  struct Case {
    uint32_t units;                   // at 20 pixels: units * 20 / 51.2 twips
    std::optional<Argument> refused;  // nothing: written
  };
  const Case cases[] = {
      {167772, std::nullopt},    // 65535.9375 twips
      {167773, Argument::Text},  // 65536.328125 twips
      {200000, Argument::Text},  // 78125 twips
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    fake.glyphs['W'].abc = ABC{0, c.units, 0};
    if (c.refused) {
      ExpectRefused("AW", *c.refused);
    } else {
      const ReadMovie movie = BuildAndRead("AW");
      EXPECT_EQ(
          GlyphRecords(*movie.TagsOf<SWFDefineText2>()[1])[0]->GlyphEntries,
          (std::vector<SWFGlyphEntry>{{1, 65535}}));
    }
  }
  fake.glyphs[' '].abc = ABC{0, 200000, 0};
  EXPECT_TRUE(Build("A B"));

  // The character reports what its records cannot carry.
  fake.glyphs['W'].abc = ABC{0, 167773, 0};
  SWFMovie movie;
  CodeList codes;
  codes.Add('W');
  const SelectedFont font("Face", codes.codes());
  const uint16_t fontId = SetupFont(movie, font, codes.codes());
  EXPECT_FALSE(AddTextCharacter(movie, font, "W", 20, 1, fontId, 0, codes,
                                SWFMatrix{}, std::nullopt)
                   .has_value());
  EXPECT_EQ(movie.TagCount(), 2u);  // the font and its info: nothing added
}

TEST_F(MovingTextTest, RepeatedCharacterGetsItsOwnTextAndDepth) {
  options.totalFrame = 3;  // n = 3, P = 0, G = 0: all start in frame 0
  const ReadMovie movie = BuildAndRead("aba");
  EXPECT_EQ(Schedule(movie),
            (std::vector<std::string>{"T3 P1 T4 P2 T5 P3", "", ""}));
  const auto texts = movie.TagsOf<SWFDefineText2>();
  EXPECT_EQ(FirstGlyph(*texts[2]).GlyphIndex, 0u);
  EXPECT_EQ(FirstGlyph(*texts[1]).GlyphIndex, 1u);
}

TEST_F(MovingTextTest, DegenerateStepCounts) {
  // P = 0 in hide mode: placed, then removed in the next frame.
  options.showOrFalse = false;
  options.totalFrame = 2;
  EXPECT_EQ(Schedule(BuildAndRead("AB")),
            (std::vector<std::string>{"T3 P1 T4 P2", "R1 R2"}));
  // P < 0: placed and never touched again.
  options.textdelayFrame = -5;
  EXPECT_EQ(Schedule(BuildAndRead("AB")),
            (std::vector<std::string>{"T3 P1 T4 P2", ""}));
}

TEST_F(MovingTextTest, NoFramesOrNoText) {
  options.totalFrame = 0;
  ReadMovie movie = BuildAndRead("AB");
  EXPECT_EQ(movie.Header().FrameCount, 0);
  EXPECT_EQ(movie.Codes(), (std::vector<uint16_t>{testing::kSetBackgroundColor,
                                                  testing::kDefineFont,
                                                  testing::kDefineFontInfo}));
  options.totalFrame = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(BuildAndRead("AB").Header().FrameCount, 0);

  options.totalFrame = 3;
  const BuildResult empty = Build("");
  EXPECT_EQ(empty->width, 0);
  movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameCount, 3);
  EXPECT_EQ(movie.Codes(), (std::vector<uint16_t>{
                               testing::kSetBackgroundColor,
                               testing::kShowFrame, testing::kShowFrame,
                               testing::kShowFrame}));  // no glyph-less font
}

TEST_F(MovingTextTest, HugeOptionsStayDefined) {
  // Values far outside every field: computed without undefined conversions,
  // and refused rather than written with cut terms.
  options.textScale = 1e300;
  options.textAlpha = -1e300;
  options.textRotate = 1e18;
  options.textdelayFrame = 1e12;  // P saturates
  ExpectRefused("AB", Argument::TextScale);

  options = MovingTextOptions{};
  options.totalFrame = 5;
  options.dx = 1e300;
  ExpectRefused("AB", Argument::Text);  // the frame width cannot be written
  options.dx = std::numeric_limits<double>::infinity();
  ExpectRefused("AB", Argument::Text);
}

TEST_F(MovingTextTest, Refusals) {
  ExpectRefused("AB", Argument::Height, 0);
  ExpectRefused("AB", Argument::Height, -3);
  ExpectRefused("AB", Argument::Height, 4000);
  options.totalFrame = 65535.5;
  ExpectRefused("AB", Argument::TotalFrame);
  options.totalFrame = std::numeric_limits<double>::infinity();
  ExpectRefused("AB", Argument::TotalFrame);
  options.totalFrame = 10;
  for (double rate : {0.0, -12.0, 121.0, 12.5, 256.0}) {
    options.frameRate = rate;
    ExpectRefused("AB", Argument::FrameRate);
  }
  options.frameRate = 12;
  // 70000 characters all starting in frame 0 need as many depths.
  options.totalFrame = 1;
  options.textdelayFrame = -1e9;
  ExpectRefused(std::string(70000, 'A'), Argument::Text);
}

// The count made before building, from which a movie too large is
// refused, agrees with the tags the schedule then writes.
TEST_F(MovingTextTest, ScheduleCountMatchesTheTagsWritten) {
  struct Row {
    const char* name;
    std::string text;
    double frames, delay;
    bool show, right;
  };
  const Row rows[] = {
      {"show", "ABC", 10, 0, true, true},
      {"hide", "ABC", 10, 0, false, true},
      {"hide, cut off by the last frame", "ABCDEF", 7, 2, false, false},
      {"spaces are never placed",
       "A B\x81\x40"
       "C",
       12, 1, false, true},
      {"steps below zero", "AB", 4, -5, false, true},
      {"steps past the last frame", "ABCD", 5, 100, false, true},
      {"removal one frame past the last", "AB", 4, 2, false, true},
      {"no frames", "AB", 0, 0, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    options.totalFrame = row.frames;
    options.textdelayFrame = row.delay;
    options.showOrFalse = row.show;
    options.rightOrLeft = row.right;
    const MovingSchedule count = CountMovingSchedule(row.text, options);
    ASSERT_TRUE(Build(row.text));
    const ReadMovie movie = ReadBack(path);
    int64_t modifications = 0;
    for (const SWFPlaceObject2* tag : movie.TagsOf<SWFPlaceObject2>())
      modifications += tag->Move ? 1 : 0;
    EXPECT_EQ(static_cast<int64_t>(movie.TagsOf<SWFDefineText2>().size()),
              count.placements);
    EXPECT_EQ(modifications, count.modifications);
    EXPECT_EQ(static_cast<int64_t>(movie.TagsOf<SWFRemoveObject2>().size()),
              count.removals);
  }
}

// 300 characters, each busy in every one of 65535 frames, would need tens of
// GB, and past about 3000 characters more than the header's 32-bit length
// can count: refused by the option that makes it so, before any glyph is
// converted.
TEST_F(MovingTextTest, AMovieTooLargeToHoldIsRefusedBeforeItIsBuilt) {
  options = MovingTextOptions{65535, 2147483647, 100, 100, 0, 0, 0, true, true};
  for (size_t length : {300, 4000}) {
    fake.calls.clear();
    ExpectRefused(std::string(length, 'A'), Argument::TextDelayFrame);
    for (const std::string& call : fake.calls)
      EXPECT_EQ(call.find("GetGlyphOutlineA"), std::string::npos) << call;
  }
}

TEST_F(MovingTextTest, ATextBeyondOneFontDrawsEachCharacterFromItsFont) {
  fake.defaultAbc = ABC{0, 1, 0};  // no advance: 65532 of them fit the frame
  GiveDigitsLargeGlyphs();         // seven in one font
  options.totalFrame = 10;  // n = 10: P = 0, every character starts at once
  ASSERT_TRUE(Build("0123456789"));
  const ReadMovie movie = ReadBack(path);
  // Texts 3 to 12, then the second font.
  const auto fonts = movie.TagsOf<SWFDefineFont>();
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1]->GetId(), 13);
  const auto texts = movie.TagsOf<SWFDefineText2>();
  ASSERT_EQ(texts.size(), 10u);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i]->GetId(), 3 + i);
    EXPECT_EQ(StyleRecords(*texts[i])[0]->FontID, i < 7 ? 1 : 13);
    EXPECT_EQ(FirstGlyph(*texts[i]).GlyphIndex, i < 7 ? i : i - 7);
  }

  // Two fonts and 65531 characters take every id up to 65535, the second
  // font's info the last; one character more is refused.
  options.totalFrame = 1;
  options.textdelayFrame = -1e9;  // all placed in frame 0
  std::string digits;
  for (int i = 0; i < 65531; ++i)
    digits.push_back(static_cast<char>('0' + i % 10));
  ASSERT_TRUE(Build(digits));
  EXPECT_EQ(ReadBack(path).TagsOf<SWFDefineFont>()[1]->GetId(), 65534);
  ExpectRefused(digits + "0", Argument::Text);
}

TEST_F(MovingTextTest, MostFramesAFileCanCount) {
  options.totalFrame = 65535;
  ASSERT_TRUE(Build("A"));
  EXPECT_EQ(ReadBack(path).Header().FrameCount, 65535);
}

TEST_F(MovingTextTest, AddTextCharacterMeasuresInTheSelectedFont) {
  // Without a font embedded yet: the selection alone measures.
  SWFMovie movie;
  CodeList codes;
  codes.Add('A');
  const SelectedFont font("Face", codes.codes());
  fake.calls.clear();
  const std::optional<int32_t> width = AddTextCharacter(
      movie, font, "A", 20, 1, 1, 0x123456, codes, SWFMatrix{}, std::nullopt);
  EXPECT_TRUE(width.has_value());
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0], "GetCharABCWidthsA(dc1,0x0041,0x0041)");
  EXPECT_EQ(movie.TagCount(), 2u);
}

}  // namespace
}  // namespace swfgen
