/*
 * Arithmetic for nested placements and the spellings of actions. Both Then methods fold an inner
 * transform into an outer one, so that a chain of parents reduces to a single matrix or colour
 * transform. The action methods share one table indexed by the operation, and differ in how they
 * count frames.
 */
#include "playback/movie.h"

#include <algorithm>
#include <cmath>

namespace swfgen::playback {

// Order matters: with a scale of 2 and tx 10 here, and an inner tx of 5, the result is 2 * 5 + 10
// = 20.
Matrix Matrix::Then(const Matrix& inner) const {
  Matrix m;
  m.a = a * inner.a + c * inner.b;
  m.b = b * inner.a + d * inner.b;
  m.c = a * inner.c + c * inner.d;
  m.d = b * inner.c + d * inner.d;
  m.tx = a * inner.tx + c * inner.ty + tx;
  m.ty = b * inner.tx + d * inner.ty + ty;
  return m;
}

// Measures how long each unit axis becomes, so rotation and mirroring don't matter: a quarter turn
// has a and d at 0 yet still gives 1.
double Matrix::ScaleFactor() const {
  return std::max(std::hypot(a, b), std::hypot(c, d));
}

// Also true of the identity, since alpha itself is not looked at.
bool ColourTransform::ChangesAlphaOnly() const {
  for (int i = 0; i < 3; ++i)
    if (mult[i] != 1 || add[i] != 0) return false;
  return true;
}

Rgba ColourTransform::Apply(Rgba colour) const {
  const uint8_t in[4] = {colour.r, colour.g, colour.b, colour.a};
  uint8_t out[4];
  for (int i = 0; i < 4; ++i) {
    // Clamping comes before the cast, which would otherwise wrap: 200 * 1.5 + 10 = 310 becomes
    // 255.
    const double value = std::clamp(in[i] * mult[i] + add[i], 0.0, 255.0);
    out[i] = static_cast<uint8_t>(std::lround(value));
  }
  return {out[0], out[1], out[2], out[3]};
}

ColourTransform ColourTransform::Then(const ColourTransform& inner) const {
  ColourTransform t;
  for (int i = 0; i < 4; ++i) {
    t.mult[i] = mult[i] * inner.mult[i];
    // The inner offset is scaled too: an inner add of 100 under mult 0.5 and add 10 gives 60.
    // Nothing is clamped until Apply.
    t.add[i] = inner.add[i] * mult[i] + add[i];
  }
  return t;
}

namespace {

// Each action's names, in the order of Action::Op.
struct ActionNames {
  const char* name;
  const char* words;
  char code;
};
constexpr ActionNames kActionNames[] = {
    {"Stop", "Stop", 'S'},
    {"Play", "Play", 'P'},
    {"NextFrame", "Next frame", 'n'},
    {"PreviousFrame", "Previous frame", 'p'},
    {"GotoFrame", "Go to frame", 'g'},
};

}  // namespace

std::string Action::Name() const {
  const std::string name = kActionNames[op].name;
  return op == GotoFrame ? name + " " + std::to_string(frame + 1) : name;
}

std::string Action::Words() const {
  const std::string words = kActionNames[op].words;
  return op == GotoFrame ? words + " " + std::to_string(frame + 1) : words;
}

// The frame stays 0-based, as the page script indexes from 0. The semicolon ends the digits; its
// pattern needs one to recognise a jump among codes run together, as in "g2;P".
std::string Action::Code() const {
  const std::string code(1, kActionNames[op].code);
  return op == GotoFrame ? code + std::to_string(frame) + ";" : code;
}

}  // namespace swfgen::playback
