#pragma once
// Fixture of class J's tests: the game's tables of the class filled with
// recognisable values, a sine table of trunc(4096 sin), the module's own
// RandomInt on the shared seed, and doubles at the neighbours the class
// reaches (the script step, the hit list, the emitters, the aiming and
// firing services, the spawners, the kill score, the sound pushes).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/class_j.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// The module generator's value for RandomInt(n), advancing `seed`.
inline uint32_t ClassJRandomDraw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % (n + 1);
}

class ClassJTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x13572468;
  explicit ClassJTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // Sets the game's mode word and player state byte, places the object at
  // (x, y) on scroll layer 2 and runs the init; work_ is its work area then
  // (0 without one).
  void Init(uint32_t mode = 0, uint8_t state = 1, int32_t x = 0xA00000, int32_t y = 0x800000);
  void Update() { Call(sym::UnitJUpdate, object_); }
  void Draw() { Call(sym::UnitJDraw, object_); }
  uint32_t Hit(int32_t damage, uint32_t attacker = 0);
  gp<UnitJWork> W() { return gp<UnitJWork>(work_); }

  // A player block as an attacker: its chain word and the two kept words.
  uint32_t NewAttacker(uint32_t chain, uint32_t word_a, uint32_t word_b);

  // The pixel offsets the test tables hold: table t (0 = A), frame i.
  static int32_t TableDx(uint32_t t, int32_t i) { return static_cast<int32_t>(10 * t) + i; }
  static int32_t TableDy(uint32_t t, int32_t i) { return -TableDx(t, i); }
  static int8_t StepValue(uint32_t i) { return static_cast<int8_t>(i % 13); }
  static int8_t CoreFrame(uint32_t c) { return static_cast<int8_t>(c % 10); }

  // A spawn as the spawners saw it: which spawner, its two arguments and
  // the spawn point's words then.
  enum Spawner { kParticle, kMover, kEffect };
  struct Spawned {
    Spawner spawner;
    uint32_t a, b;
    int32_t x, y;
    uint32_t word_12, word_16;
    uint32_t record;  // what it handed out
  };
  void RecordSpawn(Spawner spawner, PPCContext& c, uint32_t record);

  uint32_t entry_ = 0;       // what the hit list hands out next (0: the list is full)
  uint32_t aim_ = 256;       // what the aiming routine answers
  bool pools_full_ = false;  // the spawners hand out nothing
  std::vector<Spawned> spawned_;
  std::vector<std::vector<uint32_t>> emitter_blocks_;  // the emitter blocks, word by word
};

}  // namespace orvane::module
