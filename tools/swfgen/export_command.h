// swfgen export and swfgen inspect, and the pages of the movie
// subcommands: a movie read back and written as SVG, HTML or Lottie.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "output_set.h"
#include "playback/movie.h"
#include "playback/timeline.h"
#include "warnings.h"

namespace swfgen::cli {

// How a movie becomes a page; the same options for `swfgen export` and for
// text, moving and graph with -o title.svg or title.html.
struct WebOptions {
  // svg, html, lottie or dotlottie; empty: from the output's extension
  std::string format;
  std::string frame;  // N, first or last; empty: the default frame
  double scale = 1;
  bool animate = false;
  double slideSeconds = 2;
  bool smooth = false;
  bool fragment = false;
  bool responsive = false;
  bool transparent = false;  // no background: pages and Lottie
  std::string id;    // of the page's elements; empty: from the movie's bytes
  std::string name;  // dotLottie: the animation's id
};

struct ExportCommand {
  std::string input;
  std::string output;
  WebOptions web;
  OutputPolicy policy;
};

struct InspectCommand {
  std::string input;
  bool json = false;
};

void AddExportOptions(CLI::App& command, ExportCommand& options);
void AddInspectOptions(CLI::App& command, InspectCommand& options);
// The page options a movie subcommand shares with export, which alone has
// --scale and --format of its own.
void AddPageOptions(CLI::App& command, WebOptions& web);
// -n/--no-clobber and --force, for every subcommand that writes files.
void AddOutputPolicyOptions(CLI::App& command, OutputPolicy& policy);

int RunExportCommand(const ExportCommand& command);
int RunInspectCommand(const InspectCommand& command);

// A movie read back and played.
struct ReadBack {
  playback::Movie movie;
  playback::Playback playback;
  std::string bytes;
};

// The movie of bytes, read back and played; nothing, with the problem said
// ("NAME is damaged: ..."), when it cannot be.
std::optional<ReadBack> ReadBackMovie(const Speaker& speaker,
                                      const std::string& name,
                                      std::string bytes);

// The frame --frame names (N, first or last; empty: the default frame),
// 0-based; nothing, with error set, when the movie has no such frame.
std::optional<uint32_t> ChosenFrame(const std::string& frame,
                                    const playback::Playback& playback,
                                    std::string& error);

// The id of the animation a dotLottie file of output holds: its name
// without the extension.
std::string AnimationName(const std::string& output);

// The page of back in format (svg, html, lottie or dotlottie); nothing,
// with the problem said,
// when the options do not fit or the movie cannot be exported.
std::optional<std::string> ExportPage(const Speaker& speaker,
                                      const ReadBack& back,
                                      const std::string& format,
                                      const WebOptions& web);

}  // namespace swfgen::cli
