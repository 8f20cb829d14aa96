/*
 * Locates files relative to the running program and builds the version text, taking the module's
 * version from the file's raw bytes, so the module is never loaded for it.
 */
#include "install_layout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/module_version.h"

namespace swfgen::host {

std::string BesideExecutable(std::initializer_list<std::string_view> paths) {
  namespace fs = std::filesystem;
  // When the directory is unknown the base is empty, and the candidates resolve against the
  // working directory.
  const fs::path base(ExecutableDirectory());
  std::error_code error;
  for (std::string_view path : paths) {
    fs::path candidate = (base / fs::path(path)).lexically_normal();
    if (fs::exists(candidate, error)) return candidate.string();
  }
  // Reads the first element unchecked, so the list must not be empty.
  return (base / fs::path(*paths.begin())).lexically_normal().string();
}

std::optional<std::string> ModuleVersion(const std::string& modulePath) {
  std::ifstream in(modulePath, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(in),
                          std::istreambuf_iterator<char>()};
  constexpr std::string_view kPrefix = SWFGEN_MODULE_VERSION_PREFIX;
  const size_t at = bytes.find(kPrefix);
  if (at == std::string::npos) return std::nullopt;
  const size_t start = at + kPrefix.size();
  const size_t end = bytes.find('\0', start);
  // The version must end in a NUL at most 64 bytes after the prefix; only the prefix's first
  // occurrence is tried, and an empty version is accepted.
  if (end == std::string::npos || end - start > 64) return std::nullopt;
  return bytes.substr(start, end - start);
}

std::string VersionText(std::string_view program,
                        const std::string& modulePath) {
  std::string text = std::string(program) + " " SWFGEN_VERSION "\n";
  std::optional<std::string> module = ModuleVersion(modulePath);
  // CLI11 ends the text with its own line break.
  if (module)
    text += "module " + *module + " (" + modulePath + ")";
  else
    text += "module: no swfgen module at " + modulePath;
  return text;
}

}  // namespace swfgen::host
