// What the programs do with their command line before their work: parse
// it, answer --help and --version, and turn bad usage into exit code 2.
#pragma once

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

namespace swfgen::host {

// Bad usage, an unreadable input: exit code 2 in every program.
inline constexpr int kUsageExit = 2;
// A script ended for running past its time limit, as timeout(1) exits.
inline constexpr int kTimeoutExit = 124;

// Nothing when the program goes on; else the exit code: 0 after --help or
// --version, kUsageExit for bad usage and for no arguments at all (the
// usage is printed).
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc,
                                           char** argv) {
  if (argc <= 1) {
    std::cerr << app.help();
    return kUsageExit;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageExit;
  }
  return std::nullopt;
}

}  // namespace swfgen::host
