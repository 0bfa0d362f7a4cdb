#pragma once
// Fixture of the layer sprite and particle tests: the effect pools' fixture
// with a recording sprite drawer, a sine table of known values and a stage
// block with its layer words.

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {

struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t item;  // 0 when the list refused it
  bool operator==(const DrawnSprite&) const = default;
};

// A particle record's offset from +30 on, later by the library's shift.
inline uint32_t TailOffset(uint32_t offset) { return offset + Build().particle_tail_shift; }

class EffectDrawTest : public EffectPoolsTest {
 protected:
  explicit EffectDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectPoolsTest(build) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t item = list_full_ ? 0 : NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6), item});
      c.r3 = item;
    });
    // Sine entry a is 1000 + a, so every read names its angle.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, Sine(a));
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  }

  static int32_t Sine(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
  static uint32_t Draw(uint32_t& seed) {
    seed = NextSeed(seed);
    return seed >> 16;
  }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t ItemFlags(size_t n) { return Peek<uint32_t>(drawn_.at(n).item); }
  uint32_t ItemColour(size_t n) { return Peek<uint32_t>(drawn_.at(n).item + 48); }

  std::vector<DrawnSprite> drawn_;
  bool list_full_ = false;
};

}  // namespace orvane::module
