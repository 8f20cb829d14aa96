// swfgen: the module's three functions from the command line. Every
// subcommand runs through the script host and the module, as an extension
// script would call them.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform.h"
#include "record_set.h"
#include "script_host.h"

namespace swfgen::cli {
namespace {

using nlohmann::json;

enum ExitCode { kSuccess = 0, kRefused = 1, kUsage = 2 };

constexpr const char* kDefaultText = "こんにちは swfgen";

// Options shared by the text subcommands.
struct TextOptions {
  std::string output;
  std::string text = kDefaultText;
  std::string font;
  int size = 32;
  std::string color = "#000000";
  std::string bgcolor = "#FFFFFF";
};

struct MovingOptions {
  int frames = 60;
  int delay = 6;
  int scale = 300;
  int alpha = 100;
  int rotate = 90;
  int dx = 0;
  int dy = 0;
  bool hide = false;
  bool fromRight = false;
};

struct GraphOptions {
  std::string output = "graph.swf";
  std::string input;
  std::string label = "0";
  int width = 400;
  int height = 300;
  std::string title = "swfgen";
};

// The record set of `swfgen graph` without --input.
json SampleRecords() {
  return json::array({json::array({"city", "spring", "summer", "autumn"}),
                      json::array({"Tokyo", 12, 25, 18}),
                      json::array({"Sapporo", 6, 20, 12}),
                      json::array({"Naha", 21, 28, 25})});
}

// A script value literal; non-ASCII as \u escapes, which the engine reads
// whatever its source encoding.
std::string Literal(const json& value) {
  return value.dump(-1, ' ', true);
}

std::string Call(const std::string& function, const json& arguments) {
  std::string call = function + "(";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) call += ", ";
    call += Literal(arguments[i]);
  }
  return call + ")";
}

class Runner {
 public:
  explicit Runner(const std::string& module) : module_(module) {}

  // Evaluates source; on failure prints the message and gives the exit code.
  std::optional<host::Outcome> Run(const std::string& source,
                                   const std::string& name, int& exitCode,
                                   const std::vector<std::string>& args = {}) {
    std::string error;
    auto scriptHost = host::ScriptHost::Create(host::ModulePath(module_), error);
    if (!scriptHost) {
      std::cerr << "swfgen: " << error << "\n";
      exitCode = kRefused;
      return std::nullopt;
    }
    scriptHost->SetScriptArguments(args);
    host::Outcome outcome = scriptHost->Evaluate(source, name);
    if (!outcome.ok) {
      std::cerr << (outcome.refused ? "swfgen: " : name + ": ") << outcome.error
                << "\n";
      exitCode = kRefused;
      return std::nullopt;
    }
    exitCode = kSuccess;
    return outcome;
  }

 private:
  std::string module_;
};

// Runs a call that returns [width, height] and reports the movie.
int RunSizedCall(Runner& runner, const std::string& call,
                 const std::string& output) {
  int exitCode = kSuccess;
  std::optional<host::Outcome> outcome = runner.Run(call, "swfgen", exitCode);
  if (!outcome) return exitCode;
  json size = json::parse(outcome->json, nullptr, false);
  if (size.is_array() && size.size() == 2)
    std::cout << "wrote " << output << ": " << size[0].dump() << " x "
              << size[1].dump() << " px\n";
  else
    std::cout << "wrote " << output << "\n";
  return kSuccess;
}

json TextArguments(const TextOptions& o) {
  return json::array({o.output, o.text, o.font, o.size, o.color, o.bgcolor});
}

int RunText(Runner& runner, const TextOptions& o) {
  // height goes through the module's decimal-text reading, as a script's
  // "32" or "32px" would.
  json arguments = TextArguments(o);
  arguments[3] = std::to_string(o.size);
  return RunSizedCall(runner, Call("SWFText", arguments), o.output);
}

int RunMoving(Runner& runner, const TextOptions& o, const MovingOptions& m) {
  json arguments = TextArguments(o);
  arguments.push_back(json::array({m.frames, m.delay, m.scale, m.alpha,
                                   m.rotate, m.dx, m.dy, !m.hide,
                                   !m.fromRight}));
  return RunSizedCall(runner, Call("SWFMoving", arguments), o.output);
}

int RunGraph(Runner& runner, const GraphOptions& g) {
  std::string error;
  std::optional<json> records =
      g.input.empty() ? SampleRecords() : ReadRecordSet(g.input, error);
  std::optional<int> sub;
  if (records) sub = LabelIndex(*records, g.label, error);
  if (!records || !sub) {
    std::cerr << "swfgen graph: " << error << "\n";
    return kUsage;
  }
  json arguments =
      json::array({*records, g.width, g.height, g.output, g.title, *sub});
  int exitCode = kSuccess;
  if (!runner.Run(Call("SWFGraph", arguments), "swfgen", exitCode))
    return exitCode;
  size_t frames = records->empty() ? 0 : records->size() - 1;
  std::cout << "wrote " << g.output << ": " << g.width << " x " << g.height
            << " px, " << frames << " frames\n";
  return kSuccess;
}

int RunScript(Runner& runner, const std::string& script,
              const std::vector<std::string>& args) {
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << "swfgen run: cannot read " << script << "\n";
    return kUsage;
  }
  std::ostringstream source;
  source << in.rdbuf();
  int exitCode = kSuccess;
  runner.Run(source.str(), script, exitCode, args);
  return exitCode;
}

// The renderer script of the player tools.
std::string RendererPath() {
  if (const char* env = std::getenv("SWFGEN_RENDERER"); env && *env) return env;
  return std::string(SWFGEN_SOURCE_DIR) + "/tools/render/cli.mjs";
}

void AddTextOptions(CLI::App& command, TextOptions& o,
                    const std::string& defaultOutput) {
  o.output = defaultOutput;
  command.add_option("text", o.text, "the line of text (UTF-8)")
      ->capture_default_str();
  command.add_option("-o,--output", o.output, "the movie file to write")
      ->capture_default_str();
  command.add_option("--font", o.font, "font family name")
      ->capture_default_str();
  command.add_option("--size", o.size, "text height in pixels")
      ->capture_default_str();
  command.add_option("--color", o.color, "text colour #RRGGBB")
      ->capture_default_str();
  command.add_option("--bgcolor", o.bgcolor, "background colour #RRGGBB")
      ->capture_default_str();
}

int Main(int argc, char** argv) {
  CLI::App app{"swfgen writes SWF movies of text, animated text and bar "
               "charts through the swfgen module."};
  app.require_subcommand(1);
  std::string module;
  app.add_option("--module", module,
                 "the module to load (default: $SWFGEN_MODULE, else the "
                 "build tree's libswfgen.so)");

  TextOptions text, moving;
  text.font = moving.font = DefaultFontFamily();
  CLI::App* textCommand =
      app.add_subcommand("text", "one line of text as a one-frame movie");
  AddTextOptions(*textCommand, text, "text.swf");

  MovingOptions m;
  CLI::App* movingCommand = app.add_subcommand(
      "moving", "characters that appear (or vanish) one after another");
  AddTextOptions(*movingCommand, moving, "moving.swf");
  movingCommand->add_option("--frames", m.frames, "total number of frames")
      ->capture_default_str();
  movingCommand->add_option("--delay", m.delay,
                            "frames each character's animation overlaps the next")
      ->capture_default_str();
  movingCommand->add_option("--scale", m.scale,
                            "scale (percent) at the animated end")
      ->capture_default_str();
  movingCommand->add_option("--alpha", m.alpha,
                            "fade (percent; 100 = from/to transparent)")
      ->capture_default_str();
  movingCommand->add_option("--rotate", m.rotate,
                            "rotation (degrees) at the animated end")
      ->capture_default_str();
  movingCommand->add_option("--dx", m.dx, "horizontal offset (pixels)")
      ->capture_default_str();
  movingCommand->add_option("--dy", m.dy, "vertical offset (pixels)")
      ->capture_default_str();
  movingCommand->add_flag("--hide", m.hide,
                          "characters vanish instead of appearing");
  movingCommand->add_flag("--from-right", m.fromRight,
                          "the last character moves first");

  GraphOptions g;
  CLI::App* graphCommand = app.add_subcommand(
      "graph", "a bar-chart slide show, one frame per data record");
  graphCommand->add_option("-o,--output", g.output, "the movie file to write")
      ->capture_default_str();
  graphCommand
      ->add_option("-i,--input", g.input,
                   "records: CSV (UTF-8, first row the header) or a .json "
                   "array of arrays; a sample table when omitted")
      ->check(CLI::ExistingFile);
  graphCommand->add_option("--label", g.label,
                           "label column: header name or index")
      ->capture_default_str();
  graphCommand->add_option("--width", g.width, "movie width in pixels")
      ->capture_default_str();
  graphCommand->add_option("--height", g.height, "movie height in pixels")
      ->capture_default_str();
  graphCommand->add_option("--title", g.title, "title line")
      ->capture_default_str();

  std::string script;
  std::vector<std::string> scriptArgs;
  CLI::App* runCommand =
      app.add_subcommand("run", "run an extension script (UTF-8 JavaScript)");
  runCommand->add_option("script", script, "the script")->required();
  runCommand->add_option("args", scriptArgs, "strings for scriptArgs");
  runCommand->positionals_at_end();

  CLI::App* renderCommand = app.add_subcommand(
      "render", "render a frame to PNG: render MOVIE.swf -o OUT.png "
                "[--frame N] [--click X,Y ...] [--browser PATH]");
  CLI::App* previewCommand = app.add_subcommand(
      "preview", "an HTML page that plays the movie: preview MOVIE.swf "
                 "[--serve]");
  for (CLI::App* command : {renderCommand, previewCommand}) {
    command->prefix_command();
    command->set_help_flag();  // the renderer answers --help itself
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsage;
  }

  Runner runner(module);
  try {
    if (*textCommand) return RunText(runner, text);
    if (*movingCommand) return RunMoving(runner, moving, m);
    if (*graphCommand) return RunGraph(runner, g);
    if (*runCommand) return RunScript(runner, script, scriptArgs);
  } catch (const json::exception&) {
    // Only dump() throws here: an argument that is not UTF-8.
    std::cerr << "swfgen: arguments must be UTF-8 text\n";
    return kUsage;
  }
  for (CLI::App* command : {renderCommand, previewCommand}) {
    if (!*command) continue;
    std::vector<std::string> args = {command->get_name()};
    for (const std::string& arg : command->remaining()) args.push_back(arg);
    std::string renderer = RendererPath();
    if (!std::filesystem::exists(renderer)) {
      std::cerr << "swfgen: the renderer " << renderer
                << " is missing (SWFGEN_RENDERER names another)\n";
      return kRefused;
    }
    return ExecRenderer(renderer, args);
  }
  return kUsage;
}

}  // namespace
}  // namespace swfgen::cli

int main(int argc, char** argv) { return swfgen::cli::Main(argc, argv); }
