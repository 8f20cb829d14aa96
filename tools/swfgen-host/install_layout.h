// Where the programs find the module and their other parts: relative to the
// directory of the running program, in the installed layout or in the build
// tree, so that no absolute path is compiled in.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace swfgen::host {

// The directory that holds the running program ("" when unknown).
std::string ExecutableDirectory();

// The first of the paths (each relative to the running program's
// directory) that exists; the first path when none does, so that a message
// names the installed location.
std::string BesideExecutable(std::initializer_list<std::string_view> paths);

// The version marker a module file carries, or nothing.
[[nodiscard]] std::optional<std::string> ModuleVersion(
    const std::string& modulePath);

// What --version prints: the program's version, then the module's.
std::string VersionText(std::string_view program,
                        const std::string& modulePath);

}  // namespace swfgen::host
