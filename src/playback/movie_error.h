// Why a movie cannot be exported: it is damaged (cut short, a field out of
// range), or it holds a tag or action the exporter cannot draw faithfully.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace swfgen::playback {

class MovieError : public std::runtime_error {
 public:
  enum class Kind { Malformed, Refused };
  MovieError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// "byte N: what", for a damaged file; offsets count in the uncompressed
// movie, which for an FWS file is the file itself.
[[noreturn]] void ThrowMalformed(uint64_t offset, const std::string& what);
// "where: what", for something that cannot be drawn; where names the frame
// ("frame 3", "frame 2 of sprite 5").
[[noreturn]] void ThrowRefused(const std::string& where,
                               const std::string& what);
// "byte N: what", for a movie past one of the reader's bounds
// (swfgen/limits.h): refused, not damaged.
[[noreturn]] void ThrowBeyondLimit(uint64_t offset, const std::string& what);

}  // namespace swfgen::playback
