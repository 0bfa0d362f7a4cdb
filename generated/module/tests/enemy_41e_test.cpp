// The large mirrored enemy 41E: its init by game mode and player-state
// byte, the emitters, the script events, the removal, the hit routine and
// its burst against the unit's tables with the seed's draws, the update's
// tint, motion, trail, sway, field and aim, the body drawing, the three
// attack routines' timelines, a row per library where the libraries
// differ, and the mends: a full heap or hit list and a full release queue.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module::enemy_41e_tests {
namespace {

constexpr int32_t kPx = 0x10000;
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Object record words.
constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76,
                   kScriptWord = 80, kRelease = 84, kRunning = 96, kVariant = 100, kDepth = 168, kDepthOffset = 184,
                   kWorkAddress = 2304, kLastHitB = 2328, kLastHitA = 2332;

// Work area words.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kDirection = 16, kStrength = 20, kSideGate = 44, kSideAim = 60,
                   kFacing = 96, kVolleyDelay = 100, kVolleyPeriod = 104, kGunDelay = 108, kGunPeriod = 112,
                   kGunLeft = 116, kGunPerVolley = 120, kGauge = 128, kGunAngles = 132, kGunSpeed = 140,
                   kSpraySpeed = 144, kSprayWays = 148, kSprayAngle = 152, kSprayDelay = 156, kSprayPeriod = 160,
                   kSprayShotDelay = 164, kSprayShotPeriod = 168, kSprayLeft = 172, kSprayPerBurst = 176,
                   kSlowDelay = 228, kSlowPeriod = 232, kSlowFrames = 236, kFastDelay = 252, kFastPeriod = 256,
                   kFastFrames = 260, kColour = 276, kHitCount = 280, kSeen = 284, kLayer = 288, kShield = 292,
                   kHitTarget = 296, kParts = 300, kTrail = 1236, kKillerWord = 1860, kKiller = 1864;
constexpr uint32_t kPartSize = 72, kTrailPairs = 78;

// The unit's layer once the init set its base order: 130 + the offset.
constexpr int32_t kLayerOffset = 10, kL = 130 + kLayerOffset;

struct Shot {
  uint32_t frame, routine, kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t args[5];  // r9, r10 and the three words of the parameter area
  bool operator==(const Shot&) const = default;
};

class Enemy41ETest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x13579BDF;

  explicit Enemy41ETest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kVariant, 2);
    Poke<uint32_t>(object_ + kClassWord, 1);
    Poke<int32_t>(object_ + kDepthOffset, kLayerOffset);
    Poke<uint8_t>(game_block_ + 144, 1);

    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      if (entry_) Poke<uint32_t>(entry_ + 24, link_value_);
      c.r3 = entry_;
    });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnEffect});
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    for (CodeSymbol fire : {sym::FireEnemyBullet, sym::FireEnemyBulletAlt}) {
      RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
        EXPECT_EQ(static_cast<uint32_t>(c.r3), object_);
        shots_.push_back({frame_,
                          Addr(fire),
                          static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6),
                          static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8),
                          {static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10),
                           static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8)),
                           static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 9)),
                           static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 10))}});
      });
    }
    UseScriptCourseDouble(script_);
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> block;
      for (uint32_t k = 0; k < 9; ++k) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      emitters_.push_back(block);
      c.r3 = static_cast<uint32_t>(emitters_.size());
    });
    for (CodeSymbol s : {sym::EnlistObject, sym::PushSoundCommandC, sym::AwardKillScore, sym::SetVelocityFromAngle,
                         sym::SetObjectTarget}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  // The init on a fresh heap; the work area is the one it took.
  void Init() {
    FreeHeaps();
    Call(sym::Enemy41EInit, object_);
    work_ = Peek<uint32_t>(object_ + kWorkAddress);
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  uint32_t Box() { return Peek<uint32_t>(entry_ + 28); }
  uint32_t Hittable() { return Peek<uint32_t>(entry_ + 8); }
  int32_t X() { return static_cast<int32_t>(WorkWord(kX)); }
  int32_t Y() { return static_cast<int32_t>(WorkWord(kY)); }
  uint32_t Part(uint32_t k, uint32_t state = 0) { return work_ + kParts + kPartSize * k + 12 * state; }
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, source);
    return hit;
  }
  uint32_t HitUnit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41EHitRoutine, hit, Box() + 24, object_); }
  // Runs the attack routine the init chose for `frames` frames, numbering
  // the shots from frame 1.
  void RunAttack(uint32_t frames) {
    const uint32_t routine = Peek<uint32_t>(object_ + kSecond);
    for (uint32_t f = 1; f <= frames; ++f) {
      frame_ = f;
      Call(CodeSymbol{0, routine}, object_);
    }
  }

  uint32_t entry_ = 0, link_value_ = 0, aim_ = 100, frame_ = 0;
  bool list_full_ = false;
  ScriptCourse script_{3, 64};
  std::vector<Shot> shots_;
  std::vector<std::vector<uint32_t>> emitters_;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> aims_;
};

// ---- init ------------------------------------------------------------------

TEST_F(Enemy41ETest, InitSetsUpTheUnit) {
  link_value_ = 0x55;
  script_ = {5, 200};
  Init();

  ASSERT_NE(entry_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::Enemy41EInit));  // the work area's tag
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 1u);  // left for the debris
  EXPECT_EQ(WorkWord(kHitTarget), entry_);
  EXPECT_EQ(Hittable(), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Enemy41EHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  const uint32_t box = Box();
  const uint32_t box_words[][2] = {{24, 1},  {28, 0},  {32, 32},         {36, 32},
                                   {40, 32}, {44, 24}, {60, work_ + kX}, {64, 0x55}};
  for (const auto& [offset, value] : box_words) EXPECT_EQ(Peek<uint32_t>(box + offset), value) << offset;

  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), 2048);
  EXPECT_EQ(Peek<int32_t>(object_ + kDepth), 130);
  EXPECT_EQ(X(), 100 * kPx);
  EXPECT_EQ(Y(), 200 * kPx);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Enemy41EAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(WorkWord(kSpeed), 5u);
  EXPECT_EQ(WorkWord(kDirection), 200u);

  const uint32_t counters[][2] = {
      {kSlowDelay, 3},      {kSlowPeriod, 3},      {kSlowFrames, 0},     {kSlowFrames + 4, 1},
      {kSlowFrames + 8, 2}, {kSlowFrames + 12, 3}, {kFastDelay, 2},      {kFastPeriod, 2},
      {kFastFrames, 0},     {kFastFrames + 4, 1},  {kFastFrames + 8, 2}, {kFastFrames + 12, 3},
      {kLayer, 1},          {kFacing, 256},        {kSideAim, 256},      {kSideAim + 4, 256}};
  for (const auto& [offset, value] : counters) EXPECT_EQ(WorkWord(offset), value) << offset;
  for (uint32_t i = 0; i < kTrailPairs; ++i) {
    EXPECT_EQ(WorkWord(kTrail + 8 * i), U(100 * kPx)) << i;
    EXPECT_EQ(WorkWord(kTrail + 8 * i + 4), U(200 * kPx)) << i;
  }
  const uint32_t phases[] = {256, 344, 348, 352, 356, 300, 344, 388, 432, 300, 304, 308, 312};
  for (uint32_t k = 0; k < 13; ++k) EXPECT_EQ(Peek<uint32_t>(Part(k)), phases[k]) << k;

  // Two exhausts 28 pixels either side, 16 below, aimed back along the
  // heading word.
  ASSERT_EQ(emitters_.size(), 2u);
  const uint32_t follow = work_ + kX, heading = work_ + kDirection;
  EXPECT_EQ(emitters_[0],
            (std::vector<uint32_t>{3, follow, U(-28 * kPx), U(16 * kPx), U(kL - 1), U(kL), heading, 232, 0}));
  EXPECT_EQ(emitters_[1],
            (std::vector<uint32_t>{3, follow, U(28 * kPx), U(16 * kPx), U(kL - 1), U(kL), heading, 280, 0}));

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41EUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy41EDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy41ERelease));
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(Seed(), kSeed);
}

// The attack state by game mode and player-state byte.
TEST_F(Enemy41ETest, InitAttackStateByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    CodeSymbol attack;
    uint32_t volley_delay, volley_period, gun_period, gun_shots, spray_delay, spray_period, spray_shot_period,
        spray_shots, shield;
  };
  const Row rows[] = {
      {0, 1, sym::Enemy41EMotionA, 48, 96, 3, 4, 72, 96, 6, 2, 48},
      {0, 0, sym::Enemy41EMotionA, 48, 96, 3, 2, 72, 96, 6, 1, 48},
      {1, 1, sym::Enemy41EMotionB, 48, 96, 4, 4, 72, 96, 2, 6, 64},
      {1, 0, sym::Enemy41EMotionB, 48, 96, 4, 2, 72, 96, 2, 3, 64},
      {2, 1, sym::Enemy41EMotionC, 48, 96, 4, 4, 72, 96, 2, 8, 48},
      {2, 0, sym::Enemy41EMotionC, 80, 160, 4, 4, 152, 160, 2, 4, 48},
      {3, 1, sym::Enemy41EMotionA, 0, 0, 0, 0, 0, 0, 0, 0, 48},
      {0x80000000, 0, sym::Enemy41EMotionA, 0, 0, 0, 0, 0, 0, 0, 0, 48},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    SetMode(r.mode, r.state);
    Init();
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.attack));
    const uint32_t words[][2] = {{kVolleyDelay, r.volley_delay},
                                 {kVolleyPeriod, r.volley_period},
                                 {kGunPeriod, r.gun_period},
                                 {kGunPerVolley, r.gun_shots},
                                 {kSprayDelay, r.spray_delay},
                                 {kSprayPeriod, r.spray_period},
                                 {kSprayShotPeriod, r.spray_shot_period},
                                 {kSprayPerBurst, r.spray_shots},
                                 {kShield, r.shield},
                                 {kGunDelay, 0},
                                 {kGunLeft, 0},
                                 {kSprayLeft, 0}};
    for (const auto& [offset, value] : words) EXPECT_EQ(WorkWord(offset), value) << offset;
  }
}

// Another large unit on stage, a full heap or a full hit list: the object
// is enlisted and no routine of the unit is installed.
TEST_F(Enemy41ETest, InitThatCannotSetUpLeaves) {
  enum Cause { kHoldWord, kFullHeap, kFullList };
  for (Cause cause : {kHoldWord, kFullHeap, kFullList}) {
    SCOPED_TRACE(cause);
    FreeHeaps();
    ClearCalls();
    emitters_.clear();
    Poke<uint32_t>(object_ + kUpdate, Addr(sym::Enemy41EInit));
    for (uint32_t o : {kDraw, kSecond, kEvent, kRelease}) Poke<uint32_t>(object_ + o, 0);
    SetWord(sym::ThirdHoldWord, cause == kHoldWord ? 1 : 0);
    if (cause == kFullHeap) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = cause == kFullList;

    Call(sym::Enemy41EInit, object_);
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), cause == kFullList ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41EInit));
    for (uint32_t o : {kDraw, kSecond, kEvent, kRelease}) EXPECT_EQ(Peek<uint32_t>(object_ + o), 0u) << o;
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_TRUE(emitters_.empty());
  }
}

// ---- events and removal ----------------------------------------------------

TEST_F(Enemy41ETest, ScriptEventsSetCourseAndHitSwitch) {
  struct Row {
    uint32_t event;
    int32_t speed, heading;
    uint32_t hittable_before;
    int32_t want_speed;
    uint32_t want_hittable;
  };
  const Row rows[] = {
      {0, 7, 511, 1, 7, 1}, {0, 7, 512, 1, 0, 1}, {0, 7, -1, 0, 7, 0},
      {4, 7, 100, 0, 7, 1}, {5, 7, 100, 1, 7, 0}, {3, 7, 100, 1, 7, 1},
  };
  Init();
  for (CodeSymbol routine : {sym::Enemy41EAnimEvent, sym::Enemy41EAnimEventTwin}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.event << " " << r.heading);
      Poke<uint32_t>(entry_ + 8, r.hittable_before);
      EXPECT_EQ(Call<uint32_t>(routine, r.event, U(r.speed), U(r.heading), 0u, object_), 1u);
      EXPECT_EQ(static_cast<int32_t>(WorkWord(kSpeed)), r.want_speed);
      EXPECT_EQ(static_cast<int32_t>(WorkWord(kDirection)), r.heading);
      EXPECT_EQ(Hittable(), r.want_hittable);
    }
  }
}

class Enemy41EBuildTest : public Enemy41ETest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41EBuildTest() : Enemy41ETest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// The release queues the hit entry; with the queue full it switches the
// entry off all the same. The first character's normal-style library's
// queue holds 10,000.
TEST_P(Enemy41EBuildTest, ReleaseQueuesTheHitEntry) {
  const uint32_t limit = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  Init();
  for (uint32_t count : {0u, limit - 1, limit}) {
    SCOPED_TRACE(count);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWord(sym::HitRemovalCount, count);
    Call(sym::Enemy41ERelease, object_);
    EXPECT_EQ(Hittable(), 0u);
    const bool queued = count < limit;
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued ? count + 1 : count);
    if (queued) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry_);
    }
  }
}

// ---- hits ------------------------------------------------------------------

TEST_F(Enemy41ETest, HitsBeforeTheFatalOne) {
  struct Row {
    int32_t strength, shield, damage;
    int32_t want_strength;
  };
  const Row rows[] = {
      {100, 1, 500, 100},  // the shield takes it
      {0, 0, 5, 0},        // already used up
      {-3, 0, 5, -3},     {100, 0, 99, 1}, {100, 0, -5, 105},
  };
  Init();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << " " << r.shield << " " << r.damage);
    SetWorkWord(kStrength, U(r.strength));
    SetWorkWord(kShield, U(r.shield));
    EXPECT_EQ(HitUnit(Hit(r.damage, PlayerRecord(0))), 1u);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), r.want_strength);
    EXPECT_EQ(Hittable(), 1u);
  }
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_TRUE(effect_spawns_.empty());
  EXPECT_EQ(Seed(), kSeed);
}

// The burst against the unit's tables: four blasts, six pieces of debris
// with the kill's attribution, the score, and the score effect of a kill
// without a chain; the seed draws the blasts' kinds, then the first three
// pieces' angles.
TEST_F(Enemy41ETest, FatalHitBurstsTheUnit) {
  Init();
  SetWorkWord(kStrength, 50);
  SetWorkWord(kShield, 0);
  SetWorkWord(kX, U(120 * kPx));
  SetWorkWord(kY, U(180 * kPx));
  const int32_t x = 120 * kPx, y = 180 * kPx;
  const uint32_t hit = Hit(50);
  uint32_t seed = Seed();
  ClearCalls();

  EXPECT_EQ(HitUnit(hit), 0u);

  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), 0);
  EXPECT_EQ(Hittable(), 0u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ((std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4)), (std::vector<uint64_t>{5, 91, 60, 33}));
  EXPECT_EQ((std::vector<uint64_t>(sounds[1].r, sounds[1].r + 4)), (std::vector<uint64_t>{6, 101, 100, 50}));

  const uint32_t pooled = Addr(sym::SpawnPooledEffect), delayed = Addr(sym::SpawnDelayedEffect);
  struct Want {
    uint32_t routine, kind;
    int32_t layer, dx, dy;
    uint32_t number, kind_word;
  };
  std::vector<Want> want;
  for (int i = 0; i < 2; ++i) want.push_back({pooled, Draw(seed, 1), kL + 1, 0, 0, 0, 0});
  for (int i = 0; i < 2; ++i) want.push_back({pooled, 0, kL - 3, 0, 0, 0, 0});
  want.push_back({delayed, 4, kL - 2, 16 * kPx, -8 * kPx, 0, 0});
  want.push_back({delayed, 5, kL - 2, -16 * kPx, -6 * kPx, 0, 0});
  want.push_back({delayed, 5, kL - 3, 18 * kPx, -32 * kPx, 0, 0});
  want.push_back({delayed, 2, kL - 3, 32 * kPx, 8 * kPx, 0, 0});
  want.push_back({delayed, 2, kL - 3, -32 * kPx, -20 * kPx, 0, 0});
  want.push_back({delayed, 6, kL - 1, 0, 4 * kPx, 6, 6});
  want.push_back({Addr(sym::SpawnEffect), 0, 140, 0, 0, 140, 0});
  ASSERT_EQ(effect_spawns_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(effect_spawns_[i].routine, want[i].routine);
    EXPECT_EQ(effect_spawns_[i].kind, want[i].kind);
    EXPECT_EQ(effect_spawns_[i].depth, want[i].layer);
    EXPECT_EQ(effect_spawns_[i].x, x + want[i].dx);
    EXPECT_EQ(effect_spawns_[i].y, y + want[i].dy);
    EXPECT_EQ(effect_spawns_[i].number_word, want[i].number);
    EXPECT_EQ(effect_spawns_[i].kind_word, want[i].kind_word);
  }

  struct Piece {
    uint32_t speed;
    int32_t angle;  // 99: drawn
    uint32_t start_delay, flags, alpha;
  };
  const Piece pieces[] = {{6, 99, 6, 2, 192},  {6, 99, 6, 2, 192},   {6, 99, 3, 2, 176},
                          {5, 96, 3, 10, 160}, {3, 432, 2, 10, 128}, {4, 0, 0, 10, 64}};
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(velocities.size(), 6u);
  ASSERT_EQ(targets.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const uint32_t record = effect_spawns_[4 + i].record;
    const int32_t angle = pieces[i].angle == 99 ? static_cast<int32_t>(Draw(seed, 31)) - 16 : pieces[i].angle;
    EXPECT_EQ(velocities[i].r[0], record);
    EXPECT_EQ(velocities[i].r[1], pieces[i].speed);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), angle);
    EXPECT_EQ(Peek<uint32_t>(record + 112), pieces[i].start_delay);
    EXPECT_EQ(Peek<uint32_t>(record + 100), pieces[i].flags);
    EXPECT_EQ(Peek<uint32_t>(record + 140), pieces[i].alpha);
    EXPECT_EQ((std::vector<uint64_t>(targets[i].r, targets[i].r + 6)), (std::vector<uint64_t>{record, 1, 0, 0, 0, 0}));
  }
  EXPECT_EQ(Seed(), seed);

  const auto scores = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>(scores[0].r, scores[0].r + 3)), (std::vector<uint64_t>{object_, hit, 3140}));
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>(effect[0].r, effect[0].r + 3)), (std::vector<uint64_t>{0, 140, 0}));
  EXPECT_EQ(Enlisted(), 1u);
  for (uint32_t o : {kKillerWord, kKiller}) EXPECT_EQ(WorkWord(o), 0u);
  for (uint32_t o : {kLastHitB, kLastHitA}) EXPECT_EQ(Peek<uint32_t>(object_ + o), 0u);
  // The unit enlists itself last.
  EXPECT_EQ(CalledAddresses().back(), Addr(sym::EnlistObject));
}

TEST_F(Enemy41ETest, FatalHitWithFullPoolsKeepsItsDraws) {
  Init();
  SetWorkWord(kStrength, 1);
  SetWorkWord(kShield, 0);
  spawners_full_ = true;
  uint32_t seed = Seed();
  for (uint32_t n : {1u, 1u, 31u, 31u, 31u}) Draw(seed, n);
  EXPECT_EQ(HitUnit(Hit(1)), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 6u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 6u);
  EXPECT_EQ(Enlisted(), 1u);
}

// A kill by a player keeps the player's words, by the library's layout of
// the player record, and leaves no score effect while its chain word is
// set.
TEST_P(Enemy41EBuildTest, FatalHitKeepsTheKillersWords) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t word_b, word_a;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 164, 176},   {&kSelaNormalBuild, 168, 184},     {&kTamoRuzareraBuild, 164, 176},
      {&kTamoNormalBuild, 164, 176},     {&kAmbrelRuzareraBuild, 184, 196}, {&kAmbrelNormalBuild, 184, 196},
      {&kVostikRuzareraBuild, 164, 176}, {&kVostikNormalBuild, 164, 176},
  };
  const Row& r = LibraryRow(rows, GetParam());
  Init();
  SetWorkWord(kShield, 0);
  const uint32_t player = PlayerRecord(1);
  Poke<uint32_t>(player + 20, 7);
  for (uint32_t o : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(player + o, 1000 + o);

  EXPECT_EQ(HitUnit(Hit(0x80000, player)), 0u);
  EXPECT_EQ(WorkWord(kKillerWord), 7u);
  EXPECT_EQ(WorkWord(kKiller), player);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 1000 + r.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 1000 + r.word_a);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 6u);
  const std::vector<uint64_t> words =
      TargetWordsOf({static_cast<uint32_t>(targets[5].r[0]), 1, 7, player, 1000 + r.word_b, 1000 + r.word_a});
  EXPECT_EQ(std::vector<uint64_t>(targets[5].r, targets[5].r + words.size()), words);
}

// ---- update ----------------------------------------------------------------

// The tint: the hit flash on every second frame with a counted contact,
// else the damage blink below 208 on the frames with bits 1 to 3 of the
// counter clear.
TEST_F(Enemy41ETest, UpdateTint) {
  struct Row {
    uint32_t contact;
    int32_t hit_count, strength;
    uint32_t frame, want_colour;
    int32_t want_count;
  };
  const Row rows[] = {
      {0, 0, 2048, 0, 0x808080, 0},     {1, 0, 2048, 0, 0x808080, 1},    {1, 1, 2048, 0, 0xC0C000, 2},
      {0x400, 3, 2048, 0, 0xC0C000, 4}, {0x40, 1, 2048, 0, 0x808080, 1}, {0, 0, 208, 0, 0x808080, 0},
      {0, 0, 207, 0, 0xFF1010, 0},      {0, 0, 207, 1, 0xFF1010, 0},     {0, 0, 207, 2, 0x808080, 0},
      {0, 0, 207, 16, 0xFF1010, 0},     {1, 1, 100, 0, 0xC0C000, 2},     {1, 0, 100, 0, 0x808080, 1},
  };
  Init();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.contact << std::dec << " " << r.hit_count << " " << r.strength
                                    << " " << r.frame);
    Poke<uint32_t>(Box() + 20, r.contact);
    SetWorkWord(kHitCount, U(r.hit_count));
    SetWorkWord(kStrength, U(r.strength));
    SetWord(sym::StageFrameCounter, r.frame);
    Call(sym::Enemy41EUpdate, object_);
    EXPECT_EQ(WorkWord(kColour), r.want_colour);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kHitCount)), r.want_count);
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

// The course, the plane's drift (none while paused) and the trail that
// drifts with it.
TEST_F(Enemy41ETest, UpdateMovesAndKeepsTheTrail) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    Init();
    SetWorkWord(kSpeed, 3);
    SetWorkWord(kDirection, 600);  // steers by 88
    SetGameWord(208 + 4 * 1, U(2 * kPx));
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    for (uint32_t i = 0; i < kTrailPairs; ++i) {
      SetWorkWord(kTrail + 8 * i, i * 1000);
      SetWorkWord(kTrail + 8 * i + 4, i * 2000);
    }
    const int32_t drift = paused ? 0 : 2 * kPx;

    Call(sym::Enemy41EUpdate, object_);

    const int32_t x = 100 * kPx + 3 * GameSine(88) + drift, y = 200 * kPx + 3 * GameSine(216);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(Y(), y);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kTrail)), x);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kTrail + 4)), y);
    for (uint32_t i = 1; i < kTrailPairs; ++i) {
      EXPECT_EQ(WorkWord(kTrail + 8 * i), U(static_cast<int32_t>((i - 1) * 1000) + drift)) << i;
      EXPECT_EQ(WorkWord(kTrail + 8 * i + 4), (i - 1) * 2000) << i;
    }
  }
  SetWord(sym::ModulePauseWord, 0);
}

// Each part steps its phase by 8 and sways by its own factors of the new
// phase's sine and cosine; its last five states move down one.
TEST_F(Enemy41ETest, UpdateSwaysTheParts) {
  const int32_t factors[13][2] = {{0, 16},  {-7, 28}, {7, 28},   {-7, 28}, {7, 28},   {0, 52}, {0, 52},
                                  {-8, 32}, {8, 32},  {-13, 52}, {13, 52}, {-13, 52}, {13, 52}};
  Init();
  for (uint32_t k = 0; k < 13; ++k) {
    for (uint32_t j = 0; j < 6; ++j) {
      Poke<uint32_t>(Part(k, j), j == 0 ? 506 + k : 1000 * k + j);
      Poke<int32_t>(Part(k, j) + 4, static_cast<int32_t>(100 * k + 10 * j + 1));
      Poke<int32_t>(Part(k, j) + 8, -static_cast<int32_t>(100 * k + 10 * j + 2));
    }
  }
  Call(sym::Enemy41EUpdate, object_);
  for (uint32_t k = 0; k < 13; ++k) {
    SCOPED_TRACE(k);
    const uint32_t phase = (506 + k + 8) & 511;
    EXPECT_EQ(Peek<uint32_t>(Part(k)), phase);
    EXPECT_EQ(Peek<int32_t>(Part(k) + 4), static_cast<int32_t>(100 * k + 1) + factors[k][0] * GameSine(phase));
    EXPECT_EQ(Peek<int32_t>(Part(k) + 8), -static_cast<int32_t>(100 * k + 2) + factors[k][1] * GameSine(phase + 128));
    EXPECT_EQ(Peek<uint32_t>(Part(k, 1)), 506 + k);
    for (uint32_t j = 2; j < 6; ++j) {
      EXPECT_EQ(Peek<uint32_t>(Part(k, j)), 1000 * k + j - 1);
      EXPECT_EQ(Peek<int32_t>(Part(k, j) + 4), static_cast<int32_t>(100 * k + 10 * (j - 1) + 1));
    }
  }
}

// The field's bounds at plus and minus one unit: once seen, a unit outside
// switches its hit entry off, is enlisted and goes no further; one never
// seen stays.
TEST_F(Enemy41ETest, UpdateFieldBounds) {
  struct Row {
    int32_t x, y;
    uint32_t seen;
    bool inside;
  };
  constexpr int32_t kOffset = 8 * kPx;  // the plane's x offset
  const Row rows[] = {
      {100 * kPx, -32 * kPx, 1, false},    {100 * kPx, -32 * kPx + 1, 0, true}, {100 * kPx, 352 * kPx, 1, false},
      {100 * kPx, 352 * kPx - 1, 0, true}, {-80 * kPx, 100 * kPx, 1, false},    {-80 * kPx + 1, 100 * kPx, 0, true},
      {304 * kPx, 100 * kPx, 1, false},    {304 * kPx - 1, 100 * kPx, 0, true}, {100 * kPx, 400 * kPx, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.seen);
    Init();
    ClearCalls();
    SetWorkWord(kSpeed, 0);
    SetGameWord(224 + 4 * 1, U(kOffset));
    SetWorkWord(kX, U(r.x));
    SetWorkWord(kY, U(r.y));
    SetWorkWord(kSeen, r.seen);
    SetWorkWord(kShield, 5);
    Call(sym::Enemy41EUpdate, object_);
    const bool leaves = !r.inside && r.seen != 0;
    EXPECT_EQ(WorkWord(kSeen), r.inside ? 1u : r.seen);
    EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
    EXPECT_EQ(Hittable(), leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kShield), leaves ? 5u : 4u);
  }
}

// The facing turns toward the aim 2 units a frame, the short way round;
// the side angles 8, aimed from 30 pixels either side.
TEST_F(Enemy41ETest, UpdateTurnsTheAims) {
  struct Row {
    uint32_t aim, facing, want;
  };
  const Row rows[] = {{100, 100, 100}, {102, 100, 102}, {103, 100, 102}, {98, 100, 98}, {97, 100, 98},
                      {356, 100, 98},  {355, 100, 102}, {5, 510, 0},     {1, 511, 1},   {614, 100, 102}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.aim << " " << r.facing);
    Init();
    aims_.clear();
    SetWorkWord(kSpeed, 0);
    aim_ = r.aim;
    SetWorkWord(kFacing, r.facing);
    SetWorkWord(kSideAim, r.facing);
    Call(sym::Enemy41EUpdate, object_);
    EXPECT_EQ(WorkWord(kFacing), r.want);
    EXPECT_EQ(WorkWord(kSideAim), TurnAngle(r.aim, r.facing, 8));
    ASSERT_EQ(aims_.size(), 3u);
    EXPECT_EQ(aims_[0].x, X());
    EXPECT_EQ(aims_[0].y, Y() - 16 * kPx);
    EXPECT_EQ(aims_[1].x, X() - 30 * kPx);
    EXPECT_EQ(aims_[1].y, Y() - kPx);
    EXPECT_EQ(aims_[2].x, X() + 30 * kPx);
    EXPECT_EQ(aims_[2].y, Y() - kPx);
  }

  // With its gate set the side aim rests.
  Init();
  aims_.clear();
  SetWorkWord(kSideGate, 1);
  Call(sym::Enemy41EUpdate, object_);
  EXPECT_EQ(aims_.size(), 1u);
  EXPECT_EQ(WorkWord(kSideAim), 256u);
}

// The slow counters run round 0 to 9 every fourth frame, the fast ones 0
// to 13 every third; the shield counts down to 0.
TEST_F(Enemy41ETest, UpdateFrameCounters) {
  Init();
  SetWorkWord(kShield, 1);
  const uint32_t slow[] = {0, 1, 2, 9}, fast[] = {0, 1, 2, 13};
  for (uint32_t k = 0; k < 4; ++k) {
    SetWorkWord(kSlowFrames + 4 * k, slow[k]);
    SetWorkWord(kFastFrames + 4 * k, fast[k]);
  }
  SetWorkWord(kSlowDelay, 0);
  SetWorkWord(kFastDelay, 1);
  Call(sym::Enemy41EUpdate, object_);
  EXPECT_EQ(WorkWord(kSlowDelay), 3u);
  EXPECT_EQ(WorkWord(kFastDelay), 0u);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(WorkWord(kSlowFrames + 4 * k), (slow[k] + 1) % 10) << k;
    EXPECT_EQ(WorkWord(kFastFrames + 4 * k), fast[k]) << k;
  }
  EXPECT_EQ(WorkWord(kShield), 0u);
  Call(sym::Enemy41EUpdate, object_);
  EXPECT_EQ(WorkWord(kFastDelay), 2u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(WorkWord(kFastFrames + 4 * k), (fast[k] + 1) % 14) << k;
  EXPECT_EQ(WorkWord(kShield), 0u);
}

// ---- drawing ---------------------------------------------------------------

// The fifteen sprites against the body's table: the frame tables pick the
// frames, the offset tables move them, the parts' live offsets move them
// by a tenth (truncated); the mirrored halves are flipped, every part but
// the shadow takes the tint. The sprites are the same in every library.
TEST_P(Enemy41EBuildTest, DrawBuildsTheBody) {
  Init();
  SetWorkWord(kColour, 0x123456);
  SetWorkWord(kX, U(100 * kPx));
  SetWorkWord(kY, U(150 * kPx));
  const int32_t x = 100 * kPx, y = 150 * kPx;
  // Frame tables: slow counters 0..3 pick frames 1..4 through table entries
  // 2, 4, 6, 8; fast counters 0..3 frames 0..3.
  for (uint32_t i = 0; i < 10; ++i) Poke<int8_t>(Addr(sym::Enemy41ESlowFrames) + i, static_cast<int8_t>(i / 2));
  for (uint32_t i = 0; i < 14; ++i) Poke<int8_t>(Addr(sym::Enemy41EFastFrames) + i, static_cast<int8_t>(i % 4));
  const uint32_t slow[] = {2, 4, 6, 8}, fast[] = {0, 1, 2, 3};
  for (uint32_t k = 0; k < 4; ++k) {
    SetWorkWord(kSlowFrames + 4 * k, slow[k]);
    SetWorkWord(kFastFrames + 4 * k, fast[k]);
  }
  // Offset pair f of table t: (t + f, -(t + 2 f)) pixels.
  const DataSymbol tables[] = {sym::Enemy41EOffsetsP1, sym::Enemy41EOffsetsP2, sym::Enemy41EOffsetsP3,
                               sym::Enemy41EOffsetsP4, sym::Enemy41EOffsetsP5, sym::Enemy41EOffsetsP6};
  for (int32_t t = 0; t < 6; ++t) {
    for (int32_t f = 0; f < 8; ++f) {
      Poke<int8_t>(Addr(tables[t]) + 2 * f, static_cast<int8_t>(t + 1 + f));
      Poke<int8_t>(Addr(tables[t]) + 2 * f + 1, static_cast<int8_t>(-(t + 1 + 2 * f)));
    }
  }
  const auto pair = [](int32_t t, int32_t f) { return std::pair<int32_t, int32_t>{(t + f) * kPx, -(t + 2 * f) * kPx}; };
  // Part k's offsets: (k * 10 + 7, -(k * 20 + 9)) units.
  for (int32_t k = 0; k < 13; ++k) {
    Poke<int32_t>(Part(static_cast<uint32_t>(k)) + 4, k * 10 + 7);
    Poke<int32_t>(Part(static_cast<uint32_t>(k)) + 8, -(k * 20 + 9));
  }
  const auto bx = [](int32_t k) { return k; };         // (10 k + 7) / 10
  const auto by = [](int32_t k) { return -(k * 2); };  // -(20 k + 9) / 10, truncated toward 0

  struct Want {
    uint32_t id;
    int32_t x, y, layer;
    bool flip;
  };
  const auto row = [&](uint32_t id, int32_t t, int32_t f, int32_t k, bool flip, int32_t dx, int32_t dy) {
    const auto [px, py] = pair(t, f);
    return Want{id + U(f), x + bx(k) + (flip ? -px : px) + dx, y + by(k) + py + dy, kL + 1, flip};
  };
  const std::vector<Want> want = {
      {13202, x + 24 * kPx, y - 96 * kPx, kL - 1, false},
      row(13180, 1, 3, 3, false, -12 * kPx, 24 * kPx),
      row(13180, 1, 4, 4, true, 12 * kPx, 24 * kPx),
      row(13174, 2, 1, 1, false, -16 * kPx, 0),
      row(13174, 2, 2, 2, true, 16 * kPx, 0),
      row(13155, 5, 0, 7, false, -16 * kPx, -16 * kPx),
      row(13155, 5, 0, 8, true, 16 * kPx, -16 * kPx),
      {13172, x, y + by(6) + 16 * kPx, kL + 1, false},
      {13171, x, y + by(5), kL + 1, false},
      {13163, x + pair(6, 0).first, y + by(5) + pair(6, 0).second + 8 * kPx, kL + 1, false},
      row(13194, 3, 2, 11, false, -32 * kPx, 16 * kPx),
      row(13194, 3, 3, 12, true, 32 * kPx, 16 * kPx),
      row(13186, 4, 0, 9, false, -20 * kPx, 16 * kPx),
      row(13186, 4, 1, 10, true, 20 * kPx, 16 * kPx),
      {13173, x, y + by(0) + by(5) - 12 * kPx, kL + 1, false},
  };
  const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);

  Call(sym::Enemy41EDraw, object_);

  ASSERT_EQ(drawn_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(drawn_[i].id, want[i].id);
    EXPECT_EQ(drawn_[i].x, want[i].x);
    EXPECT_EQ(drawn_[i].y, want[i].y);
    EXPECT_EQ(drawn_[i].layer, U(want[i].layer));
    if (i == 0) {
      EXPECT_EQ(Header(drawn_[i]), kEntryHeader | 0x02060000u);
      EXPECT_EQ(Colour(drawn_[i]), kEntryColour);
    } else {
      EXPECT_EQ(Header(drawn_[i]), want[i].flip ? kEntryHeader | 0x04000000u : kEntryHeader);
      EXPECT_EQ(Colour(drawn_[i]), 0x123456u);
    }
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 1);

  // Without sprite entries nothing is written.
  drawn_.clear();
  draw_fails_ = true;
  Call(sym::Enemy41EDraw, object_);
  EXPECT_EQ(drawn_.size(), want.size());
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 1);
}

// ---- attacks ---------------------------------------------------------------

// Each routine's timeline over its first frames with the player's aim
// fixed: the volleys' pairs from the two guns, the sprays' fans from the
// centre, their frames and arguments.
TEST_F(Enemy41ETest, AttackTimelines) {
  struct GunCall {
    CodeSymbol routine;
    uint32_t kind;
    int32_t speed;
    uint32_t args[5];
  };
  struct Case {
    uint32_t mode;
    uint8_t state;
    uint32_t frames;
    std::vector<uint32_t> pair_frames;
    GunCall gun;
    std::vector<uint32_t> fan_frames;
    std::vector<int32_t> fan_speeds;
    uint32_t fan_ways, fan_step, fan_word;
  };
  const uint32_t kMinus1 = 0xFFFFFFFF;
  const Case cases[] = {
      {0, 1, 100, {50, 54, 58, 62}, {sym::FireEnemyBullet, 38, 4, {1, 16, 0, 0, 0}}, {85, 92}, {6, 8}, 5, 4, 0},
      {0, 0, 100, {50, 64}, {sym::FireEnemyBullet, 38, -11, {1, 16, 0, 0, 0}}, {85}, {-9}, 3, 2, 0},
      {1,
       1,
       100,
       {50, 55, 60, 65},
       {sym::FireEnemyBullet, 25, 2, {3, 40, 0, 0, 0}},
       {74, 77, 80, 83, 86, 89},
       {9, 9, 9, 9, 9, 9},
       7,
       22,
       kMinus1},
      {2,
       1,
       100,
       {50, 55, 60, 65},
       {sym::FireEnemyBulletAlt, 25, 2, {3, 40, 3, 8, 0}},
       {74, 77, 80, 83, 86, 89, 92, 95},
       {9, 9, 9, 9, 9, 9, 9, 9},
       11,
       16,
       kMinus1},
      {2,
       0,
       165,
       {82, 87, 92, 97},
       {sym::FireEnemyBulletAlt, 25, -20, {3, 56, 3, 1, 0}},
       {154, 157, 160, 163},
       {-20, -20, -20, -20},
       5,
       32,
       kMinus1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << "/" << int(k.state));
    SetMode(k.mode, k.state);
    Init();
    shots_.clear();
    SetWorkWord(kY, 0x700000);
    const int32_t x = X(), y = 0x700000;
    RunAttack(k.frames);

    std::vector<Shot> want;
    size_t p = 0, f = 0;
    for (uint32_t frame = 1; frame <= k.frames; ++frame) {
      if (p < k.pair_frames.size() && k.pair_frames[p] == frame) {
        for (int32_t side : {-1, 1}) {
          want.push_back({frame,
                          Addr(k.gun.routine),
                          k.gun.kind,
                          x + side * 18 * kPx,
                          y - 18 * kPx,
                          k.gun.speed,
                          aim_,
                          {k.gun.args[0], k.gun.args[1], k.gun.args[2], k.gun.args[3], k.gun.args[4]}});
        }
        ++p;
      }
      if (f < k.fan_frames.size() && k.fan_frames[f] == frame) {
        want.push_back({frame,
                        Addr(sym::FireEnemyBullet),
                        18,
                        x,
                        y - 16 * kPx,
                        k.fan_speeds[f],
                        aim_,
                        {k.fan_ways, k.fan_step, k.fan_word, 0, 0}});
        ++f;
      }
    }
    // Only the words the routine passes count in the parameter area.
    for (Shot& s : shots_) {
      const bool alt = s.routine == Addr(sym::FireEnemyBulletAlt);
      for (uint32_t a = alt ? 5 : 3; a < 5; ++a) s.args[a] = 0;
    }
    ASSERT_EQ(shots_.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(shots_[i], want[i]) << i << " frame " << shots_[i].frame;
  }
}

// Above 112 pixels nothing fires and no counter runs.
TEST_F(Enemy41ETest, AttacksWaitAboveTheLine) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    SetMode(mode, 1);
    Init();
    shots_.clear();
    SetWorkWord(kY, 0x700000 - 1);
    std::vector<uint32_t> before;
    for (uint32_t o = kVolleyDelay; o <= kSprayPerBurst; o += 4) before.push_back(WorkWord(o));
    RunAttack(200);
    EXPECT_TRUE(shots_.empty());
    for (uint32_t o = kVolleyDelay, i = 0; o <= kSprayPerBurst; o += 4, ++i) EXPECT_EQ(WorkWord(o), before[i]) << o;
  }
}

// The first pair of a volley and the first fan of a burst snap to the
// aim; later ones follow it by 4 (mode 0's guns) or 2 a shot. Mode 0's
// fans take the aim as it is.
TEST_F(Enemy41ETest, AttackAnglesFollowTheAim) {
  struct Row {
    uint32_t mode;
    uint32_t second_gun_angle, second_fan_angle;
  };
  const Row rows[] = {{0, 104, 130}, {1, 102, 102}, {2, 102, 102}};
  // The angles of the first shots of `kind`, with the aim moved to 130 once
  // the first of them is fired.
  const auto angles = [this](bool fans, size_t count) {
    aim_ = 100;
    std::vector<uint32_t> out;
    const uint32_t routine = Peek<uint32_t>(object_ + kSecond);
    for (uint32_t f = 0; f < 400 && out.size() < count; ++f) {
      shots_.clear();
      Call(CodeSymbol{0, routine}, object_);
      for (const Shot& s : shots_) {
        if ((s.kind == 18) == fans) out.push_back(s.angle);
      }
      if (!out.empty()) aim_ = 130;
    }
    return out;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    SetMode(r.mode, 1);
    Init();
    SetWorkWord(kY, 0x700000);
    EXPECT_EQ(angles(false, 4), (std::vector<uint32_t>{100, 100, r.second_gun_angle, r.second_gun_angle}));
    Init();
    SetWorkWord(kY, 0x700000);
    EXPECT_EQ(angles(true, 2), (std::vector<uint32_t>{100, r.second_fan_angle}));
  }
}

// A mode of 3 or more starts an empty volley every frame and never fires.
TEST_F(Enemy41ETest, AttackWithoutStateNeverFires) {
  SetMode(3, 1);
  Init();
  shots_.clear();
  SetWorkWord(kY, 0x700000);
  RunAttack(60);
  EXPECT_TRUE(shots_.empty());
  const uint32_t words[][2] = {{kVolleyDelay, 0}, {kGunLeft, 0},    {kGunSpeed, 4},  {kSprayShotDelay, 36},
                               {kSprayLeft, 0},   {kSpraySpeed, 6}, {kSprayWays, 5}, {kGauge, 64},
                               {kSprayDelay, 0},  {kGunAngles, 0}};
  for (const auto& [offset, value] : words) EXPECT_EQ(WorkWord(offset), value) << offset;
}

// ---- the other libraries ---------------------------------------------------

// Every library has the attack routines (the others' common forms are
// tested with them, tri_gun_common_motions_test.cpp). The init reads the
// player-state byte only in the base library.
TEST_P(Enemy41EBuildTest, VersionsAndPlayerStateRule) {
  for (CodeSymbol s : {sym::Enemy41EMotionA, sym::Enemy41EMotionB, sym::Enemy41EMotionC}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  for (CodeSymbol s :
       {sym::Enemy41EInit, sym::Enemy41EUpdate, sym::Enemy41EDraw, sym::Enemy41EAnimEvent, sym::Enemy41EAnimEventTwin,
        sym::Enemy41ERelease, sym::Enemy41EHitRoutine, sym::Enemy41EAttachEmitters}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  SetMode(2, 0);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(sym::Enemy41EMotionC));
  EXPECT_EQ(WorkWord(kVolleyDelay), Base() ? 80u : 48u);
  // The third character's modules fire the shorter spray whatever the byte.
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(WorkWord(kSprayPerBurst), Base() || ambrel ? 4u : 8u);
}

// The common-build libraries start the unit far stronger; every library
// stores the enemy's hit routine, where the first character's normal module
// runs its own.
TEST_P(Enemy41EBuildTest, StrengthAndHitRoutineByLibrary) {
  Init();
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), Base() ? 2048 : 0x80000);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Enemy41EHitRoutine));
}

// The hit routine's explosion of a kill without a chain: kind 140, 125 in
// the third character's modules and in the first character's normal
// module's own hit.
TEST_P(Enemy41EBuildTest, HitEndEffectByLibrary) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool own_hit = GetParam() == &kSelaNormalBuild;
  Init();
  SetWorkWord(kShield, 0);
  EXPECT_EQ(HitUnit(Hit(0x80000)), 0u);
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(effect[0].r[1], ambrel || own_hit ? 125u : 140u);
}

class SegmentedEnemyOwnHitTest : public Enemy41ETest {
 protected:
  SegmentedEnemyOwnHitTest() : Enemy41ETest(kSelaNormalBuild) {}
  // The hit the enemy's hit entry holds.
  uint32_t OwnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41EHitRoutine, hit, Box() + 24, object_); }
};

// The first character's normal module's own hit routine: no damage while
// the guard runs (not even stored), damage that leaves exactly 0 destroys
// the unit, and once destroyed later hits change nothing.
TEST_F(SegmentedEnemyOwnHitTest, GuardExactKillAndAfterwards) {
  Init();
  SetWorkWord(kStrength, 100);
  SetWorkWord(kShield, 5);
  EXPECT_EQ(OwnHit(Hit(300)), 1u);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), 100);
  SetWorkWord(kShield, 0);
  EXPECT_EQ(OwnHit(Hit(40)), 1u);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), 60);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  EXPECT_EQ(OwnHit(Hit(60)), 0u);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kStrength)), 0);
  EXPECT_EQ(Hittable(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  ClearCalls();
  EXPECT_EQ(OwnHit(Hit(60)), 1u);
  EXPECT_TRUE(CalledAddresses().empty());
}

// Its end: the score paid from the hit record alone, the debris linked by
// the killer's words alone, and its own explosion, kind 125, for a kill
// without a chain; with a killer, his words are kept and linked.
TEST_F(SegmentedEnemyOwnHitTest, DestructionPaysLinksAndExplodes) {
  Init();
  SetWorkWord(kShield, 0);
  uint32_t hit = Hit(0x80000);
  ClearCalls();
  EXPECT_EQ(OwnHit(hit), 0u);
  const auto scores = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>(scores[0].r, scores[0].r + 2)), (std::vector<uint64_t>{hit, 3140}));
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 6u);
  for (const auto& t : targets) EXPECT_EQ((std::vector<uint64_t>(t.r + 1, t.r + 3)), (std::vector<uint64_t>{0, 0}));
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>(effect[0].r, effect[0].r + 3)), (std::vector<uint64_t>{0, 125, 0}));
  EXPECT_EQ(effect_spawns_.back().number_word, 125u);
  EXPECT_EQ(effect_spawns_.back().kind_word, 0u);
  // The last piece's words: its layer, then 6.
  ASSERT_EQ(effect_spawns_.size(), 11u);
  EXPECT_EQ(effect_spawns_[9].kind, 6u);
  EXPECT_EQ(effect_spawns_[9].number_word, static_cast<uint32_t>(kL - 1));
  EXPECT_EQ(effect_spawns_[9].kind_word, 6u);
  EXPECT_EQ(CalledAddresses().back(), Addr(sym::EnlistObject));

  Init();
  SetWorkWord(kShield, 0);
  const uint32_t player = PlayerRecord(1);
  Poke<uint32_t>(player + 20, 7);
  Poke<uint32_t>(player + 168, 1168);
  Poke<uint32_t>(player + 184, 1184);
  hit = Hit(0x80000, player);
  ClearCalls();
  EXPECT_EQ(OwnHit(hit), 0u);
  EXPECT_EQ(WorkWord(kKillerWord), 7u);
  EXPECT_EQ(WorkWord(kKiller), player);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 1168u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 1184u);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  const auto linked = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(linked.size(), 6u);
  EXPECT_EQ((std::vector<uint64_t>(linked[5].r + 1, linked[5].r + 3)), (std::vector<uint64_t>{7, player}));
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41EBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::enemy_41e_tests
