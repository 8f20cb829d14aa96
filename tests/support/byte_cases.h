// Tables of byte examples that drive both the writer and the reader of a
// record or a tag: written, the record gives the bytes; read, the bytes
// give the record again. For the gtest suites.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "support/bytes.h"
#include "swf/movie_file.h"
#include "swf/reader.h"
#include "swf/stream.h"

namespace swfgen::testing {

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

}  // namespace swfgen::testing
