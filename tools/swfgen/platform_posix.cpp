// fontconfig for the default font, exec for the renderer.
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform.h"

namespace swfgen::cli {
namespace {

bool IsAscii(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

}  // namespace

std::string DefaultFontFamily() {
  std::string family = "IPAGothic";
  // A configuration of our own, destroyed after the query, rather than the
  // library's process-wide default that is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return family;
  FcPattern* pattern = FcNameParse(
      reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  FcPattern* match = nullptr;
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
  }
  if (match == nullptr) {
    FcConfigDestroy(config);
    return family;
  }
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) ==
          FcLangEqual) {
    // The ASCII name: face names reach the module as Shift-JIS bytes, and
    // the Latin name is the one every platform knows.
    FcChar8* name = nullptr;
    for (int i = 0;
         FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (IsAscii(reinterpret_cast<const char*>(name))) {
        family = reinterpret_cast<const char*>(name);
        break;
      }
    }
  }
  FcPatternDestroy(match);
  FcConfigDestroy(config);
  return family;
}

int ExecRenderer(const std::string& renderer,
                 const std::vector<std::string>& args) {
  std::vector<std::string> words = {"node", renderer};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp("node", argv.data());
  std::cerr << "swfgen: cannot run node: " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace swfgen::cli
