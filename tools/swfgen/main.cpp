// swfgen: the module's three functions from the command line. Every
// subcommand runs through the script host and the module, as an extension
// script would call them; the command line checks what it is given before
// the call, explains a refusal after it, and puts the movie where it
// belongs, as a page or a picture when asked.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>

#include "arguments.h"
#include "batch.h"
#include "color.h"
#include "command_line.h"
#include "export_command.h"
#include "help_format.h"
#include "input_file.h"
#include "install_layout.h"
#include "movie_command.h"
#include "movie_staging.h"
#include "platform.h"
#include "render_outputs.h"
#include "script_host.h"
#include "text_input.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kUsage = host::kUsageExit;

// Everything the command line sets, each subcommand's options apart; the
// parser writes into them.
struct Options {
  std::string module;
  MovieOptions movies;
  std::string lang;  // fonts
  std::string script;
  std::vector<std::string> scriptArgs;
  ExportCommand exportCommand;
  InspectCommand inspectCommand;
  BatchCommand batchCommand;
};

int RunMovie(const CLI::App& command, Options& options) {
  return RunMovieCommand(command, options.movies, options.module);
}

int RunFonts(const CLI::App&, Options& options) {
  FontCatalogue fonts;
  for (const std::string& family : fonts.Families(options.lang))
    std::cout << family << "\n";
  return kSuccess;
}

int RunColors(const CLI::App&, Options&) {
  std::cout << ColorList();
  return kSuccess;
}

void NoOptions(CLI::App&, Options&) {}

// An extension script; the module's refusal it does not catch is said in
// the module's words, then in English.
int RunScript(const CLI::App&, Options& options) {
  const std::string& script = options.script;
  std::string error;
  std::optional<std::string> source = ReadInput(script, kScriptInput, error);
  if (!source) {
    std::cerr << "swfgen run: " << error << "\n";
    return kUsage;
  }
  auto scriptHost =
      host::ScriptHost::Create(host::ModulePath(options.module), error);
  if (!scriptHost) {
    std::cerr << "swfgen: " << error << "\n";
    return kFailed;
  }
  scriptHost->SetScriptArguments(options.scriptArgs);
  const host::Outcome outcome = scriptHost->Evaluate(*source, script);
  if (outcome.ok) return kSuccess;
  const std::string shown = ShownPath(script);
  std::cerr << shown << ": " << outcome.error << "\n";
  if (!outcome.explanation.empty())
    std::cerr << shown << ": " << outcome.explanation << "\n";
  return kFailed;
}

// render and preview: the render tools run with the arguments that follow
// the subcommand, and their files are put in place here.
int RunRenderer(const CLI::App& subcommand, Options&) {
  RendererRun run;
  run.args = {subcommand.get_name()};
  for (const std::string& arg : subcommand.remaining()) run.args.push_back(arg);
  run.keepInput = true;
  run.keepOutput = true;
  std::string error;
  std::unique_ptr<MovieStaging> staging = MovieStaging::Create(error);
  std::optional<int> code;
  if (staging) code = RunRenderTools(std::move(run), *staging, error);
  if (code) return *code;
  std::cerr << "swfgen: " << error << "\n";
  return kFailed;
}

void AddTextCommand(CLI::App& command, Options& options) {
  AddTextCommandOptions(command, options.movies);
}

void AddMovingCommand(CLI::App& command, Options& options) {
  AddMovingCommandOptions(command, options.movies);
}

void AddGraphCommand(CLI::App& command, Options& options) {
  AddGraphCommandOptions(command, options.movies);
}

void AddFontsOptions(CLI::App& command, Options& options) {
  command.add_option("--lang", options.lang,
                     "only families that cover this language (ja: "
                     "Japanese)");
}

void AddRunOptions(CLI::App& command, Options& options) {
  command.add_option("script", options.script, "the script")->required();
  command.add_option("args", options.scriptArgs, "strings for scriptArgs");
  command.positionals_at_end();
}

void AddExportCommandOptions(CLI::App& command, Options& options) {
  AddExportOptions(command, options.exportCommand);
}

int RunExport(const CLI::App&, Options& options) {
  return RunExportCommand(options.exportCommand);
}

void AddInspectCommandOptions(CLI::App& command, Options& options) {
  AddInspectOptions(command, options.inspectCommand);
}

int RunInspect(const CLI::App&, Options& options) {
  return RunInspectCommand(options.inspectCommand);
}

void AddBatchCommandOptions(CLI::App& command, Options& options) {
  AddBatchOptions(command, options.batchCommand);
}

int RunBatch(const CLI::App&, Options& options) {
  return RunBatchCommand(options.batchCommand, options.module);
}

// Everything after the subcommand goes to the render tools as it is.
void AddRendererArguments(CLI::App& command, Options&) {
  command.prefix_command();
  command.set_help_flag();  // the renderer answers --help itself
}

// A subcommand: its name and line in the help, its options, and what it
// runs once they are parsed.
struct Subcommand {
  std::string_view name;
  std::string_view description;
  void (*addOptions)(CLI::App& command, Options& options);
  int (*run)(const CLI::App& command, Options& options);
};

// In the order the help lists them.
constexpr Subcommand kSubcommands[] = {
    {"text", "one line of text as a one-frame movie", AddTextCommand, RunMovie},
    {"moving", "characters that appear (or vanish) one after another",
     AddMovingCommand, RunMovie},
    {"graph", "a bar-chart slide show, one frame per data record",
     AddGraphCommand, RunMovie},
    {"batch", "many movies, pages and pictures from a CSV or JSON Lines file",
     AddBatchCommandOptions, RunBatch},
    {"fonts", "list the font families that can be used", AddFontsOptions,
     RunFonts},
    {"colours", "list the colour names that --color and --bgcolor take",
     NoOptions, RunColors},
    {"run", "run an extension script (UTF-8 JavaScript)", AddRunOptions,
     RunScript},
    {"render", "render frames to PNG, GIF, APNG or WebM (render --help)",
     AddRendererArguments, RunRenderer},
    {"preview", "a web page that plays the movie (preview --help)",
     AddRendererArguments, RunRenderer},
    {"export", "the movie as SVG or an HTML page that plays without a player",
     AddExportCommandOptions, RunExport},
    {"inspect", "what a movie holds: header, frames, characters, fonts",
     AddInspectCommandOptions, RunInspect},
};

void AddProgramOptions(CLI::App& app, Options& options) {
  // Before the subcommands, which take the program's formatter.
  app.formatter(std::make_shared<HelpFormatter>());
  // A repeated option takes its last value, as in ffmpeg and ImageMagick.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "print the help of every subcommand");
  app.add_option("--module", options.module,
                 "the module to load (default: $SWFGEN_MODULE, else the "
                 "module installed beside this program)");
  app.set_version_flag("-V,--version", [&options] {
    return host::VersionText("swfgen", host::ModulePath(options.module));
  });
  for (const Subcommand& subcommand : kSubcommands) {
    CLI::App* command = app.add_subcommand(std::string(subcommand.name),
                                           std::string(subcommand.description));
    subcommand.addOptions(*command, options);
  }
}

int RunSubcommand(const Subcommand& subcommand, const CLI::App& command,
                  Options& options) {
  try {
    return subcommand.run(command, options);
  } catch (const nlohmann::json::exception&) {
    // Only dump() throws here: an argument that is not UTF-8.
    std::cerr << "swfgen: arguments must be UTF-8 text\n";
    return kUsage;
  } catch (const std::bad_alloc&) {
    // What was being written is left as it was: outputs are replaced only
    // when complete.
    std::cerr << "swfgen " << subcommand.name << ": out of memory\n";
    return kFailed;
  }
}

int Main(int argc, char** argv) {
  CLI::App app{
      "swfgen writes SWF movies of text, animated text and bar "
      "charts through the swfgen module, and renders, exports and "
      "previews them.",
      "swfgen"};
  Options options;
  AddProgramOptions(app, options);
  Arguments arguments = ReadArguments(app, {argv, argv + argc});
  const std::string speaker =
      "swfgen" +
      (arguments.subcommand.empty() ? "" : " " + arguments.subcommand);
  if (arguments.problem) {
    std::cerr << speaker << ": " << *arguments.problem << "\n";
    return kUsage;
  }
  for (const std::string& notice : arguments.notices)
    std::cerr << speaker << ": " << notice << "\n";
  std::vector<char*> words;
  for (std::string& word : arguments.words) words.push_back(word.data());
  if (std::optional<int> exit = host::ParseCommandLine(
          app, static_cast<int>(words.size()), words.data()))
    return *exit;
  for (const Subcommand& subcommand : kSubcommands) {
    const CLI::App& command = *app.get_subcommand(std::string(subcommand.name));
    if (command) return RunSubcommand(subcommand, command, options);
  }
  return kUsage;
}

}  // namespace
}  // namespace swfgen::cli

int main(int argc, char** argv) {
  // Beside a subcommand's work: reading the arguments, loading the module.
  try {
    return swfgen::cli::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "swfgen: out of memory\n";
    return 1;
  }
}
