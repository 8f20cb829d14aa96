#include "movie_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "color.h"
#include "command_line.h"
#include "explanation.h"
#include "font/setup_font.h"
#include "input_file.h"
#include "install_layout.h"
#include "movie_staging.h"
#include "record_set.h"
#include "render_outputs.h"
#include "swfgen-host/bidi.h"
#include "swfgen/limits.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

using nlohmann::json;

// 1 when the module refuses or a file cannot be written; 2 for anything
// wrong with what was given.
constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kUsage = host::kUsageExit;

// Keeps a table with a complaint in every row from flooding the terminal; WarnOfTable sums up the
// rest in one line.
constexpr size_t kWarningsShown = 10;

// The record set of `swfgen graph` without --input.
json SampleRecords() {
  return json::array({json::array({"city", "spring", "summer", "autumn"}),
                      json::array({"Tokyo", 12, 25, 18}),
                      json::array({"Sapporo", 6, 20, 12}),
                      json::array({"Naha", 21, 28, 25})});
}

// A script value literal; non-ASCII as \u escapes, which the engine reads
// whatever its source encoding.
std::string Literal(const json& value) { return value.dump(-1, ' ', true); }

// value as the engine gets it from a literal of it: numbers as doubles,
// those that are not finite as null, as a literal writes them. The calls
// hold no objects.
void WriteValue(const json& value, host::ValueWriter& writer) {
  switch (value.type()) {
    case json::value_t::boolean:
      writer.Boolean(value.get<bool>());
      return;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: {
      const double number = value.get<double>();
      if (std::isfinite(number))
        writer.Number(number);
      else
        writer.Null();
      return;
    }
    case json::value_t::string:
      writer.Text(value.get_ref<const std::string&>());
      return;
    case json::value_t::array:
      writer.BeginArray();
      for (const json& element : value) WriteValue(element, writer);
      writer.EndArray();
      return;
    default:
      writer.Null();
  }
}

// "a, b, c": the literals of arguments from the first-th on.
std::string Literals(const json& arguments, size_t first = 0) {
  std::string list;
  for (size_t i = first; i < arguments.size(); ++i) {
    // Compared with first, not 0, so that a list starting at a later argument does not open with a
    // comma; RunnableCallOf starts at 1.
    if (i > first) list += ", ";
    list += Literal(arguments[i]);
  }
  return list;
}

// "lo to hi", as the help states a range.
std::string Range(int64_t lo, int64_t hi) {
  return std::to_string(lo) + " to " + std::to_string(hi);
}

// A whole frame rate as an integer, the rest as they are.
json FrameRateValue(double rate) {
  // 12.0 survives the round trip through int64_t and is given as 12; 12.5 becomes 12 on the way,
  // no longer matches, and stays 12.5.
  if (rate == static_cast<double>(static_cast<int64_t>(rate)))
    return static_cast<int64_t>(rate);
  return rate;
}

// Judges by spelling alone, without looking at the disk: a slash anywhere, or a font file's
// extension in any letter case. It decides nothing but the wording of a warning in WarnOfFontUsed.
bool LooksLikeFontFile(const std::string& font) {
  const std::string lower = AsciiLower(font);
  return lower.find('/') != std::string::npos || lower.ends_with(".ttf") ||
         lower.ends_with(".otf") || lower.ends_with(".ttc");
}

// -- Checks before the call -------------------------------------------------

// True when the module draws the text with the Shift-JIS character set:
// only a Shift-JIS text with a double-byte character or half-width katakana.
bool DrawnAsJapanese(const TextOptions& o) {
  // An unset code page counts as 932, the same reading PassesCodePage has. Japanese text sent as
  // 65001 therefore gives false here.
  return o.codePage.value_or(kShiftJis) == kShiftJis &&
         NeedsJapaneseFont(o.text);
}

// The code page of a call's texts, unless --code-page names one: 932 when
// they fit Shift-JIS and are Japanese (they hold Japanese, or the face is
// Japanese); 1252 when they fit it; otherwise UTF-8 (65001), which reaches
// every character up to U+FFFF. So a Latin face keeps its own curly quotes
// and accents instead of Shift-JIS's full-width ones from the Japanese face.
int ChooseCodePage(std::optional<int> asked, std::string_view texts,
                   bool japanese) {
  if (asked) return *asked;
  if (!ShiftJisProblem(texts) && japanese) return kShiftJis;
  if (!CodePageProblem(texts, kWestern)) return kWestern;
  return kUtf8;
}

// True when the family the module draws family in covers Japanese.
bool IsJapaneseFace(FontCatalogue& fonts, const std::string& family) {
  // Looks at the family that will really be used, not at the name given, so a name with no font of
  // its own is judged by its substitute.
  const std::optional<FontCatalogue::Choice> used =
      fonts.FamilyUsed(family, false);
  // With no font at all the face counts as not Japanese, and ChooseCodePage goes by the texts
  // alone.
  if (!used) return false;
  const std::vector<std::string> japanese = fonts.Families("ja");
  return std::find(japanese.begin(), japanese.end(), used->family) !=
         japanese.end();
}

// "A, B, C": a face list as the module reads one.
std::string FaceList(const std::vector<std::string>& faces) {
  std::string list;
  for (const std::string& face : faces)
    list += (list.empty() ? "" : ", ") + face;
  return list;
}

// The module reads face names as Shift-JIS whatever the text's code page,
// and the host converts every text of a call alike: a call in 1252 or
// 65001 names its face by the face's English family name, which is ASCII
// ("IPAゴシック" is "IPAGothic").
void NameFaceInAscii(TextOptions& o, FontCatalogue& fonts) {
  if (o.codePage == kShiftJis ||
      std::all_of(o.font.begin(), o.font.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return;
  std::vector<std::string> names = FaceNames(o.font);
  for (std::string& name : names) {
    const std::optional<FontCatalogue::Choice> used =
        fonts.FamilyUsed(name, false);
    if (used && used->asked) name = used->family;
  }
  o.font = names.size() == 1 ? names.front() : FaceList(names);
}

// A warning naming those of drawn, the characters of the text as they are
// seen (DistinctCharacters of its VisualOrder), that no face drawn has:
// each shows as the first face's missing glyph.
void WarnOfMissingCharacters(const TextOptions& o, std::vector<char32_t> drawn,
                             FontCatalogue& fonts, Warnings& warnings) {
  const uint8_t charSet = o.codePage == kUtf8  ? 1    // DEFAULT_CHARSET
                          : DrawnAsJapanese(o) ? 128  // SHIFTJIS_CHARSET
                                               : 0;   // ANSI_CHARSET
  std::vector<char32_t> missing = std::move(drawn);
  for (const std::string& face : FaceNames(o.font))
    if (!missing.empty())
      missing = fonts.MissingCharacters(face, charSet, missing);
  if (missing.empty()) return;
  std::string names;
  for (const char32_t c : missing) {
    char name[16];
    std::snprintf(name, sizeof name, "%sU+%04X", names.empty() ? "" : ", ",
                  static_cast<unsigned>(c));
    names += name;
  }
  warnings.Warn(Quote(o.font) + " has no glyph for " + names +
                ": each is drawn as the face's missing glyph");
}

// A warning when the face drawn for name is not the one asked for.
void WarnOfFaceUsed(const TextOptions& o, const std::string& name,
                    FontCatalogue& fonts, Warnings& warnings) {
  const bool japanese = DrawnAsJapanese(o);
  std::optional<FontCatalogue::Choice> used = fonts.FamilyUsed(name, japanese);
  if (!used) {
    warnings.Warn("no font answers for " + Quote(name) +
                  ": the characters stay empty");
  } else if (used->lacksCharacters) {
    warnings.Warn(Quote(name) + " has no " +
                  (japanese ? "Japanese" : "Western") +
                  " characters; the text is drawn in " + Quote(used->family) +
                  " (swfgen fonts" + (japanese ? " --lang ja" : "") +
                  " lists the families)");
  } else if (!used->asked) {
    warnings.Warn((LooksLikeFontFile(name)
                       ? "--font takes a family name, not a file"
                       : "no font family " + Quote(name) + " is installed") +
                  "; the text is drawn in " + Quote(used->family) +
                  " (swfgen fonts lists the families)");
  }
}

// A warning for each face of the list drawn that is not the one asked for.
void WarnOfFontUsed(const TextOptions& o, FontCatalogue& fonts,
                    Warnings& warnings) {
  for (const std::string& face : FaceNames(o.font))
    WarnOfFaceUsed(o, face, fonts, warnings);
}

// "a, b and c".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  // Nothing goes before the first word, " and " before the last and ", " before the others. The
  // first word is tested first, so a single word stands alone instead of starting with " and ",
  // and an empty list gives an empty text.
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return text;
}

// Typographic punctuation that alone makes a Western line Japanese: the
// Shift-JIS forms are full-width, and the whole line is drawn in the
// Japanese face.
void WarnOfFullWidthPunctuation(const TextOptions& o, FontCatalogue& fonts,
                                Warnings& warnings) {
  const std::vector<AsciiForm> marks = FullWidthPunctuation(o.text);
  // Silent unless the marks are the sole cause: with each mark in its ASCII form the text must no
  // longer need the Japanese face. A line of Latin letters in curly quotes sent as 932 is warned
  // of; one that also holds kana is not, since rewriting the quotes would change nothing.
  if (marks.empty() || !DrawnAsJapanese(o) ||
      NeedsJapaneseFont(WithAsciiPunctuation(o.text)))
    return;
  // Two lists over the same marks: names opens the sentence, and forms, with entries such as \"
  // for “, closes it with the advice.
  std::vector<std::string> names, forms;
  for (const AsciiForm& mark : marks) {
    names.emplace_back(mark.mark);
    forms.push_back(std::string(mark.ascii) + " for " + std::string(mark.mark));
  }
  // Asked for the Japanese face, because the test above has made sure that the line is drawn as
  // Japanese. When none is found the warning leaves the name out.
  const std::optional<FontCatalogue::Choice> face =
      fonts.FamilyUsed(o.font, true);
  warnings.Warn(Joined(names) +
                (names.size() == 1
                     ? " becomes a full-width Shift-JIS character"
                     : " become full-width Shift-JIS characters") +
                " and turn" + (names.size() == 1 ? "s" : "") +
                " the whole line into the Japanese face" +
                (face ? " " + Quote(face->family) : "") +
                "; for a Western face write " + Joined(forms));
}

// A backslash drawn in a face that shows the byte 0x5C as a yen sign.
void WarnOfBackslash(const TextOptions& o, FontCatalogue& fonts,
                     Warnings& warnings) {
  if (o.text.find('\\') == std::string::npos) return;
  const bool japanese = DrawnAsJapanese(o);
  // The first face of the list that has the character draws it.
  const std::vector<std::string> names = FaceNames(o.font);
  std::string drawing = names.front();
  for (const std::string& name : names) {
    if (fonts.MissingCharacters(name, 1, {U'\\'}).empty()) {
      drawing = name;
      break;
    }
  }
  if (!fonts.DrawsYenAt5C(drawing, japanese)) return;
  const std::optional<FontCatalogue::Choice> face =
      fonts.FamilyUsed(drawing, japanese);
  warnings.Warn("'\\' is drawn as '¥' in " +
                Quote(face ? face->family : drawing) +
                ", which puts the yen sign at 0x5C as Japanese faces do; "
                "write '＼' (U+FF3C) for a backslash there, or use a Western "
                "face for a line without Japanese");
}

// The language whose faces fontconfig orders for c: "ja", "ko", "ar",
// "he", "th", "hi"; "" for the Latin, Greek and Cyrillic of the default
// sans, and for the rest.
std::string LangOf(char32_t c) {
  constexpr struct {
    char32_t first, last;
    const char* lang;
  } kRanges[] = {
      {0x0590, 0x05FF, "he"}, {0xFB1D, 0xFB4F, "he"}, {0x0600, 0x06FF, "ar"},
      {0x0750, 0x077F, "ar"}, {0xFB50, 0xFDFF, "ar"}, {0xFE70, 0xFEFF, "ar"},
      {0x0900, 0x097F, "hi"}, {0x0E00, 0x0E7F, "th"}, {0x1100, 0x11FF, "ko"},
      {0x3130, 0x318F, "ko"}, {0xAC00, 0xD7AF, "ko"}, {0x3000, 0x30FF, "ja"},
      {0x3400, 0x4DBF, "ja"}, {0x4E00, 0x9FFF, "ja"}, {0xF900, 0xFAFF, "ja"},
      {0xFF00, 0xFFEF, "ja"},
  };
  for (const auto& range : kRanges)
    if (c >= range.first && c <= range.last) return range.lang;
  return "";
}

// The faces of a text drawn without --font: the default face of its main
// script (the one most of its letters are in) first, and for each
// character that no face before has, the first proportional face for that
// character's script that has it. A Japanese face draws Japanese only: the
// Latin, Greek and Cyrillic of a Japanese text take the default sans,
// which comes before it. A face that would draw no character but spaces is
// left out, so that a text of one script is drawn in one face as always.
std::vector<std::string> DefaultFaces(FontCatalogue& fonts,
                                      std::string_view drawn) {
  std::map<std::string, size_t> letters;
  std::vector<char32_t> characters;
  for (const char32_t c : DistinctCharacters(drawn)) {
    if (c == 0x20 || c == 0x3000) continue;
    characters.push_back(c);
    ++letters[LangOf(c)];
  }
  std::string main;
  size_t most = 0;
  for (const auto& [lang, count] : letters)
    if (count > most) most = count, main = lang;
  std::vector<std::string> candidates;
  if (letters.count("ja") != 0) {
    candidates.push_back(fonts.DefaultFamily(std::string()));
    candidates.push_back(fonts.DefaultFamily(std::string("ja")));
  } else {
    candidates.push_back(fonts.DefaultFamily(main));
  }
  // Each face takes what the faces before it lack.
  std::vector<std::string> faces;
  std::vector<char32_t> lacking = characters;
  const auto take = [&](const std::string& face) {
    if (std::find(faces.begin(), faces.end(), face) != faces.end()) return;
    std::vector<char32_t> still = fonts.MissingCharacters(face, 1, lacking);
    if (still.size() < lacking.size() || (faces.empty() && lacking.empty()))
      faces.push_back(face);
    lacking = std::move(still);
  };
  for (const std::string& face : candidates) take(face);
  while (!lacking.empty()) {
    const char32_t c = lacking.front();
    const std::string lang = LangOf(c);
    // The default face of the character's language, else the first that
    // has it.
    std::optional<std::string> face = fonts.DefaultFamily(lang);
    if (!fonts.MissingCharacters(*face, 1, {c}).empty())
      face = fonts.FamilyCovering({c}, lang);
    const size_t before = lacking.size();
    if (face) take(*face);
    // None has it: it stays the first face's missing glyph.
    if (lacking.size() == before) lacking.erase(lacking.begin());
  }
  if (faces.empty()) faces.push_back(candidates.back());
  return faces;
}

// The text and font of a text subcommand, checked: the text from its file
// or standard input when asked, one line the module can draw; the default
// family for it unless --font names one; and warnings for what is drawn
// otherwise than asked.
int PrepareText(const CLI::App& subcommand, TextOptions& o,
                JobContext& context) {
  const Speaker& speaker = context.warnings.speaker();
  std::string error;
  if (!o.textFile.empty() || o.text == "-") {
    std::optional<std::string> text =
        ReadTextFile(o.textFile.empty() ? "-" : o.textFile, error);
    if (!text) return speaker.Problem(error, kUsage);
    o.text = std::move(*text);
  }
  if (std::optional<std::string> problem = LineProblem(o.text, kUtf8))
    return speaker.Problem("the text: " + *problem, kUsage);
  // Without --font each character is drawn in a face of its script: a
  // Japanese face for Japanese writing, the default sans for the rest, and
  // for a character neither has (Hangul, say) the first face that has it.
  const bool defaultFace = o.font.empty() && !subcommand.count("--font");
  std::vector<std::string> faces;
  if (defaultFace) {
    faces = DefaultFaces(context.fonts, host::VisualOrder(o.text));
    o.font = FaceList(faces);
  }
  if (std::optional<std::string> problem = LineProblem(o.font))
    return speaker.Problem("--font: " + *problem, kUsage);
  // Faces of a list are mapped by their names alone, as UTF-8 calls map
  // them.
  if (faces.size() > 1)
    o.codePage = o.codePage.value_or(kUtf8);
  else
    o.codePage = ChooseCodePage(
        o.codePage, o.text,
        IsJapaneseFace(context.fonts, o.font) || HoldsJapanese(o.text));
  if (std::optional<std::string> problem = LineProblem(o.text, *o.codePage))
    return speaker.Problem("the text: " + *problem, kUsage);
  NameFaceInAscii(o, context.fonts);
  if (o.text.empty())
    context.warnings.Warn(
        "the text is empty: the movie shows only its "
        "background");
  WarnOfFontUsed(o, context.fonts, context.warnings);
  WarnOfFullWidthPunctuation(o, context.fonts, context.warnings);
  WarnOfBackslash(o, context.fonts, context.warnings);
  WarnOfMissingCharacters(o, DistinctCharacters(host::VisualOrder(o.text)),
                          context.fonts, context.warnings);
  for (const std::string& script : host::ScriptsNeedingShaping(o.text))
    context.warnings.Warn(
        "the text holds " + script +
        ", which needs shaping swfgen does not do: its letters are drawn "
        "one by one, left to right, without their marks placed or joined");
  return kSuccess;
}

// At most kWarningsShown of the table's warnings, and how many more there
// are.
void WarnOfTable(const std::string& source,
                 const std::vector<std::string>& tableWarnings,
                 Warnings& warnings) {
  for (size_t i = 0; i < tableWarnings.size() && i < kWarningsShown; ++i)
    warnings.Warn(source + ": " + tableWarnings[i]);
  // With 12 warnings, ten are shown and this adds \"2 more like these\"; with exactly ten nothing
  // is added.
  if (tableWarnings.size() > kWarningsShown)
    warnings.Warn(std::to_string(tableWarnings.size() - kWarningsShown) +
                  " more like these");
}

// The options of o that do not fit its format.
std::optional<std::string> OutputMisfit(const MovieOutput& o,
                                        const OutputFormat& format) {
  const WebOptions& web = o.web;
  const bool image = format.kind == OutputKind::Image;
  const bool still = format.name == "png" || format.name == "svg";
  if (!o.keepSwf.empty() && format.kind == OutputKind::Movie)
    return "--swf keeps the movie beside a page or picture; here -o names "
           "the movie itself";
  if (o.policy.force && o.policy.noClobber)
    return "-n and --force exclude each other";
  if (!image && !o.image.quality.empty())
    return "--quality is for a picture: -o needs " +
           ExtensionsOf({OutputKind::Image});
  if (format.kind == OutputKind::Movie && o.image.transparent)
    return "--transparent is for a page, a Lottie animation or a picture: -o "
           "needs " +
           ExtensionsOf({OutputKind::Page, OutputKind::Image});
  if (!web.frame.empty() && !still)
    return "--frame picks the frame of a still SVG or PNG";
  if (image && (web.animate || web.smooth || web.fragment || web.responsive ||
                !web.id.empty()))
    return std::string(web.animate      ? "--animate"
                       : web.smooth     ? "--smooth"
                       : web.fragment   ? "--fragment"
                       : web.responsive ? "--responsive"
                                        : "--id") +
           " is for a page: -o needs " + ExtensionsOf({OutputKind::Page});
  if (image && o.path.find('%') != std::string::npos)
    return "-o " + ShownPath(o.path) +
           ": a numbered series of frames comes from swfgen render --frames";
  return std::nullopt;
}

// The format of o and its output checked; 0, or the exit code with the
// problem said.
int PrepareOutput(const MovieOutput& o, const std::string& defaultName,
                  JobContext& context, MovieJob& job) {
  const Speaker& speaker = context.warnings.speaker();
  std::optional<OutputFormat> format;
  if (!o.format.empty())
    format = FormatNamed(o.format);
  else if (o.path == kStandardOutput)
    format = FormatNamed("swf");
  else
    format = FormatOfPath(o.path);
  if (!format && o.format.empty() && !HasExtension(o.path))
    format = FormatNamed("swf");
  if (!format)
    return speaker.Problem(
        o.format.empty()
            ? "cannot tell the format of " + Quote(ShownPath(o.path)) +
                  ": name it " +
                  ExtensionsOf({OutputKind::Movie, OutputKind::Page,
                                OutputKind::Image}) +
                  ", or give --format"
            : "--format " + Quote(o.format) + ": give " +
                  NamesOf(
                      {OutputKind::Movie, OutputKind::Page, OutputKind::Image}),
        kUsage);
  if (std::optional<std::string> misfit = OutputMisfit(o, *format))
    return speaker.Problem(*misfit, kUsage);
  job.output = o;
  job.format = *format;
  job.movieName =
      !o.keepSwf.empty()          ? o.keepSwf
      : o.path == kStandardOutput ? defaultName
      : format->kind == OutputKind::Movie
          ? o.path
          : std::filesystem::path(o.path).replace_extension(".swf").string();
  if (o.printCall) return kSuccess;
  for (const std::string& path : {o.path, o.keepSwf})
    if (!path.empty())
      if (std::optional<std::string> refusal =
              context.outputs.Check(path, o.policy))
        return speaker.Problem(*refusal, kFailed);
  return kSuccess;
}

// The first element is the place of the file name, which CallOf and RunnableCallOf fill in. The
// order is the module's parameter order, and PrepareTextJob relies on the size being at index 3.
json TextArguments(const TextOptions& o) {
  return json::array({"", o.text, o.font, o.size, o.color, o.bgcolor});
}

// The code page a call passes: none for Shift-JIS, the module's own, so
// that such a call stays what it always was.
bool PassesCodePage(std::optional<int> codePage) {
  return codePage.value_or(kShiftJis) != kShiftJis;
}

int PrepareTextJob(const CLI::App& subcommand, MovieOptions& options,
                   JobContext& context, MovieJob& job) {
  TextOptions& o = options.text;
  if (int code = PrepareOutput(o.output, "text.swf", context, job)) return code;
  if (int code = PrepareText(subcommand, o, context)) return code;
  job.function = "SWFText";
  job.arguments = TextArguments(o);
  // height goes through the module's decimal-text reading, as a script's
  // "32" or "32px" would.
  job.arguments[3] = std::to_string(o.size);
  if (PassesCodePage(o.codePage) || !o.exactSize)
    job.arguments.push_back(*o.codePage);
  if (!o.exactSize) job.arguments.push_back(1);  // fit
  job.codePage = *o.codePage;
  job.values = {{"--size", std::to_string(o.size)}};
  return kSuccess;
}

// The option array: nine elements as scripts have always passed them; the
// loop flag (and after it the frame rate, the code page, then fit) only when
// asked for, so that a call with --exact-size stays what it was.
json MovingOptionArray(const MovingOptions& m, const TextOptions& o) {
  json options = json::array({m.length, m.delay, m.glyphScale, m.alpha,
                              m.rotate, m.dx, m.dy, !m.hide, !m.fromRight});
  const bool fit = !o.exactSize;
  const bool page = PassesCodePage(o.codePage) || fit;
  if (m.noLoop || m.rate || page) options.push_back(!m.noLoop);
  if (m.rate || page) options.push_back(m.rate.value_or(12));  // the default
  if (page) options.push_back(o.codePage.value_or(kShiftJis));
  if (fit) options.push_back(1);
  return options;
}

int PrepareMovingJob(const CLI::App& subcommand, MovieOptions& options,
                     JobContext& context, MovieJob& job) {
  TextOptions& o = options.moving;
  const MovingOptions& m = options.animation;
  if (int code = PrepareOutput(o.output, "moving.swf", context, job))
    return code;
  if (int code = PrepareText(subcommand, o, context)) return code;
  job.function = "SWFMoving";
  job.arguments = TextArguments(o);
  job.arguments.push_back(MovingOptionArray(m, o));
  job.codePage = *o.codePage;
  job.values = {{"--size", std::to_string(o.size)},
                {"--length", std::to_string(m.length)},
                {"--glyph-scale", std::to_string(m.glyphScale)},
                {"--alpha", std::to_string(m.alpha)},
                {"--dx", std::to_string(m.dx)},
                {"--dy", std::to_string(m.dy)}};
  return kSuccess;
}

// The chart's parts as --readable and each part's option ask for them.
void AskParts(const GraphOptions& g, swfgen::GraphOptions& m) {
  m.legend = g.legend || g.readable;
  m.values = g.values || g.readable;
  m.axis = g.axis || g.readable;
  m.buttons = g.buttons || g.readable;
  m.seconds = g.slideSeconds;
  m.fit = g.fit || g.readable;
  m.layout = g.layout == "grouped" ? GraphLayoutKind::Grouped
                                   : GraphLayoutKind::Slides;
  m.palette = g.palette == "safe" ? GraphPalette::Safe : GraphPalette::Wheel;
}

// "#112233,#AABBCC".
std::string ColorList(const std::vector<uint32_t>& colors) {
  std::string list;
  for (const uint32_t color : colors) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color));
    list += (list.empty() ? "" : ",") + std::string(text);
  }
  return list;
}

// SWFGraph's seventh argument: [legend, values, axis, buttons, seconds,
// fit, codePage, layout, palette, numbers, colours, face] up to the last
// that is not the module's default; null when none is, so that the call
// stays the six arguments it always was.
json OptionArray(const swfgen::GraphOptions& m) {
  json elements =
      json::array({m.legend, m.values, m.axis, m.buttons, m.seconds, m.fit,
                   static_cast<int>(m.codePage), static_cast<int>(m.layout),
                   static_cast<int>(m.palette), static_cast<int>(m.numbers),
                   ColorList(m.colors), m.faceName});
  const json defaults = json::array(
      {false, false, false, false, 0, false, kShiftJis, 0, 0, 0, "", ""});
  while (!elements.empty() && elements.back() == defaults[elements.size() - 1])
    elements.erase(elements.size() - 1);
  return elements.empty() ? json() : elements;
}

// Every text of the chart, for the choice of its code page and face.
std::string ChartTexts(const json& records, const std::string& title) {
  // Joined without separators, since what counts is which characters occur, not where one cell
  // ends. Cells that are numbers by now are skipped: their digits and signs are ASCII and fit any
  // of the pages. This runs before CheckChartRecords, so the shape of the records is not yet
  // established.
  std::string texts = title;
  for (const json& record : records)
    for (const json& cell : record)
      if (cell.is_string()) texts += cell.get_ref<const std::string&>();
  return texts;
}

// --colors: colours as --color takes them, apart by commas.
int ReadColors(const GraphOptions& g, const Speaker& speaker,
               swfgen::GraphOptions& m) {
  std::string_view list = g.colors;
  while (!list.empty()) {
    const size_t comma = std::min(list.find(','), list.size());
    std::string item(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    item.erase(0, std::min(item.find_first_not_of(' '), item.size()));
    item.erase(item.find_last_not_of(' ') + 1);
    const std::optional<std::string> color = ModuleColor(item);
    if (!color)
      return speaker.Problem("--colors: " + ColorProblem(item), kUsage);
    if (m.colors.size() == kMaxGraphColors)
      return speaker.Problem(
          "--colors: at most " + std::to_string(kMaxGraphColors) + " colours",
          kUsage);
    m.colors.push_back(
        static_cast<uint32_t>(std::stoul(color->substr(1), nullptr, 16)));
  }
  return kSuccess;
}

// The chart's face and the code page of its texts: --font, or the default
// family for its texts (a Japanese one for Japanese writing), which draws
// digits and Latin letters in proportion; warned of as the text's face is.
// The texts are those of the whole table: each question of them is asked
// once.
int ChooseChartFace(std::string texts, GraphOptions& g, JobContext& context,
                    swfgen::GraphOptions& m) {
  const Speaker& speaker = context.warnings.speaker();
  TextOptions face;
  face.text = std::move(texts);
  const bool japanese = HoldsJapanese(face.text);
  face.font = g.font.empty() ? context.fonts.DefaultFamily(japanese) : g.font;
  if (std::optional<std::string> problem = LineProblem(face.font))
    return speaker.Problem("--font: " + *problem, kUsage);
  face.codePage =
      ChooseCodePage(g.codePage, face.text,
                     IsJapaneseFace(context.fonts, face.font) || japanese);
  // Hangul, say, in the default sans would be drawn as missing glyphs: a
  // sans that has every character draws it.
  const std::vector<char32_t> characters = DistinctCharacters(face.text);
  if (g.font.empty() && face.codePage == kUtf8 &&
      !context.fonts.MissingCharacters(face.font, 1, characters).empty()) {
    if (std::optional<std::string> covering =
            context.fonts.FamilyCovering(characters))
      face.font = *covering;
  }
  NameFaceInAscii(face, context.fonts);
  if (!g.font.empty()) WarnOfFontUsed(face, context.fonts, context.warnings);
  // Seen as drawn, the characters are those of the texts unless a
  // right-to-left run was reordered or joined.
  const std::string visual = host::VisualOrder(face.text);
  WarnOfMissingCharacters(
      face, visual == face.text ? characters : DistinctCharacters(visual),
      context.fonts, context.warnings);
  g.codePage = face.codePage;
  m.codePage = static_cast<TextCodePage>(*face.codePage);
  m.faceName = face.font;
  return kSuccess;
}

// The table's numbers as people write them: the decimal mark asked for,
// or the one the file's cells show; a cell that is no number ends the
// command, unless --lenient reads it as charts always did.
int ReadTableNumbers(const json& records, size_t label, const GraphOptions& g,
                     std::optional<char> delimiter, const std::string& source,
                     JobContext& context, swfgen::GraphOptions& m) {
  NumberOptions options;
  options.delimiter = delimiter;
  options.lenient = g.lenient;
  if (g.decimalComma) options.mark = DecimalMark::Comma;
  if (g.decimalPoint) options.mark = DecimalMark::Point;
  const NumberReading numbers = ReadChartNumbers(records, label, options);
  if (numbers.detected)
    context.warnings.Notice(source + ": " + *numbers.detected);
  if (!numbers.notNumbers.empty() && !g.lenient) {
    const size_t more = numbers.notNumbers.size() - 1;
    return context.warnings.speaker().Problem(
        source + ": " + numbers.notNumbers[0] +
            (more == 0 ? ""
                       : " (and " + std::to_string(more) + " more cell" +
                             (more == 1 ? "" : "s")) +
            (more == 0 ? "" : ")") +
            "; --lenient reads a cell that is no number as its leading "
            "number, 0 when there is none",
        kUsage);
  }
  WarnOfTable(source, numbers.notNumbers, context.warnings);
  if (numbers.asWritten) m.numbers = numbers.notation;
  return kSuccess;
}

// What the module refuses of a chart call, in the user's words, for the
// limits its own message does not name an option for; nothing when the
// module would write the movie, or its message says which argument. The
// check draws the whole movie, as the module does: it is made once the
// module has refused, and before any call only where a call comes too late
// to tell (--print-call, and a refusal under --strict, which this one
// comes before).
std::optional<std::string> ChartRefusal(const json& records,
                                        const ChartCall& call) {
  const auto encoding = static_cast<TextCodePage>(call.options.codePage);
  const std::optional<GraphTable> table = ModuleTable(
      records, call.label,
      [&](std::string_view text) { return host::ModuleText(text, encoding); });
  const std::optional<std::string> title =
      host::ModuleText(call.title, encoding);
  if (!table || !title) return std::nullopt;  // the module says which text
  const std::unique_lock held = HoldModuleFonts();
  const std::optional<GraphProblem> problem =
      CheckGraphMovie(*table, call.width, call.height, *title, call.options);
  if (!problem || (problem->argument != Argument::RecordSet &&
                   problem->argument != Argument::Option))
    return std::nullopt;
  return call.source + ": " +
         ChartProblemSentence(*problem, records, call.label, call.options,
                              call.width, call.height);
}

// The chart's table, read and checked: its label column found, its numbers
// read, its face and code page chosen, what is wrong said or warned of; 0,
// or the exit code that ends the command.
int ReadGraphTable(GraphOptions& g, JobContext& context, json& records,
                   int& label, swfgen::GraphOptions& m, std::string& source) {
  const Speaker& speaker = context.warnings.speaker();
  std::string error;
  ReadOptions read;
  read.encoding = EncodingNamed(g.encoding).value_or(TextEncoding::Detect);
  read.delimiter = g.delimiter;
  std::optional<json> table =
      g.input.empty() ? SampleRecords() : ReadRecordSet(g.input, read, error);
  if (!table) return speaker.Problem(error, kUsage);
  records = std::move(*table);
  source = g.input.empty() ? "the sample table" : InputName(g.input);
  AskParts(g, m);
  if (int code = ReadColors(g, speaker, m)) return code;
  if (int code = ChooseChartFace(ChartTexts(records, g.title), g, context, m))
    return code;
  const ChartCheck check = CheckChartRecords(records, g.label, *g.codePage);
  if (check.error) return speaker.Problem(source + ": " + *check.error, kUsage);
  if (std::optional<std::string> problem = LineProblem(g.title, *g.codePage))
    return speaker.Problem("--title: " + *problem, kUsage);
  label = check.label;
  const auto labelColumn = static_cast<size_t>(label);
  if (int code = ReadTableNumbers(
          records, labelColumn, g,
          g.input.empty() ? std::nullopt : read.delimiter, source, context, m))
    return code;
  WarnOfTable(source, check.warnings, context.warnings);
  return kSuccess;
}

int PrepareGraphJob(const CLI::App& subcommand, MovieOptions& options,
                    JobContext& context, MovieJob& job) {
  GraphOptions& g = options.graph;
  if (int code = PrepareOutput(g.output, "graph.swf", context, job))
    return code;
  const Speaker& speaker = context.warnings.speaker();
  if (g.layout == "grouped" && g.slideSeconds > 0)
    return speaker.Problem(
        "--slide-seconds is for slides: a grouped chart is one frame", kUsage);
  if (g.layout == "grouped" && subcommand.count("--buttons") != 0)
    context.warnings.Warn(
        "--buttons: a grouped chart is one frame, with nothing to step to");
  json records;
  int label = 0;
  swfgen::GraphOptions module;
  std::string source;
  if (int code = ReadGraphTable(g, context, records, label, module, source))
    return code;
  job.chart = ChartCall{
      static_cast<size_t>(label), g.width, g.height, g.title, module, source};
  if (g.output.printCall || context.warnings.Refuses())
    if (std::optional<std::string> refusal = ChartRefusal(records, *job.chart))
      return speaker.Problem(*refusal, kFailed);
  job.function = "SWFGraph";
  job.arguments =
      json::array({std::move(records), g.width, g.height, "", g.title, label});
  if (json elements = OptionArray(module); !elements.is_null())
    job.arguments.push_back(std::move(elements));
  job.codePage = *g.codePage;
  job.fileArgument = 3;
  job.values = {{"--width", std::to_string(g.width)},
                {"--height", std::to_string(g.height)},
                {"--title", g.title},
                {"--label", g.label},
                {"--slide-seconds", std::to_string(g.slideSeconds)}};
  return kSuccess;
}

// -- Options ------------------------------------------------------------

// Colours as the module reads them: #RRGGBB.
CLI::Validator ColorOption() {
  return CLI::Validator(
      [](std::string& value) {
        std::optional<std::string> color = ModuleColor(value);
        if (!color) return ColorProblem(value);
        value = *color;
        return std::string();
      },
      "COLOUR");
}

// A local path: the command line turns it into what the module takes.
CLI::Validator FileNameOption() {
  return CLI::Validator(
      [](std::string& value) {
        if (value.empty()) return std::string("needs a file name");
        // Compared in lower case, so FILE: is caught too. A name shorter than five characters is
        // compared whole and passes, as does \"-\". ModuleFileArgument makes the module's form of
        // the path later, when the call is written.
        if (AsciiLower(value.substr(0, 5)) == "file:")
          return std::string("takes a file path, not a file: URL");
        return std::string();
      },
      "FILE");
}

void AddMovieOptions(CLI::App& command, MovieOutput& output) {
  command
      .add_option("-o,--output", output.path,
                  "the file to write: NAME.swf, a page exported from the "
                  "movie (NAME.svg, NAME.html, NAME.json for Lottie, "
                  "NAME.lottie) or a picture rendered of it "
                  "(NAME.png, NAME.gif, NAME.apng, NAME.webm); - for "
                  "standard output")
      ->capture_default_str()
      ->transform(FileNameOption());
  command.add_flag("--json", output.json,
                   "print the path, format, width, height, frames, frame "
                   "rate and bytes written as one JSON object");
  command.add_flag(
      "--print-call", output.printCall,
      "print the extension-script call instead of making the movie");
  command.add_flag("--strict", output.strict,
                   "warnings are errors: exit 2 and nothing written");
  AddOutputPolicyOptions(command, output.policy);
  CLI::App& pages = *command.add_option_group(
      "Pages and pictures",
      "with -o NAME.svg, .html, .json, .lottie, .png, .gif, .apng or .webm");
  pages
      .add_option("--format", output.format,
                  "swf, svg, html, lottie, dotlottie, png, gif, apng or webm "
                  "(default: from the "
                  "output's extension; swf for -o -)")
      ->check(CLI::IsMember({"swf", "svg", "html", "lottie", "dotlottie", "png",
                             "gif", "apng", "webm"}));
  pages.add_option("--swf", output.keepSwf, "keep the movie too, as this file")
      ->transform(FileNameOption());
  AddPageOptions(pages, output.web);
  pages
      .add_option("--quality", output.image.quality,
                  "a picture's smoothing: low (flat, exact edges), medium or "
                  "high (the default)")
      ->check(CLI::IsMember({"low", "medium", "high"}));
  pages.add_flag("--transparent", output.image.transparent,
                 "a page, Lottie animation or picture without the stage "
                 "background");
}

// Without the option codePage stays unset, which is what tells ChooseCodePage to choose. Giving it
// a default value would switch that choice off.
void AddCodePageOption(CLI::App& command, std::optional<int>& codePage) {
  command
      .add_option("--code-page", codePage,
                  "what the module reads the texts as: 932 (Shift-JIS), 1252 "
                  "(Western) or 65001 (UTF-8); default: 932 for Japanese "
                  "texts or faces, else 1252 when the texts fit it, else "
                  "65001")
      ->check(CLI::IsMember({kShiftJis, kWestern, kUtf8}));
}

void AddTextOptions(CLI::App& command, TextOptions& o) {
  CLI::Option* text =
      command.add_option("text", o.text,
                         "the line of text (UTF-8; - reads it from standard "
                         "input; default: こんにちは swfgen)");
  command
      .add_option("--text-file", o.textFile,
                  "read the text from this file (UTF-8, one line)")
      ->excludes(text);
  AddMovieOptions(command, o.output);
  command.add_option("--font", o.font,
                     "font family name (swfgen fonts lists them; default: a "
                     "proportional sans-serif family, Japanese for a text "
                     "with Japanese characters, else one with every "
                     "character of the text)");
  command
      .add_option(
          "--size", o.size,
          "text height in pixels, " + Range(kMinTextHeight, kMaxTextHeight))
      ->capture_default_str();
  command
      .add_option("--color", o.color,
                  "text colour: #RRGGBB, #RGB or a CSS name")
      ->capture_default_str()
      ->transform(ColorOption());
  command.add_option("--bgcolor", o.bgcolor, "background colour, as --color")
      ->capture_default_str()
      ->transform(ColorOption());
  AddCodePageOption(command, o.codePage);
  command.add_flag("--exact-size", o.exactSize,
                   "the stage the module gives by default: the text's advances "
                   "and one text height wide, its line high, which accents, "
                   "descenders and animated characters may leave (default: "
                   "the stage grows until all the ink lies inside, with a "
                   "margin of a sixteenth of --size)");
}

void AddMovingOptions(CLI::App& command, MovingOptions& m) {
  command
      .add_option("--length", m.length,
                  "the movie's length in frames, at most " +
                      std::to_string(kMaxFrames) + " (formerly --frames)")
      ->capture_default_str();
  command
      .add_option("--delay", m.delay,
                  "frames each character's animation overlaps the next")
      ->capture_default_str();
  command
      .add_option("--glyph-scale", m.glyphScale,
                  "each character's scale (percent) at the animated end, up "
                  "to " +
                      std::to_string(kMaxScalePercent) + " (formerly --scale)")
      ->capture_default_str();
  command
      .add_option("--alpha", m.alpha,
                  "fade (percent; 100 = from/to transparent), " +
                      Range(kMinAlphaPercent, kMaxAlphaPercent))
      ->capture_default_str();
  command
      .add_option("--rotate", m.rotate,
                  "rotation (degrees) at the animated end")
      ->capture_default_str();
  command.add_option("--dx", m.dx, "horizontal offset (pixels)")
      ->capture_default_str();
  command.add_option("--dy", m.dy, "vertical offset (pixels)")
      ->capture_default_str();
  command.add_flag("--hide", m.hide, "characters vanish instead of appearing");
  command.add_flag("--from-right", m.fromRight,
                   "the last character moves first");
  command.add_flag("--no-loop", m.noLoop,
                   "play once and stop on the last frame (default: loop)");
  // Range-checked by the parser, unlike the other numbers here. It stays unset when absent, so
  // that MovingOptionArray can tell a call without a rate from one that asks for 12.
  command
      .add_option("--rate", m.rate,
                  "frames per second, " + Range(kMinFrameRate, kMaxFrameRate) +
                      " (default 12)")
      ->check(CLI::Range(kMinFrameRate, kMaxFrameRate));
}

// Only tests the name and leaves it as typed; ReadGraphTable looks it up again with the same
// EncodingNamed.
CLI::Validator EncodingOption() {
  return CLI::Validator(
      [](std::string& value) {
        return EncodingNamed(value)
                   ? std::string()
                   : Quote(value) + ": give utf-8, shift-jis or auto";
      },
      "ENCODING");
}

CLI::Validator DelimiterOption() {
  return CLI::Validator(
      [](std::string& value) {
        // Accepts the word tab, a backslash followed by t as a shell passes it on, and a real tab
        // character. Turning them into one character is left to the --delimiter option itself.
        return value == "," || value == ";" || value == "tab" ||
                       value == "\\t" || value == "\t"
                   ? std::string()
                   : Quote(value) + ": give , ; or tab";
      },
      "DELIMITER");
}

void AddGraphNumberOptions(CLI::App& command, GraphOptions& g) {
  CLI::Option* comma = command.add_flag(
      "--decimal-comma", g.decimalComma,
      "numbers are written 1.234,5 (the default for a ';'-separated file "
      "whose value cells all read so)");
  command
      .add_flag("--decimal-point", g.decimalPoint,
                "numbers are written 1,234.5 (the default otherwise)")
      ->excludes(comma);
  command.add_flag(
      "--lenient", g.lenient,
      "a value cell that is no number (as written: thousands apart by , . "
      "or spaces, a currency sign or code, %, a minus of either kind, "
      "(1,234) for -1234) is warned about and read as its leading number, "
      "0 when it has none, instead of ending the command");
}

void AddGraphLookOptions(CLI::App& command, GraphOptions& g) {
  command
      .add_option("--layout", g.layout,
                  "slides: a frame per data row, stepped through by a button; "
                  "grouped: every row in one frame, a group of bars each, "
                  "its label under it")
      ->capture_default_str()
      ->check(CLI::IsMember({"slides", "grouped"}));
  CLI::Option* palette =
      command
          .add_option("--palette", g.palette,
                      "the bars' colours: default (a wheel of 26), or safe: "
                      "Okabe and Ito's eight, which people with colour-vision "
                      "deficiencies tell apart, lighter and darker beyond 8")
          ->capture_default_str()
          ->check(CLI::IsMember({"default", "safe"}));
  command
      .add_option("--colors", g.colors,
                  "the bars' colours, '#RRGGBB' or names apart by commas, in "
                  "turn (lighter and darker when the columns outnumber them)")
      ->excludes(palette);
  command.add_option("--font", g.font,
                     "the face of the chart's texts (default: a proportional "
                     "sans, Japanese for Japanese texts)");
}

void AddReadableOptions(CLI::App& command, GraphOptions& g) {
  command.add_flag("--legend", g.legend,
                   "the header's column names beside swatches of their bar "
                   "colours, under the title");
  command.add_flag("--values", g.values,
                   "each bar's value above it (below a bar that hangs), as "
                   "its cell reads");
  command.add_flag("--axis", g.axis,
                   "4 to 6 round ticks (1, 2 or 5 x 10^k) with their numbers "
                   "on the vertical axis, and a zero line below zero");
  command.add_flag("--buttons", g.buttons,
                   "a triangle on the next button, and a back button");
  command
      .add_option("--slide-seconds", g.slideSeconds,
                  "the slides also advance by themselves every N seconds, " +
                      Range(0, kMaxGraphSlideSeconds) +
                      " (0: only by the buttons)")
      ->capture_default_str()
      ->check(CLI::Range(0, kMaxGraphSlideSeconds));
  command.add_flag("--fit", g.fit,
                   "a title line, legend name or value too wide for the "
                   "stage is drawn smaller, down to " +
                       std::to_string(kMinGraphFitHeight) +
                       " px (a title line goes on two lines first, where "
                       "they fit at 12 px or more)");
  command.add_flag("--readable", g.readable,
                   "--legend, --values, --axis, --buttons and --fit");
}

// -- After the call -----------------------------------------------------

// Renders the picture of job from movie; the exit code, the problem said.
int RenderPicture(const MovieJob& job, const MadeMovie& made,
                  const MovieStaging& staging, const Speaker& speaker) {
  const std::optional<std::string> staged =
      staging.Place("render.swf", made.Bytes());
  if (!staged)
    return speaker.Problem(
        "cannot hand the movie to the render tools: the "
        "system's temporary folder refused it",
        kFailed);
  std::optional<std::vector<std::string>> args =
      RenderArguments(job, made, *staged, speaker);
  if (!args) return kUsage;
  RendererRun run;
  run.args = std::move(*args);
  run.keepOutput = job.output.path == kStandardOutput;
  std::string error;
  const std::optional<int> code =
      RunRenderTools(std::move(run), staging, error);
  if (!code) return speaker.Problem(error, kFailed);
  return *code;
}

// What a script host could not be made, or the movie not read back, says.
int Unavailable(const Speaker& speaker, const std::string& error) {
  return speaker.Problem(error, kFailed);
}

}  // namespace

std::string RendererPath() {
  // A variable that is set but empty counts as unset. The path is not tested here; RenderPicture
  // checks that the file exists before using it.
  if (const char* env = std::getenv("SWFGEN_RENDERER"); env && *env) return env;
  return host::BesideExecutable(
      {SWFGEN_INSTALLED_RENDERER, SWFGEN_BUILD_TREE_RENDERER});
}

MovieOptions::MovieOptions() {
  // Set before any option is added, because capture_default_str reads the value at that moment for
  // the help.
  text.output.path = "text.swf";
  moving.output.path = "moving.swf";
  graph.output.path = "graph.swf";
}

void AddTextCommandOptions(CLI::App& command, MovieOptions& options) {
  AddTextOptions(command, options.text);
}

void AddMovingCommandOptions(CLI::App& command, MovieOptions& options) {
  // Goes to options.moving, not options.text: all subcommands are set up on the same options, and
  // their defaults must not overwrite each other.
  AddTextOptions(command, options.moving);
  AddMovingOptions(command, options.animation);
}

void AddGraphCommandOptions(CLI::App& command, MovieOptions& options) {
  GraphOptions& g = options.graph;
  AddMovieOptions(command, g.output);
  command.add_option("input,-i,--input", g.input,
                     "records: CSV (first row the header) or a .json array of "
                     "arrays, given as the argument or with -i; - reads CSV "
                     "from standard input; a sample table when omitted");
  command.add_option("--label", g.label, "label column: header name or index")
      ->capture_default_str();
  command
      .add_option("--width", g.width,
                  "movie width in pixels, " + Range(0, kMaxGraphWidth))
      ->capture_default_str();
  command
      .add_option("--height", g.height,
                  "movie height in pixels, " + Range(0, kMaxGraphHeight))
      ->capture_default_str();
  command.add_option("--title", g.title, "title line")->capture_default_str();
  command
      .add_option("--encoding", g.encoding,
                  "the CSV's encoding: utf-8, shift-jis (cp932) or auto "
                  "(valid UTF-8 is UTF-8, else Shift-JIS)")
      ->capture_default_str()
      ->check(EncodingOption());
  command
      .add_option_function<std::string>(
          "--delimiter",
          [&g](const std::string& value) {
            g.delimiter = value == "tab" || value == "\\t" ? '\t' : value[0];
          },
          "the CSV's delimiter: , ; or tab (default: the one the header uses)")
      ->check(DelimiterOption());
  AddReadableOptions(command, g);
  AddGraphLookOptions(command, g);
  AddGraphNumberOptions(command, g);
  AddCodePageOption(command, g.codePage);
}

// Null for a name that makes no movie, which a caller has to test before calling the result. The
// names must agree with those in OutputOf and PrepareMovieJob.
MovieOptionsAdder MovieCommandOptions(std::string_view command) {
  if (command == "text") return AddTextCommandOptions;
  if (command == "moving") return AddMovingCommandOptions;
  if (command == "graph") return AddGraphCommandOptions;
  return nullptr;
}

// Any name but moving and graph gets the text output, so the name has to be known as a movie
// command beforehand.
MovieOutput& OutputOf(MovieOptions& options, std::string_view command) {
  if (command == "moving") return options.moving.output;
  if (command == "graph") return options.graph.output;
  return options.text.output;
}

int PrepareMovieJob(const CLI::App& subcommand, MovieOptions& options,
                    JobContext& context, MovieJob& job) {
  // Set first, since the choice below goes by it and CallModule needs it later to explain a
  // refusal.
  job.command = subcommand.get_name();
  int code = job.command == "moving"
                 ? PrepareMovingJob(subcommand, options, context, job)
             : job.command == "graph"
                 ? PrepareGraphJob(subcommand, options, context, job)
                 : PrepareTextJob(subcommand, options, context, job);
  // The warnings are settled once, after every check has had its say, and the result becomes the
  // exit code, which is how --strict stops a job before anything is made. A failed preparation
  // keeps its own code.
  return code ? code : context.warnings.Settle();
}

std::string CallOf(const MovieJob& job, const std::string& path) {
  // Works on a copy, so the job keeps its empty file name and can be written out again with
  // another path.
  json arguments = job.arguments;
  arguments[job.fileArgument] = ModuleFileArgument(path);
  return job.function + "(" + Literals(arguments) + ")";
}

bool CallModule(const MovieJob& job, host::ScriptHost& host,
                const std::string& path, const Speaker& speaker, int& code) {
  host.SetTextEncoding(static_cast<TextCodePage>(job.codePage));
  const std::string file = ModuleFileArgument(path);
  const host::Outcome outcome =
      host.Call(job.function, [&](host::ValueWriter& writer) {
        for (size_t i = 0; i < job.arguments.size(); ++i) {
          if (i == job.fileArgument)
            writer.Text(file);
          else
            WriteValue(job.arguments[i], writer);
        }
      });
  if (outcome.ok) return true;
  code = kFailed;
  if (outcome.refused && job.chart) {
    if (std::optional<std::string> refusal =
            ChartRefusal(job.arguments[0], *job.chart)) {
      speaker.Problem(*refusal, kFailed);
      return false;
    }
  }
  if (outcome.refused)
    speaker.say(speaker.name + ": " +
                ExplainRefusal(job.command, outcome.refusal, job.values) +
                "\nmodule: " + outcome.error);
  else
    speaker.Problem(outcome.error, kFailed);
  return false;
}

std::optional<MadeMovie> ReadMadeMovie(const MovieJob& job, std::string movie,
                                       const Speaker& speaker, int& code) {
  MadeMovie made;
  const bool readBack =
      job.format.kind == OutputKind::Page || job.format.name == "png";
  if (readBack) {
    made.back = ReadBackMovie(speaker, job.movieName, std::move(movie));
    if (!made.back) {
      code = kUsage;
      return std::nullopt;
    }
    made.header = HeaderOf(made.back->movie);
    return made;
  }
  const std::optional<MovieHeader> header = ReadMovieHeader(movie);
  if (!header) {
    code = Unavailable(speaker, "the module wrote no SWF movie");
    return std::nullopt;
  }
  made.header = *header;
  made.bytes = std::move(movie);
  return made;
}

std::optional<MadeMovie> MakeMovie(const MovieJob& job, host::ScriptHost& host,
                                   const std::string& path,
                                   const Speaker& speaker, int& code) {
  if (!CallModule(job, host, path, speaker, code)) return std::nullopt;
  std::optional<std::string> movie = MovieStaging::Take(path);
  if (!movie) {
    code = Unavailable(speaker, "the module wrote no movie");
    return std::nullopt;
  }
  return ReadMadeMovie(job, std::move(*movie), speaker, code);
}

int WriteMovieOutputs(const MovieJob& job, const MadeMovie& made,
                      OutputSet& outputs, const Speaker& speaker,
                      uintmax_t& size) {
  const MovieOutput& o = job.output;
  const std::string& movie = made.Bytes();
  std::string page;
  if (job.format.kind == OutputKind::Page) {
    WebOptions web = o.web;
    web.transparent = o.image.transparent;
    web.name = AnimationName(o.path);
    std::optional<std::string> exported =
        ExportPage(speaker, *made.back, std::string(job.format.name), web);
    if (!exported) return kUsage;
    page = std::move(*exported);
  }
  if (!o.keepSwf.empty())
    if (std::optional<std::string> failure = outputs.Write(o.keepSwf, movie))
      return speaker.Problem(*failure, kFailed);
  if (job.format.kind == OutputKind::Image) return kSuccess;
  const std::string& bytes = job.format.kind == OutputKind::Page ? page : movie;
  size = bytes.size();
  if (std::optional<std::string> failure = outputs.Write(o.path, bytes))
    return speaker.Problem(*failure, kFailed);
  return kSuccess;
}

std::optional<std::vector<std::string>> RenderArguments(
    const MovieJob& job, const MadeMovie& made, const std::string& moviePath,
    const Speaker& speaker) {
  const MovieOutput& o = job.output;
  std::vector<std::string> args = {"render",      moviePath, "--name",
                                   job.movieName, "-o",      o.path};
  if (!o.format.empty() || o.path == kStandardOutput)
    args.insert(args.end(), {"--format", std::string(job.format.name)});
  if (job.format.name == "png") {
    // The still a page would show: the frame the movie stops on, else the
    // last.
    std::string error;
    const std::optional<uint32_t> frame =
        ChosenFrame(o.web.frame, made.back->playback, error);
    if (!frame) {
      speaker.Problem(error, kUsage);
      return std::nullopt;
    }
    args.insert(args.end(), {"--frame", std::to_string(*frame + 1)});
  }
  if (!o.image.quality.empty())
    args.insert(args.end(), {"--quality", o.image.quality});
  if (o.image.transparent) args.push_back("--transparent");
  if (o.policy.force) args.push_back("--force");
  if (o.policy.noClobber) args.push_back("-n");
  if (o.strict) args.push_back("--strict");
  return args;
}

json ReportFields(const MovieJob& job, const MovieHeader& header,
                  std::optional<uintmax_t> size) {
  const MovieOutput& o = job.output;
  // A PNG holds one frame whatever the length of the movie, so it is reported as 1 even for a
  // movie of 30.
  json report = {{"path", o.path},
                 {"format", job.format.name},
                 {"width", header.width},
                 {"height", header.height},
                 {"frames", job.format.name == "png" ? 1 : header.frames},
                 {"frameRate", FrameRateValue(header.frameRate)}};
  // Without a known size the key is left out instead of reporting 0.
  if (size) report["bytes"] = *size;
  if (!o.keepSwf.empty()) report["swf"] = o.keepSwf;
  return report;
}

void ReportMovie(const MovieJob& job, const MovieHeader& header,
                 std::optional<uintmax_t> size) {
  const MovieOutput& o = job.output;
  std::ostream& out = o.path == kStandardOutput ? std::cerr : std::cout;
  const bool isMovie = job.format.kind == OutputKind::Movie;
  const int frames = job.format.name == "png" ? 1 : header.frames;
  if (o.json) {
    out << ReportFields(job, header, size)
               .dump(-1, ' ', false, json::error_handler_t::replace)
        << "\n";
    return;
  }
  if (!o.keepSwf.empty()) out << "wrote " << ShownPath(o.keepSwf) << "\n";
  std::ostringstream line;
  line << "wrote "
       << (o.path == kStandardOutput ? "standard output" : ShownPath(o.path))
       << ": " << header.width << " x " << header.height << " px, " << frames
       << (frames == 1 ? " frame" : " frames");
  if (isMovie) line << " at " << header.frameRate << " fps";
  if (size) line << ", " << *size << " bytes";
  out << line.str() << "\n";
}

int RunMovieCommand(const CLI::App& subcommand, MovieOptions& options,
                    const std::string& module) {
  const std::string command = subcommand.get_name();
  const MovieOutput& o = OutputOf(options, command);
  Warnings warnings({"swfgen " + command}, o.strict);
  OutputSet outputs;
  FontCatalogue fonts;
  JobContext context{warnings, fonts, outputs};
  MovieJob job;
  if (int code = PrepareMovieJob(subcommand, options, context, job))
    return code;
  const Speaker& speaker = warnings.speaker();
  if (o.printCall) {
    std::cout << CallOf(job, job.movieName) << ";\n";
    return kSuccess;
  }
  std::string error;
  std::unique_ptr<MovieStaging> staging = MovieStaging::Create(error);
  if (!staging) return Unavailable(speaker, error);
  std::unique_ptr<host::ScriptHost> scriptHost =
      host::ScriptHost::Create(host::ModulePath(module), error);
  if (!scriptHost) return Unavailable(speaker, error);
  int code = kSuccess;
  const std::optional<MadeMovie> movie =
      MakeMovie(job, *scriptHost, staging->PathFor(0), speaker, code);
  if (!movie) return code;
  uintmax_t size = 0;
  if (job.format.kind == OutputKind::Image) {
    if ((code = RenderPicture(job, *movie, *staging, speaker))) return code;
    std::error_code sizeError;
    if (o.path != kStandardOutput)
      size = std::filesystem::file_size(o.path, sizeError);
  }
  if ((code = WriteMovieOutputs(job, *movie, outputs, speaker, size)))
    return code;
  if (std::optional<std::string> failure = outputs.Commit())
    return speaker.Problem(*failure, kFailed);
  const bool sized =
      o.path != kStandardOutput || job.format.kind != OutputKind::Image;
  ReportMovie(job, movie->header,
              sized ? std::optional<uintmax_t>(size) : std::nullopt);
  return kSuccess;
}

}  // namespace swfgen::cli
