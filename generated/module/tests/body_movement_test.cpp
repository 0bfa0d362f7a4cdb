/*
 * Runs the body's main task routines one frame at a time and checks the task block, the record and
 * the body. The starters for travel, wander and rise take the block, fill it and put their phase
 * into the record; the phase then works from the block, steers the body and lays it out. A test
 * either runs the starter first or writes the block by hand. The doubles record the kill and the
 * restart without carrying them out, so the record keeps what the routine under test left there.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/body_fixture.h"

namespace orvane::module {
namespace {

// The phases' block words.
enum : uint32_t {
  // Byte offsets of 32-bit words in the block. What the state means depends on the phase: travel
  // slows down in state 1, the rise climbs in state 2.
  kState = 0,
  kCountdown = 4,
  kHomeX = 8,
  kHomeY = 12,
  kTargetX = 16,
  kTargetY = 20,
  // When the countdown is at 0 it is set again from the reload word and the speed changes by the
  // step.
  kRampCountdown = 24,
  kRampReload = 28,
  kRampStep = 32,
  // Travel starts to slow once the distance left is below this: 40 pixels left against 50 does,
  // 100 does not.
  kHalfDistance = 36,
};

// The owner's manager and its main task record, with doubles at the task
// memory (which hands out one block, or fails when told to), the main
// task's restart and its kill. The turret phase is off, so that the layout
// draws nothing and the phases' own draws are the seed's only steps.
class BodyMovementTest : public BodyTest {
 protected:
  BodyMovementTest() {
    Pause(true);
    Part(kBodyTurretPhase).anim_state = 1;
    manager_ = Alloc(sizeof(TaskManager));
    owner_->task_manager = manager_;
    record_ = manager_ + offsetof(TaskManager, main);
    block_ = Alloc(64);
    for (uint32_t n = 0; n < 16; ++n) {
      // Entry n holds 10 + n and 100 + n, so a value read back tells which entry it came from.
      Poke<uint32_t>(Addr(sym::BodyTravelTable) + 8 * n, 10 + n);
      Poke<uint32_t>(Addr(sym::BodyTravelTable) + 8 * n + 4, 100 + n);
    }
    RegisterRoutine(ThisImage(), sym::AllocTaskMemoryUnits, [this](PPCContext& ctx, uint8_t*) {
      const gp<TaskMemoryDescriptor> d(static_cast<uint32_t>(ctx.r3));
      if (memory_fails_) {
        ctx.r3 = 0;
        return;
      }
      // A descriptor that already holds a block keeps it, so a phase that asks again on its next
      // frame finds its state.
      if (d->count.get() == 0) {
        d->address = block_;
        d->count = 1;
      }
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::KillMainTask);
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      restart_word_ = Peek<uint32_t>(static_cast<uint32_t>(ctx.r5));
    });
  }

  MainTaskRecord& Record() { return *gp<MainTaskRecord>(record_); }
  int32_t M(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  void SetM(uint32_t offset, int32_t value) { Poke<int32_t>(block_ + offset, value); }
  // A block the starter took before.
  void HoldBlock() {
    Record().memory.address = block_;
    Record().memory.count = 1;
  }
  void SetParameters(int32_t w0, int32_t w1 = 0, int32_t w2 = 0) {
    const uint32_t p = record_ + offsetof(MainTaskRecord, parameters);
    Poke<int32_t>(p, w0);
    Poke<int32_t>(p + 4, w1);
    Poke<int32_t>(p + 8, w2);
  }
  uint32_t Run(CodeSymbol routine) {
    return Call<uint32_t>(routine, owner_.address(), manager_, record_, record_ + offsetof(MainTaskRecord, parameters));
  }

  uint32_t manager_ = 0, record_ = 0, block_ = 0;
  bool memory_fails_ = false;
  uint32_t restart_word_ = 0;
};

TEST_F(BodyMovementTest, TravelStartRampsFromItsClampedTableEntryAndHeadsForTheStagePoint) {
  struct Row {
    int32_t index, entry, speed, expect_speed;
  };
  // The index is clamped to the 16 entries: -3 reads entry 0 and 20 reads entry 15. A standing
  // body gets speed 1, a moving one keeps its speed.
  for (const Row row : {Row{4, 4, 0, 1}, Row{-3, 0, 5, 5}, Row{20, 15, 0, 1}}) {
    SCOPED_TRACE(row.index);
    BodyWork& w = W();
    w.x = 60 * kPixel;
    w.y = 50 * kPixel;
    w.speed = row.speed;
    Record().routine = 0;
    Record().memory.count = 0;
    SetM(kState, 9);
    SetParameters(row.index, 140 * kPixel, 50 * kPixel);
    direction_ = 77;

    EXPECT_EQ(Run(sym::BodyTravelStart), 1u);

    EXPECT_EQ(M(kState), 0);
    EXPECT_EQ(M(kRampCountdown), 10 + row.entry);
    EXPECT_EQ(M(kRampReload), 10 + row.entry);
    EXPECT_EQ(M(kRampStep), 100 + row.entry);
    EXPECT_EQ(M(kTargetX), 140 * kPixel);
    EXPECT_EQ(M(kTargetY), 50 * kPixel);
    // The target is a stage x: 40 pixels off on the screen.
    EXPECT_EQ(M(kHalfDistance), 20 * kPixel);
    // The starter takes the direction at once, while the phase turns toward it by 4 a frame.
    EXPECT_EQ(w.heading.get(), 77);
    EXPECT_EQ(w.speed.get(), row.expect_speed);
    EXPECT_EQ(Record().routine.get(), Addr(sym::BodyTravelPhase));
    // A starter does not lay the body out.
    EXPECT_EQ(w.x.get(), 60 * kPixel);
    EXPECT_EQ(w.trail[0][0].get(), 0);
  }
}

// One travel frame of a body at (60, 50) heading along +y at speed 1 (the
// move shifts it by 1/16 pixel), the target `distance` pixels along +x on
// the screen.
struct TravelRow {
  const char* name;
  int32_t state, distance, half_distance, ramp_countdown, speed;
  uint32_t initial;  // 1: the record was started with BodyWanderStart
  int32_t expect_state, expect_countdown, expect_speed, expect_heading;
  bool restarts;
};

class TravelPhaseTest : public BodyMovementTest, public ::testing::WithParamInterface<TravelRow> {};

TEST_P(TravelPhaseTest, Steps) {
  const TravelRow& row = GetParam();
  BodyWork& w = W();
  w.x = 60 * kPixel;
  w.y = 50 * kPixel;
  w.heading = 0;
  w.speed = row.speed;
  HoldBlock();
  Record().initial = row.initial != 0 ? Addr(sym::BodyWanderStart) : Addr(sym::BodyTravelStart);
  SetM(kState, row.state);
  // The distance is meant on the screen, so the layer offset is added here to make the target a
  // stage x.
  SetM(kTargetX, (60 + row.distance) * kPixel + kLayerOffset);
  SetM(kTargetY, 50 * kPixel);
  SetM(kHalfDistance, row.half_distance * kPixel);
  SetM(kRampCountdown, row.ramp_countdown);
  SetM(kRampReload, 6);
  SetM(kRampStep, 2);
  direction_ = 128;

  EXPECT_EQ(Run(sym::BodyTravelPhase), 1u);

  // The move uses the speed and heading from before this frame's ramp and turn: a body that goes
  // from speed 1 to 3 still moves by 4096.
  EXPECT_EQ(w.trail[0][1].get(), 50 * kPixel + row.speed * 4096);  // laid out after the move
  EXPECT_EQ(M(kState), row.expect_state);
  EXPECT_EQ(M(kRampCountdown), row.expect_countdown);
  EXPECT_EQ(w.speed.get(), row.expect_speed);
  EXPECT_EQ(w.heading.get(), row.expect_heading);
  EXPECT_EQ(CallsTo(Addr(sym::InitMainTaskRecord)), row.restarts ? 1u : 0u);
  if (row.restarts) {
    // The wander's starter takes its first parameter as the speed, so the body goes on at 4.
    EXPECT_EQ(restart_word_, 4u);
  }
}

// With 7 pixels left the ramp still acts before the slowing: the countdown goes from 0 to its
// reload of 6 and the speed from 3 to 5, then the slowing counts down once, to 5. With 40 left
// against a half of 50 only the slowing counts, from 3 to 2. On arrival both count, from 3 to 1,
// and the speed ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, TravelPhaseTest,
    ::testing::Values(TravelRow{"SpeedsUpWhileFar", 0, 100, 50, 0, 1, 0, 0, 6, 3, 4, false},
                      TravelRow{"CountsDownWhileFar", 0, 100, 50, 3, 1, 0, 0, 2, 1, 4, false},
                      // Half the distance covered: slowing starts in the same frame.
                      TravelRow{"SlowsFromHalfTheDistance", 0, 40, 50, 3, 3, 0, 1, 2, 3, 4, false},
                      TravelRow{"SlowsWithin8Pixels", 0, 7, 2, 0, 3, 0, 1, 5, 5, 4, false},
                      // Slowing down the heading stays.
                      TravelRow{"SlowingKeepsTheHeading", 1, 100, 0, 0, 3, 0, 1, 6, 1, 0, false},
                      TravelRow{"SpeedUsedUpStartsTheWander", 1, 100, 0, 0, 2, 0, 1, 6, 0, 0, true},
                      // Closer than 4 pixels the travel ends in its first frame.
                      TravelRow{"ArrivalStartsTheWander", 0, 3, 1, 3, 1, 0, 1, 1, 0, 4, true},
                      TravelRow{"AnArrivalStartedWithTheWanderOnlyStops", 0, 3, 1, 3, 1, 1, 1, 1, 0, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyMovementTest, WanderStartPicksAPointAroundTheBody) {
  BodyWork& w = W();
  w.x = 60 * kPixel;
  w.y = 50 * kPixel;
  SetParameters(4);

  EXPECT_EQ(Run(sym::BodyWanderStart), 1u);

  uint32_t seed = kSeed;
  // The draw for x comes first. Draws are not negative, so the offsets run from -24 to 24 pixels
  // in x and from -12 to 12 in y.
  const int32_t r1 = NextDraw(seed), r2 = NextDraw(seed);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(M(kHomeX), 60 * kPixel);
  EXPECT_EQ(M(kHomeY), 50 * kPixel);
  EXPECT_EQ(M(kTargetX), 60 * kPixel + (r1 % 49 - 24) * kPixel);
  EXPECT_EQ(M(kTargetY), 50 * kPixel + (r2 % 25 - 12) * kPixel);
  EXPECT_EQ(w.speed.get(), 4);
  EXPECT_EQ(Record().routine.get(), Addr(sym::BodyWanderPhase));
}

TEST_F(BodyMovementTest, TheWanderTargetIsAStageXUnlessTheBodySaysScreen) {
  struct Row {
    int32_t screen, target_dx;  // the target's pixels right of the body, as a stage x
    int32_t expect_x;           // the direction's target x
    bool picks_anew;
  };
  // The body is at x 60. A stage x of 60 + 50 less the layer's 40 gives 70 on the screen, and a
  // screen x of 60 + 10 gives the same. A target 10 pixels off is replaced, one 17 off is kept.
  for (const Row row : {Row{0, 40 + 10, 70 * kPixel, true}, Row{0, 40 + 17, 77 * kPixel, false},
                        Row{1, 10, 70 * kPixel, true}, Row{1, 17, 77 * kPixel, false}}) {
    SCOPED_TRACE(testing::Message() << row.screen << " " << row.target_dx);
    BodyWork& w = W();
    w.x = 60 * kPixel;
    w.y = 50 * kPixel;
    w.speed = 0;
    w.heading = 0;
    w.screen_targets = row.screen;
    HoldBlock();
    // With the home at 0 a new target is the bare random offset.
    SetM(kHomeX, 0);
    SetM(kHomeY, 0);
    SetM(kTargetX, (60 + row.target_dx) * kPixel);
    SetM(kTargetY, 50 * kPixel);
    SetWord(sym::RandomSeed, kSeed);
    direction_ = 128;
    ClearCalls();

    EXPECT_EQ(Run(sym::BodyWanderPhase), 1u);

    const auto calls = CallsOf(sym::DirectionToPoint);
    ASSERT_EQ(calls.size(), 1u);
    // The direction is asked for toward the old target, even in a frame that picks a new one.
    EXPECT_EQ(static_cast<int32_t>(calls[0].r[0]), row.expect_x);
    EXPECT_EQ(w.heading.get(), 4);
    EXPECT_EQ(Seed() != kSeed, row.picks_anew);
    if (row.picks_anew) {
      uint32_t seed = kSeed;
      EXPECT_EQ(M(kTargetX), (NextDraw(seed) % 49 - 24) * kPixel);
      EXPECT_EQ(M(kTargetY), (NextDraw(seed) % 25 - 12) * kPixel);
      EXPECT_EQ(Seed(), seed);
    }
  }
}

TEST_F(BodyMovementTest, TheRiseWaitsForTheImpulseThen17FramesThenClimbs) {
  BodyWork& w = W();
  w.impulse_speed = 2;

  EXPECT_EQ(Run(sym::BodyRiseStart), 1u);
  EXPECT_EQ(w.speed.get(), 1);
  // 256 is half the circle, so the body rises along -y.
  EXPECT_EQ(w.heading.get(), 256);
  EXPECT_EQ(Record().routine.get(), Addr(sym::BodyRisePhase));

  // The impulse dies out in the first frame's layout; the wait starts on the
  // next one and lasts 17 frames.
  for (int frame = 0; frame < 18; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(w.speed.get(), 1);
    EXPECT_EQ(Run(sym::BodyRisePhase), 1u);
  }
  EXPECT_EQ(M(kState), 2);
  EXPECT_EQ(w.speed.get(), 15);
}

// The layout takes each push from 4 down to 2 and not to 0, so the wait does not begin; without
// the pushes 20 frames would be enough to reach the climb.
TEST_F(BodyMovementTest, ABodyThatKeepsBeingPushedNeverRises) {
  BodyWork& w = W();
  HoldBlock();
  for (int frame = 0; frame < 20; ++frame) {
    w.impulse_speed = 4;
    Run(sym::BodyRisePhase);
  }
  EXPECT_EQ(M(kState), 0);
}

TEST_F(BodyMovementTest, TheRiseDriftsAnchors2And3ApartBeforeTheLayout) {
  BodyWork& w = W();
  HoldBlock();
  SetM(kState, 2);

  Run(sym::BodyRisePhase);

  uint32_t seed = kSeed;
  const int32_t r1 = NextDraw(seed), r2 = NextDraw(seed), r3 = NextDraw(seed), r4 = NextDraw(seed);
  EXPECT_EQ(Seed(), seed);
  // Each anchor draws its distance factor, 8 to 12, before its angle. The angles run from 264 to
  // 272 and from 240 to 248, on either side of 256, so the two x shifts have opposite signs.
  const uint32_t a2 = (r2 % 9 + 264) & 511, a3 = (248 - r4 % 9) & 511;
  EXPECT_EQ(w.anchor_pos[2][0].get(), SineOf(a2) * (r1 % 5 + 8));
  EXPECT_EQ(w.anchor_pos[2][1].get(), CosOf(a2) * (r1 % 5 + 8));
  EXPECT_EQ(w.anchor_pos[3][0].get(), SineOf(a3) * (r3 % 5 + 8));
  EXPECT_EQ(w.anchor_pos[3][1].get(), CosOf(a3) * (r3 % 5 + 8));
}

TEST_F(BodyMovementTest, TheHoldPhaseOnlyLaysTheBodyOut) {
  W().speed = 2;
  W().heading = 0;
  EXPECT_EQ(Run(sym::BodyHoldPhase), 1u);
  EXPECT_EQ(W().y.get(), 2 * 4096);
  EXPECT_EQ(W().trail[0][1].get(), 2 * 4096);
}

// Without task memory a phase ends its main task and writes nothing.
TEST_F(BodyMovementTest, WithoutTaskMemoryThePhaseEndsAndWritesNothing) {
  for (const CodeSymbol routine : {sym::BodyTravelStart, sym::BodyTravelPhase, sym::BodyWanderStart,
                                   sym::BodyWanderPhase, sym::BodyRiseStart, sym::BodyRisePhase}) {
    SCOPED_TRACE(Addr(routine));
    memory_fails_ = true;
    BodyWork& w = W();
    w.x = 60 * kPixel;
    w.speed = 0;
    w.heading = 9;
    // A starter that went on without memory would replace this routine with its phase, so the
    // check below shows that the record was left alone.
    Record().routine = Addr(routine);
    SetParameters(1, 2, 3);
    ClearCalls();

    EXPECT_EQ(Run(routine), 0u);

    ASSERT_EQ(CallsOf(sym::KillMainTask).size(), 1u);
    EXPECT_EQ(CallsOf(sym::KillMainTask)[0].r[0], manager_);
    EXPECT_EQ(Record().routine.get(), Addr(routine));
    EXPECT_EQ(w.x.get(), 60 * kPixel);
    EXPECT_EQ(w.speed.get(), 0);
    EXPECT_EQ(w.heading.get(), 9);
    EXPECT_EQ(w.trail[0][0].get(), 0);
    EXPECT_EQ(Seed(), kSeed);
  }
}

}  // namespace
}  // namespace orvane::module
