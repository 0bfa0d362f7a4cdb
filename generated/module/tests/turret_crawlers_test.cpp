// The heavy and the swaying turret crawler: their set-up by game mode and
// player-state byte (with the seed's order of draws, and without room or hit
// target), the script's course and hit switch, the frame's flash, blink,
// travel, sway, gun turn, tracks and leaving at the visible area's bounds,
// the drawing, the two destructions, the swaying crawler's firing, and what
// differs between the libraries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace turret_crawlers_test {

constexpr uint32_t kX = 4, kY = 8, kGunX = 12, kGunY = 16, kSpeed = 20, kDirection = 24, kGunAngle = 28,
                   kTurnDelay = 32, kTurnPeriod = 36, kTrackDelay = 40, kTrackPeriod = 44, kTrackFrame = 48,
                   kFireDelay = 52, kBurstLeft = 60, kBurstLength = 64, kTarget = 108, kLinkKey = 112,
                   kSwayPhase = 124, kSwayOffset = 132;
constexpr uint32_t kStateByte = 0x01000000;
constexpr int32_t kPx = 0x10000;

// The words of the two crawlers that lie at different places.
struct Layout {
  uint32_t turret_lost, strength, hull, max, colour, hit_count, seen, layer, killer_word, killer;
};

struct Crawler {
  const char* name;
  CodeSymbol init, update, draw, hit, event, release;
  CodeSymbol modes[3];
  Layout at;
};
const Crawler kHeavy = {"heavy",
                        sym::HeavyTurretCrawler_Init,
                        sym::HeavyTurretCrawler_Update,
                        sym::HeavyTurretCrawler_Draw,
                        sym::HeavyTurretCrawler_OnHit,
                        sym::HeavyTurretCrawler_AnimEvent,
                        sym::HeavyTurretCrawler_OnRelease,
                        {sym::HeavyTurretCrawler_AltMotionMode0, sym::HeavyTurretCrawler_AltMotionMode1,
                         sym::HeavyTurretCrawler_AltMotionMode2},
                        {68, 72, 76, 80, 84, 88, 92, 96, 100, 104}};
const Crawler kSwaying = {"swaying",
                          sym::SwayingTurretCrawler_Init,
                          sym::SwayingTurretCrawler_Update,
                          sym::SwayingTurretCrawler_Draw,
                          sym::SwayingTurretCrawler_OnHit,
                          sym::SwayingTurretCrawler_AnimEvent,
                          sym::SwayingTurretCrawler_OnRelease,
                          {sym::SwayingTurretCrawler_AltMotionMode0, sym::SwayingTurretCrawler_AltMotionMode1,
                           sym::SwayingTurretCrawler_AltMotionMode2},
                          {60, 64, 68, 72, 76, 80, 84, 88, 92, 96}};

// A spawner's call with the creation words it found.
struct Spawn {
  uint32_t kind, depth;
  int32_t x, y;  // pixels
  uint32_t depth_word, kind_word;
  uint32_t record;
};

class CrawlerTest : public EnemyTest {
 protected:
  explicit CrawlerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::AwardKillScore, sym::SetObjectTarget, sym::SetVelocityFromAngle,
                         sym::FireEnemyBulletChecked, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The script's first step steers the crawler as the script would.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext&, uint8_t*) {
      GuestContext g = Guest();
      g.Call<uint32_t>(Peek<uint32_t>(object_ + 76), 0u, 3, script_angle_, 0u, object_);
    });
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = entry_fails_ ? 0 : NewHitArea(1);
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [](PPCContext& c, uint8_t*) { c.r3 = 0x4000; });
    RegisterRoutine(ThisImage(), sym::AddChildLink, [this](PPCContext& c, uint8_t*) {
      overlay_.clear();
      for (uint32_t i = 0; i < 28; i += 4) overlay_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + i));
      c.r3 = link_key_;
    });
    SpawnDouble(sym::SpawnDelayedEffect, effects_, 176);
    SpawnDouble(sym::SpawnPooledEffect, particles_, 0);
    SpawnDouble(sym::SpawnLayerSprite, wrecks_, 40);
    SpawnDouble(sym::SpawnEffect, blasts_, 32);
    Poke<uint32_t>(object_ + 32, 50 << 16);
    Poke<uint32_t>(object_ + 36, 60 << 16);
  }

  void SpawnDouble(CodeSymbol s, std::vector<Spawn>& into, uint32_t size) {
    RegisterRoutine(ThisImage(), s, [this, &into, size](PPCContext& c, uint8_t*) {
      const uint32_t words = Addr(sym::CreationWords);
      Spawn spawn{static_cast<uint32_t>(c.r3),
                  static_cast<uint32_t>(c.r4),
                  static_cast<int32_t>(Peek<uint32_t>(words)) >> 16,
                  static_cast<int32_t>(Peek<uint32_t>(words + 8)) >> 16,
                  Peek<uint32_t>(words + 12),
                  Peek<uint32_t>(words + 16),
                  size != 0 && !pools_full_ ? Alloc(size) : 0};
      into.push_back(spawn);
      c.r3 = spawn.record;
    });
  }

  // A fresh crawler of kind k, set up by its init.
  void Init(const Crawler& k) {
    FreeHeaps();
    Call(k.init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t v) { SetWorkWord(offset, static_cast<uint32_t>(v)); }
  uint32_t Target() { return WorkWord(kTarget); }
  uint32_t Box() { return Peek<uint32_t>(Target() + 28); }

  bool entry_fails_ = false, pools_full_ = false;
  int32_t script_angle_ = 100;
  uint32_t aim_ = 256, inside_ = 1, clear_ = 1, link_key_ = 7;
  std::vector<uint32_t> overlay_;
  std::vector<Spawn> effects_, particles_, wrecks_, blasts_;
};

// ---- set-up -------------------------------------------------------------------

TEST_F(CrawlerTest, InitSetsUpByModeAndPlayerStateByteInTheSeedsOrder) {
  struct Row {
    const Crawler* k;
    uint32_t mode;
    bool state;
    int32_t variant;
    int32_t strength, hull, fire_delay, burst;
  };
  // Level 40: shifted right by 3 it is 5, by 2 it is 10; three sixteenths
  // of it are 7. R is the last draw's low four bits.
  const std::vector<Row> rows = {
      {&kHeavy, 0, true, 2, 176, 176, 80 - 5, 2},        {&kHeavy, 1, true, 4, 176, 176, 64 - 7, 2},
      {&kHeavy, 2, false, 2, 176, 176, 64 - 7 + 64, 0},  {&kHeavy, 3, true, 1, 0, 0, 0, 0},
      {&kHeavy, 3, false, 2, 0, 0, 64, 0},               {&kSwaying, 0, true, 2, 84, 80, 80 - 10, 0},
      {&kSwaying, 1, false, 4, 84, 80, 48 - 7 + 64, 0},  {&kSwaying, 2, true, 0, 84, 80, 48 - 7, 0},
      {&kSwaying, 3, true, 2, 0, 0, 0, 0},
  };
  constexpr uint32_t kSeed = 0x2468ACE1;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode << " state " << r.state);
    const bool heavy = r.k == &kHeavy;
    SetGameWord(84, r.mode);
    SetGameWord(144, r.state ? kStateByte : 0);
    SetWord(sym::DifficultyLevel, 40);
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 100, r.variant);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 72, 0x1234);
    Init(*r.k);
    ASSERT_NE(work_, 0u);

    std::vector<uint32_t> draws;
    uint32_t seed = kSeed;
    for (uint32_t i = 0; i < (heavy ? 1u : 2u) + (r.mode < 3 ? 1u : 0u); ++i) {
      seed = NextSeed(seed);
      draws.push_back(seed >> 16);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const int32_t rand = r.mode < 3 ? static_cast<int32_t>(draws.back() & 15) : 0;
    EXPECT_EQ(W(kSwayPhase), static_cast<int32_t>(256 + 44 * (draws[heavy ? 0 : 1] % 10)));
    EXPECT_EQ(W(kTrackFrame), heavy ? 0 : static_cast<int32_t>(draws[0] % 3));
    EXPECT_EQ(W(r.k->at.strength), r.strength);
    EXPECT_EQ(W(r.k->at.max), r.strength);
    EXPECT_EQ(W(r.k->at.hull), r.hull);
    EXPECT_EQ(W(kFireDelay), r.fire_delay + rand);
    if (heavy) {
      EXPECT_EQ(W(kBurstLeft), r.burst);
      EXPECT_EQ(W(kBurstLength), r.burst);
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.k->modes[r.mode]) : 0x1234u);

    // The course the script's first step gave, the muzzle and the layer.
    EXPECT_EQ(W(kDirection), 100);
    EXPECT_EQ(W(kSpeed), 3);
    EXPECT_EQ(W(kGunAngle), 100);
    EXPECT_EQ(W(kX), 50 * kPx);
    EXPECT_EQ(W(kGunX), (heavy ? 46 : 50) * kPx);
    EXPECT_EQ(W(kGunY), (heavy ? 68 : 64) * kPx);
    EXPECT_EQ(W(kTurnDelay), 1);
    EXPECT_EQ(W(kTurnPeriod), 1);
    EXPECT_EQ(W(kTrackPeriod), 4);
    const int32_t layer = r.variant > 1 ? r.variant - 1 : 0;
    EXPECT_EQ(W(r.k->at.layer), layer);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), layer == 3 ? 120 : 100);

    // The hit target and its box.
    const uint32_t entry = Target();
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(r.k->hit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    const uint32_t extent = heavy ? 28 : 18;
    EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * e), extent);
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

    // The record's slots and script words.
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(r.k->update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(r.k->draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(r.k->event));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(r.k->release));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(work_), object_);
  }
}

TEST_F(CrawlerTest, InitWithoutRoomOrHitTargetLeavesAtOnce) {
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (bool heap : {true, false}) {
      SCOPED_TRACE(testing::Message() << k->name << (heap ? " heap" : " target"));
      ClearCalls();
      entry_fails_ = !heap;
      Poke<uint32_t>(object_ + 64, 0x1111);
      if (heap) RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
      Init(*k);
      if (heap) UseModuleRoutine(sym::AllocWorkBlocks);
      EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
      EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
      EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
      if (!heap) {
        EXPECT_EQ(WorkWord(kTarget), 0u);
      }
      entry_fails_ = false;
    }
  }
}

}  // namespace turret_crawlers_test
}  // namespace orvane::module
