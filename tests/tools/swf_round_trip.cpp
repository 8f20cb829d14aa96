// Reads every movie under the folders given through the format model and
// writes it again: each must come out as the bytes it was read from.
//   swf_round_trip DIR...
// Prints each movie that does not, with the first byte that differs, and
// exits 1 for any, or when the folders hold no movie at all.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/movie_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// "" when the movie writes back as it was read, else why not.
std::string RoundTrip(const std::vector<uint8_t>& bytes) {
  try {
    const swfgen::SWFMovieFile movie = swfgen::ReadMovieFile(bytes);
    swfgen::SWFStream again;
    swfgen::WriteMovieFile(again, movie);
    const std::vector<uint8_t> written = again.Bytes();
    if (written == bytes) return "";
    size_t at = 0;
    while (at < bytes.size() && at < written.size() && bytes[at] == written[at])
      ++at;
    return "written again, it differs from byte " + std::to_string(at) + " (" +
           std::to_string(bytes.size()) + " bytes read, " +
           std::to_string(written.size()) + " written)";
  } catch (const swfgen::SWFReadError& error) {
    return std::string("cannot be read: ") + error.what();
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t movies = 0, failed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : fs::recursive_directory_iterator(argv[i])) {
      if (!entry.is_regular_file() || entry.path().extension() != ".swf")
        continue;
      ++movies;
      const std::string why = RoundTrip(FileBytes(entry.path()));
      if (why.empty()) continue;
      ++failed;
      std::printf("%s: %s\n", entry.path().c_str(), why.c_str());
    }
  }
  std::printf("%zu movies read and written again, %zu differ\n", movies,
              failed);
  return movies == 0 || failed != 0 ? 1 : 0;
}
