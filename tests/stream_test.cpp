// SWFStream: bit packing, byte writers, tag headers, external blocks and the
// field-width helpers, checked against known byte strings.
#include "swf/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

using StreamCase = testing::WriteCase;

// Body of n bytes 0, 1, 2, ...
SWFStream Body(size_t n) {
  SWFStream body;
  for (size_t i = 0; i < n; ++i) body.WriteU8(static_cast<uint32_t>(i));
  return body;
}

// Appends the same 0, 1, 2, ... pattern that Body writes, so a row's expected bytes can be given
// as a header and a length. The header is taken by value, so the argument itself is left alone.
Bytes TagWithBody(Bytes header, size_t n) {
  for (size_t i = 0; i < n; ++i) header.push_back(static_cast<uint8_t>(i));
  return header;
}

class StreamBytesTest : public ::testing::TestWithParam<StreamCase> {};

// Each row runs on a fresh stream. The length can be compared with the same expected bytes because
// no row adds an external block, which TotalLength would count as well.
TEST_P(StreamBytesTest, WritesExpectedBytes) {
  SWFStream stream;
  GetParam().write(stream);
  EXPECT_EQ(stream.Bytes(), GetParam().expected);
  EXPECT_EQ(stream.TotalLength(), GetParam().expected.size());
}

const StreamCase kStreamCases[] = {
    {"SignedFieldAfterUnsigned",
     [](SWFStream& s) {
       // 5 in three bits is 101 and the low four bits of -1 are 1111. Together with one padding
       // zero that makes 1011 1110, or 0xBE.
       s.WriteBits(5, 3);
       s.WriteBits(static_cast<uint32_t>(-1), 4);
       s.Align();
     },
     {0xBE}},
    {"FreeLowBitsAreZero",
     [](SWFStream& s) {
       s.WriteBits(0b101, 3);
       s.WriteBits(0b11, 2);
       s.Align();
     },
     {0xB8}},
    {"ZeroWidthWritesNothing",
     [](SWFStream& s) {
       // A zero-width write must leave no pending bit behind, or the Align after it would put out
       // a padding byte.
       s.WriteBits(0xFFFFFFFF, 0);
       s.Align();
     },
     {}},
    {"AlignWhenAlignedDoesNothing",
     [](SWFStream& s) {
       s.WriteU8(7);
       s.Align();
       s.Align();
     },
     {0x07}},
    {"HighBitsAreDropped", [](SWFStream& s) { s.WriteBits(0x1FF, 8); }, {0xFF}},
    {"U16LittleEndian", [](SWFStream& s) { s.WriteU16(0x1234); }, {0x34, 0x12}},
    {"U32LittleEndian",
     [](SWFStream& s) { s.WriteU32(0x17); },
     {0x17, 0x00, 0x00, 0x00}},
    {"ThirtyTwoBitField",
     [](SWFStream& s) { s.WriteBits(0x89ABCDEF, 32); },
     {0x89, 0xAB, 0xCD, 0xEF}},
    {"ThirtyTwoBitFieldUnaligned",
     [](SWFStream& s) {
       // One set bit followed by 32 more gives 33 ones, so the field spans five bytes: four of
       // 0xFF and a last one holding a single bit, 0x80.
       s.WriteBits(1, 1);
       s.WriteBits(0xFFFFFFFF, 32);
       s.Align();
     },
     {0xFF, 0xFF, 0xFF, 0xFF, 0x80}},
    {"ByteWritersPackAcrossBoundaries",
     [](SWFStream& s) {
       // The nibble 0001 is followed by the bytes CD and AB, low byte first, each split across a
       // boundary: 1C DA B, then four padding zeros.
       s.WriteBits(1, 4);
       s.WriteU16(0xABCD);
       s.Align();
     },
     {0x1C, 0xDA, 0xB0}},
    {"StringTerminated",
     [](SWFStream& s) { s.WriteString("ab", true); },
     {0x61, 0x62, 0x00}},
    {"StringUnterminated",
     [](SWFStream& s) { s.WriteString("ab", false); },
     {0x61, 0x62}},
    {"EmptyStringTerminated",
     [](SWFStream& s) { s.WriteString("", true); },
     {0x00}},
    {"StringKeepsDoubleByteCharacters",
     [](SWFStream& s) { s.WriteString("\x82\xa0", false); },
     {0x82, 0xA0}},
    {"EndTagHeader",
     [](SWFStream& s) { s.WriteTagHeader(TagCode::End, 0, nullptr); },
     {0x00, 0x00}},
    {"ShowFrameTagHeader",
     [](SWFStream& s) { s.WriteTagHeader(TagCode::ShowFrame, 0, nullptr); },
     {0x40, 0x00}},
    {"ShortTagHeaderWithBody",
     [](SWFStream& s) {
       // The header packs the tag code above a six-bit length, low byte first: 9 << 6 | 3 is
       // 0x0243, hence 43 02. The call also appends the body, whose bytes follow the header.
       SWFStream body = Body(3);
       s.WriteTagHeader(TagCode::SetBackgroundColor, 3, &body);
     },
     {0x43, 0x02, 0x00, 0x01, 0x02}},
    {"SixtyTwoBytesKeepShortForm",
     [](SWFStream& s) {
       // 62 is the longest body the six-bit length can state, since 63 there announces the long
       // form: 2 << 6 | 62 is 0x00BE.
       SWFStream body = Body(62);
       s.WriteTagHeader(TagCode::DefineShape, 62, &body);
     },
     TagWithBody({0xBE, 0x00}, 62)},
    {"SixtyThreeBytesUseLongForm",
     [](SWFStream& s) {
       // The length field holds the marker 63, giving 0x00BF, and the real length follows as a
       // 32-bit number even though it is 63 too.
       SWFStream body = Body(63);
       s.WriteTagHeader(TagCode::DefineShape, 63, &body);
     },
     TagWithBody({0xBF, 0x00, 0x3F, 0x00, 0x00, 0x00}, 63)},
    {"AppendCopiesOnlyCompletedBytes",
     [](SWFStream& s) {
       SWFStream source;
       source.WriteU8(0xAA);
       // This bit is still pending when the source is appended, as Align is not called; only the
       // completed 0xAA may reach the target.
       source.WriteBits(1, 1);
       s.AppendStream(source);
     },
     {0xAA}},
    {"AppendIntoUnalignedTargetIsBitExact",
     [](SWFStream& s) {
       SWFStream source;
       source.WriteU8(0xFF);
       source.WriteU8(0x00);
       // Four pending zeros shift every appended byte by half a byte: 0 FF 00 0 is read as 0F F0
       // 00.
       s.WriteBits(0, 4);
       s.AppendStream(source);
       s.Align();
     },
     {0x0F, 0xF0, 0x00}},
};

// The row name becomes part of the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(ByteExamples, StreamBytesTest,
                         ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return info.param.name; });

TEST(StreamTest, PartialByteIsNotCountedUntilAligned) {
  SWFStream stream;
  EXPECT_EQ(stream.TotalLength(), 0u);
  stream.WriteBits(1, 1);
  EXPECT_EQ(stream.TotalLength(), 0u);
  EXPECT_FALSE(stream.IsAligned());
  stream.Align();
  EXPECT_EQ(stream.TotalLength(), 1u);
  EXPECT_EQ(stream.Bytes(), Bytes{0x80});
}

// Every width 1..32 at every bit offset 0..7 must give the same bits as a
// one-bit-at-a-time reference.
TEST(StreamTest, WriteBitsMatchesBitByBitReference) {
  // The top bit is set, so for every width below 32 there are set bits above the field, and a
  // writer that failed to mask them would differ from the reference.
  const uint32_t value = 0xDEADBEEF;
  for (unsigned offset = 0; offset < 8; ++offset) {
    for (unsigned n = 1; n <= 32; ++n) {
      SWFStream fast;
      SWFStream reference;
      fast.WriteBits(0x55, offset);
      reference.WriteBits(0x55, offset);
      fast.WriteBits(value, n);
      // Counts down from n - 1 to 0 without wrapping the unsigned index. The value is passed
      // shifted but unmasked, relying on a width of 1 to keep the lowest bit only.
      for (unsigned bit = n; bit-- > 0;) reference.WriteBits(value >> bit, 1);
      fast.Align();
      reference.Align();
      EXPECT_EQ(fast.Bytes(), reference.Bytes())
          << "offset " << offset << " width " << n;
    }
  }
}

TEST(StreamTest, GrowsPastInitialReservation) {
  SWFStream stream;
  for (uint32_t i = 0; i < 5000; ++i) stream.WriteU8(i);
  ASSERT_EQ(stream.TotalLength(), 5000u);
  // WriteU8 keeps the low byte of the counter, so the pattern repeats after 256. The length is
  // asserted first because this loop indexes the raw data.
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(stream.Data()[i], i & 0xFF);
}

// The buffer grows while a partial byte is pending, at each of the eight bit
// offsets, and an unaligned run of bytes is shifted in across the growth:
// every bit must come out as a one-bit-at-a-time reference writes it.
TEST(StreamTest, GrowthKeepsThePendingBits) {
  for (unsigned prefix = 1016; prefix <= 1024; ++prefix) {
    SWFStream fast;
    SWFStream reference;
    for (unsigned i = 0; i < prefix; ++i) {
      fast.WriteU8(i);
      reference.WriteU8(i);
    }
    const Bytes run = Body(40).Bytes();
    // Three bits are added per round and the run after them is whole bytes, so the runs start at
    // bit offsets 3, 6, 1, 4, 7, 2, 5, 0 and then repeat. The longest run is 33 bytes, within the
    // 40 prepared.
    for (unsigned k = 0; k < 12; ++k) {
      fast.WriteBits(0b101, 3);
      // The run begins with a zero byte; building the string from iterators keeps it, where a C
      // string would end there.
      fast.WriteString(std::string(run.begin(), run.begin() + k * 3), false);
      for (unsigned bit = 3; bit-- > 0;) reference.WriteBits(0b101 >> bit, 1);
      for (unsigned i = 0; i < k * 3; ++i) {
        for (unsigned bit = 8; bit-- > 0;)
          reference.WriteBits(run[i] >> bit, 1);
      }
    }
    fast.Align();
    reference.Align();
    ASSERT_EQ(fast.Bytes(), reference.Bytes()) << "prefix " << prefix;
  }
}

// A stream handed on by move keeps its bytes and its pending bits.
TEST(StreamTest, MovedStreamKeepsItsPartialByte) {
  SWFStream source;
  source.WriteU8(0xAB);
  source.WriteBits(0b11, 2);
  SWFStream moved(std::move(source));
  // The third bit must join the two moved ones: 111 and five zeros make 0xE0. Had the pending bits
  // been lost, the byte would be 0x80.
  moved.WriteBits(0b1, 1);
  moved.Align();
  EXPECT_EQ(moved.Bytes(), (Bytes{0xAB, 0xE0}));
}

TEST(StreamTest, AppendingAStreamToItselfDoublesIt) {
  SWFStream stream;
  stream.WriteU16(0x0201);
  // Source and target share one buffer, so the amount to copy has to be the length before the
  // append, and growing the buffer must not spoil the bytes being read.
  stream.AppendStream(stream);
  EXPECT_EQ(stream.Bytes(), (Bytes{0x01, 0x02, 0x01, 0x02}));
}

// Reads back what WriteToFile produced through a file of a scratch folder
// (tmpfile would put it in the drive's root on Windows).
Bytes WrittenBytes(SWFStream& stream, bool* ok = nullptr) {
  // The stream is not const because writing empties its block list. EXPECT with an early return
  // stands in for ASSERT, which cannot be used in a function that returns a value; in that case ok
  // is left untouched.
  const testing::ScratchDir dir;
  std::FILE* file = std::fopen(dir.File("stream.bin").c_str(), "w+b");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  const bool written = stream.WriteToFile(file);
  if (ok != nullptr) *ok = written;
  // C requires a reposition between writing and reading the same FILE; this also returns to the
  // first byte.
  std::rewind(file);
  Bytes bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

TEST(StreamTest, WriteToFileWritesCompletedBytesOnly) {
  SWFStream stream;
  stream.WriteU8(1);
  stream.WriteU8(2);
  // Three bits stay pending: they are left out of the file, yet the write still counts as
  // successful.
  stream.WriteBits(1, 3);
  bool ok = false;
  EXPECT_EQ(WrittenBytes(stream, &ok), (Bytes{1, 2}));
  EXPECT_TRUE(ok);
}

TEST(StreamTest, BlocksAreSplicedAtTheirPositions) {
  static const uint8_t first[] = {0xA1, 0xA2};
  static const uint8_t second[] = {0xB1};
  SWFStream stream;
  stream.AddBlock(first, sizeof first);
  stream.WriteU8(1);
  stream.AddBlock(second, sizeof second);
  stream.WriteU8(2);
  // Two own bytes and three block bytes: blocks count towards the length before they are written.
  EXPECT_EQ(stream.TotalLength(), 5u);
  EXPECT_EQ(WrittenBytes(stream), (Bytes{0xA1, 0xA2, 1, 0xB1, 2}));
  // The list is emptied: a second write carries only the own bytes.
  EXPECT_EQ(WrittenBytes(stream), (Bytes{1, 2}));
}

TEST(StreamTest, AppendMovesBlocksToTheTarget) {
  static const uint8_t block[] = {0xC1, 0xC2};
  SWFStream source;
  source.WriteU8(1);
  source.AddBlock(block, sizeof block);
  source.WriteU8(2);
  SWFStream target;
  target.WriteU8(0);
  target.AppendStream(source);
  // The source keeps its two own bytes and loses the block. In the target the block moves from
  // position 1 to 2, behind the byte already there.
  EXPECT_EQ(source.TotalLength(), 2u);
  EXPECT_EQ(target.TotalLength(), 5u);
  EXPECT_EQ(WrittenBytes(target), (Bytes{0, 1, 0xC1, 0xC2, 2}));
}

TEST(StreamTest, WriteToFileReportsFailedWrites) {
  const testing::ScratchDir dir;
  const std::string path = dir.File("read-only.bin");
  // Creates the file, since opening with "rb" needs an existing one. The read-only mode of the
  // second handle is what makes the write fail.
  std::fclose(std::fopen(path.c_str(), "wb"));
  std::FILE* readOnly = std::fopen(path.c_str(), "rb");
  ASSERT_NE(readOnly, nullptr);
  SWFStream stream;
  stream.WriteU8(1);
  EXPECT_FALSE(stream.WriteToFile(readOnly));
  std::fclose(readOnly);
}

struct BitsNeededCase {
  uint32_t value;
  uint16_t extra;
  unsigned expected;
};

// The result is the bit length of value plus extra, such as a sign bit: 1440 lies between 1024 and
// 2047 and takes 11 bits, plus 1 is 12. Zero has length 0, so without extra bits it needs none.
TEST(FieldWidthTest, BitsNeeded) {
  const BitsNeededCase cases[] = {
      {0, 1, 1}, {1, 0, 1},    {255, 1, 9},   {256, 0, 9}, {4, 1, 4},
      {1, 1, 2}, {256, 1, 10}, {1440, 1, 12}, {0, 0, 0},   {0x7FFFFFFF, 1, 32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BitsNeeded(c.value, c.extra), c.expected)
        << c.value << " + " << c.extra;
  }
}

TEST(FieldWidthTest, MaxAbs4) {
  EXPECT_EQ(MaxAbs4(3, -7, 5, 0), 7u);
  EXPECT_EQ(MaxAbs4(0, 0, 0, 0), 0u);
  EXPECT_EQ(MaxAbs4(-240, -240, 1440, 480), 1440u);
  // The magnitude of INT32_MIN does not fit in an int32_t, so the result has to be unsigned.
  EXPECT_EQ(MaxAbs4(INT32_MIN, 1, 2, 3), 0x80000000u);
}

}  // namespace
}  // namespace swfgen
