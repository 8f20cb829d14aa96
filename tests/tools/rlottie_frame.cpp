// Draws frames of a Lottie file with rlottie, for the player suite to set
// beside lottie-web's: rlottie_frame IN.json WIDTH HEIGHT FRAME... writes,
// for each frame, a binary PPM (P6) of WIDTH x HEIGHT pixels to standard
// output, over white where the animation leaves the surface clear.
#include <rlottie.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: rlottie_frame IN.json WIDTH HEIGHT FRAME...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream json;
  json << in.rdbuf();
  // No cache: each run reads its own file afresh.
  auto animation =
      rlottie::Animation::loadFromData(json.str(), argv[1], "", false);
  if (!animation) {
    std::fprintf(stderr, "rlottie_frame: rlottie cannot read %s\n", argv[1]);
    return 1;
  }
  const size_t width = std::strtoul(argv[2], nullptr, 10);
  const size_t height = std::strtoul(argv[3], nullptr, 10);
  if (width == 0 || height == 0 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "rlottie_frame: give a size of 1 to 8192 pixels\n");
    return 2;
  }
  std::vector<uint32_t> argb(width * height);
  std::vector<unsigned char> rgb(width * height * 3);
  for (int a = 4; a < argc; ++a) {
    std::fill(argb.begin(), argb.end(), 0);
    rlottie::Surface surface(argb.data(), width, height, width * 4);
    animation->renderSync(std::strtoul(argv[a], nullptr, 10), surface, false);
    // Premultiplied ARGB over white.
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint32_t p = argb[i];
      const uint32_t clear = 255 - (p >> 24);
      for (int c = 0; c < 3; ++c)
        rgb[i * 3 + c] = static_cast<unsigned char>(
            std::min<uint32_t>(255, ((p >> (16 - 8 * c)) & 0xFF) + clear));
    }
    std::printf("P6\n%zu %zu\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  }
  return 0;
}
