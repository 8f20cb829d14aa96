/*
 * Answers, for a tag code, whether the export reads, skips or refuses the tag. The exceptions
 * stand in one list of rows; the first lookup spreads them over a full array indexed by code, and
 * later lookups only index it. A named code without a row counts as read, so a tag the reader
 * cannot handle needs a row here.
 */
#include "playback/tag_table.h"

namespace swfgen::playback {
namespace {

constexpr const char* kBitmap =
    "JPEG bitmaps with deblocking (JPEG4) are not decoded";
// Sound changes no picture: its tags are skipped, with a warning.
constexpr const char* kSound = "the export has no sound";
constexpr const char* kScript =
    "the export runs no scripts but simple frame actions";
// Video is part of the picture, so unlike sound it refuses the movie.
constexpr const char* kVideo = "the export has no video";
constexpr const char* kImports = "characters from other files are not loaded";
// Refusal goes by the code alone: a PlaceObject4 is refused whatever it carries.
constexpr const char* kFilters =
    "filters, blend modes and bitmap caching are not exported";

// The code indexes TagUses::info unchecked, so it must stay below kCodes.
struct Row {
  TagCode code;
  TagInfo info;
};

// The tags the export does not read. Every other tag the format lists is
// read; a code it does not list is refused.
constexpr Row kNotRead[] = {
    {TagCode::FreeCharacter, {TagUse::Refuse, "characters cannot be freed"}},
    {TagCode::DefineSound, {TagUse::Skip, kSound}},
    {TagCode::StartSound, {TagUse::Skip, kSound}},
    {TagCode::DefineButtonSound, {TagUse::Skip, kSound}},
    {TagCode::SoundStreamHead, {TagUse::Skip, kSound}},
    {TagCode::SoundStreamBlock, {TagUse::Skip, kSound}},
    {TagCode::Protect, {TagUse::Skip, ""}},
    {TagCode::NameCharacter, {TagUse::Skip, ""}},
    {TagCode::ProductInfo, {TagUse::Skip, ""}},
    {TagCode::SoundStreamHead2, {TagUse::Skip, kSound}},
    {TagCode::ExportAssets, {TagUse::Skip, ""}},
    {TagCode::ImportAssets, {TagUse::Refuse, kImports}},
    {TagCode::EnableDebugger, {TagUse::Skip, ""}},
    {TagCode::DoInitAction, {TagUse::Refuse, kScript}},
    {TagCode::DefineVideoStream, {TagUse::Refuse, kVideo}},
    {TagCode::VideoFrame, {TagUse::Refuse, kVideo}},
    {TagCode::DebugID, {TagUse::Skip, ""}},
    {TagCode::EnableDebugger2, {TagUse::Skip, ""}},
    {TagCode::ScriptLimits, {TagUse::Skip, ""}},
    {TagCode::SetTabIndex, {TagUse::Skip, ""}},
    {TagCode::ImportAssets2, {TagUse::Refuse, kImports}},
    {TagCode::DoABCDefine, {TagUse::Refuse, kScript}},
    {TagCode::DefineFontAlignZones, {TagUse::Skip, ""}},
    {TagCode::CSMTextSettings, {TagUse::Skip, ""}},
    {TagCode::SymbolClass, {TagUse::Skip, ""}},
    {TagCode::Metadata, {TagUse::Skip, ""}},
    {TagCode::DefineScalingGrid,
     {TagUse::Refuse, "nine-slice scaling is not exported"}},
    {TagCode::DoABC, {TagUse::Refuse, kScript}},
    {TagCode::DefineSceneAndFrameLabelData, {TagUse::Skip, ""}},
    {TagCode::DefineBinaryData, {TagUse::Refuse, kScript}},
    {TagCode::DefineFontName, {TagUse::Skip, ""}},
    {TagCode::StartSound2, {TagUse::Skip, kSound}},
    {TagCode::DefineBitsJPEG4, {TagUse::Refuse, kBitmap}},
    {TagCode::DefineFont4,
     {TagUse::Refuse, "device fonts (CFF) are not embedded outlines"}},
    {TagCode::EnableTelemetry, {TagUse::Skip, ""}},
    {TagCode::PlaceObject4, {TagUse::Refuse, kFilters}},
};

// What each of the 1024 codes of a RECORDHEADER gets, looked up once.
struct TagUses {
  // Defaults first, exceptions second: the other way round the defaults would overwrite every row.
  // An empty TagName marks a code the format does not list.
  TagUses() {
    for (uint16_t code = 0; code < kCodes; ++code)
      info[code] = *TagName(code) == '\0'
                       ? TagInfo{TagUse::Refuse, "no player knows it"}
                       : TagInfo{TagUse::Read, ""};
    for (const Row& row : kNotRead)
      info[static_cast<uint16_t>(row.code)] = row.info;
  }
  // A RECORDHEADER keeps the code in the upper 10 of its 16 bits: 2^10 = 1024.
  static constexpr uint16_t kCodes = 1024;
  TagInfo info[kCodes];
};

}  // namespace

TagInfo LookUpTag(uint16_t code) {
  // Built on the first call and constant from then on.
  static const TagUses kUses;
  // The parameter can hold up to 65535, past the end of the array.
  if (code >= TagUses::kCodes) return {TagUse::Refuse, "no player knows it"};
  // The copy's reason points to a string literal, so it stays valid for the whole run.
  return kUses.info[code];
}

}  // namespace swfgen::playback
