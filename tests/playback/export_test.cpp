// The writers: what a still SVG defines and places, how colour transforms
// reach the colours, the timeline as CSS keyframes, the page's buttons and
// the slides of an image that cannot be clicked.
#include "playback/export.h"

#include <gtest/gtest.h>

#include <regex>

#include "movie_model.h"
#include "playback/page_script.h"

namespace swfgen::playback {
namespace {

using testing::ButtonOf;
using testing::DoAction;
using testing::List;
using testing::MoveTo;
using testing::MovieOf;
using testing::PlaceAt;
using testing::ShowFrame;
using testing::Square;
using testing::Translate;

const SWFRGB kRed{255, 0, 0};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

// Font 1: glyph 0 a square, glyph 1 a smaller one; codes A and B.
std::unique_ptr<SWFDefineFont> SquareFont() {
  auto font = std::make_unique<SWFDefineFont>();
  font->SetId(1);
  for (int32_t size : {1024, 512}) {
    SWFShape glyph;
    glyph.ShapeRecords = Square(0, 0, -size, size, kRed)->Shapes.ShapeRecords;
    font->AddGlyph(glyph);
  }
  return font;
}

std::unique_ptr<SWFDefineFontInfo> SquareFontInfo() {
  auto info = std::make_unique<SWFDefineFontInfo>();
  info->FontID = 1;
  info->FontName = "Squares";
  info->CodeTable = {'A', 'B'};
  return info;
}

// Text 2: "AAB" in font 1 at 20 px, 24 px apart.
std::unique_ptr<SWFDefineText2> AabText() {
  auto text = std::make_unique<SWFDefineText2>();
  text->SetId(2);
  text->TextRecords.push_back(
      SWFTextStyleRecord{.FontID = 1, .YOffset = 400, .TextHeight = 400});
  SWFGlyphRecord glyphs;
  for (uint32_t glyph : {0u, 0u, 1u})
    glyphs.GlyphEntries.push_back({glyph, 480});
  text->TextRecords.push_back(glyphs);
  return text;
}

Movie TextMovie(SWFCxformWithAlpha cxform = {}) {
  auto place = PlaceAt(1, 2);
  place->ColorTransform = cxform;
  return MovieOf(List(SquareFont(), SquareFontInfo(), AabText(),
                      std::move(place), ShowFrame()));
}

std::string Svg(const Movie& movie, ExportOptions options = {}) {
  return WriteSvg(movie, Play(movie), options);
}

TEST(ExportTest, AStillSvgDefinesEachGlyphOnceAndNamesItsText) {
  ExportOptions options;
  options.scale = 2;
  const std::string svg = Svg(TextMovie(), options);
  EXPECT_EQ(Count(svg, "<path id="), 2u) << svg;
  EXPECT_EQ(Count(svg, "<use href=\"#a0\""), 2u) << svg;
  EXPECT_NE(svg.find("viewBox=\"0 0 100 50\" width=\"200\" height=\"100\""),
            std::string::npos);
  EXPECT_NE(svg.find("<title>AAB</title>"), std::string::npos);
  EXPECT_NE(svg.find("aria-label=\"AAB\""), std::string::npos);
  // The glyphs sit 480 twips apart, 24 px: at scale 2 on a grid of half
  // twips, and the run scales that grid to pixels.
  EXPECT_NE(svg.find("matrix(.025 0 0 .025 0 20)"), std::string::npos) << svg;
  EXPECT_NE(svg.find("x=\"960\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("x=\"1920\""), std::string::npos) << svg;
}

// A text's characters that XML forbids are replaced in the title and the
// label, which stay well-formed.
TEST(ExportTest, ATitleHoldsOnlyWhatXmlHolds) {
  auto info = SquareFontInfo();
  info->CodeTable = {0x1B, 0x07};  // escape, bell
  const Movie movie = MovieOf(List(SquareFont(), std::move(info), AabText(),
                                   PlaceAt(1, 2), ShowFrame()));
  const std::string svg = Svg(movie);
  EXPECT_NE(svg.find("<title>\uFFFD\uFFFD\uFFFD</title>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("aria-label=\"\uFFFD\uFFFD\uFFFD\""), std::string::npos);
  EXPECT_EQ(svg.find('\x1B'), std::string::npos);
  EXPECT_EQ(svg.find('\x07'), std::string::npos);
}

TEST(ExportTest, AColorTransformChangesTheColorsOrBecomesOpacity) {
  const SWFCxformWithAlpha fade{.MultTerms =
                                    SWFMultTerms{.AlphaMultTerm = 128}};
  const std::string faded = Svg(TextMovie(fade));
  EXPECT_NE(faded.find("<use href=\"#t0\" fill-opacity=\".5\""),
            std::string::npos)
      << faded;
  // Red to 0, green added.
  const SWFCxformWithAlpha green{.MultTerms = SWFMultTerms{.RedMultTerm = 0},
                                 .AddTerms = SWFAddTerms{.GreenAddTerm = 255}};
  const std::string changed = Svg(TextMovie(green));
  EXPECT_NE(changed.find("fill=\"#0f0\""), std::string::npos) << changed;
  EXPECT_EQ(changed.find("fill=\"#000\""), std::string::npos) << changed;
}

// A DefineShape4 square whose edges take line style 1, and fill 1 when it
// has one.
Movie Shape4Movie(SWFLineStyle line, std::vector<SWFFillStyle> fills = {}) {
  auto shape = Square(1, 0, 0, 200, kRed);
  shape->ShapeVersion = 4;
  shape->Shapes.FillStyles = {};
  for (const SWFFillStyle& fill : fills) shape->Shapes.AddFillStyle(fill);
  shape->Shapes.AddLineStyle(line);
  auto& first = std::get<SWFStyleChangeRecord>(shape->Shapes.ShapeRecords[0]);
  first.LineStyle = 1;
  if (fills.empty()) first.FillStyle1.reset();
  return MovieOf(List(std::move(shape), PlaceAt(1, 1), ShowFrame()));
}

TEST(ExportTest, LineStyle2GivesTheCapsJoinsAndPaintOfTheStroke) {
  SWFLineStyle miter{40, {0, 0, 0}};
  miter.StartCapStyle = miter.EndCapStyle = kNoCap;
  miter.JoinStyle = kMiterJoin;
  miter.MiterLimitFactor = 3 << 8;
  SWFLineStyle bevel{40, {0, 0, 0}};
  bevel.StartCapStyle = kSquareCap;
  bevel.JoinStyle = kBevelJoin;
  SWFLineStyle tight = miter;
  tight.MiterLimitFactor = 0x80;  // 0.5: SVG's least is 1
  SWFLineStyle gradient{40, {}};
  SWFFillStyle linear;
  linear.FillStyleType = kLinearGradientFill;
  linear.Gradient.GradientRecords = {{0, {255, 0, 0}}, {255, {0, 0, 255}}};
  gradient.Fill.push_back(linear);
  const struct {
    const char* name;
    SWFLineStyle line;
    const char* pen;  // in the stroke's path
  } cases[] = {
      {"round", SWFLineStyle{40, {0, 0, 0}},
       "fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>"},
      {"miter", miter,
       "stroke-linecap=\"butt\" stroke-linejoin=\"miter\" "
       "stroke-miterlimit=\"3\""},
      {"bevel", bevel, "stroke-linecap=\"square\" stroke-linejoin=\"bevel\"/>"},
      {"tight miter", tight, "stroke-miterlimit=\"1\""},
      {"gradient", gradient, "stroke=\"url(#g0)\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = Svg(Shape4Movie(c.line));
    EXPECT_NE(svg.find(c.pen), std::string::npos) << svg;
    // The page's default pen is the round one of the older shapes.
    EXPECT_NE(svg.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""),
              std::string::npos);
  }
}

// A focal gradient puts its focus on the x axis; one blended in linear RGB
// gets the stops between blended so: red to black is #bc0000 half way, not
// sRGB's #800000.
TEST(ExportTest, AFocalGradientInLinearRgb) {
  SWFFillStyle focal;
  focal.FillStyleType = kFocalRadialGradientFill;
  focal.Gradient.InterpolationMode = 1;
  focal.Gradient.FocalPoint = -128;
  focal.Gradient.GradientRecords = {{0, {255, 0, 0}}, {255, {0, 0, 0}}};
  const std::string svg =
      Svg(Shape4Movie(SWFLineStyle{20, {0, 0, 0}}, {focal}));
  EXPECT_NE(svg.find("fx=\"-409.6\" fy=\"0\""), std::string::npos) << svg;
  EXPECT_EQ(Count(svg, "<stop "), 9u) << svg;
  EXPECT_NE(svg.find("<stop offset=\".5\" stop-color=\"#bc0000\"/>"),
            std::string::npos)
      << svg;
}

Movie SlidingSquare(bool stopAtEnd) {
  SWFTags tags = List(Square(1, 0, 0, 200, kRed), PlaceAt(1, 1), ShowFrame(),
                      MoveTo(1, Translate(100, 0)), ShowFrame(),
                      MoveTo(1, Translate(200, 0)));
  if (stopAtEnd) tags.push_back(DoAction({SWFActionStop{}}));
  tags.push_back(ShowFrame());
  return MovieOf(std::move(tags));
}

TEST(ExportTest, TheTimelineIsKeyframesAtTheFrameRate) {
  ExportOptions options;
  options.animate = true;
  const std::string loop = Svg(SlidingSquare(false), options);
  EXPECT_NE(loop.find("animation-duration:.25s"), std::string::npos) << loop;
  EXPECT_NE(loop.find("animation-iteration-count:infinite"), std::string::npos);
  // Frame N at (N - 1) / rate; offsets rounded down, never late. Frame by
  // frame, each placement shows and hides with its transform fixed, as a
  // browser draws it sharp.
  EXPECT_NE(loop.find("@keyframes swf-k1{0%{visibility:hidden}"
                      "33.3333%{visibility:visible}"
                      "66.6666%{visibility:hidden}"),
            std::string::npos)
      << loop;
  EXPECT_NE(loop.find("<use href=\"#s0\" transform=\"translate(5 0)\" "
                      "class=\"a e1\"/>"),
            std::string::npos)
      << loop;
  // Smooth motion runs the transform between the frames.
  ExportOptions smooth;
  smooth.smooth = true;
  const Movie sliding = SlidingSquare(false);
  const std::string page = WriteHtml(sliding, Play(sliding), smooth);
  EXPECT_NE(page.find("33.3333%{transform:matrix(1,0,0,1,5,0)}"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("animation-timing-function:linear"), std::string::npos);
  // Stopping on frame 3 of 3 ends the animation in that frame.
  const std::string once = Svg(SlidingSquare(true), options);
  EXPECT_NE(once.find("animation-iteration-count:.833333333"),
            std::string::npos)
      << once;
  EXPECT_NE(once.find("prefers-reduced-motion:reduce"), std::string::npos);
}

// A chart's shape: frame 1 stops; a button steps to frame 2, whose
// button goes back to frame 1.
Movie SteppedMovie() {
  const SWFButtonRecord face{.ButtonStateHitTest = true,
                             .ButtonStateDown = true,
                             .ButtonStateOver = true,
                             .ButtonStateUp = true,
                             .CharacterID = 1};
  return MovieOf(List(
      Square(1, 0, 0, 200, kRed), ButtonOf(2, {face}, {SWFActionNextFrame{}}),
      ButtonOf(3, {face}, {SWFActionGotoFrame{0}}), Square(4, 0, 0, 400, kRed),
      Square(5, 0, 0, 400, {0, 0, 255}), PlaceAt(1, 2), PlaceAt(2, 4),
      DoAction({SWFActionStop{}}), ShowFrame(),
      PlaceAt(2, 5, Translate(0, 400)), PlaceAt(1, 3), ShowFrame()));
}

TEST(ExportTest, APageGivesButtonsThatTheKeyboardReaches) {
  const Movie movie = SteppedMovie();
  const std::string html = WriteHtml(movie, Play(movie), {});
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(Count(html, "role=\"button\" tabindex=\"0\""), 2u) << html;
  EXPECT_NE(html.find("aria-label=\"Next frame\" data-a=\"n\""),
            std::string::npos);
  EXPECT_NE(html.find("aria-label=\"Go to frame 1\" data-a=\"g0;\""),
            std::string::npos);
  // Frame 1 holds with scripts off: the animation stands paused.
  EXPECT_NE(html.find("animation-play-state:paused"), std::string::npos);
  // Nothing from outside: no address but the SVG namespace, no source.
  EXPECT_EQ(Count(html, "http"), 1u);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_LT(std::string(kPageScript).size(), 4096u);
  ExportOptions fragment;
  fragment.fragment = true;
  EXPECT_EQ(WriteHtml(movie, Play(movie), fragment).rfind("<svg", 0), 0u);
}

TEST(ExportTest, AnAnimatedImageOfASteppedMovieShowsItsSlides) {
  const Movie movie = SteppedMovie();
  ExportOptions options;
  options.animate = true;
  options.slideSeconds = 3;
  const std::string svg = WriteSvg(movie, Play(movie), options);
  // Two slides of 3 s, then frame 1 again.
  EXPECT_NE(svg.find("animation-duration:6s"), std::string::npos) << svg;
  EXPECT_NE(svg.find("animation-iteration-count:infinite"), std::string::npos);
  EXPECT_NE(svg.find("50%{visibility:visible}"), std::string::npos) << svg;
}

TEST(ExportTest, SameShapesShareADefAndOneFramesObjectsOneAnimation) {
  // Frame 2 draws two squares alike in all but their ids, and nothing else.
  const Movie movie =
      MovieOf(List(Square(1, 0, 0, 200, kRed), Square(2, 0, 0, 400, kRed),
                   Square(3, 0, 0, 400, kRed), PlaceAt(1, 1), ShowFrame(),
                   PlaceAt(2, 2), PlaceAt(3, 3), ShowFrame()));
  ExportOptions options;
  options.animate = true;
  const std::string svg = Svg(movie, options);
  EXPECT_EQ(Count(svg, "<path id="), 2u) << svg;
  EXPECT_EQ(Count(svg, "@keyframes"), 1u) << svg;
  EXPECT_NE(
      svg.find(
          "<g class=\"a e0\">\n<use href=\"#s1\"/>\n<use href=\"#s1\"/>\n</g>"),
      std::string::npos)
      << svg;
}

}  // namespace
}  // namespace swfgen::playback
