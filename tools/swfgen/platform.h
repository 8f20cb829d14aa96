// What the command line needs from the system: its fonts as the module's
// rasteriser finds them, and node for the render tools.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swfgen::cli {

// The system's font families, through one font configuration for the run.
// Its answers are kept, and it may be asked from several threads.
class FontCatalogue {
 public:
  FontCatalogue();
  ~FontCatalogue();
  FontCatalogue(const FontCatalogue&) = delete;
  FontCatalogue& operator=(const FontCatalogue&) = delete;

  // A proportional sans-serif family: one with Japanese characters for a
  // Japanese text.
  std::string DefaultFamily(bool japanese);
  // The same for the language lang ("ja", "ko", "ar"; "" for Latin).
  std::string DefaultFamily(const std::string& lang);

  // The first proportional sans-serif family, in fontconfig's order for
  // lang (any when empty), that has a glyph for every one of characters;
  // nothing when none has.
  std::optional<std::string> FamilyCovering(
      const std::vector<char32_t>& characters, const std::string& lang = "");

  // The names of the outline families, sorted, each once (a family may
  // have several: IPAGothic and IPAゴシック); only those that cover lang
  // when it is not empty.
  std::vector<std::string> Families(const std::string& lang);

  // The family the module draws a text in when asked for family, with the
  // Shift-JIS character set when japanese, by the module's own mapping;
  // nothing when there is no font.
  struct Choice {
    std::string family;            // what is drawn
    bool asked = false;            // it is the family asked for
    bool lacksCharacters = false;  // asked is installed without the
                                   // text's character set, family has it
  };
  std::optional<Choice> FamilyUsed(const std::string& family, bool japanese);

  // True when that face draws the byte 0x5C as a yen sign, as Japanese
  // faces do (JIS X 0201 puts ¥ where ASCII has \).
  bool DrawsYenAt5C(const std::string& family, bool japanese);

  // Those of characters that the face the module draws family in under
  // charSet lacks: each comes out as the face's missing glyph.
  std::vector<char32_t> MissingCharacters(
      const std::string& family, uint8_t charSet,
      const std::vector<char32_t>& characters);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Raises the number of files the process may hold open to the system's
// limit; that number, or 0 for no limit.
size_t RaiseOpenFileLimit();

// `node RENDERER args...` as a child: input on its standard input, or ours
// when keepInput; its standard output ours when keepOutput, else each line
// given to outputLine (else dropped); each line of its standard error given
// to errorLine (else ours). With request, the child's descriptor 3 is a
// channel (SWFGEN_OUTPUTS=3) on which each line it sends is answered with
// the line request returns. environment is added to ours. Meanwhile Ctrl-C
// is the child's to answer (a preview server stops, a render ends), and
// this process waits for it. Its exit code, or nothing with error set when
// node cannot be started.
struct RendererRun {
  using Line = std::function<void(const std::string& line)>;
  std::vector<std::string> args;
  std::string input;
  bool keepInput = false;
  bool keepOutput = false;
  Line outputLine;
  Line errorLine;
  std::function<std::string(const std::string& request)> request;
  std::vector<std::pair<std::string, std::string>> environment;
};
std::optional<int> RunRenderer(const std::string& renderer,
                               const RendererRun& run, std::string& error);

}  // namespace swfgen::cli
