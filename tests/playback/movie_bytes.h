// Movies as bytes for the exporter's tests: tags from hex text, framed by
// a header whose length field is filled in, compressed when asked.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace swfgen::playback::testing {

using Bytes = std::vector<uint8_t>;

// "8C 00 01" or "8C0001".
inline Bytes Hex(const std::string& text) {
  Bytes bytes;
  unsigned value = 0;
  int consumed = 0;
  for (const char* p = text.c_str();
       std::sscanf(p, " %2x%n", &value, &consumed) == 1; p += consumed)
    bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// A tag with its header (short or long form) around body.
inline Bytes Tag(uint16_t code, const Bytes& body) {
  Bytes tag;
  if (body.size() < 63) {
    const uint16_t header = static_cast<uint16_t>(code << 6 | body.size());
    tag = {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8)};
  } else {
    const uint16_t header = static_cast<uint16_t>(code << 6 | 63);
    const uint32_t n = static_cast<uint32_t>(body.size());
    tag = {static_cast<uint8_t>(header),  static_cast<uint8_t>(header >> 8),
           static_cast<uint8_t>(n),       static_cast<uint8_t>(n >> 8),
           static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  }
  tag.insert(tag.end(), body.begin(), body.end());
  return tag;
}

inline Bytes Tag(uint16_t code, const std::string& hex) {
  return Tag(code, Hex(hex));
}

inline const Bytes kShowFrame = Hex("40 00");

// An FWS movie of 2000 x 1000 twips at 12 fps of version `version`, its
// frame count the number of ShowFrames, the tags and End.
inline Bytes Movie(std::initializer_list<Bytes> tags, uint8_t version = 4) {
  Bytes movie =
      Hex("46 57 53 00 00 00 00 00 80 00 00 3E 80 00 00 1F 40 00 0C 00 00");
  movie[3] = version;
  uint16_t frames = 0;
  for (const Bytes& tag : tags) {
    if (tag == kShowFrame) ++frames;
    movie.insert(movie.end(), tag.begin(), tag.end());
  }
  movie.push_back(0);
  movie.push_back(0);
  movie[19] = static_cast<uint8_t>(frames);
  movie[20] = static_cast<uint8_t>(frames >> 8);
  const uint32_t n = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<uint8_t>(n >> 8 * i);
  return movie;
}

// The same movie as CWS: all after the first 8 bytes deflated.
inline Bytes Compressed(const Bytes& movie) {
  uLongf size = compressBound(static_cast<uLong>(movie.size()));
  Bytes out(8 + size);
  std::copy(movie.begin(), movie.begin() + 8, out.begin());
  out[0] = 'C';
  compress(out.data() + 8, &size, movie.data() + 8,
           static_cast<uLong>(movie.size() - 8));
  out.resize(8 + size);
  return out;
}

}  // namespace swfgen::playback::testing
