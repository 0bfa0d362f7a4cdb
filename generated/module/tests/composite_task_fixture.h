#pragma once
// The composite owner with doubles at the spawn services, the aiming
// routines, the spark ring and the draw-task state that its animation,
// part, debris and final-burst tasks reach through the dispatcher; a test
// runs one task at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/composite_owner_fixture.h"

namespace orvane::module {

inline constexpr int32_t kPx = 0x10000;

// The module's generator as the tasks step it.
struct HostSeed {
  uint32_t seed;
  uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  uint32_t Mod(uint32_t n) { return Next() % n; }
  uint32_t Int(uint32_t n) { return Next() % (n + 1); }
};

// Fills `count` 36-byte debris descriptors at `table`, entry i: kind
// kind_base + i, value 0xABC0000 + i, offset (i, -2) pixels, speed 20 + i,
// direction 10 + i, look 5, particle kind 40 + i and `effects` particles.
inline void FillDebrisTable(uint32_t table, uint32_t count, uint32_t kind_base, int32_t effects) {
  const gp<be<uint32_t>> words(table);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t w[9] = {kind_base + i,
                           0xABC0000u + i,
                           static_cast<uint32_t>(static_cast<int32_t>(i) * kPx),
                           static_cast<uint32_t>(-2 * kPx),
                           20 + i,
                           10 + i,
                           5,
                           40 + i,
                           static_cast<uint32_t>(effects)};
    for (uint32_t k = 0; k < 9; ++k) words[9 * i + k] = w[k];
  }
}

class CompositeTaskTest : public CompositeOwnerTest {
 protected:
  explicit CompositeTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t Anim(uint32_t n) const { return work_ + 6800 + 84 * n; }
  uint32_t Part(uint32_t i) const { return work_ + 100 + 372 * i; }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  bool ring_full_ = false;
  std::vector<uint32_t> records_;    // spawn-ring records handed out, in order
  std::vector<uint32_t> particles_;  // particles handed out
};

}  // namespace orvane::module
