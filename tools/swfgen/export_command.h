// swfgen export and swfgen inspect, and the web output of the movie
// subcommands: a movie read back and written as SVG or HTML.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace swfgen::cli {

// How a movie becomes a web file; the same options for `swfgen export`
// and for text, moving and graph with -o title.svg or title.html.
struct WebOptions {
  std::string format;  // svg or html; empty: from the output's extension
  std::string frame;   // N, first or last; empty: the default frame
  double scale = 1;
  bool animate = false;
  double slideSeconds = 2;
  bool smooth = false;
  bool fragment = false;
  std::string keepSwf;  // movie subcommands: --swf FILE
};

struct ExportCommand {
  std::string input;
  std::string output;
  WebOptions web;
};

struct InspectCommand {
  std::string input;
  bool json = false;
};

void AddExportOptions(CLI::App& command, ExportCommand& options);
void AddInspectOptions(CLI::App& command, InspectCommand& options);
// The web options; a movie subcommand has --swf FILE, and no --scale,
// which it has for its animation.
void AddWebOptions(CLI::App& command, WebOptions& web, bool forExport);

int RunExportCommand(const ExportCommand& command);
int RunInspectCommand(const InspectCommand& command);

// The web format an output path asks for ("svg", "html"), or nothing for
// a movie.
std::optional<std::string> WebFormat(const std::string& path,
                                     const WebOptions& web);

// A movie subcommand writing a web file: the SWF the module writes first,
// kept at --swf FILE or else in a temporary file that is removed.
class WebOutput {
 public:
  // output: the -o path; the module's path is swfPath() afterwards.
  WebOutput(std::string output, WebOptions web);
  ~WebOutput();
  WebOutput(const WebOutput&) = delete;
  WebOutput& operator=(const WebOutput&) = delete;

  // false, with the reason printed, when no temporary file can be made.
  bool Prepare(std::string_view command);
  const std::string& SwfPath() const { return swf_; }
  // Exports the movie the module wrote; the exit code.
  int Finish(std::string_view command, bool json);

 private:
  std::string output_;
  WebOptions web_;
  std::string swf_;
  bool temporary_ = false;
};

}  // namespace swfgen::cli
