/*
 * Decides from a tag's code alone whether the exporter reads it, skips it or refuses the movie,
 * and gives the name and reason for messages. One constant table holds the decisions; LookUpTag
 * searches it and TagLabel builds on that search, so both agree on which codes are known. A code
 * without a row is refused, not skipped. Nothing here changes after compilation, so calls may come
 * in any order.
 */
#include "playback/tag_table.h"

#include <array>

namespace swfgen::playback {
namespace {

// Ties a code to its answer. The code is stored in the row because the numbers have gaps, such as
// 16 and 25, so a position in the table is not a code.
struct Row {
  uint16_t code;
  TagInfo info;
};

// Reasons shared by several rows, so that related tags give the same wording. They are string
// literals and outlive every TagInfo that points to them.
constexpr const char* kBitmap = "bitmaps cannot be drawn as vectors";
constexpr const char* kSound = "the export has no sound";
constexpr const char* kScript =
    "the export runs no scripts but simple frame actions";
constexpr const char* kVideo = "the export has no video";

// The Read rows are exactly the codes of the header's Tag enum. Nothing enforces this, so a code
// that becomes readable needs a change in both places. Each Refuse row carries a reason; Read and
// Skip rows leave it empty. Skip fits a tag that draws nothing by itself: JPEGTables only serves
// DefineBits, which is refused in its own row. The rows are sorted for the human eye, as the
// search does not depend on order, but with two rows for one code only the first would count.
constexpr Row kTags[] = {
    {0, {TagUse::Read, "End", ""}},
    {1, {TagUse::Read, "ShowFrame", ""}},
    {2, {TagUse::Read, "DefineShape", ""}},
    {3, {TagUse::Refuse, "FreeCharacter", "characters cannot be freed"}},
    {4, {TagUse::Read, "PlaceObject", ""}},
    {5, {TagUse::Read, "RemoveObject", ""}},
    {6, {TagUse::Refuse, "DefineBits", kBitmap}},
    {7, {TagUse::Read, "DefineButton", ""}},
    {8, {TagUse::Skip, "JPEGTables", ""}},
    {9, {TagUse::Read, "SetBackgroundColor", ""}},
    {10, {TagUse::Read, "DefineFont", ""}},
    {11, {TagUse::Read, "DefineText", ""}},
    {12, {TagUse::Read, "DoAction", ""}},
    {13, {TagUse::Read, "DefineFontInfo", ""}},
    {14, {TagUse::Refuse, "DefineSound", kSound}},
    {15, {TagUse::Refuse, "StartSound", kSound}},
    {17, {TagUse::Refuse, "DefineButtonSound", kSound}},
    {18, {TagUse::Refuse, "SoundStreamHead", kSound}},
    {19, {TagUse::Refuse, "SoundStreamBlock", kSound}},
    {20, {TagUse::Refuse, "DefineBitsLossless", kBitmap}},
    {21, {TagUse::Refuse, "DefineBitsJPEG2", kBitmap}},
    {22, {TagUse::Read, "DefineShape2", ""}},
    {23, {TagUse::Read, "DefineButtonCxform", ""}},
    {24, {TagUse::Skip, "Protect", ""}},
    {26, {TagUse::Read, "PlaceObject2", ""}},
    {28, {TagUse::Read, "RemoveObject2", ""}},
    {32, {TagUse::Read, "DefineShape3", ""}},
    {33, {TagUse::Read, "DefineText2", ""}},
    {34, {TagUse::Read, "DefineButton2", ""}},
    {35, {TagUse::Refuse, "DefineBitsJPEG3", kBitmap}},
    {36, {TagUse::Refuse, "DefineBitsLossless2", kBitmap}},
    {37,
     {TagUse::Refuse, "DefineEditText",
      "text fields are laid out by the player, not by the movie"}},
    {39, {TagUse::Read, "DefineSprite", ""}},
    {40, {TagUse::Skip, "NameCharacter", ""}},
    {41, {TagUse::Skip, "ProductInfo", ""}},
    {43, {TagUse::Read, "FrameLabel", ""}},
    {45, {TagUse::Refuse, "SoundStreamHead2", kSound}},
    {46, {TagUse::Refuse, "DefineMorphShape", "morph shapes are not exported"}},
    {48, {TagUse::Read, "DefineFont2", ""}},
    {56, {TagUse::Skip, "ExportAssets", ""}},
    {57,
     {TagUse::Refuse, "ImportAssets",
      "characters from other files are not loaded"}},
    {58, {TagUse::Skip, "EnableDebugger", ""}},
    {59, {TagUse::Refuse, "DoInitAction", kScript}},
    {60, {TagUse::Refuse, "DefineVideoStream", kVideo}},
    {61, {TagUse::Refuse, "VideoFrame", kVideo}},
    {62, {TagUse::Read, "DefineFontInfo2", ""}},
    {63, {TagUse::Skip, "DebugID", ""}},
    {64, {TagUse::Skip, "EnableDebugger2", ""}},
    {65, {TagUse::Skip, "ScriptLimits", ""}},
    {66, {TagUse::Skip, "SetTabIndex", ""}},
    {69, {TagUse::Read, "FileAttributes", ""}},
    {70,
     {TagUse::Refuse, "PlaceObject3",
      "filters, blend modes and bitmap caching are not exported"}},
    {71,
     {TagUse::Refuse, "ImportAssets2",
      "characters from other files are not loaded"}},
    {72, {TagUse::Refuse, "DoABCDefine", kScript}},
    {73, {TagUse::Skip, "DefineFontAlignZones", ""}},
    {74, {TagUse::Skip, "CSMTextSettings", ""}},
    {75, {TagUse::Read, "DefineFont3", ""}},
    {76, {TagUse::Skip, "SymbolClass", ""}},
    {77, {TagUse::Skip, "Metadata", ""}},
    {78,
     {TagUse::Refuse, "DefineScalingGrid",
      "nine-slice scaling is not exported"}},
    {82, {TagUse::Refuse, "DoABC", kScript}},
    {83,
     {TagUse::Refuse, "DefineShape4",
      "its strokes (caps, joins, fills, scaling) are not exported"}},
    {84,
     {TagUse::Refuse, "DefineMorphShape2", "morph shapes are not exported"}},
    {86, {TagUse::Skip, "DefineSceneAndFrameLabelData", ""}},
    {87, {TagUse::Refuse, "DefineBinaryData", kScript}},
    {88, {TagUse::Skip, "DefineFontName", ""}},
    {89, {TagUse::Refuse, "StartSound2", kSound}},
    {90, {TagUse::Refuse, "DefineBitsJPEG4", kBitmap}},
    {91,
     {TagUse::Refuse, "DefineFont4",
      "device fonts (CFF) are not embedded outlines"}},
    {93, {TagUse::Skip, "EnableTelemetry", ""}},
    {94,
     {TagUse::Refuse, "PlaceObject4",
      "filters, blend modes and bitmap caching are not exported"}},
};

}  // namespace

// Walks the table from the top and returns a copy of the first matching entry. The copy's name and
// reason point to literals, so the caller may keep them and must not free them.
TagInfo LookUpTag(uint16_t code) {
  for (const Row& row : kTags)
    if (row.code == code) return row.info;
  // Code 16, for one, ends here. The empty name is the mark TagLabel tests for, so a row in the
  // table must never have one; neither pointer is null, so callers can read both without a check.
  return {TagUse::Refuse, "", "no player knows it"};
}

std::string TagLabel(uint16_t code) {
  const TagInfo info = LookUpTag(code);
  // Tests the first character, as comparing the pointer with "" would not compare text. Code 16
  // gives "tag 16", while code 9 gives "SetBackgroundColor (tag 9)".
  if (*info.name == '\0') return "tag " + std::to_string(code);
  return std::string(info.name) + " (tag " + std::to_string(code) + ")";
}

}  // namespace swfgen::playback
