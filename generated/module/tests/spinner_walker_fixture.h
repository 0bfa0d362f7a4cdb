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

#include "generated/module/tests/scripted_unit_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

class SpinnerWalkerTest : public ScriptedDoublesTest {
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

  explicit SpinnerWalkerTest(const BuildDescriptor& build) : ScriptedDoublesTest(build, 256) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kDepthB, -1);
    Poke<int32_t>(object_ + kDepthC, -1);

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
    for (CodeSymbol s :
         {sym::EnlistObject, sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle,
          sym::AwardKillScore, sym::PushSoundCommandB, sym::PushSoundCommandC, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  static uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

  std::vector<Shot> ShotsOf(CodeSymbol routine) {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.routine == Addr(routine)) out.push_back(s);
    }
    return out;
  }
  // The attacker words the library keeps in the record, from a
  // NumberedAttacker.
  void ExpectKillWords(const BuildDescriptor& b) {
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + b.hit_source_words.b);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + b.hit_source_words.c);
  }
  static int32_t SpriteShift(const BuildDescriptor& b) { return LibrarySpriteShift(b); }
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
    ScriptedDoublesTest::ClearLogs();
    shots_.clear();
    templates_.clear();
  }

  bool bullets_full_ = false;
  std::vector<Shot> shots_;
  std::vector<Template> templates_;
};

}  // namespace orvane::module
