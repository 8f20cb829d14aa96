// Bitmaps: their tags' bytes both ways, lossless pixels of each format to
// PNG, JPEG tables joined to their image, and the bounds on what decoding
// takes.
#include "playback/bitmaps.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "playback/movie_error.h"
#include "support/byte_cases.h"
#include "swf/movie_file.h"
#include "swfgen/limits.h"

namespace swfgen::playback {
namespace {

using swfgen::testing::Hex;
using swfgen::testing::TagRow;
using Bytes = std::vector<uint8_t>;

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

SWFDefineBitsLossless Lossless(uint8_t version, uint8_t format, uint16_t width,
                               uint16_t height, Bytes raw,
                               uint8_t tableSize = 0) {
  SWFDefineBitsLossless bits;
  bits.SetId(7);
  bits.Version = version;
  bits.BitmapFormat = format;
  bits.BitmapWidth = width;
  bits.BitmapHeight = height;
  bits.ColorTableSize = tableSize;
  bits.ZlibBitmapData = Deflated(raw);
  return bits;
}

SWFDefineBitsJPEG Jpeg(uint8_t version, Bytes image, Bytes alpha = {}) {
  SWFDefineBitsJPEG bits;
  bits.SetId(5);
  bits.Version = version;
  bits.ImageData = std::move(image);
  bits.AlphaData = std::move(alpha);
  return bits;
}

SWFJPEGTables Tables() {
  SWFJPEGTables tables;
  tables.JPEGData = Hex("FF D8 FF D9");
  return tables;
}

SWFDefineBitsLossless Raw(uint8_t version, uint8_t format, Bytes zlib) {
  SWFDefineBitsLossless bits;
  bits.SetId(7);
  bits.Version = version;
  bits.BitmapFormat = format;
  bits.BitmapWidth = 2;
  bits.BitmapHeight = 1;
  bits.ZlibBitmapData = std::move(zlib);
  return bits;
}

class BitmapBytes : public ::testing::TestWithParam<swfgen::testing::ByteCase> {
};

TEST_P(BitmapBytes, WritesAndReadsTheBytes) {
  swfgen::testing::ExpectWrittenAndRead(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Tags, BitmapBytes,
    ::testing::Values(
        TagRow("JPEGTables", Tables(), Hex("04 02 FF D8 FF D9")),
        TagRow("DefineBits", Jpeg(1, Hex("FF D8 01 FF D9")),
               Hex("87 01 05 00 FF D8 01 FF D9")),
        TagRow("DefineBitsJPEG2", Jpeg(2, Hex("FF D8 FF D9")),
               Hex("46 05 05 00 FF D8 FF D9")),
        // AlphaDataOffset, the image, then the alpha plane.
        TagRow("DefineBitsJPEG3", Jpeg(3, Hex("FF D8 FF D9"), Hex("78 9C")),
               Hex("CC 08 05 00 04 00 00 00 FF D8 FF D9 78 9C")),
        // The colour table's size after the height, for format 3 only.
        TagRow("ColourMapped", Raw(1, kColorMappedBitmap, Hex("78 9C")),
               Hex("0A 05 07 00 03 02 00 01 00 00 78 9C")),
        TagRow("Lossless2", Raw(2, kRgb32Bitmap, Hex("78 9C")),
               Hex("09 09 07 00 05 02 00 01 00 78 9C"))),
    [](const auto& info) { return std::string(info.param.name); });

// The RGBA of a PNG that EncodePng wrote, as the row filter 0 leaves it.
Bytes PngPixels(const std::string& dataUrl) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(dataUrl.rfind(prefix, 0), 0u);
  std::string b64 = dataUrl.substr(prefix.size());
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes png;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : b64) {
    if (c == '=') break;
    acc = acc << 6 | static_cast<uint32_t>(kDigits.find(c));
    if ((bits += 6) >= 8)
      png.push_back(static_cast<uint8_t>(acc >> (bits -= 8)));
  }
  // IHDR is 33 bytes in; IDAT's length and type follow.
  const size_t at = 33;
  const uint32_t length =
      png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
  Bytes rows(1 << 16);
  uLongf size = rows.size();
  EXPECT_EQ(uncompress(rows.data(), &size, &png[at + 8], length), Z_OK);
  rows.resize(size);
  return rows;
}

TEST(LosslessBitmapTest, EachFormatGivesItsPixels) {
  const struct {
    const char* name;
    SWFDefineBitsLossless tag;
    Bytes rows;  // filter byte, then RGBA
  } cases[] = {
      // Two entries of RGB, indices padded to four bytes a row.
      {"colour-mapped",
       Lossless(1, kColorMappedBitmap, 2, 1,
                Hex("FF 00 00 00 00 FF 01 00 00 00"), 1),
       Hex("00 00 00 FF FF FF 00 00 FF")},
      // RGBA entries, premultiplied: 80 00 00 80 is red at half alpha.
      {"colour-mapped with alpha",
       Lossless(2, kColorMappedBitmap, 1, 1, Hex("80 00 00 80 00 00 00 00"), 0),
       Hex("00 FF 00 00 80")},
      // RGB555, big-endian: 0 11111 00000 11111 is magenta.
      {"RGB555", Lossless(1, kRgb15Bitmap, 1, 1, Hex("7C 1F 00 00")),
       Hex("00 FF 00 FF FF")},
      // XRGB: the first byte is no alpha.
      {"XRGB", Lossless(1, kRgb32Bitmap, 1, 1, Hex("00 10 20 30")),
       Hex("00 10 20 30 FF")},
      // Premultiplied ARGB: clear stays clear.
      {"ARGB", Lossless(2, kRgb32Bitmap, 2, 1, Hex("40 20 10 00 00 00 00 00")),
       Hex("00 7F 3F 00 40 00 00 00 00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadBudget budget(1 << 20);
    const Bitmap bitmap = LosslessBitmap(c.tag, budget, 0);
    EXPECT_EQ(bitmap.width, c.tag.BitmapWidth);
    EXPECT_EQ(PngPixels(bitmap.dataUrl), c.rows);
  }
}

TEST(LosslessBitmapTest, TooManyPixelsOrTooFewBytesAreRefused) {
  ReadBudget budget(uint64_t{1} << 32);
  // 65535 x 65535 is refused before a byte is inflated.
  SWFDefineBitsLossless huge = Lossless(1, kRgb32Bitmap, 0xFFFF, 0xFFFF, {});
  EXPECT_THROW(LosslessBitmap(huge, budget, 9), MovieError);
  // 2 x 2 of four bytes each needs 16 bytes, not 4.
  SWFDefineBitsLossless short_ =
      Lossless(1, kRgb32Bitmap, 2, 2, Hex("00 00 00 00"));
  try {
    LosslessBitmap(short_, budget, 9);
    ADD_FAILURE();
  } catch (const MovieError& e) {
    EXPECT_EQ(e.kind(), MovieError::Kind::Malformed);
    EXPECT_NE(std::string(e.what()).find("byte 9"), std::string::npos)
        << e.what();
  }
  // What decoding keeps is charged.
  ReadBudget small(64);
  EXPECT_THROW(
      LosslessBitmap(Lossless(1, kRgb32Bitmap, 8, 8, Bytes(256)), small, 0),
      SWFReadError);
}

// A SOF0 of 3 x 2 pixels, the least a JPEG's size is read from.
const char* kFrame = "FF C0 00 0B 08 00 02 00 03 01 01 11 00";

TEST(JpegBitmapTest, TablesAndImageAreJoinedIntoOneStream) {
  const struct {
    const char* name;
    uint8_t version;
    std::string tables, image, joined;
  } cases[] = {
      // DefineBits: the movie's tables, then the image, one SOI and EOI.
      {"DefineBits", 1, "FF D8 FF DB 00 02 FF D9",
       std::string("FF D8 ") + kFrame + " FF D9",
       std::string("FF D8 FF DB 00 02 ") + kFrame + " FF D9"},
      // JPEG2 with its own tables, and the EOI, SOI pair some start with.
      {"JPEG2", 2, "",
       std::string("FF D9 FF D8 FF D8 FF DB 00 02 FF D9 FF D8 ") + kFrame +
           " FF D9",
       std::string("FF D8 FF DB 00 02 ") + kFrame + " FF D9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes tables = Hex(c.tables);
    const Bitmap bitmap = JpegBitmap(Jpeg(c.version, Hex(c.image)), tables, 0);
    EXPECT_EQ(bitmap.width, 3u);
    EXPECT_EQ(bitmap.height, 2u);
    EXPECT_EQ(bitmap.dataUrl,
              "data:image/jpeg;base64," + Base64(Hex(c.joined)));
  }
  EXPECT_THROW(JpegBitmap(Jpeg(2, Hex("FF D8 FF D9")), {}, 0), MovieError);
}

// The 5 x 5 JPEG of DefineBitsJpeg2-MX.swf, as Flash MX wrote it.
Bytes FlashJpeg() {
  std::ifstream in(std::string(SWFGEN_SOURCE_DIR) +
                       "/tests/data/third-party-swf/DefineBitsJpeg2-MX.swf",
                   std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), {}};
  for (const auto& tag : ReadMovieFile(file).Tags)
    if (const auto* bits = dynamic_cast<const SWFDefineBitsJPEG*>(tag.get()))
      return bits->ImageData;
  ADD_FAILURE() << "no JPEG";
  return {};
}

// JPEG3: the JPEG decoded, its alpha plane laid over it; each pixel's
// alpha is the plane's, whatever the picture.
TEST(JpegBitmapTest, AnAlphaPlaneIsLaidOverTheDecodedJpeg) {
  Bytes alpha(25);
  for (size_t i = 0; i < alpha.size(); ++i)
    alpha[i] = static_cast<uint8_t>(i * 10);
  ReadBudget budget(1 << 20);
  const Bitmap bitmap =
      JpegAlphaBitmap(Jpeg(3, FlashJpeg(), Deflated(alpha)), budget, 0);
  EXPECT_EQ(bitmap.width, 5u);
  EXPECT_EQ(bitmap.height, 5u);
  const Bytes rows = PngPixels(bitmap.dataUrl);
  ASSERT_EQ(rows.size(), 5u * (1 + 5 * 4));
  for (size_t i = 0; i < alpha.size(); ++i)
    EXPECT_EQ(rows[(i / 5) * 21 + 1 + (i % 5) * 4 + 3], alpha[i]) << i;
  // An alpha plane short of the pixels, or a JPEG cut short, is damaged.
  const Bytes jpeg = FlashJpeg();
  for (const SWFDefineBitsJPEG& bad :
       {Jpeg(3, jpeg, Deflated(Bytes(24))),
        Jpeg(3, Bytes(jpeg.begin(), jpeg.begin() + 40))}) {
    try {
      JpegAlphaBitmap(bad, budget, 7);
      ADD_FAILURE() << "decoded";
    } catch (const MovieError& e) {
      EXPECT_EQ(e.kind(), MovieError::Kind::Malformed) << e.what();
    }
  }
}

}  // namespace
}  // namespace swfgen::playback
