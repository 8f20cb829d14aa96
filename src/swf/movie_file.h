// A whole movie file as the model holds it: the header and the tags of the
// main timeline. ReadMovieFile takes an uncompressed movie apart into it
// and WriteMovieFile writes it back: for every movie swfgen writes,
// WriteMovieFile(ReadMovieFile(bytes)) is the bytes again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "swf/reader.h"
#include "swf/records.h"
#include "swf/sprite.h"
#include "swf/stream.h"

namespace swfgen {

// The 21 or more bytes in front of the tags. Signature is the first letter
// of FWS or CWS; the movie after FileLength is the uncompressed one either
// way. FrameRate is 8.8 fixed point.
struct SWFHeader {
  char Signature = 'F';
  uint8_t Version = 4;
  uint32_t FileLength = 0;
  SWFRect FrameSize;
  uint16_t FrameRate = 12 << 8;
  uint16_t FrameCount = 0;
  bool operator==(const SWFHeader&) const = default;
};

struct SWFMovieFile {
  SWFHeader Header;
  SWFTags Tags;  // End left out
};

// Where a tag stands: its frame (1-based), and the sprite it is in, for
// the messages of those who read the tags.
struct TagPlace {
  uint32_t frame = 1;      // of the main timeline
  CharacterId sprite = 0;  // 0: the main timeline
  uint32_t spriteFrame = 1;
  // "frame 3", or "frame 2 of sprite 5 (placed in frame 3)".
  std::string Name() const;
};

// Where each tag read begins (its RECORDHEADER), for the messages of those
// who use the tags.
using SWFTagOffsets = std::unordered_map<const SWFTag*, uint64_t>;

struct SWFReadOptions {
  // What reading may keep in memory; none: no bound.
  ReadBudget* budget = nullptr;
  // Receives each kept tag's offset, sprites' tags included; none: not
  // kept.
  SWFTagOffsets* offsets = nullptr;
  // Sees each tag as it is read, in file order (a sprite's tags before the
  // DefineSprite that holds them), with the offset of its RECORDHEADER;
  // true when it has taken what it needs of the tag, which is then not
  // kept (and what it took of the budget is given back). A reader of a
  // long timeline keeps its control tags so, not as tags.
  std::function<bool(const SWFTag& tag, uint64_t offset, const TagPlace& where)>
      consume;
};

// The body of the tag whose RECORDHEADER begins at offset of movie (the
// uncompressed movie), and its code: for a tag seen once and read again.
SWFReader TagBodyAt(std::span<const uint8_t> movie, size_t offset,
                    uint16_t& code);

// The header alone of bytes, the uncompressed movie or as much of its
// start as holds the header; throws an SWFReadError when they do not.
SWFHeader ReadHeader(std::span<const uint8_t> bytes);

// bytes: the uncompressed movie, its 8-byte prefix included. Throws an
// SWFReadError for bytes that are not a sound movie: the message names the
// byte, and the tag and frame it belongs to.
SWFMovieFile ReadMovieFile(std::span<const uint8_t> bytes,
                           const SWFReadOptions& options = {});

// An uncompressed movie: the header (FWS, FileLength counted, the frame
// RECT in 16-bit fields while they fit), the tags and End.
void WriteMovieFile(SWFStream& stream, const SWFMovieFile& movie);

// The header over the first HeaderSize(header) bytes of destination, which
// the tags follow.
void WriteHeader(uint8_t* destination, const SWFHeader& header);
uint32_t HeaderSize(const SWFHeader& header);
// The tags, then End.
void WriteTags(SWFStream& stream, const SWFTags& tags);

// The same tags with the same fields; headers apart from FileLength.
bool SameMovie(const SWFMovieFile& a, const SWFMovieFile& b);

}  // namespace swfgen
