#pragma once
// Fixture of the jointed giant's and the escort drone's tests: the spawning
// enemy fixture with a hit list that hands out entries (or none while it is
// full), the game mode and player-state byte, hit messages, a numbered
// attacker, and the check that an init without room or an entry leaves the
// object enlisted with nothing installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "generated/module/tests/enemy_42de_fixture.h"

namespace orvane::module {

class LeavingUnitTest : public SpawningEnemyTest {
 protected:
  explicit LeavingUnitTest(const BuildDescriptor& build) : SpawningEnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      c.r3 = entry_;
    });
    Log(sym::EnlistObject, 1);
  }

  void SetMode(uint32_t mode, uint8_t state = 1) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state);
  }
  // A hit message of `damage` from `attacker` (0 for none).
  uint32_t Hit(int32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  // An attacker whose word at each offset k is 0x1000 + k.
  uint32_t NumberedAttacker() {
    const uint32_t attacker = Alloc(256);
    for (uint32_t k = 0; k < 64; ++k) Poke<uint32_t>(attacker + 4 * k, 0x1000 + 4 * k);
    return attacker;
  }
  void ClearLogs() {
    spawns_.clear();
    drawn_.clear();
    log_.clear();
  }
  // The init with the work heap full, then with the hit list full: each
  // time the object is enlisted and no routine slot is written.
  void CheckInitLeaves(CodeSymbol init) {
    for (bool heap_full : {true, false}) {
      SCOPED_TRACE(heap_full ? "heap full" : "hit list full");
      FreeHeaps();
      ClearLogs();
      for (uint32_t slot : {64u, 68u, 72u, 76u, 84u}) Poke<uint32_t>(object_ + slot, 0);
      if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
      list_full_ = !heap_full;
      SetMode(0);
      Call(init, object_);
      EXPECT_EQ(Count(sym::EnlistObject), 1u);
      for (uint32_t slot : {64u, 68u, 72u, 76u, 84u}) EXPECT_EQ(Peek<uint32_t>(object_ + slot), 0u) << slot;
    }
    FreeHeaps();
    ClearLogs();
    list_full_ = false;
  }

  bool list_full_ = false;
};

}  // namespace orvane::module
