#pragma once
// Fixture of Enemy42B's and its drones' tests: doubles at the hit list, the
// spawners, the firing routines and the bullet pool, the script step, the
// aim, the area tests, the angle routine and the object spawner, each
// recording what it was handed; the landed RandomInt draws from the shared
// seed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module::enemy_42 {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;

// 42B's work words.
enum BWord : uint32_t {
  kBX = 4,
  kBY = 8,
  kBGroundX = 12,
  kBGroundY = 16,
  kBReaction = 20,
  kBSpeed = 24,
  kBDirection = 28,
  kBDelay = 56,
  kBReload = 60,
  kBRingPos = 64,
  kBRingPosStep = 68,
  kBRingDir = 72,
  kBRingDirStep = 76,
  kBHitFlag = 80,
  kBHitPoints = 84,
  kBSeen = 104,
  kBLayer = 108,
  kBSpawnWord = 112,
  kBGroup = 116,
  kBTarget = 120,
  kBShakeX = 128,
  kBShakeY = 132,
  kBNextShakeX = 136,
  kBNextShakeY = 140,
  kBDestroyed = 144,
  kBLife = 148,
  kBLeave = 152,
  kBKillerWord = 156,
  kBKiller = 160,
  kBKillerWordA = 164,
  kBKillerWordB = 168,
  kBMode = 172,
  kBVolley = 176,
};
// The drone's work words.
enum CWord : uint32_t {
  kCParent = 0,
  kCDetached = 8,
  kCOwner = 12,
  kCX = 16,
  kCY = 20,
  kCHomeX = 24,
  kCHomeY = 28,
  kCReturnX = 32,
  kCReturnY = 36,
  kCFlight = 40,
  kCSpeed = 44,
  kCHeading = 48,
  kCTargetHeading = 52,
  kCLeg = 56,
  kCReturning = 60,
  kCAnimDelay = 72,
  kCAnimReload = 76,
  kCFrame = 80,
  kCShotDelay = 84,
  kCShotReload = 88,
  kCHitPoints = 96,
  kCFull = 100,
  kCColour = 104,
  kCHitCount = 108,
  kCSeen = 112,
  kCLayer = 116,
  kCGroup = 128,
  kCTarget = 132,
  kCKillerWord = 136,
  kCKiller = 140,
};

// A spawner's call and the spawn words it found.
struct Spawned {
  uint32_t symbol;  // the spawner's address
  uint32_t kind, value;
  int32_t x, y;
  uint32_t number, kind_word;
  uint32_t record;  // 0 when the double's pool was full
};

// A bullet the firing routines or the pool were asked for.
struct Shot {
  uint32_t routine;  // FireEnemyBullet, FireEnemyBulletChecked or AllocBullet
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle, ways, step, extra;
  uint32_t bullet;  // AllocBullet's record
};

class Enemy42Test : public EnemyTest {
 protected:
  explicit Enemy42Test(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      asked_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
      c.r3 = target_fails_ ? 0 : NewHitArea(1);
    });
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnLayerSprite, sym::SpawnEffect}) {
      const uint32_t address = Addr(s);
      RegisterRoutine(ThisImage(), s, [this, address](PPCContext& c, uint8_t*) {
        const uint32_t words = Addr(sym::CreationWords);
        const uint32_t record = spawns_fail_ ? 0 : Alloc(200);
        spawned_.push_back({address, static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                            static_cast<int32_t>(Peek<uint32_t>(words)),
                            static_cast<int32_t>(Peek<uint32_t>(words + 8)), Peek<uint32_t>(words + 12),
                            Peek<uint32_t>(words + 16), record});
        c.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& c, uint8_t*) {
      const auto sp = static_cast<uint32_t>(c.r1);
      shots_.push_back({Addr(sym::FireEnemyBullet), static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), static_cast<uint32_t>(c.r8),
                        static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10), Peek<uint32_t>(sp + 84), 0});
    });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({Addr(sym::FireEnemyBulletChecked), static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), static_cast<uint32_t>(c.r8), 0, 0,
                        static_cast<uint32_t>(c.r9), 0});
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = pool_full_ ? 0 : Alloc(108);
      if (bullet) Poke<uint8_t>(bullet, 1);
      shots_.push_back({Addr(sym::AllocBullet), static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), 0, 0, 0,
                        bullet});
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t* base) {
      const auto object = static_cast<uint32_t>(c.r3);
      const uint32_t event = Peek<uint32_t>(object + 76);
      if (event != 0) {
        GuestContext g{c, base, ThisImage()};
        g.Call<uint32_t>(event, script_event_, Peek<uint32_t>(object + 104), Peek<uint32_t>(object + 108), 0u, object);
      }
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) { c.r3 = angle_; });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = in_area_ ? 1 : 0; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_ ? 1 : 0; });
    for (CodeSymbol s :
         {sym::ApplyLayerScroll, sym::StartListedObject, sym::SetRequestWord, sym::SetObjectTarget,
          sym::PushSoundCommandB, sym::PushSoundCommandC, sym::AwardKillScore, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 100, 2);  // scroll layer 2: index 1
    Poke<uint32_t>(object_ + 2300, game_block_);
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(object_ + 172 + 4 * k, 0xFFFFFFFF);  // no group orders
  }

  // The hit target an init took: one box from list 0, hittable, with its
  // hit routine and the work area; its first box's hit word, reach (right,
  // left, down, up) and the position it follows.
  void ExpectHitTarget(uint32_t target, CodeSymbol routine, uint32_t work, uint32_t hit_word,
                       const std::array<uint32_t, 4>& reach, uint32_t position) {
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].boxes, 1u);
    EXPECT_EQ(asked_[0].list, 0u);
    EXPECT_EQ(Peek<uint32_t>(target + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(target + 32), Addr(routine));
    EXPECT_EQ(Peek<uint32_t>(target + 36), work);
    const uint32_t box = Peek<uint32_t>(target + 28);
    EXPECT_EQ(Peek<uint32_t>(box + 28), hit_word);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(box + 32 + 4 * k), reach[k]) << k;
    EXPECT_EQ(Peek<uint32_t>(box + 60), position);
  }
  bool Enlisted(uint32_t object) { return Peek<uint32_t>(object + 112) != 0; }
  uint32_t GroupTimer(uint32_t group) { return Peek<uint8_t>(Addr(sym::Enemy42GroupTimers) + group); }
  void SetGroupTimer(uint32_t group, uint8_t value) { Poke<uint8_t>(Addr(sym::Enemy42GroupTimers) + group, value); }

  // A hit record of `damage` from `source` (0: none).
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    const uint32_t hit = Alloc(32);
    Poke<uint32_t>(hit + 4, static_cast<uint32_t>(damage));
    Poke<uint32_t>(hit + 8, source);
    return hit;
  }
  // A scorer's player record with its chain word and the attacker words of
  // every library's layout.
  uint32_t Scorer(uint32_t chain_word) {
    const uint32_t p = PlayerRecord(0);
    Poke<uint32_t>(p + 20, chain_word);
    for (uint32_t off : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(p + off, 0x1000 + off);
    return p;
  }

  std::vector<Spawned> SpawnedBy(CodeSymbol s) {
    std::vector<Spawned> out;
    for (const Spawned& r : spawned_) {
      if (r.symbol == Addr(s)) out.push_back(r);
    }
    return out;
  }

  struct Asked {
    uint32_t boxes, list;
  };
  std::vector<Asked> asked_;
  std::vector<Spawned> spawned_;
  std::vector<Shot> shots_;
  uint32_t aim_ = 100, angle_ = 0, script_event_ = 0;
  bool target_fails_ = false, spawns_fail_ = false, pool_full_ = false, in_area_ = true, clear_ = true;
};

}  // namespace orvane::module::enemy_42
