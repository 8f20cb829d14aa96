// The raster writer over small movies of squares (movie_model.h): what
// each pixel shows, at the quality, scale and background asked for.
#include "pictures/raster.h"

#include <gtest/gtest.h>

#include <set>

#include "movie_model.h"
#include "swfgen/limits.h"

namespace swfgen::pictures {
namespace {

using namespace playback::testing;

constexpr SWFRGB kRed{255, 0, 0};
constexpr SWFRGB kBlue{0, 0, 255};

// The first frame of movie as drawn with options.
Image Drawn(const playback::Movie& movie, RasterOptions options = {}) {
  const playback::Playback playback = playback::Play(movie);
  PictureSize size;
  std::string error;
  EXPECT_TRUE(SizeOfPicture(playback.stage, options.scale, size, error));
  Rasteriser raster(movie, playback, options, size);
  playback::FrameScenes scenes(movie, playback);
  return raster.Draw(scenes.SceneOf(0));
}

RGBA At(const Image& image, int x, int y) {
  return Unpremultiplied(
      image.pixels[static_cast<size_t>(y) * image.width + x]);
}

constexpr RGBA kRedPixel{255, 0, 0, 255};
constexpr RGBA kWhitePixel{255, 255, 255, 255};

// A red square from 10 to 30 px each way on the 100 x 50 px stage.
playback::Movie RedSquare() {
  return MovieOf(
      List(Square(1, 200, 200, 400, kRed), PlaceAt(1, 1), ShowFrame()));
}

TEST(RasterTest, ASquareCoversItsPixelsExactlyAtEachQuality) {
  for (Quality quality : {Quality::Low, Quality::Medium, Quality::High}) {
    SCOPED_TRACE(static_cast<int>(quality));
    const Image image = Drawn(RedSquare(), {.quality = quality});
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(At(image, 10, 10), kRedPixel);
    EXPECT_EQ(At(image, 29, 29), kRedPixel);
    EXPECT_EQ(At(image, 9, 10), kWhitePixel);
    EXPECT_EQ(At(image, 30, 29), kWhitePixel);
    // Edges on whole pixels leave no pixel between the two colours.
    std::set<uint32_t> colors(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(colors.size(), 2u);
  }
}

TEST(RasterTest, ScaleAndTransparencyAreTheDevicePixels) {
  const Image image = Drawn(RedSquare(), {.scale = 2, .transparent = true});
  ASSERT_EQ(image.width, 200);
  ASSERT_EQ(image.height, 100);
  EXPECT_EQ(At(image, 20, 20), kRedPixel);
  EXPECT_EQ(At(image, 59, 59), kRedPixel);
  EXPECT_EQ(At(image, 60, 60).a, 0);
  EXPECT_EQ(At(image, 0, 0).a, 0);
}

TEST(RasterTest, AnEdgeInsideAPixelCoversItInPart) {
  // 10.5 px to 30 px: the first column is half covered at high quality.
  const playback::Movie movie =
      MovieOf(List(Square(1, 210, 200, 390, kRed), PlaceAt(1, 1), ShowFrame()));
  const RGBA high = At(Drawn(movie), 10, 20);
  EXPECT_EQ(high.r, 255);
  EXPECT_NEAR(high.g, 128, 2);
  const RGBA low = At(Drawn(movie, {.quality = Quality::Low}), 10, 20);
  EXPECT_TRUE(low == kRedPixel || low == kWhitePixel);
}

TEST(RasterTest, AColorTransformChangesTheFill) {
  auto place = PlaceAt(1, 1);
  place->ColorTransform = SWFCxformWithAlpha{
      .MultTerms = SWFMultTerms{.RedMultTerm = 128, .AlphaMultTerm = 128},
      .AddTerms = SWFAddTerms{.BlueAddTerm = 255}};
  const Image image = Drawn(MovieOf(
      List(Square(1, 200, 200, 400, kRed), std::move(place), ShowFrame())));
  // Red halved, blue added, at half alpha over white.
  const RGBA c = At(image, 20, 20);
  EXPECT_NEAR(c.r, (128 + 255) / 2, 2);
  EXPECT_NEAR(c.g, 255 / 2 + 1, 2);
  EXPECT_NEAR(c.b, 255, 1);
}

TEST(RasterTest, AClipLayerMasksTheDepthsUpToItsClipDepth) {
  // The mask covers 0 to 20 px; the blue square 10 to 40 px at depth 2
  // shows only where both are; depth 4 is past the mask.
  auto mask = PlaceAt(1, 1);
  mask->ClipDepth = 3;
  const Image image = Drawn(
      MovieOf(List(Square(1, 0, 0, 400, kRed), Square(2, 200, 200, 600, kBlue),
                   Square(3, 1200, 0, 200, kRed), std::move(mask),
                   PlaceAt(2, 2), PlaceAt(4, 3), ShowFrame())));
  const RGBA blue{0, 0, 255, 255};
  EXPECT_EQ(At(image, 15, 15), blue);
  EXPECT_EQ(At(image, 25, 25), kWhitePixel);  // blue, outside the mask
  EXPECT_EQ(At(image, 5, 5), kWhitePixel);    // the mask itself draws nothing
  EXPECT_EQ(At(image, 65, 5), kRedPixel);
}

TEST(RasterTest, ALinearGradientRunsAcrossItsSquare) {
  auto shape = Square(1, 0, 0, 2000, kRed);
  SWFFillStyle gradient;
  gradient.FillStyleType = kLinearGradientFill;
  // The gradient square (32768 twips) scaled to the stage's 2000 twips and
  // centred on it.
  gradient.Matrix = {.Scale = SWFScale{4000, 4000},  // 16.16
                     .Translate = SWFTranslate{1000, 500}};
  gradient.Gradient.GradientRecords = {{0, {0, 0, 0}}, {255, {255, 255, 255}}};
  shape->Shapes.FillStyles[0] = gradient;
  const Image image =
      Drawn(MovieOf(List(std::move(shape), PlaceAt(1, 1), ShowFrame())));
  EXPECT_LT(At(image, 2, 25).r, 10);
  EXPECT_NEAR(At(image, 50, 25).r, 128, 4);
  EXPECT_GT(At(image, 97, 25).r, 245);
}

// A gradient thin along y (a morph shape's at its end, say): pixels far
// from its square lie tens of thousands of its units away, past the fixed
// point gradients are computed in; the fill still covers the shape.
TEST(RasterTest, AThinGradientStillCoversItsShape) {
  auto shape = Square(1, 0, 0, 2000, kRed);
  SWFFillStyle gradient;
  gradient.FillStyleType = kLinearGradientFill;
  gradient.Matrix = {.Scale = SWFScale{4000, 40},  // 16.16: y 1/1638
                     .Translate = SWFTranslate{1000, 100}};
  gradient.Gradient.GradientRecords = {{0, {0, 0, 0}}, {255, {255, 255, 255}}};
  shape->Shapes.FillStyles[0] = gradient;
  const Image image =
      Drawn(MovieOf(List(std::move(shape), PlaceAt(1, 1), ShowFrame())));
  for (const int y : {2, 25, 47}) {
    SCOPED_TRACE(y);
    EXPECT_LT(At(image, 2, y).r, 10);
    EXPECT_NEAR(At(image, 50, y).r, 128, 4);
    EXPECT_GT(At(image, 97, y).r, 245);
  }
}

TEST(RasterTest, APictureTooLargeIsRefused) {
  PictureSize size;
  std::string error;
  const SWFRect huge{0, 20 * 10000, 0, 20 * 10000};
  EXPECT_FALSE(SizeOfPicture(huge, 1, size, error));
  EXPECT_EQ(error, "the picture would be 10000 x 10000 px, more than " +
                       std::to_string(kMaxPicturePixels) + " pixels");
  // A part of a pixel counts whole; an empty stage is still a pixel.
  ASSERT_TRUE(SizeOfPicture({0, 2001, 0, 0}, 1.5, size, error));
  EXPECT_EQ(size.width, 152);
  EXPECT_EQ(size.height, 2);
}

}  // namespace
}  // namespace swfgen::pictures
