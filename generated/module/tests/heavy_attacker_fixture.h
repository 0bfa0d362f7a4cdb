/*
 * Gives the heavy attacker's tests a way to spawn, step and hit it through the module's own entry
 * points while the routines around it are replaced. Init runs the set-up and then keeps the work
 * area's address in work_, so it must come before WorkInt, WorkHalf or OnHit. The replaced
 * routines read list_full_, pools_empty_ and script_registers_ when they are called, so a test
 * sets these beforehand to choose a failure or a script result.
 */
#pragma once
// Fixture of the heavy attacker's tests: the enemy fixture with a sine
// table of trunc(4096 sin), the module's own generator, and recording
// doubles at the list, script, spawn, bullet, score and sound routines the
// attacker calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// Work-area offsets.
inline constexpr uint32_t kHwOwner = 0, kHwX = 4, kHwY = 8, kHwBreakX = 12, kHwBreakY = 16, kHwLayer = 20,
                          kHwPattern = 24, kHwHeading = 28, kHwSpeed = 32, kHwSwing = 36, kHwHitPoints = 40,
                          kHwRiseFrames = 44, kHwGlow = 48, kHwRiseStep = 52, kHwBreakStep = 54,
                          kHwDestroyed = 56, kHwStepDelay = 58, kHwVolleyTimer = 60, kHwVolleyReload = 64,
                          kHwRingAngle = 68, kHwRingSpin = 72, kHwMode = 76, kHwEntry = 80, kHwTint = 84,
                          kHwHitFrames = 88, kHwArmed = 92, kHwKillerWord = 96, kHwKiller = 100;

// The module generator, stepped as the game does.
struct HeavyDraws {
  uint32_t seed;
  uint32_t Next() { return seed = seed * 1103515245u + 12345u; }
  // Draws from 0 to n inclusive, using the upper 16 bits of the new state: draw(96) has 97
  // outcomes. n must stay below 0xFFFFFFFF, where n + 1 would wrap to 0 and divide by it.
  uint32_t operator()(uint32_t n) { return (Next() >> 16) % (n + 1); }
};

class HeavyAttackerTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit HeavyAttackerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
    // The real routine runs here, so a HeavyDraws started from the same seed predicts its results.
    UseModuleRoutine(sym::RandomInt);
    // The first argument is the number of boxes wanted. When the list is full entry_ keeps its old
    // value, which is 0 in a fresh fixture.
    RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : (entry_ = NewHitArea(static_cast<uint32_t>(c.r3)));
    });
    // The script's first step sets register words 0 and 1.
    RegisterRoutine(ThisImage(), sym::AnimScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 132, script_registers_[0]);
      Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 136, script_registers_[1]);
      c.r3 = 1;
    });
    // A failed request is also noted, as a 0, so the size of sparks_ counts attempts and not
    // successes; pieces_ works the same way.
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      c.r3 = pools_empty_ ? 0 : Alloc(64);
      sparks_.push_back(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::SpawnListObject, [this](PPCContext& c, uint8_t*) {
      c.r3 = pools_empty_ ? 0 : Alloc(188);
      pieces_.push_back(static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::EnlistObject, sym::AwardKillScore, sym::PushSoundCommandC, sym::StartListedObject,
                         sym::SetVelocityFromAngle, sym::SetVelocityFromAngleB, sym::SetObjectTarget,
                         sym::SpawnEffect, sym::FireEnemyBulletChecked, sym::FireEnemyBulletNoHeight,
                         sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  // Spawns the attacker at (x, y) pixels on layer number 2.
  void Init(int32_t x = 100, int32_t y = 50) {
    // Positions are 16.16 fixed point: 100 pixels are stored as 0x640000.
    Poke<int32_t>(object_ + 32, x * 0x10000);
    Poke<int32_t>(object_ + 36, y * 0x10000);
    Poke<uint32_t>(object_ + 100, 2);
    Call(sym::Unit29_104_Init, object_);
    // If the set-up gives up early this reads whatever the word held before, which is why such
    // tests clear it first.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Unit29_104_Update, object_); }
  // Builds with a shift keep the clock that many bytes lower: a shift of 4 moves it from 180 to
  // 176.
  void SetClock(int32_t v) { SetGameWord(180 - Build().late_words_shift, static_cast<uint32_t>(v)); }
  void SetMode(uint32_t m) { SetGameWord(84, m); }
  void SetPlayerState(uint8_t v) { Poke<uint8_t>(game_block_ + 144, v); }
  int32_t WorkInt(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  uint16_t WorkHalf(uint32_t offset) { return Peek<uint16_t>(work_ + offset); }

  // A hit record of `damage` from `attacker` (0 = none).
  uint32_t Hit(int32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  // The third argument is the work area, the same value the set-up stores in the list entry beside
  // the handler.
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Unit29_104_OnHit, hit, 0u, work_); }

  uint32_t entry_ = 0;
  bool list_full_ = false;
  bool pools_empty_ = false;
  uint32_t script_registers_[2] = {0, 0};
  std::vector<uint32_t> sparks_, pieces_;
};

}  // namespace orvane::module
