#pragma once
// Fixture of the first enemy classes' tests (A to D): the enemy fixture's
// object, game block and drawing, with doubles of the hit registry (which
// can be made full), the kill score, the request words, the companion
// spawner, the bullet firing routines, the movers, the target link and the
// effects, and an aiming double that answers a fixed angle. The work-block
// heap, the task managers and the random generator are the module's own.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class FirstClassesTest : public EnemyTest {
 protected:
  static constexpr uint32_t kAim = 77;
  static constexpr uint32_t kSeed = 0x12345678;

  explicit FirstClassesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      layers_.push_back(static_cast<uint32_t>(c.r4));
      c.r3 = registry_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    mover_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) { c.r3 = mover_; });
    for (CodeSymbol s :
         {sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord, sym::StartListedObject, sym::FireEnemyBullet,
          sym::FireEnemyBulletChecked, sym::FireEnemyBulletBasic, sym::SetObjectTarget, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    SetWord(sym::RandomSeed, kSeed);
  }

  // Starts the object afresh with spawn words +12 onward and runs `init`.
  void Init(CodeSymbol init, std::initializer_list<uint32_t> spawn_words = {}) {
    uint32_t i = 3;
    for (uint32_t w : spawn_words) Poke<uint32_t>(object_ + 120 + 4 * i++, w);
    Call(init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void SetMode(uint32_t mode, uint8_t player_state = 1) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, player_state);
  }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Entry(uint32_t work_offset) { return WorkWord(work_offset); }
  // Box k of a hit entry, and its box data word at `offset`.
  uint32_t Box(uint32_t entry, uint32_t k) {
    uint32_t box = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }
  int32_t BoxWord(uint32_t entry, uint32_t k, uint32_t offset) { return Peek<int32_t>(Box(entry, k) + 24 + offset); }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, 9); }
  // The seed after n steps of the module's generator from kSeed.
  static uint32_t SeedAfter(uint32_t n) {
    uint32_t s = kSeed;
    while (n-- > 0) s = s * 1103515245u + 12345u;
    return s;
  }

  uint32_t mover_ = 0;
  bool registry_full_ = false;
  std::vector<uint32_t> layers_;  // the layers of the hit entries taken
};

}  // namespace orvane::module
