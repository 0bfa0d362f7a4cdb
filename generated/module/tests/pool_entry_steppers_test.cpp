// The two routines that step a bullet's slow-down words in the first
// character's normal module, run together as the frame runs them: the
// pool's frame step calls the bullet's kind step, whose timed motion slows
// and recovers the bullet, then runs its own speed model. A bullet with
// timed motion is slowed by the timed motion alone, one without it by the
// pool alone: never twice in one frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <utility>

#include "generated/module/tests/common_bullet_pool_fixture.h"

namespace orvane::module {
namespace pool_entry_steppers_test {

// The fixture's sine table holds 1000 i + 7 at i; both bullets fly at
// angle 0.
constexpr int32_t kSine = 7, kCosine = 128007;

// The pool in mode 1, with a kind step that runs the timed motion before it
// moves its bullet, as the timed kinds do.
class PoolEntrySteppersTest : public CommonBulletPoolTest {
 protected:
  PoolEntrySteppersTest() {
    Reset(1);
    const uint32_t timed_step = NewRoutine([this](PPCContext& c, uint8_t*) {
      const gp<LiveBullet> b(static_cast<uint32_t>(c.r3));
      GuestContext g = Guest();
      g.Call(sym::AdvanceTimedMotion, b.address());
      b->x = b->x.get() + b->vx.get();
      b->y = b->y.get() + b->vy.get();
      c.r3 = 1;
    });
    Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kKind + 4, timed_step);
  }
  // A running bullet at speed 40 slowed for three frames; with timed
  // motion its speed grows by 5 every second frame.
  gp<LiveBullet> Slowed(uint16_t timed) {
    const gp<LiveBullet> b = Running();
    b->timed_motion = timed;
    b->speed = 40;
    b->angle = 0;
    b->speed_step = 5;
    b->step_counter = 2;
    b->step_reload = 2;
    b->speed_limit = 0;
    b->slow_countdown = 3;
    b->speed_percent = 100;
    b->vx = 0;
    b->vy = 0;
    b->bounded = 0;  // kept on however far it flies
    return b;
  }
};

struct FrameRow {
  int32_t slow, percent;
  int16_t speed;
  int32_t factor;  // the velocity is the sine and cosine times this
};

TEST_F(PoolEntrySteppersTest, EachBulletIsSlowedByOneStepperFrameAfterFrame) {
  const gp<LiveBullet> timed = Slowed(1);
  const gp<LiveBullet> plain = Slowed(0);
  // The timed motion: 15 off a frame while slowed, the velocity kept; then
  // 2 back a frame, aimed one step faster than the percentage gives.
  const FrameRow timed_rows[] = {
      {2, 85, 40, 0},
      {1, 70, 45, 45 * 85 / 100 + 1},  // the speed step is aimed at the old percentage
      {0, 55, 45, 45 * 85 / 100 + 1},
      {0, 57, 50, 50 * 57 / 100 + 1},
      {0, 59, 50, 50 * 59 / 100 + 1},
      {0, 61, 55, 55 * 61 / 100 + 1},
  };
  // The pool's model in mode 1: 15 off a frame down to 25, aimed each frame
  // at the percentage itself; the speed stays.
  const FrameRow plain_rows[] = {
      {2, 85, 40, 40 * 85 / 100}, {1, 70, 40, 40 * 70 / 100}, {0, 55, 40, 40 * 55 / 100},
      {0, 57, 40, 40 * 57 / 100}, {0, 59, 40, 40 * 59 / 100}, {0, 61, 40, 40 * 61 / 100},
  };
  for (size_t frame = 0; frame < std::size(timed_rows); ++frame) {
    SCOPED_TRACE(frame + 1);
    Frame();
    ASSERT_EQ(Active().size(), 2u);
    for (const auto& [b, row] : {std::pair{timed, timed_rows[frame]}, std::pair{plain, plain_rows[frame]}}) {
      SCOPED_TRACE(b->timed_motion.get() != 0 ? "timed" : "plain");
      EXPECT_EQ(b->slow_countdown.get(), row.slow);
      EXPECT_EQ(b->speed_percent.get(), row.percent);
      EXPECT_EQ(b->speed.get(), row.speed);
      EXPECT_EQ(b->vx.get(), kSine * row.factor);
      EXPECT_EQ(b->vy.get(), kCosine * row.factor);
    }
  }
}

}  // namespace pool_entry_steppers_test
}  // namespace orvane::module
