// The tinted unit A's scroll lock and layer radius ramp through their
// entries on the task manager: the lock's place, the hold against the drift,
// the one request, the progress mark and the exchange words, the sequences'
// start, the decay of the stage layers' speeds (its first frames, its gate,
// speeds at 0, the flow record's pairs at 0, outside the image and inside
// it), the end once the second sequence has ended (and never when it could
// not start), the ramp's speeds frame by frame, and starters without task
// memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kDrift = 0x18000;  // 1.5 a frame
constexpr int32_t kLayerOffset = 10 * kPx;

// The lock task's block by word.
struct LockWords {
  be<int32_t> state, timer;
  uint8_t unused_8[28];
  be<int32_t> decay_countdown, decay_period;
  be<uint32_t> watch_handle;
};
static_assert(sizeof(LockWords) == 48);

// The module's current block is not the owner's: the drift is read through
// the owner, the layer's offset and the progress in the current block, and
// each block holds decoys of the others' words.
class ScrollLockTest : public TintedUnitATest {
 protected:
  ScrollLockTest() : current_block_(Alloc(2048)) {
    SetWord(sym::GameBlockPointer, current_block_);
    Block().layer_x_offset(1) = kLayerOffset;
    Block().scroll_y(2) = 3 * kDrift;
    OwnerBlock().scroll_y(2) = kDrift;
    OwnerBlock().layer_x_offset(1) = 3 * kLayerOffset;
    OwnerBlock().progress_word() = 5000;
    RegisterRoutine(ThisImage(), sym::PostHostRequest);
    for (CodeSymbol s : {sym::CallSequenceStarterC, sym::CallSequenceStarterD}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
    Control().flow = Addr(sym::PlayerBlock);
  }

  GameBlock Block() { return GameBlock(current_block_); }
  GameBlock OwnerBlock() { return GameBlock(game_block_); }
  // The stage layers 1 to 3 that the tasks move, and their scroll step
  // pairs in the stage flow record.
  StageControlBlock& Control() { return *Guest().Data<StageControlBlock>(sym::StageControlBlock); }
  StageLayer& Record(uint32_t k) { return Control().layers[1 + k]; }
  be<int32_t>& PairX(uint32_t k) { return GameBlock(Control().flow).scroll_x(1 + k); }
  be<int32_t>& PairY(uint32_t k) { return GameBlock(Control().flow).scroll_y(1 + k); }
  // A lock task past its starter, waiting in state 1 (the starter's frame
  // has run).
  uint32_t StartLock() {
    const uint32_t handle = Start(sym::ScrollLockStarter);
    Frame();
    return handle;
  }
  // A lock task in the decay with a decrement due on its next frame and no
  // sequence to watch.
  uint32_t StartDecay() {
    gp<LockWords> b;
    const uint32_t handle = StartOnBlock(sym::ScrollLockWorker, &b);
    b->state = 10;
    b->timer = 0;
    b->decay_countdown = 0;
    b->decay_period = 52;
    b->watch_handle = 0;
    return handle;
  }
  void SetRadii(int32_t r0, int32_t r1, int32_t r2) {
    const int32_t radii[] = {r0, r1, r2};
    for (uint32_t k = 0; k < 3; ++k) {
      Record(k).speed = radii[k];
      Record(k).direction = 600 + 10 * k;
    }
  }
  std::vector<int32_t> Radii() {
    return {Record(0).speed.get(), Record(1).speed.get(), Record(2).speed.get()};
  }

  const uint32_t current_block_;
};

// ---- the lock -----------------------------------------------------------------

TEST_F(ScrollLockTest, TheStarterPlacesTheEnemyAndSwitches) {
  const uint32_t handle = StartLock();
  EXPECT_EQ(RoutineOf(handle), Addr(sym::ScrollLockWorker));
  EXPECT_EQ(W()->origin_x.get(), 120 * kPx - kLayerOffset);
  EXPECT_EQ(W()->origin_y.get(), 568 * kPx);
  EXPECT_EQ(BlockOf<LockWords>(handle)->state.get(), 0);
  EXPECT_EQ(BlockOf<LockWords>(handle)->timer.get(), 1);
}

TEST_F(ScrollLockTest, TheLockHoldsAgainstTheDriftAndPostsOneRequestAfter48Frames) {
  Block().progress_word() = 1746;
  const uint32_t handle = StartLock();
  for (int frame = 1; frame <= 47; ++frame) Frame();
  EXPECT_TRUE(CallsOf(sym::PostHostRequest).empty());
  Frame();
  EXPECT_EQ(Args(sym::PostHostRequest, 1), (std::vector<std::vector<uint32_t>>{{96}}));
  for (int frame = 49; frame <= 60; ++frame) Frame();
  EXPECT_EQ(CallsOf(sym::PostHostRequest).size(), 1u);
  EXPECT_EQ(W()->origin_y.get(), 568 * kPx - 60 * kDrift);
  EXPECT_EQ(BlockOf<LockWords>(handle)->state.get(), 1);
}

struct MarkRow {
  const char* name;
  int32_t progress;
  uint32_t exchange_select;
  bool passes, exchanges;
};

class ScrollLockMarkTest : public ScrollLockTest, public ::testing::WithParamInterface<MarkRow> {};

TEST_P(ScrollLockMarkTest, PassingTheMarkStartsTheSequencesWaitAndHandsTheExchangeWords) {
  const MarkRow& row = GetParam();
  Block().progress_word() = row.progress;
  // The exchange words are the host's record mode and its two words.
  FlowStatus().record_mode = row.exchange_select;
  FlowStatus().record_entry_count = 0xA1A2A3A4;
  FlowStatus().record_run_length = 0xB1B2B3B4;
  // The exchange block is the play record's checkpoint 31, at +324.
  const uint32_t exchange = Addr(sym::PlayRecord) + 324;
  const uint32_t handle = StartLock();
  Frame();
  const gp<LockWords> b = BlockOf<LockWords>(handle);
  EXPECT_EQ(b->state.get(), row.passes ? 10 : 1);
  EXPECT_EQ(b->timer.get(), row.passes ? 32 : 47);
  EXPECT_EQ(b->decay_period.get(), 48);
  EXPECT_EQ(b->decay_countdown.get(), 52);
  EXPECT_EQ(b->watch_handle.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(exchange), row.exchanges ? 0xA1A2A3A4u : 0u);
  EXPECT_EQ(Peek<uint16_t>(exchange + 4), row.exchanges ? 0xB3B4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollLockMarkTest,
                         ::testing::Values(MarkRow{"AtTheMark", 1746, 2, false, false},
                                           MarkRow{"PastTheMark", 1747, 1, true, false},
                                           MarkRow{"PastTheMarkExchanging", 1747, 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Entered on the first frame, the sequences start 32 frames later; the
// first decrement comes on the 53rd frame in the state and, with the period
// raised to 52, the next 53 frames after it.
TEST_F(ScrollLockTest, TheSequencesStartAfter32FramesAndTheRadiiShrinkEvery53) {
  Block().progress_word() = 2000;
  SetRadii(5, 5, 5);
  const uint32_t handle = StartLock();
  for (int frame = 1; frame <= 32; ++frame) Frame();
  EXPECT_EQ(WordAt(sym::SequenceFlagWord), 0u);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterD), 0u);
  Frame();
  EXPECT_EQ(WordAt(sym::SequenceFlagWord), 1u);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterD), 1u);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterC), 1u);
  EXPECT_NE(BlockOf<LockWords>(handle)->watch_handle.get(), 0u);
  EXPECT_EQ(BlockOf<LockWords>(handle)->decay_period.get(), 52);

  for (int frame = 34; frame <= 53; ++frame) Frame();
  EXPECT_EQ(Radii(), (std::vector<int32_t>{5, 5, 5}));
  Frame();
  EXPECT_EQ(Radii(), (std::vector<int32_t>{4, 4, 4}));
  for (int frame = 55; frame <= 106; ++frame) Frame();
  EXPECT_EQ(Radii(), (std::vector<int32_t>{4, 4, 4}));
  Frame();
  EXPECT_EQ(Radii(), (std::vector<int32_t>{3, 3, 3}));
  EXPECT_TRUE(Running(handle));
}

struct DecayRow {
  const char* name;
  std::vector<int32_t> before, after;
  bool counts;  // the countdown runs
};

class ScrollLockDecayTest : public ScrollLockTest, public ::testing::WithParamInterface<DecayRow> {};

TEST_P(ScrollLockDecayTest, TheMiddleRadiusGatesTheDecayAndARadiusAt0StaysThere) {
  const DecayRow& row = GetParam();
  SetRadii(row.before[0], row.before[1], row.before[2]);
  const uint32_t handle = StartDecay();
  Frame();
  EXPECT_EQ(Radii(), row.after);
  EXPECT_EQ(BlockOf<LockWords>(handle)->decay_countdown.get(), row.counts ? 52 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollLockDecayTest,
                         ::testing::Values(DecayRow{"All", {3, 2, 7}, {2, 1, 6}, true},
                                           DecayRow{"MiddleAt0", {3, 0, 7}, {3, 0, 7}, false},
                                           DecayRow{"OuterAt0", {0, 1, 0}, {0, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps are worked out anew from the masked direction; the flow record
// takes the pairs only where it lies in the module image.
struct SinkRow {
  const char* name;
  int where;  // 0: no sink, 1: outside the image, 2: module data
};

class ScrollLockSinkTest : public ScrollLockTest, public ::testing::WithParamInterface<SinkRow> {};

TEST_P(ScrollLockSinkTest, TheDecayWorksTheStepsOutAndWritesTheFlowPairsWhereItMay) {
  const SinkRow& row = GetParam();
  const uint32_t outside = Alloc(512);
  const uint32_t flows[] = {0u, outside, Addr(sym::PlayerBlock)};
  Control().flow = flows[row.where];
  SetRadii(3, 3, 3);
  StartDecay();
  Frame();
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const uint32_t angle = (600 + 10 * k) & 511;
    EXPECT_EQ(Record(k).direction.get(), angle);
    EXPECT_EQ(Record(k).step_x.get(), 2 * TableSine(angle));
    EXPECT_EQ(Record(k).step_y.get(), 2 * TableSine(angle + 128));
    if (row.where == 0) continue;
    EXPECT_EQ(PairX(k).get(), row.where == 2 ? 2 * TableSine(angle) : 0);
    EXPECT_EQ(PairY(k).get(), row.where == 2 ? -2 * TableSine(angle + 128) : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollLockSinkTest,
                         ::testing::Values(SinkRow{"None", 0}, SinkRow{"OutsideTheImage", 1}, SinkRow{"ModuleData", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollLockTest, TheLockEndsIntoTheRampOnceTheSecondSequenceHasEnded) {
  RegisterRoutine(ThisImage(), sym::LayerRadiusRampStarter, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  Block().progress_word() = 2000;
  const uint32_t handle = StartLock();
  for (int frame = 1; frame <= 40; ++frame) Frame();
  const uint32_t watched = BlockOf<LockWords>(handle)->watch_handle.get();
  ASSERT_NE(watched, 0u);
  Call<uint32_t>(sym::KillTask20, manager_, watched);
  Frame();
  EXPECT_EQ(BlockOf<LockWords>(handle)->state.get(), 20);
  EXPECT_EQ(BlockOf<LockWords>(handle)->timer.get(), 0);
  EXPECT_EQ(TasksAt(sym::LayerRadiusRampStarter), 0u);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(TasksAt(sym::LayerRadiusRampStarter), 1u);
}

// With one free task left the first sequence takes it: the second has no
// handle to watch, and the lock stays in the decay.
TEST_F(ScrollLockTest, WithoutTheSecondSequenceTheLockNeverEnds) {
  Block().progress_word() = 2000;
  const uint32_t handle = StartLock();
  for (int k = 0; k < 18; ++k) Start(sym::GuestReturnOne);
  for (int frame = 1; frame <= 120; ++frame) Frame();
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterD), 1u);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterC), 0u);
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(BlockOf<LockWords>(handle)->state.get(), 10);
  EXPECT_EQ(BlockOf<LockWords>(handle)->watch_handle.get(), 0u);
}

// ---- the ramp -----------------------------------------------------------------

TEST_F(ScrollLockTest, TheRampHoldsEachRadiusTwoFramesAndEndsAt23) {
  SetRadii(9, 9, 9);
  const uint32_t handle = Start(sym::LayerRadiusRampStarter);
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(sym::LayerRadiusRampWorker));
  for (int frame = 1; frame <= 46; ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    const int32_t r = (frame + 1) / 2;
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(Record(k).direction.get(), 0u);
      EXPECT_EQ(Record(k).speed.get(), r);
      EXPECT_EQ(Record(k).step_x.get(), 0);
      EXPECT_EQ(Record(k).step_y.get(), r * 4096);
      EXPECT_EQ(PairX(k).get(), 0);
      EXPECT_EQ(PairY(k).get(), -r * 4096);
    }
    EXPECT_EQ(Running(handle), frame < 46);
  }
  // The layers' motion is the stage's: its accessor reads what the ramp left.
  const uint32_t heading = Alloc(4), speed = Alloc(4);
  for (uint32_t k = 0; k < 3; ++k) {
    Poke<uint32_t>(heading, 99);
    Call(sym::GetLayerMotion, 1 + k, heading, speed);
    EXPECT_EQ(Peek<uint32_t>(heading), 0u);
    EXPECT_EQ(Peek<int32_t>(speed), 23);
  }
}

TEST_F(ScrollLockTest, StartersWithoutTaskMemoryEndAndWriteNothing) {
  FillTaskMemory();
  W()->origin_x = 7;
  for (CodeSymbol starter : {sym::ScrollLockStarter, sym::LayerRadiusRampStarter}) {
    const uint32_t handle = Start(starter);
    Frame();
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(W()->origin_x.get(), 7);
}

}  // namespace
}  // namespace orvane::module
