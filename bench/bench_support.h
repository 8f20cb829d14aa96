// What several benches share: the module to load, a folder on tmpfs for the
// movies, Shift-JIS texts from UTF-8 literals, thread CPU time, the median
// of a run's samples, the run time of a program as a whole process, and
// FreeType's own load and decompose of a set of glyphs as the yardstick for
// our glyph work.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

#ifndef TMPFS_MAGIC
#define TMPFS_MAGIC 0x01021994
#endif

namespace swfgen::bench {

// A folder on tmpfs for this process's movies, so that a bench measures our
// work and not the disk: /dev/shm, else /tmp; /tmp also when neither is
// tmpfs (the figures then include the disk).
inline const std::string& TmpfsDir() {
  static const std::string dir = [] {
    std::string base = "/tmp";
    for (const char* candidate : {"/dev/shm", "/tmp"}) {
      struct statfs info;
      if (statfs(candidate, &info) == 0 && info.f_type == TMPFS_MAGIC) {
        base = candidate;
        break;
      }
    }
    return base + "/swfgen-bench-" + std::to_string(getpid());
  }();
  return dir;
}

// The module the benches load: SWFGEN_MODULE's when it names one (another
// build's, for a comparison), else this build's.
inline std::string ModulePath() {
  const char* other = std::getenv("SWFGEN_MODULE");
  return other != nullptr && *other != '\0' ? other : SWFGEN_BENCH_MODULE;
}

// The two texts of the warm-call goals: a face, and the text as UTF-8.
struct TextCase {
  const char* face;
  const char* utf8;
};
inline constexpr TextCase kJapanese = {
    "IPAGothic", "日本語のテキストを表示するテストです。ＳＷ"};
inline constexpr TextCase kLatin = {"DejaVu Sans", "Hello SWF world 2024"};

inline bool OnTmpfs() {
  struct statfs info;
  return statfs(TmpfsDir().c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The middle sample (the upper of the two middle ones for an even count);
// 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2,
                   values.end());
  return values[values.size() / 2];
}

// Runs words[0] with words as its arguments, its standard output thrown
// away; its wall time in seconds, or a negative value when it could not run
// or failed.
inline double ProcessSeconds(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// One iconv conversion of a whole text; empty when it fails.
inline std::string Convert(const char* to, const char* from,
                           const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text;
  std::string out(4 * text.size() + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  const bool ok =
      iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - outLeft);
  return out;
}

inline std::string ShiftJisOf(const std::string& utf8) {
  return Convert("CP932", "UTF-8", utf8);
}

// The code point GDI's ANSI call selects for a character code of the given
// code page.
inline uint32_t UnicodeOf(uint16_t code, bool shiftJis) {
  std::string bytes;
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  const std::string utf32 =
      Convert("UTF-32LE", shiftJis ? "CP932" : "CP1252", bytes);
  if (utf32.size() != 4) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(utf32.data());
  return u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24;
}

// FreeType alone: loads (hinted, at the 1024-pixel em the module uses) and
// decomposes the glyphs of codes from one font file.
class FreeTypeReference {
 public:
  FreeTypeReference(const std::string& file, bool shiftJis,
                    const std::vector<uint16_t>& codes) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, 1024);
    for (uint16_t code : codes)
      indices_.push_back(FT_Get_Char_Index(face_, UnicodeOf(code, shiftJis)));
  }
  ~FreeTypeReference() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeReference(const FreeTypeReference&) = delete;
  FreeTypeReference& operator=(const FreeTypeReference&) = delete;

  bool ok() const { return face_ != nullptr; }
  size_t size() const { return indices_.size(); }

  // Loads and decomposes every glyph once; returns the segment count.
  int Run() const {
    static const FT_Outline_Funcs funcs = [] {
      FT_Outline_Funcs f{};
      f.move_to = [](const FT_Vector*, void* n) {
        ++*static_cast<int*>(n);
        return 0;
      };
      f.line_to = [](const FT_Vector*, void* n) {
        ++*static_cast<int*>(n);
        return 0;
      };
      f.conic_to = [](const FT_Vector*, const FT_Vector*, void* n) {
        ++*static_cast<int*>(n);
        return 0;
      };
      f.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*,
                      void* n) {
        ++*static_cast<int*>(n);
        return 0;
      };
      return f;
    }();
    constexpr FT_Int32 kFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP |
                                FT_LOAD_PEDANTIC |
                                FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    int segments = 0;
    for (FT_UInt index : indices_) {
      FT_Load_Glyph(face_, index, kFlags);
      FT_Outline_Decompose(&face_->glyph->outline, &funcs, &segments);
    }
    return segments;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<FT_UInt> indices_;
};

}  // namespace swfgen::bench
