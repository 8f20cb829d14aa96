// SWFMovie: owns the tags of one movie and writes them, framed by the SWF
// header and the End tag, to a file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "swf/movie_file.h"
#include "swf/stream.h"
#include "swf/tag.h"
#include "swfgen/limits.h"

namespace swfgen {

enum class SaveResult {
  Ok,
  OpenFailed,   // the file could not be created
  WriteFailed,  // the movie cannot be written, or a write or the close
                // failed; the previous file is intact
};

class SWFMovie {
 public:
  static constexpr int kVersion = 4;

  SWFMovie() = default;
  // A movie whose characters number on after idsBefore, the last id of a
  // movie that was never written (see MovieTarget).
  explicit SWFMovie(uint16_t idsBefore)
      : nextId_(idsBefore + 1u),
        setAsideEnd_(idsBefore + 1u),
        firstId_(idsBefore + 1u) {}

  // Takes ownership; counts a frame for a ShowFrame; returns the tag count.
  uint32_t AddTag(std::unique_ptr<SWFTag> tag);

  // Constructs a tag in place, adds it and returns it.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto tag = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *tag;
    AddTag(std::move(tag));
    return ref;
  }

  // Character ids are the movie's own, from 1 up (0 names no character).
  // Define gives a character the next id, passing over those that DefineAs
  // gave, adds it and returns the id. A movie that runs out of ids gives 0
  // and refuses to save.
  uint16_t Define(std::unique_ptr<SWFCharacter> character);
  // Sets aside the n (positive) ids after every id handed out or set aside
  // so far, and returns the first; nothing, and nothing set aside, when
  // they would run past kMaxCharacterId. A movie that numbers on after
  // another's ids and would run past it there numbers from 1 instead, as
  // long as it has handed out nothing yet. A builder sets aside every id it
  // needs before it adds a tag, so that none runs out halfway: the ids of
  // its characters in the order Define hands them out, then those it gives
  // with DefineAs.
  std::optional<uint16_t> ReserveIds(int64_t n);
  // Adds character with an id that ReserveIds set aside: for a character
  // that comes earlier in the movie than in id order.
  void DefineAs(std::unique_ptr<SWFCharacter> character, CharacterId id);
  // The last id Define handed out (the one before the first, before any).
  uint16_t LastDefinedId() const { return static_cast<uint16_t>(nextId_ - 1); }

  // Writes the movie file atomically (temporary file + rename).
  // width and height are in twips.
  [[nodiscard]] SaveResult Save(const char* path, int32_t width, int32_t height,
                                int frameRate);

  // Header placeholder, tags, End, then the header (WriteMovieFile's).
  // A tag that cannot be written is left out (Save refuses such a movie).
  void WriteMovie(SWFStream& stream, int32_t width, int32_t height,
                  int frameRate) const;
  // The header of this movie at that size and rate.
  SWFHeader Header(int32_t width, int32_t height, int frameRate) const;
  // 21 bytes while width and height fit the 16-bit frame RECT fields.
  static uint32_t HeaderSize(int32_t width, int32_t height);
  // True when the frame size can be written at all (fits a RECT field).
  [[nodiscard]] static bool FrameSizeFits(int32_t width, int32_t height);

  uint32_t FrameCount() const { return frameCount_; }
  uint32_t TagCount() const { return static_cast<uint32_t>(tags_.size()); }
  const SWFTags& Tags() const { return tags_; }

 private:
  bool TagsCanWrite() const;
  bool IsGivenId(uint32_t id) const;

  uint32_t frameCount_ = 0;
  uint32_t nextId_ = 1;             // where Define looks for the next free id
  uint32_t setAsideEnd_ = 1;        // every id below is handed out or set aside
  std::vector<uint16_t> givenIds_;  // by DefineAs
  uint32_t firstId_ = 1;            // the first id this movie hands out
  bool idsRanOut_ = false;
  SWFTags tags_;
  // The tags of tags_ that can refuse to be written (CanRefuseWrite).
  std::vector<const SWFTag*> refusable_;
};

}  // namespace swfgen
