#pragma once
// Fixture of the three-phase core's escorts' tests: the guided-child
// fixture with a parent whose work area reaches the core's request and
// signal words, and doubles at the bullet routines, the sound command, the
// particle spawner, the bullet pool and the core's escort point.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/guided_children_fixture.h"

namespace orvane::module {

class CoreEscortTest : public GuidedChildTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr uint32_t kCoreWorkSize = 35300;
  static constexpr uint32_t kRequests = 35136, kChildDamage = 35052, kChildHit = 35056, kSignal = 35244;

  CoreEscortTest() {
    parent_work_ = Alloc(kCoreWorkSize);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    for (CodeSymbol symbol :
         {sym::FireEnemyBullet, sym::FireEnemyBulletVariant5, sym::FireEnemyBulletBasic, sym::PushSoundCommandB}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t creation = Addr(sym::CreationWords);
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Peek<int32_t>(creation),
                            Peek<int32_t>(creation + 8), Peek<uint32_t>(creation + 16), Peek<uint32_t>(creation + 12),
                            0});
      c.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = bullets_full_ ? 0 : Alloc(108);
      if (bullet) bullets_.push_back(bullet);
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::ThreePhaseCoreEscortPoint, [this](PPCContext& c, uint8_t*) {
      Poke<int32_t>(static_cast<uint32_t>(c.r5), point_x_);
      Poke<int32_t>(static_cast<uint32_t>(c.r6), point_y_);
      c.r3 = 1;
    });
  }

  // Frees the work heap, so that an init takes a fresh work area.
  void FreeHeaps() { std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500); }
  void SetMode(uint32_t mode, bool state_byte) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state_byte ? 1 : 0);
  }
  // The core's request `which` (0 the dashers', 1 the pods'): its kind and
  // its four hitter words.
  void SetRequest(uint32_t which, uint32_t kind, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0, uint32_t w4 = 0) {
    const uint32_t r = parent_work_ + kRequests + 20 * which;
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t words[5] = {kind, w1, w2, w3, w4};
      Poke<uint32_t>(r + 4 * i, words[i]);
    }
  }
  void ClearOut(uint32_t player) { Poke<uint32_t>(PlayerRecord(player) + 12, 1); }
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // A scroll layer's step and x offset in the game block.
  void SetLayer(uint32_t k, int32_t step, int32_t x_offset) {
    SetGameWord(208 + 4 * k, static_cast<uint32_t>(step));
    SetGameWord(224 + 4 * k, static_cast<uint32_t>(x_offset));
  }
  // Contact flags in the entry's first node, as the collision pass leaves them.
  void Contact(uint32_t flags) { Poke<uint32_t>(Node() + 20, flags); }

  std::vector<Spawn> particles_;
  std::vector<uint32_t> bullets_;
  bool bullets_full_ = false;
  int32_t point_x_ = 0, point_y_ = 0;
};

}  // namespace orvane::module
