/*
 * Encodes an animation as a GIF in memory through giflib, drawing the frames twice. The first pass
 * counts colours to choose one global palette; the second turns each frame into palette indices
 * and writes it. Between the passes the palette is fixed and the index after its last colour is
 * set aside for transparent pixels. In the second pass a frame is held back until the next one is
 * known, so that a frame that changes nothing only lengthens the one before it.
 */
#include <gif_lib.h>

#include <algorithm>
#include <optional>

#include "pictures/encoders.h"
#include "pictures/palette.h"

namespace swfgen::pictures {
namespace {

// A pixel's colour (0xRRGGBB), or nothing where a GIF shows it
// transparent: mostly transparent pixels of a picture without background.
std::optional<uint32_t> ColorOf(uint32_t pixel) {
  // The pixel is premultiplied, so a partly transparent colour has to be divided by its alpha:
  // 0x80400000 has alpha 128 and red 64, and becomes the opaque 0x800000.
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel & 0xffffff;
  if (alpha < 128) return std::nullopt;
  const RGBA c = Unpremultiplied(pixel);
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// giflib's output callback: UserData is the string given to EGifOpen, and returning the full size
// tells giflib that the write succeeded.
int Append(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

// A frame ready to be written: it is held until the next shows whether
// it stays longer.
struct Pending {
  // A width of 0 means that nothing changed; indices is then empty and the frame must not be
  // written.
  Rect rect;
  std::vector<GifByteType> indices;
  int delay = 0;
  int disposal = DISPOSE_DO_NOT;
};

// Writes one GIF and is used once: Write sets clear_ before FrameOf or Put may read it. It keeps
// references, so the frames and the string must outlive it.
class GifWriter {
 public:
  GifWriter(const Frames& frames, std::string& bytes)
      : frames_(frames), bytes_(bytes) {}

  bool Write(std::string& error) {
    // The first pass counts the colours the frames draw.
    Palette palette;
    // A copy, since the image that Draw returns is valid only until the next call.
    Image before;
    for (size_t i = 0; i < frames_.count; ++i) {
      const Image& image = frames_.Draw(i);
      const Rect rect = i == 0 || frames_.transparent
                            ? Rect{0, 0, image.width, image.height}
                            : ChangedRect(before, image);
      std::vector<uint32_t> colors;
      for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x)
          if (auto c = ColorOf(image.pixels[Index(image, x, y)]))
            colors.push_back(*c);
      palette.Count(colors.data(), colors.size());
      before = image;
    }
    // One index stays for the transparent pixels.
    palette.Choose(255);
    const std::vector<uint32_t>& colors = palette.Colors();
    // At most 255 colours were chosen, so this index is 255 at most and fits a byte.
    clear_ = static_cast<GifByteType>(colors.size());
    // A GIF colour map has a power of two entries: 3 colours and the transparent index fit in 4,
    // while 4 colours need 8. The entries left over stay black.
    int mapSize = 2;
    while (mapSize < static_cast<int>(colors.size()) + 1) mapSize *= 2;
    std::vector<GifColorType> map(static_cast<size_t>(mapSize));
    for (size_t i = 0; i < colors.size(); ++i)
      map[i] = {static_cast<GifByteType>(colors[i] >> 16),
                static_cast<GifByteType>(colors[i] >> 8),
                static_cast<GifByteType>(colors[i])};

    int status = 0;
    gif_ = EGifOpen(&bytes_, Append, &status);
    if (!gif_) return Failed(status, error);
    // The transparency, delay and loop extensions belong to GIF89a, so that version is asked for
    // before the header is written.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* colorMap = GifMakeMapObject(mapSize, map.data());
    // After the first pass before holds the last frame, whose size serves as the size of the
    // screen.
    bool ok = colorMap && EGifPutScreenDesc(gif_, before.width, before.height,
                                            8, 0, colorMap) == GIF_OK;
    // giflib keeps its own copy of the map, so this one is freed whether or not the header was
    // written.
    GifFreeMapObject(colorMap);
    if (ok && frames_.loop) ok = PutLoop();
    const std::vector<int> delays =
        Centiseconds(frames_.count, frames_.frameSeconds);
    std::optional<Pending> pending;
    for (size_t i = 0; ok && i < frames_.count; ++i) {
      const Image& image = frames_.Draw(i);
      Pending frame = FrameOf(image, i == 0 ? nullptr : &before, palette);
      frame.delay = delays[i];
      // With delays of 8, 9 and 8 and a second frame that changes nothing, the first is written
      // with a delay of 17.
      if (pending && frame.rect.w == 0) {
        pending->delay += frame.delay;  // nothing changed: shown longer
      } else {
        if (pending) ok = Put(*pending);
        pending = std::move(frame);
      }
      before = image;
    }
    // The loop writes a frame only when a later one replaces it, so the last is still waiting
    // here.
    if (ok && pending) ok = Put(*pending);
    // Closing writes the trailer and frees the handle, so gif_ is cleared before Failed could
    // close it again.
    const int closed = EGifCloseFile(gif_, &status);
    gif_ = nullptr;
    if (!ok || closed != GIF_OK) return Failed(status, error);
    return true;
  }

 private:
  static size_t Index(const Image& image, int x, int y) {
    return static_cast<size_t>(y) * image.width + x;
  }

  // Without a background every frame is whole and cleared after it shows;
  // with one, a frame is what changed, and what it leaves unchanged is
  // transparent over the frame before.
  Pending FrameOf(const Image& image, const Image* before, Palette& palette) {
    Pending frame;
    if (frames_.transparent || !before) {
      frame.rect = {0, 0, image.width, image.height};
      if (frames_.transparent) frame.disposal = DISPOSE_BACKGROUND;
    } else {
      frame.rect = ChangedRect(*before, image);
      if (frame.rect.w == 0) return frame;
    }
    const Rect& r = frame.rect;
    frame.indices.reserve(static_cast<size_t>(r.w) * r.h);
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t pixel = image.pixels[Index(image, x, y)];
        const std::optional<uint32_t> color = ColorOf(pixel);
        // The rectangle can enclose pixels that did not change, as when only two opposite corners
        // did. The comparison is of the source pixels, not of their palette indices.
        const bool unchanged = before && !frames_.transparent &&
                               before->pixels[Index(image, x, y)] == pixel;
        frame.indices.push_back(unchanged || !color ? clear_
                                                    : palette.IndexOf(*color));
      }
    return frame;
  }

  // NETSCAPE2.0: play again and again.
  bool PutLoop() {
    // Sub-block 1 and a 16-bit loop count, where 0 means without end.
    const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  bool Put(Pending& frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.DelayTime = frame.delay;
    control.TransparentColor = clear_;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it has to go out before the image
    // descriptor.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
      return false;
    const Rect& r = frame.rect;
    if (EGifPutImageDesc(gif_, r.x, r.y, r.w, r.h, false, nullptr) != GIF_OK)
      return false;
    // The indices are packed to the rectangle, so a row is r.w long, not the width of the picture.
    for (int y = 0; y < r.h; ++y)
      if (EGifPutLine(gif_, frame.indices.data() + static_cast<size_t>(y) * r.w,
                      r.w) != GIF_OK)
        return false;
    return true;
  }

  bool Failed(int status, std::string& error) {
    if (gif_) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    error = std::string("the GIF could not be written: ") +
            (GifErrorString(status) ? GifErrorString(status) : "unknown error");
    return false;
  }

  const Frames& frames_;
  std::string& bytes_;
  GifFileType* gif_ = nullptr;
  GifByteType clear_ = 0;
};

}  // namespace

// Giflib appends as it goes, so bytes may hold part of a GIF when this returns false.
bool EncodeGif(const Frames& frames, std::string& bytes, std::string& error) {
  bytes.clear();
  return GifWriter(frames, bytes).Write(error);
}

}  // namespace swfgen::pictures
