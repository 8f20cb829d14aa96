// The file-URL service: which URLs become which local paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/file_url.h"

namespace swfgen {
namespace {

// The host's buffer for a local path, its NUL included.
constexpr uint32_t kBufferSize = 260;

struct UrlCase {
  std::string url;
  bool converts;
  std::string path;
};

TEST(FilePathToLocalURL, ConvertsFileUrlsAndPlainPathsOnly) {
  const UrlCase cases[] = {
      {"file:///tmp/a.swf", true, "/tmp/a.swf"},
      {"file://localhost/tmp/a.swf", true, "/tmp/a.swf"},
      {"FILE://LocalHost/tmp/a.swf", true, "/tmp/a.swf"},
      {"file:/tmp/a.swf", true, "/tmp/a.swf"},
      {"file:///tmp/a%20b%2Fc.swf", true, "/tmp/a b/c.swf"},
      {"file:///tmp/%e3%81%82.swf", true, "/tmp/\xe3\x81\x82.swf"},
      {"file:///tmp/a.swf?v=1#top", true, "/tmp/a.swf"},
      {"demo.swf", true, "demo.swf"},
      {"out dir/a%20b.swf", true, "out dir/a%20b.swf"},  // a path, not a URL
      {"/abs/\x83\x65.swf", true, "/abs/\x83\x65.swf"},  // Shift-JIS bytes
      {"", false, ""},
      {"http://example.com/a.swf", false, ""},
      {"ftp:///tmp/a.swf", false, ""},
      {"file://example.com/tmp/a.swf", false, ""},
      {"file://localhost", false, ""},
      {"file:relative.swf", false, ""},
      {"file:///tmp/a%00b.swf", false, ""},
      {"file:///tmp/a%2", false, ""},
      {"file:///tmp/a%zz.swf", false, ""},
  };
  for (const UrlCase& c : cases) {
    char buffer[kBufferSize];
    std::memset(buffer, 'x', sizeof(buffer));
    int ok = FilePathToLocalURL(c.url.c_str(), buffer, kBufferSize);
    EXPECT_EQ(ok != 0, c.converts) << c.url;
    if (ok) {
      EXPECT_EQ(std::string(buffer), c.path) << c.url;
    }
  }
}

TEST(FilePathToLocalURL, RefusesAPathThatDoesNotFitTheBuffer) {
  // 259 bytes and the NUL fill the 260-byte buffer exactly.
  std::string fits = "/" + std::string(258, 'a');
  std::string tooLong = fits + "a";
  char buffer[kBufferSize + 1];
  buffer[kBufferSize] = '!';
  EXPECT_NE(FilePathToLocalURL(fits.c_str(), buffer, kBufferSize), 0);
  EXPECT_EQ(std::string(buffer), fits);
  EXPECT_EQ(FilePathToLocalURL(tooLong.c_str(), buffer, kBufferSize), 0);
  EXPECT_EQ(
      FilePathToLocalURL(("file://" + tooLong).c_str(), buffer, kBufferSize),
      0);
  // An escape counts as the one byte it decodes to.
  std::string escaped = "file://" + std::string("/%41") + std::string(257, 'a');
  EXPECT_NE(FilePathToLocalURL(escaped.c_str(), buffer, kBufferSize), 0);
  EXPECT_EQ(buffer[kBufferSize], '!');
}

}  // namespace
}  // namespace swfgen
