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
