// On this platform there is no notes library: file: URLs are decoded here.
// Accepted: file:///abs/path, file://localhost/abs/path and file:/abs/path
// with %XX escapes decoded, and a plain local path taken as it stands.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_url.h"

namespace swfgen {
namespace {

bool IsAsciiAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The URL scheme (RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"),
// or nothing when text does not start with one and is a plain path.
std::optional<std::string_view> Scheme(std::string_view text) {
  if (text.empty() || !IsAsciiAlpha(text[0])) return std::nullopt;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return text.substr(0, i);
    if (!IsAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' &&
        c != '.')
      return std::nullopt;
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; refuses a broken escape and an encoded NUL, which
// would cut the path short.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    out += byte;
    i += 2;
  }
  return out;
}

// The local path of a file: URL (text after "file:"), or nothing.
std::optional<std::string> FileUrlPath(std::string_view rest) {
  // A query or fragment is no part of the file's name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && !EqualsIgnoringCase(authority, "localhost"))
      return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  return PercentDecode(rest);
}

}  // namespace

int FilePathToLocalURL(const char* url, char* buffer, uint32_t bufferSize) {
  if (url == nullptr || buffer == nullptr || bufferSize == 0) return 0;
  std::string_view text(url);
  if (text.empty()) return 0;
  std::optional<std::string> path;
  if (std::optional<std::string_view> scheme = Scheme(text)) {
    if (!EqualsIgnoringCase(*scheme, "file")) return 0;
    path = FileUrlPath(text.substr(scheme->size() + 1));
  } else {
    path = std::string(text);
  }
  if (!path || path->size() + 1 > bufferSize) return 0;
  std::memcpy(buffer, path->c_str(), path->size() + 1);
  return 1;
}

}  // namespace swfgen
