#pragma once
// Fixture of the burst emitter's, the burst sequence's and the budding
// pod's tests: a game block, object records in the object table, a sine
// table, and doubles at the particle pools, the velocity setter, the sprite
// drawing, the hit-area list and the sounds that record their calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class BurstTest : public ModuleTest {
 protected:
  static constexpr int32_t kPixel = 0x10000;

  explicit BurstTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t ObjectAt(uint32_t index) { return Addr(sym::ObjectTable) + index * kObjectRecordSize; }
  // Object 1 as StartListedObject leaves it, its first update `init`.
  uint32_t MakeObject(CodeSymbol init);
  uint32_t object() { return ObjectAt(1); }
  uint32_t Work() { return Peek<uint32_t>(object() + 2304); }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(Work() + offset); }
  void SetWorkWord(uint32_t offset, int32_t value) { Poke<int32_t>(Work() + offset, value); }
  // Runs the routine in one of the object's slots.
  void RunSlot(uint32_t slot) {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(object() + slot), object());
  }
  void Update() { RunSlot(64); }
  void Motion() { RunSlot(72); }
  void DrawObject() { RunSlot(68); }
  bool Enlisted() { return Peek<uint32_t>(object() + 112) != 0; }

  uint32_t game_block() { return game_block_; }
  void SetMode(uint32_t mode) { Poke<uint32_t>(game_block_ + 84, mode); }
  void SetPlayerState(uint8_t state) { Poke<uint8_t>(game_block_ + 144, state); }

  // The heap refuses every work area while set.
  void FailWorkBlocks();

  // Particles the pool doubles handed out, with the creation words as they
  // stood at each request; a pool with no free particles left answers 0.
  struct Request {
    uint32_t particle, kind, parameter;
    int32_t x, y;
    uint32_t spawn_kind, spawn_number;
  };
  std::vector<Request> pool_a, pool_b;
  int pool_a_free = -1;  // -1: never full
  int pool_b_free = -1;
  // SetVelocityFromAngle's calls: particle, speed, direction.
  struct Velocity {
    uint32_t particle;
    int32_t speed, direction;
  };
  std::vector<Velocity> velocities;
  // Sprites the DrawSpriteById double drew.
  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
  };
  std::vector<Sprite> sprites;

  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  // The result of the module's draw 0..n from `seed`, and the seed after it.
  static uint32_t DrawFrom(uint32_t& seed, uint32_t n);
  static uint32_t SeedAfter(uint32_t seed, int steps);

  // Fills the guest stack below r1 with a pattern that a block handed on
  // without being zeroed would carry.
  void DirtyStack();

  std::vector<xrt::testkit::RecordedCall> CallsOf(CodeSymbol routine) const {
    return ModuleTest::CallsOf(routine);
  }

 private:
  uint32_t game_block_ = 0;
};

}  // namespace orvane::module
