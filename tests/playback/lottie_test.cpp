// The Lottie writer: a matrix as the transforms players compose again, the
// colour transform as opacity or as the fills' colours, hold and eased
// keyframes, a layer's life on the display list, slides as markers, and
// what a Lottie layer cannot hold refused by the tag.
#include "playback/lottie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "movie_model.h"
#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

using nlohmann::json;
using testing::ButtonOf;
using testing::DoAction;
using testing::List;
using testing::MoveTo;
using testing::MovieOf;
using testing::PlaceAt;
using testing::RemoveAt;
using testing::ShowFrame;
using testing::Square;
using testing::Translate;

const SWFRGB kRed{255, 0, 0};

// Plays the movie before writing it, as WriteLottie needs both. Malformed text is recorded with
// its content by the EXPECT, which doesn't stop the test, and then json::parse throws.
json Lottie(const Movie& movie, LottieOptions options = {}) {
  const std::string text = WriteLottie(movie, Play(movie), options);
  EXPECT_TRUE(json::accept(text)) << text;
  return json::parse(text);
}

// The value of a property that does not change.
double Fixed(const json& property, size_t index = 0) {
  // In Lottie, a is 0 for a constant property and 1 for a keyframed one. The key must be present,
  // since operator[] on a const json has no defined result for a missing key.
  EXPECT_EQ(property["a"], 0) << property;
  // The value may be a bare number, as for r or o, or an array, as for s or p. index matters just
  // for arrays.
  const json& k = property["k"];
  return k.is_array() ? k[index].get<double>() : k.get<double>();
}

// Several sets of angles and scales can give the same matrix, so the test multiplies the written
// transform back together and compares the product, not the separate numbers.
TEST(LottieTest, AMatrixIsTheTransformPlayersComposeAgain) {
  // ScaleX, RotateSkew0, RotateSkew1, ScaleY in 16.16; the translation in
  // twips.
  struct Case {
    const char* name;
    int32_t a, b, c, d;
  };
  const double k = 65536;
  // A rotation by degrees times a uniform scale s. The casts cut off the fraction, so cos 30
  // degrees becomes 56755, but the expected values are computed from these same integers and the
  // cut costs no accuracy.
  const auto turn = [&](double degrees, double s) {
    const double r = degrees * std::numbers::pi / 180;
    return Case{"", static_cast<int32_t>(std::cos(r) * s * k),
                static_cast<int32_t>(std::sin(r) * s * k),
                static_cast<int32_t>(-std::sin(r) * s * k),
                static_cast<int32_t>(std::cos(r) * s * k)};
  };
  Case turned30 = turn(30, 1), turned150 = turn(150, 2.5);
  turned30.name = "turned 30 degrees";
  turned150.name = "turned 150 degrees, 2.5 times";
  const Case cases[] = {
      {"identity", 65536, 0, 0, 65536},
      {"scaled unevenly", 131072, 0, 0, 32768},
      turned30,
      turned150,
      {"skewed along x", 65536, 0, 32768, 65536},
      {"skewed along y", 65536, 32768, 0, 65536},
      {"flipped across y", -65536, 0, 0, 65536},
      {"sheared and scaled", 98304, -19661, 45875, 52429},
  };
  for (const Case& c : cases) {
    // SWFScale holds the diagonal terms a and d, SWFRotate the off-diagonal b and c.
    const SWFMatrix m{.Scale = SWFScale{c.a, c.d},
                      .Rotate = SWFRotate{c.b, c.c},
                      .Translate = SWFTranslate{300, -140}};
    const json doc = Lottie(MovieOf(
        List(Square(1, 0, 0, 200, kRed), PlaceAt(1, 1, m), ShowFrame())));
    // Layers are listed top first, so index 0 is the square and the background comes after it.
    const json& layer = doc["layers"][0];
    const json& ks = layer["ks"];
    const double r = Fixed(ks["r"]) * std::numbers::pi / 180;
    const double sx = Fixed(ks["s"], 0) / 100, sy = Fixed(ks["s"], 1) / 100;
    // A skew is a turn of the shapes' group first.
    double inner = 0;
    // A group around the shapes appears when a second turn is needed. Its transform is the last
    // item of "it". Without a group the inner angle stays 0 and R(inner) is the identity.
    if (layer["shapes"][0]["ty"] == "gr")
      inner =
          Fixed(layer["shapes"][0]["it"].back()["r"]) * std::numbers::pi / 180;
    EXPECT_FALSE(ks.contains("sk")) << c.name << ": rlottie draws no skew";
    // M = R(r) diag(sx, sy) R(inner).
    const double ci = std::cos(inner), si = std::sin(inner);
    const double cr = std::cos(r), sr = std::sin(r);
    // The product's terms in the order a, b, c, d, that is, first column then second. For the
    // uneven scale both angles can be 0, which leaves 2, 0, 0, 0.5, matching 131072 / 65536 and
    // 32768 / 65536.
    const double got[4] = {
        cr * sx * ci - sr * sy * si, sr * sx * ci + cr * sy * si,
        -cr * sx * si - sr * sy * ci, -sr * sx * si + cr * sy * ci};
    const double want[4] = {c.a / k, c.b / k, c.c / k, c.d / k};
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], want[i], 1e-4) << c.name << " term " << i;
    // 20 twips make a pixel: 300 / 20 = 15 and -140 / 20 = -7.
    EXPECT_DOUBLE_EQ(Fixed(ks["p"], 0), 15) << c.name;
    EXPECT_DOUBLE_EQ(Fixed(ks["p"], 1), -7) << c.name;
  }
}

// A square that slides 5 px a frame, then stops.
Movie SlidingSquare() {
  // Each MoveTo replaces the matrix at depth 1 instead of adding to it, so 0, 100 and 200 twips
  // are x = 0, 5 and 10 px. The stop belongs to the third frame, because its tag precedes that
  // frame's ShowFrame.
  return MovieOf(List(Square(1, 0, 0, 200, kRed), PlaceAt(1, 1), ShowFrame(),
                      MoveTo(1, Translate(100, 0)), ShowFrame(),
                      MoveTo(1, Translate(200, 0)), DoAction({SWFActionStop{}}),
                      ShowFrame()));
}

TEST(LottieTest, FramesAreHoldKeyframesUnlessSmooth) {
  const json held = Lottie(SlidingSquare());
  EXPECT_EQ(held["fr"], 12);
  // op is exclusive: frames 0, 1 and 2 are shown.
  EXPECT_EQ(held["op"], 3);
  const json& p = held["layers"][0]["ks"]["p"];
  ASSERT_EQ(p["a"], 1) << p;
  // The last keyframe has no h, as there is no later value to hold against.
  EXPECT_EQ(p["k"], json::parse(R"([{"t":0,"s":[0,0],"h":1},
      {"t":1,"s":[5,0],"h":1},{"t":2,"s":[10,0]}])"));
  LottieOptions options;
  options.smooth = true;
  const json eased = Lottie(SlidingSquare(), options);
  const json& first = eased["layers"][0]["ks"]["p"]["k"][0];
  EXPECT_FALSE(first.contains("h")) << first;
  // o and i are the easing handles leaving this keyframe and entering the next. They take the
  // place of the hold flag.
  EXPECT_EQ(first["o"]["x"], json::parse("[0]"));
  EXPECT_EQ(first["i"]["x"], json::parse("[1]"));
}

TEST(LottieTest, ALayerLivesWhileItsObjectIsOnTheDisplayList) {
  const json doc = Lottie(MovieOf(List(
      Square(1, 0, 0, 200, kRed), Square(2, 0, 0, 400, kRed), PlaceAt(1, 1),
      ShowFrame(), PlaceAt(2, 2), ShowFrame(), RemoveAt(2), ShowFrame())));
  const json& layers = doc["layers"];
  // An ASSERT, because the lines below index three layers and must not run on a shorter array.
  ASSERT_EQ(layers.size(), 3u) << layers;
  // Top first: depth 2, depth 1, the background.
  EXPECT_EQ(layers[0]["ip"], 1);
  // Depth 2 is placed after the first ShowFrame and removed before the third, so it is visible in
  // frame 1 alone, counted from 0, and its exclusive end is 2.
  EXPECT_EQ(layers[0]["op"], 2);
  EXPECT_EQ(layers[1]["ip"], 0);
  EXPECT_EQ(layers[1]["op"], 3);
  // Type 1 is a solid layer and sc its colour. The movie sets no background colour, so white is
  // the default expected here.
  EXPECT_EQ(layers[2]["ty"], 1);
  EXPECT_EQ(layers[2]["sc"], "#ffffff");
  LottieOptions clear;
  clear.transparent = true;
  // Without the background the sliding square's layer is the one left.
  EXPECT_EQ(Lottie(SlidingSquare(), clear)["layers"].size(), 1u);
}

TEST(LottieTest, AColourTransformIsOpacityOrTheFillsColours) {
  const auto placed = [](SWFCxformWithAlpha cxform) {
    auto place = PlaceAt(1, 1);
    place->ColorTransform = cxform;
    return MovieOf(
        List(Square(1, 0, 0, 200, kRed), std::move(place), ShowFrame()));
  };
  const json faded = Lottie(
      placed({.MultTerms = SWFMultTerms{.AlphaMultTerm = 128}}))["layers"][0];
  EXPECT_DOUBLE_EQ(Fixed(faded["ks"]["o"]), 50);  // 128/256 of 255
  // The alpha term goes to the layer's opacity alone. The fill keeps its red, with 255 written as
  // 1.
  EXPECT_EQ(faded["shapes"][1]["c"]["k"], json::parse("[1,0,0]"));
  // Red to 0, green added: baked into the fill.
  const json green = Lottie(
      placed({.MultTerms = SWFMultTerms{.RedMultTerm = 0},
              .AddTerms = SWFAddTerms{.GreenAddTerm = 255}}))["layers"][0];
  // Neither term touches alpha, so the opacity stays full while the colour changes: red 255 * 0 =
  // 0, green 0 + 255 = 255.
  EXPECT_DOUBLE_EQ(Fixed(green["ks"]["o"]), 100);
  EXPECT_EQ(green["shapes"][1]["ty"], "fl");
  EXPECT_EQ(green["shapes"][1]["r"], 2);  // even-odd
  EXPECT_EQ(green["shapes"][1]["c"]["k"], json::parse("[0,1,0]"));
}

TEST(LottieTest, ASlideShowHoldsEachSlideUnderAMarker) {
  const SWFButtonRecord face{.ButtonStateHitTest = true,
                             .ButtonStateDown = true,
                             .ButtonStateOver = true,
                             .ButtonStateUp = true,
                             .CharacterID = 1};
  // The stop holds frame 1 until button 2's release action advances. Button 3 then leads back to
  // frame 0 of the action's zero-based count, which is the first slide again and must not add a
  // third.
  const Movie movie = MovieOf(List(
      Square(1, 0, 0, 200, kRed), ButtonOf(2, {face}, {SWFActionNextFrame{}}),
      ButtonOf(3, {face}, {SWFActionGotoFrame{0}}), PlaceAt(1, 2),
      DoAction({SWFActionStop{}}), ShowFrame(), PlaceAt(1, 3), ShowFrame()));
  LottieOptions options;
  options.slideSeconds = 3;
  const json doc = Lottie(movie, options);
  // 3 seconds at 12 fps are 36 frames a slide, and two slides make 72.
  EXPECT_EQ(doc["op"], 72);
  EXPECT_EQ(doc["markers"], json::parse(R"([{"cm":"slide 1","tm":0,"dr":36},
      {"cm":"slide 2","tm":36,"dr":36}])"));
}

TEST(LottieTest, TheTextNamesItsLayerAndTheAnimationInJsonStrings) {
  // Font 1: one square glyph for each of the codes " \ and a control.
  auto font = std::make_unique<SWFDefineFont>();
  font->SetId(1);
  for (int i = 0; i < 3; ++i) {
    SWFShape glyph;
    // Just the outline is taken from Square, so the id and colour don't matter. With y running
    // down, -1024 to 0 puts the glyph on top of its baseline, one full 1024-unit em high.
    glyph.ShapeRecords = Square(0, 0, -1024, 1024, kRed)->Shapes.ShapeRecords;
    font->AddGlyph(glyph);
  }
  auto info = std::make_unique<SWFDefineFontInfo>();
  info->FontID = 1;
  info->FontName = "Squares";
  // Entry i is the character code of glyph i, so the order must follow the AddGlyph calls. This
  // table is what turns glyph indices back into text.
  info->CodeTable = {'"', '\\', 0x01};
  auto text = std::make_unique<SWFDefineText2>();
  text->SetId(2);
  text->TextRecords.push_back(
      SWFTextStyleRecord{.FontID = 1, .YOffset = 400, .TextHeight = 400});
  SWFGlyphRecord glyphs;
  for (uint32_t glyph : {0u, 1u, 2u})
    glyphs.GlyphEntries.push_back({glyph, 480});
  text->TextRecords.push_back(glyphs);
  const json doc =
      Lottie(MovieOf(List(std::move(font), std::move(info), std::move(text),
                          PlaceAt(1, 2), ShowFrame())));
  // Three characters once parsed: a quote, a backslash and control code 1. JSON allows none of
  // them bare in a string, so getting them back shows that they were escaped.
  EXPECT_EQ(doc["nm"], "\"\\\x01");
  EXPECT_EQ(doc["layers"][0]["nm"], "\"\\\x01");
  // Each glyph a group of its own: even-odd stays within a glyph.
  EXPECT_EQ(doc["layers"][0]["shapes"].size(), 3u);
}

// LINESTYLE2's caps and joins become the stroke's lc and lj, a miter join
// with its limit.
TEST(LottieTest, AStrokeKeepsItsCapsAndJoin) {
  auto shape = Square(1, 0, 0, 200, kRed);
  // LINESTYLE2, with its caps, joins and miter limit, exists in DefineShape4 alone.
  shape->ShapeVersion = 4;
  SWFLineStyle line{40, {0, 0, 0}};
  line.StartCapStyle = line.EndCapStyle = kSquareCap;
  line.JoinStyle = kMiterJoin;
  // The limit is 8.8 fixed point, so 3 << 8 is 3.0.
  line.MiterLimitFactor = 3 << 8;
  shape->Shapes.AddLineStyle(line);
  // Record 0 is the style change that Square puts before its edges. Line styles count from 1, and
  // without this selection the edges would have no stroke.
  std::get<SWFStyleChangeRecord>(shape->Shapes.ShapeRecords[0]).LineStyle = 1;
  const std::string text =
      Lottie(MovieOf(List(std::move(shape), PlaceAt(1, 1), ShowFrame())))
          .dump();
  // dump() writes no spaces and json sorts its keys, which puts lc, lj and ml side by side. A new
  // key sorting between them would break this search.
  EXPECT_NE(text.find("\"lc\":3,\"lj\":1,\"ml\":3"), std::string::npos) << text;
}

TEST(LottieTest, WhatALottieLayerCannotHoldIsRefusedByItsTag) {
  const auto shapeWith = [](SWFFillStyle fill) {
    auto shape = Square(1, 0, 0, 200, kRed);
    // Square's records select fill 1, which is FillStyles[0], so replacing that entry repaints the
    // square without touching its edges.
    shape->Shapes.FillStyles[0] = fill;
    return shape;
  };
  SWFFillStyle reflected{.FillStyleType = kLinearGradientFill};
  reflected.Gradient.SpreadMode = 1;
  reflected.Gradient.GradientRecords = {{0, {255, 0, 0, 255}},
                                        {255, {0, 0, 255, 255}}};

  SWFFillStyle linearRgb = reflected;
  // The copy starts out reflected. Spread mode 0 removes that cause, so the refusal can come from
  // the interpolation mode alone.
  linearRgb.Gradient.SpreadMode = 0;
  linearRgb.Gradient.InterpolationMode = 1;
  auto filledLine = Square(1, 0, 0, 200, kRed);
  filledLine->ShapeVersion = 4;
  SWFLineStyle line{40, {}};
  // The records are not changed to select this line, unlike in the stroke test. The refusal is
  // expected for the style even so.
  line.Fill.push_back({SWFRGBA{0, 0, 255}});
  filledLine->Shapes.AddLineStyle(line);

  auto clip = PlaceAt(1, 1);
  // Placed at depth 1 with ClipDepth 2, the square masks depth 2 instead of being drawn, and the
  // second square gives it something to mask.
  clip->ClipDepth = 2;
  struct Case {
    const char* name;
    Movie movie;
    const char* message;
  };
  const Case cases[] = {
      {"a clip layer",
       MovieOf(List(Square(1, 0, 0, 200, kRed), Square(2, 0, 0, 400, kRed),
                    std::move(clip), PlaceAt(2, 2), ShowFrame())),
       "frame 1: a clip layer (PlaceObject2 with ClipDepth) masks depth 2"},
      {"a reflected gradient",
       MovieOf(List(shapeWith(reflected), PlaceAt(1, 1), ShowFrame())),
       "frame 1: DefineShape (tag 2) character 1 has a reflected gradient"},
      {"a gradient in linear RGB",
       MovieOf(List(shapeWith(linearRgb), PlaceAt(1, 1), ShowFrame())),
       "frame 1: DefineShape (tag 2) character 1 has a gradient blended in "
       "linear RGB"},
      {"a line painted with a fill",
       MovieOf(List(std::move(filledLine), PlaceAt(1, 1), ShowFrame())),
       "frame 1: DefineShape4 (tag 83) character 1 has a line painted with a "
       "fill"},

  };
  for (const Case& c : cases) {
    try {
      WriteLottie(c.movie, Play(c.movie), {});
      // Reached when nothing was thrown. ADD_FAILURE records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << c.name << " is written";
    } catch (const MovieError& e) {
      EXPECT_EQ(e.kind(), MovieError::Kind::Refused) << c.name;
      // rfind from position 0 returns 0 just when the text starts with the message, so whatever
      // follows that prefix is left free.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
          << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace swfgen::playback
