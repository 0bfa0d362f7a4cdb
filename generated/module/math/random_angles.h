#pragma once
// The modules' pseudo-random generator and their angle arithmetic: 512
// angle units per turn, 0 along +y and 128 along +x, through the image's
// 512-entry sine table.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kAngleMask = 511;

// The step of the module's generator, for the routines that advance the
// seed themselves.
inline uint32_t NextSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }
// The seed `steps` steps on, in closed form (the step composed with itself
// by squaring).
inline uint32_t SeedAfterSteps(uint32_t seed, uint32_t steps) {
  uint32_t mul = 1103515245u, add = 12345u;
  while (steps != 0) {
    if (steps & 1) seed = seed * mul + add;
    add = add * mul + add;
    mul *= mul;
    steps >>= 1;
  }
  return seed;
}

// Entry `index` (masked to an angle) of the image's sine table.
inline int32_t Sine(const GuestContext& c, uint32_t index) {
  return static_cast<int32_t>(Word(c, sym::SineTable512, index & kAngleMask).get());
}

// Advances the module's seed word one step and returns it; the routines that
// draw inline take their values from its upper half.
inline uint32_t AdvanceRandomSeed(const GuestContext& c) {
  be<uint32_t>& seed = Word(c, sym::RandomSeed);
  seed = NextSeed(seed);
  return seed.get();
}

// Turns angle `current` toward `target` by at most `step` units, the short
// way round.
inline uint32_t TurnAngle(uint32_t target, uint32_t current, uint32_t step) {
  const uint32_t t = target & kAngleMask;
  const uint32_t now = current & kAngleMask;
  const uint32_t diff = (t - now) & kAngleMask;
  if (diff == 0) return now;
  if (diff < 256) return diff <= step ? t : (now + step) & kAngleMask;
  return step >= 512 - diff ? t : (now - step) & kAngleMask;
}

// The distance the modules estimate between two points: the larger of the
// two differences plus half the smaller.
inline int32_t EstimatedDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = SubWrap(x1, x2), dy = SubWrap(y1, y2);
  const int32_t a = dx < 0 ? SubWrap(0, dx) : dx;
  const int32_t b = dy < 0 ? SubWrap(0, dy) : dy;
  return a < b ? AddWrap(b, a / 2) : AddWrap(a, b / 2);
}

uint32_t RandomInt(GuestContext& c, uint32_t n);
uint32_t TurnAngleToward(GuestContext& c, uint32_t target, uint32_t current, uint32_t step);
uint32_t AngleStep(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The larger of the two differences plus half the smaller.
int32_t ApproxDistance(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace orvane::module
