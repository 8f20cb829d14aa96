// What a movie builder reports to its script function.
#pragma once

#include <cstdint>

namespace swfgen {

enum class BuildStatus {
  Ok,
  // A value the movie cannot hold; nothing written. argument names it.
  ValueRefused,
  // The file could not be written; the previous file is intact.
  WriteFailed,
};

struct [[nodiscard]] BuildResult {
  BuildStatus status = BuildStatus::Ok;
  // ASCII name of the refused argument as the script messages spell it
  // ("szHeight", "text", "totalFrame", "jsRecordSet", ...); null when Ok.
  const char* argument = nullptr;
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels

  static BuildResult Refuse(const char* argumentName) {
    return {BuildStatus::ValueRefused, argumentName, 0, 0};
  }
};

}  // namespace swfgen
