#pragma once
// Fixture of the small object units' tests: the enemy types' object, work
// area and sprite drawing double, with a game block large enough for every
// library's player blocks, the scroll layers' steps and the module's
// generator to foresee the units' draws.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// The module's generator: each call is one draw, the seed's upper half.
struct SeedDraws {
  uint32_t seed;
  uint32_t operator()() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
};

class ObjectUnitTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x13572468;

  explicit ObjectUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    SetWord(sym::RandomSeed, kSeed);
  }

  void SetLayerStep(uint32_t layer, int32_t step) {
    SetGameWord(Build().layer_step_words + 4 * layer, static_cast<uint32_t>(step));
  }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Slot(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  // Runs a set-up and takes the work area it was given.
  void SetUp(CodeSymbol init) {
    Call(init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
};

}  // namespace orvane::module
