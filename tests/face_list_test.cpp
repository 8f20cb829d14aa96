// Font lists: each character drawn from the first face that has it, each
// face its own DefineFont; and a line's ink, on which a fitted stage is
// sized.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "font/face_coverage.h"
#include "font/glyph_ink.h"
#include "font/setup_font.h"
#include "support/builder_fixture.h"

namespace swfgen {
namespace {

using testing::ReadMovie;

// The translation of a placement's matrix (0 when it has none).
SWFTranslate TranslateOf(const SWFPlaceObject2& place) {
  return place.Matrix->Translate.value_or(SWFTranslate{});
}

TEST(FaceNamesTest, SplitsListsAsCssWritesThem) {
  const struct {
    std::string_view fontName;
    std::vector<std::string> names;
  } kCases[] = {
      {"DejaVu Sans", {"DejaVu Sans"}},
      // One name stays as given, spaces and all.
      {" DejaVu Sans ", {" DejaVu Sans "}},
      {"DejaVu Sans, NanumGothic, IPAGothic",
       {"DejaVu Sans", "NanumGothic", "IPAGothic"}},
      {"'IPA Gothic',\t\"Nanum, Gothic\" , ,A",
       {"IPA Gothic", "Nanum, Gothic", "A"}},
      {"A,", {"A"}},
      {",", {","}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FaceNames(c.fontName), c.names) << c.fontName;
}

TEST(GlyphInkTest, HullHoldsEveryPointAndControlPoint) {
  SWFShape glyph;
  glyph.ShapeRecords.push_back(
      SWFStyleChangeRecord{.MoveTo = SWFMoveTo{10, -10}, .FillStyle1 = 1});
  glyph.ShapeRecords.push_back(SWFStraightEdgeRecord{20, 0});
  // A curve whose control point lies above both its ends.
  glyph.ShapeRecords.push_back(SWFCurvedEdgeRecord{-10, -30, -10, 30});
  glyph.ShapeRecords.push_back(SWFStraightEdgeRecord{5, 5});
  glyph.ShapeRecords.push_back(SWFEndShapeRecord{});
  InkBox box;
  AddInk(box, InkOf(glyph), 2.0, 100.0);
  EXPECT_FALSE(box.empty);
  EXPECT_DOUBLE_EQ(box.xMin, 100 + 2 * 10);
  EXPECT_DOUBLE_EQ(box.xMax, 100 + 2 * 30);
  EXPECT_DOUBLE_EQ(box.yMin, 2 * -40);
  EXPECT_DOUBLE_EQ(box.yMax, 2 * -5);

  // A quarter turn maps x onto y.
  InkBox turned;
  AddInk(turned, InkOf(glyph), 1.0, 0.0, {.a = 0, .b = 1, .c = -1, .d = 0});
  EXPECT_DOUBLE_EQ(turned.yMin, 10);
  EXPECT_DOUBLE_EQ(turned.yMax, 30);

  SWFShape blank;
  blank.ShapeRecords.push_back(SWFEndShapeRecord{});
  EXPECT_TRUE(InkOf(blank).empty());
}

class FaceListTest : public testing::FakeFontTest {
 protected:
  BuildResult Build(std::string_view text, std::string_view fontName,
                    bool fit = false, const std::string& name = "text.swf") {
    return BuildTextMovie(dir.File(name).c_str(), text, fontName, 20, 0,
                          0xFFFFFF, TextCodePage::Utf8, fit);
  }
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir.File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A contour from (0, 0) up to top (y down, so negative above the
  // baseline) and across to right.
  void GiveOutline(uint16_t c, double top, double right = 600) {
    testing::OutlineBuilder outline;
    outline.Contour(100, 0).Line({{100, top}, {right, top}, {right, 0}});
    fake.glyphs[c].outline = outline.Build();
    fake.glyphs[c].abc = fake.defaultAbc;
  }
};

TEST_F(FaceListTest, EachCharacterTakesTheFirstFaceThatHasIt) {
  fake.lacks["Latin"] = {0xD55C, 0x3042};     // 한, あ
  fake.lacks["Hangul"] = {'A', 'B', 0x3042};  // あ
  ASSERT_TRUE(Build("A한Bあ", "Latin, Hangul, Kana"));
  const ReadMovie movie = ReadBack(dir.File("text.swf"));
  // Three fonts, each with its font info, in the list's order.
  const std::vector<const SWFDefineFont*> fonts = movie.TagsOf<SWFDefineFont>();
  const std::vector<const SWFDefineFontInfo*> infos =
      movie.TagsOf<SWFDefineFontInfo>();
  ASSERT_EQ(fonts.size(), 3u);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0]->FontName, "Latin");
  EXPECT_EQ(infos[0]->CodeTable, (std::vector<uint16_t>{'A', 'B'}));
  EXPECT_EQ(infos[1]->FontName, "Hangul");  // the first that has 한
  EXPECT_EQ(infos[1]->CodeTable, (std::vector<uint16_t>{0xD55C}));
  EXPECT_EQ(infos[2]->FontName, "Kana");
  EXPECT_EQ(infos[2]->CodeTable, (std::vector<uint16_t>{0x3042}));
  // The ids: the fonts 1, 3 and 5, the line 7.
  EXPECT_EQ(fonts[0]->GetId(), 1);
  EXPECT_EQ(fonts[1]->GetId(), 3);
  EXPECT_EQ(fonts[2]->GetId(), 5);
  const SWFDefineText2& line = *movie.TagsOf<SWFDefineText2>().front();
  EXPECT_EQ(line.GetId(), 7);
  // The line switches font for each run: A (1), 한 (3), B (1), あ (5).
  std::vector<uint16_t> fontOfRun;
  for (const SWFTextStyleRecord* style : testing::StyleRecords(line))
    if (style->FontID) fontOfRun.push_back(*style->FontID);
  EXPECT_EQ(fontOfRun, (std::vector<uint16_t>{1, 3, 1, 5}));
}

TEST_F(FaceListTest, FacesNoCharacterTakesAreLeftOut) {
  ASSERT_TRUE(Build("AB", "Latin", false, "one.swf"));
  ASSERT_TRUE(Build("AB", "Latin, Hangul", false, "list.swf"));
  EXPECT_EQ(Bytes("one.swf"), Bytes("list.swf"));
  // A character no face has is the first face's missing glyph.
  fake.lacks["Latin"] = {'B'};
  fake.lacks["Hangul"] = {'B'};
  ASSERT_TRUE(Build("AB", "Latin, Hangul", false, "none.swf"));
  EXPECT_EQ(Bytes("one.swf"), Bytes("none.swf"));
}

TEST_F(FaceListTest, ALineOfSeveralFacesTakesTheirTallestAscentAndDescent) {
  fake.lacks["Latin"] = {'B'};
  fake.faceMetrics["Tall"] = {1000, -300};
  const BuildResult built = Build("AB", "Latin, Tall");
  ASSERT_TRUE(built);
  const ReadMovie movie = ReadBack(dir.File("text.swf"));
  // (1000 + 300) x 20 x 0.01953125 twips.
  EXPECT_EQ(movie.Header().FrameSize.Ymax, 507);
  const SWFPlaceObject2& place = *movie.TagsOf<SWFPlaceObject2>().front();
  EXPECT_EQ(TranslateOf(place).TranslateY, 390);  // the tall face's ascent
}

TEST_F(FaceListTest, FitGrowsTheStageUntilTheInkHasItsMargin) {
  // A rises 1100 units, above the ascent of 891: at 20 px its top lies
  // 429.7 twips above the baseline, which the label puts 348 twips down.
  GiveOutline('A', -1100);
  const BuildResult exact = Build("AB", "Face", false, "exact.swf");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->width, 73);
  EXPECT_EQ(exact->height, 21);
  const BuildResult fitted = Build("AB", "Face", true, "fit.swf");
  ASSERT_TRUE(fitted);
  const ReadMovie movie = ReadBack(dir.File("fit.swf"));
  // 81.7 twips of ink above the frame and a margin of 25 (20 / 16 px):
  // 6 px more above; the rest was inside, in whole pixels.
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 1460, 0, 560}));
  EXPECT_EQ(fitted->width, 73);
  EXPECT_EQ(fitted->height, 28);
  const SWFPlaceObject2& place = *movie.TagsOf<SWFPlaceObject2>().front();
  EXPECT_EQ(TranslateOf(place).TranslateX, 0);
  EXPECT_EQ(TranslateOf(place).TranslateY, 348 + 120);
}

TEST_F(FaceListTest, FitMovesTextWhoseInkStartsLeftOfTheStage) {
  testing::OutlineBuilder outline;
  outline.Contour(-200, 0).Line({{-200, -500}, {300, -500}, {300, 0}});
  fake.glyphs['J'].outline = outline.Build();
  fake.glyphs['J'].abc = fake.defaultAbc;
  const BuildResult fitted = Build("J", "Face", true);
  ASSERT_TRUE(fitted);
  const ReadMovie movie = ReadBack(dir.File("text.swf"));
  // 78.1 twips left of the pen and a margin of 25: 6 px to the left.
  const SWFPlaceObject2& place = *movie.TagsOf<SWFPlaceObject2>().front();
  EXPECT_EQ(TranslateOf(place).TranslateX, 120);
  EXPECT_EQ(movie.Header().FrameSize.Xmax, 120 + 26 * 20 + 20 * 20);
  EXPECT_EQ(fitted->width, 6 + 26 + 20);
}

// What a face answers before a text is drawn: the codes it lacks (spaces
// never count), and whether its 0x5C has a bar across it.
TEST_F(FaceListTest, AFaceAnswersCoverageAndTheYenAt5C) {
  fake.lacks["Face"] = {'B', 0x20, 0x3000};
  const std::vector<uint16_t> codes = {'A', 'B', 0x20, 0x3000, 0xD55C};
  const SelectedFont font("Face", codes, TextCodePage::Utf8);
  EXPECT_EQ(MissingCodes(font, codes), (std::vector<uint16_t>{'B'}));

  const struct {
    const char* what;
    std::vector<std::pair<double, double>> points;  // after (100, 0)
    bool yen;
  } kGlyphs[] = {
      // A stroke from the bottom left to the top right, 60 units wide.
      {"backslash", {{160, 0}, {560, -700}, {500, -700}}, false},
      // A stem with a bar across at mid height.
      {"yen",
       {{300, 0},
        {300, -300},
        {600, -300},
        {600, -360},
        {300, -360},
        {300, -700},
        {240, -700},
        {240, -360},
        {0, -360},
        {0, -300},
        {240, -300},
        {240, 0}},
       true},
  };
  for (const auto& glyph : kGlyphs) {
    testing::OutlineBuilder outline;
    outline.Contour(100, 0).Line(glyph.points);
    fake.glyphs[0x5C].outline = outline.Build();
    const SelectedFont face("Face", codes, TextCodePage::ShiftJis);
    EXPECT_EQ(DrawsYenAt5C(face), glyph.yen) << glyph.what;
  }
}

// Every placement and step of a fitted animation keeps the character's ink
// inside the stage, with the margin, at each scale and rotation.
TEST_F(FaceListTest, FitHoldsAnAnimationsInkAtEveryStep) {
  GiveOutline('A', -700);
  GiveOutline(0xD55C, -600);
  fake.lacks["Latin"] = {0xD55C};
  for (const double rotate : {0.0, 45.0, 90.0}) {
    MovingTextOptions o;
    o.totalFrame = 12;
    o.textScale = 300;
    o.textRotate = rotate;
    o.dx = -30;
    o.codePage = TextCodePage::Utf8;
    o.fit = true;
    const std::string name = "moving" + std::to_string(int(rotate)) + ".swf";
    const BuildResult built = BuildMovingTextMovie(
        dir.File(name).c_str(), "A한", "Latin, Hangul", 20, 0, 0xFFFFFF, o);
    ASSERT_TRUE(built);
    const ReadMovie movie = ReadBack(dir.File(name));
    EXPECT_EQ(movie.TagsOf<SWFDefineFont>().size(), 2u);
    const SWFRect& stage = movie.Header().FrameSize;
    EXPECT_EQ(built->width * 20, stage.Xmax);
    EXPECT_EQ(built->height * 20, stage.Ymax);
    // The box of each outline: x 100..600, y -700..0 (or -600) at the em.
    const double em = 20 * 0.01953125;
    size_t checked = 0;
    std::map<int32_t, double> topOfDepth;
    for (const SWFPlaceObject2* place : movie.TagsOf<SWFPlaceObject2>()) {
      if (place->CharacterId) {
        const auto& text = movie.Defined<SWFDefineText2>(*place->CharacterId);
        topOfDepth[place->Depth] =
            testing::StyleRecords(text)[0]->FontID == 1 ? -700 : -600;
      }
      const SWFMatrix& m = *place->Matrix;
      const double k = m.Scale ? m.Scale->ScaleX / 65536.0 : 1.0;
      const double t = m.Rotate ? m.Rotate->RotateSkew0 / 65536.0 : 0.0;
      const SWFTranslate move = TranslateOf(*place);
      for (const double x : {100.0, 600.0}) {
        for (const double y : {topOfDepth[place->Depth], 0.0}) {
          const double px = k * x * em - t * y * em + move.TranslateX;
          const double py = t * x * em + k * y * em + move.TranslateY;
          EXPECT_GE(px, 20 - 0.5) << rotate;
          EXPECT_GE(py, 20 - 0.5) << rotate;
          EXPECT_LE(px, stage.Xmax - 20 + 0.5) << rotate;
          EXPECT_LE(py, stage.Ymax - 20 + 0.5) << rotate;
        }
      }
      ++checked;
    }
    EXPECT_GT(checked, 10u);
  }
}

}  // namespace
}  // namespace swfgen
