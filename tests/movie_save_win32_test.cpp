// Saving on Windows, where the portable save tests leave off: targets that
// cannot be replaced keep their bytes and leave no temporary behind, and a
// Shift-JIS path whose trail byte is a backslash stays one folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

// 表 (0x95 0x5C): its second byte is the backslash.
constexpr const char* kHyou = "\x95\x5C";
// A 2000 x 1000 header, a ShowFrame and the End tag.
constexpr size_t kOneFrameBytes = 25;

class WindowsSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    folder = scratch.path() + "\\";
  }
  void TearDown() override {
    // Read-only files would stay behind the scratch folder's removal.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(scratch.path())) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  // Names in folder (an ANSI path ending in a backslash), through the ANSI
  // calls, so that Shift-JIS names come back as bytes.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

  static void Write(const std::string& path, const Bytes& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
    CloseHandle(file);
  }

  static Bytes Read(const std::string& path) {
    Bytes bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    uint8_t chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) {
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    CloseHandle(file);
    return bytes;
  }

  static SaveResult SaveOneFrame(const std::string& path) {
    SWFMovie movie;
    movie.Add<SWFShowFrame>();
    return movie.Save(path.c_str(), 2000, 1000, 12);
  }

  testing::ScratchDir scratch;
  std::string folder;
};

TEST_F(WindowsSaveTest, ATargetThatCannotBeReplacedKeepsItsBytes) {
  const Bytes previous{1, 2, 3};
  const std::string target = folder + "movie.swf";

  Write(target, previous);
  ASSERT_NE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_NE(SaveOneFrame(target), SaveResult::Ok);
  EXPECT_EQ(Read(target), previous);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"movie.swf"});
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  // Held open by another program that lets nobody delete or rename it.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SaveOneFrame(target), SaveResult::WriteFailed);
  CloseHandle(held);
  EXPECT_EQ(Read(target), previous);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"movie.swf"});

  EXPECT_EQ(SaveOneFrame(target), SaveResult::Ok);  // free again
  EXPECT_EQ(Read(target).size(), kOneFrameBytes);
}

// The notes library gives paths in the ANSI code page: they are used as
// they are, a trail byte 0x5C inside a name included.
TEST_F(WindowsSaveTest, ShiftJisPathsAreAnsiPaths) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese ANSI code page";
  const std::string sub = folder + kHyou + "\\";
  ASSERT_NE(CreateDirectoryA(sub.c_str(), nullptr), 0);
  const std::string file = std::string(kHyou) + ".swf";
  for (const std::string& target : {sub + file, folder + file}) {
    EXPECT_EQ(SaveOneFrame(target), SaveResult::Ok);
    EXPECT_EQ(Read(target).size(), kOneFrameBytes);
  }
  EXPECT_EQ(Entries(sub), std::vector<std::string>{file});
  std::vector<std::string> entries = Entries(folder);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{kHyou, file}));
}

}  // namespace
}  // namespace swfgen
