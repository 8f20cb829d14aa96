// Saves one of two movie-sized byte patterns over a target again and again,
// for the tests that kill a save half-way or run two at once:
//   save_loop TARGET WHICH COUNT
// WHICH 0 or 1 picks the pattern of the first save, which alternate after
// it unless WHICH is 2 or 3 (pattern WHICH - 2 every time); COUNT 0 saves
// until killed. Writes TARGET.ready once the first save is done; the exit
// code is the number of saves that failed (at most 100).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/atomic_file.h"
#include "support/save_patterns.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_loop TARGET WHICH COUNT\n");
    return 100;
  }
  const std::string target = argv[1];
  const int which = std::atoi(argv[2]);
  const long count = std::atol(argv[3]);
  const bool alternate = which < 2;
  int failures = 0;
  for (long i = 0; count == 0 || i < count; ++i) {
    const int pattern = alternate ? (which + i) % 2 : which - 2;
    const std::vector<uint8_t>& bytes = swfgen::testing::SavePattern(pattern);
    swfgen::AtomicFile file;
    const bool saved = file.Open(target.c_str()) &&
                       file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (!saved) failures = std::min(failures + 1, 100);
    if (i == 0) std::fclose(std::fopen((target + ".ready").c_str(), "w"));
  }
  return failures;
}
