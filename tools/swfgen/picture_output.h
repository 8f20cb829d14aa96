// The pictures the command line writes, drawn in process from a movie read
// back (src/pictures): one PNG, a numbered series of PNGs, or an animation
// as GIF, APNG, WebP or WebM. The render subcommand, the movie subcommands'
// -o x.png and a batch's pictures all come through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_command.h"
#include "output_set.h"
#include "pictures/raster.h"

namespace swfgen::cli {

// png, png-sequence (a pattern such as frame-%03d.png), gif, apng, webp or
// webm.
bool IsAnimationKind(const std::string& kind);

// The file of frame n (1-based) of a pattern: %03d becomes n with three
// digits.
std::string FramePath(const std::string& pattern, uint32_t n);
// True when path holds a %d pattern.
bool HasFramePattern(const std::string& path);

struct PictureJob {
  std::string kind;
  std::string output;  // a path, a pattern or - (standard output)
  std::string name;    // what messages call the movie
  // A still: its frame (0-based); nothing: the frame the movie stops on,
  // else its last.
  std::optional<uint32_t> frame;
  // An animation or series: its first and last frame (0-based); nothing:
  // all of them.
  std::optional<std::pair<uint32_t, uint32_t>> range;
  pictures::RasterOptions raster;
  std::optional<double> slideSeconds;  // default 2
  bool noLoop = false;
  std::string stagingFolder;  // where ffmpeg writes a WebM first
};

// What a job made, for the line that reports it.
struct PictureMade {
  int width = 0, height = 0;
  uint32_t first = 0, last = 0;  // 0-based
  uint32_t count = 1;            // frames shown
  uint32_t frameCount = 0;       // of the movie
  double frameRate = 12;
  std::optional<double> slideSeconds;  // shown per slide
  bool playsOnce = false;
  std::vector<std::string> files;
  uintmax_t bytes = 0;  // written, in all
  // The failure was the movie's: a frame that cannot be drawn (bad input,
  // exit 2), not the writing.
  bool refused = false;
};

// Checks job against the movie: the refusals (a stage without pixels, a
// frame the movie lacks) as an exit code and message, and the warnings.
struct PictureCheck {
  int code = 0;
  std::string problem;
  std::vector<std::string> warnings;
};
PictureCheck CheckPicture(const ReadBack& back, PictureJob& job);

// The files of a checked job.
std::vector<std::string> PictureTargets(const ReadBack& back,
                                        const PictureJob& job);

// Draws and encodes the job's pictures and writes them to outputs (the
// caller commits); the failure, or nothing.
std::optional<std::string> WritePictures(const ReadBack& back,
                                         const PictureJob& job,
                                         OutputSet& outputs, PictureMade& made);

// The line render prints for what was made: "OUT: 320 x 240 px, frame 3 of
// 12" or "OUT: 320 x 240 px, 12 frame(s), 1-12 of 12, at 12 fps".
std::string PictureLine(const PictureJob& job, const PictureMade& made);

}  // namespace swfgen::cli
