// The movie file: its header, and the tags of a timeline read one after
// another up to End, each through the reader of its record family.
#include "swf/movie_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "swf/actions.h"
#include "swf/bitmap.h"
#include "swf/button.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/edit_text.h"
#include "swf/font_tags.h"
#include "swf/morph_shape.h"
#include "swf/text.h"
#include "swfgen/limits.h"

namespace swfgen {

namespace {

// Signature, version and file length come before the frame RECT.
constexpr size_t kFilePrefix = 8;
constexpr uint32_t kBytesAfterRect = 4;  // frame rate and frame count
// The frame RECT keeps 16-bit fields while the frame size fits them, and
// widens only for larger sizes; its Nbits field holds at most 31.
constexpr unsigned kFrameFieldBits = 16;
constexpr unsigned kMaxRectFieldBits = (1u << kRectNbitsWidth) - 1;
// The long form of RECORDHEADER: a short length of 0x3F.
constexpr uint32_t kLongTagLength = 0x3F;
// What a tag read costs beside itself and its fields: its heap block's
// header, its place in the list, its offset's entry and the entry an
// index of the tags (the exporter's) makes of it.
constexpr uint64_t kTagOverhead = 128;

unsigned FrameFieldBits(const SWFRect& r) {
  const auto fits16 = [](int32_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
  };
  if (fits16(r.Xmin) && fits16(r.Xmax) && fits16(r.Ymin) && fits16(r.Ymax))
    return kFrameFieldBits;
  const unsigned needed =
      BitsNeeded(MaxAbs4(r.Xmin, r.Xmax, r.Ymin, r.Ymax), kSignBit);
  return std::min(std::max(kFrameFieldBits, needed), kMaxRectFieldBits);
}

template <class T>
std::unique_ptr<SWFTag> Own(T&& tag) {
  return std::make_unique<std::remove_cvref_t<T>>(std::forward<T>(tag));
}

// A tag read by its family's reader, with the version its code gives; its
// own block is charged before its fields.
template <auto Read, auto... Version>
std::unique_ptr<SWFTag> Reads(SWFReader& body) {
  body.Charge<std::remove_cvref_t<decltype(Read(body, Version...))>>(1);
  return Own(Read(body, Version...));
}

std::unique_ptr<SWFTag> ReadShowFrame(SWFReader&) {
  return std::make_unique<SWFShowFrame>();
}

// The tags the model takes apart. A sprite's timeline holds control tags
// only; DefineSprite, which reads a timeline of its own, has no function
// here. Any other tag is kept as its bytes.
struct TagReading {
  TagCode code;
  bool inSprites;
  std::unique_ptr<SWFTag> (*read)(SWFReader& body);
};

constexpr TagReading kTagReadings[] = {
    {TagCode::ShowFrame, true, ReadShowFrame},
    {TagCode::PlaceObject, true, Reads<ReadPlaceObject>},
    {TagCode::PlaceObject2, true, Reads<ReadPlaceObject2, 2>},
    {TagCode::PlaceObject3, true, Reads<ReadPlaceObject2, 3>},
    {TagCode::RemoveObject, true, Reads<ReadRemoveObject>},
    {TagCode::RemoveObject2, true, Reads<ReadRemoveObject2>},
    {TagCode::DoAction, true, Reads<ReadDoAction>},
    {TagCode::FrameLabel, true, Reads<ReadFrameLabel>},
    {TagCode::SetBackgroundColor, false, Reads<ReadSetBackgroundColor>},
    {TagCode::FileAttributes, false, Reads<ReadFileAttributes>},
    {TagCode::DefineShape, false, Reads<ReadDefineShape, 1>},
    {TagCode::DefineShape2, false, Reads<ReadDefineShape, 2>},
    {TagCode::DefineShape3, false, Reads<ReadDefineShape, 3>},
    {TagCode::DefineShape4, false, Reads<ReadDefineShape, 4>},
    {TagCode::DefineFont, false, Reads<ReadDefineFont>},
    {TagCode::DefineFontInfo, false, Reads<ReadDefineFontInfo, 1>},
    {TagCode::DefineFontInfo2, false, Reads<ReadDefineFontInfo, 2>},
    {TagCode::DefineFont2, false, Reads<ReadDefineFont2, 2>},
    {TagCode::DefineFont3, false, Reads<ReadDefineFont2, 3>},
    {TagCode::DefineText, false, Reads<ReadDefineText, 1>},
    {TagCode::DefineText2, false, Reads<ReadDefineText, 2>},
    {TagCode::DefineEditText, false, Reads<ReadDefineEditText>},
    {TagCode::JPEGTables, false, Reads<ReadJPEGTables>},
    {TagCode::DefineMorphShape, false, Reads<ReadDefineMorphShape, 1>},
    {TagCode::DefineMorphShape2, false, Reads<ReadDefineMorphShape, 2>},
    {TagCode::DefineBits, false, Reads<ReadDefineBitsJPEG, 1>},
    {TagCode::DefineBitsJPEG2, false, Reads<ReadDefineBitsJPEG, 2>},
    {TagCode::DefineBitsJPEG3, false, Reads<ReadDefineBitsJPEG, 3>},
    {TagCode::DefineBitsLossless, false, Reads<ReadDefineBitsLossless, 1>},
    {TagCode::DefineBitsLossless2, false, Reads<ReadDefineBitsLossless, 2>},
    {TagCode::DefineButton, false, Reads<ReadDefineButton>},
    {TagCode::DefineButton2, false, Reads<ReadDefineButton2>},
    {TagCode::DefineButtonCxform, false, Reads<ReadDefineButtonCxform>},
    {TagCode::DefineSprite, false, nullptr},
};

const TagReading* ReadingOf(TagCode code) {
  for (const TagReading& reading : kTagReadings)
    if (reading.code == code) return &reading;
  return nullptr;
}

class TimelineReader {
 public:
  explicit TimelineReader(const SWFReadOptions& options) : options_(options) {}

  // Tags up to End: the main timeline's, or a sprite's.
  void Read(SWFReader& in, SWFTags& tags, TagPlace where) {
    uint32_t frames = 0;
    for (;;) {
      if (in.Remaining() == 0)
        ThrowReadError(in.Offset(), where.sprite
                                        ? "the sprite ends without its End tag"
                                        : "the movie ends without its End tag");
      const size_t start = in.Offset();
      uint16_t code = 0;
      SWFReader body = NextTag(in, code);
      if (code == static_cast<uint16_t>(TagCode::End)) return;
      const uint64_t left = Left();
      in.Charge(kTagOverhead);
      std::unique_ptr<SWFTag> tag = ReadInContext(code, body, start, where);
      const bool showFrame = tag->IsShowFrame();
      if (showFrame && ++frames > kMaxReadFrames)
        throw SWFReadError(SWFReadError::Kind::TooLarge, start,
                           "a timeline of more than " +
                               std::to_string(kMaxReadFrames) + " frames");
      if (options_.consume && options_.consume(*tag, start, where)) {
        if (options_.budget) options_.budget->Refund(left - Left());
      } else {
        if (options_.offsets) options_.offsets->emplace(tag.get(), start);
        tags.push_back(std::move(tag));
      }
      if (showFrame) ++(where.sprite ? where.spriteFrame : where.frame);
    }
  }

  // The next tag's RECORDHEADER, read: its code, and a reader of its body.
  static SWFReader NextTag(SWFReader& in, uint16_t& code) {
    const size_t start = in.Offset();
    const uint16_t codeAndLength = in.U16();
    code = codeAndLength >> 6;
    size_t length = codeAndLength & kLongTagLength;
    if (length == kLongTagLength) length = in.U32();
    if (length > in.Remaining())
      ThrowReadError(start, TagLabel(code) + " says it is " +
                                std::to_string(length) +
                                " bytes long, past the end of the movie");
    return in.Sub(length);
  }

 private:
  uint64_t Left() const {
    return options_.budget ? options_.budget->Left() : 0;
  }

  // A malformed tag's message says which tag, where, and in which frame.
  std::unique_ptr<SWFTag> ReadInContext(uint16_t code, SWFReader& body,
                                        size_t start, const TagPlace& where) {
    try {
      return ReadTag(code, body, start, where);
    } catch (const SWFReadError& error) {
      if (error.kind() != SWFReadError::Kind::Malformed) throw;
      const std::string context = ", in " + TagLabel(code) + " at byte " +
                                  std::to_string(start) + " (" + where.Name() +
                                  ")";
      throw SWFReadError(error.kind(), error.offset(),
                         error.problem() + context);
    }
  }

  std::unique_ptr<SWFTag> ReadTag(uint16_t code, SWFReader& body, size_t start,
                                  const TagPlace& where) {
    const TagReading* reading = ReadingOf(static_cast<TagCode>(code));
    if (reading == nullptr) {
      auto unknown = std::make_unique<SWFUnknownTag>();
      unknown->TagId = code;
      unknown->Body = body.Bytes(body.Remaining());
      return unknown;
    }
    if (where.sprite != 0 && !reading->inSprites)
      ThrowReadError(start, TagLabel(code) + " inside a DefineSprite");
    if (reading->read == nullptr) return ReadDefineSprite(body, where);
    return reading->read(body);
  }

  std::unique_ptr<SWFTag> ReadDefineSprite(SWFReader& body,
                                           const TagPlace& where) {
    auto sprite = std::make_unique<SWFDefineSprite>();
    sprite->SetId(body.U16());
    sprite->FrameCount = body.U16();
    TagPlace inside = where;
    inside.sprite = sprite->GetId();
    inside.spriteFrame = 1;
    Read(body, sprite->ControlTags, inside);
    return sprite;
  }

  const SWFReadOptions& options_;
};

}  // namespace

SWFReader TagBodyAt(std::span<const uint8_t> movie, size_t offset,
                    uint16_t& code) {
  SWFReader in(movie, offset, movie.size());
  return TimelineReader::NextTag(in, code);
}

std::string TagPlace::Name() const {
  std::string name = "frame " + std::to_string(frame);
  if (sprite)
    name = "frame " + std::to_string(spriteFrame) + " of sprite " +
           std::to_string(sprite) + " (placed in " + name + ")";
  return name;
}

namespace {

// The header, from the prefix to the frame count, read from in.
SWFHeader ReadHeaderFrom(std::span<const uint8_t> bytes, SWFReader& in) {
  if (bytes.size() < kFilePrefix)
    ThrowReadError(bytes.size(), "too short for an SWF header");
  SWFHeader header;
  header.Signature = static_cast<char>(bytes[0]);
  header.Version = bytes[3];
  if (header.Version == 0) ThrowReadError(3, "SWF version 0");
  header.FileLength = bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                      static_cast<uint32_t>(bytes[7]) << 24;
  header.FrameSize = ReadRect(in);
  header.FrameRate = in.U16();
  header.FrameCount = in.U16();
  return header;
}

}  // namespace

SWFHeader ReadHeader(std::span<const uint8_t> bytes) {
  SWFReader in(bytes, std::min(kFilePrefix, bytes.size()), bytes.size());
  return ReadHeaderFrom(bytes, in);
}

SWFMovieFile ReadMovieFile(std::span<const uint8_t> bytes,
                           const SWFReadOptions& options) {
  SWFMovieFile movie;
  SWFReader in(bytes, std::min(kFilePrefix, bytes.size()), bytes.size(),
               options.budget);
  movie.Header = ReadHeaderFrom(bytes, in);
  TimelineReader(options).Read(in, movie.Tags, {});
  return movie;
}

uint32_t HeaderSize(const SWFHeader& header) {
  const unsigned n = FrameFieldBits(header.FrameSize);
  const uint32_t rectBytes = (kRectNbitsWidth + 4 * n + 7) / 8;
  return kFilePrefix + rectBytes + kBytesAfterRect;
}

void WriteHeader(uint8_t* destination, const SWFHeader& header) {
  const unsigned n = FrameFieldBits(header.FrameSize);
  SWFStream out;
  for (uint8_t byte : {'F', 'W', 'S'}) out.WriteU8(byte);
  out.WriteU8(header.Version);
  out.WriteU32(header.FileLength);
  out.WriteBits(n, kRectNbitsWidth);
  const SWFRect& r = header.FrameSize;
  for (int32_t field : {r.Xmin, r.Xmax, r.Ymin, r.Ymax})
    out.WriteBits(static_cast<uint32_t>(field), n);
  out.Align();
  out.WriteU16(header.FrameRate);  // 8.8: fraction, then the integer part
  out.WriteU16(header.FrameCount);
  std::memcpy(destination, out.Data(), out.Completed());
}

void WriteTags(SWFStream& stream, const SWFTags& tags) {
  for (const auto& tag : tags)
    if (tag) tag->Write(stream);
  stream.WriteTagHeader(TagCode::End, 0, nullptr);
}

// The header holds the file length, so it is reserved first and written
// over the reservation once every tag is in the stream.
void WriteMovieFile(SWFStream& stream, const SWFMovieFile& movie) {
  const uint32_t start = stream.Completed();
  SWFHeader header = movie.Header;
  const uint32_t headerSize = HeaderSize(header);
  for (uint32_t i = 0; i < headerSize; ++i) stream.WriteU8(0);
  WriteTags(stream, movie.Tags);
  header.FileLength = stream.TotalLength() - start;
  WriteHeader(stream.MutableData() + start, header);
}

bool SameTags(const SWFTags& a, const SWFTags& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x->Equals(*y); });
}

bool SameMovie(const SWFMovieFile& a, const SWFMovieFile& b) {
  SWFHeader x = a.Header, y = b.Header;
  x.FileLength = y.FileLength = 0;
  x.Signature = y.Signature = 'F';
  return x == y && SameTags(a.Tags, b.Tags);
}

void SWFDefineSprite::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  body.WriteU16(FrameCount);
  WriteTags(body, ControlTags);
  WriteTagBody(stream, TagCode::DefineSprite, body);
}

bool SWFDefineSprite::Equals(const SWFTag& other) const {
  const auto* sprite = dynamic_cast<const SWFDefineSprite*>(&other);
  return sprite != nullptr && id_ == sprite->id_ &&
         FrameCount == sprite->FrameCount &&
         SameTags(ControlTags, sprite->ControlTags);
}

}  // namespace swfgen
