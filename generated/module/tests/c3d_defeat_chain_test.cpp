// Composite unit D's defeat from its starter to the stage request, on the
// module's task manager with the unit's own part bursts: the frame of each
// state, the seed's steps, the sub-tasks it starts, the part colours, the
// overlay's fade and the frame that asks for the next stage segment.
#include <algorithm>
#include <map>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/c3d_fixture.h"

namespace orvane::module {
namespace {

class C3DDefeatChainTest : public C3DTest {
 protected:
  C3DDefeatChainTest() {
    for (DataSymbol table :
         {sym::Composite3DCoreBurstTable, sym::Composite3DSideBurstTableA, sym::Composite3DSideBurstTableB,
          sym::Composite3DPartBurstTable, sym::Composite3DSlotBurstTable, sym::Composite3DFinalBurstTable,
          sym::Composite3DVolleyTable}) {
      FillDescriptors(table, 12, 1);
    }
    for (uint32_t i = 0; i < 64; ++i) {
      FinalDebrisRecord& d = Guest().Data<FinalDebrisRecord>(sym::Composite3DDebrisTable)[i];
      d.kind = 70 + i;
      d.offset_x = static_cast<int32_t>(i) * kPx;
      d.effect_kind = 90;
      d.effect_count = 1;
    }
    SetWord(sym::CameraTableList, 0xC0FFEE, 4);  // the flash's camera table
    W()->parts[0].opening = 1;  // slot 0 in use, slot 1 not
  }
  // Draws from `from` to `to`.
  static uint32_t Steps(uint32_t from, uint32_t to) {
    for (uint32_t n = 0; n < 100000; ++n, from = SeedAfter(from, 1)) {
      if (from == to) return n;
    }
    return ~0u;
  }
};

TEST_F(C3DDefeatChainTest, TheDefeatRunsFromItsStarterToTheStageRequest) {
  const CodeSymbol draw_sprite = sym::DrawSpriteById;
  StartCycle(sym::Composite3DDefeatStarter);
  Frame();
  EXPECT_EQ(WordAt(sym::SequenceModeWordB), 1u);
  EXPECT_EQ(WordAt(sym::PhaseBFlag), 1u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  EXPECT_EQ(CallsOf(sym::PhaseChangeBroadcast).size(), 1u);
  EXPECT_EQ(W()->word_32.get(), 256u);
  const gp<Composite3DDefeatBlock> b = BlockOf<Composite3DDefeatBlock>(sym::Composite3DDefeatStep);
  ASSERT_TRUE(b);

  // Frame 2: states 0 and 1, the opening bursts (16 descriptors), the two
  // slot bursts, four timer and angle draws and the throw of slot 0.
  uint32_t seed = Seed();
  Frame();
  EXPECT_EQ(Steps(seed, Seed()), 4 * (4 + 6 + 6) + 2 * 4 * 4 + 4 + 1);
  EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::Composite3DMainRoutineDefeat));
  EXPECT_EQ(b->state.get(), 1);
  EXPECT_EQ(W()->parts[0].word_112.get(), 64);
  EXPECT_EQ(W()->parts[0].fall_x.get(), W()->parts[0].x.get());
  EXPECT_EQ(W()->parts[0].fall_y.get(), 0x1800000);
  EXPECT_EQ(W()->parts[1].word_112.get(), 0);
  const int t_core = b->countdown + 1, t_a = b->side_a_timer + 1, t_b = b->side_b_timer + 1;

  // Every frame to the request: the state, the colour of part 0, the
  // overlay level, the overlay's tile calls and the seed's steps.
  struct FrameLog {
    int32_t state;
    uint32_t colour;
    int32_t overlay;
    size_t tiles;
    uint32_t steps;
    uint32_t gate, pulse, period;
  };
  std::map<int, FrameLog> log;
  std::map<int32_t, int> entered;
  int requested = -1, boss_end = -1;
  size_t tiles_before = 0;
  while (frame_ < 2000) {
    seed = Seed();
    Frame();
    const size_t tiles = CallsOf(draw_sprite).size();
    log[frame_] = {b->state,
                   W()->elements[0].colour,
                   W()->overlay_level,
                   tiles - tiles_before,
                   Steps(seed, Seed()),
                   GameBlock::Fixed(Guest()).segment_entry_present().get(),
                   GameBlock::Fixed(Guest()).segment_entry_word().get(),
                   GameBlock::Fixed(Guest()).meter_reload().get()};
    tiles_before = tiles;
    if (!entered.count(b->state)) entered[b->state] = frame_;
    if (boss_end < 0 && GameBlock::Fixed(Guest()).top_dim_request().get() == 1) boss_end = frame_;
    if (Peek<uint8_t>(Addr(sym::StageAdvanceRequest)) != 0) {
      requested = frame_;
      break;
    }
  }
  ASSERT_GT(requested, 0);

  // The frame timeline.
  const int s2 = 1 + std::max({t_core, t_a, t_b});
  const int v34 = s2 + 2 + 33 * 5;
  EXPECT_EQ(entered[2], s2);
  EXPECT_EQ(entered[10], s2 + 1);
  EXPECT_EQ(entered[20], v34);
  EXPECT_EQ(entered[25], v34 + 37);
  EXPECT_EQ(entered[30], v34 + 54);
  EXPECT_EQ(entered[34], v34 + 55);
  EXPECT_EQ(entered[35], v34 + 74);
  EXPECT_EQ(entered[40], v34 + 147);
  EXPECT_EQ(boss_end, v34 + 252);
  EXPECT_EQ(requested, v34 + 268);

  // The part bursts' sub-tasks as their timers run out, the defeat task
  // with the last volley.
  std::vector<std::pair<int, uint32_t>> started;
  for (const Started& s : tasks_) started.emplace_back(s.frame, s.routine);
  std::vector<std::pair<int, uint32_t>> expected = {{1 + t_core, Addr(sym::Composite3DCoreBurstTask)},
                                                    {1 + t_a, Addr(sym::Composite3DPartBurstTaskA)},
                                                    {1 + t_b, Addr(sym::Composite3DPartBurstTaskB)}};
  std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  expected.emplace_back(v34, Addr(sym::Composite3DDefeatTask));
  EXPECT_EQ(started, expected);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tasks_[i].words, (std::vector<uint32_t>{1, 0, 0, 0}));
  EXPECT_EQ(tasks_[3].words, (std::vector<uint32_t>{0, 0, 0, 0}));

  // The colour ramp: a step per volley from 129, then the flash from 94 to
  // white, 8 a frame after 16 frames.
  for (int n = 1; n <= 34; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(log[s2 + 2 + (n - 1) * 5].colour, static_cast<uint32_t>(128 + n) * 0x10101u);
  }
  EXPECT_EQ(log[v34 + 16].colour, 94u * 0x10101u);
  EXPECT_EQ(log[v34 + 17].colour, 102u * 0x10101u);
  EXPECT_EQ(log[v34 + 37].colour, 255u * 0x10101u);
  EXPECT_EQ(log[v34 + 37].gate, 1u);
  EXPECT_EQ(log[v34 + 37].period, 0u);
  EXPECT_EQ(log[v34 + 54].gate, 0u);

  // The explosion: 64 pieces with three draws each, 22 shards with two,
  // one seeded effect each, the final burst's 12 descriptors and the
  // motion angle.
  const int e = v34 + 55;
  EXPECT_EQ(log[e].steps, 64u * 3 + 22 * 2 + 64 + 12 * 4 + 1);
  EXPECT_EQ(log[e].period, 1u);
  EXPECT_EQ(WordAt(sym::ModuleRequestWords, 0), 4u);
  EXPECT_EQ(WordAt(sym::ModuleRequestWords, 4), 0xC0FFEEu);
  EXPECT_EQ(W()->param_a.get(), 48);
  // The scatter: 34 units at the pairs and three pairs on the grid.
  EXPECT_EQ(units_.size(), 34u + 6u);
  EXPECT_EQ(log[v34 + 74].period, 0u);
  EXPECT_EQ(log[v34 + 147].gate, 0u);

  // The overlay: drawn at 192 in the explosion's frame, 3 less a frame, last
  // drawn in the 63rd fading frame.
  for (int f = e - 1; f <= e + 65; ++f) {
    SCOPED_TRACE(f);
    const int32_t level = f < e ? 0 : std::max(192 - 3 * (f - e), 0);
    EXPECT_EQ(log[f].overlay, level);
    EXPECT_EQ(log[f].tiles, level != 0 ? 80u : 0u);
  }

  // The end repeats every frame: the request again, the task still there.
  Poke<uint8_t>(Addr(sym::StageAdvanceRequest), 0);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageAdvanceRequest)), 1u);
  EXPECT_EQ(b->state.get(), 40);
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::Composite3DDefeatStep)});
}

}  // namespace
}  // namespace orvane::module
