/*
 * Draws the frames in order and packs them into one lossless animated WebP in memory. Each frame
 * goes from premultiplied to straight colours, into a library picture, and on to the encoder with
 * its start time; a closing call ends the last frame before the parts are assembled. The output
 * string stays empty until all of that has worked.
 */
#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <memory>

#include "pictures/encoders.h"

namespace swfgen::pictures {
namespace {

struct EncoderFree {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

}  // namespace

bool EncodeWebp(const Frames& frames, std::string& bytes, std::string& error) {
  bytes.clear();
  WebPAnimEncoderOptions animation;
  WebPConfig config;
  if (!WebPAnimEncoderOptionsInit(&animation) || !WebPConfigInit(&config)) {
    error = "the WebP library is not the one swfgen was built with";
    return false;
  }
  animation.anim_params.loop_count = frames.loop ? 0 : 1;
  // Lossless, at a fast effort: drawn frames keep their exact pixels.
  config.lossless = 1;
  config.quality = 25;
  config.method = 2;
  std::unique_ptr<WebPAnimEncoder, EncoderFree> encoder;
  int timestamp = 0;
  for (size_t i = 0; i < frames.count; ++i) {
    const Image& image = frames.Draw(i);
    // Made at the first frame, whose drawn size becomes the canvas.
    if (!encoder) {
      encoder.reset(WebPAnimEncoderNew(image.width, image.height, &animation));
      if (!encoder) throw std::bad_alloc();
    }
    const std::vector<uint8_t> rgba = StraightRgba(image);
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    const bool imported =
        WebPPictureImportRGBA(&picture, rgba.data(), image.width * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(encoder.get(), &picture,
                                                      timestamp, &config) != 0;
    // Freed before the result is looked at, so the failing way out releases it too.
    WebPPictureFree(&picture);
    if (!added) {
      error = std::string("the WebP could not be written: ") +
              WebPAnimEncoderGetError(encoder.get());
      return false;
    }
    // Worked out from i, not summed, so rounding does not pile up: at 1/30 s the times are 33, 67,
    // 100.
    timestamp = static_cast<int>(
        std::lround((static_cast<double>(i) + 1) * frames.frameSeconds * 1000));
  }
  WebPData data;
  WebPDataInit(&data);
  // The null frame carries the end time of the last one.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.get(), &data)) {
    error = std::string("the WebP could not be written: ") +
            WebPAnimEncoderGetError(encoder.get());
    return false;
  }
  bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
  WebPDataClear(&data);
  return true;
}

}  // namespace swfgen::pictures
