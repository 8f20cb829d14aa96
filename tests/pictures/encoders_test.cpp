// The encoders, each read back by its own format's decoder: what the
// frames were is what a viewer shows, with unchanged frames merged and
// changed ones cropped.
#include "pictures/encoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/demux.h>

#include <cstring>

#include "pictures/palette.h"

namespace swfgen::pictures {
namespace {

// An image of w x h pixels of one colour (premultiplied ARGB).
Image Filled(int w, int h, uint32_t pixel) {
  // The cast comes before the multiplication so that the pixel count is worked out in size_t and
  // not in int.
  return {w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
}

// Overwrites the pixels without blending or clipping, so the rectangle must lie inside the image.
// The right and bottom edges are exclusive: {5, 6, 10, 4} covers x 5 to 14 and y 6 to 9.
void Paint(Image& image, const Rect& r, uint32_t pixel) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = pixel;
}

// All three are opaque, so their premultiplied and straight values are the same.
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;

// Three frames of 40 x 30: white, the same again, then a red rectangle;
// and a fourth with a green one elsewhere.
std::vector<Image> Sample() {
  std::vector<Image> frames(4, Filled(40, 30, kWhite));
  Paint(frames[2], {5, 6, 10, 4}, kRed);
  // Starting from the red frame keeps red in place, so the step from the third frame to the fourth
  // changes only the green square.
  frames[3] = frames[2];
  Paint(frames[3], {30, 20, 3, 3}, kGreen);
  return frames;
}

// The result refers to the images and does not copy them: the vector must outlive the Frames and
// whatever draws from it.
Frames FramesOf(const std::vector<Image>& images, bool loop = true) {
  Frames frames;
  frames.count = images.size();
  frames.frameSeconds = 1.0 / 12;
  frames.loop = loop;
  frames.Draw = [&images](size_t i) -> const Image& { return images[i]; };
  return frames;
}

// Each frame's end is rounded and the delay is the difference between neighbours, so errors do not
// pile up. At 12 fps the ends 8.33, 16.67 and 25 become 8, 17 and 25, giving 8, 9, 8, where
// rounding each delay alone would give 24 in all.
TEST(FramesTest, DelaysAddUpToTheWholeInHundredths) {
  const struct {
    size_t count;
    double seconds;
    std::vector<int> delays;
  } cases[] = {
      {3, 1.0 / 12, {8, 9, 8}},
      {4, 1.0 / 24, {4, 4, 5, 4}},
      {2, 2, {200, 200}},
      {1, 0.001, {0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Centiseconds(c.count, c.seconds), c.delays) << c.count;
}

TEST(FramesTest, TheChangedRectangleBoundsEveryChange) {
  const std::vector<Image> f = Sample();
  EXPECT_EQ(ChangedRect(f[0], f[1]), Rect{});
  EXPECT_EQ(ChangedRect(f[1], f[2]), (Rect{5, 6, 10, 4}));
  // Two separate changes give one rectangle around both: x runs from 5 to 33 and y from 6 to 23,
  // hence 28 by 17.
  EXPECT_EQ(ChangedRect(f[0], f[3]), (Rect{5, 6, 28, 17}));
}

TEST(PaletteTest, FewColorsAreKeptExactlyAndManyAreChosen) {
  Palette few;
  const uint32_t colors[] = {0x102030, 0xffffff, 0x102030, 0};
  few.Count(colors, 4);
  few.Choose(255);
  // The repeated colour is listed once, and the colours come out in ascending order, not in the
  // order they were counted.
  EXPECT_EQ(few.Colors(), (std::vector<uint32_t>{0, 0x102030, 0xffffff}));
  EXPECT_EQ(few.Colors()[few.IndexOf(0x102030)], 0x102030u);

  // A grey ramp of 1024 shades in 4 channels' steps: 255 colours, each
  // shade drawn within a few levels of its own.
  std::vector<uint32_t> ramp;
  for (uint32_t i = 0; i < 1024; ++i) {
    const uint32_t v = i / 4, b = i % 4;
    // Blue runs up to three levels ahead of red and green, which makes far more than 255 distinct
    // colours. The limit keeps blue in its own byte: 254 + 2 = 256 would otherwise set a bit of
    // green.
    ramp.push_back(v << 16 | v << 8 | std::min<uint32_t>(255, v + b));
  }
  Palette many;
  many.Count(ramp.data(), ramp.size());
  many.Choose(255);
  EXPECT_LE(many.Colors().size(), 255u);
  for (uint32_t c : ramp) {
    const uint32_t chosen = many.Colors()[many.IndexOf(c)];
    EXPECT_NEAR(static_cast<int>(chosen >> 16), static_cast<int>(c >> 16), 4);
  }
}

// -- PNG ----------------------------------------------------------------

// The pixels as RGBA; image: the file's own size and format.
std::vector<uint8_t> DecodedPng(const std::string& bytes, png_image& image) {
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(
      png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  const png_uint_32 stored = image.format;
  // The format has to be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it.
  // Reading the header filled in the file's own format, which is put back at the end so that
  // callers can test it for alpha.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  image.format = stored;
  return rgba;
}

TEST(PngTest, ThePixelsReadBackAsTheyWereOpaqueOrNot) {
  Image opaque = Sample()[3];
  Image clear = opaque;
  Paint(clear, {0, 0, 4, 4}, 0);           // transparent
  // Premultiplied, so red 0x80 under alpha 0x80 is full red at half opacity.
  Paint(clear, {4, 0, 4, 4}, 0x80800000);  // half-transparent red
  for (const Image* image : {&opaque, &clear}) {
    png_image info;
    const std::vector<uint8_t> rgba = DecodedPng(EncodePng(*image), info);
    EXPECT_EQ(info.width, 40u);
    EXPECT_EQ(info.height, 30u);
    // Alpha is expected just for the image that needs it; the opaque one must be stored without.
    EXPECT_EQ((info.format & PNG_FORMAT_FLAG_ALPHA) != 0, image == &clear);
    EXPECT_EQ(rgba, StraightRgba(*image));
  }
}

// -- GIF ----------------------------------------------------------------

struct GifReader {
  const std::string& bytes;
  size_t at = 0;
  // The callback giflib pulls its input through. It hands out at most what is left and returns
  // that count, so a short count marks the end; the position never passes the size, which keeps
  // the subtraction from wrapping.
  static int Read(GifFileType* gif, GifByteType* out, int n) {
    auto* self = static_cast<GifReader*>(gif->UserData);
    const size_t k =
        std::min(static_cast<size_t>(n), self->bytes.size() - self->at);
    std::memcpy(out, self->bytes.data() + self->at, k);
    self->at += k;
    return static_cast<int>(k);
  }
};

TEST(GifTest, FramesAreCroppedToWhatChangedAndHeldWhileNothingDoes) {
  const std::vector<Image> images = Sample();
  for (bool loop : {true, false}) {
    std::string bytes, error;
    ASSERT_TRUE(EncodeGif(FramesOf(images, loop), bytes, error)) << error;
    GifReader reader{bytes};
    int status = 0;
    GifFileType* gif = DGifOpen(&reader, GifReader::Read, &status);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // The second frame changes nothing: the first is shown for both.
    ASSERT_EQ(gif->ImageCount, 3);
    const GifImageDesc& second = gif->SavedImages[1].ImageDesc;
    EXPECT_EQ((Rect{second.Left, second.Top, second.Width, second.Height}),
              (Rect{5, 6, 10, 4}));
    const GifImageDesc& third = gif->SavedImages[2].ImageDesc;
    EXPECT_EQ((Rect{third.Left, third.Top, third.Width, third.Height}),
              (Rect{30, 20, 3, 3}));
    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock control;
      DGifSavedExtensionToGCB(gif, i, &control);
      total += control.DelayTime;
      if (i == 0) {
        // The first image stands for two frames, whose ends round to 8 and 17 hundredths, so it is
        // held for 17.
        EXPECT_EQ(control.DelayTime, 17);
      }
    }
    // The frames end at 8, 17, 25 and 33 hundredths, so the three images last 17 + 8 + 8.
    EXPECT_EQ(total, 33);  // four frames at 12 fps
    // The colours stay exact: three of them and the transparent one.
    const ColorMapObject* map = gif->SColorMap;
    ASSERT_NE(map, nullptr);
    // The second image holds just the cropped rectangle, so its first index is the pixel at (5, 6)
    // of the canvas, which is red.
    const GifByteType index = gif->SavedImages[1].RasterBits[0];
    EXPECT_EQ(map->Colors[index].Red, 255);
    EXPECT_EQ(map->Colors[index].Green, 0);
    bool loops = false;
    // The loop extension comes before the first frame, which holds it.
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e < first.ExtensionBlockCount; ++e)
      loops |= first.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE;
    EXPECT_EQ(loops, loop);
    // Closing frees the saved images and the colour map, so every check on them comes before it.
    DGifCloseFile(gif, &status);
  }
}

// -- APNG ---------------------------------------------------------------

struct PngChunk {
  std::string type, data;
};

// Walks the chunks after the 8-byte signature. Each is a length, a type, the data and a checksum,
// so it takes 12 bytes more than its data; an empty IEND just fits the loop's condition. The
// checksums are passed over unchecked.
std::vector<PngChunk> Chunks(const std::string& png) {
  std::vector<PngChunk> chunks;
  const auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at]) << 24 |
                                 static_cast<uint8_t>(png[at + 1]) << 16 |
                                 static_cast<uint8_t>(png[at + 2]) << 8 |
                                 static_cast<uint8_t>(png[at + 3]));
  };
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = u32(at);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

// Big-endian, as PNG stores its numbers. The casts to uint8_t stop bytes above 0x7f from being
// sign-extended; the caller must make sure four bytes are there.
uint32_t U32(const std::string& data, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(data[at]) << 24 |
                               static_cast<uint8_t>(data[at + 1]) << 16 |
                               static_cast<uint8_t>(data[at + 2]) << 8 |
                               static_cast<uint8_t>(data[at + 3]));
}

TEST(ApngTest, TheSameDifferencingInChunksAPngReaderSkips) {
  // The sample's few colours take a palette; the same frames over a
  // background of 1200 colours take RGBA.
  std::vector<Image> many = Sample();
  // The colour depends on the position alone, so the background is the same in every frame and the
  // changed rectangles stay those of the sample. The largest value, 1199 * 7 = 8393, stays clear
  // of the alpha byte and of both painted colours.
  for (Image& image : many)
    for (size_t p = 0; p < image.pixels.size(); ++p)
      if (image.pixels[p] == kWhite)
        image.pixels[p] = 0xff000000 | static_cast<uint32_t>(p) * 7;
  const struct {
    std::vector<Image> images;
    bool palette;
  } cases[] = {{Sample(), true}, {many, false}};
  for (const auto& c : cases) {
    std::string bytes, error;
    ASSERT_TRUE(EncodeApng(FramesOf(c.images, false), bytes, error)) << error;
    std::vector<std::string> types;
    std::vector<Rect> rects;
    for (const PngChunk& chunk : Chunks(bytes)) {
      types.push_back(chunk.type);
      if (chunk.type == "acTL") {
        EXPECT_EQ(U32(chunk.data, 0), 3u);  // frames
        EXPECT_EQ(U32(chunk.data, 4), 1u);  // plays once
      }
      // An fcTL starts with a sequence number, then has width, height, x and y; the offsets are
      // reordered here to suit Rect.
      if (chunk.type == "fcTL")
        rects.push_back({static_cast<int>(U32(chunk.data, 12)),
                         static_cast<int>(U32(chunk.data, 16)),
                         static_cast<int>(U32(chunk.data, 4)),
                         static_cast<int>(U32(chunk.data, 8))});
    }
    // The fcTL ahead of IDAT makes the ordinary image the first frame of the animation; later
    // frames go in fdAT. Four frames give three fcTL, since the repeated one is merged.
    std::vector<std::string> expected = {"IHDR", "acTL", "fcTL", "IDAT", "fcTL",
                                         "fdAT", "fcTL", "fdAT", "IEND"};
    if (c.palette) expected.insert(expected.begin() + 1, {"PLTE", "tRNS"});
    EXPECT_EQ(types, expected);
    EXPECT_EQ(rects, (std::vector<Rect>{
                         {0, 0, 40, 30}, {5, 6, 10, 4}, {30, 20, 3, 3}}));
    // A reader without APNG shows the first frame, exactly.
    png_image info;
    EXPECT_EQ(DecodedPng(bytes, info), StraightRgba(c.images[0]));
  }
}

// -- WebP ---------------------------------------------------------------

TEST(WebpTest, LosslessFramesDecodeToTheirPixels) {
  const std::vector<Image> images = Sample();
  std::string bytes, error;
  ASSERT_TRUE(EncodeWebp(FramesOf(images), bytes, error)) << error;
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  // Straight alpha, to match StraightRgba; set after the initialiser, which fills in the defaults.
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  ASSERT_NE(decoder, nullptr);
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  EXPECT_EQ(info.canvas_width, 40u);
  // Zero means looping without end.
  EXPECT_EQ(info.loop_count, 0u);
  std::vector<int> timestamps;
  std::vector<uint8_t> last;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &pixels, &timestamp));
    timestamps.push_back(timestamp);
    // The buffer belongs to the decoder and is reused for the next frame, so the pixels are
    // copied. It holds the whole canvas, even where a frame stored only a part.
    last.assign(pixels, pixels + 40 * 30 * 4);
  }
  WebPAnimDecoderDelete(decoder);
  // Timestamps are frame ends in milliseconds: 4 / 12 s is 333.
  EXPECT_EQ(timestamps.back(), 333);  // where the last frame ends
  EXPECT_EQ(last, StraightRgba(images[3]));
}

}  // namespace
}  // namespace swfgen::pictures
