/*
 * Turns the image data of SWF bitmap tags into a pixel size and a data URL. Images that can stand
 * as they are (PNG, GIF, JPEG without alpha) have only their headers read and are then wrapped in
 * base64. JPEGs with separate alpha and zlib-packed pixels are decoded to straight RGBA and
 * written again as PNG. On those two paths the pixel limit and the read budget come before the
 * pixel buffers are sized, and data that does not fit its declared size throws with the tag's
 * offset.
 */
#include "playback/bitmaps.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "playback/movie_error.h"
#include "swfgen/limits.h"

namespace swfgen::playback {
namespace {

// Big-endian reads, as JPEG and PNG headers need. Neither this nor Be32 checks bounds: the caller
// makes sure that the bytes from at onwards exist.
uint32_t Be16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}

uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return Be16(b, at) << 16 | Be16(b, at + 2);
}

// A JPEG's size from its frame header (SOFn), the segments before it
// walked by their lengths.
bool JpegSize(std::span<const uint8_t> jpeg, uint32_t& width,
              uint32_t& height) {
  size_t at = 2;  // after SOI
  // Four bytes are the marker and the length field, the least a segment with a length takes.
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return false;
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      // Moves on by one byte only, since the second FF may itself begin the marker.
      ++at;
      continue;
    }
    // SOI, the restart markers and TEM stand alone: no length follows, so reading one would take
    // the next segment's bytes for it.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) ||
        marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // no frame header
    const size_t length = Be16(jpeg, at + 2);
    // C4, C8 and CC lie in the range of the frame headers but are not frames, so their bytes hold
    // no size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                       marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= jpeg.size()) {
      // After the marker (2 bytes), the length (2) and the sample precision (1) come height and
      // then width, hence offsets 5 and 7.
      height = Be16(jpeg, at + 5);
      width = Be16(jpeg, at + 7);
      return width > 0 && height > 0;
    }
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 ends
    // at 20.
    at += 2 + length;
  }
  return false;
}

// The JPEG a player decodes: the tables and the image as one stream. Flash
// writes each as a stream of its own (SOI ... EOI), and some movies start
// with an EOI, SOI pair: every EOI, SOI pair (FF D9 FF D8), which entropy-
// coded data cannot hold, is taken out.
std::vector<uint8_t> JoinedJpeg(std::span<const uint8_t> tables,
                                std::span<const uint8_t> image) {
  // Joined before the search, so that a pair lying across the seam is found: FF D8 T FF D9 and FF
  // D8 I FF D9 become FF D8 T I FF D9.
  std::vector<uint8_t> all(tables.begin(), tables.end());
  all.insert(all.end(), image.begin(), image.end());
  std::vector<uint8_t> out;
  out.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (i + 3 < all.size() && all[i] == 0xFF && all[i + 1] == 0xD9 &&
        all[i + 2] == 0xFF && all[i + 3] == 0xD8) {
      i += 3;
      continue;
    }
    out.push_back(all[i]);
  }
  // The pairs taken from the start leave the stream without its SOI.
  if (out.size() < 2 || out[0] != 0xFF || out[1] != 0xD8)
    out.insert(out.begin(), {0xFF, 0xD8});
  return out;
}

// libjpeg's errors end the decoding through a jump back to its start, not
// the process: the decoder holds nothing that needs a destructor there.
struct JpegErrors {
  // Must stay the first member: JpegFailed gets a pointer to the manager and casts it to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf start;
};

// Stands in for libjpeg's error_exit, which must not return to its caller. The jump makes the
// setjmp in DecodeJpeg return 1.
[[noreturn]] void JpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->start, 1);
}

void NoJpegMessage(j_common_ptr) {}

// A JPEG's RGB rows into rgb, sized from its header once the size is
// checked by sizeFits; false for a JPEG libjpeg cannot decode.
template <class SizeFits>
bool DecodeJpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rgb,
                uint32_t& width, uint32_t& height, SizeFits sizeFits) {
  // Zeroed so that the destroy after a jump is harmless even when creating the decompressor is
  // what failed.
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFailed;
  errors.manager.output_message = NoJpegMessage;
  // Set before the first libjpeg call that can fail; an error in any later call lands here and
  // gives false.
  if (setjmp(errors.start)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  // Reading the header sets a default output space, so this comes after it and before the start.
  // Without it a grey JPEG would give one byte a pixel, not the three the rows are sized for.
  info.out_color_space = JCS_RGB;
  width = info.image_width;
  height = info.image_height;
  // Width and height are already stored, so the caller can name them when the size is refused.
  if (!sizeFits(width, height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  rgb.resize(size_t{width} * height * 3);
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // libjpeg advances output_scanline as it reads, which moves the row pointer down the buffer.
    JSAMPROW row = rgb.data() + size_t{info.output_scanline} * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

void CheckPixels(const SWFTag& tag, uint32_t width, uint32_t height,
                 uint64_t offset) {
  if (int64_t{width} * height > kMaxReadBitmapPixels)
    ThrowBeyondLimit(
        offset, TagLabel(tag.Code()) + " is " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels, more than the " +
                    std::to_string(kMaxReadBitmapPixels) +
                    " the exporter decodes");
}

std::string DataUrl(const char* type, std::span<const uint8_t> bytes) {
  return std::string("data:") + type + ";base64," + Base64(bytes);
}

// Appends one PNG chunk: length, type, data, CRC. The type must have four characters. The length
// counts the data alone, while the CRC covers type and data, which is why those two are gathered
// in body first.
void Chunk(std::string& png, const char* type,
           const std::vector<uint8_t>& data) {
  const auto length = static_cast<uint32_t>(data.size());
  // Big-endian, each cast keeping the low byte: 300 is written 00 00 01 2C.
  for (int shift : {24, 16, 8, 0}) png += static_cast<char>(length >> shift);
  std::string body(type, 4);
  body.append(data.begin(), data.end());
  png += body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                          static_cast<uInt>(body.size()));
  for (int shift : {24, 16, 8, 0}) png += static_cast<char>(crc >> shift);
}

}  // namespace

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four digits of six; missing bytes count as zero and their
    // digits become '='. The single byte 4D gives 19, 16 and two pads: "TQ==".
    const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                       (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// rgba holds width * height * 4 bytes of straight colour, rows from the top without padding; a
// shorter span would be read past its end.
std::string EncodePng(uint32_t width, uint32_t height,
                      std::span<const uint8_t> rgba) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0})
      header.push_back(static_cast<uint8_t>(v >> shift));
  // The three zeros stand for deflate, the standard filter set and no interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(png, "IHDR", header);
  // Each row after its filter byte, 0: none.
  std::vector<uint8_t> rows;
  rows.reserve((size_t{width} * 4 + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);
    const auto row = rgba.subspan(size_t{y} * width * 4, size_t{width} * 4);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  // The worst case for this input, so the output always has room; compress2 then sets size to the
  // bytes written and the buffer is cut to that.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> deflated(size);
  compress2(deflated.data(), &size, rows.data(),
            static_cast<uLong>(rows.size()), 6);
  deflated.resize(size);
  Chunk(png, "IDAT", deflated);
  Chunk(png, "IEND", {});
  return png;
}

Bitmap JpegBitmap(const SWFDefineBitsJPEG& tag, std::span<const uint8_t> tables,
                  uint64_t offset) {
  const std::vector<uint8_t>& data = tag.ImageData;
  Bitmap bitmap;
  // From SWF 8 a DefineBitsJPEG2 may hold a PNG or a GIF.
  if (data.size() >= 24 && data[0] == 0x89 && data[1] == 'P' &&
      data[2] == 'N' && data[3] == 'G') {
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so IHDR's width is
    // at 16 and its height ends at 24, the least size tested for.
    bitmap.width = Be32(data, 16);
    bitmap.height = Be32(data, 20);
    bitmap.dataUrl = DataUrl("image/png", data);
    return bitmap;
  }
  if (data.size() >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
    // GIF stores its sizes little-endian, straight after the six-byte signature and version.
    bitmap.width = data[6] | data[7] << 8;
    bitmap.height = data[8] | data[9] << 8;
    bitmap.dataUrl = DataUrl("image/gif", data);
    return bitmap;
  }
  // Only version 1 leaves its tables to a tag of their own; later versions carry them in the image
  // data, so nothing is put in front.
  const std::vector<uint8_t> jpeg =
      JoinedJpeg(tag.Version == 1 ? tables : std::span<const uint8_t>(), data);
  if (!JpegSize(jpeg, bitmap.width, bitmap.height))
    ThrowMalformed(offset,
                   TagLabel(tag.Code()) + " holds no JPEG frame header");
  bitmap.dataUrl = DataUrl("image/jpeg", jpeg);
  return bitmap;
}

// Decodes the colours, inflates the alpha beside them and joins both in a PNG, as a JPEG has no
// place for alpha.
Bitmap JpegAlphaBitmap(const SWFDefineBitsJPEG& tag, ReadBudget& budget,
                       uint64_t offset) {
  const std::vector<uint8_t> jpeg = JoinedJpeg({}, tag.ImageData);
  std::vector<uint8_t> rgb;
  uint32_t width = 0, height = 0;
  // Tells a refused size from a broken JPEG, as DecodeJpeg returns false for both.
  bool fits = true;
  const bool decoded =
      DecodeJpeg(jpeg, rgb, width, height, [&](uint32_t w, uint32_t h) {
        fits = int64_t{w} * h <= kMaxReadBitmapPixels;
        // Twelve bytes a pixel: rgb 3, alpha 1, rgba 4 and the PNG's rows 4. A 100 x 100 image is
        // charged 120000.
        if (fits) budget.Charge(uint64_t{w} * h * (3 + 1 + 4 * 2), offset);
        return fits;
      });
  // Looked at before decoded, so that a size over the limit is reported as that and not as a
  // broken JPEG.
  if (!fits) CheckPixels(tag, width, height, offset);
  if (!decoded)
    ThrowMalformed(offset, TagLabel(tag.Code()) + "'s JPEG cannot be decoded");
  const size_t pixels = size_t{width} * height;
  // Opaque unless the tag has alpha data to overwrite it.
  std::vector<uint8_t> alpha(pixels, 255);
  if (!tag.AlphaData.empty()) {
    uLongf size = static_cast<uLongf>(pixels);
    const int result = uncompress(alpha.data(), &size, tag.AlphaData.data(),
                                  static_cast<uLong>(tag.AlphaData.size()));
    // Z_BUF_ERROR is let through because a stream with surplus data gives it once the buffer is
    // full; size then shows whether every pixel got its alpha.
    if ((result != Z_OK && result != Z_BUF_ERROR) || size < pixels)
      ThrowMalformed(
          offset, TagLabel(tag.Code()) + "'s alpha does not inflate to its " +
                      std::to_string(width) + " x " + std::to_string(height));
  }
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    // As Lossless2's, the colours are premultiplied by the alpha.
    const uint8_t a = alpha[i];
    // Divides the alpha back out, as PNG colours are straight: 64 at alpha 128 gives 127. A colour
    // above its alpha, such as 200 at 100, would give 510 and is held at 255; alpha 0 gives black
    // without dividing.
    for (int c = 0; c < 3; ++c)
      rgba[i * 4 + c] =
          a ? static_cast<uint8_t>(std::min(255, rgb[i * 3 + c] * 255 / a)) : 0;
    rgba[i * 4 + 3] = a;
  }
  const std::string png = EncodePng(width, height, rgba);
  return {width, height,
          DataUrl("image/png",
                  std::span(reinterpret_cast<const uint8_t*>(png.data()),
                            png.size()))};
}

Bitmap LosslessBitmap(const SWFDefineBitsLossless& tag, ReadBudget& budget,
                      uint64_t offset) {
  const uint32_t width = tag.BitmapWidth, height = tag.BitmapHeight;
  const int64_t pixels = int64_t{width} * height;
  if (pixels > kMaxReadBitmapPixels)
    ThrowBeyondLimit(
        offset, TagLabel(tag.Code()) + " is " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels, more than the " +
                    std::to_string(kMaxReadBitmapPixels) +
                    " the exporter decodes");
  const bool alpha = tag.Version == 2;
  // The tag stores the number of colours less one: 255 means 256 entries.
  const size_t tableEntries = tag.BitmapFormat == kColorMappedBitmap
                                  ? size_t{tag.ColorTableSize} + 1
                                  : 0;
  const size_t entryBytes = alpha ? 4 : 3;
  // Rows are padded to four bytes: 5 indexed pixels take 8 bytes, and 3 of 15 bits take 8 instead
  // of 6. Four-byte pixels need no padding.
  const size_t stride =
      tag.BitmapFormat == kColorMappedBitmap ? (width + 3) & ~size_t{3}
      : tag.BitmapFormat == kRgb15Bitmap ? (size_t{width} * 2 + 3) & ~size_t{3}
                                         : size_t{width} * 4;
  const size_t expected = tableEntries * entryBytes + stride * height;
  // Besides the inflated data, four bytes a pixel for rgba and four for the rows EncodePng builds.
  budget.Charge(expected + static_cast<uint64_t>(pixels) * 4 * 2, offset);
  std::vector<uint8_t> raw(expected);
  uLongf size = static_cast<uLongf>(expected);
  const int result = uncompress(raw.data(), &size, tag.ZlibBitmapData.data(),
                                static_cast<uLong>(tag.ZlibBitmapData.size()));
  // A stream that holds more than the pixels gives them and stops there.
  if ((result != Z_OK && result != Z_BUF_ERROR) || size < expected)
    ThrowMalformed(offset,
                   TagLabel(tag.Code()) + "'s pixels do not inflate to its " +
                       std::to_string(width) + " x " + std::to_string(height));
  std::vector<uint8_t> rgba(static_cast<size_t>(pixels) * 4);
  const uint8_t* table = raw.data();
  const uint8_t* rows = raw.data() + tableEntries * entryBytes;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + stride * y;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* out = &rgba[(size_t{y} * width + x) * 4];
      if (tag.BitmapFormat == kColorMappedBitmap) {
        const size_t index = row[x];
        // An index past the table becomes a transparent pixel; looking it up would read row data
        // as a colour.
        if (index >= tableEntries) {
          out[0] = out[1] = out[2] = out[3] = 0;
          continue;
        }
        const uint8_t* entry = table + index * entryBytes;
        std::copy(entry, entry + 3, out);
        out[3] = alpha ? entry[3] : 255;
      } else if (tag.BitmapFormat == kRgb15Bitmap) {
        // Big-endian, with the top bit unused and then five bits each of red, green and blue.
        const uint32_t v = row[x * 2] << 8 | row[x * 2 + 1];
        for (int c = 0; c < 3; ++c) {
          const uint32_t five = v >> (10 - 5 * c) & 31;
          // Repeats the top bits at the bottom so the full range is reached: 31 gives 255, 16
          // gives 132 and 0 stays 0.
          out[c] = static_cast<uint8_t>(five << 3 | five >> 2);
        }
        out[3] = 255;
      } else {
        const uint8_t* p = row + x * 4;  // A (or X), R, G, B
        out[3] = alpha ? p[0] : 255;
        for (int c = 0; c < 3; ++c) out[c] = p[c + 1];
      }
      // Lossless2's colours are premultiplied by their alpha.
      if (alpha && out[3] < 255) {
        for (int c = 0; c < 3; ++c)
          out[c] =
              out[3]
                  ? static_cast<uint8_t>(std::min(255, out[c] * 255 / out[3]))
                  : 0;
      }
    }
  }
  Bitmap bitmap{width, height, {}};
  const std::string png = EncodePng(width, height, rgba);
  bitmap.dataUrl = DataUrl(
      "image/png",
      std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  return bitmap;
}

}  // namespace swfgen::playback
