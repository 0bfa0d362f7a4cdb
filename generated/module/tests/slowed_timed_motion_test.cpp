// The longer bullet record's timed motion: the speed change of every
// library, then the slow-down and the recovery to full speed, whose
// velocity is always one step faster than the percentage gives; and the
// libraries that keep the plain timed motion.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace slowed_timed_motion_test {

// The fixture's sine table holds 1000 i + 7 at i; the bullet flies at angle
// 3 (given as 515: only the low 9 bits count).
constexpr int32_t kSine = 3007;
constexpr int32_t kCosine = 131007;
constexpr int32_t kUnaimed = 0x7777;

class SlowedTimedMotionTest : public BulletKindsBTest {
 protected:
  explicit SlowedTimedMotionTest(const BuildDescriptor& build = kSelaNormalBuild) : BulletKindsBTest(build) {
    bullet_->timed_motion = 1;
    bullet_->speed = 40;
    bullet_->speed_step = 0;
    bullet_->step_counter = 10;
    bullet_->step_reload = 10;
    bullet_->speed_limit = 0;
    bullet_->angle = 512 + 3;
    bullet_->speed_percent = 100;
    bullet_->slow_countdown = 0;
    bullet_->vx = kUnaimed;
    bullet_->vy = kUnaimed;
  }
  void Step() { Call(sym::AdvanceTimedMotion, bullet_.address()); }
  void ExpectAimedAt(int32_t factor) {
    EXPECT_EQ(bullet_->vx.get(), static_cast<int32_t>(static_cast<uint32_t>(kSine) * static_cast<uint32_t>(factor)));
    EXPECT_EQ(bullet_->vy.get(), static_cast<int32_t>(static_cast<uint32_t>(kCosine) * static_cast<uint32_t>(factor)));
  }
  void ExpectUnaimed() {
    EXPECT_EQ(bullet_->vx.get(), kUnaimed);
    EXPECT_EQ(bullet_->vy.get(), kUnaimed);
  }
};

TEST_F(SlowedTimedMotionTest, OneCallSlowsRecoversAndAimsByTheRow) {
  struct Row {
    const char* what;
    uint16_t on;
    int32_t slow, percent, counter, step;
    int16_t speed;
    int32_t slow_after, percent_after, counter_after;
    int16_t speed_after;
    int32_t factor;  // the velocity's factor, 0: the velocity is left alone
  };
  for (const Row& row : std::vector<Row>{
           {"off: untouched even while slowed", 0, 5, 100, 10, 0, 40, 5, 100, 10, 40, 0},
           {"full speed, countdown running: only counted", 1, 0, 100, 10, 0, 40, 0, 100, 9, 40, 0},
           {"countdown runs out: one step faster than the speed", 1, 0, 100, 1, 5, 40, 0, 100, 10, 45, 46},
           {"speed 0 still drifts along the angle", 1, 0, 100, 1, 0, 0, 0, 100, 10, 0, 1},
           {"slowed from full: 15 off, velocity kept", 1, 1, 100, 10, 0, 40, 0, 85, 9, 40, 0},
           {"slowed near the floor: held at 15", 1, 5, 16, 10, 0, 40, 4, 15, 9, 40, 0},
           {"a negative slow count slows once and ends", 1, -3, 50, 10, 0, 40, 0, 35, 9, 40, 0},
           {"slowed as the countdown runs out: aimed at the old percentage", 1, 3, 60, 1, 0, 40, 2, 45, 10, 40, 25},
           {"recovering from below: 2 more, aimed", 1, 0, 85, 10, 0, 40, 0, 87, 9, 40, 35},
           {"99 recovers in one call", 1, 0, 99, 10, 0, 40, 0, 100, 9, 40, 41},
           {"101 recovers in one call", 1, 0, 101, 10, 0, 40, 0, 100, 9, 40, 41},
           {"recovering as the countdown runs out: the new speed and percentage", 1, 0, 80, 1, 10, 40, 0, 82, 10, 50,
            42},
           {"a negative speed's share truncates toward zero", 1, 0, 87, 10, 0, -40, 0, 89, 9, -40, -34},
       }) {
    SCOPED_TRACE(row.what);
    bullet_->timed_motion = row.on;
    bullet_->slow_countdown = row.slow;
    bullet_->speed_percent = row.percent;
    bullet_->step_counter = row.counter;
    bullet_->speed_step = row.step;
    bullet_->speed = row.speed;
    bullet_->vx = kUnaimed;
    bullet_->vy = kUnaimed;

    Step();
    EXPECT_EQ(bullet_->slow_countdown.get(), row.slow_after);
    EXPECT_EQ(bullet_->speed_percent.get(), row.percent_after);
    EXPECT_EQ(bullet_->step_counter.get(), row.counter_after);
    EXPECT_EQ(bullet_->speed.get(), row.speed_after);
    if (row.factor == 0) {
      ExpectUnaimed();
    } else {
      ExpectAimedAt(row.factor);
    }
  }
}

// A slow-down of one frame from full speed: the percentage drops to 85 with
// the velocity kept, then climbs back 2 a frame with the velocity following.
TEST_F(SlowedTimedMotionTest, OneFrameOfSlowDownThenTheClimbBack) {
  bullet_->slow_countdown = 1;
  Step();
  EXPECT_EQ(bullet_->speed_percent.get(), 85);
  EXPECT_EQ(bullet_->slow_countdown.get(), 0);
  ExpectUnaimed();
  Step();
  EXPECT_EQ(bullet_->speed_percent.get(), 87);
  ExpectAimedAt(40 * 87 / 100 + 1);
}

TEST_F(SlowedTimedMotionTest, AHastenedBulletTakesTwentyFiveFramesBackToFullSpeed) {
  bullet_->speed_percent = 150;
  int frames = 0;
  while (bullet_->speed_percent.get() != 100 && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 25);
  ExpectAimedAt(41);
  // At full speed the velocity is no longer touched.
  bullet_->vx = kUnaimed;
  bullet_->vy = kUnaimed;
  Step();
  ExpectUnaimed();
}

// --- Libraries -------------------------------------------------------------------

class SlowedTimedMotionBuildTest : public SlowedTimedMotionTest,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlowedTimedMotionBuildTest() : SlowedTimedMotionTest(*GetParam()) {}
};

// Only the library with the longer record slows its bullets; the others
// aim at the plain speed as the countdown runs out and leave the record's
// later words alone.
TEST_P(SlowedTimedMotionBuildTest, OnlyTheLongerRecordSlowsDown) {
  const bool slows = GetParam() == &kSelaNormalBuild;
  bullet_->slow_countdown = 3;
  bullet_->speed_percent = 60;
  bullet_->step_counter = 1;
  Step();
  EXPECT_EQ(bullet_->step_counter.get(), 10);
  EXPECT_EQ(bullet_->slow_countdown.get(), slows ? 2 : 3);
  EXPECT_EQ(bullet_->speed_percent.get(), slows ? 45 : 60);
  ExpectAimedAt(slows ? 40 * 60 / 100 + 1 : 40);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SlowedTimedMotionBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace slowed_timed_motion_test
}  // namespace orvane::module
