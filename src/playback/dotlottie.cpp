/*
 * Packs a Lottie animation and its manifest into a zip archive held in one string. WriteDotLottie
 * turns the id into a usable file name, writes the manifest around it and hands both files to
 * Archive. Archive deflates each file and appends it behind a local header, noting its sizes,
 * checksum and position in an Entry. The central directory and the end record are then written
 * from those notes, so they must come after the last file.
 */
#include "playback/dotlottie.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

void U16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04, the "PK" mark of a local
// header.
void U32(std::string& out, uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

// Raw deflate (no zlib header), as a zip entry of method 8 holds it.
std::string Deflated(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  // deflateBound gives the worst case for this stream, so the single Z_FINISH call below has room
  // to end it.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // The stream's memory is released before the result is tested, so the throw below does not leak
  // it.
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::bad_alloc();
  return out;
}

// What the central directory repeats of a file already written. offset is where its local header
// starts, and crc and size are of the data before deflating.
struct Entry {
  std::string name;
  uint32_t crc = 0, size = 0, packedSize = 0, offset = 0;
};

// The fields a local header and a central directory entry share, from
// "version needed" on: deflated, no time (1980-01-01 00:00).
void Common(std::string& out, const Entry& e) {
  U16(out, 20);  // version 2.0: deflate
  U16(out, 0);   // flags
  U16(out, 8);   // deflate
  U16(out, 0);   // time
  // The date packs years since 1980, the month and the day: 0 << 9 | 1 << 5 | 1 = 0x21.
  U16(out, 0x21);
  U32(out, e.crc);
  U32(out, e.packedSize);
  U32(out, e.size);
  U16(out, static_cast<uint32_t>(e.name.size()));
  U16(out, 0);  // extra field
}

std::string Archive(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  std::vector<Entry> entries;
  for (const auto& [name, data] : files) {
    Entry e{name,
            static_cast<uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uInt>(data.size()))),
            static_cast<uint32_t>(data.size()), 0,
            static_cast<uint32_t>(out.size())};
    // Deflated before the header is written, because the header states the packed size ahead of
    // the data.
    const std::string packed = Deflated(data);
    e.packedSize = static_cast<uint32_t>(packed.size());
    U32(out, 0x04034B50);
    Common(out, e);
    out += name;
    out += packed;
    entries.push_back(e);
  }
  const auto directory = static_cast<uint32_t>(out.size());
  for (const Entry& e : entries) {
    U32(out, 0x02014B50);
    U16(out, 20);  // made by: version 2.0
    Common(out, e);
    U16(out, 0);  // comment
    U16(out, 0);  // disk
    U16(out, 0);  // internal attributes
    U32(out, 0);  // external attributes
    U32(out, e.offset);
    out += e.name;
  }
  // Taken before the end record is appended, which is not part of the directory's size.
  const auto size = static_cast<uint32_t>(out.size()) - directory;
  U32(out, 0x06054B50);
  U16(out, 0);
  U16(out, 0);
  U16(out, static_cast<uint32_t>(entries.size()));
  U16(out, static_cast<uint32_t>(entries.size()));
  U32(out, size);
  U32(out, directory);
  U16(out, 0);
  return out;
}

}  // namespace

std::string WriteDotLottie(const std::string& json, const std::string& id,
                           bool loop) {
  // Sizes and offsets are 32-bit, and so is what zlib takes at once.
  if (json.size() > (uint64_t{1} << 32) - (uint64_t{1} << 20))
    ThrowRefused("the animation",
                 "its JSON passes the 4 GiB a dotLottie file holds");
  // Works byte by byte: an accented letter of two UTF-8 bytes becomes two underscores. What
  // remains needs no escaping in the manifest's JSON and holds no path separator. The manifest and
  // the entry's path must use this same name.
  std::string name;
  for (char c : id)
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_'
                ? c
                : '_';
  if (name.empty()) name = "animation";
  const std::string manifest =
      "{\"version\":\"1\",\"generator\":\"swfgen\",\"animations\":[{\"id\":"
      "\"" +
      name + "\",\"loop\":" + (loop ? "true" : "false") +
      ",\"autoplay\":true,\"speed\":1}]}";
  return Archive(
      {{"manifest.json", manifest}, {"animations/" + name + ".json", json}});
}

}  // namespace swfgen::playback
