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
  static const std::map<uint16_t, char> kLetters = {
      {kSetBackgroundColor, 'B'}, {kDefineFont, 'F'},   {kDefineFontInfo, 'I'},
      {kDoAction, 'A'},           {kDefineShape, 'S'},  {kDefineButton2, 'U'},
      {kDefineText2, 'T'},        {kPlaceObject2, 'P'}, {kRemoveObject2, 'R'}};
  std::vector<std::string> frames(1);
  for (const ReadTag& tag : movie.tags) {
    if (tag.code == kShowFrame) {
      frames.emplace_back();
    } else {
      frames.back() += kLetters.at(tag.code);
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
inline Corners RectangleOf(const ReadTag& shape) {
  const auto& r = shape.shape.records;
  return {r[0].moveX / 20, r[0].moveY / 20, (r[0].moveX + r[1].dx) / 20,
          (r[0].moveY + r[2].dy) / 20};
}

inline const ReadTag& Defined(const ReadMovie& movie, int id) {
  for (const ReadTag& tag : movie.tags)
    if (tag.id == id) return tag;
  static const ReadTag none;
  ADD_FAILURE() << "no character " << id;
  return none;
}

// The text a DefineText2 draws, its glyphs looked up in the codes of their
// fonts' DefineFontInfo (single-byte codes in these tests).
inline std::string DrawnText(const ReadMovie& movie, const ReadTag& text) {
  std::map<int, const std::vector<uint16_t>*> codes;
  for (const ReadTag* info : movie.TagsOf(kDefineFontInfo))
    codes[info->characterId] = &info->codes;
  std::string drawn;
  int font = 0;
  for (const ReadTextRecord& record : text.textRecords) {
    if (record.hasFont) font = record.fontId;
    for (const auto& glyph : record.glyphs)
      drawn += static_cast<char>(codes.at(font)->at(glyph.first));
  }
  return drawn;
}

// Every label's text, in the order the movie defines them.
inline std::vector<std::string> Texts(const ReadMovie& movie) {
  std::vector<std::string> texts;
  for (const ReadTag* text : movie.TagsOf(kDefineText2))
    texts.push_back(DrawnText(movie, *text));
  return texts;
}

// The PlaceObject2 that first places character id.
inline const ReadTag& PlacementOf(const ReadMovie& movie, int id) {
  for (const ReadTag* place : movie.TagsOf(kPlaceObject2))
    if (place->characterId == id) return *place;
  static const ReadTag none;
  ADD_FAILURE() << "character " << id << " is never placed";
  return none;
}

// The character at each depth while frame (0-based) shows.
inline std::map<int, int> DisplayList(const ReadMovie& movie, uint32_t frame) {
  std::map<int, int> shown;
  for (const ReadTag& tag : movie.tags) {
    if (tag.frame > frame) break;
    if (tag.code == kPlaceObject2 && tag.characterId >= 0)
      shown[tag.depth] = tag.characterId;
    if (tag.code == kRemoveObject2) shown.erase(tag.depth);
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
