// What the command line needs from the system.
#pragma once

#include <string>
#include <vector>

namespace swfgen::cli {

// A Japanese-capable sans-serif family that the system's fonts provide.
std::string DefaultFontFamily();

// Replaces the process with `node RENDERER args...`; returns only on
// failure, with the exit code to use.
int ExecRenderer(const std::string& renderer,
                 const std::vector<std::string>& args);

}  // namespace swfgen::cli
