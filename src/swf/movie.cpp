// SWFMovie: the tag list of one movie, the SWF header and the file writer.
#include "swf/movie.h"

#include <algorithm>
#include <cstring>

#include "io/atomic_file.h"
#include "swf/records.h"

namespace swfgen {

namespace {

// RECT's Nbits holds at most 31.
constexpr unsigned kMaxRectFieldBits = (1u << kRectNbitsWidth) - 1;

}  // namespace

uint32_t SWFMovie::AddTag(std::unique_ptr<SWFTag> tag) {
  if (!tag) return TagCount();
  if (tag->IsShowFrame()) ++frameCount_;
  if (tag->CanRefuseWrite()) refusable_.push_back(tag.get());
  tags_.push_back(std::move(tag));
  return TagCount();
}

bool SWFMovie::IsGivenId(uint32_t id) const {
  return std::find(givenIds_.begin(), givenIds_.end(), id) != givenIds_.end();
}

uint16_t SWFMovie::Define(std::unique_ptr<SWFCharacter> character) {
  if (!character) return 0;
  while (IsGivenId(nextId_)) ++nextId_;
  uint16_t id = 0;
  if (nextId_ <= kMaxCharacterId) {
    id = static_cast<uint16_t>(nextId_++);
    setAsideEnd_ = std::max(setAsideEnd_, nextId_);
  } else {
    idsRanOut_ = true;
  }
  character->SetId(id);
  AddTag(std::move(character));
  return id;
}

std::optional<uint16_t> SWFMovie::ReserveIds(int64_t n) {
  if (n > kMaxCharacterId + 1 - setAsideEnd_ && setAsideEnd_ == firstId_ &&
      givenIds_.empty()) {
    nextId_ = setAsideEnd_ = firstId_ = 1;
  }
  if (n <= 0 || n > kMaxCharacterId + 1 - setAsideEnd_) return std::nullopt;
  const auto first = static_cast<uint16_t>(setAsideEnd_);
  setAsideEnd_ += static_cast<uint32_t>(n);
  return first;
}

void SWFMovie::DefineAs(std::unique_ptr<SWFCharacter> character,
                        CharacterId id) {
  if (!character) return;
  character->SetId(id);
  givenIds_.push_back(id);
  AddTag(std::move(character));
}

bool SWFMovie::FrameSizeFits(int32_t width, int32_t height) {
  return BitsNeeded(MaxAbs4(0, width, 0, height), kSignBit) <=
         kMaxRectFieldBits;
}

SWFHeader SWFMovie::Header(int32_t width, int32_t height, int frameRate) const {
  SWFHeader header;
  header.Version = kVersion;
  header.FrameSize = {.Xmax = width, .Ymax = height};
  header.FrameRate = static_cast<uint16_t>(frameRate << 8);
  header.FrameCount = static_cast<uint16_t>(frameCount_);
  return header;
}

uint32_t SWFMovie::HeaderSize(int32_t width, int32_t height) {
  SWFHeader header;
  header.FrameSize = {.Xmax = width, .Ymax = height};
  return swfgen::HeaderSize(header);
}

bool SWFMovie::TagsCanWrite() const {
  return std::all_of(refusable_.begin(), refusable_.end(),
                     [](const SWFTag* tag) { return tag->CanWrite(); });
}

// A frame size no RECT can hold, a tag that cannot be written (a font
// whose glyph offsets would wrap) or a character without an id is refused
// before the target is touched: truncated header fields, a missing tag or
// an id twice would make a corrupt movie.
SaveResult SWFMovie::Save(const char* path, int32_t width, int32_t height,
                          int frameRate) {
  if (!FrameSizeFits(width, height) || idsRanOut_ || !TagsCanWrite()) {
    return SaveResult::WriteFailed;
  }
  AtomicFile file;
  if (!file.Open(path)) return SaveResult::OpenFailed;
  SWFStream stream;
  WriteMovie(stream, width, height, frameRate);
  if (!stream.WriteTo(file) || !file.Commit()) return SaveResult::WriteFailed;
  return SaveResult::Ok;
}

// The header holds the file length, so it is reserved first and written
// over the reservation once every tag is in the stream.
void SWFMovie::WriteMovie(SWFStream& stream, int32_t width, int32_t height,
                          int frameRate) const {
  const uint32_t start = stream.Completed();
  SWFHeader header = Header(width, height, frameRate);
  const uint32_t headerSize = swfgen::HeaderSize(header);
  for (uint32_t i = 0; i < headerSize; ++i) stream.WriteU8(0);
  WriteTags(stream, tags_);
  header.FileLength = stream.TotalLength() - start;
  WriteHeader(stream.MutableData() + start, header);
}

}  // namespace swfgen
