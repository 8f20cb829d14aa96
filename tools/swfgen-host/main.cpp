// swfgen-host: runs an extension script with the module's functions as
// globals, the way the authoring application runs it.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "bidi.h"
#include "command_line.h"
#include "install_layout.h"
#include "script_host.h"

namespace swfgen::host {
namespace {

// What the command line asks for: the module, the script and its arguments.
struct Invocation {
  // Empty without --module; ModulePath gets it as it is, both for --version and for loading.
  std::string module;
  std::string script;
  std::vector<std::string> scriptArgs;
  TextCodePage encoding = TextCodePage::ShiftJis;
  // Nothing means that no limit is set on the host.
  std::optional<double> timeout;  // seconds
  // The opposite of what SetVisualOrder takes, so RunScript negates it.
  bool logicalOrder = false;
};

// Binds the options to the fields of run by reference: nothing is filled in until the command line
// is parsed, and run must still be alive then.
void AddOptions(CLI::App& app, Invocation& run) {
  app.add_option("--module", run.module,
                 "the module to load (default: $SWFGEN_MODULE, else the "
                 "module installed beside this program)");
  app.set_version_flag("--version", [&run] {
    return VersionText("swfgen-host", ModulePath(run.module));
  });
  // Static, because the callback uses it without capturing it, after AddOptions has returned. A
  // name added here also belongs in the IsMember list and the option text.
  static const std::map<std::string, TextCodePage> kEncodings = {
      {"cp932", TextCodePage::ShiftJis},
      {"cp1252", TextCodePage::Western},
      {"utf-8", TextCodePage::Utf8}};
  app.add_option_function<std::string>(
         "--text-encoding",
         [&run](const std::string& name) {
           // at throws for an unknown name; the IsMember check lets only the map's three names get
           // this far.
           run.encoding = kEncodings.at(name);
         },
         "what script texts reach the module as, as a host converts them to "
         "its system's code page: cp932 (a Japanese system, the default), "
         "cp1252 (a Western one) or utf-8; a script names the code page to "
         "the functions itself")
      ->check(CLI::IsMember({"cp932", "cp1252", "utf-8"}))
      ->option_text("cp932|cp1252|utf-8");
  app.add_option_function<double>(
         "--timeout", [&run](double seconds) { run.timeout = seconds; },
         "ends the script once it has run this many seconds (exit code " +
             std::to_string(kTimeoutExit) +
             "); a module call that has begun finishes first. Default: none")
      ->check(CLI::Validator(
          [](std::string& value) {
            char* end = nullptr;
            // An empty result accepts the value. The whole text must be a number: "5s" stops at
            // the s and is refused, while "1e3" passes as 1000. An empty text reads as 0 and fails
            // the lower bound, and "nan" and "inf" fail the comparisons.
            const double seconds = std::strtod(value.c_str(), &end);
            return *end == '\0' && seconds > 0 && seconds < 1e9
                       ? std::string()
                       : "give a number of seconds above 0, not " + value;
          },
          "SECONDS"))
      ->option_text("SECONDS");
  app.add_flag("--no-bidi", run.logicalOrder,
               std::string("under utf-8, pass the texts drawn in the order "
                           "the script gives them; by default right-to-left "
                           "runs are reordered and Arabic letters joined, so "
                           "that the module draws them left to right") +
                   (VisualOrderAvailable()
                        ? ""
                        : " (this build has no bidirectional algorithm: "
                          "always so)"));
  // A missing script is a parse error, which ParseCommandLine turns into kUsageExit.
  app.add_option("script", run.script, "the script to run")->required();
  app.add_option("args", run.scriptArgs, "strings for the script's scriptArgs");
  app.positionals_at_end();
  // On Windows CLI11 would read /path as an option; paths stay paths.
  app.allow_windows_style_options(false);
}

// Binary mode keeps line ends as they are in the file on Windows. An empty file gives an empty
// source, not nothing; only a file that does not open gives nothing.
std::optional<std::string> ReadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream source;
  source << in.rdbuf();
  return source.str();
}

// The exit code of the run: 1 when the module cannot be loaded or the
// script ends with an uncaught error, kTimeoutExit when it runs past
// --timeout.
int RunScript(const Invocation& run, const std::string& source) {
  std::string error;
  auto host = ScriptHost::Create(ModulePath(run.module), error);
  if (!host) {
    std::cerr << "swfgen-host: " << error << "\n";
    return 1;
  }
  // All settings are made before Evaluate, which runs the script under them.
  host->SetScriptArguments(run.scriptArgs);
  host->SetTextEncoding(run.encoding);
  if (run.timeout)
    host->SetTimeLimit(std::chrono::duration<double>(*run.timeout));
  host->SetVisualOrder(!run.logicalOrder);
  Outcome outcome = host->Evaluate(source, run.script);
  // Tested before ok, so that a run stopped by the limit exits with kTimeoutExit and not with 1. A
  // limit was then given, so timeout holds a value.
  if (outcome.timedOut) {
    // A stream prints 1.5 as "1.5", where std::to_string would give "1.500000".
    std::ostringstream seconds;
    seconds << *run.timeout;
    std::cerr << run.script << ": stopped after " << seconds.str()
              << " s, the time --timeout gives it\n";
    return kTimeoutExit;
  }
  if (!outcome.ok) {
    std::cerr << run.script << ": " << outcome.error << "\n";
    // The English explanation goes on a second line after the error, and only when there is one.
    if (!outcome.explanation.empty())
      std::cerr << run.script << ": " << outcome.explanation << "\n";
    return 1;
  }
  return 0;
}

// The script is read before the module is loaded, so an unreadable script exits with kUsageExit
// whether or not the module can be found.
int Main(int argc, char** argv) {
  CLI::App app{
      "Runs an extension script (UTF-8 JavaScript) with SWFText, SWFMoving "
      "and SWFGraph as globals. A function that fails throws an Error with "
      "the module's message; an uncaught error ends the run with exit code 1.",
      "swfgen-host"};
  Invocation run;
  AddOptions(app, run);
  // The test is for the presence of a code, not its value: the 0 after --help ends the program
  // too.
  if (std::optional<int> exit = ParseCommandLine(app, argc, argv)) return *exit;
  std::optional<std::string> source = ReadScript(run.script);
  if (!source) {
    std::cerr << "swfgen-host: cannot read " << run.script << "\n";
    return kUsageExit;
  }
  return RunScript(run, *source);
}

}  // namespace
}  // namespace swfgen::host

// The entry point has to be in the global namespace, so it only hands over to Main.
int main(int argc, char** argv) { return swfgen::host::Main(argc, argv); }
