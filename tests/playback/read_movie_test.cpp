// The reader against known byte strings: each tag and record the exporter
// reads, damaged files with the byte where they go wrong, and what it
// refuses by name and frame.
#include "playback/read_movie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "movie_bytes.h"
#include "playback/movie_error.h"
#include "playback/text_decoding.h"

namespace swfgen::playback {
namespace {

using testing::Bytes;
using testing::Compressed;
using testing::Hex;
using testing::kShowFrame;
using testing::Tag;

// Leaves out ReadMovie's second argument, so tests that call it get the default reading, which
// throws for what cannot be exported. Tests that want the lenient listing pass ReadFor::Inspect
// themselves.
Movie Read(const Bytes& bytes) { return ReadMovie(bytes); }

// Declared ahead of their definitions because the header test below uses both before the damaged
// cases do.
Bytes Truncated(Bytes bytes, size_t size);
Bytes WithoutEnd(Bytes bytes);

// DefineFont 1 with two empty glyphs, and its DefineFontInfo "Sans" with
// the codes A and B.
const Bytes kFont = Tag(10, "01 00 04 00 06 00 10 00 10 00");
// The bytes before the name give the font id 1, which must match kFont's, or the reader finds no
// font to attach the codes to. The flags byte 10 after the name marks narrow Shift-JIS codes, so
// 41 and 42 are one code each, in glyph order.
const Bytes kFontInfo = Hex("4A 03 01 00 04 53 61 6E 73 10 41 42");
// DefineText2 3: font 1, colour 112233, 20 px, glyphs 0 and 1 533 twips
// apart.
const Bytes kText =
    Hex("5B 08 03 00 67 38 2D D7 38 19 00 00 02 0B 8C 01 00 11 22 33 FF 90 01 "
        "02 10 AA 85 40 00");

TEST(ReadMovieTest, ReadsTheHeader) {
  const Movie movie = Read(testing::Movie({kShowFrame}));
  EXPECT_EQ(movie.version, 4);
  EXPECT_FALSE(movie.compressed);
  // The header takes 21 bytes, ShowFrame two and the End tag that testing::Movie adds two more,
  // which makes 25. The byte positions expected in the damaged cases rest on the same 21.
  EXPECT_EQ(movie.fileLength, 25u);
  EXPECT_EQ(movie.frameSize, (SWFRect{0, 2000, 0, 1000}));
  EXPECT_EQ(movie.frameRate, 12);
  EXPECT_EQ(movie.frameCount, 1);
  EXPECT_EQ(movie.frames.size(), 1u);
}

TEST(ReadMovieTest, CompressedMovieReadsAsItsUncompressedSelf) {
  const Bytes plain = testing::Movie(
      {Hex("43 02 12 34 56"), kFont, kFontInfo, kText, kShowFrame});
  // The background comes first among the tags and the text comes last before ShowFrame, so finding
  // both shows that the data was inflated through to the end and not just at its start.
  const Movie movie = Read(Compressed(plain));
  EXPECT_TRUE(movie.compressed);
  EXPECT_EQ(movie.background, (SWFRGB{0x12, 0x34, 0x56}));
  EXPECT_NE(movie.Find<SWFDefineText2>(3), nullptr);
}

// The header alone, as the full read gives it, from either kind of file;
// the tags are not read, so one that is damaged does not stop it.
TEST(ReadMovieTest, TheHeaderAloneReadsAsTheWholeMovieHeader) {
  const Bytes plain =
      testing::Movie({Hex("43 02 12 34 56"), kFont, kShowFrame});
  for (const Bytes& file : {plain, Compressed(plain)}) {
    const Movie whole = Read(file);
    const Movie header = ReadMovieHeader(file);
    EXPECT_EQ(header.compressed, whole.compressed);
    EXPECT_EQ(header.version, whole.version);
    EXPECT_EQ(header.fileLength, whole.fileLength);
    EXPECT_EQ(header.frameSize, whole.frameSize);
    EXPECT_EQ(header.frameRate, whole.frameRate);
    EXPECT_EQ(header.frameCount, whole.frameCount);
    // The full read gives one frame for this file. The header read never reaches the tags, so its
    // list stays empty even though frameCount is filled in from the header.
    EXPECT_TRUE(header.frames.empty());
  }
  // WithoutEnd also corrects the stored length, so this file is as long as it claims and the
  // missing End tag is its one fault. The full read must notice that, while the header read has no
  // need to look so far.
  const Bytes noEnd = WithoutEnd(testing::Movie({kShowFrame}));
  EXPECT_THROW(Read(noEnd), MovieError);
  EXPECT_EQ(ReadMovieHeader(noEnd).frameSize, (SWFRect{0, 2000, 0, 1000}));
  // The header read still refuses a file whose header it cannot get: one with a wrong signature,
  // one that stops after the signature, and one cut at byte 10, inside the 21 bytes the header
  // needs.
  for (const Bytes& file :
       {Hex("47 49 46 38 39 61 01 00 01 00"), Hex("46 57 53"),
        Truncated(testing::Movie({kShowFrame}), 10)})
    EXPECT_THROW(ReadMovieHeader(file), MovieError);
}

TEST(ReadMovieTest, ReadsASolidFillShape) {
  const Movie movie = Read(testing::Movie(
      {Tag(2, "01 00 08 00 01 00 FF 00 00 00 10 00"), kShowFrame}));
  const SWFDefineShape* shape = movie.Find<SWFDefineShape>(1);
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->Shapes.NewStyles.empty());
  ASSERT_EQ(shape->Shapes.FillStyles.size(), 1u);
  EXPECT_EQ(shape->Shapes.FillStyles[0].FillStyleType, kSolidFill);
  // DefineShape stores three colour bytes, here FF 00 00, and no alpha. The reader fills in 255,
  // so that a colour has the same form whichever shape tag it came from.
  EXPECT_EQ(shape->Shapes.FillStyles[0].Color, (SWFRGBA{255, 0, 0, 255}));
  EXPECT_TRUE(shape->Shapes.LineStyles.empty());
  // A shape without edges still holds its end record, so the size is 1 and not 0. Code that counts
  // edges must allow for it.
  EXPECT_EQ(shape->Shapes.ShapeRecords.size(), 1u);  // the end record
}

TEST(ReadMovieTest, DefineShape3ReadsGradientsAndLinesWithAlpha) {
  // A linear gradient from opaque red to half-transparent blue under an
  // identity matrix, a 2 px green line at alpha 0x80; no records.
  const Movie movie = Read(testing::Movie(
      {Tag(32,
           "01 00 08 00 01 10 00 02 00 FF 00 00 FF FF 00 00 FF 80 "
           "01 28 00 00 FF 00 80 10 00"),
       kShowFrame}));
  const SWFDefineShape* shape = movie.Find<SWFDefineShape>(1);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->ShapeVersion, 3);
  const SWFFillStyle& fill = shape->Shapes.FillStyles[0];
  EXPECT_EQ(fill.FillStyleType, kLinearGradientFill);
  // A matrix of one zero byte has no scale, no rotation and a translation of zero bits. It must
  // read as the default SWFMatrix, whose scale is one, and not as a matrix of zeros.
  EXPECT_EQ(fill.Matrix, SWFMatrix{});
  ASSERT_EQ(fill.Gradient.GradientRecords.size(), 2u);
  EXPECT_EQ(fill.Gradient.GradientRecords[0],
            (SWFGradRecord{0, {255, 0, 0, 255}}));
  // The alpha byte 80 is 128 of 255. It comes through only if the reader takes four bytes a colour
  // for this version of the tag; with three, every later record would be read out of step.
  EXPECT_EQ(fill.Gradient.GradientRecords[1],
            (SWFGradRecord{255, {0, 0, 255, 128}}));
  // Widths are in twips, 20 to a pixel, so the two bytes 28 00 give 40, which is 2 px.
  EXPECT_EQ(shape->Shapes.LineStyles[0], (SWFLineStyle{40, {0, 255, 0, 128}}));
}

TEST(ReadMovieTest, ReadsGlyphEdgesOfEachKind) {
  // Glyph 0: move to (0, 0) with fill 1, then (10, 0), (-10, -10),
  // (0, 10); glyph 1: a curve (2, -1) then (1, 3) from the origin.
  const Movie movie = Read(testing::Movie(
      {Tag(10, "01 00 04 00 0D 00 10 14 27 31 59 ED 6C D5 00 10 85 72 C0"),
       kShowFrame}));
  const Font* font = movie.Find<Font>(1);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GlyphCount(), 2u);
  // Straight edges come in three forms: horizontal and vertical ones store a single delta and the
  // other must read as 0, while a general one stores both. The deltas are signed, so the five bits
  // 10110 are 22 - 32 = -10. The edges add up to (0, 0), which brings the outline back to its
  // start.
  EXPECT_EQ(
      (*font->glyphs)[0].ShapeRecords,
      (SWFShapeRecords{
          SWFStyleChangeRecord{.MoveTo = SWFMoveTo{0, 0}, .FillStyle1 = 1},
          SWFStraightEdgeRecord{10, 0}, SWFStraightEdgeRecord{-10, -10},
          SWFStraightEdgeRecord{0, 10}, SWFEndShapeRecord{}}));
  // The second pair of a curve counts from its control point and not from its start: the control
  // lies at (2, -1) and the end at (3, 2). The record keeps the deltas as stored and leaves adding
  // them up to whoever draws them.
  EXPECT_EQ(
      (*font->glyphs)[1].ShapeRecords,
      (SWFShapeRecords{SWFCurvedEdgeRecord{2, -1, 1, 3}, SWFEndShapeRecord{}}));
}

TEST(ReadMovieTest, DefineFont3HasAnEmSquareTwentyTimesLarger) {
  // Font 1 "F", Shift-JIS, one glyph (the edges above) for code A: offset
  // table and code table offset 2 bytes each.
  const Movie movie = Read(testing::Movie(
      {Tag(75,
           "01 00 40 01 01 46 01 00 04 00 0D 00 10 14 27 31 59 ED 6C D5 00 "
           "41"),
       kShowFrame}));
  const Font* font = movie.Find<Font>(1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->tagName, "DefineFont3");
  // DefineFont3 draws its glyphs on a grid 20 times finer than the 1024 units of the earlier font
  // tags, so 1024 * 20 = 20480. Dividing by the wrong em would draw the text 20 times too large.
  EXPECT_EQ(font->unitsPerEm, 20480);
  EXPECT_EQ(font->name, "F");
  ASSERT_EQ(font->GlyphCount(), 1u);
  // The move with its fill, three edges and the end record make five. The glyph data runs from
  // offset 4 up to the code table at offset 13, so it is nine bytes long.
  EXPECT_EQ((*font->glyphs)[0].ShapeRecords.size(), 5u);
  // The flags do not announce wide codes, so the code is the single byte 41. Read as two bytes it
  // would run past the end of the tag.
  EXPECT_EQ(font->codes, (std::vector<uint16_t>{0x41}));
  EXPECT_EQ(font->encoding, FontEncoding::ShiftJis);
}

TEST(ReadMovieTest, FontInfoGivesTheCodesAndTheTextDecodes) {
  const Movie narrow =
      Read(testing::Movie({kFont, kFontInfo, kText, kShowFrame}));
  const Font* font = narrow.Find<Font>(1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->codes, (std::vector<uint16_t>{0x41, 0x42}));
  EXPECT_EQ(font->encoding, FontEncoding::ShiftJis);
  EXPECT_EQ(FontName(narrow, *font), "Sans");
  // The text holds glyph indices and no characters. Indices 0 and 1 look up the codes 41 and 42 in
  // the font, which are then decoded by the font's encoding, so the text needs both the movie and
  // its font info.
  EXPECT_EQ(TextOf(narrow, *narrow.Find<SWFDefineText2>(3)), "AB");
  // Wide codes: A and Shift-JIS 82 A0, hiragana a.
  const Movie wide = Read(
      testing::Movie({kFont, Hex("4C 03 01 00 04 53 61 6E 73 11 41 00 A0 82"),
                      kText, kShowFrame}));
  // Wide codes are stored low byte first: 41 00 is 0x0041, and A0 82 is 0x82A0, whose high byte
  // leads the Shift-JIS pair.
  EXPECT_EQ(TextOf(wide, *wide.Find<SWFDefineText2>(3)), "Aあ");
}

// The font info's flags say how its codes read: ShiftJIS, ANSI (CP1252),
// and UCS-2 when neither is set, wide codes or not.
TEST(ReadMovieTest, TheFontInfoFlagsSayHowTheCodesRead) {
  struct Row {
    const char* fontInfo;
    FontEncoding encoding;
    const char* text;
  };
  // The byte after the name 53 61 6E 73 decides each row, and the codes are chosen so that a wrong
  // decoder shows. Byte 80 is the euro sign in CP1252 but a control character in Unicode, and 93
  // 94 are curly quotes in CP1252 alone. The wide Unicode rows swap bytes: 16 04 is U+0416. The
  // last row has narrow codes without a flag, so E9 is U+00E9 directly.
  const Row rows[] = {
      {"4C 03 01 00 04 53 61 6E 73 11 41 00 A0 82", FontEncoding::ShiftJis,
       "Aあ"},
      {"4A 03 01 00 04 53 61 6E 73 08 E9 80", FontEncoding::Ansi, "é€"},
      {"4A 03 01 00 04 53 61 6E 73 08 93 94", FontEncoding::Ansi, "“”"},
      {"4C 03 01 00 04 53 61 6E 73 01 16 04 00 AC", FontEncoding::Unicode,
       "Ж가"},
      {"4C 03 01 00 04 53 61 6E 73 01 E5 65 2C 67", FontEncoding::Unicode,
       "日本"},
      {"4A 03 01 00 04 53 61 6E 73 00 E9 41", FontEncoding::Unicode, "éA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Movie movie =
        Read(testing::Movie({kFont, Hex(row.fontInfo), kText, kShowFrame}));
    const Font* font = movie.Find<Font>(1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->encoding, row.encoding);
    EXPECT_EQ(TextOf(movie, *movie.Find<SWFDefineText2>(3)), row.text);
  }
}

TEST(ReadMovieTest, ReadsTextRunsWithTheirStyles) {
  const Movie movie =
      Read(testing::Movie({kFont, kFontInfo, kText, kShowFrame}));
  const SWFDefineText2* text = movie.Find<SWFDefineText2>(3);
  ASSERT_NE(text, nullptr);
  // Bounds and sizes are in twips and may be negative, since the text starts at the origin and the
  // box reaches 400 twips, or 20 px, to its left and above it.
  EXPECT_EQ(text->TextBounds, (SWFRect{-400, 1466, -400, 800}));
  EXPECT_EQ(text->TextMatrix, SWFMatrix{});
  const std::vector<TextRun> runs = TextRuns(*text);
  ASSERT_EQ(runs.size(), 1u);
  const TextRun& run = runs[0];
  EXPECT_EQ(run.fontId, 1);
  EXPECT_EQ(run.height, 400);
  EXPECT_EQ(run.color, (SWFRGBA{0x11, 0x22, 0x33, 0xFF}));
  ASSERT_EQ(run.glyphs.size(), 2u);
  EXPECT_EQ(run.glyphs[1].glyph, 1u);
  // Advances are packed in as many bits as the text tag says, here 11, after a glyph index of 2
  // bits: 01000010101 is 533. The last glyph carries an advance too, though nothing follows it.
  EXPECT_EQ(run.glyphs[1].advance, 533);
}

TEST(ReadMovieTest, ReadsPlacementsRemovalsAndActionsPerFrame) {
  const Movie movie = Read(testing::Movie({
      Hex("88 06 16 01 00 03 00 00 00 00"),  // place 3 at depth 1
      Hex("02 03 07 00"),                    // Stop
      kShowFrame,
      Tag(26, "01 02 00"),             // move depth 2, no change
      Hex("02 07 05 00"),              // remove depth 5
      Hex("06 03 81 02 00 02 01 00"),  // GotoFrame 258
      Tag(43, "65 6E 64 00"),          // FrameLabel "end"
      kShowFrame,
  }));
  // Each ShowFrame closes a frame, and the tags before it belong to that frame. The label and the
  // GotoFrame written before the second ShowFrame are therefore the second frame's.
  ASSERT_EQ(movie.frames.size(), 2u);
  const Frame& first = movie.frames[0];
  ASSERT_EQ(first.placements.size(), 1u);
  EXPECT_EQ(first.placements[0].depth, 1);
  EXPECT_EQ(first.placements[0].characterId, 3);
  EXPECT_FALSE(first.placements[0].move);
  // The matrix and colour transform are read again from the movie's bytes.
  const PlacedValues placed = ValuesOf(movie, first.placements[0]);
  EXPECT_EQ(placed.matrix, SWFMatrix{});
  EXPECT_FALSE(placed.cxform);
  EXPECT_EQ(first.actions, (std::vector<Action>{{Action::Stop, 0}}));
  const Frame& second = movie.frames[1];
  ASSERT_EQ(second.placements.size(), 2u);
  EXPECT_TRUE(second.placements[0].move);
  EXPECT_FALSE(second.placements[0].characterId);
  // A move without a matrix leaves the character where it is. The empty optional says so, whereas
  // the first placement's matrix is present and happens to be the identity; treating the two alike
  // would send the moved character back to the origin.
  EXPECT_FALSE(ValuesOf(movie, second.placements[0]).matrix);
  // Removals stand in the same list as placements, in the order of the tags, so replaying the list
  // from front to back gives the right display list.
  EXPECT_EQ(second.placements[1].kind, Placement::Remove);
  EXPECT_EQ(second.placements[1].depth, 5);
  // The frame number is stored low byte first, so 02 01 is 0x0102 = 258. It is kept as stored,
  // counted from 0, and is not checked against the two frames this movie has.
  EXPECT_EQ(second.actions, (std::vector<Action>{{Action::GotoFrame, 258}}));
  EXPECT_EQ(second.label, "end");
}

TEST(ReadMovieTest, GotoFrame2TakesTheFrameOrLabelPushedBeforeIt) {
  const Movie movie = Read(testing::Movie({
      // Push 3 (an integer); GotoFrame2 with its play flag.
      Tag(12, "96 05 00 07 03 00 00 00 9F 01 00 01 00"),
      kShowFrame,
      // Push "end"; GotoFrame2 without play.
      Tag(12, "96 05 00 00 65 6E 64 00 9F 01 00 00 00"),
      kShowFrame,
      Tag(43, "65 6E 64 00"),
      kShowFrame,
  }));
  // A number pushed by a script counts frames from 1, while Action::GotoFrame counts from 0, so
  // the pushed 3 becomes 2. The play flag turns into a separate Play action after the jump.
  EXPECT_EQ(movie.frames[0].actions,
            (std::vector<Action>{{Action::GotoFrame, 2}, {Action::Play, 0}}));
  // The label belongs to the third frame, whose tag comes after this action, so the name can be
  // resolved only once the later frames are known. It gives the index 2 as well, with no Play
  // since the flag is 0.
  EXPECT_EQ(movie.frames[1].actions,
            (std::vector<Action>{{Action::GotoFrame, 2}}));
}

TEST(ReadMovieTest, ReadsTheChartButton) {
  // Button 9: shapes 5 to 8 as up, over, down and hit test; NextFrame on
  // release.
  const Movie movie = Read(testing::Movie(
      {Hex("A8 08 09 00 00 1F 00 01 05 00 01 00 00 04 02 06 00 01 00 00 04 04 "
           "07 00 01 00 00 04 08 08 00 01 00 00 04 00 00 00 08 00 04 00"),
       kShowFrame}));
  const Button* button = movie.Find<Button>(9);
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->records.size(), 4u);
  // The states are separate flags and a record may be shown in several of them, so the test looks
  // at one that is set and one that is not.
  EXPECT_TRUE(button->records[0].ButtonStateUp &&
              !button->records[0].ButtonStateOver);
  EXPECT_EQ(button->records[0].CharacterID, 5);
  EXPECT_TRUE(button->records[3].ButtonStateHitTest);
  EXPECT_EQ(button->records[3].CharacterID, 8);
  // The transform stored with this record has neither multiply nor add terms. It must come out as
  // the identity, or the button would be tinted or vanish when pointed at.
  EXPECT_TRUE(ColorTransformOf(button->records[1].ColorTransform).IsIdentity());
  EXPECT_EQ(button->releaseActions,
            (std::vector<Action>{{Action::NextFrame, 0}}));
}

TEST(ReadMovieTest, ReadsASpriteTimeline) {
  const Movie movie = Read(testing::Movie({
      // Sprite 2 of two frames: places 1 at depth 1, then removes it.
      Tag(39,
          "02 00 02 00 86 06 06 01 00 01 00 00 40 00 02 07 01 00 40 00 "
          "00 00"),
      kShowFrame,
  }));
  const Sprite* sprite = movie.Find<Sprite>(2);
  ASSERT_NE(sprite, nullptr);
  // A sprite counts its own ShowFrame tags up to its own End tag. Its two frames do not add to the
  // main timeline, which has just the one ShowFrame after it.
  ASSERT_EQ(sprite->frames.size(), 2u);
  EXPECT_EQ(sprite->frames[0].placements.at(0).characterId, 1);
  EXPECT_EQ(sprite->frames[1].placements.at(0).kind, Placement::Remove);
}

// A movie the reader does not give back: damaged, its message names the
// byte where it goes wrong; beyond what can be drawn, it names what and
// in which frame.
struct Unreadable {
  // Becomes the last part of the test's name, so it must be letters and digits and differ from the
  // other names in its suite.
  const char* name;
  Bytes bytes;
  MovieError::Kind kind;
  // A part of the expected message is enough, since the test searches for it in what().
  const char* message;
};

Unreadable Damaged(const char* name, Bytes bytes, const char* message) {
  return {name, std::move(bytes), MovieError::Kind::Malformed, message};
}

Unreadable Unsupported(const char* name, Bytes bytes, const char* message) {
  return {name, std::move(bytes), MovieError::Kind::Refused, message};
}

class UnreadableMovieTest : public ::testing::TestWithParam<Unreadable> {};

// Runs once for each entry of the two lists below. The kind is checked as well as the text,
// because a damaged file and a sound file that cannot be exported are told apart by it.
TEST_P(UnreadableMovieTest, SaysWhatAndWhere) {
  try {
    Read(GetParam().bytes);
    // Reached only when Read returns, which no case here may do.
    FAIL() << "read it";
  } catch (const MovieError& e) {
    EXPECT_EQ(e.kind(), GetParam().kind) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos)
        << e.what();
  }
}

// Leaves the length in the header as it was, so the file contradicts itself: cut to 22 bytes, it
// still claims 25. The size must not exceed the present one, or resize would add zero bytes
// instead of cutting.
Bytes Truncated(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes WithoutEnd(Bytes bytes) {
  // The header's length shrinks with the End tag it loses.
  bytes.resize(bytes.size() - 2);
  // The length is four bytes at offset 4, low byte first, and this sets just the lowest. That
  // suffices while the movie is under 256 bytes: 25 becomes 23 and the other three bytes stay 0.
  bytes[4] = static_cast<uint8_t>(bytes.size());
  return bytes;
}

Bytes Damage(Bytes bytes) {
  // Starts at byte 12 so that the signature, version and length in the first 8 bytes and the start
  // of the compressed data stay whole. The file is then accepted as a movie and the fault shows up
  // during inflation.
  for (size_t i = 12; i < bytes.size(); ++i) bytes[i] ^= 0x5A;
  return bytes;
}

// The positions follow from the first tag standing at byte 21, with a body at 23 after a short
// header. In UnknownFillType the id and bounds take 23 to 26, the count 27 and the type 28. In
// ShapeEndsInItsStyles seven body bytes end at 30, in the middle of a colour.
// CompressedLengthTooLarge has almost no data behind its huge length, so the limit has to be
// applied to the declared length and not to what has been inflated.
INSTANTIATE_TEST_SUITE_P(
    Damaged, UnreadableMovieTest,
    ::testing::Values(
        Damaged("NotAMovie", Hex("47 49 46 38 39 61 01 00 01 00"),
                "byte 0: not an SWF movie"),
        Damaged("TooShort", Hex("46 57 53"), "byte 3: too short"),
        Damaged("CutShort", Truncated(testing::Movie({kShowFrame}), 22),
                "byte 22: the file ends before the 25 bytes its header gives"),
        Damaged("NoEndTag", WithoutEnd(testing::Movie({kShowFrame})),
                "byte 23: the movie ends without its End tag"),
        Damaged("TagPastTheEnd", testing::Movie({Hex("BF 00 FF 00 00 00")}),
                "byte 21: DefineShape (tag 2) says it is 255 bytes long"),
        Damaged("ShapeEndsInItsStyles",
                testing::Movie({Tag(2, "01 00 08 00 02 00 FF")}),
                "byte 30: the data ends early, in DefineShape (tag 2) at byte "
                "21 (frame 1)"),
        Damaged("UnknownFillType",
                testing::Movie({Tag(2, "01 00 08 00 01 07 00 10 00")}),
                "byte 28: fill style type 7"),
        Damaged("FontInfoWithoutFont", testing::Movie({kFontInfo}),
                "font info for character 1, which is no font"),
        Damaged("TextRecordWithoutTypeBit",
                testing::Movie({Tag(11, "03 00 00 00 01 01 08 00")}),
                "a text record without its type bit"),
        Damaged("GlyphOffsetOutside",
                testing::Movie({Tag(10, "01 00 04 00 40 00 10 00")}),
                "glyph offset 1 points outside the glyph table"),
        Damaged("DamagedCompression",
                Damage(Compressed(testing::Movie({kFont, kShowFrame}))),
                "the compressed data"),
        Damaged("CompressedLengthTooLarge",
                Hex("43 57 53 06 FF FF FF FF 78 9C"), "more than the 256 MiB")),
    [](const auto& info) { return std::string(info.param.name); });

// The frame in a message is one more than the number of ShowFrame tags before the tag at fault, so
// GetURL after two of them is in frame 3. Some movies here have no ShowFrame at all and still
// report frame 1, because the refusal comes while that frame is being read.
INSTANTIATE_TEST_SUITE_P(
    Refused, UnreadableMovieTest,
    ::testing::Values(
        Unsupported("VideoInFrame2",
                    testing::Movie({kShowFrame, Tag(60, "01 00"), kShowFrame}),
                    "frame 2: DefineVideoStream (tag 60) cannot be exported"),
        Unsupported("UnknownTag", testing::Movie({Tag(200, "")}),
                    "frame 1: tag 200 cannot be exported"),
        Unsupported("Trace",
                    testing::Movie({Tag(12,
                                        "96 0A 00 00 54 65 73 74 69 6E 67 "
                                        "21 00 26 00")}),
                    "frame 1: the action Trace (0x26) is not run"),
        Unsupported("GetUrlInFrame3",
                    testing::Movie({kShowFrame, kShowFrame,
                                    Tag(12, "83 02 00 00 00 00")}),
                    "frame 3: the action GetURL (0x83) is not run"),
        Unsupported("GotoFrame2FromTheStack",
                    testing::Movie({Tag(12, "9F 01 00 00 00")}),
                    "GotoFrame2 (0x9F) goes to a frame computed by a script"),
        Unsupported("LabelNoFrameHas",
                    testing::Movie({Tag(12,
                                        "96 04 00 00 6E 6F 00 9F 01 00 00 00"),
                                    kShowFrame}),
                    "frame 1: GotoFrame2 goes to the label 'no'"),
        Unsupported("ButtonRollOver",
                    testing::Movie({Tag(34,
                                        "09 00 00 03 00 00 00 00 01 00 04 00"),
                                    kShowFrame}),
                    "frame 1, button 9: a button action on roll over"),
        Unsupported(
            "ButtonKeyPress",
            testing::Movie({Tag(34, "09 00 00 03 00 00 00 00 00 02 04 00")}),
            "a button action on a key press"),
        Unsupported("FilteredPlacement",
                    testing::Movie({Tag(70,
                                        "02 01 02 00 03 00 01 01 00 00 01 00 "
                                        "00 00 01 00 20")}),
                    "frame 1: PlaceObject3 with a Blur filter"),
        Unsupported("MultiplyBlend",
                    testing::Movie({Tag(70, "02 02 01 00 01 00 03")}),
                    "PlaceObject3 with the blend mode Multiply"),
        Unsupported("ClipActions",
                    testing::Movie({Tag(26, "82 01 00 01 00 00 00")}),
                    "PlaceObject2 with clip actions"),
        Unsupported("Lzma", Hex("5A 57 53 0D 00 00 00 00"), "LZMA-compressed")),
    [](const auto& info) { return std::string(info.param.name); });

// Movies other tools wrote: each read, or refused as its README says.
struct ThirdParty {
  // A file name within tests/data/third-party-swf, which also supplies the test's name.
  const char* file;
  const char* refusal;  // empty: read
};

class ThirdPartyMovieTest : public ::testing::TestWithParam<ThirdParty> {};

Bytes ThirdPartyBytes(const char* file) {
  std::ifstream in(
      std::string(SWFGEN_SOURCE_DIR) + "/tests/data/third-party-swf/" + file,
      std::ios::binary);
  // A missing file is reported here by name. The function returns a value, so it cannot use
  // ASSERT, which returns without one; the caller goes on with empty bytes and fails again.
  EXPECT_TRUE(in) << file;
  // The stream buffer iterator takes every byte as it is, whereas a formatted read would skip
  // those that look like blanks.
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

TEST_P(ThirdPartyMovieTest, ReadsOrRefusesByName) {
  const Bytes bytes = ThirdPartyBytes(GetParam().file);
  const std::string refusal = GetParam().refusal;
  try {
    Read(bytes);
    EXPECT_TRUE(refusal.empty()) << "read " << GetParam().file;
  } catch (const MovieError& e) {
    // These files are sound, so an error that calls one damaged is a failure even where a refusal
    // is expected.
    EXPECT_EQ(e.kind(), MovieError::Kind::Refused) << e.what();
    // Needed beside the search below: an empty string is found in any message, so without this
    // check a file that should be read would pass when refused.
    EXPECT_FALSE(refusal.empty()) << e.what();
    EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos)
        << e.what();
  }
}

// Inspect reads them all: every tag listed where its header stands, back to
// back up to the End, and the export's refusal noted at its tag.
TEST_P(ThirdPartyMovieTest, InspectListsEveryTag) {
  const Bytes bytes = ThirdPartyBytes(GetParam().file);
  const Movie movie = ReadMovie(bytes, ReadFor::Inspect);
  ASSERT_FALSE(movie.tags.empty());
  // The chain starts at the first tag listed, and each tag must then begin exactly where the one
  // before it ended. A tag left out or given a wrong length breaks the chain at the next one.
  uint32_t next = movie.tags.front().offset;
  bool noted = false;
  for (const TagSeen& tag : movie.tags) {
    // Tags inside a sprite lie within the body of the DefineSprite tag, whose length already
    // covers them. Counting them too would push the expected offset too far.
    if (tag.sprite == 0) {
      EXPECT_EQ(tag.offset, next) << TagName(tag.code);
      // The low six bits of the header's first byte hold a short length. The value 0x3F there
      // means that a four-byte length follows, so the header is 6 bytes and not 2. A short tag at
      // 21 with 10 bytes of data is followed by one at 33.
      const bool longForm = (movie.data[tag.offset] & 0x3F) == 0x3F;
      next = tag.offset + tag.length + (longForm ? 6 : 2);
    }
    noted |= !tag.exportNote.empty() &&
             tag.exportNote.find(GetParam().refusal) != std::string::npos;
  }
  // The End tag is not in the list, so its two bytes are added here to reach the length in the
  // header.
  EXPECT_EQ(next + 2, movie.fileLength) << "the End tag follows the last";
  // For a file that is read, the refusal is the empty string, which any note would match, so noted
  // says something only when a refusal is given.
  if (*GetParam().refusal) {
    EXPECT_TRUE(noted) << GetParam().refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ThirdPartyMovieTest,
    ::testing::Values(ThirdParty{"DefineSprite.swf", ""},
                      ThirdParty{"FrameLabel-CS6.swf", ""},
                      ThirdParty{"DoAction-CS6.swf",
                                 "frame 1: the action Trace (0x26)"},
                      ThirdParty{"DefineMorphShape-MX.swf", ""},
                      ThirdParty{"DefineEditText-MX.swf", ""},
                      // Its DefineFont3 glyphs show through a text field.
                      ThirdParty{"DefineFont3-CS6.swf", ""},
                      // Their bitmaps are placed by ActionScript 3.
                      ThirdParty{"DefineBitsLossless.swf", "DoABC (tag 82)"},
                      ThirdParty{"DefineShape4.swf", ""},
                      ThirdParty{"DefineMorphShape2.swf", ""},
                      ThirdParty{"DefineFont3-DeviceText.swf", ""},
                      ThirdParty{"DefineBitsLossless2.swf", "DoABC (tag 82)"},
                      ThirdParty{"DefineBits-JpegTables-MX.swf", ""},
                      ThirdParty{"DefineBitsJpeg2-MX.swf", ""},
                      ThirdParty{"DefineBitsJpeg3.swf", "DoABC (tag 82)"},
                      ThirdParty{"BitmapLineStyle.swf", ""}),
    [](const auto& info) {
      // Test names take letters, digits and underscores only, so the extension and hyphens go:
      // DefineFont3-CS6.swf becomes DefineFont3CS6. The results must still differ from each other.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace swfgen::playback

namespace swfgen::playback {
namespace {

// PlaceObject3 in the Layer blend mode, cached as a bitmap, places its
// character as PlaceObject2 does, its matrix read again from its bytes.
TEST(ReadMovieTest, PlaceObject3PlacesLikePlaceObject2) {
  const Movie movie = ReadMovie(testing::Movie(
      {Tag(2, "01 00 08 00 01 00 FF 00 00 00 10 00"),
       Tag(70, "06 06 01 00 01 00 0C A0 00 02 01"), kShowFrame}));
  ASSERT_EQ(movie.frames.size(), 1u);
  ASSERT_EQ(movie.frames[0].placements.size(), 1u);
  const Placement& p = movie.frames[0].placements[0];
  EXPECT_EQ(p.characterId, 1);
  // The translation is in twips, so 20 is one pixel to the right. PlaceObject3 has a second flags
  // byte ahead of the depth, and a matrix read from PlaceObject2's position would give another
  // value here.
  EXPECT_EQ(MatrixOf(*ValuesOf(movie, p).matrix).tx, 20);
}

// Sound changes no picture: its tags are skipped, each kind said once,
// however many blocks a stream has; inspect notes why at each.
TEST(ReadMovieTest, SoundTagsAreSkippedWithAWarning) {
  const Bytes movie =
      testing::Movie({Tag(18, "00 02 0C 00"), Tag(19, "FF"), kShowFrame,
                      Tag(19, "FF"), Tag(15, "01 00 00"), kShowFrame});
  const Movie read = ReadMovie(movie);
  // Four sound tags give three warnings: tags 18 and 19 in frame 1 and tag 15 in frame 2. The
  // second block with tag 19 adds none, as its kind has been reported.
  ASSERT_EQ(read.warnings.size(), 3u);
  EXPECT_EQ(read.warnings[0],
            "frame 1: SoundStreamHead (tag 18) is skipped: the export has no "
            "sound");
  EXPECT_NE(read.warnings[2].find("frame 2: StartSound (tag 15)"),
            std::string::npos);
  EXPECT_EQ(read.frames.size(), 2u);
  const Movie listed = ReadMovie(movie, ReadFor::Inspect);
  // Index 1 is the first stream block, since the list has one entry for each tag in file order.
  // The note stands at the tag itself, so it needs no frame or tag name.
  EXPECT_EQ(listed.tags[1].exportNote, "skipped: the export has no sound");
}

}  // namespace
}  // namespace swfgen::playback
