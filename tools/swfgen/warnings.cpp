/*
 * Prefixes messages with the speaker's name and hands them to its say function; strict mode holds
 * warnings in kept_ until Settle joins them into one error.
 */
#include "warnings.h"

#include <iostream>

#include "command_line.h"

namespace swfgen::cli {

void SayOnStandardError(const std::string& line) { std::cerr << line << "\n"; }

int Speaker::Problem(const std::string& problem, int code) const {
  say(name + ": " + problem);
  return code;
}

Warnings::Warnings(Speaker speaker, bool strict)
    : speaker_(std::move(speaker)), strict_(strict) {}

void Warnings::Warn(const std::string& warning) {
  // Nothing is said here under strict, so a caller that skips Settle loses these warnings.
  if (strict_)
    kept_.push_back(warning);
  else
    speaker_.say(speaker_.name + ": warning: " + warning);
}

void Warnings::Notice(const std::string& notice) const {
  speaker_.say(speaker_.name + ": " + notice);
}

int Warnings::Settle() {
  if (kept_.empty()) return 0;
  std::string line;
  for (const std::string& warning : kept_) line += warning + "; ";
  // Emptied so that a second call returns 0 unless Warn has kept more since.
  kept_.clear();
  return speaker_.Problem(line + "--strict makes that an error",
                          host::kUsageExit);
}

}  // namespace swfgen::cli
