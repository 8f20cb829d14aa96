// Small fixtures the test suites share: a scratch folder removed with the
// test and a rasteriser installed for a scope.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "font/rasteriser.h"

namespace swfgen::testing {

// A fresh folder under the temporary directory, removed with everything in
// it when the object goes; path() is empty when it could not be made.
class ScratchDir {
 public:
  // A name nobody holds yet: creating the folder fails for an existing one.
  ScratchDir() {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !error && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("swfgen-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error))
        path_ = candidate.string();
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The file: URL of an absolute path: file:///tmp/a.swf, file:///C:/Temp/a.swf.
inline std::string FileUrl(const std::filesystem::path& path) {
  const std::string generic = path.generic_string();
  return (generic.starts_with('/') ? "file://" : "file:///") + generic;
}

// Installs a rasteriser (nullptr: the platform's own) for the scope and puts
// the previous one back, also when a failed assertion leaves the test early,
// so that no later test draws with one that is gone.
class RasteriserScope {
 public:
  explicit RasteriserScope(FontRasteriser* rasteriser)
      : previous_(SetRasteriser(rasteriser)) {}
  ~RasteriserScope() { SetRasteriser(previous_); }
  RasteriserScope(const RasteriserScope&) = delete;
  RasteriserScope& operator=(const RasteriserScope&) = delete;

 private:
  FontRasteriser* previous_;
};

}  // namespace swfgen::testing
