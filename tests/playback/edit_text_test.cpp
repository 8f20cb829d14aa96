// Text fields: DefineEditText's bytes both ways, and its initial text laid
// out as the glyph runs the writers draw, plain or as HTML, in the
// DefineFont3 of a field Flash CS6 wrote.
#include "playback/edit_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "playback/movie_error.h"
#include "playback/read_movie.h"
#include "support/byte_cases.h"
#include "swf/edit_text.h"

namespace swfgen::playback {
namespace {

using swfgen::testing::Hex;
using swfgen::testing::TagRow;
using Bytes = std::vector<uint8_t>;

// The field of DefineEditText-MX.swf, as Flash MX wrote it.
SWFDefineEditText MxField() {
  SWFDefineEditText field;
  field.SetId(2);
  field.Bounds = {.Xmin = -40, .Xmax = 1558, .Ymin = -40, .Ymax = 478};
  field.Multiline = field.ReadOnly = field.Border = true;
  field.FontID = 1;
  field.FontHeight = 360;
  field.TextColor = SWFRGBA{0, 0xFF, 0, 0xFF};
  field.Layout = SWFEditTextLayout{kAlignJustify, 60, 80, 20, 40};
  field.VariableName = "foo";
  field.InitialText = "-_-";
  return field;
}

// A class font, a maximum length, HTML in outlines, no layout.
SWFDefineEditText HtmlField() {
  SWFDefineEditText field;
  field.SetId(3);
  field.AutoSize = field.NoSelect = field.WasStatic = true;
  field.HTML = field.UseOutlines = true;
  field.FontClass = "F";
  field.FontHeight = 400;
  field.MaxLength = 10;
  field.InitialText = "<b>x</b>";
  return field;
}

class EditTextBytes
    : public ::testing::TestWithParam<swfgen::testing::ByteCase> {};

TEST_P(EditTextBytes, WritesAndReadsTheBytes) {
  swfgen::testing::ExpectWrittenAndRead(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EditTextBytes,
    ::testing::Values(
        TagRow("FlashMx", MxField(),
               Hex("64 09 02 00 67 EC 30 B7 EC 0E F0 AD 28 01 00 68 01 00 FF "
                   "00 FF 03 3C 00 50 00 14 00 28 00 66 6F 6F 00 2D 5F 2D 00")),
        TagRow("HtmlInOutlines", HtmlField(),
               Hex("56 09 03 00 08 00 82 D7 46 00 90 01 0A 00 00 3C 62 3E 78 "
                   "3C 2F 62 3E 00"))),
    [](const auto& info) { return std::string(info.param.name); });

Bytes Fixture(const char* file) {
  std::ifstream in(
      std::string(SWFGEN_SOURCE_DIR) + "/tests/data/third-party-swf/" + file,
      std::ios::binary);
  EXPECT_TRUE(in) << file;
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

// DefineFont3-CS6.swf with its field's text (and HTML flag) replaced.
Bytes WithFieldText(const std::string& text, bool html) {
  const Bytes fixture = Fixture("DefineFont3-CS6.swf");
  SWFMovieFile file = ReadMovieFile(fixture);
  for (auto& tag : file.Tags)
    if (auto* field = dynamic_cast<SWFDefineEditText*>(tag.get())) {
      field->InitialText = text;
      field->HTML = html;
    }
  SWFStream out;
  WriteMovieFile(out, file);
  return out.Bytes();
}

// Where each run starts, in twips of the field's space.
std::vector<std::pair<int64_t, int64_t>> RunStarts(const Movie& movie) {
  std::vector<std::pair<int64_t, int64_t>> starts;
  for (const TextRun& run : TextRuns(*movie.Find<SWFDefineText2>(2)))
    starts.emplace_back(run.x, run.y);
  return starts;
}

// The field: 1598 twips wide from -40, the text 40 inside its bounds,
// margins of 60 and 80 twips, an indent of 20 and a leading of 40. The font
// at 360 twips: A advances 270 and B 15, ascent 301, descent 73.
TEST(EditTextLayoutTest, PlacesTheTextInTheField) {
  const struct {
    const char* name;
    const char* text;
    bool html;
    std::vector<std::pair<int64_t, int64_t>> starts;
  } cases[] = {
      // Justified, a last line is set left: from the margin and indent.
      {"as written", "<p align=\"justify\">AB</p>", true, {{80, 301}}},
      {"plain", "AB", false, {{80, 301}}},
      // The room is 1598 - 80 - 140 - 20 twips, less the text's 285.
      {"right", "<P ALIGN=\"RIGHT\">AB</P>", true, {{80 + 1073, 301}}},
      {"centre", "<p align='center'>AB</p>", true, {{80 + 1073 / 2, 301}}},
      // A second line: ascent, descent and leading below the first.
      {"break", "A<br>B", true, {{80, 301}, {80, 301 + 73 + 40 + 301}}},
      {"new line", "A\rB", false, {{80, 301}, {80, 715}}},
      // A font size of 36 px: the ascent at twice the height.
      {"font size", "<font size=\"36\">A</font>", true, {{80, 603}}},
      // The font has no glyph for &: B's run starts where it would.
      {"no glyph", "A&amp;B", true, {{80, 301}, {80 + 270, 301}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Movie movie = ReadMovie(WithFieldText(c.text, c.html));
    EXPECT_EQ(RunStarts(movie), c.starts);
  }
}

// A device font is drawn in a face of the system, said in a warning: its
// glyphs a font of an id no character has, at the 1024 em.
TEST(EditTextLayoutTest, DeviceFontsTakeANamedSystemFace) {
  for (const auto& [file, face] :
       {std::pair{"DefineEditText-MX.swf", "'Verdana'"},
        {"DefineFont3-DeviceText.swf",
         "'_sans' is drawn in the system's face 'Arial'"}}) {
    SCOPED_TRACE(file);
    const Movie movie = ReadMovie(Fixture(file));
    ASSERT_EQ(movie.warnings.size(), 1u);
    EXPECT_NE(movie.warnings[0].find(face), std::string::npos)
        << movie.warnings[0];
    const std::vector<TextRun> runs = TextRuns(*movie.Find<SWFDefineText2>(2));
    ASSERT_FALSE(runs.empty());
    const Font* font = movie.Find<Font>(runs[0].fontId);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(runs[0].fontId, 0xFFFF);
    EXPECT_EQ(font->unitsPerEm, 1024);
    EXPECT_EQ(font->GlyphCount(), font->codes.size());
  }
}

// <u> is read, its text drawn; its line is not, which a warning says.
TEST(EditTextLayoutTest, UnderlinedTextIsDrawnWithAWarning) {
  const Movie movie = ReadMovie(WithFieldText("<u>A</u>B", true));
  EXPECT_EQ(RunStarts(movie),
            (std::vector<std::pair<int64_t, int64_t>>{{80, 301}}));
  ASSERT_EQ(movie.warnings.size(), 1u);
  EXPECT_NE(movie.warnings[0].find("underlined text is drawn without its line"),
            std::string::npos);
}

TEST(EditTextLayoutTest, HtmlOutsideTheFieldsTagsIsRefusedByName) {
  for (const auto& [html, name] : {std::pair{"<img src=\"a.png\">", "<img>"},
                                   {"<a href=\"x\">A</a>", "<a>"},
                                   {"<LI>A</LI>", "<li>"}}) {
    SCOPED_TRACE(html);
    try {
      ReadMovie(WithFieldText(html, true));
      ADD_FAILURE() << "read";
    } catch (const MovieError& e) {
      EXPECT_EQ(e.kind(), MovieError::Kind::Refused);
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace swfgen::playback
