// The chart builder's tests: a chart built with the scripted rasteriser and
// read back, and what its tags say: the rectangles of its shapes, the texts
// of its labels, what each frame's display list holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "builders/graph_movie.h"
#include "support/builder_fixture.h"

namespace swfgen::testing {

// The tags of each frame as letters: B background, F font, I font info,
// A DoAction, S DefineShape, U DefineButton2, T DefineText2, P PlaceObject2,
// R RemoveObject2.
inline std::vector<std::string> FrameLetters(const ReadMovie& movie) {
  static const std::map<TagCode, char> kLetters = {
      {TagCode::SetBackgroundColor, 'B'}, {TagCode::DefineFont, 'F'},
      {TagCode::DefineFontInfo, 'I'},     {TagCode::DoAction, 'A'},
      {TagCode::DefineShape, 'S'},        {TagCode::DefineButton2, 'U'},
      {TagCode::DefineText2, 'T'},        {TagCode::PlaceObject2, 'P'},
      {TagCode::RemoveObject2, 'R'}};
  std::vector<std::string> frames(1);
  for (const auto& tag : movie.file.Tags) {
    if (tag->IsShowFrame()) {
      frames.emplace_back();
    } else {
      frames.back() += kLetters.at(tag->Code());
    }
  }
  return frames;  // the last entry holds what follows the last ShowFrame
}

// The rectangle's corners from its records: the move and the first two
// edges.
struct Corners {
  int32_t x1, y1, x2, y2;
  bool operator==(const Corners&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Corners& c) {
    return out << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2
               << ")";
  }
};
inline Corners RectangleOf(const SWFDefineShape& shape) {
  const SWFShapeRecords& r = shape.Shapes.ShapeRecords;
  const SWFMoveTo& move = MoveOf(r[0]);
  return {move.MoveDeltaX / 20, move.MoveDeltaY / 20,
          (move.MoveDeltaX + StraightEdge(r[1]).DeltaX) / 20,
          (move.MoveDeltaY + StraightEdge(r[2]).DeltaY) / 20};
}

inline const SWFDefineShape& ShapeOf(const ReadMovie& movie, int id) {
  return movie.Defined<SWFDefineShape>(static_cast<uint16_t>(id));
}

// A button's actions, the codes of each BUTTONCONDACTION's.
inline std::vector<std::vector<uint8_t>> ButtonActionCodes(
    const SWFDefineButton2& button) {
  std::vector<std::vector<uint8_t>> codes;
  for (const SWFButtonCondAction& condAction : button.Actions)
    codes.push_back(ActionCodes(condAction.Actions));
  return codes;
}

// The frames a button's GotoFrame actions go to, in order.
inline std::vector<uint16_t> ButtonGotoFrames(const SWFDefineButton2& button) {
  std::vector<uint16_t> frames;
  for (const SWFButtonCondAction& condAction : button.Actions)
    for (uint16_t frame : GotoFrames(condAction.Actions))
      frames.push_back(frame);
  return frames;
}

// The text a DefineText2 draws, its glyphs looked up in the codes of their
// fonts' DefineFontInfo (single-byte codes in these tests).
inline std::string DrawnText(const ReadMovie& movie,
                             const SWFDefineText2& text) {
  std::map<int, const std::vector<uint16_t>*> codes;
  for (const SWFDefineFontInfo* info : movie.TagsOf<SWFDefineFontInfo>())
    codes[info->FontID] = &info->CodeTable;
  std::string drawn;
  int font = 0;
  for (const SWFTextRecord& record : text.TextRecords) {
    if (const auto* style = std::get_if<SWFTextStyleRecord>(&record)) {
      if (style->FontID) font = *style->FontID;
      continue;
    }
    for (const SWFGlyphEntry& glyph :
         std::get<SWFGlyphRecord>(record).GlyphEntries)
      drawn += static_cast<char>(codes.at(font)->at(glyph.GlyphIndex));
  }
  return drawn;
}

// Every label's text, in the order the movie defines them.
inline std::vector<std::string> Texts(const ReadMovie& movie) {
  std::vector<std::string> texts;
  for (const SWFDefineText2* text : movie.TagsOf<SWFDefineText2>())
    texts.push_back(DrawnText(movie, *text));
  return texts;
}

// The PlaceObject2 that first places character id.
inline const SWFPlaceObject2& PlacementOf(const ReadMovie& movie, int id) {
  for (const SWFPlaceObject2* place : movie.TagsOf<SWFPlaceObject2>())
    if (place->CharacterId == id) return *place;
  throw std::runtime_error("character " + std::to_string(id) +
                           " is never placed");
}

// The character at each depth while frame (0-based) shows.
inline std::map<int, int> DisplayList(const ReadMovie& movie, uint32_t frame) {
  std::map<int, int> shown;
  uint32_t at = 0;
  for (const auto& tag : movie.file.Tags) {
    if (at > frame) break;
    if (tag->IsShowFrame()) ++at;
    if (const auto* place = dynamic_cast<const SWFPlaceObject2*>(tag.get());
        place && place->CharacterId)
      shown[place->Depth] = *place->CharacterId;
    if (const auto* remove = dynamic_cast<const SWFRemoveObject2*>(tag.get()))
      shown.erase(remove->Depth);
  }
  return shown;
}

class GraphTest : public FakeFontTest {
 protected:
  BuildResult Build(const GraphTable& table, std::string_view title = "Sales",
                    int32_t width = 400, int32_t height = 300) {
    std::filesystem::remove(path);
    return BuildGraphMovie(table, width, height, path.c_str(), title, options);
  }
  void ExpectRefused(const GraphTable& table, Argument argument,
                     std::string_view title = "Sales", int32_t width = 400,
                     int32_t height = 300) {
    const BuildResult result = Build(table, title, width, height);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.refusal(), ValueRefused(argument));
    EXPECT_FALSE(std::filesystem::exists(path));
  }

  const GraphTable example = {{"city", "a", "b", "c"},
                              {"Tokyo", "50", "20", "10"},
                              {"Osaka", "30", "40", "5"}};
  const std::string path = dir.File("graph.swf");
  GraphOptions options;  // what Build asks for
};

}  // namespace swfgen::testing
