#pragma once
// Fixture of the Enemy41F and Enemy41G tests: the enemy fixture's object and
// game block with doubles at the neighbours the two units reach (the hit
// list, the spawners, the aim and area tests, the firing routines, the
// script interpreter, the child links and the recording-only services),
// and the generator's draws as the tests predict them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

class SpinnerWalkerTest : public EnemyTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr uint32_t kSeed = 0x13579BDF;

  // Object record words.
  static constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72,
                            kEvent = 76, kScriptWord = 80, kRelease = 84, kRunning = 96, kLayerWord = 100,
                            kParameters = 120, kDepth = 168, kDepthB = 172, kDepthC = 176, kDepthOffset = 184,
                            kDepthOffsetB = 188, kDepthOffsetC = 192, kOverlays = 1808, kLastHitB = 2328,
                            kLastHitA = 2332;

  struct Shot {
    uint32_t routine, kind;
    int32_t x, y, speed;
    uint32_t direction;
    uint32_t extra;  // the extra word; for AllocBullet, the bullet it gave
  };
  struct Template {
    uint32_t bullet, owner;
    bool rest_zero;
  };

  explicit SpinnerWalkerTest(const BuildDescriptor& build) : EnemyTest(build) {
    UseGameSineTable();
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);  // its view record
    Poke<int32_t>(object_ + kDepthB, -1);
    Poke<int32_t>(object_ + kDepthC, -1);

    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      c.r3 = entry_;
    });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect}, 256);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = window_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayersBy, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({Addr(sym::FireEnemyBulletChecked), static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), static_cast<uint32_t>(c.r8),
                        static_cast<uint32_t>(c.r9)});
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = bullets_full_ ? 0 : Alloc(108);
      shots_.push_back({Addr(sym::AllocBullet), static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), bullet});
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const auto t = static_cast<uint32_t>(c.r4);
      bool rest_zero = true;
      for (uint32_t k = 4; k < 72; k += 4) rest_zero = rest_zero && Peek<uint32_t>(t + k) == 0;
      templates_.push_back({static_cast<uint32_t>(c.r3), Peek<uint32_t>(t), rest_zero});
    });
    UseScriptCourseDouble(script_);
    RegisterRoutine(ThisImage(), sym::AddChildLink, [this](PPCContext& c, uint8_t*) {
      for (uint32_t k = 0; k < 7; ++k) block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      c.r3 = link_key_;
    });
    for (CodeSymbol s :
         {sym::EnlistObject, sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle,
          sym::AwardKillScore, sym::PushSoundCommandB, sym::PushSoundCommandC, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  static uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
  // The generator's value for RandomInt(n), advancing the seed.
  static uint32_t RandomDraw(uint32_t& seed, uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % (n + 1);
  }

  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  uint32_t Box() { return Peek<uint32_t>(entry_ + 28); }
  std::vector<Shot> ShotsOf(CodeSymbol routine) {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.routine == Addr(routine)) out.push_back(s);
    }
    return out;
  }
  // A hit of `damage` from `attacker` (0 = none).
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
  // The attacker words the library keeps in the record, from a
  // NumberedAttacker.
  void ExpectKillWords(const BuildDescriptor& b) {
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + b.target_attacker_word);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + b.target_attacker_power);
  }
  static int32_t SpriteShift(const BuildDescriptor& b) { return b.sprite_id_shift; }
  // Without room in the heap, or without a hit entry, an init enlists its
  // object and goes no further: no slot written, no script step, no draw.
  void ExpectInitLeavesWithoutRoom(CodeSymbol init) {
    for (bool heap_full : {true, false}) {
      SCOPED_TRACE(heap_full);
      FreeHeaps();
      ClearLogs();
      if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
      list_full_ = !heap_full;
      Poke<uint32_t>(object_ + kUpdate, 0x1234);
      Poke<uint32_t>(object_ + kSecond, 0);
      SetMode(1, 1);
      const uint32_t seed = Seed();
      Call(init, object_);
      EXPECT_EQ(Enlisted(), 1u);
      EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), heap_full ? 0u : 1u);
      EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), 0x1234u);
      EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
    }
    list_full_ = false;
  }
  void ClearLogs() {
    effect_spawns_.clear();
    shots_.clear();
    templates_.clear();
    block_.clear();
    drawn_.clear();
    ClearCalls();
  }

  bool list_full_ = false, bullets_full_ = false;
  uint32_t aim_ = 256, window_ = 1, clear_ = 1, link_key_ = 5;
  ScriptCourse script_;
  uint32_t entry_ = 0;
  std::vector<Shot> shots_;
  std::vector<Template> templates_;
  std::vector<uint32_t> block_;
};

}  // namespace orvane::module
