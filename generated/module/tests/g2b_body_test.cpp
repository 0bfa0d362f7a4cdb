#include "generated/module/composites/g2b_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Positions are fixed point with 16 fraction bits. As a full sine is 4096, a speed of 16 covers 16
// * 4096 = 0x10000, one pixel a frame.
constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;
constexpr int32_t kLayer = 1;

// A turn has 512 units and the amplitude is 4096. The mask lets a direction run past a turn: 128 +
// 512 gives 4096, just as 128 does. The fixture loads these same values into the guest's table, so
// both sides multiply by identical, equally rounded words.
int32_t SineOf(uint32_t a) {
  return static_cast<int32_t>(std::lround(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}
// A quarter turn is 128 units. The body uses sine for x and cosine for y, so heading 0 points
// along +y and heading 128 along +x.
int32_t CosOf(uint32_t a) { return SineOf(a + 128); }
// Repeats the guest's generator on the host. It advances the seed in place and returns 0 to n
// inclusive, so NextDraw(seed, 48) - 24 lies in -24..24. Draws must be made in the guest's order,
// since each depends on the seed the last one left.
uint32_t NextDraw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % (n + 1);
}

// A G2B object with a task manager of the landed task system, a work area,
// a stage record whose layer 1 has a step and an X offset, a pull record at
// the object's word +2300, a small sine table, and a double at the
// direction routine that returns `aim_` and logs its arguments.
class G2BTest : public ModuleTest {
 protected:
  explicit G2BTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    SetWord(sym::RandomSeed, kSeed);
    stage_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, stage_);
    // Each profile is a pair of words, k and 100 + k, so a test can tell both the entry and the
    // word that was read: profile 4 gives 4 and 104.
    for (uint32_t k = 0; k < 16; ++k) {
      Poke<int32_t>(Addr(sym::G2BMoveProfiles) + 8 * k, static_cast<int32_t>(k));
      Poke<int32_t>(Addr(sym::G2BMoveProfiles) + 8 * k + 4, static_cast<int32_t>(100 + k));
    }
    // Every table entry on segment 20 with a long delay unless a test says
    // otherwise.
    for (uint32_t i = 0; i < G2BFrameCounter::kEntries; ++i) SetCounter(i, 20, 2, 1000);

    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    manager_ = gp<TaskManager>(Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u));
    owner_->work_address = Alloc(sizeof(G2BWorkArea));
    // This record is separate from the stage record. Rise reads its pull through the object, while
    // the layer's step and offset come through the global pointer.
    pull_record_ = Alloc(2048);
    owner_->game_block = pull_record_;
    W().owner = owner_.address();
    W().layer = kLayer;

    // The arguments arrive in r3 to r6 and the result returns in r3, as in the PowerPC calling
    // convention. The lambda holds `this`, so a test can change `aim_` between frames and the next
    // call returns the new value.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6)});
      ctx.r3 = aim_;
    });
  }

  G2BWorkArea& W() { return *gp<G2BWorkArea>(owner_->work_address.get()); }
  MainTaskRecord& Record() { return manager_->main; }
  uint32_t RecordAddress() { return manager_.address() + offsetof(TaskManager, main); }
  // Only meaningful once a starter has obtained task memory; a record without a block has address
  // 0.
  G2BMoveBlock& Block() { return *gp<G2BMoveBlock>(Record().memory.address.get()); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // An entry is three consecutive words: the segment it drives, that segment's number of frames,
  // and the delay reloaded between frames.
  void SetCounter(uint32_t i, int32_t segment, int32_t frames, int32_t delay) {
    const uint32_t e = Addr(sym::G2BFrameCounters) + sizeof(G2BFrameCounter) * i;
    Poke<int32_t>(e, segment);
    Poke<int32_t>(e + 4, frames);
    Poke<int32_t>(e + 8, delay);
  }
  void SetLayerStep(int32_t d) { GameBlock(stage_).layer_step(kLayer) = d; }
  void SetLayerOffset(int32_t d) { GameBlock(stage_).layer_x_offset(kLayer) = d; }
  void SetPull(int32_t d) { GameBlock(pull_record_).layer_x(kLayer) = d; }

  void Layout() { Call(sym::G2BLayoutParts, owner_->work_address.get()); }
  // Installs `starter` in the main record as the G2B code does.
  void Install(CodeSymbol starter, std::vector<int32_t> parameters = {}) {
    const uint32_t p = Alloc(kTaskParameterSize);
    for (size_t n = 0; n < parameters.size(); ++n) Poke<int32_t>(p + 4 * static_cast<uint32_t>(n), parameters[n]);
    Call(sym::InitMainTaskRecord, manager_, Addr(starter), p);
  }
  // Runs the record's current routine once, as the task runner does.
  uint32_t Run() {
    GuestContext c = Guest();
    return c.Call<uint32_t>(Record().routine.get(), owner_.address(), manager_, RecordAddress(),
                            RecordAddress() + offsetof(MainTaskRecord, parameters));
  }
  // A move already past its starter: its block with the given words.
  G2BMoveBlock& MoveUnderway() {
    Install(sym::G2BMoveStarter, {0, 0, 0});
    Run();
    return Block();
  }
  // Takes every unit one at a time, each through its own descriptor, so that a starter run
  // afterwards gets no block.
  void FillTaskMemory() {
    for (uint32_t n = 0; n < kTaskMemoryUnits; ++n) {
      const uint32_t d = Alloc(sizeof(TaskMemoryDescriptor));
      Call<uint32_t>(sym::AllocTaskMemoryUnits, d, 0u);
    }
  }

  struct Aim {
    int32_t tx, ty, x, y;
  };
  uint32_t stage_ = 0, pull_record_ = 0;
  gp<ObjectRecord> owner_;
  gp<TaskManager> manager_;
  uint32_t aim_ = 64;
  std::vector<Aim> aims_;
};

// ---- body frame ------------------------------------------------------------

TEST_F(G2BTest, StepBodyMovesByItsSpeedAlongItsDirectionThenLaysOut) {
  struct Row {
    int32_t speed, direction;
  };
  // The rows cover standing still, a direction beyond one turn, moving backwards and an odd angle.
  // Speed 3 at 640 acts as 128: x grows by 3 * 4096 = 12288 and y stays.
  for (const Row row : {Row{0, 77}, Row{3, 128 + 512}, Row{-2, 0}, Row{5, 300}}) {
    SCOPED_TRACE(row.direction);
    W().x = 10 * kPixel;
    W().y = 20 * kPixel;
    W().speed = row.speed;
    W().direction = row.direction;
    EXPECT_EQ(Call<uint32_t>(sym::G2BStepBody, owner_->work_address.get()), 1u);
    const int32_t x = 10 * kPixel + row.speed * SineOf(row.direction);
    const int32_t y = 20 * kPixel + row.speed * CosOf(row.direction);
    EXPECT_EQ(W().x.get(), x);
    EXPECT_EQ(W().y.get(), y);
    // The newest trail entry equals the moved position only if the layout runs after the step.
    EXPECT_EQ(W().trail[0][0].get(), x);
    EXPECT_EQ(W().trail[0][1].get(), y);
  }
}

TEST_F(G2BTest, TheImpulsePushesTheBodyAndDiesAwayByTwo) {
  struct Row {
    int32_t impulse;
    std::vector<int32_t> pushes;  // per frame, until it is 0
  };
  // The push uses the value before it is reduced, and the reduction stops at 0: 5 pushes by 5, 3
  // and 1, then 1 - 2 becomes 0. A negative impulse pushes once and is cleared at once.
  const Row rows[] = {{0, {}}, {1, {1}}, {2, {2}}, {5, {5, 3, 1}}, {-3, {-3}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.impulse);
    W().x = 0;
    W().y = 0;
    W().impulse_speed = row.impulse;
    W().impulse_direction = 40 + 512;
    int32_t x = 0, y = 0;
    for (const int32_t push : row.pushes) {
      Layout();
      x += push * SineOf(40);
      y += push * CosOf(40);
      EXPECT_EQ(W().x.get(), x);
      EXPECT_EQ(W().y.get(), y);
    }
    EXPECT_EQ(W().impulse_speed.get(), 0);
    // One more frame shows that a spent impulse no longer moves the body.
    Layout();
    EXPECT_EQ(W().x.get(), x);
    EXPECT_EQ(W().y.get(), y);
  }
}

TEST_F(G2BTest, TheLayerStepShiftsBodyAndTrailUnlessPausedAndTheTrailAdvances) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    // The step is set in both passes, so in the paused one only the pause word can keep it from
    // being applied. The trail still advances while paused.
    SetLayerStep(3 * kPixel);
    W().x = 100 * kPixel;
    W().y = 50 * kPixel;
    for (uint32_t k = 0; k < G2BWorkArea::kTrailLength; ++k) {
      // Every entry gets its own x and y, so a skipped or doubly copied entry would show.
      // Unpaused, old entry 35 ends up in entry 36 at 35 + 3 = 38 pixels, with its y unchanged.
      W().trail[k][0] = static_cast<int32_t>(k) * kPixel;
      W().trail[k][1] = -static_cast<int32_t>(k);
    }
    Layout();
    const int32_t d = paused ? 0 : 3 * kPixel;
    EXPECT_EQ(W().x.get(), 100 * kPixel + d);
    EXPECT_EQ(W().trail[0][0].get(), 100 * kPixel + d);
    EXPECT_EQ(W().trail[0][1].get(), 50 * kPixel);
    // Entry k + 1 is the old entry k, shifted; the old entry 71 is lost.
    for (const uint32_t k : {0u, 1u, 35u, 70u}) {
      EXPECT_EQ(W().trail[k + 1][0].get(), static_cast<int32_t>(k) * kPixel + d);
      EXPECT_EQ(W().trail[k + 1][1].get(), -static_cast<int32_t>(k));
    }
  }
}

TEST_F(G2BTest, PosesAgeByOneFrameAndPoseZeroSwaysOnItsPart) {
  for (uint32_t g = 0; g < G2BWorkArea::kParts; ++g) {
    for (uint32_t k = 0; k < G2BPartBlock::kPoses; ++k) {
      G2BPose& pose = W().parts[g].poses[k];
      // The fill byte encodes pose and part, which shows that a pose is copied whole and within
      // its own part: pose 2 of part 3 holds 23.
      std::memset(pose.unused_0, static_cast<int>(10 * k + g), sizeof(pose.unused_0));
      pose.sway_phase = 100 + static_cast<int32_t>(k);
      pose.offset_x = 1000;
      pose.offset_y = 2000;
    }
  }
  // Odd sine words, so that a quarter of a product shows how it rounds.
  SetWord(sym::SineTable512, static_cast<uint32_t>(-5), 108);
  // The phase moves on by 8 before it is used, from 100 to 108, so the words read are 108 for the
  // sine and 108 + 128 for the cosine.
  SetWord(sym::SineTable512, static_cast<uint32_t>(-3), 108 + 128);
  Layout();

  // The offsets' moves with s = -5 and c = -3; divisions truncate toward
  // zero.
  struct Row {
    uint32_t part;
    int32_t dx, dy;
  };
  // Part 0 moves by -3 * 78 = -234. For part 7 the exact x is -230 / 4 = -57.5, stored as -57,
  // where rounding down would give -58. From part 3 on, neighbours mirror each other in x and
  // share their y.
  const Row rows[] = {
      {0, 0, -234},  {1, 0, -216},   {2, 0, -216},  {3, -50, -60},  {4, 50, -60},  {5, -110, -66},
      {6, 110, -66}, {7, -57, -69},  {8, 57, -69},  {9, -57, -69},  {10, 57, -69}, {11, -57, -69},
      {12, 57, -69}, {13, -82, -99}, {14, 82, -99}, {15, -82, -99}, {16, 82, -99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.part);
    const G2BPartBlock& p = W().parts[row.part];
    EXPECT_EQ(p.poses[0].sway_phase.get(), 108);
    EXPECT_EQ(p.poses[0].offset_x.get(), 1000 + row.dx);
    EXPECT_EQ(p.poses[0].offset_y.get(), 2000 + row.dy);
    EXPECT_EQ(p.poses[0].unused_0[0], row.part);
    // Pose k + 1 is the old pose k, as it was before the sway.
    for (uint32_t k = 0; k + 1 < G2BPartBlock::kPoses; ++k) {
      EXPECT_EQ(p.poses[k + 1].unused_0[27], 10 * k + row.part);
      EXPECT_EQ(p.poses[k + 1].sway_phase.get(), 100 + static_cast<int32_t>(k));
      EXPECT_EQ(p.poses[k + 1].offset_x.get(), 1000);
    }
  }

  // The phase wraps within a turn.
  W().parts[3].poses[0].sway_phase = 506;
  // 506 + 8 is 514, which wraps to 2.
  Layout();
  EXPECT_EQ(W().parts[3].poses[0].sway_phase.get(), 2);
}

TEST_F(G2BTest, SegmentCountersRunFromTheTableAndSegmentsFiveAndSixAtTheirOwnPace) {
  struct Start {
    int32_t index, countdown, delay, hold;
  };
  // Segments beyond the nine listed start with all fields 0. The delay of 9 differs from each
  // reload value, so a changed delay proves that a countdown ran out.
  const Start starts[G2BWorkArea::kSegments] = {
      {1, 0, 9, 0}, {1, 3, 9, 0}, {2, 0, 9, 0}, {0, 0, 9, 0}, {0, 0, 9, 0},
      {1, 0, 9, 1}, {7, 0, 9, 0}, {4, 4, 4, 0}, {4, 0, 4, 1},
  };
  for (uint32_t j = 0; j < G2BWorkArea::kSegments; ++j) {
    G2BSegment& s = W().segments[j];
    s.frame_index = starts[j].index;
    s.frame_countdown = starts[j].countdown;
    s.frame_delay = starts[j].delay;
    s.hold = starts[j].hold;
  }
  SetCounter(0, 0, 4, 2);
  SetCounter(1, 1, 4, 2);
  SetCounter(2, 2, 3, 0);
  SetCounter(3, 3, 1, 5);
  SetCounter(4, 4, 0, 1);
  SetCounter(5, 5, 4, 1);
  // Entries outside the 21 segments, from the game's data, are skipped.
  SetCounter(6, 21, 4, 1);
  SetCounter(7, -1, 4, 1);
  // A second entry for segment 0. Entries are applied in table order: the first finds the
  // countdown at 0, moves frame 1 to 2 and reloads 2, then this one counts that down to 1.
  SetCounter(8, 0, 4, 2);
  // Segment -1 would lie in the last part's pose 4, which ages into the old
  // pose 3.
  const G2BPose guard = W().parts[16].poses[3];
  W().x = 7 * kPixel;
  W().y = 9 * kPixel;
  Layout();

  struct Row {
    const char* name;
    uint32_t segment;
    int32_t index, countdown, delay;
  };
  // The hold flag stops only the pace that segments 5 and 6 keep without the table, so held
  // segment 5 still follows its entry. Segment 6 reloads 3, and counting 3, 2, 1, 0 makes four
  // ticks a frame; after frame 7 it returns to 0.
  const Row rows[] = {
      {"runs out: reloaded and on to the next frame, then stepped again by a later entry", 0, 2, 1, 2},
      {"counting", 1, 1, 2, 9},
      {"past the last frame: back to 0", 2, 0, 0, 0},
      {"one frame only: stays at 0", 3, 0, 5, 5},
      {"no frames: stays at 0", 4, 0, 1, 1},
      {"the table steps a held segment", 5, 2, 1, 1},
      {"eight frames of four ticks", 6, 0, 3, 3},
      {"no entry", 7, 4, 4, 4},
      {"held and no entry", 8, 4, 0, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const G2BSegment& s = W().segments[row.segment];
    EXPECT_EQ(s.frame_index.get(), row.index);
    EXPECT_EQ(s.frame_countdown.get(), row.countdown);
    EXPECT_EQ(s.frame_delay.get(), row.delay);
  }
  // Nothing was written before the segments or into the trail behind them.
  EXPECT_EQ(std::memcmp(&W().parts[16].poses[4], &guard, sizeof(G2BPose)), 0);
  EXPECT_EQ(W().trail[0][0].get(), 7 * kPixel);
  EXPECT_EQ(W().trail[0][1].get(), 9 * kPixel);
}

// ---- movements ---------------------------------------------------------------

TEST_F(G2BTest, RiseClimbsAPixelAFrameAgainstItsLayersPull) {
  SetPull(2 * kPixel);
  SetLayerStep(5);
  W().x = 100 * kPixel;
  W().y = 200 * kPixel;
  W().speed = 3;
  W().direction = 128;
  Install(sym::G2BRiseStarter);
  // The first run only switches the routine and takes the block; the body moves from the second
  // run on.
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(Record().routine.get(), Addr(sym::G2BRise));
  EXPECT_NE(Record().memory.address.get(), 0u);
  EXPECT_EQ(W().x.get(), 100 * kPixel);
  EXPECT_EQ(W().y.get(), 200 * kPixel);

  for (int32_t frame = 1; frame <= 2; ++frame) {
    EXPECT_EQ(Run(), 1u);
    // The pull and the climb, then the body's own step and the layer's.
    EXPECT_EQ(W().x.get(), 100 * kPixel + frame * (-2 * kPixel + 3 * SineOf(128) + 5));
    EXPECT_EQ(W().y.get(), (200 - frame) * kPixel);
    EXPECT_EQ(Record().routine.get(), Addr(sym::G2BRise));
  }
}

TEST_F(G2BTest, MoveStartTakesItsClampedProfileAndHeadsForTheLayerTarget) {
  struct Row {
    int32_t index, profile, speed, expect_speed;
  };
  // The index is clamped to 0..15, so -3 uses profile 0 and 40 uses profile 15. Only a speed of
  // exactly 0 is raised to 1; -2 is kept.
  for (const Row row : {Row{-3, 0, 0, 1}, Row{4, 4, 7, 7}, Row{15, 15, 0, 1}, Row{40, 15, -2, -2}}) {
    SCOPED_TRACE(row.index);
    SetLayerOffset(10 * kPixel);
    W().x = 20 * kPixel;
    W().y = 20 * kPixel;
    W().speed = row.speed;
    // Wider than 16 bits on purpose: the direction keeps just the low half, 0x4567.
    aim_ = 0x1234567;
    aims_.clear();
    Install(sym::G2BMoveStarter, {row.index, 90 * kPixel, 60 * kPixel});
    EXPECT_EQ(Run(), 1u);

    const G2BMoveBlock& m = Block();
    EXPECT_EQ(m.state.get(), 0);
    EXPECT_EQ(m.countdown.get(), row.profile);
    EXPECT_EQ(m.reload.get(), row.profile);
    EXPECT_EQ(m.step.get(), 100 + row.profile);
    // The block keeps the target as given. The layer offset is subtracted on use and affects x
    // alone: 90 - 10 = 80. Distance is the longer side plus half the shorter, here 60 + 20 = 80
    // pixels, of which half_distance stores 40.
    EXPECT_EQ(m.target_x.get(), 90 * kPixel);
    EXPECT_EQ(m.target_y.get(), 60 * kPixel);
    // The target (80, 60) lies 60 and 40 pixels away.
    EXPECT_EQ(m.half_distance.get(), (60 + 20) * kPixel / 2);
    ASSERT_EQ(aims_.size(), 1u);
    EXPECT_EQ(aims_[0].tx, 80 * kPixel);
    EXPECT_EQ(aims_[0].ty, 60 * kPixel);
    EXPECT_EQ(W().direction.get(), 0x4567);
    EXPECT_EQ(W().speed.get(), row.expect_speed);
    EXPECT_EQ(Record().routine.get(), Addr(sym::G2BMove));
    EXPECT_EQ(W().x.get(), 20 * kPixel);
  }
}

// One frame of a move: the body at the origin with the target `distance`
// along +x, heading along +y with the speed it has after the step.
struct MoveRow {
  const char* name;
  int32_t state, distance, half, countdown, speed, step;
  int32_t expect_state, expect_countdown, expect_speed;
  bool arrives;
};
class G2BMoveFrameTest : public G2BTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(G2BMoveFrameTest, Frame) {
  const MoveRow& row = GetParam();
  // The starter must run first, as it would overwrite the speed and direction set below.
  G2BMoveBlock& m = MoveUnderway();
  m.state = row.state;
  m.target_x = row.distance;
  m.target_y = 0;
  m.half_distance = row.half;
  m.countdown = row.countdown;
  m.reload = 2;
  m.step = row.step;
  W().speed = row.speed;
  W().direction = 0;
  W().x = 0;
  // Starts one step short of y = 0. With speed 20 that is -81920, and moving 20 * 4096 along
  // heading 0 lands exactly on the axis, so the limits at 4 and 8 pixels can be tested to the
  // unit.
  W().y = -row.speed * SineOf(128);
  aim_ = 128;
  EXPECT_EQ(Run(), 1u);

  // Turned toward the target by 4 units only while accelerating.
  EXPECT_EQ(W().direction.get(), row.state == 0 ? 4 : 0);
  // An arrival hands the record to the hover starter with a first parameter of 4, the hover speed.
  // The rows' state and countdown columns mean nothing in that case, hence the early return.
  if (row.arrives) {
    EXPECT_EQ(W().speed.get(), 0);
    EXPECT_EQ(Record().routine.get(), Addr(sym::G2BHoverStarter));
    EXPECT_EQ(Record().initial.get(), Addr(sym::G2BHoverStarter));
    EXPECT_EQ(Peek<int32_t>(RecordAddress() + offsetof(MainTaskRecord, parameters)), 4);
    return;
  }
  EXPECT_EQ(Record().routine.get(), Addr(sym::G2BMove));
  EXPECT_EQ(m.state.get(), row.expect_state);
  EXPECT_EQ(m.countdown.get(), row.expect_countdown);
  EXPECT_EQ(W().speed.get(), row.expect_speed);
}

// The order of checks shows in two rows. At half the distance the state changes before
// accelerating, so speed 20 brakes to 17 and the countdown reloads to 2. Within 8 pixels but short
// of halfway, it first accelerates to 23 and reloads 2, then changes state, and the braking step
// only counts down to 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, G2BMoveFrameTest,
    ::testing::Values(
        MoveRow{"accelerates when the countdown runs out", 0, 100 * kPixel, 10 * kPixel, 0, 17, 3, 0, 2, 20, false},
        MoveRow{"waits for the countdown", 0, 100 * kPixel, 10 * kPixel, 2, 17, 3, 0, 1, 17, false},
        MoveRow{"has no top speed", 0, 100 * kPixel, 10 * kPixel, 0, 400, 300, 0, 2, 700, false},
        MoveRow{"halfway: brakes on the same frame", 0, 10 * kPixel, 10 * kPixel, 0, 20, 3, 1, 2, 17, false},
        MoveRow{"within 8 pixels: accelerates, then brakes", 0, 8 * kPixel, 1 * kPixel, 0, 20, 3, 1, 1, 23, false},
        MoveRow{"braking to no speed ends far from the target", 1, 50 * kPixel, 0, 0, 2, 3, 1, 2, 0, true},
        MoveRow{"within 4 pixels: arrived", 0, 4 * kPixel - 1, 0, 5, 20, 3, 0, 0, 0, true},
        MoveRow{"4 pixels away: not yet", 1, 4 * kPixel, 0, 5, 20, 3, 1, 4, 20, false},
        MoveRow{"another state only checks for arrival", 2, 50 * kPixel, 0, 0, 5, 3, 2, 0, 5, false}),
    [](const ::testing::TestParamInfo<MoveRow>& info) { return "Row" + std::to_string(info.index); });

TEST_F(G2BTest, AMoveEndingWhileHoverIsTheLastStartStaysTheRoutine) {
  G2BMoveBlock& m = MoveUnderway();
  // The switch to hover depends on the record's initial routine, not its current one. With the
  // hover starter already there, arrival still clears the speed but the move stays in place.
  Record().initial = Addr(sym::G2BHoverStarter);
  m.target_x = 0;
  m.target_y = 0;
  W().speed = 0;
  W().x = 0;
  W().y = 0;
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(W().speed.get(), 0);
  EXPECT_EQ(Record().routine.get(), Addr(sym::G2BMove));
}

TEST_F(G2BTest, AMoveWithinFourPixelsHoversWithSpeedFourWhereItStands) {
  W().x = 50 * kPixel;
  W().y = 70 * kPixel;
  W().speed = 9;
  W().direction = 0;
  Install(sym::G2BMoveStarter, {3, 52 * kPixel, 70 * kPixel});
  // Each RunTasks call runs one routine of the record: the move starter here, then a move frame,
  // then the hover starter.
  Call(sym::RunTasks, owner_.address(), manager_);
  // The first move frame leaves the body within 4 pixels of the target.
  Call(sym::RunTasks, owner_.address(), manager_);
  EXPECT_EQ(W().speed.get(), 0);
  EXPECT_EQ(Record().routine.get(), Addr(sym::G2BHoverStarter));
  const int32_t x = W().x.get(), y = W().y.get();

  // The copy is taken before the starter runs, so the host makes the same two draws, x first and
  // then y. The seed check below also proves that no further draw was made.
  uint32_t seed = Seed();
  const int32_t dx = static_cast<int32_t>(NextDraw(seed, 48)) - 24;
  const int32_t dy = static_cast<int32_t>(NextDraw(seed, 24)) - 12;
  Call(sym::RunTasks, owner_.address(), manager_);
  EXPECT_EQ(Record().routine.get(), Addr(sym::G2BHover));
  // The speed comes from the parameter that the arriving move passed on.
  EXPECT_EQ(W().speed.get(), 4);
  EXPECT_EQ(Block().anchor_x.get(), x);
  EXPECT_EQ(Block().anchor_y.get(), y);
  EXPECT_EQ(Block().target_x.get(), x + dx * kPixel);
  EXPECT_EQ(Block().target_y.get(), y + dy * kPixel);
  EXPECT_EQ(Seed(), seed);
  // The starter does not move the body.
  EXPECT_EQ(W().x.get(), x);
  EXPECT_EQ(W().y.get(), y);
}

TEST_F(G2BTest, HoverTurnsByAtMostFourUnitsAFrame) {
  struct Row {
    int32_t direction;
    uint32_t aim;
    int32_t expect;
  };
  // The turn takes the shorter way and wraps at 512. From 100, aim 355 is 255 ahead and gives 104,
  // while 356 is 256 away and turns back to 96. From 510 toward 3 the four units end at 514, which
  // is 2. An unwrapped 612 comes out as 100 even with nothing to turn.
  const Row rows[] = {
      {100, 100, 100}, {100 + 512, 100, 100}, {100, 103, 103}, {100, 104, 104}, {100, 105, 104}, {100, 355, 104},
      {100, 356, 96},  {100, 96, 96},         {100, 95, 96},   {2, 510, 510},   {510, 3, 2},
  };
  Install(sym::G2BHoverStarter, {0});
  Run();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.aim);
    // Far beyond 16 pixels, so no row makes the hover pick a new point.
    Block().target_x = 500 * kPixel;
    W().direction = row.direction;
    aim_ = row.aim;
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(W().direction.get(), row.expect);
    EXPECT_EQ(Record().routine.get(), Addr(sym::G2BHover));
  }
}

TEST_F(G2BTest, HoverAimsAtItsPointLessTheLayerOffsetUnlessFixedAndPicksTheNextWithin16Pixels) {
  struct Row {
    int32_t fixed, point_x;
    bool picks;
  };
  // With the body at 100 and an offset of 10, a point at 130 is 20 pixels off and is kept, while
  // 126 is exactly 16 off and is replaced. With a fixed target the offset is ignored, so 116 is
  // replaced and 117 kept.
  const Row rows[] = {
      {0, 130 * kPixel, false},
      {0, 126 * kPixel, true},  // 16 pixels off once the offset is taken
      {1, 116 * kPixel, true},
      {1, 117 * kPixel, false},
  };
  SetLayerOffset(10 * kPixel);
  Install(sym::G2BHoverStarter, {0});
  // Set before the starter runs, because it records the body's position as the anchor around which
  // new points are drawn. The parameter 0 above is the speed, so the body stays there for all
  // rows.
  W().x = 100 * kPixel;
  W().y = 40 * kPixel;
  Run();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point_x);
    W().fixed_target = row.fixed;
    Block().target_x = row.point_x;
    Block().target_y = 40 * kPixel;
    aims_.clear();
    // Read again for each row, since the starter and every pick advance the seed.
    uint32_t seed = Seed();
    const int32_t dx = static_cast<int32_t>(NextDraw(seed, 48)) - 24;
    const int32_t dy = static_cast<int32_t>(NextDraw(seed, 24)) - 12;
    Run();
    ASSERT_EQ(aims_.size(), 1u);
    EXPECT_EQ(aims_[0].tx, row.fixed ? row.point_x : row.point_x - 10 * kPixel);
    if (row.picks) {
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(Block().target_x.get(), 100 * kPixel + dx * kPixel);
      EXPECT_EQ(Block().target_y.get(), 40 * kPixel + dy * kPixel);
    } else {
      EXPECT_EQ(Block().target_x.get(), row.point_x);
    }
  }
}

// Without task memory a starter writes nothing and stays the record's
// routine, and a movement whose record has no block leaves the body in
// place.
TEST_F(G2BTest, WithoutTaskMemoryTheBodyStaysInPlace) {
  struct Row {
    CodeSymbol routine;
    bool starter;
  };
  const Row rows[] = {
      {sym::G2BRiseStarter, true}, {sym::G2BMoveStarter, true}, {sym::G2BHoverStarter, true},
      {sym::G2BRise, false},       {sym::G2BMove, false},       {sym::G2BHover, false},
  };
  FillTaskMemory();
  for (const Row& row : rows) {
    SCOPED_TRACE(Addr(row.routine));
    // Worker rows go through the rise starter only to get a valid record; the next line then puts
    // the worker in place, still without a block.
    Install(row.starter ? row.routine : sym::G2BRiseStarter, {4, 90 * kPixel, 60 * kPixel});
    Record().routine = Addr(row.routine);
    ASSERT_EQ(Record().memory.address.get(), 0u);
    W().x = 10 * kPixel;
    W().y = 20 * kPixel;
    // A speed of 0 reveals any write: the move starter would make it 1 and the hover starter 4.
    W().speed = 0;
    W().direction = 7;
    // A layout would overwrite this entry with the body's position, so the 1 that remains shows
    // that the layout was skipped as well.
    W().trail[0][0] = 1;
    const uint32_t seed = Seed();
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(Record().routine.get(), Addr(row.routine));
    EXPECT_EQ(W().x.get(), 10 * kPixel);
    EXPECT_EQ(W().y.get(), 20 * kPixel);
    EXPECT_EQ(W().speed.get(), 0);
    EXPECT_EQ(W().direction.get(), 7);
    EXPECT_EQ(W().trail[0][0].get(), 1);
    EXPECT_EQ(Seed(), seed);
  }
}

// ---- the libraries' layer words ------------------------------------------------

struct LayerWordsRow {
  const BuildDescriptor* build;
  // Byte offsets of layer 0's words. Step and offset advance 4 bytes a layer and pull 8, so on
  // layer 1 the first build's words lie at 212, 228 and 280.
  uint32_t step, offset, pull;
};
class G2BLayerWordsTest : public G2BTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and googletest sets the parameter before it constructs the fixture, so it
  // can already be used for the base class.
  G2BLayerWordsTest() : G2BTest(*GetParam()) {}
};

// The tamo, ambrel and vostik stage records keep their layer words a word
// lower.
TEST_P(G2BLayerWordsTest, ReadsTheLayerWordsWhereTheLibraryKeepsThem) {
  const std::vector<LayerWordsRow> rows = {
      {&kSelaRuzareraBuild, 208, 224, 272},   {&kSelaNormalBuild, 208, 224, 272},
      {&kTamoRuzareraBuild, 204, 220, 268},   {&kTamoNormalBuild, 204, 220, 268},
      {&kAmbrelRuzareraBuild, 204, 220, 268}, {&kAmbrelNormalBuild, 204, 220, 268},
      {&kVostikRuzareraBuild, 204, 220, 268}, {&kVostikNormalBuild, 204, 220, 268},
  };
  const LayerWordsRow& row = LibraryRow(rows, GetParam());
  // Written at raw offsets instead of through the GameBlock accessors, so the test fixes the
  // layout itself and would catch an accessor that picks the wrong one.
  Poke<int32_t>(stage_ + row.step + 4 * kLayer, 5 * kPixel);
  Poke<int32_t>(stage_ + row.offset + 4 * kLayer, 40 * kPixel);
  Poke<int32_t>(pull_record_ + row.pull + 8 * kLayer, 2 * kPixel);

  // The layer's step moves body and trail.
  W().x = 10 * kPixel;
  Layout();
  EXPECT_EQ(W().x.get(), 15 * kPixel);
  EXPECT_EQ(W().trail[1][0].get(), 5 * kPixel);

  // Move aims at its target less the layer's offset.
  W().x = 0;
  W().y = 0;
  Install(sym::G2BMoveStarter, {0, 70 * kPixel, 0});
  Run();
  ASSERT_EQ(aims_.size(), 1u);
  // 70 pixels less the layer's 40.
  EXPECT_EQ(aims_[0].tx, 30 * kPixel);

  // Rise is pulled by the layer's word of the object's record.
  Install(sym::G2BRiseStarter);
  Run();
  W().x = 100 * kPixel;
  // The move starter above raised the speed to 1, so it is cleared to leave just the pull and the
  // layer's step: 100 - 2 + 5 = 103 pixels.
  W().speed = 0;
  Run();
  EXPECT_EQ(W().x.get(), (100 - 2 + 5) * kPixel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2BLayerWordsTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
