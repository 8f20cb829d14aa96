// Shared setting for the builder tests: the scripted rasteriser installed, the
// id counter at 0, and a scratch folder for the movies written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_rasteriser.h"
#include "support/swf_reader.h"
#include "swf/movie.h"
#include "swf/stream.h"
#include "swf/tag.h"

namespace swfgen::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "swfgen-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The advance at the 1024 em of every scripted character in the examples.
constexpr int32_t kExampleAdvance = 1366;

class FakeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCharacterIds();
    fake.defaultAbc = ABC{0, static_cast<uint32_t>(kExampleAdvance), 0};
    fake.Install();
  }
  void TearDown() override {
    EXPECT_EQ(fake.liveDCs, 0) << "device context left behind";
    EXPECT_EQ(fake.liveFonts, 0) << "font left behind";
    ResetCharacterIds();
  }

  // Reads a movie written by a builder.
  ReadMovie ReadBack(const std::string& path) {
    ReadMovie movie = ReadSwfFile(path);
    EXPECT_TRUE(movie.ok()) << movie.ErrorText();
    return movie;
  }

  // The three release calls, in their order, end the call log.
  void ExpectReleasedLast() {
    ASSERT_GE(fake.calls.size(), 3u);
    const auto n = fake.calls.size();
    EXPECT_EQ(fake.calls[n - 3].rfind("SelectObject(dc", 0), 0u);
    EXPECT_EQ(fake.calls[n - 2].rfind("DeleteObject(font", 0), 0u);
    EXPECT_EQ(fake.calls[n - 1].rfind("DeleteDC(dc", 0), 0u);
  }

  FakeRasteriser fake;
  ScratchDir dir;
};

// A movie built in a test, serialised as Save would write it.
inline ReadMovie ReadBackMovie(const SWFMovie& movie, int32_t width = 2000,
                               int32_t height = 2000) {
  SWFStream stream;
  movie.WriteMovie(stream, width, height, 12);
  return ReadSwf(stream.Bytes());
}

}  // namespace swfgen::testing
