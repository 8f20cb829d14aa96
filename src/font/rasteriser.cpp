// The process-wide current rasteriser: the platform default unless a test (or
// a later platform layer) installs another one.
#include "font/rasteriser.h"

namespace swfgen {
namespace {

FontRasteriser* installed = nullptr;

}  // namespace

FontRasteriser& Rasteriser() {
  return installed != nullptr ? *installed : DefaultRasteriser();
}

FontRasteriser* SetRasteriser(FontRasteriser* rasteriser) {
  FontRasteriser* previous = &Rasteriser();
  installed = rasteriser;
  return previous;
}

}  // namespace swfgen
