// The round ticks of a chart's vertical axis.
#pragma once

#include <cstdint>
#include <string>

namespace swfgen {

// Ticks at (first + i) x step for i = 0 .. count - 1, where step is
// mantissa x 10^exponent: whole multiples of a round step, so that every
// number is written exactly.
struct AxisTicks {
  int64_t first = 0;     // the lowest tick, in steps
  int64_t count = 0;     // 4 to 6
  int32_t mantissa = 1;  // 1, 2 or 5
  int32_t exponent = 0;

  double Step() const;
  double Value(int64_t i) const;
  // The number of tick i as a chart shows it: as many decimals as the
  // step has, "-" for a negative tick ("-20", "0.5", "-0.25").
  std::string Text(int64_t i) const;
};

// The ticks of values from smallest to largest, zero always among them:
// the finest step of 1, 2 or 5 x 10^k (k at least kMinTickExponent) whose
// multiples from below the smallest value to above the largest are at most
// six; should they be fewer than four (values of a few coarse steps either
// side of zero, or all values 0), more steps follow above until there are
// four.
AxisTicks TicksFor(double smallest, double largest);

// Steps finer than a millionth would write numbers too long to read.
inline constexpr int32_t kMinTickExponent = -6;

}  // namespace swfgen
