// The tinted unit A's drop-and-swing piece through its entries on the task
// manager: the first frame's set-up, the fall trail's spark with its draws
// and the seed (with the ring full too), the fall's length from 320.0 and the
// swing's start, the swing's wave (a small negative amplitude gives none),
// the spark pairs by phase and tick, the arrival spray and the hand-over to
// the call sequence, a block in no known state, and the starter without task
// memory.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kOriginX = 100 * kPx, kOriginY = 300 * kPx;
constexpr int32_t kRestX = 64 * kPx, kRestY = -36 * kPx;
constexpr uint32_t kSparkOwner = 0x5A;

// The drop task's block by word: state, descent step, rest offsets, swing
// amplitude and phase.
struct DropWords {
  be<int32_t> state, unused_4, descent, rest_x, rest_y, unused_20, amplitude, phase;
  uint8_t unused_32[16];
};
static_assert(sizeof(DropWords) == 48);

// One spark as the piece throws it: its variant, speed and direction.
struct DropSpark {
  uint32_t variant, speed, angle;
  bool operator==(const DropSpark&) const = default;
};

DropSpark ModelSpark(HostSeed& h, uint32_t spread, int32_t base, uint32_t turn) {
  const uint32_t variant = h.Int(15);
  const uint32_t speed = 4 + h.Int(spread);
  const uint32_t angle = static_cast<uint32_t>(base - static_cast<int32_t>(h.Int(turn))) & 511;
  return {variant, speed, angle};
}
void ModelPairs(HostSeed& h, std::vector<DropSpark>& out, int pairs, uint32_t spread, int32_t base_a, int32_t base_b,
                uint32_t turn) {
  for (int k = 0; k < pairs; ++k) {
    out.push_back(ModelSpark(h, spread, base_a, turn));
    out.push_back(ModelSpark(h, spread, base_b, turn));
  }
}

class DropSwingTest : public TintedUnitATest {
 protected:
  DropSwingTest() {
    unit_manager_ = Call<uint32_t>(sym::InitTaskManager, object_ + sizeof(ObjectRecord), 0u);
    W()->unit_task_manager = unit_manager_;
    W()->origin_x = kOriginX;
    W()->origin_y = kOriginY;
    W()->spark_owner = kSparkOwner;
    for (CodeSymbol s : {sym::SetVelocityFromAngleB, sym::CallSequenceStarterB}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
    SetTick(1);
  }

  void SetTick(uint32_t tick) { SetWord(sym::StageTickWord, tick); }
  // A drop task in the swing at `phase` with `amplitude`, resting where the
  // starter's first frame puts it.
  uint32_t StartSwing(int32_t amplitude, int32_t phase) {
    gp<DropWords> b;
    const uint32_t handle = StartOnBlock(sym::DropSwingWorker, &b);
    b->state = 10;
    b->rest_x = kRestX;
    b->rest_y = kRestY;
    b->amplitude = amplitude;
    b->phase = phase;
    return handle;
  }
  // The sparks thrown, as the ring and the velocity call saw them.
  std::vector<DropSpark> Sparks() {
    std::vector<DropSpark> out;
    const auto spawns = Args(sym::SpawnSpriteEffect, 3);
    const auto velocities = Args(sym::SetVelocityFromAngleB, 3);
    EXPECT_EQ(spawns.size(), velocities.size());
    for (size_t k = 0; k < spawns.size() && k < velocities.size(); ++k) {
      EXPECT_EQ(spawns[k][0], 2u);
      EXPECT_EQ(spawns[k][1], kSparkOwner);
      EXPECT_EQ(velocities[k][0], spark_ring_full_ ? 0u : sparks_.at(k));
      out.push_back({spawns[k][2], velocities[k][1], velocities[k][2]});
    }
    return out;
  }

  uint32_t unit_manager_ = 0;
};

// ---- the start and the fall ---------------------------------------------------

TEST_F(DropSwingTest, TheFirstFrameSetsThePieceUpAndFallsAtOnce) {
  W()->drop_offset_y = 20 * kPx;
  P(5).anim_state = 7;
  SetSeed(0x1357);
  HostSeed h{0x1357};
  const uint32_t handle = Start(sym::DropSwingStarter);
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(sym::DropSwingWorker));
  EXPECT_EQ(BlockOf<DropWords>(handle)->state.get(), 0);
  EXPECT_TRUE(CallsOf(sym::AddObjectEmitter).empty());

  Frame();
  // The emitter at the dropping piece (slot 8).
  ASSERT_EQ(Args(sym::AddObjectEmitter, 1), (std::vector<std::vector<uint32_t>>{{object_}}));
  EXPECT_EQ(W()->emitter_slots[8].get(), emitter_serial_);
  EXPECT_EQ(P(5).anim_state.get(), 2);
  EXPECT_EQ(P(8).hidden_flag.get(), 1u);
  EXPECT_EQ(W()->drop_param_a.get(), 64);
  EXPECT_EQ(W()->drop_param_b.get(), static_cast<int32_t>(8 + h.Int(16)));
  EXPECT_EQ(W()->drop_offset_y.get(), 22 * kPx);
  const gp<DropWords> b = BlockOf<DropWords>(handle);
  EXPECT_EQ(b->state.get(), 1);
  EXPECT_EQ(b->descent.get(), 32);
  EXPECT_EQ(b->rest_x.get(), kRestX);
  EXPECT_EQ(b->rest_y.get(), kRestY);
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_TRUE(CallsOf(sym::SpawnSpriteEffect).empty());
}

// The dropping piece is the owner's second point, where its draw task puts
// the piece; the spark owner word is none of the words of part 0 that the
// draw task writes every frame.
TEST_F(DropSwingTest, TheFallMovesTheOwnersSecondPointAndItsSparksKeepTheirOwner) {
  const gp<Type1a10Work> owner(work_);
  owner->offset_300 = 5 * kPx;
  owner->offset_304 = 20 * kPx;
  owner->parts[0].x = 0x11111111;
  owner->parts[0].y = 0x22222222;
  SetTick(0);
  Start(sym::DropSwingStarter);
  Frame();
  Frame();
  EXPECT_EQ(owner->offset_304.get(), 22 * kPx);
  EXPECT_EQ(owner->offset_300.get(), 5 * kPx);
  ASSERT_EQ(Args(sym::SpawnSpriteEffect, 2), (std::vector<std::vector<uint32_t>>{{2, kSparkOwner}}));
  EXPECT_EQ(Creation(Guest()).x.get(), kOriginX + 5 * kPx);
  EXPECT_EQ(Creation(Guest()).y.get(), kOriginY + 22 * kPx);
}

class DropTrailTest : public DropSwingTest, public ::testing::WithParamInterface<bool> {
 protected:
  DropTrailTest() { spark_ring_full_ = GetParam(); }
};

// Every fourth tick one spark leaves the piece where it now is.
TEST_P(DropTrailTest, TheFallThrowsASparkEveryFourthTick) {
  W()->drop_offset_x = 5 * kPx;
  W()->drop_offset_y = 20 * kPx;
  SetTick(8);
  SetSeed(0x2468);
  HostSeed h{0x2468};
  Start(sym::DropSwingStarter);
  Frame();
  Frame();
  h.Int(16);  // the first frame's parameter
  const DropSpark spark = ModelSpark(h, 32, -240, 31);
  EXPECT_EQ(Sparks(), (std::vector<DropSpark>{spark}));
  EXPECT_EQ(Seed(), h.seed);
  const CreationWords& at = Creation(Guest());
  EXPECT_EQ(at.x.get(), kOriginX + 5 * kPx);
  EXPECT_EQ(at.y.get(), kOriginY + 22 * kPx);
  EXPECT_EQ(at.number.get(), kSparkOwner);
  EXPECT_EQ(at.kind.get(), 2u);
  EXPECT_EQ(at.extra.get(), spark.variant);

  ClearCalls();
  for (uint32_t tick : {9u, 10u, 11u}) {
    SetTick(tick);
    Frame();
  }
  EXPECT_TRUE(CallsOf(sym::SpawnSpriteEffect).empty());
}

INSTANTIATE_TEST_SUITE_P(Ring, DropTrailTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Full" : "Free"); });

// From 320.0 at 2.0 a frame the piece passes 384.0 on the 33rd frame (the
// test is strictly below), then swings for 64 frames.
TEST_F(DropSwingTest, ThePieceFallsPast384ThenSwingsBackIntoItsRest) {
  W()->origin_y = 300 * kPx;
  W()->drop_offset_y = 20 * kPx;
  const uint32_t handle = Start(sym::DropSwingStarter);
  Frame();
  for (int frame = 1; frame < 33; ++frame) Frame();
  EXPECT_EQ(W()->drop_offset_y.get(), 84 * kPx);
  EXPECT_EQ(BlockOf<DropWords>(handle)->state.get(), 1);
  EXPECT_EQ(TasksAt(sym::PartFrameStarterF, unit_manager_), 0u);

  Frame();
  const gp<DropWords> b = BlockOf<DropWords>(handle);
  EXPECT_EQ(b->state.get(), 10);
  EXPECT_EQ(b->phase.get(), 0);
  EXPECT_EQ(b->amplitude.get(), (86 + 36) * kPx);
  EXPECT_EQ(W()->drop_offset_x.get(), kRestX);
  EXPECT_EQ(P(5).anim_frame.get(), 7);
  EXPECT_EQ(TasksAt(sym::PartFrameStarterF, unit_manager_), 1u);
  EXPECT_EQ(TasksAt(sym::PartFrameStarterF), 0u);

  for (int frame = 1; frame < 64; ++frame) Frame();
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterB), 0u);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(W()->drop_offset_x.get(), kRestX);
  EXPECT_EQ(W()->drop_offset_y.get(), kRestY);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterB), 1u);
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterB, unit_manager_), 0u);
}

// ---- the swing ----------------------------------------------------------------

struct WaveRow {
  const char* name;
  int32_t amplitude, phase;
  int32_t state;  // part 5's state after the frame (2 before)
};

class DropWaveTest : public DropSwingTest, public ::testing::WithParamInterface<WaveRow> {};

// The amplitude is cut to whole 1/16 pixels toward zero before it scales the
// sine entry.
TEST_P(DropWaveTest, TheOffsetIsTheAmplitudeLessTheWaveAboveTheRest) {
  const WaveRow& row = GetParam();
  P(5).anim_state = 2;
  StartSwing(row.amplitude, row.phase);
  Frame();
  const int32_t wave = (row.amplitude / 4096) * TableSine(static_cast<uint32_t>(row.phase));
  EXPECT_EQ(W()->drop_offset_y.get(), row.amplitude - wave + kRestY);
  EXPECT_EQ(P(5).anim_state.get(), row.state);
}

INSTANTIATE_TEST_SUITE_P(Rows, DropWaveTest,
                         ::testing::Values(WaveRow{"SmallNegativeNoWave", -4095, 40, 2},
                                           WaveRow{"NegativeCut", -4097 * 3, 40, 2},
                                           WaveRow{"PhaseZero", 122 * kPx + 5, 0, 2},
                                           WaveRow{"FromPhase80", 122 * kPx, 80, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PairRow {
  const char* name;
  int32_t phase;
  uint32_t tick;
  bool throws;
};

class DropPairTest : public DropSwingTest, public ::testing::WithParamInterface<std::tuple<PairRow, bool>> {
 protected:
  DropPairTest() { spark_ring_full_ = std::get<1>(GetParam()); }
};

// From phase 80 on, on even ticks, two pairs leave 16.0 above the resting
// place, one spark of each pair to either side.
TEST_P(DropPairTest, TheSwingThrowsTwoPairsFromPhase80OnEvenTicks) {
  const PairRow& row = std::get<0>(GetParam());
  SetTick(row.tick);
  SetSeed(0x3579);
  HostSeed h{0x3579};
  const uint32_t handle = StartSwing(100 * kPx, row.phase);
  Frame();
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(BlockOf<DropWords>(handle)->phase.get(), row.phase + 2);
  std::vector<DropSpark> expected;
  if (row.throws) ModelPairs(h, expected, 2, 32, 136, -104, 31);
  EXPECT_EQ(Sparks(), expected);
  EXPECT_EQ(Seed(), h.seed);
  if (!row.throws) return;
  const CreationWords& at = Creation(Guest());
  EXPECT_EQ(at.x.get(), kOriginX + kRestX);
  EXPECT_EQ(at.y.get(), kOriginY + kRestY - 16 * kPx);
  EXPECT_EQ(at.number.get(), kSparkOwner);
  EXPECT_EQ(at.kind.get(), 2u);
  EXPECT_EQ(at.extra.get(), expected.back().variant);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DropPairTest,
    ::testing::Combine(::testing::Values(PairRow{"Phase80Even", 80, 2, true}, PairRow{"Phase124Even", 124, 6, true},
                                         PairRow{"Phase78Even", 78, 2, false}, PairRow{"Phase80Odd", 80, 3, false}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "RingFull" : "");
    });

class DropArrivalTest : public DropSwingTest, public ::testing::WithParamInterface<uint32_t> {};

// The last swing frame (after its pairs on an even tick) throws eight pairs,
// rests the piece and hands over to the call sequence in the own manager.
TEST_P(DropArrivalTest, TheArrivalSpraysRestsThePieceAndStartsTheSequence) {
  const uint32_t tick = GetParam();
  SetTick(tick);
  SetSeed(0x4242);
  HostSeed h{0x4242};
  const uint32_t handle = StartSwing(100 * kPx, 126);
  Frame();
  std::vector<DropSpark> expected;
  if (tick % 2 == 0) ModelPairs(h, expected, 2, 32, 136, -104, 31);
  ModelPairs(h, expected, 8, 16, 152, -88, 63);
  EXPECT_EQ(Sparks(), expected);
  EXPECT_EQ(Seed(), h.seed);
  const CreationWords& at = Creation(Guest());
  EXPECT_EQ(at.x.get(), kOriginX + kRestX);
  EXPECT_EQ(at.y.get(), kOriginY + kRestY - 16 * kPx);
  EXPECT_EQ(W()->drop_offset_x.get(), kRestX);
  EXPECT_EQ(W()->drop_offset_y.get(), kRestY);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(TasksAt(sym::CallSequenceStarterB), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ticks, DropArrivalTest, ::testing::Values(2u, 3u),
                         [](const auto& info) { return std::string(info.param % 2 ? "Odd" : "Even"); });

// ---- other blocks -------------------------------------------------------------

TEST_F(DropSwingTest, ABlockInNoKnownStateGoesOnDoingNothing) {
  gp<DropWords> b;
  const uint32_t handle = StartOnBlock(sym::DropSwingWorker, &b);
  b->state = 5;
  W()->drop_offset_y = 20 * kPx;
  SetTick(4);
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(W()->drop_offset_y.get(), 20 * kPx);
  EXPECT_TRUE(CallsOf(sym::SpawnSpriteEffect).empty());
  EXPECT_TRUE(CallsOf(sym::AddObjectEmitter).empty());
}

TEST_F(DropSwingTest, TheStarterWithoutTaskMemoryEnds) {
  FillTaskMemory();
  const uint32_t handle = Start(sym::DropSwingStarter);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_TRUE(CallsOf(sym::AddObjectEmitter).empty());
}

}  // namespace
}  // namespace orvane::module
