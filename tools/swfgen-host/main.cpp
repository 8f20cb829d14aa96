// swfgen-host: runs an extension script with the module's functions as
// globals, the way the authoring application runs it.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "command_line.h"
#include "install_layout.h"
#include "script_host.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Runs an extension script (UTF-8 JavaScript) with SWFText, SWFMoving "
      "and SWFGraph as globals. A function that fails throws an Error with "
      "the module's message; an uncaught error ends the run with exit code 1.",
      "swfgen-host"};
  std::string module;
  std::string script;
  std::vector<std::string> scriptArgs;
  app.add_option("--module", module,
                 "the module to load (default: $SWFGEN_MODULE, else the "
                 "module installed beside this program)");
  app.set_version_flag("--version", [&module] {
    return swfgen::host::VersionText("swfgen-host",
                                     swfgen::host::ModulePath(module));
  });
  app.add_option("script", script, "the script to run")->required();
  app.add_option("args", scriptArgs, "strings for the script's scriptArgs");
  app.positionals_at_end();
  if (std::optional<int> exit = swfgen::host::ParseCommandLine(app, argc, argv))
    return *exit;

  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << "swfgen-host: cannot read " << script << "\n";
    return swfgen::host::kUsageExit;
  }
  std::ostringstream source;
  source << in.rdbuf();

  std::string error;
  auto host = swfgen::host::ScriptHost::Create(
      swfgen::host::ModulePath(module), error);
  if (!host) {
    std::cerr << "swfgen-host: " << error << "\n";
    return 1;
  }
  host->SetScriptArguments(scriptArgs);
  swfgen::host::Outcome outcome = host->Evaluate(source.str(), script);
  if (!outcome.ok) {
    std::cerr << script << ": " << outcome.error << "\n";
    return 1;
  }
  return 0;
}
