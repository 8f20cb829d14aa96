/*
 * Renders file names for display and sends a subcommand's messages through its Speaker. ShownPath
 * decodes a name character by character, choosing an escape or the original bytes. Warn speaks at
 * once or, when strict, stores the text in kept_, which stays unsaid until Settle joins it into
 * one line and returns the exit code.
 */
#include "warnings.h"

#include <cstdio>
#include <iostream>

#include "command_line.h"
#include "swfgen-host/script_text.h"

namespace swfgen::cli {
namespace {

// Characters that move the cursor, end a line or turn the direction of
// the text after them.
bool IsHidden(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E ||
         c == 0x200F || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

const char* NamedEscape(char32_t c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  // The longest result, a two-character prefix with eight hex digits, fits with its terminator.
  char escape[16];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string ShownPath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  for (size_t at = 0; at < path.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = DecodeUtf8(path, at);
    if (!c) {
      // Stepping one byte here keeps the loop moving when decoding fails. The unsigned cast stops
      // sign extension: a stray byte E9 gives \xe9, not \xffffffe9.
      AppendEscape(shown, "\\x%02x", static_cast<unsigned char>(path[at++]));
    } else if (const char* named = NamedEscape(*c)) {
      shown += named;
    } else if (*c < 0x20 || *c == 0x7F) {
      AppendEscape(shown, "\\x%02x", static_cast<unsigned>(*c));
    } else if (IsHidden(*c)) {
      AppendEscape(shown, "\\u%04x", static_cast<unsigned>(*c));
    } else {
      shown.append(path.substr(start, at - start));
    }
  }
  return shown;
}

void SayOnStandardError(const std::string& line) { std::cerr << line << "\n"; }

int Speaker::Problem(const std::string& problem, int code) const {
  say(name + ": " + problem);
  return code;
}

Warnings::Warnings(Speaker speaker, bool strict)
    : speaker_(std::move(speaker)), strict_(strict) {}

void Warnings::Warn(const std::string& warning) {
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
  // Emptied so that a second call returns 0 instead of repeating the error.
  kept_.clear();
  return speaker_.Problem(line + "--strict makes that an error",
                          host::kUsageExit);
}

}  // namespace swfgen::cli
