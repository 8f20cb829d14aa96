/*
 * Converts the bitmap tags between their bytes and the model, leaving image data compressed. Each
 * reader takes the fixed fields first and then everything that remains, so it must be given a
 * reader that ends where the tag's body ends. For the two characters, the caller passes the
 * version that belongs to the tag code; it is stored, and decides both the layout and the code
 * that Write later uses. Write builds the body in a separate stream and hands it to WriteTagBody.
 */
#include "swf/bitmap.h"

#include <string>

namespace swfgen {

void SWFJPEGTables::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteBytes(JPEGData.data(), JPEGData.size());
  WriteTagBody(stream, TagCode::JPEGTables, body);
}

SWFJPEGTables ReadJPEGTables(SWFReader& reader) {
  SWFJPEGTables tables;
  reader.Charge(reader.Remaining());
  tables.JPEGData = reader.Bytes(reader.Remaining());
  return tables;
}

TagCode SWFDefineBitsJPEG::Code() const {
  switch (Version) {
    case 1:
      return TagCode::DefineBits;
    case 3:
      return TagCode::DefineBitsJPEG3;
    // Any version other than 1 and 3 is written as DefineBitsJPEG2.
    default:
      return TagCode::DefineBitsJPEG2;
  }
}

void SWFDefineBitsJPEG::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  // AlphaDataOffset counts from the end of this field to the alpha data, which is just the size of
  // ImageData. It is derived here, so it cannot disagree with the data.
  if (Version == 3) body.WriteU32(static_cast<uint32_t>(ImageData.size()));
  body.WriteBytes(ImageData.data(), ImageData.size());
  if (Version == 3) body.WriteBytes(AlphaData.data(), AlphaData.size());
  WriteTagBody(stream, Code(), body);
}

SWFDefineBitsJPEG ReadDefineBitsJPEG(SWFReader& reader, uint8_t version) {
  SWFDefineBitsJPEG bits;
  bits.Version = version;
  bits.SetId(reader.U16());
  // Versions 1 and 2 have no alpha, so the image takes all the rest and AlphaData ends up empty.
  size_t imageBytes = reader.Remaining();
  if (version == 3) {
    const size_t at = reader.Offset();
    imageBytes = reader.U32();  // AlphaDataOffset
    // With 100 bytes left, an offset of 60 gives 60 bytes of image and 40 of alpha; 100 gives an
    // empty alpha, and 101 is refused.
    if (imageBytes > reader.Remaining())
      ThrowReadError(at, "DefineBitsJPEG3's alpha starts " +
                             std::to_string(imageBytes) +
                             " bytes on, past the tag's end");
  }
  reader.Charge(reader.Remaining());
  bits.ImageData = reader.Bytes(imageBytes);
  bits.AlphaData = reader.Bytes(reader.Remaining());
  return bits;
}

void SWFDefineBitsLossless::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  body.WriteU8(BitmapFormat);
  body.WriteU16(BitmapWidth);
  body.WriteU16(BitmapHeight);
  if (BitmapFormat == kColorMappedBitmap) body.WriteU8(ColorTableSize);
  body.WriteBytes(ZlibBitmapData.data(), ZlibBitmapData.size());
  WriteTagBody(stream, Code(), body);
}

SWFDefineBitsLossless ReadDefineBitsLossless(SWFReader& reader,
                                             uint8_t version) {
  SWFDefineBitsLossless bits;
  bits.Version = version;
  bits.SetId(reader.U16());
  const size_t at = reader.Offset();
  bits.BitmapFormat = reader.U8();
  // Checked before reading on, because the format decides whether a ColorTableSize byte follows
  // the height. Format 4 is accepted for version 1 alone.
  const bool known = bits.BitmapFormat == kColorMappedBitmap ||
                     bits.BitmapFormat == kRgb32Bitmap ||
                     (bits.BitmapFormat == kRgb15Bitmap && version == 1);
  if (!known)
    ThrowReadError(at, "bitmap format " + std::to_string(bits.BitmapFormat));
  bits.BitmapWidth = reader.U16();
  bits.BitmapHeight = reader.U16();
  if (bits.BitmapFormat == kColorMappedBitmap)
    bits.ColorTableSize = reader.U8();
  reader.Charge(reader.Remaining());
  bits.ZlibBitmapData = reader.Bytes(reader.Remaining());
  return bits;
}

}  // namespace swfgen
