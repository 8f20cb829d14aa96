// Styles as painted: what every picture writer draws from a fill or line
// style once the colour transform is applied.
#include "playback/paint.h"

#include <gtest/gtest.h>

namespace swfgen::playback {
namespace {

SWFFillStyle Gradient(uint8_t type, uint8_t interpolation, int16_t focal) {
  SWFFillStyle fill;
  fill.FillStyleType = type;
  fill.Gradient.InterpolationMode = interpolation;
  fill.Gradient.FocalPoint = focal;
  fill.Gradient.GradientRecords = {{0, {255, 0, 0, 255}},
                                   {255, {0, 0, 255, 255}}};
  return fill;
}

TEST(PaintTest, FillsKeepWhatTheirTypeDraws) {
  const ColorTransform none;
  const FillPaint focal =
      FillPaintOf(Gradient(kFocalRadialGradientFill, 0, -128), none);
  EXPECT_EQ(focal.kind, FillPaint::Radial);
  EXPECT_DOUBLE_EQ(focal.focal, -0.5);  // 8.8 fixed point
  EXPECT_FALSE(focal.linearRgb);
  // A focal point past the circle is the circle's edge.
  EXPECT_DOUBLE_EQ(
      FillPaintOf(Gradient(kFocalRadialGradientFill, 0, 0x7FFF), none).focal,
      1.0);
  // Blended in linear light: seven stops between each pair, their ratios
  // evenly between, the middle one lighter than sRGB's halfway.
  const FillPaint linear =
      FillPaintOf(Gradient(kLinearGradientFill, 1, 0), none);
  EXPECT_TRUE(linear.linearRgb);
  ASSERT_EQ(linear.stops.size(), 9u);
  EXPECT_DOUBLE_EQ(linear.stops[4].ratio, 127.5);
  EXPECT_EQ(linear.stops[4].color, (SWFRGBA{188, 0, 188, 255}));
  EXPECT_EQ(FillPaintOf(Gradient(kLinearGradientFill, 0, 0), none).stops.size(),
            2u);
  EXPECT_EQ(FillPaintOf(Gradient(kRadialGradientFill, 0, 0), none).focal, 0);
  SWFFillStyle bitmap;
  bitmap.FillStyleType = kClippedBitmapFill;
  EXPECT_EQ(FillPaintOf(bitmap, none).kind, FillPaint::Bitmap);
}

TEST(PaintTest, LinesKeepTheirPen) {
  const ColorTransform none;
  SWFLineStyle line;
  line.Width = 5;
  const LinePaint round = LinePaintOf(line, none);
  EXPECT_EQ(round.width, 20);  // a pixel at least
  EXPECT_EQ(round.cap, kRoundCap);
  EXPECT_EQ(round.join, kRoundJoin);
  EXPECT_FALSE(round.filled);

  line.Width = 100;
  line.StartCapStyle = kSquareCap;
  line.EndCapStyle = kNoCap;
  line.JoinStyle = kMiterJoin;
  line.MiterLimitFactor = 0x0280;  // 2.5
  line.Fill = {Gradient(kLinearGradientFill, 0, 0)};
  const LinePaint pen = LinePaintOf(line, none);
  EXPECT_EQ(pen.width, 100);
  EXPECT_EQ(pen.cap, kSquareCap);  // one cap for both ends: the start's
  EXPECT_EQ(pen.join, kMiterJoin);
  EXPECT_DOUBLE_EQ(pen.miterLimit, 2.5);
  EXPECT_TRUE(pen.filled);
}

}  // namespace
}  // namespace swfgen::playback
