// The memory a test takes, as the program's operator new sees it: the
// bytes live, the most live since a meter started, and a cap past which
// new throws std::bad_alloc, as a process with a memory limit would fail.
// (The replacement operators are in allocation_meter.cpp; this program
// alone has them.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace swfgen::testing {

class AllocationMeter {
 public:
  // Meters from here on, and refuses allocations past cap bytes live in
  // all (what was live before the meter counts as well).
  explicit AllocationMeter(size_t cap);
  ~AllocationMeter();
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  // The most bytes live at once since the meter started, beyond those
  // live when it started.
  size_t Peak() const;

 private:
  size_t start_;
};

}  // namespace swfgen::testing
