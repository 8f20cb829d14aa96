// Byte strings for tests: known bytes written as hex text, tags or records
// serialised on their own so they can be compared with them, and the bytes
// of whole files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "swf/movie_file.h"
#include "swf/reader.h"
#include "swf/stream.h"

namespace swfgen::testing {

// "8C 00 01" or "8C0001": two hex digits a byte, blanks between pairs
// optional.
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  unsigned value = 0;
  int consumed = 0;
  for (const char* p = text.c_str();
       std::sscanf(p, "%2x%n", &value, &consumed) == 1; p += consumed) {
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

// A whole tag, header included, as the movie would hold it.
template <class Tag>
std::vector<uint8_t> TagBytes(const Tag& tag) {
  SWFStream stream;
  tag.Write(stream);
  return stream.Bytes();
}

// A bit-packed record written alone and padded to a whole byte; widths are
// the field widths its tag would pass (glyph and advance bits for text).
template <class Record, class... Widths>
std::vector<uint8_t> RecordBytes(const Record& record, Widths... widths) {
  SWFStream stream;
  record.Write(stream, widths...);
  stream.Align();
  return stream.Bytes();
}

// One row of a table of byte examples: the name the test instance takes,
// what to write, and the bytes expected.
struct WriteCase {
  const char* name;
  std::function<void(SWFStream&)> write;
  std::vector<uint8_t> expected;
};

inline void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// One row of a table of byte examples that drives both the writer and the
// reader: the record, written, gives the bytes, and the bytes, read, give
// the record again.
struct ByteCase {
  const char* name;
  std::function<void(SWFStream&)> write;
  // True when the bytes read give the record, and nothing is left over.
  std::function<bool(const std::vector<uint8_t>&)> readsBack;
  std::vector<uint8_t> bytes;
};

inline void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

// A record with the functions that write and read it.
template <class Record, class Write, class Read>
ByteCase RecordRow(const char* name, Record record, Write write, Read read,
                   std::vector<uint8_t> bytes) {
  return {name, [=](SWFStream& s) { write(s, record); },
          [=](const std::vector<uint8_t>& b) {
            SWFReader reader(b, 0, b.size());
            return read(reader) == record && reader.AtEnd();
          },
          std::move(bytes)};
}

// A tag's bytes read back as the only tag of a movie.
inline SWFTags ReadTagBytes(const std::vector<uint8_t>& tag) {
  SWFMovieFile movie;
  SWFStream file;
  WriteMovieFile(file, movie);  // the header and End
  std::vector<uint8_t> bytes = file.Bytes();
  bytes.insert(bytes.end() - 2, tag.begin(), tag.end());
  return ReadMovieFile(bytes).Tags;
}

// The bytes of one tag read back give that tag.
inline bool ReadsBackAs(const std::vector<uint8_t>& bytes, const SWFTag& tag) {
  const SWFTags read = ReadTagBytes(bytes);
  return read.size() == 1 && read[0]->Equals(tag);
}

// A whole tag, written with its header, read back as the same tag.
template <class Tag>
ByteCase TagRow(const char* name, std::shared_ptr<const Tag> tag,
                std::vector<uint8_t> bytes) {
  return {name, [=](SWFStream& s) { tag->Write(s); },
          [=](const std::vector<uint8_t>& b) { return ReadsBackAs(b, *tag); },
          std::move(bytes)};
}
template <class Tag>
ByteCase TagRow(const char* name, Tag tag, std::vector<uint8_t> bytes) {
  return TagRow(name, std::make_shared<const Tag>(std::move(tag)),
                std::move(bytes));
}

// The test of a row: both directions.
inline void ExpectWrittenAndRead(const ByteCase& c) {
  SWFStream stream;
  c.write(stream);
  EXPECT_TRUE(stream.IsAligned());
  EXPECT_EQ(stream.Bytes(), c.bytes);
  EXPECT_TRUE(c.readsBack(c.bytes)) << "read back differs";
}

// The whole of a file; empty when it cannot be read. One read, not a
// character at a time: the kill test reads a large file five hundred times.
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()),
          static_cast<std::streamsize>(bytes.size()));
  bytes.resize(in ? bytes.size() : static_cast<size_t>(in.gcount()));
  return bytes;
}

// Makes bytes the whole of a file.
inline void WriteFileBytes(const std::filesystem::path& path,
                           const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace swfgen::testing
