// The notes library on Windows: found by ordinal at run time, called through
// the stack-restoring thunk whatever its calling convention, and a missing
// library or ordinal a failed conversion, never a crash. The two test
// builds of QXNOTES.DLL lie in notes-cdecl/ and notes-stdcall/ beside this
// program; the suite runs with the cdecl one on the search path.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "host/file_url.h"
#include "host/notes_library_win32.h"

namespace swfgen {
namespace {

// The host's buffer for a local path, its NUL included.
constexpr uint32_t kBufferSize = 260;

// A file beside this program.
std::string Beside(const std::string& name) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

using CallFn = int (*)(void*, const char*, char*, uint32_t);

// Calls call(service, url, buffer, size) the way a cdecl caller does and
// gives how many bytes %esp came back moved: 0 when the call left the
// stack as a cdecl function must, 12 when a stdcall callee's pop got
// through. (%ebx is callee-saved in both conventions.)
__attribute__((naked, noinline)) int StackDrift(CallFn, void*, const char*,
                                                char*, uint32_t) {
  asm("pushl %ebx\n\t"
      "movl %esp, %ebx\n\t"  // call at 8(%ebx), service 12, url 16, buffer 20,
                             // size 24
      "pushl 24(%ebx)\n\t"
      "pushl 20(%ebx)\n\t"
      "pushl 16(%ebx)\n\t"
      "pushl 12(%ebx)\n\t"
      "call *8(%ebx)\n\t"
      "addl $16, %esp\n\t"
      "movl %esp, %eax\n\t"
      "subl %ebx, %eax\n\t"
      "movl %ebx, %esp\n\t"
      "popl %ebx\n\t"
      "ret");
}

struct UrlRow {
  const char* url;
  const char* path;  // null: not converted
};

constexpr UrlRow kUrls[] = {
    {"file:///tmp/a.swf", "Z:\\tmp\\a.swf"},
    {"file://localhost/C:/out/a%20b.swf", "C:\\out\\a b.swf"},
    {"movie.swf", "movie.swf"},
    {"http://example.com/a.swf", nullptr},
    {"file://elsewhere/a.swf", nullptr},
};

void ExpectConversions(void* service) {
  for (const UrlRow& row : kUrls) {
    SCOPED_TRACE(row.url);
    char buffer[kBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    const int ok = CallNotesService(service, row.url, buffer, kBufferSize);
    EXPECT_EQ(ok != 0, row.path != nullptr);
    if (ok != 0 && row.path != nullptr) {
      EXPECT_STREQ(buffer, row.path);
    }
  }
}

TEST(NotesLibraryTest, EitherCallingConventionConverts) {
  for (const char* folder : {"notes-cdecl", "notes-stdcall"}) {
    SCOPED_TRACE(folder);
    void* service =
        LoadNotesService(Beside(std::string(folder) + "\\QXNOTES.DLL").c_str());
    ASSERT_NE(service, nullptr);
    char buffer[kBufferSize];
    EXPECT_EQ(StackDrift(&CallNotesService, service, "file:///a", buffer,
                         kBufferSize),
              0);
    ExpectConversions(service);
  }
}

TEST(NotesLibraryTest, AMissingLibraryOrOrdinalGivesNoService) {
  EXPECT_EQ(LoadNotesService("NO-SUCH-NOTES.DLL"), nullptr);
  // The module exports QX_InitWrapper alone, as ordinal 1.
  EXPECT_EQ(LoadNotesService(Beside("swfgen.dll").c_str()), nullptr);
}

TEST(FilePathToLocalURL, ConvertsThroughTheLibraryOnThePath) {
  char buffer[kBufferSize];
  ASSERT_NE(FilePathToLocalURL("file:///tmp/a%2Eswf", buffer, kBufferSize), 0);
  EXPECT_STREQ(buffer, "Z:\\tmp\\a.swf");
  EXPECT_EQ(FilePathToLocalURL("ftp:///a.swf", buffer, kBufferSize), 0);
  // 259 bytes and the NUL fill the buffer; one more does not fit.
  const std::string fits = "C:\\" + std::string(256, 'a');
  EXPECT_NE(FilePathToLocalURL(fits.c_str(), buffer, kBufferSize), 0);
  EXPECT_EQ(FilePathToLocalURL((fits + "a").c_str(), buffer, kBufferSize), 0);
  EXPECT_EQ(FilePathToLocalURL(nullptr, buffer, kBufferSize), 0);
  EXPECT_EQ(FilePathToLocalURL("a.swf", buffer, 0), 0);
}

}  // namespace
}  // namespace swfgen
