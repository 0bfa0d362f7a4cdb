#pragma once
// Fixture of the segmented neck unit's tests: the game's tables of the type
// filled with recognisable rows, a sine table of trunc(4096 sin), and doubles
// at the neighbours the type reaches (the script step, the hit list, the
// spawners, the bullet routines, the kill score, the sound pushes).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/neck_unit.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// The module generator, as the type steps it.
struct NeckDraws {
  uint32_t seed;
  uint32_t Step() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
};

class NeckUnitTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;
  // The game block's place for the test's view origin.
  explicit NeckUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // Starts the body of `kind` at (x, y) in mode `mode` and runs its init;
  // work_ is its work area then (0 without one).
  void Init(uint32_t mode = 0, uint32_t kind = 1, int32_t x = 0x780000, int32_t y = 0x800000);
  void Update() { Call(sym::Unit28_201_Update, object_); }
  void Draw() { Call(sym::Unit28_201_Draw, object_); }
  uint32_t Hit(int32_t damage, uint32_t attacker = 0);

  gp<NeckWork> W() { return gp<NeckWork>(work_); }
  // A player block as an attacker: chain word, and the two kept words.
  uint32_t NewAttacker(uint32_t chain, uint32_t word_a, uint32_t word_b);

  // The curve routine's point, as the test works it out.
  static NeckPoint Curve(uint32_t t, NeckPoint p0, NeckPoint p1, NeckPoint p2, NeckPoint p3);

  std::vector<xrt::testkit::RecordedCall> Sounds() const { return CallsOf(sym::PushSoundCommandC); }

  uint32_t entry_ = 0;          // what the hit list hands out next (0: the list is full)
  uint32_t aim_ = 256;          // what the aiming routine answers
  uint32_t chase_angle_ = 0;    // what the angle routine answers
  bool pools_empty_ = false;    // the spawners hand out nothing
  std::vector<uint32_t> pieces_, effects_, blasts_;  // what the spawners handed out
  std::vector<uint32_t> launch_blocks_;              // the start blocks, word by word
};

}  // namespace orvane::module
