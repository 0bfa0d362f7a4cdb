// The tinted unit A's part bursts through their entries on the task manager:
// what the starters fill and push, the first frame's marks and push, one
// phase's spawn points, depths, velocities, particle turns and the seed
// after it (with the rings full too), the phase frames and the end, the
// parent link by library, a block in no known state, and starters without
// task memory.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/players/player_record.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

// The owner's class word, expected as the second argument of SetObjectTarget whenever a burst
// passes on its parent link in the six-argument form.
constexpr uint32_t kClassWord = 0xC1A5;
constexpr int32_t kOwnerDepth = 12;  // 10 + 2
constexpr int32_t kPartX = 100 * kPx, kPartY = 50 * kPx;
// C++ division rounds toward zero: -0x50003 is -327683 and a quarter of it is -81920, where an
// arithmetic shift would give -81921. Only the negative x offset tells the two apart; the positive
// y offset rounds the same way in both.
constexpr int32_t kDx = -0x50003, kDy = 0x30007;  // odd, so that the halves and quarters round
// Reaches above the low 16 bits, so the phase test can see that the first debris keeps only 0x2345
// of it in its flags.
constexpr uint32_t kEntryValue = 0x12345;
constexpr uint32_t kCopyWord = 0xC0B1;

// Gives the owner known depth and class words, the copy word, a second task manager and uniform
// burst tables. Tests then either run a starter, or put a worker straight on a filled block with
// StartBurst and choose the depth, side and link themselves.
class PartBurstTest : public TintedUnitATest {
 protected:
  explicit PartBurstTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TintedUnitATest(build) {
    Poke<int32_t>(object_ + 168, 10);
    Poke<int32_t>(object_ + 184, 2);
    Poke<uint32_t>(object_ + 12, kClassWord);
    W()->burst_copy_word = kCopyWord;
    // This manager lies right behind the object record and is separate from `manager_`, so the
    // swell test can tell which of the two a burst started its follow-up task in.
    unit_manager_ = Call<uint32_t>(sym::InitTaskManager, object_ + sizeof(ObjectRecord), 0u);
    W()->unit_task_manager = unit_manager_;
    struct Table {
      DataSymbol symbol;
      uint32_t entries;
    };
    // The entry counts equal the phase counts in the length test: 6 for A, 23 for B and both D
    // workers, 12 for C and E.
    for (const Table& table :
         {Table{sym::PartBurstTableA, 6}, Table{sym::PartBurstTableBD, 23}, Table{sym::PartBurstTableC, 12}}) {
      for (uint32_t i = 0; i < table.entries; ++i) {
        // An entry is 36 bytes long and its first four words are set here: the kind handed to
        // SpawnDelayedEffect, the value for the first debris's flags, and the x and y offsets. The
        // entries of a table are alike, so the expected spawn point does not depend on which entry
        // a phase reads.
        const uint32_t entry = Addr(table.symbol) + 36 * i;
        Poke<uint32_t>(entry, 30);
        Poke<uint32_t>(entry + 4, kEntryValue);
        Poke<int32_t>(entry + 8, kDx);
        Poke<int32_t>(entry + 12, kDy);
      }
    }
  }
  // A burst task of `worker` on part `part`, as the starters elsewhere leave
  // it.
  uint32_t StartBurst(CodeSymbol worker, uint32_t part, int32_t depth, int32_t side, uint32_t link) {
    gp<PartBurstBlock> b;
    const uint32_t handle = StartOnBlock(worker, &b);
    // From state 0 the worker's first frame marks the part and fires the first phase, so a test
    // needs no extra frame before it checks.
    b->burst_state = 0;
    b->burst_part = PartAt(part);
    b->burst_depth = depth;
    b->burst_side = side;
    b->burst_link_index = link;
    return handle;
  }

  uint32_t unit_manager_ = 0;  // the enemy's own manager, where the swell starts
};

// ---- starters -----------------------------------------------------------------

struct StarterRow {
  // One starter with the block and sound it must leave behind. `cue` holds the four arguments of
  // PushSoundCommandC in register order; the two flags tell whether the block receives the
  // starter's argument and the enemy's copy word.
  const char* name;
  CodeSymbol starter, worker;
  uint32_t part;
  uint32_t at;  // the part's place in the enemy's work area, as composite enemy B's phases name it
  int32_t depth, side;
  std::vector<uint32_t> cue;
  bool takes_link, copies_word;
};

// Not 0, so that a starter which ignores its argument, and so leaves 0 in the block, can be told
// from one that stores it.
constexpr uint32_t kStartLink = 3;

class PartBurstStarterTest : public PartBurstTest, public ::testing::WithParamInterface<StarterRow> {};

// One frame is enough: the starter fills the block, pushes its cue and hands its own task over to
// the worker. The handle therefore stays valid and only the routine behind it changes.
TEST_P(PartBurstStarterTest, FillsTheBlockPushesTheCueAndSwitches) {
  const StarterRow& row = GetParam();
  const uint32_t handle = Start(row.starter, {kStartLink});
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(row.worker));
  const gp<PartBurstBlock> b = BlockOf<PartBurstBlock>(handle);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->burst_state.get(), 0);
  EXPECT_EQ(b->burst_part.get(), PartAt(row.part));
  // Parts are 88 bytes apart, with part 0 at 7128. Part 18 is thus at 7128 + 18 * 88 = 8712, which
  // checks PartAt against a plain offset.
  EXPECT_EQ(b->burst_part.get(), W().address() + row.at);
  EXPECT_EQ(b->burst_depth.get(), row.depth);
  EXPECT_EQ(b->burst_side.get(), row.side);
  EXPECT_EQ(Args(sym::PushSoundCommandC, 4), (std::vector<std::vector<uint32_t>>{row.cue}));
  EXPECT_EQ(b->burst_link_index.get(), row.takes_link ? kStartLink : 0u);
  EXPECT_EQ(b->copied_word.get(), row.copies_word ? kCopyWord : 0u);
}

// The depths are the owner's 10 + 2 = 12 plus an amount of the starter's own: 7 for A, 9 for D and
// I, 10 for the starters with a side. The sided starters also share one cue, and those with side 0
// share the other.
INSTANTIATE_TEST_SUITE_P(
    Starters, PartBurstStarterTest,
    ::testing::Values(
        StarterRow{"A", sym::PartBurstStarterA, sym::PartBurstA, 18, 8712, 19, 0, {5, 94, 60, 33}, false, false},
        StarterRow{"B", sym::PartBurstStarterB, sym::PartBurstB, 14, 8360, 22, 1, {5, 95, 50, 35}, false, false},
        StarterRow{"C", sym::PartBurstStarterC, sym::PartBurstB, 13, 8272, 22, -1, {5, 95, 50, 35}, false, false},
        StarterRow{"D", sym::PartBurstStarterD, sym::PartBurstC, 6, 7656, 21, 0, {5, 94, 60, 33}, true, true},
        StarterRow{"E", sym::PartBurstStarterE, sym::PartBurstD, 12, 8184, 22, 1, {5, 95, 50, 35}, true, false},
        StarterRow{"F", sym::PartBurstStarterF, sym::PartBurstD, 11, 8096, 22, -1, {5, 95, 50, 35}, true, false},
        StarterRow{"G", sym::PartBurstStarterG, sym::PartBurstDTwin, 16, 8536, 22, 1, {5, 95, 50, 35}, true, false},
        StarterRow{"H", sym::PartBurstStarterH, sym::PartBurstDTwin, 15, 8448, 22, -1, {5, 95, 50, 35}, true, false},
        StarterRow{"I", sym::PartBurstStarterI, sym::PartBurstE, 21, 8976, 21, 0, {5, 94, 60, 33}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartBurstTest, AStarterWithoutTaskMemoryEndsWithoutACue) {
  // With the task memory used up, a starter can get no block. It must then end its task in that
  // same frame, before the sound is pushed.
  FillTaskMemory();
  for (CodeSymbol starter : {sym::PartBurstStarterA, sym::PartBurstStarterB, sym::PartBurstStarterC,
                             sym::PartBurstStarterD, sym::PartBurstStarterE, sym::PartBurstStarterF,
                             sym::PartBurstStarterG, sym::PartBurstStarterH, sym::PartBurstStarterI}) {
    const uint32_t handle = Start(starter);
    Frame();
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
}

// ---- one phase ----------------------------------------------------------------

struct PhaseRow {
  // What the first phase of one worker must produce. `pushes` marks the workers that write the
  // enemy's push words, and in these rows the same workers give their debris the copy word as its
  // anchor; `second` marks those that spawn two debris objects.
  const char* name;
  CodeSymbol worker;
  uint32_t part;
  int32_t side;
  int32_t x, y;               // the spawn point
  int32_t first_depth;        // of the first debris (the block's depth is 30)
  uint32_t a_base, a_spread;  // a = a_base + a draw of 0..a_spread
  bool pushes, second;
  int32_t second_value;
  int32_t state;  // the part's state after the first frame (7 was there)
};

constexpr int32_t kDepth = 30;

// The table offset is used whole by A, halved by B and quartered by the others. The sided workers
// add 24 pixels and mirror the sum for side -1. Their angle base is 248 - 40 * side, which gives
// 208 on the right and 288 on the left.
const PhaseRow kPhaseRows[] = {
    {"A", sym::PartBurstA, 18, 0, kPartX + kDx, kPartY + kDy, kDepth, 240, 32, false, true, 10, 6},
    {"BRight", sym::PartBurstB, 14, 1, kPartX + kDx / 2 + 24 * kPx, kPartY + kDy / 2, kDepth + 1, 208, 16, true, false,
     0, 7},
    {"BLeft", sym::PartBurstB, 13, -1, kPartX - (kDx / 2 + 24 * kPx), kPartY + kDy / 2, kDepth + 1, 288, 16, true,
     false, 0, 7},
    {"C", sym::PartBurstC, 6, 0, kPartX + kDx / 4, kPartY + kDy / 4 + 64 * kPx, kDepth, 248, 16, false, true, 4, 1},
    {"E", sym::PartBurstE, 21, 0, kPartX + kDx / 4, kPartY + kDy / 4 + 64 * kPx, kDepth, 248, 16, false, true, 4, 1},
    {"DRight", sym::PartBurstD, 12, 1, kPartX + kDx / 4 + 24 * kPx, kPartY + kDy / 4, kDepth + 1, 208, 16, true, false,
     0, 1},
    {"DTwinLeft", sym::PartBurstDTwin, 15, -1, kPartX - (kDx / 4 + 24 * kPx), kPartY + kDy / 4, kDepth + 1, 288, 16,
     true, false, 0, 1},
};

class PartBurstPhaseTest : public PartBurstTest, public ::testing::WithParamInterface<std::tuple<PhaseRow, bool>> {
 protected:
  // The flag has to be set before the first frame, because it decides whether the spawn routines
  // return a record or 0.
  PartBurstPhaseTest() { ring_full_ = std::get<1>(GetParam()); }
};

TEST_P(PartBurstPhaseTest, TheFirstFrameMarksThePartAndFiresAPhaseInTheDrawOrder) {
  const PhaseRow& row = std::get<0>(GetParam());
  // The 7 here and the 5s in the push words below are markers: a worker that should leave these
  // fields alone must leave the marker in them.
  P(row.part).anim_state = 7;
  P(row.part).pos_x = kPartX;
  P(row.part).pos_y = kPartY;
  W()->push_count = 5;
  W()->push_angle = 5;
  SetSeed(0x2468);
  // Replays the game's random draws on the host. Each expected value below takes its draw in the
  // order the worker does, so moving one of these statements shifts all the later values.
  HostSeed h{0x2468};
  const uint32_t handle = StartBurst(row.worker, row.part, kDepth, row.side, 0);
  Frame();
  EXPECT_TRUE(Running(handle));

  EXPECT_EQ(P(row.part).burst_flag.get(), 1u);
  EXPECT_EQ(P(row.part).hidden_flag.get(), 1u);
  EXPECT_EQ(P(row.part).anim_state.get(), row.state);
  if (row.pushes) {
    EXPECT_EQ(W()->push_count.get(), 48);
    // This draw exists only for the pushing workers and comes before the phase's own draws. With
    // side 1 the angle is 459 plus the draw, with side -1 it is 43 plus the draw.
    EXPECT_EQ(W()->push_angle.get(), static_cast<int32_t>(251 + 208 * row.side + h.Int(16)));
  } else {
    EXPECT_EQ(W()->push_count.get(), 5);
  }

  // The angle is drawn first and the speed second; the second debris then draws its speed before
  // its turn away from the first one's angle.
  const uint32_t a = row.a_base + h.Int(row.a_spread);
  const uint32_t speed = 72 + h.Int(16);
  // With the rings full there is no record, and the velocity routine is still called, with 0 in
  // its place. The conditional also keeps `at(0)` from throwing on the empty list.
  std::vector<std::vector<uint32_t>> velocities = {{ring_full_ ? 0u : records_.at(0), speed, a}};
  if (row.second) {
    const uint32_t second_speed = (72 + h.Int(16)) * 2;
    const uint32_t turned = a - 16 + h.Int(32);
    velocities.push_back({ring_full_ ? 0u : records_.at(1), second_speed, turned});
  }
  std::vector<uint32_t> turns;
  // Each particle turns to within 32 of the debris angle: with an angle of 208, a draw of 0 gives
  // 208 - 32 = 176. The three draws close the phase.
  for (int k = 0; k < 3; ++k) turns.push_back((a - 32 + h.Mod(65)) & 0xFFFF);
  // Equal seeds show that the worker made exactly these draws, also when the rings are full and
  // nothing is created.
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_EQ(Args(sym::SetVelocityFromAngle, 3), velocities);

  std::vector<std::vector<uint32_t>> spawns = {{30, static_cast<uint32_t>(row.first_depth)}};
  if (row.second) spawns.push_back({30, kDepth + 1});
  EXPECT_EQ(Args(sym::SpawnDelayedEffect, 2), spawns);
  EXPECT_EQ(Args(sym::SpawnPooledEffect, 2),
            (std::vector<std::vector<uint32_t>>{{0, kDepth + 1}, {24, kDepth + 1}, {24, kDepth + 1}}));
  // The creation words still hold what the last spawn of the frame left there, so number and kind
  // are those of the third particle: depth 31 and kind 24.
  const CreationWords& at = Creation(Guest());
  EXPECT_EQ(at.x.get(), row.x);
  EXPECT_EQ(at.y.get(), row.y);
  EXPECT_EQ(at.number.get(), static_cast<uint32_t>(kDepth + 1));
  EXPECT_EQ(at.kind.get(), 24u);
  // Everything below reads the spawned records, and with full rings there are none.
  if (ring_full_) return;

  const DelayedEffectRecord& first = At<DelayedEffectRecord>(records_.at(0));
  EXPECT_EQ(first.flags.get(), 0x2345u);
  EXPECT_EQ(first.anchor.get(), row.pushes ? static_cast<int32_t>(kCopyWord) : 0);
  // The second debris is a delayed, fainter follower of the first: it waits 2, has alpha 112, and
  // its flags are a constant of the worker instead of the table's value.
  if (row.second) {
    const DelayedEffectRecord& second = At<DelayedEffectRecord>(records_.at(1));
    EXPECT_EQ(second.start_delay.get(), 2);
    EXPECT_EQ(second.alpha.get(), 112);
    EXPECT_EQ(second.flags.get(), static_cast<uint32_t>(row.second_value));
  }
  ASSERT_EQ(particles_.size(), 3u);
  // The turn is stored as a halfword at offset 26 of the particle's record.
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Peek<uint16_t>(particles_[k] + 26), turns[k]) << k;
}

// Seven rows, each with and without free rings, make 14 tests. The suffix is needed because gtest
// demands a unique name for each parameter.
INSTANTIATE_TEST_SUITE_P(Members, PartBurstPhaseTest,
                         ::testing::Combine(::testing::ValuesIn(kPhaseRows), ::testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "RingsFull" : "");
                         });

TEST_F(PartBurstTest, BurstsCAndEHideThreeMoreParts) {
  for (CodeSymbol worker : {sym::PartBurstC, sym::PartBurstE}) {
    // Cleared for each worker, or the marks left by C would satisfy the check on E. Part 8 is the
    // control that must stay visible.
    for (uint32_t part : {7u, 8u, 19u, 20u}) P(part).hidden_flag = 0;
    StartBurst(worker, 6, kDepth, 0, 0);
    Frame();
    for (uint32_t part : {7u, 19u, 20u}) EXPECT_EQ(P(part).hidden_flag.get(), 1u) << part;
    EXPECT_EQ(P(8).hidden_flag.get(), 0u);
  }
}

// Only the burst E hands over to the swell, in the enemy's own task manager,
// on the frame of its last phase.
TEST_F(PartBurstTest, BurstEStartsTheSwellAsItEnds) {
  RegisterRoutine(ThisImage(), sym::SwellStarter, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  // C has to go first: the swell task that E starts stays in the enemy's manager and would spoil
  // C's count of 0.
  for (CodeSymbol worker : {sym::PartBurstC, sym::PartBurstE}) {
    const bool swells = worker.index == sym::PartBurstE.index;
    const uint32_t handle = StartBurst(worker, 21, kDepth, 0, 0);
    // Twelve phases, three frames apart from frame 1 on, put the last at 1 + 3 * 11 = 34. After 33
    // frames no swell may exist yet.
    for (int frame = 1; frame < 34; ++frame) Frame();
    EXPECT_EQ(TasksAt(sym::SwellStarter, unit_manager_), 0u);
    Frame();
    EXPECT_FALSE(Running(handle));
    EXPECT_EQ(TasksAt(sym::SwellStarter, unit_manager_), swells ? 1u : 0u);
    EXPECT_EQ(TasksAt(sym::SwellStarter), 0u);
  }
}

// ---- phase frames -------------------------------------------------------------

struct LengthRow {
  const char* name;
  CodeSymbol worker;
  int phases;
};

class PartBurstLengthTest : public PartBurstTest, public ::testing::WithParamInterface<LengthRow> {};

// A frame counts as a phase when the number of debris spawns grew in it, so a worker that spawns
// two at once still counts one phase.
TEST_P(PartBurstLengthTest, FiresAPhaseEveryThirdFrameAndEndsOnTheLast) {
  const LengthRow& row = GetParam();
  const uint32_t handle = StartBurst(row.worker, 12, kDepth, 1, 0);
  std::vector<int> phase_frames;
  int ended = 0;
  // The longest burst ends on frame 67. The limit of 80 leaves room to notice a late end and stops
  // the loop for a worker that never ends.
  for (int frame = 1; frame <= 80 && !ended; ++frame) {
    const size_t before = CallsOf(sym::SpawnDelayedEffect).size();
    Frame();
    if (CallsOf(sym::SpawnDelayedEffect).size() != before) phase_frames.push_back(frame);
    if (!Running(handle)) ended = frame;
  }
  ASSERT_EQ(phase_frames.size(), static_cast<size_t>(row.phases));
  for (int k = 0; k < row.phases; ++k) EXPECT_EQ(phase_frames[k], 1 + 3 * k) << k;
  // The task ends on the frame of its last phase, without waiting out another interval: 6 phases
  // end on frame 16, 12 on 34 and 23 on 67.
  EXPECT_EQ(ended, 3 * row.phases - 2);
  EXPECT_EQ(P(12).burst_flag.get(), 1u);  // the marks stay
}

INSTANTIATE_TEST_SUITE_P(Members, PartBurstLengthTest,
                         ::testing::Values(LengthRow{"A", sym::PartBurstA, 6}, LengthRow{"B", sym::PartBurstB, 23},
                                           LengthRow{"C", sym::PartBurstC, 12}, LengthRow{"D", sym::PartBurstD, 23},
                                           LengthRow{"E", sym::PartBurstE, 12},
                                           LengthRow{"DTwin", sym::PartBurstDTwin, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartBurstTest, ABlockInNoKnownStateGoesOnDoingNothing) {
  gp<PartBurstBlock> b;
  const uint32_t handle = StartOnBlock(sym::PartBurstD, &b);
  // The worker acts on neither the part nor the rings in state 2, and does not end either. The 80
  // frames outlast the longest regular burst of 67.
  b->burst_state = 2;
  b->burst_part = PartAt(12);
  for (int frame = 0; frame < 80; ++frame) Frame();
  EXPECT_TRUE(Running(handle));
  EXPECT_TRUE(CallsOf(sym::SpawnDelayedEffect).empty());
  EXPECT_EQ(P(12).burst_flag.get(), 0u);
}

// ---- parent link, per library -------------------------------------------------

struct LinkRow {
  const BuildDescriptor* build;
  bool two_words;  // the common build's live mark and target routine
};

// Every build gets a row, and all but kSelaRuzareraBuild count as the common build.
std::vector<LinkRow> LinkRows() {
  std::vector<LinkRow> rows;
  for (const BuildDescriptor* build : AllBuilds()) rows.push_back({build, build != &kSelaRuzareraBuild});
  return rows;
}

struct LinkCase {
  uint32_t enabled, value;
};

class PartBurstLinkTest : public PartBurstTest, public ::testing::WithParamInterface<LinkRow> {
 protected:
  PartBurstLinkTest() : PartBurstTest(*GetParam().build) {}

  // One phase of `worker` with link 2 set as `link` (its third word
  // `link_b`); the task is ended after it, so that it fires no later phase.
  void Phase(CodeSymbol worker, LinkCase link, uint32_t link_b = 0xB2) {
    // The index 2 must match the last argument of StartBurst below, which is how the worker finds
    // this record. The words differ from one another, so a swapped pair would show in the recorded
    // arguments.
    ParentLinkRecord& r = *TintedUnitAParentLink(W(), 2);
    r.enabled = link.enabled;
    r.link_value = link.value;
    r.link_a = 0xA1;
    r.link_b = link_b;
    r.link_c = 0xC3;
    const uint32_t handle = StartBurst(worker, 6, kDepth, 1, 2);
    Frame();
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
};

TEST_P(PartBurstLinkTest, TheLiveLinkAimsTheFirstDebrisAsTheLibraryDoes) {
  const bool two = GetParam().two_words;
  for (CodeSymbol worker : {sym::PartBurstC, sym::PartBurstD, sym::PartBurstDTwin, sym::PartBurstE}) {
    // The three cases separate the two live marks: {1, 0} is live only by the enabled word, {0, 1}
    // only by the value, and {2, 2} by neither, since each mark must be exactly 1.
    for (LinkCase link : {LinkCase{1, 0}, LinkCase{0, 1}, LinkCase{2, 2}}) {
      // Both lists are emptied for each case, so that `records_.at(0)` is the first debris of this
      // phase and the recorded calls belong to it alone.
      ClearCalls();
      records_.clear();
      Phase(worker, link);
      const uint32_t first = records_.at(0);
      const bool live = two ? link.value == 1 : link.enabled == 1;
      // At most one of the two expected lists has an entry. C and E spawn a second debris as well,
      // and it must not be aimed.
      const std::vector<std::vector<uint32_t>> four =
          live && !two ? std::vector<std::vector<uint32_t>>{{first, kClassWord, link.value, 0xA1, 0xB2, 0xC3}}
                       : std::vector<std::vector<uint32_t>>{};
      const std::vector<std::vector<uint32_t>> pair =
          live && two ? std::vector<std::vector<uint32_t>>{{first, 0xA1, 0xB2}} : std::vector<std::vector<uint32_t>>{};
      EXPECT_EQ(Args(sym::SetObjectTarget, 6), four) << link.enabled << link.value;
      EXPECT_EQ(Args(sym::SetObjectTargetTwoWords, 3), pair) << link.enabled << link.value;
    }
  }
}

TEST_P(PartBurstLinkTest, TheUnlinkedMembersNeverAim) {
  // Both words are 1, so this link would be live in either form; no call can then only mean that
  // the worker does not look at it.
  for (CodeSymbol worker : {sym::PartBurstA, sym::PartBurstB}) Phase(worker, LinkCase{1, 1});
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  EXPECT_TRUE(CallsOf(sym::SetObjectTargetTwoWords).empty());
}

// The parent links are the owner's records of how its phases ended: a
// break by a hit (kind 1) links the debris with the record's four words.
TEST_F(PartBurstTest, TheLinkIsTheOwnersRecordOfTheBreak) {
  // Record 1 is the link index given to StartBurst below. Its words are written under the owner's
  // field names and must come out as the link's value, a, b and c, which ties the two layouts
  // together.
  Type1a10PhaseEndRecord& second = *Type1a10PhaseEnd(gp<Type1a10Work>(work_), 1);
  second.kind = 1;
  second.source_word_20 = 0x20;
  second.source = 0x5005;
  second.source_word_b = 0x164;
  second.source_word_c = 0x176;
  const uint32_t handle = StartBurst(sym::PartBurstC, 6, kDepth, 0, 1);
  Frame();
  Call<uint32_t>(sym::KillTask20, manager_, handle);
  EXPECT_EQ(Args(sym::SetObjectTarget, 6),
            (std::vector<std::vector<uint32_t>>{{records_.at(0), kClassWord, 0x20, 0x5005, 0x164, 0x176}}));
}

INSTANTIATE_TEST_SUITE_P(Builds, PartBurstLinkTest, ::testing::ValuesIn(LinkRows()),
                         [](const auto& info) { return std::string(info.param.build->library); });

// The common build's three-word link, run as each of its libraries
// registers it: a live parent link hands the first debris to the player
// record in its third word, with the strong effect once the player holds
// 20,000 pick-ups.
class PartBurstCommonLinkTest : public PartBurstLinkTest {};

TEST_P(PartBurstCommonLinkTest, TheDebrisGoesToTheLinkedPlayer) {
  // Here the routine itself has to run, since the checks read what it writes into the debris
  // record and not the arguments it was called with.
  UseModuleRoutine(sym::SetObjectTargetTwoWords);
  const uint32_t player = Alloc(sizeof(SlotPlayerRecord));
  struct Case {
    int32_t pickups;
    uint32_t strong;
  };
  // The two totals sit on either side of the threshold: 20000 already counts as strong, 19999 does
  // not.
  for (const Case& k : {Case{20000, 1}, Case{19999, 0}}) {
    gp<SlotPlayerRecord>(player)->pickup_total = k.pickups;
    records_.clear();
    // The player's address goes in as the link's third word. The value of 1 makes the link live
    // for the common build, while the enabled word of 0 plays no part there.
    Phase(sym::PartBurstC, LinkCase{0, 1}, player);
    const DelayedEffectRecord& debris = *gp<DelayedEffectRecord>(records_.at(0));
    EXPECT_EQ(debris.burst_object.get(), player) << k.pickups;
    EXPECT_EQ(debris.burst_count.get(), 1) << k.pickups;
    EXPECT_EQ(debris.burst_parameter.get(), k.strong) << k.pickups;
  }
}

// Keeps only the builds with the two-word form, because kSelaRuzareraBuild aims through
// SetObjectTarget and would never reach the routine under test.
std::vector<LinkRow> CommonLinkRows() {
  std::vector<LinkRow> rows;
  for (const LinkRow& row : LinkRows()) {
    if (row.two_words) rows.push_back(row);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(CommonBuilds, PartBurstCommonLinkTest, ::testing::ValuesIn(CommonLinkRows()),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
