// Where a stream's bytes go when it is written out: a file, or a test's
// buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swfgen {

class ByteSink {
 public:
  // False when the bytes could not all be taken.
  [[nodiscard]] virtual bool Write(const uint8_t* data, size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

}  // namespace swfgen
