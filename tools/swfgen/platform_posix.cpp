// fontconfig for the fonts, POSIX for files and for exec.
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "platform.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

const FcChar8* Fc(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

bool IsAscii(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// A pattern's family names, the ASCII ones first: face names reach the
// module as Shift-JIS bytes, and the Latin name is the one every platform
// knows.
std::vector<std::string> FamilyNames(FcPattern* pattern) {
  std::vector<std::string> ascii, other;
  FcChar8* name = nullptr;
  for (int i = 0;
       FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const char* text = reinterpret_cast<const char*>(name);
    (IsAscii(text) ? ascii : other).emplace_back(text);
  }
  ascii.insert(ascii.end(), other.begin(), other.end());
  return ascii;
}

// Family names compare as fontconfig compares them: without blanks, in
// either case.
bool SameFamilyName(std::string_view a, std::string_view b) {
  const auto folded = [](std::string_view name) {
    std::string out = AsciiLower(name);
    std::erase(out, ' ');
    return out;
  };
  return folded(a) == folded(b);
}

bool CoversJapanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, Fc("ja")) != FcLangDifferentLang;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

struct FontCatalogue::Impl {
  // A configuration of our own, destroyed with the catalogue, rather than
  // the library's process-wide default that is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~Impl() {
    if (config != nullptr) FcConfigDestroy(config);
  }

  // The font the module's rasteriser picks: the family at normal weight,
  // upright, an outline font; the language asked only when family is empty.
  Pattern Match(const std::string& family, bool japanese) {
    if (config == nullptr) return nullptr;
    Pattern pattern(FcPatternCreate());
    if (!family.empty())
      FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family.c_str()));
    if (japanese) FcPatternAddString(pattern.get(), FC_LANG, Fc("ja"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(config, pattern.get(), &result));
  }
};

FontCatalogue::FontCatalogue() : impl_(std::make_unique<Impl>()) {}
FontCatalogue::~FontCatalogue() = default;

std::string FontCatalogue::DefaultFamily() {
  const std::string fallback = "IPAGothic";
  if (impl_->config == nullptr) return fallback;
  Pattern pattern(FcNameParse(Fc("sans-serif:lang=ja")));
  if (pattern == nullptr) return fallback;
  FcConfigSubstitute(impl_->config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(impl_->config, pattern.get(), &result));
  if (match == nullptr || !CoversJapanese(match.get())) return fallback;
  std::vector<std::string> names = FamilyNames(match.get());
  return names.empty() ? fallback : names.front();
}

std::vector<std::string> FontCatalogue::Families(const std::string& lang) {
  std::set<std::string> names;
  if (impl_->config == nullptr) return {};
  Pattern pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  if (!lang.empty())
    FcPatternAddString(pattern.get(), FC_LANG, Fc(lang.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(impl_->config, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    for (std::string& name : FamilyNames(fonts->fonts[i]))
      names.insert(std::move(name));
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) {
              return strcasecmp(a.c_str(), b.c_str()) < 0;
            });
  return sorted;
}

std::optional<FontCatalogue::Choice> FontCatalogue::FamilyUsed(
    const std::string& family, bool japanese) {
  // As the rasteriser does: the family first; a Shift-JIS text in a face
  // without Japanese gets the best Japanese face instead.
  Pattern match = impl_->Match(family, false);
  Choice choice;
  if (match != nullptr && japanese && !CoversJapanese(match.get())) {
    choice.japaneseSubstitute = true;
    match = impl_->Match(std::string(), true);
  }
  if (match == nullptr) return std::nullopt;
  const std::vector<std::string> names = FamilyNames(match.get());
  if (names.empty()) return std::nullopt;
  choice.family = names.front();
  choice.asked = std::any_of(
      names.begin(), names.end(),
      [&](const std::string& name) { return SameFamilyName(name, family); });
  if (choice.japaneseSubstitute) choice.asked = false;
  return choice;
}

std::string WriteProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  const fs::path folder =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::exists(folder, error))
    return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, error))
    return folder.string() + " is not a folder";
  if (fs::is_directory(target, error)) return "it is a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return std::string(std::strerror(errno)) + " (the folder " +
           folder.string() + ")";
  // The module writes a temporary file beside the target and renames it.
  std::string probe = (folder / ".swfgen-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return "the system refused it (is the disk full?)";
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
