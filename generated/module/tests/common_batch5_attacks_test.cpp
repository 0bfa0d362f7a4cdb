// The common build's attack routines of the group drone, the pulse gunner,
// the formation dart and the snap-aim, locked-burst, locked-volley and
// muzzle-burst enemies, and the group drone's hit, run frame by frame on
// synthetic guest memory. The pool, the aiming, the area tests, the random
// draws, the effects, the sound and the score are doubles; the pool's
// requests come back as (frame, kind, x, y, speed, angle, state byte,
// words +16 to +28, template owner).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Runs enemy attack routines one frame at a time on synthetic guest memory and checks which
// bullets they ask for. Each test writes an enemy's countdowns, position and burst counters into
// its work block, then calls the routine through RunFrames, which moves the stage frame counter on
// before each call. The routine's calls for a pool entry, a template copy, an aim, an area test or
// a random draw land in doubles that answer from fixture fields and record what they were given. A
// shot is recorded in two steps, at the pool request and again at the template copy, so the copy
// has to follow its own request. Parameterized suites repeat some checks for each library build,
// where offsets, call arguments or the firing path differ.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kWorkSize = 256;
constexpr uint32_t kModeWord = 84, kPlayerState = 144;

// Depends on both coordinates, so a routine that aims from the wrong point gets a different angle.
// The drone at (100, 120) pixels gets (300 + 120) & 511 = 420.
int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }

// The pool double fills the first six members by position, so their order must match its
// push_back. The rest keep their defaults until a template copy reaches a request; a shot still at
// its defaults was refused or was set up without the copy routine.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  bool copied = false;      // CopyBulletTemplate reached a request
  int32_t state = 0;
  // Index k is the signed halfword at +16 + 2k, so words[1] is +18, words[2] is +20, words[5] is
  // +26 and words[6] is +28.
  std::array<int32_t, 7> words{};  // +16 to +28, as the template copy found them
  uint32_t owner = 0;
  bool clean_template = false;  // every template byte but the owner word 0
};

struct ParamsShot {  // a shot through the two-word firing routine
  int frame;
  uint32_t object, kind;
  int32_t x, y, speed;
  uint32_t angle, word_18, word_20, flag;
};

// Every recorder and switch the doubles use is a member here, so a test changes the outcome by
// setting a field before RunFrames. A test that needs another answer registers its own double over
// the one set up here.
class Batch5AttackTest : public ModuleTest {
 protected:
  explicit Batch5AttackTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(4096);
    // Guest code finds the game block through this global pointer, so the mode and player-state
    // values the tests poke into block_ are the ones the routines see.
    SetWord(sym::GameBlockPointer, block_);
    object_ = Alloc(sizeof(ObjectRecord));
    work_ = Alloc(kWorkSize);
    entry_ = Alloc(64);
    pool_ = Alloc(sizeof(BulletRequest) * kPoolEntries);
    // RunFrames passes just the object; this word of it leads a routine to the work block where
    // the tests put the enemy's state.
    Poke<uint32_t>(object_ + 2304, work_);

    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // The request is recorded before the full-pool test, so shots_ counts refused requests too.
      // Speed and angle are cut to signed 16 bits, so an angle passed as 10 - 24 reads back as
      // -14.
      shots_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int16_t>(ctx.r6), static_cast<int16_t>(ctx.r7)});
      // Has to be read before r3 is overwritten, since r3 carries both the first argument and the
      // result.
      const auto kind = static_cast<uint8_t>(ctx.r3);
      ctx.r3 = 0;
      if (pool_full_) return;
      // The size is taken after the push, so the first shot uses entry 1, and entries are reused
      // after 64 shots. Clearing shots_ starts again at entry 1.
      const uint32_t entry = pool_ + sizeof(BulletRequest) * (shots_.size() % kPoolEntries);
      // Entries are reused, so each is zeroed first; a halfword the routine did not write before
      // the copy then reads 0 in the recorded shot.
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(entry + i, 0);
      // State starts at 1, so a recorded 1 means the routine left it alone and a 2 means the
      // routine changed it before the copy.
      Poke<uint8_t>(entry, 1);
      Poke<uint8_t>(entry + 1, kind);
      // Lets a test look at the entry after the routine has returned, which shows writes made
      // after the template copy that the Shot record misses.
      last_entry_ = entry;
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), tmpl = static_cast<uint32_t>(ctx.r4);
      // Counted before the null test, so a copy call made with entry 0 from a full pool shows as
      // copies_ == 1 while the shot's copied flag stays false.
      ++copies_;
      ctx.r3 = 0;
      if (shots_.empty() || entry == 0) return;
      // The copy is credited to the latest request without comparing entries, which holds as long
      // as a routine copies before it asks for its next bullet.
      Shot& s = shots_.back();
      s.copied = true;
      s.state = Peek<uint8_t>(entry);
      for (uint32_t k = 0; k < 7; ++k) s.words[k] = Peek<int16_t>(entry + 16 + 2 * k);
      s.owner = Peek<uint32_t>(tmpl);
      s.clean_template = true;
      // Starts at 4 because the first word is the owner, checked on its own. One stray byte in the
      // template, such as uninitialised stack, makes the flag false for good.
      for (uint32_t i = 4; i < sizeof(BulletTemplate); ++i) s.clean_template &= Peek<uint8_t>(tmpl + i) == 0;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      ++aims_;
      // Zero is a valid angle, so a negative override stands for none and the position-based Aim
      // is used.
      ctx.r3 = aim_override_ >= 0 ? static_cast<uint32_t>(aim_override_)
                                  : static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4),
                                                              static_cast<int32_t>(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = in_area_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = far_; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      // The range asked for is kept, and the answer is the fixed random_, so a test can check both
      // the range and the sum built on it: a draw of 5 gives speed 5 - 32 = -27.
      draws_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = random_;
    });
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& ctx, uint8_t*) {
      // The eight register arguments r3 to r10 are used up, so the ninth is read from the caller's
      // stack frame at r1 + 84.
      params_shots_.push_back({frame_, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                               static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                               static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8),
                               static_cast<uint32_t>(ctx.r9), static_cast<uint32_t>(ctx.r10),
                               Peek<uint32_t>(static_cast<uint32_t>(ctx.r1) + 84)});
    });
  }

  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }
  int32_t S(uint32_t offset) { return static_cast<int32_t>(W(offset)); }
  void SetW(uint32_t offset, int32_t value) { Poke<uint32_t>(work_ + offset, static_cast<uint32_t>(value)); }
  void SetMode(uint32_t mode) { Poke<uint32_t>(block_ + kModeWord, mode); }
  void SetNoFire(uint32_t value) { SetWord(sym::NoFireTimer, value); }

  // The first frame is 1 while the guest counter starts at frame_counter_, so frame n sees
  // frame_counter_ + n - 1. Setting frame_ to 0 restarts both, which matters for routines that
  // fire on certain counter values.
  void RunFrames(CodeSymbol routine, int frames) {
    for (int f = 0; f < frames; ++f) {
      ++frame_;
      SetWord(sym::StageFrameCounter, frame_counter_ + static_cast<uint32_t>(frame_ - 1));
      Call(routine, object_);
    }
  }
  std::vector<int> ShotFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) out.push_back(s.frame);
    return out;
  }

  static constexpr uint32_t kPoolEntries = 64;
  uint32_t block_ = 0, object_ = 0, work_ = 0, entry_ = 0, pool_ = 0, last_entry_ = 0;
  int frame_ = 0;
  uint32_t frame_counter_ = 0;
  bool pool_full_ = false;
  // Both area tests pass by default; a test sets one to 0 to see what the routine still does when
  // it fails.
  uint32_t in_area_ = 1, far_ = 1, random_ = 5;
  int32_t aim_override_ = -1;
  int aims_ = 0, copies_ = 0;
  std::vector<Shot> shots_;
  std::vector<uint32_t> draws_;
  std::vector<ParamsShot> params_shots_;
};

// ---------------------------------------------------------------------------
// The group drone: X +16, Y +20, heading +48, countdown +84 / reload +88,
// hit points +96, layer +116, group +128, attacker kind +136 and record +140.

class GroupDroneAttacks : public Batch5AttackTest {
 protected:
  explicit GroupDroneAttacks(const BuildDescriptor& build = kSelaNormalBuild) : Batch5AttackTest(build) {
    // The hit routine is called with the hit record and the work block but not the object, so it
    // needs this link back to the object.
    Poke<uint32_t>(work_ + 12, object_);
    SetW(132, static_cast<int32_t>(entry_));
    SetW(16, 100 * kPx);
    SetW(20, 120 * kPx);
    SetW(48, 200);
    SetW(84, 0);
    // A reload of 9 means a shot every 10 frames: nine frames count 9 down to 0, and the next one
    // fires and reloads.
    SetW(88, 9);
  }
};

struct DroneSpreadRow {
  CodeSymbol routine;
  int32_t word_20;
};

// The two modes differ in the halfword at +20, 32 against 24; speed, heading, kind and state are
// the same.
TEST_F(GroupDroneAttacks, SpreadModesFireShapedBurstsAlongTheHeading) {
  for (const DroneSpreadRow& row : {DroneSpreadRow{sym::Enemy42CMotionC, 32}, DroneSpreadRow{sym::Enemy42CMotionB, 24}}) {
    shots_.clear();
    draws_.clear();
    SetW(84, 0);
    random_ = 5;
    // Eleven frames just cover two shots, on the first and the eleventh frame of the run.
    RunFrames(row.routine, 11);
    // The countdown runs out on the first frame and then every 10 frames.
    ASSERT_EQ(shots_.size(), 2u);
    // Only the spacing is checked because frame_ runs on between the two modes: the first pass
    // fires in frames 1 and 11, the second in 12 and 22.
    EXPECT_EQ(shots_[1].frame - shots_[0].frame, 10);
    const Shot& s = shots_[0];
    EXPECT_EQ(s.kind, 48);
    EXPECT_EQ(s.x, 100 * kPx);
    EXPECT_EQ(s.y, 120 * kPx);
    EXPECT_EQ(s.speed, 5 - 32);
    EXPECT_EQ(s.angle, 200);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.words[1], 3);
    EXPECT_EQ(s.words[2], row.word_20);
    EXPECT_EQ(s.owner, object_);
    EXPECT_TRUE(s.clean_template);
    // One draw of range 16 for each shot, so the speed is drawn afresh every time.
    EXPECT_EQ(draws_, (std::vector<uint32_t>{16, 16}));
  }
  // The player-state byte is never read: 0 there changes nothing.
  EXPECT_EQ(Peek<uint8_t>(block_ + kPlayerState), 0);
}

// Tells two kinds of gate apart. A failed area test leaves the countdown at 0, so the drone fires
// as soon as the test passes, while the no-fire word lets the countdown reload and the shot is
// lost.
TEST_F(GroupDroneAttacks, AreaTestsHoldTheCountdownAndTheNoFireWordOnlyTheBullet) {
  in_area_ = 0;
  RunFrames(sym::Enemy42CMotionC, 3);
  EXPECT_EQ(S(84), 0);
  in_area_ = 1;
  far_ = 0;
  RunFrames(sym::Enemy42CMotionB, 3);
  EXPECT_EQ(S(84), 0);
  EXPECT_TRUE(shots_.empty());

  far_ = 1;
  SetNoFire(1);
  RunFrames(sym::Enemy42CMotionC, 1);
  EXPECT_TRUE(shots_.empty());
  // The countdown stood at 0, so 9 shows that this frame passed the area tests and reloaded.
  EXPECT_EQ(S(84), 9);
  EXPECT_EQ(draws_.size(), 1u);  // the speed is drawn all the same
}

TEST_F(GroupDroneAttacks, FullPoolSkipsTheFieldsAndTheCopyFindsNoRequest) {
  pool_full_ = true;
  RunFrames(sym::Enemy42CMotionC, 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(shots_[0].copied);
  // The routine calls the copy even with entry 0; the double counts that call and returns before
  // it marks the shot.
  EXPECT_EQ(copies_, 1);
}

TEST_F(GroupDroneAttacks, ModeZeroFiresAimedOnlyWhileItsGroupIsActive) {
  SetW(128, 2);
  RunFrames(sym::Enemy42CMotionA, 2);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(S(84), 0);  // the countdown stands while the group is quiet

  // One byte per group, indexed by the drone's group word, which is 2 here. Any non-zero count
  // makes the group active, and as the countdown was held at 0, the next frame fires.
  Poke<uint8_t>(Addr(sym::Enemy42GroupTimers) + 2, 5);
  RunFrames(sym::Enemy42CMotionA, 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, 5 - 35);
  EXPECT_EQ(shots_[0].angle, Aim(100 * kPx, 120 * kPx));
  EXPECT_EQ(shots_[0].state, 1);
  EXPECT_EQ(draws_, (std::vector<uint32_t>{8}));
}

TEST_F(GroupDroneAttacks, ModeZeroGroupSlotPastTheTableNeverFires) {
  // Twelve bytes are filled so that slot 8 would find a running timer if it were looked up. The
  // silence must therefore come from the range check, which also has to reject -1.
  for (uint32_t i = 0; i < 12; ++i) Poke<uint8_t>(Addr(sym::Enemy42GroupTimers) + i, 0x7F);
  for (const int32_t slot : {8, 100, -1}) {
    SetW(128, slot);
    SetW(84, 0);
    RunFrames(sym::Enemy42CMotionA, 2);
  }
  EXPECT_TRUE(shots_.empty());
}

// The drone's hit.
class GroupDroneHitTest : public GroupDroneAttacks {
 protected:
  explicit GroupDroneHitTest(const BuildDescriptor& build = kSelaNormalBuild) : GroupDroneAttacks(build) {
    hit_ = Alloc(32);
    attacker_ = Alloc(256);
    // Each word holds 0x1000 plus its own offset, so a copied value tells where it came from:
    // 0x1014 is the attacker's word +20.
    for (uint32_t k = 0; k < 256; k += 4) Poke<uint32_t>(attacker_ + k, 0x1000 + k);
    Poke<uint32_t>(hit_ + 8, attacker_);
    SetW(96, 128);
    SetW(116, 3);
    Poke<uint32_t>(object_ + 168, 40);
    Poke<uint32_t>(object_ + 184, 2);
    effect_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = effect_;
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB, [this](PPCContext& ctx, uint8_t*) {
      sounds_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                         static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& ctx, uint8_t*) {
      scores_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
    });
    // These calls are answered with 0 and not recorded, so no test here can tell whether they were
    // made.
    for (const CodeSymbol s : {sym::SpawnDelayedEffect, sym::SetObjectTarget, sym::SpawnLayerSprite, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
  }
  // Returns 0 for the hit that destroys the drone and 1 for any other, including a hit on a drone
  // already destroyed. Hit points and recorded calls carry over from one call to the next.
  uint32_t Hit(int32_t damage) {
    Poke<uint32_t>(hit_ + 4, static_cast<uint32_t>(damage));
    return Call<uint32_t>(sym::Enemy42CHitRoutine, hit_, 0u, work_);
  }
  uint32_t hit_ = 0, attacker_ = 0, effect_ = 0;
  std::vector<std::array<uint32_t, 2>> effects_;
  std::vector<std::array<uint32_t, 4>> sounds_;
  std::vector<std::array<uint32_t, 3>> scores_;
};

TEST_F(GroupDroneHitTest, LivesUntilItsHitPointsRunOutAndIgnoresLaterHits) {
  SetMode(2);
  EXPECT_EQ(Hit(100), 1u);
  // 128 - 100 = 28 leaves it alive. The next hit takes it to 28 - 200 = -172, which is stored as
  // it is and not held at 0.
  EXPECT_EQ(S(96), 28);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(Hit(200), 0u);  // more damage than is left still destroys it
  EXPECT_EQ(S(96), -172);
  ASSERT_EQ(sounds_.size(), 1u);
  EXPECT_EQ(sounds_[0], (std::array<uint32_t, 4>{5, 90, 40, 32}));
  ASSERT_EQ(effects_.size(), 1u);
  EXPECT_EQ(effects_[0], (std::array<uint32_t, 2>{2, 41}));
  // The effect's word +16 takes the drone's layer, set to 3 in the fixture.
  EXPECT_EQ(Peek<uint32_t>(effect_ + 16), 3u);
  EXPECT_TRUE(shots_.empty());  // mode 2 has no last shot
  EXPECT_EQ(Hit(50), 1u);
  // Still one sound: the hit after the destroying one repeats none of the destruction steps.
  EXPECT_EQ(sounds_.size(), 1u);
}

TEST_F(GroupDroneHitTest, ModeOneLastShotsAreThreeWaysRoundTheAim) {
  SetMode(1);
  Poke<uint32_t>(hit_ + 8, 0);  // no attacker: the explosion is spawned
  aim_override_ = 10;
  ASSERT_EQ(Hit(128), 0u);
  EXPECT_EQ(effects_.size(), 1u);
  EXPECT_EQ(S(48), 10);
  ASSERT_EQ(shots_.size(), 3u);
  // The outer shots lie 24 either side of the aim. The low one is passed as -14 and not wrapped to
  // 498, so the expected value is sign-extended from 16 bits.
  const int32_t angles[] = {10, 34, static_cast<int16_t>(static_cast<uint16_t>(10 - 24))};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shots_[i].kind, 44);
    EXPECT_EQ(shots_[i].angle, angles[i]);
    EXPECT_EQ(shots_[i].speed, 5 - 32);
    EXPECT_EQ(shots_[i].state, 1);
  }
  // Halfword +16 is set after each copy: the request shows it.
  EXPECT_EQ(Peek<uint16_t>(last_entry_ + 16), 0xFFFF);
  EXPECT_EQ(draws_, (std::vector<uint32_t>{16, 16, 16}));
  EXPECT_EQ(S(136), 0);
}

// The attacker's word +20 is non-zero, and in mode 1 that holds back the explosion. The same
// attacker in mode 2 does not, as the test of the hit points shows.
TEST_F(GroupDroneHitTest, ModeOneKillByAPlayerSpawnsNoExplosionAndNoFireStillDraws) {
  SetMode(1);
  SetNoFire(1);
  ASSERT_EQ(Hit(128), 0u);
  EXPECT_TRUE(effects_.empty());  // attacker kind word +20 is non-zero
  EXPECT_EQ(W(136), 0x1014u);
  EXPECT_EQ(W(140), attacker_);
  EXPECT_TRUE(shots_.empty());
  // All three speeds are drawn although no bullet is requested, so the random sequence moves on
  // equally with and without the no-fire word.
  EXPECT_EQ(draws_.size(), 3u);
}

TEST_F(GroupDroneHitTest, ModeZeroLastShotIsOneAimedBulletInsideTheArea) {
  SetMode(0);
  ASSERT_EQ(Hit(128), 0u);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].kind, 48);
  EXPECT_EQ(shots_[0].speed, 5 - 35);
  shots_.clear();
  // Brings the destroyed drone back with one hit point, so the next hit takes it to exactly 0,
  // which counts as destroyed. The missing shot is then due to the area test alone.
  SetW(96, 1);
  in_area_ = 0;
  ASSERT_EQ(Hit(1), 0u);
  EXPECT_TRUE(shots_.empty());
}

// A row per library: where the attacker's words come from, where the
// explosion's link goes and how the score is awarded.
struct DroneHitLibraryRow {
  const BuildDescriptor* build;
  uint32_t attacker_word, attacker_power, link_offset;
  // True when the score routine gets the hit record and 110; false when it gets the object, the
  // hit record and 110.
  bool score_from_hit;
};
const std::vector<DroneHitLibraryRow> kDroneHitRows = {
    {&kSelaRuzareraBuild, 164, 176, 176, false}, {&kSelaNormalBuild, 168, 184, 188, true},
    {&kTamoRuzareraBuild, 164, 176, 176, false}, {&kTamoNormalBuild, 164, 176, 176, false},
    {&kAmbrelRuzareraBuild, 184, 196, 184, false}, {&kAmbrelNormalBuild, 184, 196, 184, false},
    {&kVostikRuzareraBuild, 164, 176, 172, false}, {&kVostikNormalBuild, 164, 176, 172, false},
};

class GroupDroneHitLibraries : public GroupDroneHitTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static in GoogleTest, so it can be used here although the WithParamInterface
  // base is constructed after the fixture base.
  GroupDroneHitLibraries() : GroupDroneHitTest(*GetParam()) {}
};

TEST_P(GroupDroneHitLibraries, AttackerWordsLinkAndScore) {
  const DroneHitLibraryRow& row = LibraryRow(kDroneHitRows, GetParam());
  Poke<uint8_t>(block_ + kPlayerState, 1);  // the base build then fires as the common one
  SetMode(2);
  SetW(128, 3);
  ASSERT_EQ(Hit(128), 0u);
  // The object receives the attacker's values, not their addresses. A row with offset 168 expects
  // 0x1000 + 168, so reading a neighbouring word would fail.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000 + row.attacker_word);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000 + row.attacker_power);
  // The link is an address inside the channel table, 16 bytes in for group 3, and the row says at
  // which offset of the effect it is stored.
  EXPECT_EQ(Peek<uint32_t>(effect_ + row.link_offset), Addr(sym::MotionChannelTable) + 16);
  ASSERT_EQ(scores_.size(), 1u);
  if (row.score_from_hit) {
    EXPECT_EQ(scores_[0][0], hit_);
    EXPECT_EQ(scores_[0][1], 110u);
  } else {
    EXPECT_EQ(scores_[0][0], object_);
    EXPECT_EQ(scores_[0][1], hit_);
    EXPECT_EQ(scores_[0][2], 110u);
  }
}

// The common libraries all carry the same attacks; the base build keeps its
// own, which fires less while the player-state byte is 0.
class GroupDroneLibraries : public GroupDroneAttacks,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GroupDroneLibraries() : GroupDroneAttacks(*GetParam()) {}
};

TEST_P(GroupDroneLibraries, ModeTwoBurstIgnoresThePlayerStateByteOutsideTheBaseBuild) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  // One frame is enough because the fixture starts the countdown at 0. The player-state byte is
  // left clear, the case in which the base build differs.
  RunFrames(sym::Enemy42CMotionC, 1);
  if (base) {
    ASSERT_EQ(params_shots_.size(), 1u);
    EXPECT_EQ(params_shots_[0].speed, -42);
    EXPECT_EQ(params_shots_[0].word_20, 48u);
    // The base build fires through its own routine, whose double does not pass the call on, so the
    // pool sees no request.
    EXPECT_TRUE(shots_.empty());
    return;
  }
  EXPECT_TRUE(params_shots_.empty());
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, 5 - 32);
  EXPECT_EQ(shots_[0].words[2], 32);
}
// A TEST_P body runs only for the values given here, so each parameterized suite needs its own
// line with the list of builds.
INSTANTIATE_TEST_SUITE_P(AllLibraries, GroupDroneLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

INSTANTIATE_TEST_SUITE_P(AllLibraries, GroupDroneHitLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The pulse gunner: X +4, Y +8, gun angle +16, hit-list entry +88.

class PulseGunnerAttacks : public Batch5AttackTest {
 protected:
  PulseGunnerAttacks() {
    SetW(4, 60 * kPx);
    SetW(16, 77);
    SetW(88, static_cast<int32_t>(entry_));
    // The gunner fires only while this word of its hit-list entry is non-zero.
    Poke<uint32_t>(entry_ + 8, 1);
  }
};

struct PulseRow {
  CodeSymbol routine;
  int32_t lowest_y, speed;
  bool shaped;
  // Frame n sees counter n - 1, so {1, 2, 9, 10} means counters 0, 1, 8 and 9: two shots in every
  // eight frames, where {1, 9} is one in eight.
  std::vector<int> frames;  // of 16, from frame counter 0
};

TEST_F(PulseGunnerAttacks, EachModeFiresOnItsFramesFromItsLowestY) {
  const PulseRow rows[] = {
      {sym::Enemy42DMotionC, 0x500000, -12, true, {1, 2, 9, 10}},
      {sym::Enemy42DMotionB, 0x500000, -12, false, {1, 9}},
      {sym::Enemy42DMotionA, 0x300000, -15, false, {1, 9}},
  };
  for (const PulseRow& row : rows) {
    shots_.clear();
    // These modes fire by the stage frame counter and not by a countdown, so the counter has to
    // start from 0 again for the expected frames to hold.
    frame_ = 0;
    SetW(8, row.lowest_y);  // exactly at the lowest Y fires
    RunFrames(row.routine, 16);
    EXPECT_EQ(ShotFrames(), row.frames);
    ASSERT_FALSE(shots_.empty());
    EXPECT_EQ(shots_[0].kind, 48);
    EXPECT_EQ(shots_[0].speed, row.speed);
    EXPECT_EQ(shots_[0].angle, 77);
    EXPECT_EQ(shots_[0].state, row.shaped ? 2 : 1);
    // An unshaped shot reads 0 here because the pool double clears the entry and the routine
    // writes nothing to it before the copy.
    EXPECT_EQ(shots_[0].words[1], row.shaped ? 3 : 0);
    EXPECT_EQ(shots_[0].words[2], row.shaped ? 48 : 0);

    shots_.clear();
    frame_ = 0;
    // One 65536th of a pixel short of the lowest Y, which is 80 pixels for modes C and B and 48
    // for mode A.
    SetW(8, row.lowest_y - 1);
    RunFrames(row.routine, 16);
    EXPECT_TRUE(shots_.empty());
  }
}

TEST_F(PulseGunnerAttacks, DisabledEntryNoFireAndFullPool) {
  // 96 pixels, past the lowest Y of every mode, so position cannot be the reason for silence.
  SetW(8, 0x600000);
  Poke<uint32_t>(entry_ + 8, 0);
  RunFrames(sym::Enemy42DMotionA, 8);
  EXPECT_TRUE(shots_.empty());
  Poke<uint32_t>(entry_ + 8, 1);
  SetNoFire(1);
  frame_ = 0;
  RunFrames(sym::Enemy42DMotionC, 8);
  // Under the no-fire word the pool is not even asked, unlike the full pool below, where one
  // request is recorded and refused.
  EXPECT_TRUE(shots_.empty());
  SetNoFire(0);
  pool_full_ = true;
  frame_ = 0;
  RunFrames(sym::Enemy42DMotionC, 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(shots_[0].copied);
  EXPECT_EQ(copies_, 1);
}

// ---------------------------------------------------------------------------
// The formation dart: X +16, Y +20, countdown +88, group slot +136; the
// formation records hold their fire flag at +16.

class FormationDartAttacks : public Batch5AttackTest {
 protected:
  FormationDartAttacks() {
    Poke<uint32_t>(work_ + 12, object_);
    SetW(16, 50 * kPx);
    SetW(20, 70 * kPx);
    SetWord(sym::DifficultyLevel, 40);
  }
  // Records are 20 bytes long, so the flag of slot 3 lies at 3 * 20 + 16 = 76.
  void SetFireFlag(uint32_t slot, uint32_t flag) { Poke<uint32_t>(Addr(sym::SideRecordTable) + 20 * slot + 16, flag); }
};

TEST_F(FormationDartAttacks, TimedModesReloadEvenWhenTheAreaTestFails) {
  for (const CodeSymbol routine : {sym::EscortDroneFireMode2, sym::EscortDroneFireMode1}) {
    shots_.clear();
    SetW(88, 0);
    in_area_ = 0;
    RunFrames(routine, 1);
    // With the level at 40 this is 68 - 10 = 58. The reload comes before the area test, so a shot
    // that fails the test is lost and not postponed.
    EXPECT_EQ(S(88), 68 - 10);  // 68 - (I >> 2)
    EXPECT_TRUE(shots_.empty());
    in_area_ = 1;
    // 58 frames bring the countdown to 0 and the 59th fires, so exactly one shot falls in this
    // run.
    RunFrames(routine, 59);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(shots_[0].kind, 17);
    EXPECT_EQ(shots_[0].speed, -8);
    EXPECT_EQ(shots_[0].angle, Aim(50 * kPx, 70 * kPx));
  }
}

TEST_F(FormationDartAttacks, ModeOneIgnoresTheNoFireWordAndAttachesItsTemplate) {
  SetNoFire(1);
  SetW(88, 0);
  RunFrames(sym::EscortDroneFireMode1, 1);
  ASSERT_EQ(shots_.size(), 1u);
  // Mode 1 writes the template straight into the entry from +36 on and does not call the copy
  // routine. The Shot record therefore keeps its defaults, and the checks below read the entry
  // itself.
  EXPECT_EQ(copies_, 0);
  EXPECT_EQ(Peek<uint8_t>(last_entry_), 2);
  EXPECT_EQ(Peek<int16_t>(last_entry_ + 26), 2);
  EXPECT_EQ(Peek<int16_t>(last_entry_ + 28), -4);
  EXPECT_EQ(Peek<uint32_t>(last_entry_ + 32), 1u);
  EXPECT_EQ(Peek<uint32_t>(last_entry_ + 36), object_);
  EXPECT_EQ(Peek<uint16_t>(last_entry_ + 36 + 6), 0);

  // Mode 2 holds its fire.
  SetW(88, 0);
  RunFrames(sym::EscortDroneFireMode2, 1);
  EXPECT_EQ(shots_.size(), 1u);
}

TEST_F(FormationDartAttacks, ModeOneFullPoolWritesNothing) {
  pool_full_ = true;
  SetW(88, 0);
  RunFrames(sym::EscortDroneFireMode1, 1);
  EXPECT_EQ(shots_.size(), 1u);
  EXPECT_EQ(copies_, 0);
}

TEST_F(FormationDartAttacks, ModeZeroFiresEveryFrameItsFlagIsSet) {
  SetW(136, 3);
  RunFrames(sym::EscortDroneFireMode0, 2);
  EXPECT_TRUE(shots_.empty());
  SetFireFlag(3, 1);
  random_ = 2;
  // Mode 0 has no countdown: three frames with the flag set give three shots.
  RunFrames(sym::EscortDroneFireMode0, 3);
  ASSERT_EQ(shots_.size(), 3u);
  EXPECT_EQ(shots_[0].speed, 2 - 20);
  // Just three draws, so the two frames before the flag was set drew nothing.
  EXPECT_EQ(draws_, (std::vector<uint32_t>{4, 4, 4}));
  SetNoFire(1);
  RunFrames(sym::EscortDroneFireMode0, 1);
  EXPECT_EQ(shots_.size(), 3u);
}

TEST_F(FormationDartAttacks, ModeZeroGroupSlotPastTheTableNeverFires) {
  // Slots 0 to 11 all get their flag, so slot 11 would fire if its record were read; the range
  // check has to stop it.
  for (uint32_t k = 0; k < 12; ++k) SetFireFlag(k, 1);
  for (const int32_t slot : {11, 64, -1}) {
    SetW(136, slot);
    RunFrames(sym::EscortDroneFireMode0, 1);
  }
  EXPECT_TRUE(shots_.empty());
}

// ---------------------------------------------------------------------------
// The snap-aim enemy: X +4, Y +8, angle +16, pre-burst +32/+36, interval
// +40/+44, shots left +48 of +52, burst angle +56, +60, speed +64, enable
// flag +88.

class SnapAimAttacks : public Batch5AttackTest {
 protected:
  SnapAimAttacks() {
    SetW(4, 80 * kPx);
    // 112 pixels, exactly the line from which modes 1 and 2 fire.
    SetW(8, 0x700000);
    SetW(16, 33);
    SetW(32, 0);
    SetW(36, 20);
    SetW(44, 0);
    SetW(52, 1);
    SetW(88, 1);
  }
};

TEST_F(SnapAimAttacks, AimSnapsToSixteenDirections) {
  // Angles go to the nearest multiple of 32 in a circle of 512. 495 + 16 = 511 still belongs to
  // 480, while 496 + 16 = 512 moves up and wraps to 0; likewise 47 gives 32 and 15 gives 0.
  const std::array<std::array<int32_t, 2>, 7> rows{{{508, 0}, {505, 0}, {500, 0}, {496, 0}, {495, 480}, {47, 32}, {15, 0}}};
  for (const auto& [aim, snapped] : rows) {
    params_shots_.clear();
    shots_.clear();
    aim_override_ = aim;
    // With the delay and the shots left at 0, the first of the two frames starts a burst and the
    // second fires its single shot.
    SetW(32, 0);
    SetW(48, 0);
    RunFrames(sym::TurningCruiserFireMode2, 2);
    ASSERT_EQ(params_shots_.size(), 1u) << aim;
    EXPECT_EQ(params_shots_[0].angle, static_cast<uint32_t>(snapped)) << aim;
    SetW(32, 0);
    SetW(48, 0);
    RunFrames(sym::TurningCruiserFireMode1, 2);
    ASSERT_EQ(shots_.size(), 1u) << aim;
    EXPECT_EQ(shots_[0].angle, snapped) << aim;
  }
}

TEST_F(SnapAimAttacks, ModeTwoSingleShotBurstsThroughTheTwoWordRoutine) {
  SetW(32, 1);
  RunFrames(sym::TurningCruiserFireMode2, 1);  // the pre-burst delay counts down
  EXPECT_EQ(S(48), 0);
  EXPECT_EQ(S(32), 0);
  RunFrames(sym::TurningCruiserFireMode2, 1);  // the burst starts
  EXPECT_EQ(S(48), 1);
  EXPECT_EQ(S(64), -16);
  EXPECT_EQ(S(60), 0);
  EXPECT_EQ(S(32), 20);
  RunFrames(sym::TurningCruiserFireMode2, 1);  // and fires on the next frame
  ASSERT_EQ(params_shots_.size(), 1u);
  const ParamsShot& p = params_shots_[0];
  EXPECT_EQ(p.object, object_);
  EXPECT_EQ(p.kind, 48u);
  EXPECT_EQ(p.speed, -16);
  EXPECT_EQ(p.word_18, 5u);
  EXPECT_EQ(p.word_20, 40u);
  EXPECT_EQ(p.flag, 1u);
  EXPECT_EQ(S(48), 0);
  // The burst angle is taken from the enemy's own angle word, 33. Each shot then adds 32 to the
  // word at +60 and 4 to the speed, from -16 to -12.
  EXPECT_EQ(S(56), 33);
  EXPECT_EQ(S(60), 32);
  EXPECT_EQ(S(64), -12);
  EXPECT_TRUE(shots_.empty());
}

TEST_F(SnapAimAttacks, ModeOneMarksItsBulletAfterTheCopyAndCountsUnderNoFire) {
  RunFrames(sym::TurningCruiserFireMode1, 2);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].kind, 48);
  EXPECT_EQ(shots_[0].speed, -16);
  EXPECT_EQ(shots_[0].words[0], 0);  // not yet at the copy
  // The mark is written after the template copy, so it shows in the entry but not in the recorded
  // shot.
  EXPECT_EQ(Peek<int16_t>(last_entry_ + 16), 2);

  SetNoFire(1);
  // Skips the 20-frame delay. The new burst sets the speed back to -16, so finding -12 below
  // proves the step was taken again without a shot.
  SetW(32, 0);
  RunFrames(sym::TurningCruiserFireMode1, 2);
  EXPECT_EQ(shots_.size(), 1u);
  EXPECT_EQ(S(60), 32);  // the after-shot steps still run
  EXPECT_EQ(S(64), -12);
}

TEST_F(SnapAimAttacks, AboveTheLineTheBurstStepIsSpentWithoutFiring) {
  // The line is a signed test: a unit far above the field (Y < 0) is above it.
  for (const int32_t y : {0x700000 - 1, -0x100000}) {
    SetW(8, y);
    for (const CodeSymbol routine : {sym::TurningCruiserFireMode2, sym::TurningCruiserFireMode1}) {
      SetW(32, 0);
      RunFrames(routine, 2);
      EXPECT_EQ(S(48), 0);
      // The speed is still the starting -16 and no aim was taken: above the line the shot is
      // counted off, but the steps after a shot are left out.
      EXPECT_EQ(S(64), -16);
    }
  }
  EXPECT_TRUE(shots_.empty());
  EXPECT_TRUE(params_shots_.empty());
  EXPECT_EQ(aims_, 0);
}

TEST_F(SnapAimAttacks, ModeZeroStartsOnlyOnSixteenthFramesAndFiresStraight) {
  SetW(64, -6);
  SetW(44, 4);
  SetW(32, 5);  // mode 0 does not count the pre-burst delay
  frame_counter_ = 1;
  RunFrames(sym::TurningCruiserFireMode0, 15);  // counters 1 to 15
  EXPECT_EQ(S(48), 0);
  RunFrames(sym::TurningCruiserFireMode0, 1);  // counter 16
  EXPECT_EQ(S(48), 1);
  // The delay goes from its untouched 5 straight to the reload of 20 when the burst starts.
  EXPECT_EQ(S(32), 20);
  RunFrames(sym::TurningCruiserFireMode0, 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].kind, 53);
  EXPECT_EQ(shots_[0].speed, -6);
  EXPECT_EQ(shots_[0].angle, Aim(80 * kPx, 0x700000));
  // Mode 0 uses the speed it finds in the work block and leaves it there, where modes 1 and 2 set
  // and step their own.
  EXPECT_EQ(S(64), -6);
}

// ---------------------------------------------------------------------------
// The locked-burst enemy: X +4, Y +8, pause +56/+60, interval +64/+68,
// shots left +72 of +76, locked aim +80, rising parameter +84.

class LockedBurstAttacks : public Batch5AttackTest {
 protected:
  explicit LockedBurstAttacks(const BuildDescriptor& build = kSelaNormalBuild) : Batch5AttackTest(build) {
    SetW(4, 90 * kPx);
    SetW(8, 0xA00000);
    SetW(56, 0);
    SetW(60, 32);
  }
  // A burst takes one frame to start and fires from the next, then every reload + 1 frames.
  // Burst(4, 4) fires in frames 2, 7, 12 and 17.
  void Burst(int32_t reload, int32_t shots) {
    SetW(68, reload);
    SetW(76, shots);
  }
};

TEST_F(LockedBurstAttacks, ModeOneBurstOfFourLockedOnTheFirstAim) {
  Burst(4, 4);
  int n = 0;
  // Successive aims are 100, 107, 114 and 121, so four shots at 100 prove that the first aim is
  // locked. It replaces the fixture's double, so aims_ does not count here.
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&n](PPCContext& ctx, uint8_t*) { ctx.r3 = 100 + 7 * n++; });
  RunFrames(sym::BurstGunnerFireMode1, 1 + 4 * 5);
  ASSERT_EQ(shots_.size(), 4u);
  // The value is 3 plus the lowest bit of the shots left before each shot: 4, 3, 2, 1 left give 3,
  // 4, 3, 4.
  const int32_t words_18[] = {3, 4, 3, 4};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shots_[i].kind, 61);
    EXPECT_EQ(shots_[i].speed, -4);
    EXPECT_EQ(shots_[i].angle, 100);
    EXPECT_EQ(shots_[i].state, 2);
    EXPECT_EQ(shots_[i].words[1], words_18[i]);
    EXPECT_EQ(shots_[i].words[2], 28);
    EXPECT_EQ(shots_[i].words[5], 2);
    EXPECT_EQ(shots_[i].words[6], -3);
  }
  EXPECT_EQ(n, 4);  // aimed at every shot, only the first aim kept
  EXPECT_EQ(S(72), 0);
}

TEST_F(LockedBurstAttacks, ModeZeroRisingParameterAdvancesUnderNoFire) {
  Burst(8, 2);
  SetW(8, 0x800000);
  // The start takes frame 1 and the first shot frame 2; the second is due in frame 11, just after
  // this run ends.
  RunFrames(sym::BurstGunnerFireMode0, 1 + 9);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, -3);
  EXPECT_EQ(shots_[0].words[1], 4);
  EXPECT_EQ(shots_[0].words[2], 24);
  EXPECT_EQ(shots_[0].words[5], 3);
  EXPECT_EQ(shots_[0].words[6], -4);
  SetNoFire(1);
  RunFrames(sym::BurstGunnerFireMode0, 9);
  EXPECT_EQ(shots_.size(), 1u);
  // The parameter has advanced for both shots, although the second was held by the no-fire word
  // and made no request.
  EXPECT_EQ(S(84), 6);
  EXPECT_EQ(S(72), 0);
}

TEST_F(LockedBurstAttacks, HoldFireStopsThePauseNotARunningBurst) {
  Burst(0, 2);
  SetWord(sym::ShotHoldWordB, 1);
  RunFrames(sym::BurstGunnerFireMode1, 5);
  // With the hold word set the burst does not start, and the pause stays at 0, so it starts on the
  // first frame after release.
  EXPECT_EQ(S(72), 0);
  EXPECT_EQ(S(56), 0);
  SetWord(sym::ShotHoldWordB, 0);
  RunFrames(sym::BurstGunnerFireMode1, 1);
  EXPECT_EQ(S(72), 2);
  SetWord(sym::ShotHoldWordB, 1);
  RunFrames(sym::BurstGunnerFireMode1, 2);
  EXPECT_EQ(shots_.size(), 2u);
}

TEST_F(LockedBurstAttacks, BurstAboveTheLineWaitsAndLocksWhenItComesDown) {
  Burst(0, 2);
  SetW(8, 0xA00000 - 1);
  RunFrames(sym::BurstGunnerFireMode1, 4);
  // The burst starts above the line but its shots are kept, unlike the snap-aim enemy, which
  // spends them there. Both are still left after four frames.
  EXPECT_EQ(S(72), 2);
  EXPECT_EQ(aims_, 0);
  SetW(8, 0xA00000);
  RunFrames(sym::BurstGunnerFireMode1, 1);
  ASSERT_EQ(shots_.size(), 1u);
  // Locked from where the enemy stands when it first fires: (3 * 90 + 160) & 511 = 430.
  EXPECT_EQ(S(80), Aim(90 * kPx, 0xA00000));
  pool_full_ = true;
  RunFrames(sym::BurstGunnerFireMode1, 1);  // a full pool still counts the shot
  EXPECT_EQ(S(72), 0);
  EXPECT_FALSE(shots_[1].copied);
}

// Mode 2 in every library against the base build's with the player-state
// byte set: a burst of four shots 5 frames apart along the first aim, words
// +18 = 4, 5, 4, 5 (4 and the shots left's lowest bit before the
// decrement), +20 = 20, +26 = 4, +28 = -2 at speed -4. The base build fires through its firing routine;
// the common libraries fire inline with the byte clear, never reading it.
class LockedBurstLibraries : public LockedBurstAttacks, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LockedBurstLibraries() : LockedBurstAttacks(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

TEST_P(LockedBurstLibraries, ModeTwoFiresTheSetBytesBurst) {
  // The base build needs the byte set to fire this burst; the others get it clear, to show that
  // they fire the same burst without it.
  Poke<uint8_t>(block_ + kPlayerState, Base() ? 1 : 0);
  std::vector<Shot> fired;  // the base build's shots, as its firing routine got them
  // The base build's shots arrive here and not at the pool. Halfwords +18 and +20 come in
  // registers and +26 and +28 on the stack, and they are put at the same indices the pool double
  // uses, so one loop checks both paths.
  RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant6, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t sp = static_cast<uint32_t>(ctx.r1);
    Shot s{frame_, static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
           static_cast<int32_t>(ctx.r7), static_cast<int32_t>(ctx.r8)};
    s.words = {0, static_cast<int32_t>(ctx.r9), static_cast<int32_t>(ctx.r10), 0, 0, Peek<int32_t>(sp + 84),
               Peek<int32_t>(sp + 92)};
    fired.push_back(s);
  });
  int n = 0;
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&n](PPCContext& ctx, uint8_t*) { ctx.r3 = 100 + 7 * n++; });
  Burst(4, 4);
  RunFrames(sym::BurstGunnerFireMode2, 1 + 4 * 5);
  const std::vector<Shot>& shots = Base() ? fired : shots_;
  ASSERT_EQ(shots.size(), 4u);
  const int32_t words_18[] = {4, 5, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, 2 + 5 * static_cast<int>(i));
    EXPECT_EQ(shots[i].kind, 61);
    EXPECT_EQ(shots[i].x, 90 * kPx);
    EXPECT_EQ(shots[i].speed, -4);
    EXPECT_EQ(shots[i].angle, 100);
    EXPECT_EQ(shots[i].words[1], words_18[i]);
    EXPECT_EQ(shots[i].words[2], 20);
    EXPECT_EQ(shots[i].words[5], 4);
    EXPECT_EQ(shots[i].words[6], -2);
    // The base build's double sees call arguments and not a pool entry, so it has no state byte or
    // owner to compare.
    if (!Base()) {
      EXPECT_EQ(shots[i].state, 2);
      EXPECT_EQ(shots[i].owner, object_);
    }
  }
  EXPECT_EQ(S(72), 0);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, LockedBurstLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The locked-volley enemy: X +4, Y +8, phase +20, pause +56/+60, interval
// +64/+68, shots left +72 of +76, locked aim +80.

class LockedVolleyAttacks : public Batch5AttackTest {
 protected:
  LockedVolleyAttacks() {
    SetW(4, 30 * kPx);
    SetW(8, 40 * kPx);
    // The pause reload; a finished volley waits this long before the next one.
    SetW(60, 16);
  }
};

struct VolleyRow {
  CodeSymbol routine;
  int32_t reload, shots, speed, word_18;
};

TEST_F(LockedVolleyAttacks, VolleysStartInTheFirstFrameOfPhaseOne) {
  const VolleyRow rows[] = {{sym::OpeningTurretFireMode2, 4, 2, -20, 4}, {sym::OpeningTurretFireMode1, 2, 5, -15, 1}};
  for (const VolleyRow& row : rows) {
    shots_.clear();
    frame_ = 0;
    SetW(56, 0);
    SetW(64, 0);
    SetW(68, row.reload);
    SetW(76, row.shots);
    SetW(20, 0);
    // A volley start would load the pause with 16, so a pause still at 0 after three frames shows
    // that none began.
    RunFrames(row.routine, 3);  // outside phase 1 both countdowns stand
    EXPECT_EQ(S(56), 0);
    SetW(20, 1);
    frame_ = 0;
    // One frame for the start, one for the first shot, then reload + 1 for each further shot: 7
    // frames in mode 2 and 2 + 4 * 3 = 14 in mode 1.
    RunFrames(row.routine, 1 + 1 + (row.shots - 1) * (row.reload + 1));
    ASSERT_EQ(static_cast<int32_t>(shots_.size()), row.shots);
    EXPECT_EQ(shots_[0].frame, 2);
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.kind, 17);
      EXPECT_EQ(s.speed, row.speed);
      EXPECT_EQ(s.angle, Aim(30 * kPx, 40 * kPx));
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.words[1], row.word_18);
      EXPECT_EQ(s.words[2], 2);
    }
    EXPECT_EQ(S(72), 0);
    // The run ends on the last shot, and the pause still has its full value, so it does not count
    // down while a volley is running.
    EXPECT_EQ(S(56), 16);
  }
}

TEST_F(LockedVolleyAttacks, NoFireAndFullPoolStillCountTheShots) {
  SetW(20, 1);
  SetW(68, 0);
  SetW(76, 2);
  SetNoFire(1);
  RunFrames(sym::OpeningTurretFireMode2, 3);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(S(72), 0);
  SetNoFire(0);
  pool_full_ = true;
  // Skips the pause left by the first volley, so the second can start at once.
  SetW(56, 0);
  RunFrames(sym::OpeningTurretFireMode1, 3);
  EXPECT_EQ(shots_.size(), 2u);
  EXPECT_EQ(S(72), 0);
}

// ---------------------------------------------------------------------------
// The muzzle-burst enemy: X +12, Y +16, muzzle offset +24, aim +60,
// interval +76/+80, shots left +84, speed +92.

class MuzzleBurstAttacks : public Batch5AttackTest {
 protected:
  MuzzleBurstAttacks() {
    SetW(12, 70 * kPx);
    SetW(16, 90 * kPx);
    SetW(80, 3);
    SetW(84, 3);
  }
};

TEST_F(MuzzleBurstAttacks, ThreeShotsFromTheMuzzleOfEachFrame) {
  const std::array<std::array<int32_t, 2>, 3> rows{{{34, 6}, {44, 0}, {44, 0}}};
  const CodeSymbol routines[] = {sym::TrailHopperFireMode2, sym::TrailHopperFireMode1, sym::TrailHopperFireMode0};
  for (size_t m = 0; m < 3; ++m) {
    shots_.clear();
    frame_ = 0;
    SetW(76, 0);
    SetW(84, 3);
    SetW(92, rows[m][1]);
    for (int f = 0; f < 16; ++f) {
      // The offset is added to Y, and f is frame - 1, so a shot in frame 5 must leave 4 pixels
      // below the enemy. A muzzle position kept from an earlier frame would fail.
      SetW(24, f * kPx);  // the muzzle moves every frame
      RunFrames(routines[m], 1);
    }
    ASSERT_EQ(shots_.size(), 3u);
    // A reload of 3 gives a shot every 4 frames. Frame 13 would be the next, but all three shots
    // are spent by then.
    EXPECT_EQ(ShotFrames(), (std::vector<int>{1, 5, 9}));
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.kind, rows[m][0]);
      EXPECT_EQ(s.speed, rows[m][1]);
      EXPECT_EQ(s.x, 70 * kPx);
      EXPECT_EQ(s.y, 90 * kPx + (s.frame - 1) * kPx);
      // The aim is taken from the muzzle point, not from the enemy's own position.
      EXPECT_EQ(s.angle, Aim(70 * kPx, s.y));
      EXPECT_EQ(s.state, 1);
    }
    EXPECT_EQ(S(84), 0);
  }
}

TEST_F(MuzzleBurstAttacks, FailedTestsStillCountAndRefreshTheAim) {
  SetW(76, 0);
  far_ = 0;
  RunFrames(sym::TrailHopperFireMode1, 1);
  EXPECT_EQ(S(84), 2);
  // The aim is stored even though the area test stopped the shot: (3 * 70 + 90) & 511 = 300.
  EXPECT_EQ(S(60), Aim(70 * kPx, 90 * kPx));
  far_ = 1;
  SetNoFire(1);
  // Clears the interval so that the next single frame is a firing frame; each case below then uses
  // up one of the three shots.
  SetW(76, 0);
  RunFrames(sym::TrailHopperFireMode0, 1);
  EXPECT_EQ(S(84), 1);
  EXPECT_TRUE(shots_.empty());
  SetNoFire(0);
  pool_full_ = true;
  SetW(76, 0);
  RunFrames(sym::TrailHopperFireMode2, 1);
  EXPECT_EQ(S(84), 0);
  EXPECT_EQ(copies_, 1);
  SetW(76, 0);
  RunFrames(sym::TrailHopperFireMode2, 3);  // idle
  // The one request is the refused one from the full pool. With no shots left, an expired interval
  // asks for nothing more.
  EXPECT_EQ(shots_.size(), 1u);
}

}  // namespace
}  // namespace orvane::module
