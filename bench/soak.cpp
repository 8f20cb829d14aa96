// The soak: one script host makes CALLS calls of the module's three
// functions, a mix of movies, refusals and saves that fail, and the
// process's resident memory, open descriptors (handles on Windows) and, on
// Windows, GDI objects are read as it goes. After the first 1,000 calls
// (the caches warm) they must not grow: memory by at most 1 MB, descriptors
// and GDI objects not at all. Wine answers neither GetGuiResources nor
// GetProcessHandleCount; there the GDI objects are counted by asking for
// the type of every handle slot, and the descriptors are those of the
// process's /proc entry.
//   swfgen_soak MODULE [CALLS]
// The movies go to the working directory. Prints one line per checkpoint;
// exit code 1 when something grew.
#if defined(_WIN32)
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>
#else
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script_host.h"

namespace {

constexpr long kWarmUp = 1000;
constexpr int64_t kMemorySlack = 1024 * 1024;  // bytes
constexpr long kBatch = 500;

struct Usage {
  int64_t residentBytes = 0;
  long descriptors = 0;
  long gdiObjects = 0;  // Windows only
};

#if defined(_WIN32)
// The live GDI objects, slot by slot: GDI takes a handle's low word for its
// slot, and Wine takes one whose high word is 0 for whatever lives there.
long CountGdiObjects() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
    return static_cast<long>(counted);
  long live = 0;
  for (uintptr_t slot = 1; slot <= 0xFFFF; ++slot)
    live += GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0;
  return live;
}

long CountDescriptors() {
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0)
    return static_cast<long>(handles);
  long descriptors = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("Z:\\proc\\self\\fd\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    descriptors += found.cFileName[0] != '.';
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return descriptors;
}
#endif

Usage Measure() {
  Usage usage;
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS memory{};
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
    usage.residentBytes = static_cast<int64_t>(memory.WorkingSetSize);
  usage.descriptors = CountDescriptors();
  usage.gdiObjects = CountGdiObjects();
#else
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  usage.residentBytes = int64_t{resident} * sysconf(_SC_PAGESIZE);
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator();
       it.increment(error))
    ++usage.descriptors;
#endif
  return usage;
}

// The calls, chosen by their number: texts, animated texts and graphs in
// installed and missing faces, Latin and Japanese, then the refusals and the
// saves that cannot be written (a missing folder, a folder as the target).
const char* const kScript = R"(
var texts = ['Hello, World!', '日本語のテキスト', 'ｶﾀｶﾅ ﾃｽﾄ', 'Mixed 漢字 and ASCII 123',
             '①②③ ㈱ 髙﨑', 'The quick brown fox'];
var faces = ['DejaVu Sans', 'IPAGothic', 'Liberation Sans', 'No Such Face', 'IPAゴシック'];
var table = [['city', 'spring', 'summer'], ['東京', '12.5', -3], ['Naha', 21, '28.75']];
function attempt(call) {
  try { call(); } catch (e) { if (!e.message) throw e; }
}
function soak(i) {
  var text = texts[i % texts.length], face = faces[(i >> 1) % faces.length];
  var file = 'm' + (i % 7) + '.swf';
  switch (i % 10) {
    case 0: case 1: case 2:
      return attempt(function () { SWFText(file, text, face, 8 + i % 40, '#123456', '#FEDCBA'); });
    case 3: case 4:
      return attempt(function () {
        SWFMoving(file, text, face, 24, '#0000FF', '#FFFFEE', [12, 1, 150, 80, 90, 5, -5, i % 3 > 0, i % 4 > 1]);
      });
    case 5:
      return attempt(function () { SWFGraph(table, 320, 240, file, 'タイトル ' + i % 5, i % 3); });
    case 6:  // refusals: a height, an option element, a width, a count
      attempt(function () { SWFText(file, text, face, 3277, '#000000', '#FFFFFF'); });
      attempt(function () { SWFMoving(file, text, face, 24, '#000000', '#FFFFFF', [1, 2, 'x']); });
      attempt(function () { SWFGraph(table, 70000, 240, file, 'T', 0); });
      return attempt(function () { SWFText(file, text); });
    case 7:  // saves that fail
      attempt(function () { SWFText('no/such/folder/a.swf', text, face, 20, '#000000', '#FFFFFF'); });
      return attempt(function () { SWFGraph(table, 320, 240, '.', 'T', 0); });
    case 8:
      return attempt(function () { SWFText(file, '', face, 20, '#00ff00', '#'); });
    default:
      return attempt(function () { SWFGraph([['n', 'A'], ['x', '1.5'], ['y', '-2']], 200, 100, file, 'T', 0); });
  }
}
)";

bool IsCheckpoint(long calls) {
  for (long point = 1000; point <= 100000000; point *= 10)
    if (calls == point || calls == 2 * point || calls == 5 * point) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: swfgen_soak MODULE [CALLS]\n");
    return 2;
  }
  const long calls = argc > 2 ? std::atol(argv[2]) : 100000;
  std::string error;
  auto host = swfgen::host::ScriptHost::Create(argv[1], error);
  if (!host) {
    std::fprintf(stderr, "swfgen_soak: %s\n", error.c_str());
    return 2;
  }
  if (!host->Evaluate(kScript, "soak").ok) return 2;

  std::printf("%8s %12s %12s %8s\n", "calls", "resident KB", "descriptors",
              "GDI");
  Usage warm;
  bool flat = true;
  for (long done = 0; done < calls;) {
    const long batch = std::min(kBatch, calls - done);
    const std::string loop = "for (var i = " + std::to_string(done) + "; i < " +
                             std::to_string(done + batch) + "; ++i) soak(i);";
    const swfgen::host::Outcome outcome = host->Evaluate(loop, "soak");
    if (!outcome.ok) {
      std::fprintf(stderr, "swfgen_soak: %s\n", outcome.error.c_str());
      return 2;
    }
    done += batch;
    if (!IsCheckpoint(done) && done != calls) continue;
    const Usage now = Measure();
    std::printf("%8ld %12lld %12ld %8ld\n", done,
                static_cast<long long>(now.residentBytes / 1024),
                now.descriptors, now.gdiObjects);
    std::fflush(stdout);
    if (done == kWarmUp) {
      warm = now;
    } else if (done > kWarmUp &&
               (now.residentBytes - warm.residentBytes > kMemorySlack ||
                now.descriptors > warm.descriptors ||
                now.gdiObjects > warm.gdiObjects)) {
      flat = false;
    }
  }
  if (!flat) std::printf("grew after the first %ld calls\n", kWarmUp);
  return flat ? 0 : 1;
}
