/*
 * Turns a movie already read back into picture files: a still, a numbered series of PNGs or one
 * animation. A job is meant to pass CheckPicture first, since the later steps take its frame and
 * range as valid. WritePictures then settles which frames are shown and for how long, draws them
 * one at a time through a single drawer and hands the encoded result to the output set. It fills a
 * PictureMade as it goes, from which PictureLine builds the report. Frames are counted from 0
 * inside and from 1 in file names and messages.
 */
#include "picture_output.h"

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "command_line.h"
#include "pictures/encoders.h"
#include "playback/clock.h"
#include "playback/export.h"
#include "playback/movie_error.h"

namespace swfgen::cli {
namespace {

namespace pb = playback;
namespace px = pictures;

constexpr int kUsage = host::kUsageExit;
constexpr int kFailed = 1;
constexpr double kSlideSeconds = 2;

// Compiled once, on the first call, and shared by the test for a pattern and its expansion. Group
// 1 is the zero flag and group 2 the width, so %d, %3d and %03d all match.
const std::regex& FramePattern() {
  static const std::regex pattern("%(0?)(\\d*)d");
  return pattern;
}

std::string Shown(const std::string& path) {
  return path == kStandardOutput ? "standard output" : ShownPath(path);
}

// The frames an animation shows and how long each: a slide show's slides
// for slideSeconds each, else the frames at the movie's rate.
struct Sequence {
  std::vector<uint32_t> frames;
  double seconds = 1.0 / 12;
  // Set only when the frames are a slide show's slides; PictureLine then reports seconds per slide
  // instead of a frame rate.
  std::optional<double> slideSeconds;
  bool loop = true;
};

// A rate of zero or less becomes 12, so the 1 / RateOf(...) divisions have a positive divisor.
double RateOf(const pb::Playback& playback) {
  return playback.frameRate > 0 ? playback.frameRate : 12;
}

Sequence SequenceOf(const ReadBack& back, const PictureJob& job) {
  Sequence s;
  const pb::Playback& p = back.playback;
  const uint32_t last = p.frameCount - 1;
  // Both ends are 0-based and inclusive: all of a 12-frame movie is 0 to 11, and a range that
  // spells that out counts as whole too.
  const auto [first, end] = job.range.value_or(std::make_pair(0u, last));
  const bool whole = first == 0 && end == last;
  // Slides replace the plain frames only when the whole movie goes into one animation; a part of
  // it, or a series of PNGs, keeps every frame in the range.
  if (job.kind != "png-sequence" && whole) {
    pb::FrameScenes scenes(back.movie, p);
    const double seconds = job.slideSeconds.value_or(kSlideSeconds);
    if (std::optional<pb::Clock> slides = pb::SlideClock(scenes, p, seconds)) {
      s.frames = slides->frames;
      s.slideSeconds = seconds;
      s.seconds = seconds;
      s.loop = slides->end == pb::Clock::End::Loop && !job.noLoop;
      return s;
    }
  }
  for (uint32_t f = first; f <= end; ++f) s.frames.push_back(f);
  s.seconds = 1 / RateOf(p);
  // A movie that plays through and stops on its last frame plays once, as
  // it does in a player, when the frames end there.
  const bool once = !p.loops && p.holdFrame == last && end == last;
  // noLoop can only turn looping off. If a 12-frame movie holds on frame 11, the range 5 to 11
  // plays once, while 5 to 8 still loops.
  s.loop = !once && !job.noLoop;
  return s;
}

// The frames drawn one by one for an encoder.
class FrameDrawer {
 public:
  // Keeps a reference to back, which must outlive the drawer. The scenes are built once and serve
  // every Draw.
  FrameDrawer(const ReadBack& back, const PictureJob& job, px::PictureSize size)
      : back_(back),
        scenes_(std::make_unique<pb::FrameScenes>(back.movie, back.playback)),
        raster_(back.movie, back.playback, job.raster, size) {}

  const px::Image& Draw(uint32_t frame) {
    return raster_.Draw(scenes_->SceneOf(frame));
  }

 private:
  const ReadBack& back_;
  std::unique_ptr<pb::FrameScenes> scenes_;
  px::Rasteriser raster_;
};

std::optional<std::string> Encoded(const px::Frames& frames,
                                   const PictureJob& job, OutputSet& outputs,
                                   uintmax_t& written) {
  std::string bytes, error;
  if (job.kind == "webm") {
    // The process id and this counter keep staged names apart between processes and between
    // threads of one process.
    static std::atomic<unsigned> serial{0};
    const std::string staged = job.stagingFolder + "/picture-" +
                               std::to_string(getpid()) + "-" +
                               std::to_string(serial++) + ".webm";
    if (!px::EncodeWebm(frames, staged, error)) {
      // A failed encode may leave a partial file behind, so it is removed before the error is
      // returned.
      unlink(staged.c_str());
      return Shown(job.output) + ": " + error;
    }
    std::error_code sizeError;
    written = std::filesystem::file_size(staged, sizeError);
    return outputs.WriteStaged(job.output, staged);
  }
  // Any kind not named before ends up as WebP, so a new kind needs its own branch here.
  const bool ok = job.kind == "gif"    ? px::EncodeGif(frames, bytes, error)
                  : job.kind == "apng" ? px::EncodeApng(frames, bytes, error)
                                       : px::EncodeWebp(frames, bytes, error);
  if (!ok) return Shown(job.output) + ": " + error;
  written = bytes.size();
  return outputs.Write(job.output, bytes);
}

}  // namespace

// True for a numbered series as well, and for any string other than png.
bool IsAnimationKind(const std::string& kind) { return kind != "png"; }

bool HasFramePattern(const std::string& path) {
  return std::regex_search(path, FramePattern());
}

// Only the first pattern in the path is replaced. With %03d, 7 becomes 007; with %3d it is padded
// with spaces; 1234 is wider than 3 and stays whole. A path without a pattern comes back
// unchanged, whatever n is.
std::string FramePath(const std::string& pattern, uint32_t n) {
  std::smatch m;
  if (!std::regex_search(pattern, m, FramePattern())) return pattern;
  std::string number = std::to_string(n);
  const size_t width = m[2].length() ? std::stoul(m[2].str()) : 0;
  if (number.size() < width)
    number.insert(0, width - number.size(), m[1].length() ? '0' : ' ');
  return m.prefix().str() + number + m.suffix().str();
}

PictureCheck CheckPicture(const ReadBack& back, PictureJob& job) {
  PictureCheck check;
  const pb::Playback& p = back.playback;
  const SWFRect& stage = p.stage;
  // SWF stores the stage in twips, 20 to a pixel, so 0 to 6400 is 320 px. The subtraction is done
  // in 64 bits so that extreme coordinates cannot overflow.
  const double width = (int64_t{stage.Xmax} - stage.Xmin) / 20.0;
  const double height = (int64_t{stage.Ymax} - stage.Ymin) / 20.0;
  const auto refuse = [&](int code, std::string problem) {
    check.code = code;
    check.problem = std::move(problem);
    return check;
  };
  if (!(width > 0 && height > 0)) {
    std::ostringstream size;
    size << width << " x " << height;
    return refuse(kUsage, job.name + " has a stage of " + size.str() +
                              " px, and a picture needs at least 1 px each "
                              "way (the movie itself, its SVG or its page "
                              "can be written)");
  }
  px::PictureSize pixels;
  std::string error;
  // WritePictures computes its size by the same call, so a scale refused here would fail there
  // too.
  if (!px::SizeOfPicture(stage, job.raster.scale, pixels, error))
    return refuse(kUsage, job.name + ": " + error);
  const uint32_t frames = p.frameCount;
  // Frame 12 of a 12-frame movie is refused, and the message calls it 13, as the user counts.
  if (job.frame && *job.frame >= frames)
    return refuse(kUsage, "--frame " + std::to_string(*job.frame + 1) + ": " +
                              job.name + " has " + std::to_string(frames) +
                              " frame(s)");
  if (job.range && job.range->second >= frames)
    return refuse(kUsage, "--frames " + std::to_string(job.range->first + 1) +
                              "-" + std::to_string(job.range->second + 1) +
                              ": " + job.name + " has " +
                              std::to_string(frames) + " frame(s)");
  // The parity is that of the scaled size, not the stage: 321 x 240 is announced as 322 x 240. A
  // warning leaves the code at 0, so the job goes on.
  if (job.kind == "webm" && (pixels.width % 2 || pixels.height % 2)) {
    const auto size = [](int w, int h) {
      return std::to_string(w) + " x " + std::to_string(h);
    };
    check.warnings.push_back(
        Shown(job.output) + ": VP9 takes even sizes only, so the " +
        size(pixels.width, pixels.height) + " px stage is padded to " +
        size(pixels.width + pixels.width % 2,
             pixels.height + pixels.height % 2) +
        " px with " +
        (job.raster.transparent ? "transparent pixels"
                                : "its background colour"));
  }
  // The remaining checks concern timing, which a still does not have.
  if (!IsAnimationKind(job.kind)) return check;
  pb::FrameScenes scenes(back.movie, p);
  const bool slides = job.kind != "png-sequence" && !job.range &&
                      pb::SlideClock(scenes, p, kSlideSeconds).has_value();
  if (job.slideSeconds && !slides)
    check.warnings.push_back(
        "--slide-seconds: " + job.name +
        " is no slide show (it does not wait on its first frame), so its "
        "frames keep its frame rate");
  if (job.kind == "gif" && !slides) {
    const std::vector<int> delays =
        px::Centiseconds(std::max<uint32_t>(frames, 2), 1 / RateOf(p));
    // Delays are in hundredths of a second, so 2 is the 0.02 s of the message.
    if (std::any_of(delays.begin(), delays.end(),
                    [](int d) { return d < 2; })) {
      std::ostringstream rate;
      rate << RateOf(p);
      check.warnings.push_back(
          Shown(job.output) +
          ": players show a GIF's delays under 0.02 s as 0.1 s, so " +
          job.name + "'s " + rate.str() +
          " fps plays slower there (.apng or .webm keep it)");
    }
  }
  return check;
}

// The names must match those WritePictures makes, so the f + 1 numbering has to change in both
// together: frames 0 to 2 of frame-%03d.png are frame-001.png to frame-003.png.
std::vector<std::string> PictureTargets(const ReadBack& back,
                                        const PictureJob& job) {
  if (job.kind != "png-sequence") return {job.output};
  const uint32_t last = back.playback.frameCount - 1;
  const auto [first, end] = job.range.value_or(std::make_pair(0u, last));
  std::vector<std::string> files;
  for (uint32_t f = first; f <= end; ++f)
    files.push_back(FramePath(job.output, f + 1));
  return files;
}

std::optional<std::string> WritePictures(const ReadBack& back,
                                         const PictureJob& job,
                                         OutputSet& outputs,
                                         PictureMade& made) {
  const pb::Playback& p = back.playback;
  px::PictureSize size;
  std::string error;
  if (!px::SizeOfPicture(p.stage, job.raster.scale, size, error))
    return Shown(job.output) + ": " + error;
  made.width = size.width;
  made.height = size.height;
  made.frameCount = p.frameCount;
  made.frameRate = RateOf(p);
  try {
    // Built inside the try, so that a MovieError raised while preparing the scenes is reported
    // like one raised while drawing.
    FrameDrawer drawer(back, job, size);
    if (!IsAnimationKind(job.kind)) {
      const uint32_t frame = job.frame.value_or(pb::DefaultFrame(p));
      made.first = made.last = frame;
      made.files = {job.output};
      const std::string png = px::EncodePng(drawer.Draw(frame));
      made.bytes = png.size();
      return outputs.Write(job.output, png);
    }
    const Sequence sequence = SequenceOf(back, job);
    // front and back need at least one frame, so a range must not start after its end.
    made.first = sequence.frames.front();
    made.last = sequence.frames.back();
    made.count = static_cast<uint32_t>(sequence.frames.size());
    made.slideSeconds = sequence.slideSeconds;
    made.playsOnce = !sequence.loop;
    if (job.kind == "png-sequence") {
      for (uint32_t f : sequence.frames) {
        // Listed before it is written, so after a failure the last name in made.files is the file
        // that failed.
        made.files.push_back(FramePath(job.output, f + 1));
        if (auto failure =
                outputs.Write(made.files.back(), px::EncodePng(drawer.Draw(f))))
          return failure;
      }
      return std::nullopt;
    }
    made.files = {job.output};
    px::Frames frames;
    frames.count = sequence.frames.size();
    frames.frameSeconds = sequence.seconds;
    frames.loop = sequence.loop;
    frames.transparent = job.raster.transparent;
    frames.background = p.background;
    // i is a position in the sequence, not a movie frame: for the range 5 to 8, i = 0 draws frame
    // 5. The explicit return type keeps the lambda from returning a copy of the image. It captures
    // drawer and sequence by reference, so the encoding has to finish within this block.
    frames.Draw = [&](size_t i) -> const px::Image& {
      return drawer.Draw(sequence.frames[i]);
    };
    return Encoded(frames, job, outputs, made.bytes);
  } catch (const pb::MovieError& e) {
    // Set for a MovieError alone; encoding and writing failures return with it false, which lets
    // the caller tell bad input from a failed write.
    made.refused = true;
    return job.name + ": " + e.what();
  }
}

std::string PictureLine(const PictureJob& job, const PictureMade& made) {
  std::ostringstream line;
  // With no files listed, a series falls back to its pattern, as front and back need an element.
  const std::string where =
      job.kind == "png-sequence" && !made.files.empty()
          ? Shown(made.files.front()) + " ... " + Shown(made.files.back())
          : Shown(job.output);
  line << where << ": " << made.width << " x " << made.height << " px, ";
  if (!IsAnimationKind(job.kind)) {
    line << "frame " << made.first + 1 << " of " << made.frameCount;
    return line.str();
  }
  line << made.count << " frame(s), " << made.first + 1 << "-" << made.last + 1
       << " of " << made.frameCount << ", ";
  if (made.slideSeconds)
    line << "each slide for " << *made.slideSeconds << " s";
  else
    line << "at " << made.frameRate << " fps";
  // playsOnce may also be set for a WebM or a series of PNGs, but the line does not mention it for
  // them.
  if (made.playsOnce &&
      (job.kind == "gif" || job.kind == "apng" || job.kind == "webp"))
    line << ", plays once";
  return line.str();
}

}  // namespace swfgen::cli
