// The tri-gun enemy's common attack routines: the timelines of the three
// game modes from their set-up values, the side pairs and centre shots
// they take (kind, place, speed, angle and words), the turn steps, the
// height gate, the no-fire word and a full pool, and a row per library.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/common_batch4_5_fixture.h"

namespace orvane::module::tri_gun_common_motions_tests {
namespace {

constexpr int32_t kPx = 0x10000;
// Work area words.
constexpr uint32_t kX = 4, kY = 8, kSidePause = 100, kSidePauseReload = 104, kSideShotReload = 112,
                   kSideLeft = 116, kSidePerBurst = 120, kCounter = 128, kAngles = 132, kSideSpeed = 140,
                   kCentreSpeed = 144, kCentreWord = 148, kCentreAngle = 152, kCentrePause = 156,
                   kCentrePauseReload = 160, kCentreShotReload = 168, kCentreLeft = 172, kCentrePerBurst = 176;

const CodeSymbol kMotions[3] = {sym::Enemy41EMotionA, sym::Enemy41EMotionB, sym::Enemy41EMotionC};

class TriGunCommonMotions : public CommonBatch45Test {
 protected:
  explicit TriGunCommonMotions(const BuildDescriptor& build = kSelaNormalBuild) : CommonBatch45Test(build) {
    Log(sym::FireEnemyBullet, 9);
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& c, uint8_t*) {
      turns_.push_back(static_cast<uint32_t>(c.r5));
      c.r3 = c.r3 + 1;  // one unit past the aim, so that the turned angle shows
    });
    SetMode(0, false);  // the player-state byte is never read
  }

  // The init's values for `mode` (3: all left 0), at (100, y) pixels.
  void SetUp(uint32_t mode, int32_t y = 112 * kPx) {
    SetWorkInt(kX, 100 * kPx);
    SetWorkInt(kY, y);
    if (mode > 2) return;
    const int32_t shot_reload[3] = {3, 4, 4}, centre_reload[3] = {6, 2, 2}, centre_burst[3] = {2, 6, 8};
    SetWorkInt(kSidePause, 48);
    SetWorkInt(kSidePauseReload, 96);
    SetWorkInt(kSideShotReload, shot_reload[mode]);
    SetWorkInt(kSidePerBurst, 4);
    SetWorkInt(kCentrePause, 72);
    SetWorkInt(kCentrePauseReload, 96);
    SetWorkInt(kCentreShotReload, centre_reload[mode]);
    SetWorkInt(kCentrePerBurst, centre_burst[mode]);
  }
  std::vector<uint32_t> turns_;
};

// The side pairs and centre shots of each mode's first cycle.
TEST_F(TriGunCommonMotions, FiresEachModesPairsAndCentreShots) {
  struct Row {
    uint32_t mode;
    uint32_t side_kind;
    int32_t side_speed;
    std::vector<uint16_t> side_words;  // +18, +20, then +22, +24 where set
    uint32_t turn;
    std::vector<uint32_t> side_frames;  // of the first burst's pairs
    uint32_t first_centre;
  };
  const Row rows[] = {
      {0, 38, 4, {1, 16}, 4, {50, 54, 58, 62}, 85},
      {1, 25, 2, {3, 40}, 2, {50, 55, 60, 65}, 74},
      {2, 25, 2, {3, 8, 3, 40}, 2, {50, 55, 60, 65}, 74},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    taken_.clear();
    log_.clear();
    turns_.clear();
    frame_ = 0;
    ClearWork();
    SetUp(row.mode);
    Run(kMotions[row.mode], 70);

    std::vector<uint32_t> pair_frames;
    for (const Taken& t : taken_) {
      if (t.kind == row.side_kind && (pair_frames.empty() || pair_frames.back() != t.frame)) {
        pair_frames.push_back(t.frame);
      }
    }
    EXPECT_EQ(pair_frames, row.side_frames);
    const std::vector<Taken> pair = TakenIn(row.side_frames[0]);
    ASSERT_EQ(pair.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const Taken& t = pair[k];
      EXPECT_EQ(t.x, (k == 0 ? 82 : 118) * kPx);
      EXPECT_EQ(t.y, 94 * kPx);
      EXPECT_EQ(t.parameter, row.side_speed);
      EXPECT_EQ(t.angle, aim_ + 1);  // turned from the burst's exact aim
      EXPECT_EQ(State(t), 2);
      EXPECT_EQ(Half(t, 18), row.side_words[0]);
      EXPECT_EQ(Half(t, 20), row.side_words[1]);
      EXPECT_EQ(Half(t, 22), row.side_words.size() > 2 ? row.side_words[2] : 0);
      EXPECT_EQ(Half(t, 24), row.side_words.size() > 2 ? row.side_words[3] : 0);
      EXPECT_EQ(t.copied, t.entry + 1);
      EXPECT_EQ(t.owner, object_);
      EXPECT_EQ(t.stray, 0u);
    }
    EXPECT_EQ(turns_.front(), row.turn);
    EXPECT_EQ(WorkInt(kSideLeft), 0);

    Run(kMotions[row.mode], row.first_centre - 70);
    if (row.mode == 0) {
      const std::vector<Taken> centre = TakenIn(row.first_centre);
      ASSERT_EQ(centre.size(), 1u);
      EXPECT_EQ(centre[0].kind, 18u);
      EXPECT_EQ(centre[0].x, 100 * kPx);
      EXPECT_EQ(centre[0].y, 96 * kPx);
      EXPECT_EQ(centre[0].parameter, 6);
      EXPECT_EQ(centre[0].angle, aim_);  // taken anew, not turned
      EXPECT_EQ(Half(centre[0], 18), 5);
      EXPECT_EQ(Half(centre[0], 20), 4);
      EXPECT_EQ(WorkInt(kCentreSpeed), 8);
      EXPECT_EQ(WorkInt(kCounter), 61);
      EXPECT_EQ(Count(sym::FireEnemyBullet), 0u);
    } else {
      const std::vector<std::vector<uint32_t>> fired = Logged(sym::FireEnemyBullet);
      ASSERT_EQ(fired.size(), 1u);
      const uint32_t words[2][2] = {{7, 22}, {11, 16}};
      EXPECT_EQ(fired[0], (std::vector<uint32_t>{object_, 18, U(100 * kPx), U(96 * kPx), 9, aim_ + 1,
                                                 words[row.mode - 1][0], words[row.mode - 1][1], 0xFFFFFFFF}));
      EXPECT_EQ(WorkInt(kCentreLeft), (row.mode == 1 ? 6 : 8) - 1);
    }
  }
}

// Mode 0's centre burst starts only with the side guns; its speed rises by
// 2 a shot. Modes 1 and 2 fire whole centre bursts on their own cycle.
TEST_F(TriGunCommonMotions, RunsTheCentreBurstsOnEachModesCycle) {
  SetUp(0);
  Run(sym::Enemy41EMotionA, 100);
  std::vector<int32_t> speeds;
  for (const Taken& t : taken_) {
    if (t.kind == 18) speeds.push_back(t.parameter);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{6, 8}));
  EXPECT_EQ(WorkInt(kCentreLeft), 0);

  ClearWork();
  log_.clear();
  SetUp(1);
  Run(sym::Enemy41EMotionB, 100);
  EXPECT_EQ(Count(sym::FireEnemyBullet), 6u);  // frames 74, 77, ..., 89
}

// The unit waits until it is 112 pixels down the field (to the unit), its
// counters standing meanwhile; the fourth character's libraries have no
// such wait.
TEST_F(TriGunCommonMotions, WaitsAboveTheFiringHeight) {
  SetUp(1, 112 * kPx - 1);
  Run(sym::Enemy41EMotionB, 100);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(WorkInt(kSidePause), 48);
  SetWorkInt(kY, 112 * kPx);
  Run(sym::Enemy41EMotionB, 1);
  EXPECT_EQ(WorkInt(kSidePause), 47);
}

// With the no-fire word set no bullet is taken, but the counters, angles
// and mode 0's rising speed go on; a full pool skips only the words.
TEST_F(TriGunCommonMotions, HoldsBulletsButNotTheCycle) {
  SetWord(sym::NoFireTimer, 1);
  SetUp(0);
  Run(sym::Enemy41EMotionA, 100);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(Count(sym::CopyBulletTemplate), 0u);
  EXPECT_EQ(WorkInt(kSideLeft), 0);
  EXPECT_EQ(WorkInt(kCentreSpeed), 10);
  EXPECT_EQ(WorkWord(kAngles), aim_ + 1);
  EXPECT_EQ(WorkWord(kCentreAngle), aim_);

  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  ClearWork();
  SetUp(2);
  Run(sym::Enemy41EMotionC, 60);
  ASSERT_EQ(taken_.size(), 6u);  // the pairs of frames 50, 55 and 60
  for (const Taken& t : taken_) {
    EXPECT_EQ(t.entry, 0u);
    EXPECT_EQ(t.copied, 1u);  // the template call with 0
  }
}

// A unit set up in mode 3 or more has every field 0 and never fires.
TEST_F(TriGunCommonMotions, NeverFiresWithTheFieldsOfModeThree) {
  SetUp(3);
  Run(sym::Enemy41EMotionA, 300);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(Count(sym::FireEnemyBullet), 0u);
}

class TriGunCommonMotionsByLibrary : public TriGunCommonMotions,
                                     public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TriGunCommonMotionsByLibrary() : TriGunCommonMotions(*GetParam()) {}
};

// Each library's form: the first character's base library registers its
// own routines; the third character's give mode 2's side shots +20 = 1 and
// other centre words; the fourth character's fire at any height.
TEST_P(TriGunCommonMotionsByLibrary, FiresItsLibrarysForm) {
  struct Row {
    const BuildDescriptor* build;
    bool common;
    uint16_t side_20;
    uint32_t centre[2][2];
    bool at_any_height;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, false, 0, {}, false},
      {&kSelaNormalBuild, true, 8, {{7, 22}, {11, 16}}, false},
      {&kTamoRuzareraBuild, true, 8, {{7, 22}, {11, 16}}, false},
      {&kTamoNormalBuild, true, 8, {{7, 22}, {11, 16}}, false},
      {&kAmbrelRuzareraBuild, true, 1, {{3, 8}, {7, 24}}, false},
      {&kAmbrelNormalBuild, true, 1, {{3, 8}, {7, 24}}, false},
      {&kVostikRuzareraBuild, true, 8, {{7, 22}, {11, 16}}, true},
      {&kVostikNormalBuild, true, 8, {{7, 22}, {11, 16}}, true},
  };
  const Row& row = LibraryRow(rows, GetParam());
  if (!row.common) {
    // The base build's routines fire through its firing family.
    SetUp(1);
    Run(sym::Enemy41EMotionB, 80);
    EXPECT_TRUE(taken_.empty());
    EXPECT_FALSE(Logged(sym::FireEnemyBullet).empty());
    return;
  }
  for (uint32_t mode = 1; mode <= 2; ++mode) {
    SCOPED_TRACE(mode);
    taken_.clear();
    log_.clear();
    ClearWork();
    SetUp(mode);
    Run(kMotions[mode], 80);
    ASSERT_FALSE(taken_.empty());
    if (mode == 2) {
      EXPECT_EQ(Half(taken_[0], 20), row.side_20);
    }
    const std::vector<std::vector<uint32_t>> fired = Logged(sym::FireEnemyBullet);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired[0][6], row.centre[mode - 1][0]);
    EXPECT_EQ(fired[0][7], row.centre[mode - 1][1]);
  }

  taken_.clear();
  ClearWork();
  SetUp(1, 0);
  Run(sym::Enemy41EMotionB, 60);
  EXPECT_EQ(!taken_.empty(), row.at_any_height);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TriGunCommonMotionsByLibrary, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::tri_gun_common_motions_tests
