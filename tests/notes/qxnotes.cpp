// A stand-in for the host's notes library, for the tests: ordinal 10 turns
// a file URL into a Windows path, the way the module relies on. Built once
// per calling convention (NOTES_CALL), since the module must serve both.
//
// file:///C:/dir/a.swf, file://localhost/C:/dir/a.swf -> C:\dir\a.swf
// file:///dir/a.swf, file:/dir/a.swf                 -> Z:\dir\a.swf (Wine's
//                                                       drive for /)
// %XX escapes are decoded; a text without a scheme is a path already and is
// returned as it stands; anything else (another scheme or host, a path that
// does not fit the buffer) gives 0.
#include <cstring>
#include <string>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

bool HasScheme(const char* text) {
  const char* colon = std::strchr(text, ':');
  // A drive letter (C:\...) is a path, not a scheme.
  return colon != nullptr && colon - text > 1 &&
         std::strcspn(text, "/\\") > static_cast<size_t>(colon - text);
}

// The Windows path of the part after "file:", or false.
bool PathOfFileUrl(const char* rest, std::string& path) {
  if (std::strncmp(rest, "//", 2) == 0) {
    rest += 2;
    if (StartsWithNoCase(rest, "localhost/")) {
      rest += 9;
    } else if (*rest != '/') {
      return false;  // a host of its own
    }
  }
  if (*rest != '/') return false;
  std::string decoded;
  for (const char* p = rest; *p != '\0' && *p != '?' && *p != '#'; ++p) {
    if (*p != '%') {
      decoded += *p == '/' ? '\\' : *p;
      continue;
    }
    const int high = HexDigit(p[1]);
    const int low = high < 0 ? -1 : HexDigit(p[2]);
    if (low < 0 || (high == 0 && low == 0)) return false;
    decoded += static_cast<char>(high * 16 + low);
    p += 2;
  }
  // \C:\dir -> C:\dir; \dir -> Z:\dir
  const bool drive = decoded.size() >= 3 && decoded[2] == ':';
  path = drive ? decoded.substr(1) : "Z:" + decoded;
  return true;
}

}  // namespace

extern "C" int NOTES_CALL FilePathToLocalURL(const char* url, char* buffer,
                                             int size) {
  if (url == nullptr || buffer == nullptr || size <= 0 || *url == '\0')
    return 0;
  std::string path;
  if (!HasScheme(url)) {
    path = url;
  } else if (!StartsWithNoCase(url, "file:") || !PathOfFileUrl(url + 5, path)) {
    return 0;
  }
  if (path.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}
