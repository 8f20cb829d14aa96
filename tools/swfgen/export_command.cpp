#include "export_command.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "movie_file.h"
#include "output_file.h"
#include "playback/export.h"
#include "playback/inspect.h"
#include "playback/movie_error.h"
#include "playback/read_movie.h"
#include "playback/timeline.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

namespace pb = playback;

// 2 for what was given (a damaged or unsupported movie, bad options), 1
// when the file cannot be written.
constexpr int kUsage = host::kUsageExit;
constexpr int kFailed = 1;

int Problem(std::string_view command, const std::string& message, int code) {
  std::cerr << "swfgen " << command << ": " << message << "\n";
  return code;
}

// The movie file read and played; nothing when it is not readable, with
// the message printed.
struct ReadBack {
  pb::Movie movie;
  std::optional<pb::Playback> playback;
  std::string bytes;
};

std::optional<ReadBack> Load(std::string_view command, const std::string& path,
                             bool play) {
  std::string error;
  std::optional<std::string> bytes = ReadFile(path, error);
  if (!bytes) {
    Problem(command, error, kUsage);
    return std::nullopt;
  }
  ReadBack back;
  back.bytes = std::move(*bytes);
  try {
    const auto* data = reinterpret_cast<const uint8_t*>(back.bytes.data());
    back.movie = pb::ReadMovie({data, back.bytes.size()});
    if (play) back.playback = pb::Play(back.movie);
  } catch (const pb::MovieError& e) {
    const bool damaged = e.kind() == pb::MovieError::Kind::Malformed;
    Problem(command, path + (damaged ? " is damaged: " : ": ") + e.what(),
            kUsage);
    return std::nullopt;
  }
  return back;
}

// An id for the page's elements from the movie's bytes, so that two
// exports pasted into one page keep theirs apart.
std::string PageId(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  char id[16];
  std::snprintf(id, sizeof id, "s%06x", hash & 0xFFFFFF);
  return id;
}

// --frame: N (1-based), first or last, into frame (0-based; unset for
// the default); false with a message when wrong.
bool FrameOption(const std::string& value, size_t frames,
                 std::optional<uint32_t>& frame, std::string& error) {
  if (value.empty()) return true;
  if (value == "first") {
    frame = 0;
    return true;
  }
  if (value == "last") {
    frame = static_cast<uint32_t>(frames - 1);
    return true;
  }
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end || n < 1 || static_cast<size_t>(n) > frames) {
    error = "--frame " + Quote(value) + ": give first, last or 1 to " +
            std::to_string(frames);
    return false;
  }
  frame = static_cast<uint32_t>(n - 1);
  return true;
}

// The options that do not fit the format asked for.
std::optional<std::string> Misfit(const std::string& format,
                                  const WebOptions& web) {
  if (format == "html") {
    if (web.animate) return "--animate is for SVG: a page always plays";
    if (!web.frame.empty()) return "--frame is for a still SVG";
  } else {
    if (web.smooth) return "--smooth is for an HTML page";
    if (web.fragment) return "--fragment is for an HTML page";
    if (web.animate && !web.frame.empty())
      return "--frame picks the frame of a still SVG, not of --animate";
  }
  return std::nullopt;
}

// Writes back's movie as path in format; the exit code.
int Export(std::string_view command, const ReadBack& back,
           const std::string& path, const std::string& format,
           const WebOptions& web) {
  if (std::optional<std::string> misfit = Misfit(format, web))
    return Problem(command, *misfit, kUsage);
  pb::ExportOptions options;
  std::string error;
  if (!FrameOption(web.frame, back.playback->frames.size(), options.frame,
                   error))
    return Problem(command, error, kUsage);
  options.animate = web.animate;
  options.scale = web.scale;
  options.slideSeconds = web.slideSeconds;
  options.smooth = web.smooth;
  options.fragment = web.fragment;
  options.id = PageId(back.bytes);
  std::string text;
  try {
    text = format == "html" ? pb::WriteHtml(back.movie, *back.playback, options)
                            : pb::WriteSvg(back.movie, *back.playback, options);
  } catch (const pb::MovieError& e) {
    return Problem(command, e.what(), kUsage);
  }
  if (!WriteOutputFile(path, text, error))
    return Problem(command, error, kFailed);
  return 0;
}

std::string Extension(const std::string& path) {
  return AsciiLower(std::filesystem::path(path).extension().string());
}

}  // namespace

std::optional<std::string> WebFormat(const std::string& path,
                                     const WebOptions& web) {
  if (!web.format.empty()) return web.format;
  const std::string extension = Extension(path);
  if (extension == ".svg") return "svg";
  if (extension == ".html" || extension == ".htm") return "html";
  return std::nullopt;
}

void AddWebOptions(CLI::App& subcommand, WebOptions& web, bool forExport) {
  // A movie subcommand lists them apart: they matter only for web output.
  CLI::App& command = forExport
                          ? subcommand
                          : *subcommand.add_option_group(
                                "Web output", "with -o NAME.svg or NAME.html");
  command
      .add_option("--format", web.format,
                  "svg or html (default: from the output's extension; "
                  "needed with -o -)")
      ->check(CLI::IsMember({"svg", "html"}));
  command.add_option("--frame", web.frame,
                     "the frame of a still SVG: N, first or last (default: "
                     "the frame the movie stops on, else the last)");
  if (forExport)
    command
        .add_option("--scale", web.scale,
                    "width and height per stage pixel (default 1)")
        ->check(CLI::Range(0.01, 100.0));
  else
    command.add_option("--swf", web.keepSwf,
                       "with a .svg or .html output: keep the movie too, as "
                       "this file");
  command.add_flag("--animate", web.animate,
                   "SVG: the whole timeline as CSS animation, for an <img>");
  // graph's own --slide-seconds times the movie itself, whose export then
  // keeps that pace; text and moving have no slides.
  if (forExport)
    command
        .add_option("--slide-seconds", web.slideSeconds,
                    "animated SVG of a chart: seconds each slide shows "
                    "(default 2)")
        ->check(CLI::Range(0.05, 3600.0));
  command.add_flag("--smooth", web.smooth,
                   "HTML: move smoothly between frames instead of frame by "
                   "frame");
  command.add_flag("--fragment", web.fragment,
                   "HTML: only the <svg> element with its style and script, "
                   "to paste into a page");
}

void AddExportOptions(CLI::App& command, ExportCommand& options) {
  command.add_option("movie", options.input, "the SWF movie (FWS or CWS)")
      ->required();
  command.add_option("-o,--output", options.output,
                     "OUT.svg, OUT.html (or .htm), or - for standard output "
                     "(default: the movie's name with .svg, here)");
  AddWebOptions(command, options.web, true);
}

void AddInspectOptions(CLI::App& command, InspectCommand& options) {
  command.add_option("movie", options.input, "the SWF movie (FWS or CWS)")
      ->required();
  command.add_flag("--json", options.json, "print the report as JSON");
}

int RunExportCommand(const ExportCommand& command) {
  std::string output = command.output;
  if (output.empty())
    output = std::filesystem::path(command.input)
                 .filename()
                 .replace_extension(".svg")
                 .string();
  const std::optional<std::string> format = WebFormat(output, command.web);
  if (!format)
    return Problem("export",
                   "cannot tell the format of " + Quote(output) +
                       ": name it .svg, .html or .htm, or give --format",
                   kUsage);
  std::optional<ReadBack> back = Load("export", command.input, true);
  if (!back) return kUsage;
  return Export("export", *back, output, *format, command.web);
}

int RunInspectCommand(const InspectCommand& command) {
  std::optional<ReadBack> back = Load("inspect", command.input, false);
  if (!back) return kUsage;
  const nlohmann::ordered_json report = pb::Inspect(back->movie);
  if (command.json)
    std::cout << report.dump(2, ' ', false,
                             nlohmann::ordered_json::error_handler_t::replace)
              << "\n";
  else
    std::cout << pb::InspectText(report);
  return 0;
}

WebOutput::WebOutput(std::string output, WebOptions web)
    : output_(std::move(output)), web_(std::move(web)) {}

WebOutput::~WebOutput() {
  if (temporary_) std::filesystem::remove(swf_);
}

bool WebOutput::Prepare(std::string_view command) {
  if (!web_.keepSwf.empty()) {
    swf_ = web_.keepSwf;
    return true;
  }
  const char* folder = std::getenv("TMPDIR");
  std::string path =
      std::string(folder && *folder ? folder : "/tmp") + "/swfgen-XXXXXX.swf";
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) {
    Problem(command, "cannot make a temporary movie file in " + path, kFailed);
    return false;
  }
  ::close(fd);
  swf_ = path;
  temporary_ = true;
  return true;
}

int WebOutput::Finish(std::string_view command, bool json) {
  std::optional<ReadBack> back = Load(command, swf_, true);
  if (!back) return kUsage;
  const std::string format = WebFormat(output_, web_).value_or("svg");
  if (int code = Export(command, *back, output_, format, web_)) return code;
  if (output_ == "-") return 0;
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(output_, error);
  const pb::Rect& stage = back->movie.frameSize;
  const int64_t width = (stage.xMax - stage.xMin) / 20;
  const int64_t height = (stage.yMax - stage.yMin) / 20;
  const size_t frames = back->playback->frames.size();
  if (json) {
    nlohmann::json report = {{"path", output_},  {"format", format},
                             {"width", width},   {"height", height},
                             {"frames", frames}, {"bytes", bytes}};
    if (!temporary_) report["swf"] = swf_;
    std::cout << report.dump(-1, ' ', false,
                             nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
  }
  if (!temporary_) std::cout << "wrote " << swf_ << "\n";
  std::cout << "wrote " << output_ << ": " << width << " x " << height
            << " px, " << frames << (frames == 1 ? " frame" : " frames") << ", "
            << bytes << " bytes\n";
  return 0;
}

}  // namespace swfgen::cli
