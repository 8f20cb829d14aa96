// The running program's own path from procfs.
#include <filesystem>
#include <system_error>

#include "install_layout.h"

namespace swfgen::host {

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

}  // namespace swfgen::host
