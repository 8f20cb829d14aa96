#include "builders/graph_axis.h"

#include <algorithm>
#include <cmath>

#include "swfgen/limits.h"

namespace swfgen {

namespace {

constexpr int32_t kMantissas[] = {1, 2, 5};
constexpr int64_t kMinTicks = 4;
// A value that is a whole number of steps but for the rounding of its
// quotient stays on its tick.
constexpr double kSlack = 1e-9;

// 10^exponent, exact for the whole powers a double holds exactly; negative
// powers divide, so that a tenth is as near as a double comes.
double Scale(double value, int32_t exponent) {
  return exponent >= 0 ? value * std::pow(10.0, exponent)
                       : value / std::pow(10.0, -exponent);
}

}  // namespace

double AxisTicks::Step() const { return Scale(mantissa, exponent); }

double AxisTicks::Value(int64_t i) const {
  return Scale(static_cast<double>((first + i) * mantissa), exponent);
}

std::string AxisTicks::Text(int64_t i) const {
  const int64_t units = (first + i) * mantissa;
  if (exponent >= 0) {
    std::string text = std::to_string(units);
    if (units != 0) text.append(static_cast<size_t>(exponent), '0');
    return text;
  }
  // The digits of |units|, with zeros in front up to one whole digit, and
  // the point before the last decimals. (Appended piece by piece: GCC
  // warns of an overlap it imagines in concatenated temporaries.)
  const auto decimals = static_cast<size_t>(-exponent);
  const std::string magnitude = std::to_string(units < 0 ? -units : units);
  std::string digits(decimals + 1 - std::min(decimals + 1, magnitude.size()),
                     '0');
  digits += magnitude;
  const size_t point = digits.size() - decimals;
  std::string text;
  if (units < 0) text.push_back('-');
  text.append(digits, 0, point);
  text.push_back('.');
  text.append(digits, point, std::string::npos);
  return text;
}

AxisTicks TicksFor(double smallest, double largest) {
  const double low = std::min(0.0, smallest), high = std::max(0.0, largest);
  AxisTicks ticks;
  int64_t top = 0;
  if (high > low) {
    // From a tenth of the range's power of ten, every step is too fine.
    const auto magnitude =
        static_cast<int32_t>(std::floor(std::log10(high - low)));
    bool found = false;
    for (int32_t e = std::max(kMinTickExponent, magnitude - 1); !found; ++e) {
      for (int32_t m : kMantissas) {
        const double step = Scale(m, e);
        ticks = {static_cast<int64_t>(std::floor(low / step + kSlack)), 0, m,
                 e};
        top = static_cast<int64_t>(std::ceil(high / step - kSlack));
        if (top - ticks.first + 1 <= kMaxGraphTicks) {
          found = true;
          break;
        }
      }
    }
  }
  // Fewer than four only with values on both sides of zero, or none off it.
  ticks.count = std::max(kMinTicks, top - ticks.first + 1);
  return ticks;
}

}  // namespace swfgen
