// SWFMovie: whole movies against known bytes, frame counting, the
// movie's character ids, the header's frame RECT, and saving that never leaves
// a broken or half-written file behind.
#include "swf/movie.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/read_back.h"
#include "swf/display_list.h"
#include "swf/font_tags.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::FileBytes;
using testing::WriteFileBytes;

// A defining tag that writes its id as a one-byte-id tag, so the order of
// tags and ids can be read from the output.
class IdTag final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override {
    SWFStream body;
    body.WriteU16(id_);
    stream.WriteTagHeader(TagCode::DefineShape, body.TotalLength(), &body);
  }
  TagCode Code() const override { return TagCode::DefineShape; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const IdTag&) const = default;
};

const Bytes kEmptyMovie = {0x46, 0x57, 0x53, 0x04, 0x17, 0x00, 0x00, 0x00,
                           0x80, 0x00, 0x00, 0x3E, 0x80, 0x00, 0x00, 0x1F,
                           0x40, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00};
const Bytes kOneFrameMovie = {0x46, 0x57, 0x53, 0x04, 0x19, 0x00, 0x00,
                              0x00, 0x80, 0x00, 0x00, 0x3E, 0x80, 0x00,
                              0x00, 0x1F, 0x40, 0x00, 0x0C, 0x01, 0x00,
                              0x40, 0x00, 0x00, 0x00};

Bytes MovieBytes(const SWFMovie& movie, int32_t width = 2000,
                 int32_t height = 1000) {
  SWFStream stream;
  movie.WriteMovie(stream, width, height, 12);
  return stream.Bytes();
}

class MovieTest : public ::testing::Test {};

// The bytes of one IdTag numbered id, as the movie writes it.
Bytes IdTagBytes(uint16_t id) {
  return {0x82, 0x00, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
}

TEST_F(MovieTest, WholeMoviesMatchKnownBytes) {
  SWFMovie empty;
  EXPECT_EQ(MovieBytes(empty), kEmptyMovie);
  SWFMovie oneFrame;
  oneFrame.Add<SWFShowFrame>();
  EXPECT_EQ(MovieBytes(oneFrame), kOneFrameMovie);
}

TEST_F(MovieTest, OnlyShowFramesCountAsFrames) {
  SWFMovie movie;
  EXPECT_EQ(movie.AddTag(std::make_unique<SWFRemoveObject2>(1)), 1u);
  EXPECT_EQ(movie.AddTag(std::make_unique<SWFShowFrame>()), 2u);
  EXPECT_EQ(movie.AddTag(std::make_unique<SWFRemoveObject2>(2)), 3u);
  EXPECT_EQ(movie.FrameCount(), 1u);
  EXPECT_EQ(movie.TagCount(), 3u);
  EXPECT_EQ(MovieBytes(movie)[19], 1);
}

TEST_F(MovieTest, NullTagIsIgnored) {
  SWFMovie movie;
  EXPECT_EQ(movie.AddTag(nullptr), 0u);
  movie.Add<SWFShowFrame>();
  EXPECT_EQ(MovieBytes(movie), kOneFrameMovie);
}

// Ids follow Define, tags follow insertion; neither is re-sorted.
TEST_F(MovieTest, TagsAreWrittenInInsertionOrderEndLast) {
  SWFMovie movie;
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 1);
  EXPECT_EQ(movie.ReserveIds(2), 2);
  movie.DefineAs(std::make_unique<IdTag>(), 3);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 2);
  const Bytes bytes = MovieBytes(movie);
  const Bytes tags(bytes.begin() + 21, bytes.end());
  Bytes expected;
  for (uint16_t id : {1, 3, 2}) {
    const Bytes tag = IdTagBytes(id);
    expected.insert(expected.end(), tag.begin(), tag.end());
  }
  expected.insert(expected.end(), {0x00, 0x00});
  EXPECT_EQ(tags, expected);
}

// Each movie numbers from 1, however many were written before, and writing
// it changes none of its ids.
TEST_F(MovieTest, EveryMovieNumbersItsOwnCharacters) {
  SWFMovie first;
  first.Define(std::make_unique<IdTag>());
  MovieBytes(first);
  SWFMovie movie;
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 1);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 2);
  EXPECT_EQ(MovieBytes(movie), MovieBytes(movie));
}

// Ids set aside are handed out in order, passing over those given with
// DefineAs; past 65535 there are none to set aside or hand out.
TEST_F(MovieTest, IdsSetAsideAndGiven) {
  SWFMovie movie;
  EXPECT_EQ(movie.ReserveIds(3), 1);
  movie.DefineAs(std::make_unique<IdTag>(), 2);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 1);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 3);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 4);
  EXPECT_EQ(movie.ReserveIds(65531), 5);  // 5 to 65535
  EXPECT_FALSE(movie.ReserveIds(1).has_value());
  EXPECT_FALSE(movie.ReserveIds(0).has_value());

  SWFMovie full;
  EXPECT_FALSE(full.ReserveIds(65536).has_value());
  EXPECT_EQ(full.ReserveIds(65535), 1);
}

// A movie that numbers on after another's ids starts after them, unless
// what it sets aside first would run past 65535 there: then it numbers
// from 1.
TEST_F(MovieTest, IdsNumberOnAfterAnUnsavedMovie) {
  SWFMovie after3(3);
  EXPECT_EQ(after3.LastDefinedId(), 3);
  EXPECT_EQ(after3.ReserveIds(3), 4);
  EXPECT_EQ(after3.Define(std::make_unique<IdTag>()), 4);
  EXPECT_EQ(after3.LastDefinedId(), 4);

  SWFMovie nearTheEnd(65533);
  EXPECT_EQ(nearTheEnd.ReserveIds(2), 65534);
  SWFMovie pastTheEnd(65533);
  EXPECT_EQ(pastTheEnd.ReserveIds(3), 1);
  EXPECT_EQ(pastTheEnd.Define(std::make_unique<IdTag>()), 1);
  SWFMovie atTheEnd(65535);
  EXPECT_EQ(atTheEnd.ReserveIds(1), 1);
}

// A movie with more characters than ids has an id twice or none: it is
// written as it stands, but never saved.
TEST_F(MovieTest, CharacterIdsEndAt65535) {
  SWFMovie movie;
  for (int i = 0; i < 65535; ++i) movie.Define(std::make_unique<IdTag>());
  EXPECT_EQ(dynamic_cast<const IdTag&>(*movie.Tags().back()).GetId(), 65535);
  EXPECT_EQ(movie.Define(std::make_unique<IdTag>()), 0);
  testing::ScratchDir scratch;
  const std::string path = scratch.File("movie.swf");
  EXPECT_EQ(movie.Save(path.c_str(), 2000, 1000, 12), SaveResult::WriteFailed);
  EXPECT_FALSE(fs::exists(path));
}

// The RECT keeps 16-bit fields while the frame size fits them and widens
// only beyond; the rest of the header moves with it.
TEST_F(MovieTest, FrameRectWidensOnlyForLargeFrames) {
  struct Case {
    int32_t width;
    int32_t height;
    unsigned nbits;
    uint32_t headerSize;
  };
  const Case cases[] = {
      {2000, 1000, 16, 21},
      {32767, 32767, 16, 21},
      {0, 0, 16, 21},
      {32768, 100, 17, 22},
      {100, 65535, 17, 22},
      {1 << 20, 1, 22, 24},
      {(1 << 30) - 1, 5, 31, 29},
      // Two's complement 16-bit fields hold -32768 itself.
      {-32768, -32768, 16, 21},
      {-32769, 0, 17, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    SWFMovie movie;
    movie.Add<SWFShowFrame>();
    EXPECT_TRUE(SWFMovie::FrameSizeFits(c.width, c.height));
    ASSERT_EQ(SWFMovie::HeaderSize(c.width, c.height), c.headerSize);
    const Bytes bytes = MovieBytes(movie, c.width, c.height);
    ASSERT_EQ(bytes.size(), c.headerSize + 4);
    const testing::ReadMovie read = testing::ReadSwf(bytes);
    ASSERT_TRUE(read.ok()) << read.ErrorText();
    EXPECT_EQ(bytes[8] >> 3, c.nbits);  // the frame RECT's Nbits
    EXPECT_EQ(read.Header().FrameSize, (SWFRect{0, c.width, 0, c.height}));
    const uint32_t length =
        bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
    EXPECT_EQ(length, bytes.size());
    // Frame rate, frame count and the first tag follow the RECT.
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()),
              (Bytes{0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00}));
  }
}

TEST_F(MovieTest, FrameSizeFitsOnlyWhatA31BitFieldHolds) {
  EXPECT_TRUE(SWFMovie::FrameSizeFits((1 << 30) - 1, (1 << 30) - 1));
  EXPECT_FALSE(SWFMovie::FrameSizeFits(1 << 30, 0));
  EXPECT_FALSE(SWFMovie::FrameSizeFits(0, INT32_MAX));
  EXPECT_FALSE(SWFMovie::FrameSizeFits(INT32_MIN, 0));
}

// Saving: every test works in a fresh folder of its own.
class SaveTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    ASSERT_FALSE(scratch.path().empty());
    folder = scratch.path();
    target = (folder / "movie.swf").string();
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static void AddFrames(SWFMovie& movie, int count) {
    for (int i = 0; i < count; ++i) movie.Add<SWFShowFrame>();
  }

  testing::ScratchDir scratch;
  fs::path folder;
  std::string target;
};

TEST_F(SaveTest, SavedFileHoldsTheMovieAndItsLength) {
  SWFMovie movie;
  AddFrames(movie, 1);
  ASSERT_EQ(movie.Save(target.c_str(), 2000, 1000, 12), SaveResult::Ok);
  EXPECT_EQ(FileBytes(target), kOneFrameMovie);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
}

TEST_F(SaveTest, FileLengthFieldEqualsFileSize) {
  SWFMovie movie;
  AddFrames(movie, 40);  // a body past the short tag-header range
  movie.Add<SWFSetBackgroundColor>(SWFRGB{1, 2, 3});
  ASSERT_EQ(movie.Save(target.c_str(), 40000, 1000, 12), SaveResult::Ok);
  const Bytes bytes = FileBytes(target);
  const uint32_t length =
      bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  EXPECT_EQ(length, fs::file_size(target));
}

TEST_F(SaveTest, SuccessfulSaveReplacesTheOldFile) {
  WriteFileBytes(target, Bytes(100, 0xEE));
  SWFMovie movie;
  ASSERT_EQ(movie.Save(target.c_str(), 2000, 1000, 12), SaveResult::Ok);
  EXPECT_EQ(FileBytes(target), kEmptyMovie);
}

#ifndef _WIN32
// A new file gets the mode an ordinary create would give it.
TEST_F(SaveTest, NewFileHasTheUsualPermissions) {
  const mode_t previous = umask(022);
  SWFMovie movie;
  const SaveResult result = movie.Save(target.c_str(), 2000, 1000, 12);
  umask(previous);
  ASSERT_EQ(result, SaveResult::Ok);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}
#endif

TEST_F(SaveTest, UnopenablePathsWriteNothingAndKeepTheIds) {
  WriteFileBytes(folder / "plain", Bytes{1, 2, 3});
  const fs::path paths[] = {folder / "missing" / "movie.swf",
                            folder / "plain" / "movie.swf", folder, ""};
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path);
    SWFMovie movie;
    const IdTag& tag = dynamic_cast<const IdTag&>(
        *movie.Tags()[movie.Define(std::make_unique<IdTag>()) - 1]);
    AddFrames(movie, 1);
    EXPECT_EQ(movie.Save(path.string().c_str(), 2000, 1000, 12),
              SaveResult::OpenFailed);
    EXPECT_EQ(tag.GetId(), 1);
  }
  EXPECT_EQ(FileBytes(folder / "plain"), (Bytes{1, 2, 3}));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"plain"});
}

// What no movie file can hold is refused before the target is touched.
TEST_F(SaveTest, UnwritableMoviesLeaveTheOldFile) {
  struct Case {
    const char* what;
    int32_t width;
    int fontGlyphs;  // a font of that many empty (2-byte) glyphs, 0: none
  };
  const Case cases[] = {
      {"frame too wide for a RECT field", 1 << 30, 0},
      // The last offset, 2N + 2(N - 1), reaches 65536.
      {"font whose glyph offsets wrap", 2000, 16385},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(target, Bytes{7, 7});
    SWFMovie movie;
    if (c.fontGlyphs > 0) {
      auto& font = movie.Add<SWFDefineFont>();
      for (int i = 0; i < c.fontGlyphs; ++i) font.AddGlyph(SWFShape{});
      ASSERT_FALSE(font.OffsetsFit());
    }
    EXPECT_EQ(movie.Save(target.c_str(), c.width, 10, 12),
              SaveResult::WriteFailed);
    EXPECT_EQ(FileBytes(target), (Bytes{7, 7}));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
  }
}

#ifndef _WIN32
// A full disk, simulated by a file-size limit in a child process: the write
// or the flush fails, and the save must say so and leave the old movie.
TEST_F(SaveTest, FullDiskLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* what;
    int frames;
  };
  // A small movie fails in the final flush, a large one already in fwrite.
  const Case cases[] = {{"flush", 200}, {"write", 20000}};
  const Bytes previous(64, 0xAB);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(target, previous);
    SWFMovie movie;
    AddFrames(movie, c.frames);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{128, 128};
      setrlimit(RLIMIT_FSIZE, &limit);
      const SaveResult result = movie.Save(target.c_str(), 2000, 1000, 12);
      _exit(static_cast<int>(result));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SaveResult::WriteFailed));
    EXPECT_EQ(FileBytes(target), previous);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
  }
}
#endif

}  // namespace
}  // namespace swfgen
