#include "builders/graph_movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "builders/leading_integer.h"
#include "support/graph_fixture.h"

namespace swfgen {
namespace {

using testing::ActionCodes;
using testing::Conditions;
using testing::Corners;
using testing::FillColors;
using testing::FrameLetters;
using testing::GlyphRecords;
using testing::GraphTest;
using testing::LineStyles;
using testing::MoveOf;
using testing::ReadMovie;
using testing::RectangleOf;
using testing::StraightEdge;
using testing::StyleRecords;

TEST_F(GraphTest, WorkedExample) {
  ASSERT_TRUE(Build(example));
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 8000, 0, 6000}));
  EXPECT_EQ(movie.Header().FrameCount, 2);
  EXPECT_EQ(
      testing::ColorValue(movie.Tag<SWFSetBackgroundColor>(0).BackgroundColor),
      0xFFFFFFu);
  EXPECT_EQ(ActionCodes(movie.Tag<SWFDoAction>(3).Actions),
            (std::vector<uint8_t>{0x07}));  // Stop

  // Ids 1 to 11: font, (font info), axes, next-button states and button,
  // row 1's title line and first bar.
  movie.Defined<SWFDefineFont>(1);
  const auto shape = [&](uint16_t id) -> const SWFDefineShape& {
    return movie.Defined<SWFDefineShape>(id);
  };
  EXPECT_EQ(RectangleOf(shape(3)), (Corners{20, 35, 21, 265}));
  EXPECT_EQ(RectangleOf(shape(4)), (Corners{20, 265, 380, 266}));
  for (uint16_t id = 5; id <= 8; ++id) {
    const SWFDefineShape& state = shape(id);
    EXPECT_EQ(state.ShapeBounds, (SWFRect{-610, 610, -210, 210}));
    EXPECT_EQ(FillColors(state), (std::vector<uint32_t>{0xCCCCCC}));
    EXPECT_EQ(MoveOf(state.Shapes.ShapeRecords[0]).MoveDeltaX, 600);
    EXPECT_EQ(MoveOf(state.Shapes.ShapeRecords[0]).MoveDeltaY, -200);
  }
  const auto& button = movie.Defined<SWFDefineButton2>(9);
  ASSERT_EQ(button.Characters.size(), 4u);
  EXPECT_TRUE(button.Characters[0].ButtonStateUp);
  EXPECT_TRUE(button.Characters[3].ButtonStateHitTest);
  EXPECT_EQ(Conditions(button), (std::vector<uint16_t>{0x0008}));
  EXPECT_EQ(ActionCodes(button.Actions[0].Actions),
            (std::vector<uint8_t>{0x04}));  // NextFrame
  movie.Defined<SWFDefineText2>(10);

  // The value 50 at scale 3: 150 pixels from (25, 115) to (128, 265).
  const SWFDefineShape& bar = shape(11);
  EXPECT_EQ(bar.ShapeBounds, (SWFRect{300, 2760, 2100, 5500}));
  EXPECT_EQ(RectangleOf(bar), (Corners{25, 115, 128, 265}));
  EXPECT_EQ(RectangleOf(shape(12)), (Corners{133, 205, 236, 265}));
  EXPECT_EQ(RectangleOf(shape(13)), (Corners{241, 235, 344, 265}));
  // Three value columns step through the palette by 8: its entries 0, 8
  // and 16.
  EXPECT_EQ(FillColors(bar), (std::vector<uint32_t>{0xFF0000}));
  EXPECT_EQ(FillColors(shape(12))[0], 0x5B1BFFu);
  EXPECT_EQ(FillColors(shape(13))[0], 0x1FFF00u);
  EXPECT_EQ(LineStyles(bar),
            (std::vector<std::pair<uint16_t, uint32_t>>{{20, 0x000000}}));

  // Placements: the axes at 1 and 2, the button centred on (350, 33) at 3,
  // the title line at (20, 5) with its baseline one ascent lower.
  std::map<int, const SWFPlaceObject2*> firstAt;
  for (const SWFPlaceObject2* place : movie.TagsOf<SWFPlaceObject2>())
    firstAt.emplace(place->Depth, place);
  EXPECT_EQ(firstAt[1]->CharacterId, 3);
  EXPECT_EQ(firstAt[2]->CharacterId, 4);
  EXPECT_EQ(firstAt[3]->CharacterId, 9);
  EXPECT_EQ(firstAt[3]->Matrix->Translate->TranslateX, 7000);
  EXPECT_EQ(firstAt[3]->Matrix->Translate->TranslateY, 660);
  EXPECT_EQ(firstAt[4]->CharacterId, 10);
  EXPECT_EQ(firstAt[4]->Matrix->Translate->TranslateX, 400);
  EXPECT_EQ(firstAt[4]->Matrix->Translate->TranslateY,
            413);  // 313.2421875 + 100
  EXPECT_EQ(firstAt[5]->CharacterId, 11);
  EXPECT_EQ(firstAt[8]->CharacterId, 14);  // row 2's title line

  EXPECT_EQ(FrameLetters(movie),
            (std::vector<std::string>{"BFIASPSPSSSSUPTPSPSPSP",
                                      "RRRRTPSPSPSPRSSSSUP", ""}));
  std::vector<int> removed;
  for (const SWFRemoveObject2* r : movie.TagsOf<SWFRemoveObject2>())
    removed.push_back(r->Depth);
  EXPECT_EQ(removed, (std::vector<int>{4, 5, 6, 7, 3}));
  const SWFDefineButton2& back = *movie.TagsOf<SWFDefineButton2>()[1];
  EXPECT_EQ(ActionCodes(back.Actions[0].Actions),
            (std::vector<uint8_t>{0x81}));  // GotoFrame
  ExpectReleasedLast();
}

TEST_F(GraphTest, OneRowAndHeaderOnly) {
  ASSERT_TRUE(Build({{"h", "v"}, {"only", "7"}}));
  ReadMovie movie = ReadBack(path);
  EXPECT_EQ(FrameLetters(movie),
            (std::vector<std::string>{"BFIASPSPSSSSUPTPSPRSSSSUP", ""}));

  // A header without data rows would be a movie of no frames.
  ExpectRefused({{"h", "v", "w"}}, Argument::RecordSet);
}

TEST_F(GraphTest, TitleLineHasOnlyTheGatheredCharacters) {
  struct Case {
    const char* title;
    size_t drawn;
  };
  // "Sales (Tokyo)": without a space in title or labels the gap is left out.
  const Case cases[] = {{"Sales", 12}, {"Sales ", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(Build({{"h", "v"}, {"Tokyo", "1"}}, c.title));
    const ReadMovie movie = ReadBack(path);
    const SWFDefineText2& text = *movie.TagsOf<SWFDefineText2>()[0];
    EXPECT_EQ(GlyphRecords(text)[0]->GlyphEntries.size(), c.drawn);
  }
  // A lead byte that ends a label pairs with the terminating NUL; the title's
  // own last lead byte pairs with the "(" appended to it.
  ASSERT_TRUE(Build({{"h", "v"}, {"a\x82", "1"}}, "t\x83"));
  EXPECT_EQ(ReadBack(path).Tag<SWFDefineFontInfo>(2).CodeTable,
            (std::vector<uint16_t>{'t', 0x8328, ')', 'a', 0x8200}));
}

TEST_F(GraphTest, ScaleFromTheLargestValue) {
  // Two value columns: at 400 x 300 the bars span x 25..182 and 187..344
  // over the axis at y 265 (plotHeight 230); at 640 x 400 x 37..291 and
  // 296..550 over y 360 (plotHeight 320).
  struct Case {
    const char* what;
    int32_t width, height;
    GraphRow row;
    Corners first, second;
  };
  const Case cases[] = {
      {"largest 184: scale 1",
       400,
       300,
       {"r", "184", "90"},
       {25, 81, 182, 265},
       {187, 175, 344, 265}},
      {"largest 185: scale 184 / 185, the tallest bar still 184 pixels",
       400,
       300,
       {"r", "185", "90"},
       {25, 81, 182, 265},
       {187, 176, 344, 265}},
      {"largest 185 on 640 x 400: scale 1",
       640,
       400,
       {"r", "185", "90"},
       {37, 175, 291, 360},
       {296, 270, 550, 360}},
      {"largest 257 on 640 x 400: scale 256 / 257",
       640,
       400,
       {"r", "257", "90"},
       {37, 104, 291, 360},
       {296, 271, 550, 360}},
      {"decimals: largest 12.5, scale 14",
       400,
       300,
       {"r", "12.5", "0.7"},
       {25, 90, 182, 265},
       {187, 256, 344, 265}},
      {"fractions only: scale 262",
       400,
       300,
       {"r", "0.7", "0.25"},
       {25, 82, 182, 265},
       {187, 200, 344, 265}},
      {"no exponent: 1e3 reads as 1, scale 26",
       400,
       300,
       {"r", "1e3", "7"},
       {25, 239, 182, 265},
       {187, 83, 344, 265}},
      {"text after the number is ignored",
       400,
       300,
       {"r", " 12.5kg", "x"},
       {25, 90, 182, 265},
       {187, 265, 344, 265}},
      {"all zero: scale 0",
       400,
       300,
       {"r", "0", "0"},
       {25, 265, 182, 265},
       {187, 265, 344, 265}},
      {"all negative: scale -46, upright bars",
       400,
       300,
       {"r", "-5", "-4"},
       {25, 35, 182, 265},
       {187, 81, 344, 265}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Build({{"h", "a", "b"}, c.row}, "Sales", c.width, c.height));
    const ReadMovie movie = ReadBack(path);
    EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(11)), c.first);
    EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(12)), c.second);
  }
}

TEST_F(GraphTest, BarsBeyondTheStageAreCutAtItsHeight) {
  // Scale 184 from the largest value 1; -2e9 x 184 overflows 32 bits and is
  // far beyond the stage: the bar hangs 300 pixels below the axis.
  ASSERT_TRUE(Build({{"h", "v", "w"}, {"r", "1", "-2000000000"}}));
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(11)),
            (Corners{25, 81, 182, 265}));
  const auto& deep = movie.Defined<SWFDefineShape>(12);
  EXPECT_EQ(RectangleOf(deep), (Corners{187, 565, 344, 265}));
  EXPECT_EQ(StraightEdge(deep.Shapes.ShapeRecords[2]).DeltaY, -6000);
  // A bar that fits keeps its exact geometry, even at the limit: scale
  // trunc(184 / 46) = 4, and -75 x 4 = -300.
  ASSERT_TRUE(Build({{"h", "v", "w"}, {"r", "46", "-75"}}));
  const ReadMovie limit = ReadBack(path);
  EXPECT_EQ(RectangleOf(limit.Defined<SWFDefineShape>(11)),
            (Corners{25, 81, 182, 265}));
  EXPECT_EQ(RectangleOf(limit.Defined<SWFDefineShape>(12)),
            (Corners{187, 565, 344, 265}));
}

TEST_F(GraphTest, StagesUpToTheLongestAxisEdge) {
  // W 3640 and H 3684 give plotWidth and plotHeight 3276: axis edges of
  // 65520 twips, written exactly.
  ASSERT_TRUE(Build(example, "Sales", 3640, 3684));
  ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 72800, 0, 73680}));
  EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(3)),
            (Corners{182, 204, 183, 3480}));
  EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(4)),
            (Corners{182, 3480, 3458, 3481}));
  // A bar hanging 2620 pixels below the axis fits one edge; one cut at
  // the stage's 3684 pixels would not, and is refused.
  ASSERT_TRUE(Build({{"h", "v", "w"}, {"r", "1", "-1"}}, "Sales", 400, 3684));
  movie = ReadBack(path);
  EXPECT_EQ(
      StraightEdge(movie.Defined<SWFDefineShape>(12).Shapes.ShapeRecords[2])
          .DeltaY,
      -2620 * 20);
  ExpectRefused({{"h", "v", "w"}, {"r", "1", "-2"}}, Argument::RecordSet,
                "Sales", 400, 3684);
}

TEST_F(GraphTest, PaletteSteps) {
  GraphRow wide(27, "h");
  GraphRow values = {"r", "1", "1", "1"};
  ASSERT_TRUE(Build({wide, values}));
  ReadMovie movie = ReadBack(path);
  // 26 value columns or more step by 1.
  const uint32_t first[] = {0xFF0000, 0xFF0035, 0xFF006A};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(FillColors(movie.Defined<SWFDefineShape>(11 + i))[0], first[i]);

  ASSERT_TRUE(
      Build({{"h", "a", "b", "c"}, {"r", "1", "1", "1", "1", "1", "1"}}));
  movie = ReadBack(path);
  // Past the header's columns the step of 8 wraps around the 26 colours:
  // entries 0, 8, 16, 24, 6 and 14.
  const uint32_t wrapped[] = {0xFF0000, 0x5B1BFF, 0x1FFF00,
                              0xFF3B00, 0xC00AFF, 0x00C04B};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(FillColors(movie.Defined<SWFDefineShape>(11 + i))[0], wrapped[i]);
}

TEST_F(GraphTest, Refusals) {
  ExpectRefused({}, Argument::RecordSet);
  ExpectRefused({{"label only"}, {"r"}}, Argument::RecordSet);
  ExpectRefused(example, Argument::Width, "Sales", -1, 300);
  // The axes are single edges of at most 65535 twips: plotWidth 3277 (W
  // 3641) and plotHeight 3277 (H 3685) are one pixel too long.
  ExpectRefused(example, Argument::Width, "Sales", 3641, 300);
  ExpectRefused(example, Argument::Height, "Sales", 400, -20);
  ExpectRefused(example, Argument::Height, "Sales", 400, 3685);
  ExpectRefused(example, Argument::Height, "Sales", 400, 4000);
  // 65536 data rows: more frames than the header counts.
  GraphTable tall(65537, GraphRow{"r"});
  tall[0] = {"h", "v"};
  ExpectRefused(tall, Argument::RecordSet);
  // One row of 70000 values: more depths than a movie has.
  GraphTable wide = {{"h", "v"}, GraphRow(70001, "1")};
  ExpectRefused(wide, Argument::RecordSet);
}

// A title line whose glyph advance needs more than 16 bits cannot be
// written. The title is blamed when its own characters, with the
// parentheses every line adds, already fail; the table otherwise.
TEST_F(GraphTest, ATitleLineTooWideBlamesTheTitleOrTheTable) {
  struct Case {
    char wide;  // 200000 units: 70312 twips at 18 pixels
    std::string_view title;
    GraphTable table;
    Argument argument;
  };
  const Case cases[] = {
      {'W', "Wide", {{"h", "v"}, {"r", "1"}}, Argument::Title},
      {'(', "Sales", {{"h", "v"}, {"r", "1"}}, Argument::Title},
      {'W', "Sales", {{"h", "v"}, {"Wide", "1"}}, Argument::RecordSet},
      {'W',
       "Sales",
       {{"h", "v"}, {"r", "1"}, {"Wide", "2"}},
       Argument::RecordSet},
      {'W', "Wide", {{"h", "v"}, {"Wide", "1"}}, Argument::Title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + c.wide);
    fake.glyphs.clear();
    fake.glyphs[static_cast<uint16_t>(c.wide)].abc = ABC{0, 200000, 0};
    ExpectRefused(c.table, c.argument, c.title);
  }
  // Within 16 bits (65535.8203125 twips) the line is written; one unit
  // more (65536.171875) is not.
  fake.glyphs.clear();
  fake.glyphs['W'].abc = ABC{0, 186413, 0};
  EXPECT_TRUE(Build({{"h", "v"}, {"Wide", "1"}}));
  fake.glyphs['W'].abc = ABC{0, 186414, 0};
  ExpectRefused({{"h", "v"}, {"Wide", "1"}}, Argument::RecordSet);
}

TEST_F(GraphTest, LongTitleLinesAreDrawnWhole) {
  // 480 twips per character at 18 pixels puts the pen of the continuation
  // beyond XOffset's 16 bits (the pen carries on); with 10 twips it is
  // stated. Either way every gathered character is drawn.
  const std::string longText(130, 'x');
  const uint32_t units[] = {1366, 100};
  for (uint32_t advance : units) {
    SCOPED_TRACE(advance);
    fake.defaultAbc = ABC{0, advance, 0};
    ASSERT_TRUE(Build({{"h", "v"}, {longText, "2"}}, longText));
    const ReadMovie movie = ReadBack(path);
    size_t drawn = 0;
    for (const SWFGlyphRecord* r :
         GlyphRecords(*movie.TagsOf<SWFDefineText2>()[0]))
      drawn += r->GlyphEntries.size();
    EXPECT_EQ(drawn, 262u);  // the space is not gathered
  }
}

TEST_F(GraphTest, TitlesBeyondOneFontAreDrawnFromSeveral) {
  GiveDigitsLargeGlyphs();  // seven in one font
  ASSERT_TRUE(Build({{"h", "v"}, {"r", "1"}}, "0123456789"));
  const ReadMovie movie = ReadBack(path);
  // Every id keeps its place; the second font comes right after the first
  // and takes 17, after the back button's 12 to 16.
  EXPECT_EQ(FrameLetters(movie),
            (std::vector<std::string>{"BFIFIASPSPSSSSUPTPSPRSSSSUP", ""}));
  EXPECT_EQ(movie.Tag<SWFDefineFont>(3).GetId(), 17);
  EXPECT_EQ(movie.Tag<SWFDefineFontInfo>(4).CodeTable,
            (std::vector<uint16_t>{'7', '8', '9', '(', ')', 'r'}));
  EXPECT_EQ(RectangleOf(movie.Defined<SWFDefineShape>(3)),
            (Corners{20, 35, 21, 265}));
  movie.Defined<SWFDefineButton2>(9);
  movie.Defined<SWFDefineButton2>(16);
  std::vector<int> fonts;
  size_t drawn = 0;
  const auto& title = movie.Defined<SWFDefineText2>(10);
  for (const SWFTextStyleRecord* r : StyleRecords(title))
    if (r->FontID) fonts.push_back(*r->FontID);
  for (const SWFGlyphRecord* r : GlyphRecords(title))
    drawn += r->GlyphEntries.size();
  EXPECT_EQ(fonts, (std::vector<int>{1, 17}));
  EXPECT_EQ(drawn, 13u);  // 0123456789(r)

  // Labels over both fonts.
  ASSERT_TRUE(Build({{"h", "v"}, {"01234", "1"}, {"56789", "2"}}));
  EXPECT_EQ(ReadBack(path).TagsOf<SWFDefineFont>().size(), 2u);
}

TEST(LeadingInteger, ReadsLikeTheCLibrary) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"12.5", 12},
      {"abc", 0},
      {"  -7x", -7},
      {"+3", 3},
      {"\t\n42", 42},
      {"", 0},
      {"-", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"1 2", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
}

TEST(LeadingDecimal, ReadsTheFractionButNoExponent) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"12.5", 12.5},
      {"0.7", 0.7},
      {"-0.25kg", -0.25},
      {" +3.", 3},
      {".5", 0.5},
      {"1e3", 1},
      {"1.5e3", 1.5},
      {"abc", 0},
      {".", 0},
      {"-.x", 0},
      {"+-5", 0},
      {"99999999999.5", 2147483647},
      {"-99999999999", -2147483648.0},
      {std::string(400, '9'), 2147483647},
      {"0." + std::string(400, '0') + "1", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text.substr(0, 20);
  // Integers read as LeadingInteger reads them.
  for (const char* text : {"12", " -7x", "2147483648", "-2147483649", "1 2"})
    EXPECT_EQ(LeadingDecimal(text), LeadingInteger(text)) << text;
}

}  // namespace
}  // namespace swfgen
