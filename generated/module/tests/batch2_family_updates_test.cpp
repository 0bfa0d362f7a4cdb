// The batch-2 family members E, H, J and K frame by frame on synthetic guest
// memory. The frame check, the aiming, the turn, the family's shot and the
// pool are doubles; the shots come back as (frame, x, y, speed, angle) and,
// for K's own pool shots, the request's kind, state byte and words.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace batch2_family_updates_test {

constexpr int32_t kPx = 0x10000;

int32_t Sin(uint32_t a) { return 100 * static_cast<int32_t>(a & 511) - 25600; }
// The gun point of shot-offset entry n.
int32_t OffsetX(uint32_t n) { return static_cast<int32_t>(n) * kPx; }
int32_t OffsetY(uint32_t n) { return -static_cast<int32_t>(n) * 2 * kPx; }

struct Shot {
  int frame;
  int32_t x, y, speed, angle;
  uint32_t work = 0, object = 0;
  int32_t kind = 0, state = 0, word_18 = 0, word_20 = 0;
  uint32_t owner = 0;
};

class FamilyUpdateTest : public ModuleTest {
 protected:
  explicit FamilyUpdateTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, block_);
    Poke<uint32_t>(block_ + 88, kStage);
    Poke<int32_t>(block_ + 208 + 4 * kLayer, kScroll);  // sela_normal's scroll words
    object_ = Alloc(sizeof(ObjectRecord));
    work_ = Alloc(sizeof(Batch2FamilyWorkArea));
    entry_ = Alloc(sizeof(BulletRequest));
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    // The common updates shoot from the small gunners' muzzle offsets and
    // fire only below their firing lines: the base units' tables.
    for (uint32_t n = 0; n < 32; ++n) {
      SetWord(sym::SmallGunnerMuzzleOffsets, static_cast<uint32_t>(OffsetX(n)), 2 * n);
      SetWord(sym::SmallGunnerMuzzleOffsets, static_cast<uint32_t>(OffsetY(n)), 2 * n + 1);
    }
    SetWord(sym::SmallGunnerFiringLines, static_cast<uint32_t>(kLimit), kStage);
    SetWord(sym::Batch2FamilyShotRank, kRank);
    W()->x = kX;
    W()->y = kY;
    W()->scroll_layer = kLayer;

    RegisterRoutine(ThisImage(), sym::Batch2FamilyFrameCheck, [this](PPCContext& ctx, uint8_t*) {
      checks_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = lives_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = static_cast<uint32_t>(aim_); });
    // Moves `current` toward `target` by at most `step`.
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& ctx, uint8_t*) {
      const int32_t to = static_cast<int32_t>(ctx.r3), from = static_cast<int32_t>(ctx.r4),
                    step = static_cast<int32_t>(ctx.r5);
      turns_.push_back({to, from, step});
      ctx.r3 = static_cast<uint32_t>(from + std::max(-step, std::min(step, to - from)));
    });
    RegisterRoutine(ThisImage(), sym::Batch2FamilyFireShot, [this](PPCContext& ctx, uint8_t*) {
      Shot s{frame_, static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7),
             static_cast<int32_t>(ctx.r8)};
      s.work = static_cast<uint32_t>(ctx.r3);
      s.object = static_cast<uint32_t>(ctx.r4);
      shots_.push_back(s);
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      Shot s{frame_, static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int16_t>(ctx.r6),
             static_cast<int16_t>(ctx.r7)};
      s.kind = static_cast<int32_t>(ctx.r3);
      shots_.push_back(s);
      ctx.r3 = 0;
      if (pool_full_) return;
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(entry_ + i, 0);
      Poke<uint8_t>(entry_, 1);
      for (uint32_t k = 18; k <= 26; k += 4) Poke<uint16_t>(entry_ + k, 1);
      ctx.r3 = entry_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), tmpl = static_cast<uint32_t>(ctx.r4);
      if (shots_.empty() || entry == 0) return;
      Shot& s = shots_.back();
      s.state = Peek<uint8_t>(entry);
      s.word_18 = Peek<int16_t>(entry + 18);
      s.word_20 = Peek<int16_t>(entry + 20);
      s.owner = Peek<uint32_t>(tmpl);
    });
  }

  gp<Batch2FamilyWorkArea> W() { return gp<Batch2FamilyWorkArea>(work_); }
  void RunFrames(CodeSymbol routine, int frames) {
    for (int f = 1; f <= frames; ++f) {
      frame_ = f;
      Call(routine, object_);
    }
  }
  std::vector<int> ShotFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) out.push_back(s.frame);
    return out;
  }

  static constexpr int32_t kX = 100 * kPx, kY = 200 * kPx, kLimit = 50 * kPx, kScroll = 3 * kPx;
  static constexpr uint32_t kStage = 2, kLayer = 1, kRank = 80;  // intervals 38 - 10 = 28
  uint32_t block_ = 0, object_ = 0, work_ = 0, entry_ = 0;
  int frame_ = 0;
  int32_t aim_ = 100;
  bool lives_ = true, pool_full_ = false;
  std::vector<Shot> shots_;
  std::vector<std::array<uint32_t, 2>> checks_;
  std::vector<std::array<int32_t, 3>> turns_;
};

// Every member moves by speed along its heading and drifts with its layer's
// scroll; E, H and J stand still while the game is paused, K keeps flying
// without the scroll; a removed enemy does nothing more.
TEST_F(FamilyUpdateTest, MovesWithTheScrollAndStopsOnPauseOrRemoval) {
  struct Row {
    CodeSymbol update;
    bool paused, lives;
    bool moves, scrolls;
  };
  constexpr int32_t kSpeed = 3, kHeading = 40;
  for (const Row& r : std::vector<Row>{{sym::Batch2EnemyEUpdate, false, true, true, true},
                                       {sym::Batch2EnemyHUpdate, false, true, true, true},
                                       {sym::Batch2EnemyJUpdate, false, true, true, true},
                                       {sym::Batch2EnemyKUpdate, false, true, true, true},
                                       {sym::Batch2EnemyEUpdate, true, true, false, false},
                                       {sym::Batch2EnemyHUpdate, true, true, false, false},
                                       {sym::Batch2EnemyJUpdate, true, true, false, false},
                                       {sym::Batch2EnemyKUpdate, true, true, true, false},
                                       {sym::Batch2EnemyEUpdate, false, false, false, false},
                                       {sym::Batch2EnemyKUpdate, false, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << Addr(r.update) << " paused " << r.paused << " lives " << r.lives);
    W()->x = kX;
    W()->y = kY;
    W()->speed = kSpeed;
    W()->heading = kHeading;
    W()->no_shot = 1;
    W()->phase = 0;
    W()->speed_countdown = 100;
    SetWord(sym::ModulePauseWord, r.paused ? 1 : 0);
    lives_ = r.lives;
    checks_.clear();
    RunFrames(r.update, 1);
    ASSERT_EQ(checks_.size(), 1u);
    EXPECT_EQ(checks_[0][0], object_);
    EXPECT_EQ(checks_[0][1], work_);
    const int32_t dx = r.moves ? Sin(kHeading) * kSpeed + (r.scrolls ? kScroll : 0) : 0;
    EXPECT_EQ(W()->x.get(), kX + dx);
    EXPECT_EQ(W()->y.get(), kY + (r.moves ? Sin(kHeading + 128) * kSpeed : 0));
  }
  EXPECT_TRUE(shots_.empty());
}

// E: bursts of two shots four frames apart in play modes other than 0,
// single shots in mode 0, a 38 - rank / 8 pause between, from the gun point
// of its tracked angle; below the firing line the timing runs without shots.
TEST_F(FamilyUpdateTest, MemberEFiresBurstsFourFramesApart) {
  struct Row {
    int32_t mode, burst;
    int32_t y;
    std::vector<int> frames;
  };
  Poke<int32_t>(block_ + 208 + 4 * kLayer, 0);  // holds X still
  for (const Row& r :
       std::vector<Row>{{1, 2, kY, {1, 5, 33, 37, 65, 69}}, {0, 1, kY, {1, 29, 57}}, {1, 2, kLimit, {}}}) {
    SCOPED_TRACE(r.mode);
    shots_.clear();
    W()->y = r.y;
    W()->play_mode = r.mode;
    W()->burst_shots = r.burst;
    W()->shot_countdown = 1;
    W()->aim = 130;
    W()->aim_turns = 0;
    aim_ = 130;  // the tracking holds the angle
    RunFrames(sym::Batch2EnemyEUpdate, 70);
    EXPECT_EQ(ShotFrames(), r.frames);
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.work, work_);
      EXPECT_EQ(s.object, object_);
      EXPECT_EQ(s.x, W()->x.get() + OffsetX(130 / 16));
      EXPECT_EQ(s.y, r.y + OffsetY(130 / 16));
      EXPECT_EQ(s.speed, 12);
      EXPECT_EQ(s.angle, 130);
    }
  }
}

// E's tracking pauses during a burst and its heading turns toward the
// player every turn_reload + 1 frames for its count of turns.
TEST_F(FamilyUpdateTest, MemberETracksBetweenBurstsAndReAimsItsHeading) {
  W()->aim = 0;
  W()->aiming = 1;
  W()->heading = 0;
  W()->aim_turns = 2;
  W()->turn_countdown = 0;
  W()->turn_reload = 1;
  W()->shot_countdown = 100;
  aim_ = 200;
  RunFrames(sym::Batch2EnemyEUpdate, 6);
  EXPECT_EQ(W()->heading.get(), 16);  // two turns of 8
  EXPECT_EQ(W()->aim_turns.get(), 0);
  EXPECT_EQ(W()->aim.get(), 48);  // tracked by 8 every frame

  // A heading of 512 or more starts the tracking.
  W()->aiming = 0;
  W()->heading = 600;
  W()->aim = 0;
  RunFrames(sym::Batch2EnemyEUpdate, 1);
  EXPECT_EQ(W()->aiming.get(), 1);
  EXPECT_EQ(W()->aim.get(), 8);

  // The burst's first shot stops it.
  W()->heading = 0;
  W()->shot_countdown = 1;
  W()->burst_shots = 2;
  RunFrames(sym::Batch2EnemyEUpdate, 2);
  EXPECT_EQ(W()->aiming.get(), 0);
  EXPECT_EQ(W()->aim.get(), 16);
}

// H slows to a stop, takes its return heading, waits 48 frames and speeds
// up by 4 every third frame to 64; it fires aimed shots in both phases.
TEST_F(FamilyUpdateTest, MemberHStopsTurnsBackAndFiresInBothPhases) {
  W()->speed = 4;
  W()->speed_countdown = 0;
  W()->speed_reload = 1;
  W()->heading = 100;
  W()->return_heading = 224;
  W()->shot_countdown = 5;
  aim_ = 100;
  RunFrames(sym::Batch2EnemyHUpdate, 1);  // countdown -1: speed 2
  EXPECT_EQ(W()->speed.get(), 2);
  EXPECT_EQ(W()->phase.get(), 0);
  RunFrames(sym::Batch2EnemyHUpdate, 2);  // the reload of 1, then speed 0
  EXPECT_EQ(W()->phase.get(), 1);
  EXPECT_EQ(W()->speed.get(), 0);
  EXPECT_EQ(W()->heading.get(), 224);
  EXPECT_EQ(W()->member_word_40.get(), 48);
  EXPECT_EQ(W()->turn_countdown.get(), 48);
  EXPECT_EQ(W()->speed_reload.get(), 2);
  EXPECT_EQ(W()->shot_countdown.get(), 8);
  shots_.clear();
  std::vector<int32_t> speeds;
  for (int f = 1; f <= 48 + 3 * 16 + 3; ++f) {
    frame_ = f;
    Call(sym::Batch2EnemyHUpdate, object_);
    speeds.push_back(W()->speed.get());
  }
  EXPECT_EQ(speeds[47], 0);
  EXPECT_EQ(speeds[48], 4);  // the countdown from 0 runs out at once
  EXPECT_EQ(speeds[50], 4);
  EXPECT_EQ(speeds[51], 8);
  EXPECT_EQ(speeds.back(), 64);
  // Shots: the countdown of 8, then every 28 frames.
  ASSERT_FALSE(shots_.empty());
  EXPECT_EQ(ShotFrames()[0], 8);
  EXPECT_EQ(ShotFrames()[1], 36);
  EXPECT_EQ(shots_[0].speed, 6);
  EXPECT_EQ(shots_[0].angle, 100);
}

// H, J and K skip the shot with no aim (negative), with the no-fire word or
// a full pool, and below the firing line; their countdowns reload anyway.
TEST_F(FamilyUpdateTest, AimedShotsNeedAnAimTheFiringLineAndFreeFire) {
  struct Row {
    CodeSymbol update;
    int32_t aim;
    bool no_fire, full_pool;
    int32_t y;
    bool fires;
  };
  const std::vector<Row> rows = {
      {sym::Batch2EnemyHUpdate, 64, false, false, kY, true}, {sym::Batch2EnemyHUpdate, -1, false, false, kY, false},
      {sym::Batch2EnemyHUpdate, 64, true, false, kY, false}, {sym::Batch2EnemyHUpdate, 64, false, false, kLimit, false},
      {sym::Batch2EnemyJUpdate, 64, false, false, kY, true}, {sym::Batch2EnemyJUpdate, -1, false, false, kY, false},
      {sym::Batch2EnemyJUpdate, 64, true, false, kY, false}, {sym::Batch2EnemyJUpdate, 64, false, false, kLimit, false},
      {sym::Batch2EnemyKUpdate, 64, false, false, kY, true}, {sym::Batch2EnemyKUpdate, -1, false, false, kY, false},
      {sym::Batch2EnemyKUpdate, 64, true, false, kY, false}, {sym::Batch2EnemyKUpdate, 64, false, false, kLimit, false},
      {sym::Batch2EnemyKUpdate, 64, false, true, kY, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << Addr(r.update) << " aim " << r.aim << " no-fire " << r.no_fire << " y " << r.y);
    shots_.clear();
    W()->y = r.y;
    const bool k = Addr(r.update) == Addr(sym::Batch2EnemyKUpdate);
    W()->heading = 64;
    W()->phase = 0;
    W()->no_shot = 0;
    W()->speed = k ? 0 : 10;  // J keeps to its first phase
    W()->speed_countdown = 100;
    W()->aiming = 1;
    W()->aim_turns = 5;
    W()->turn_countdown = 100;
    W()->shot_countdown = 0;
    aim_ = r.aim;
    pool_full_ = r.full_pool;
    SetWord(sym::NoFireTimer, r.no_fire ? 1 : 0);
    RunFrames(r.update, 1);
    EXPECT_EQ(shots_.size(), r.fires ? 1u : 0u);
    EXPECT_EQ(W()->shot_countdown.get(), k ? 132 - 30 : 28);
  }
}

// J: phase 1 fires while it slows; once stopped it faces its aim, then
// speeds up to 56 and turns in steps of 32 toward its return heading,
// silent.
TEST_F(FamilyUpdateTest, MemberJFiresOnlyWhileSlowingThenTurnsHome) {
  W()->speed = 2;
  W()->speed_countdown = 0;
  W()->speed_reload = 1;
  W()->heading = 96;
  W()->aim = 96;
  W()->return_heading = 192;
  W()->turn_reload = 2;
  W()->shot_countdown = 0;
  aim_ = 96;
  RunFrames(sym::Batch2EnemyJUpdate, 1);
  EXPECT_EQ(W()->speed.get(), 0);
  EXPECT_EQ(W()->phase.get(), 1);
  EXPECT_EQ(W()->turn_step.get(), 32);
  EXPECT_EQ(W()->turn_countdown.get(), 48);
  EXPECT_EQ(W()->speed_reload.get(), 3);
  EXPECT_EQ(W()->shot_countdown.get(), 16);
  EXPECT_TRUE(shots_.empty());  // the stop frame leaves before the shot
  std::vector<int32_t> headings;
  for (int f = 2; f <= 200; ++f) {
    frame_ = f;
    Call(sym::Batch2EnemyJUpdate, object_);
    if (headings.empty() || headings.back() != W()->heading.get()) headings.push_back(W()->heading.get());
  }
  EXPECT_EQ(headings, (std::vector<int32_t>{96, 128, 160, 192}));
  EXPECT_EQ(W()->aiming.get(), 1);
  EXPECT_EQ(W()->speed.get(), 56);
  EXPECT_TRUE(shots_.empty());
}

// K: a single aimed shot of kind 15 from 120 units ahead, owned by the
// enemy; in play modes other than 0 the request is marked (2, 3, 24).
// Its turns toward the player stop for good once they run out, and so do
// its shots.
TEST_F(FamilyUpdateTest, MemberKFiresFromAheadWhileItStillTurns) {
  W()->heading = 64;
  W()->aiming = 1;
  W()->aim_turns = 2;
  W()->turn_countdown = 0;
  W()->turn_reload = 0;
  W()->shot_countdown = 0;
  W()->play_mode = 1;
  aim_ = 80;
  RunFrames(sym::Batch2EnemyKUpdate, 1);
  ASSERT_EQ(shots_.size(), 1u);
  const Shot& s = shots_[0];
  EXPECT_EQ(s.kind, 15);
  EXPECT_EQ(s.x, W()->x.get() + Sin(80) * 120);
  EXPECT_EQ(s.y, W()->y.get() + Sin(80 + 128) * 120);
  EXPECT_EQ(s.speed, 8);
  EXPECT_EQ(s.angle, 80);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.word_18, 3);
  EXPECT_EQ(s.word_20, 24);
  EXPECT_EQ(s.owner, object_);
  EXPECT_EQ(W()->heading.get(), 68);  // turned by 4
  EXPECT_EQ(W()->aim.get(), 64);      // the heading before the turn
  EXPECT_EQ(W()->aim_turns.get(), 1);

  W()->play_mode = 0;
  W()->shot_countdown = 0;
  shots_.clear();
  RunFrames(sym::Batch2EnemyKUpdate, 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].state, 1);
  EXPECT_EQ(shots_[0].word_18, 1);
  EXPECT_EQ(W()->aim_turns.get(), 0);

  shots_.clear();
  turns_.clear();
  W()->shot_countdown = 0;
  RunFrames(sym::Batch2EnemyKUpdate, 300);
  EXPECT_TRUE(shots_.empty());
  EXPECT_TRUE(turns_.empty());
  EXPECT_EQ(W()->aim_turns.get(), 0);
}

// A rank high enough makes the intervals zero or negative: the shot leaves
// on the next frame.
TEST_F(FamilyUpdateTest, HighRankIntervalsFireOnTheNextFrame) {
  SetWord(sym::Batch2FamilyShotRank, 0xFFFFFFFF);
  W()->shot_countdown = 0;
  W()->speed = 0;
  W()->phase = 1;
  W()->turn_countdown = 100;
  aim_ = 32;
  RunFrames(sym::Batch2EnemyHUpdate, 3);
  EXPECT_EQ(ShotFrames(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(W()->shot_countdown.get(), 38 - 0x0FFFFFFF);
}

// Which libraries carry these members, where they read the scroll and K's
// marked shot speed.
struct LibraryForm {
  const BuildDescriptor* build;
  bool built;
  uint32_t scroll_words;
  int32_t marked_speed;
};
const std::vector<LibraryForm> kLibraryForms = {
    {&kSelaRuzareraBuild, false, 208, 0},   {&kSelaNormalBuild, true, 208, 8},     {&kTamoRuzareraBuild, true, 204, 8},
    {&kTamoNormalBuild, true, 204, 8},      {&kAmbrelRuzareraBuild, true, 204, 8}, {&kAmbrelNormalBuild, true, 204, 8},
    {&kVostikRuzareraBuild, true, 204, 12}, {&kVostikNormalBuild, true, 204, 12},
};

class FamilyUpdateLibraryTest : public FamilyUpdateTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FamilyUpdateLibraryTest() : FamilyUpdateTest(*GetParam()) {}
};

TEST_P(FamilyUpdateLibraryTest, CarriesTheLibrarysForm) {
  const LibraryForm& l = LibraryRow(kLibraryForms, GetParam());
  // The family's updates run at the small gunners' updates that the inits
  // store, where the library carries them.
  struct UpdateAt {
    CodeSymbol gunner;
    RecompiledFunction family;
  };
  for (const UpdateAt& u :
       std::vector<UpdateAt>{{sym::SmallGunnerA_Update, &xrt::kit::Entry<&Batch2EnemyEUpdate, &ThisImage>},
                             {sym::SmallGunnerD_Update, &xrt::kit::Entry<&Batch2EnemyHUpdate, &ThisImage>},
                             {sym::SmallGunnerF_Update, &xrt::kit::Entry<&Batch2EnemyJUpdate, &ThisImage>},
                             {sym::SmallGunnerG_Update, &xrt::kit::Entry<&Batch2EnemyKUpdate, &ThisImage>}}) {
    ASSERT_NE(ThisImage().RoutineOf(u.gunner), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(u.gunner) == u.family, l.built);
  }
  if (!l.built) return;
  Poke<int32_t>(block_ + 208 + 4 * kLayer, 0);
  Poke<int32_t>(block_ + l.scroll_words + 4 * kLayer, kScroll);
  W()->speed = 0;
  W()->heading = 0;
  W()->aiming = 1;
  W()->aim_turns = 1;
  W()->turn_countdown = 100;
  W()->shot_countdown = 0;
  W()->play_mode = 1;
  RunFrames(sym::Batch2EnemyKUpdate, 1);
  EXPECT_EQ(W()->x.get(), kX + kScroll);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, l.marked_speed);
  W()->play_mode = 0;
  W()->shot_countdown = 0;
  RunFrames(sym::Batch2EnemyKUpdate, 1);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[1].speed, 8);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, FamilyUpdateLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace batch2_family_updates_test
}  // namespace
}  // namespace orvane::module
