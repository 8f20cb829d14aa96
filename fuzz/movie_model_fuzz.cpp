// The format model on any bytes: whatever the reader accepts it writes back
// as a movie that reads as the same model, and that writes the same bytes
// again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/movie_file.h"
#include "swfgen/limits.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  swfgen::ReadBudget budget(swfgen::ReadModelBytes(size));
  swfgen::SWFMovieFile movie;
  try {
    movie = swfgen::ReadMovieFile(bytes, {&budget, nullptr});
  } catch (const swfgen::SWFReadError&) {
    return 0;  // damaged, or more than the reader keeps: refused
  }
  swfgen::SWFStream written;
  swfgen::WriteMovieFile(written, movie);
  const std::vector<uint8_t> once = written.Bytes();
  swfgen::SWFMovieFile again;
  try {
    again = swfgen::ReadMovieFile(once);
  } catch (const swfgen::SWFReadError&) {
    std::abort();  // what it wrote does not read
  }
  Check(swfgen::SameMovie(movie, again));
  swfgen::SWFStream twice;
  swfgen::WriteMovieFile(twice, again);
  Check(twice.Bytes() == once);
  return 0;
}
