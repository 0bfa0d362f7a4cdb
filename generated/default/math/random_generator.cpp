// The Mersenne Twister (MT19937) of the engine. Seeding is the published
// init_genrand with the fixed seed, then init_by_array with the frame
// clock's seed table read as 624 big-endian words. A draw regenerates only
// the word it returns, so every draw costs the same; the output equals the
// published generator's, which regenerates all words every 624 draws.

#include "generated/default/math/random_generator.h"

#include "generated/default/crt_calls.h"
#include "generated/default/timers/frame_clock.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kMiddleDistance = 397;
constexpr uint32_t kFixedSeed = 19650218;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kLowerMask = 0x7FFFFFFF;

uint32_t Mix(uint32_t word) { return word ^ (word >> 30); }

void Seed(GuestContext& c, gp<MersenneTwister> generator) {
  // A new block on every call; a previous one is not freed.
  const gp<be<uint32_t>> mt = GuestNewArray<be<uint32_t>>(c, kTwisterWords * 4);
  generator->state = mt;
  generator->index = 0;
  if (!mt) return;  // no state to fill: every draw of this generator gives 0
  mt[0] = kFixedSeed;
  for (uint32_t i = 1; i < kTwisterWords; ++i) mt[i] = 1812433253u * Mix(mt[i - 1]) + i;
}

gp<MersenneTwister> SeedByArray(GuestContext& c, gp<MersenneTwister> generator) {
  const gp<FrameClock> clock = *c.Data<be_gp<FrameClock>>(sym::FrameClockPointer);
  Seed(c, generator);
  const gp<be<uint32_t>> mt = generator->state;
  // Without the frame clock's table there is no key: the generator keeps
  // the fixed seed rather than reading through address 0.
  if (!mt || !clock || !clock->table.get()) return generator;
  const gp<be<uint32_t>> key = clock->table.get().at<be<uint32_t>>();

  uint32_t i = 1;
  uint32_t j = 0;
  for (uint32_t k = kTwisterWords; k; --k) {
    mt[i] = (mt[i] ^ (Mix(mt[i - 1]) * 1664525u)) + key[j] + j;
    ++i;
    ++j;
    if (i >= kTwisterWords) {
      mt[0] = mt[kTwisterWords - 1].get();
      i = 1;
    }
    if (j >= kTwisterWords) j = 0;
  }
  for (uint32_t k = kTwisterWords - 1; k; --k) {
    mt[i] = (mt[i] ^ (Mix(mt[i - 1]) * 1566083941u)) - i;
    ++i;
    if (i >= kTwisterWords) {
      mt[0] = mt[kTwisterWords - 1].get();
      i = 1;
    }
  }
  mt[0] = kUpperMask;
  return generator;
}

uint32_t Next(GuestContext& c, gp<MersenneTwister> generator) {
  // A generator that could not be made (or has no state) draws 0 instead of
  // reading through address 0.
  if (!generator || !generator->state.get()) return 0;
  const gp<be<uint32_t>> mt = generator->state;
  const uint32_t h = generator->index;

  const uint32_t next = h == kTwisterWords - 1 ? 0 : h + 1;
  const uint32_t far = h < kTwisterWords - kMiddleDistance ? h + kMiddleDistance
                                                           : h - (kTwisterWords - kMiddleDistance);
  const uint32_t y = (mt[h] & kUpperMask) | (mt[next] & kLowerMask);
  const gp<be<uint32_t>> twist = c.Data<be<uint32_t>>(sym::MersenneTwister_TwistTable);
  mt[h] = mt[far] ^ (y >> 1) ^ twist[y & 1];

  uint32_t out = mt[h];
  generator->index = static_cast<uint16_t>(next);

  out ^= out >> 11;
  out ^= (out << 7) & 0x9D2C5680u;
  out ^= (out << 15) & 0xEFC60000u;
  out ^= out >> 18;
  return out;
}

// The top bit is dropped; a bound of 0 gives the draw itself.
uint32_t NextBelow(GuestContext& c, gp<MersenneTwister> generator, uint32_t n) {
  const uint32_t r = Next(c, generator) & kLowerMask;
  return n == 0 ? r : r % n;
}

// A fraction for the callers' intervals: the draw scaled and reduced by the
// image's two constants, read at each call.
float NextFloat(GuestContext& c, gp<MersenneTwister> generator) {
  const float x = Single(static_cast<double>(Next(c, generator)));
  const float p = x * c.Data<be<float>>(sym::RandomFractionScale)->get();
  const double modulus = c.Data<be<double>>(sym::RandomFractionModulus)->get();
  return Single(c.Call<double>(sym::fmod, static_cast<double>(p), modulus));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::MersenneTwister_Seed, Seed);
XRT_GUEST_ROUTINE(sym::MersenneTwister_SeedByArray, SeedByArray);
XRT_GUEST_ROUTINE(sym::MersenneTwister_Next, Next);
XRT_GUEST_ROUTINE(sym::MersenneTwister_NextBelow, NextBelow);
XRT_GUEST_ROUTINE(sym::MersenneTwister_NextFloat, NextFloat);

}  // namespace orvane::main_image
