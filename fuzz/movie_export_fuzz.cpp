// The exporter on any bytes: a movie is read, refused or found damaged,
// never read past its end; one that reads has the header its header alone
// reads as, plays and exports, and what it writes is an SVG element, an
// HTML page or a Lottie animation that is JSON; its default frame draws as
// a picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <string>

#include "pictures/raster.h"
#include "playback/dotlottie.h"
#include "playback/export.h"
#include "playback/inspect.h"
#include "playback/lottie.h"
#include "playback/movie_error.h"
#include "playback/read_movie.h"
#include "playback/timeline.h"

namespace {

namespace pb = swfgen::playback;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The header read alone is the header of the movie read whole.
void CheckHeader(std::span<const uint8_t> file, const pb::Movie& movie) {
  const pb::Movie header = pb::ReadMovieHeader(file);
  Check(header.version == movie.version &&
        header.compressed == movie.compressed &&
        header.fileLength == movie.fileLength &&
        header.frameSize == movie.frameSize &&
        header.frameRate == movie.frameRate &&
        header.frameCount == movie.frameCount && header.frames.empty());
}

// Inspect lists what it reads of the movie; true when it read it.
bool Inspected(std::span<const uint8_t> file) {
  try {
    const pb::Movie movie = pb::ReadMovie(file, pb::ReadFor::Inspect);
    std::ostream nowhere(nullptr);
    pb::WriteInspectJson(movie, nowhere);
    pb::WriteInspectText(
        movie, [](std::string_view text) { return std::string(text); },
        nowhere);
    return true;
  } catch (const pb::MovieError&) {
    return false;  // damaged, or past the reader's bounds
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const bool inspected = Inspected(file);
  try {
    const pb::Movie movie = pb::ReadMovie(file);
    // What the export reads, inspect reads.
    Check(inspected);
    CheckHeader(file, movie);
    const pb::Playback playback = pb::Play(movie);
    Check(playback.frameCount >= 1);
    pb::ExportOptions options;
    Check(pb::WriteSvg(movie, playback, options).starts_with("<svg "));
    options.animate = true;
    Check(pb::WriteSvg(movie, playback, options).starts_with("<svg "));
    Check(pb::WriteHtml(movie, playback, {}).starts_with("<!DOCTYPE html>"));
    // A picture of the frame a still shows; a stage of more than a million
    // pixels is left out here only to keep each run short.
    swfgen::pictures::PictureSize size;
    std::string error;
    if (swfgen::pictures::SizeOfPicture(playback.stage, 1, size, error) &&
        int64_t{size.width} * size.height <= (int64_t{1} << 20)) {
      swfgen::pictures::Rasteriser raster(movie, playback, {}, size);
      pb::FrameScenes scenes(movie, playback);
      const swfgen::pictures::Image& image =
          raster.Draw(scenes.SceneOf(pb::DefaultFrame(playback)));
      Check(image.width == size.width && image.height == size.height);
    }
    // Lottie refuses more (a clip layer, a bitmap fill): on its own.
    try {
      pb::LottieOptions lottie;
      const std::string json = pb::WriteLottie(movie, playback, lottie);
      Check(nlohmann::json::accept(json));
      Check(pb::WriteDotLottie(json, "a", playback.loops).starts_with("PK"));
      lottie.smooth = true;
      Check(nlohmann::json::accept(pb::WriteLottie(movie, playback, lottie)));
    } catch (const pb::MovieError&) {
    }
  } catch (const pb::MovieError&) {
    // Refused or damaged: what the command line reports.
  }
  return 0;
}
