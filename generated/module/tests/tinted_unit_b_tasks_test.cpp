/*
 * Runs the enemy's starter and worker tasks one call at a time against guest memory and checks the
 * words, spawns and recorded calls they leave. A task begins at its starter, whose first run sets
 * up the shared work area and then swaps the worker in under the same handle; later runs advance
 * the worker, and a result of 0 goes with the task's end. The emitter pair is no task: its start
 * and stop routines are called directly with the object. Where a routine draws random numbers, a
 * host-side generator repeats the draws from the same seed, so the host calls must stand in the
 * routine's own order.
 */
#include <cstddef>
#include <vector>

#include "generated/module/composites/part_layout_b.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/tests/tinted_unit_b_fixture.h"

namespace orvane::module {
namespace {

class TintedUnitBTasksTest : public TintedUnitBTest {};

// --- picture and fade

TEST_F(TintedUnitBTasksTest, TheCreatorMakesThePictureTaskAndHandsOverToTheFade) {
  // A marker that no written handle should match, so the comparison below shows that the creator
  // stored the new one.
  SetWord(sym::TypeTaskHandleB, 0xDEAD);
  const uint32_t handle = Start(sym::TintedUnitCreatorB);
  EXPECT_EQ(RunTask(handle), 1u);

  EXPECT_EQ(W()->fade_colour.get(), 0x00FFFFFFu);
  EXPECT_EQ(W()->fade_level.get(), 255);
  const gp<TaskManager> m(manager_);
  ASSERT_EQ(m->priority_count.get(), 1u);
  const PriorityTask& picture = m->entries[0];
  EXPECT_EQ(picture.routine.get(), Addr(sym::TintedPictureRoutineB));
  EXPECT_EQ(picture.priority.get(), 30u);
  // The picture gets the addresses of the colour and level words, not their values, so the
  // worker's later writes to the level reach it without a new task.
  EXPECT_EQ(Peek<uint32_t>(m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters)),
            work_ + offsetof(TintedUnitBWork, fade_colour));
  EXPECT_EQ(Peek<uint32_t>(m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters) + 4),
            work_ + offsetof(TintedUnitBWork, fade_level));
  EXPECT_EQ(Peek<uint32_t>(m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters) + 8), 0u);
  EXPECT_EQ(WordAt(sym::TypeTaskHandleB), picture.handle.get());
  // The handle is still the creator's: the hand-over replaces the routine in the same task record
  // and starts no second task.
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerB));
}

TEST_F(TintedUnitBTasksTest, AFullPriorityListLeavesHandleZero) {
  GuestContext c = Guest();
  // Takes every priority entry first, so that the creator's own request for one must fail.
  for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
    ASSERT_NE(CreatePriorityTask(c, gp<TaskManager>(manager_), 30, Addr(sym::GuestReturnOne), 0), 0u);
  }
  // With a marker here, the 0 found afterwards must have been written; an untouched word would
  // still read 0xDEAD.
  SetWord(sym::TypeTaskHandleB, 0xDEAD);
  const uint32_t handle = Start(sym::TintedUnitCreatorB);
  RunTask(handle);
  EXPECT_EQ(WordAt(sym::TypeTaskHandleB), 0u);
  // The fade starts even though there is no picture task for it to act on.
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerB));
}

TEST_F(TintedUnitBTasksTest, TheFadeSwitchesThePictureOffOnItsThirtySecondFrame) {
  const uint32_t handle = Start(sym::TintedUnitCreatorB);
  RunTask(handle);
  for (int32_t frame = 1; frame <= 31; ++frame) {
    // Each run takes 8 off the level: 255 - 8 * 31 = 7 after the last of these runs, with the
    // picture not yet suspended.
    ASSERT_EQ(RunTask(handle), 1u) << frame;
    ASSERT_EQ(W()->fade_level.get(), 255 - 8 * frame) << frame;
  }
  EXPECT_EQ(W()->fade_level.get(), 7);
  EXPECT_TRUE(CallsOf(sym::SuspendUnitPriorityTaskB).empty());
  // 7 - 8 would be negative, so the level stops at 0, and this same run suspends the picture and
  // ends the task.
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_EQ(W()->fade_level.get(), 0);
  ASSERT_EQ(CallsOf(sym::SuspendUnitPriorityTaskB).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SuspendUnitPriorityTaskB)[0].r[0], manager_);
  EXPECT_FALSE(Running(handle));
}

TEST_F(TintedUnitBTasksTest, TheFadeStarterBringsThePictureBackAndFadesAgain) {
  // A colour and level unlike the creator's show which words the starter resets: the level returns
  // to 255 and the colour stays.
  W()->fade_colour = 0x123456;
  W()->fade_level = 40;
  const uint32_t running = Start(sym::UnitFadeWorkerB);
  const uint32_t again = Start(sym::UnitFadeStarterB);
  EXPECT_EQ(RunTask(again), 1u);
  EXPECT_EQ(W()->fade_level.get(), 255);
  EXPECT_EQ(W()->fade_colour.get(), 0x123456u);
  ASSERT_EQ(CallsOf(sym::ResumeUnitPriorityTaskB).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ResumeUnitPriorityTaskB)[0].r[0], manager_);
  EXPECT_EQ(RoutineOf(again), Addr(sym::UnitFadeWorkerB));

  // Both fades take 8 a frame; one switches the picture off, the other ends
  // on its next run.
  int frames = 0;
  // Both workers lower the one level word, so a pass takes 16. After 15 passes it stands at 255 -
  // 240 = 15; in the 16th the first worker leaves 7 and the second reaches 0 and ends.
  while (Running(running) && Running(again) && frames < 40) {
    RunTask(running);
    if (Running(again)) RunTask(again);
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(W()->fade_level.get(), 0);
  const uint32_t left = Running(running) ? running : again;
  // The remaining fade finds the level already at 0 and must end without taking it below.
  EXPECT_EQ(RunTask(left), 0u);
  EXPECT_EQ(W()->fade_level.get(), 0);
}

// The enemy is composite enemy A: its tasks write the words that the
// enemy's body draw, layout and phases read, at their places in its area.
TEST_F(TintedUnitBTasksTest, TheTasksKeepTheirWordsWhereCompositeEnemyAKeepsThem) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    // The side burst needs two runs because its push is written by the worker, not by the starter;
    // the other rows write their word in the starter's run.
    int runs;
    uint32_t offset;
    int32_t value;
  } rows[] = {
      {"push of a side burst", sym::PartBurstStarterZPlus, {0}, 2, offsetof(PartLayoutAreaB, push_speed), 48},
      {"body mode of the final run", sym::MainPartFrameStarterA, {}, 1, offsetof(Type1a3Work, body_mode), 6},
      {"body mode of the collapse", sym::PartCollapseStarter, {}, 1, offsetof(Type1a3Work, body_mode), 5},
      {"trail level of the collapse", sym::PartCollapseStarter, {}, 1, offsetof(Type1a3Work, trail_fade), 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row because two rows read the same body mode word, and a value left by an
    // earlier row must not count.
    Poke<int32_t>(work_ + row.offset, 0);
    const uint32_t handle = Start(row.starter, row.params);
    for (int i = 0; i < row.runs; ++i) RunTask(handle);
    EXPECT_EQ(Peek<int32_t>(work_ + row.offset), row.value);
  }

  // The picture draws through the overlay's colour and fade words, which
  // the creator sets, and keeps the overlay's handle word, through which the
  // fades suspend and resume it.
  RunTask(Start(sym::TintedUnitCreatorB));
  // The same two words the creator test reads as fade colour and fade level, read here through the
  // other layout of the work area.
  EXPECT_EQ(Peek<uint32_t>(work_ + offsetof(Type1a3Work, overlay_colour)), 0x00FFFFFFu);
  EXPECT_EQ(Peek<int32_t>(work_ + offsetof(Type1a3Work, overlay_fade)), 255);
  const gp<TaskManager> m(manager_);
  ASSERT_EQ(m->priority_count.get(), 1u);
  const uint32_t parameters = m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters);
  EXPECT_EQ(Peek<uint32_t>(parameters), work_ + offsetof(Type1a3Work, overlay_colour));
  EXPECT_EQ(Peek<uint32_t>(parameters + 4), work_ + offsetof(Type1a3Work, overlay_fade));
  EXPECT_EQ(WordAt(sym::Type1a8OverlayTaskHandle), m->entries[0].handle.get());

  // The emitter pair rides on the body's anchor and turns with its heading.
  Call(sym::StartEmitterSlotsAB, object_);
  const gp<ObjectEmitter> e = EmitterOf(Owner(), 0);
  EXPECT_EQ(e->p.follow.get(), work_ + offsetof(PartLayoutAreaB, x));
  EXPECT_EQ(e->p.angle_word.get(), work_ + offsetof(PartLayoutAreaB, heading));
  EXPECT_EQ(Peek<uint32_t>(work_ + 80), e->handle.get());

  // A centre burst with link 1 links its debris through the second phase's
  // end record.
  const gp<Type1a3Work> a(work_);
  // Link index 1 selects the second record, counting from 0. A kind of 1 switches the link on, and
  // the two source words must come out as the third and fourth arguments of the target call.
  a->Late().phase_ends[1].kind = 1;
  a->Late().phase_ends[1].source_word_c = 0x11;
  a->Late().phase_ends[1].source = 0x22;
  const uint32_t burst = Start(sym::PartBurstStarterY, {1});
  // The first run is the starter's; the second is the worker's first phase, which throws the
  // debris that gets linked.
  RunTask(burst);
  RunTask(burst);
  ASSERT_FALSE(CallsOf(sym::SetObjectTarget).empty());
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[2], 0x11u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[3], 0x22u);
}

// --- emitter pair

TEST_F(TintedUnitBTasksTest, TheEmitterPairFollowsTheOriginAboveAndBelow) {
  // Draw order plus offset gives 43, the depth of slot 0; slot 1 lies one lower at 42. An override
  // of 90 would show at once if it were used.
  Owner()->draw_order = 40;
  Owner()->draw_order_offset = 3;
  Owner()->draw_order_overrides[0] = 90;  // not consulted
  Call(sym::StartEmitterSlotsAB, object_);

  struct Row {
    uint32_t slot;
    int32_t offset_y, depth;
  } rows[] = {{0, 0x100000, 43}, {1, -0x200000, 42}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    const uint32_t serial = W()->emitter_slots[row.slot];
    ASSERT_NE(serial, 0u);
    const gp<ObjectEmitter> e = EmitterOf(Owner(), row.slot);
    EXPECT_EQ(e->handle.get(), serial);
    EXPECT_EQ(e->p.sprite_set.get(), 2);
    EXPECT_EQ(e->p.follow.get(), work_ + offsetof(TintedUnitBWork, origin_x));
    EXPECT_EQ(e->p.offset_x.get(), 0);
    EXPECT_EQ(e->p.offset_y.get(), row.offset_y);
    EXPECT_EQ(e->p.priority.get(), row.depth);
    EXPECT_EQ(e->p.particle_priority.get(), row.depth);
    EXPECT_EQ(e->p.angle_word.get(), work_ + offsetof(TintedUnitBWork, origin_angle));
    // Angles count 512 to the turn, as in the sine table, so 256 sets the emitter half a turn from
    // the angle word.
    EXPECT_EQ(e->p.base_angle.get(), 256);
    EXPECT_EQ(e->p.effect_lane.get(), 0);
  }

  // Occupied slots take no second pair.
  Call(sym::StartEmitterSlotsAB, object_);
  EXPECT_EQ(Owner()->sprite_count_a.get(), 2u);
}

TEST_F(TintedUnitBTasksTest, AFullEmitterTableLeavesTheSlotsFreeForALaterCall) {
  // With a count of 19 the table takes no further emitter, so neither half of the pair can start.
  Owner()->sprite_count_a = 19;
  Call(sym::StartEmitterSlotsAB, object_);
  // A slot of 0 means free. The failed start must leave it so, or the later call would take the
  // slot for occupied and start nothing.
  EXPECT_EQ(W()->emitter_slots[0].get(), 0u);
  EXPECT_EQ(W()->emitter_slots[1].get(), 0u);
  Owner()->sprite_count_a = 0;
  Call(sym::StartEmitterSlotsAB, object_);
  EXPECT_NE(W()->emitter_slots[0].get(), 0u);
  EXPECT_NE(W()->emitter_slots[1].get(), 0u);
}

TEST_F(TintedUnitBTasksTest, StoppingRemovesThePairAndClearsEvenAStaleSlot) {
  Call(sym::StartEmitterSlotsAB, object_);
  // The stop looks an emitter up by the serial in its slot. With this serial it finds none, so the
  // second emitter stays in use, yet the slot is still cleared and can be filled again.
  W()->emitter_slots[1] = 0x7777;  // no longer in the table
  Call(sym::StopEmitterSlotsAB, object_);
  EXPECT_EQ(EmitterOf(Owner(), 0)->in_use.get(), 0u);
  EXPECT_EQ(EmitterOf(Owner(), 1)->in_use.get(), 1u);
  EXPECT_EQ(W()->emitter_slots[0].get(), 0u);
  EXPECT_EQ(W()->emitter_slots[1].get(), 0u);
}

// --- frame runs

struct FrameRunRow {
  CodeSymbol starter, run;
  // The state held during the run, the task runs per animation frame, the number of animation
  // frames, and the state left at the end. The first row holds state 6 for 3 * 8 = 24 runs and
  // leaves 7.
  int32_t state, period, frames, next;
};
const FrameRunRow kFrameRuns[] = {
    {sym::MainPartFrameStarterA, sym::MainPartFrameRunA, 6, 3, 8, 7},
    {sym::MainPartFrameStarterC, sym::MainPartFrameRunC, 4, 2, 16, 0},
    {sym::MainPartFrameStarterD, sym::MainPartFrameRunD, 3, 3, 4, 0},
    {sym::MainPartFrameStarterE, sym::MainPartFrameRunE, 1, 2, 8, 2},
};

TEST_F(TintedUnitBTasksTest, AFrameRunStepsThePartAndHandsItOn) {
  for (const FrameRunRow& row : kFrameRuns) {
    SCOPED_TRACE(row.state);
    UnitPartRecord& part = W()->main_part;
    // Both values differ from what the starter writes. The state must also differ from the run's
    // own, since a run restarted in its own state keeps the frame.
    part.anim_state = 99;
    part.anim_frame = 5;
    const uint32_t handle = Start(row.starter);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(part.anim_state.get(), row.state);
    EXPECT_EQ(part.anim_frame.get(), 0);
    EXPECT_EQ(RoutineOf(handle), Addr(row.run));
    const int32_t total = row.period * row.frames;
    // The starter's run is not counted. With period 3 and 8 frames, runs 1 and 2 show frame 0, run
    // 3 shows frame 1 and runs 21 to 23 show frame 7; run 24 resets the frame and sets the next
    // state.
    for (int32_t f = 1; f < total; ++f) {
      ASSERT_EQ(RunTask(handle), 1u) << f;
      ASSERT_EQ(part.anim_frame.get(), f / row.period) << f;
    }
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_EQ(part.anim_frame.get(), 0);
    EXPECT_EQ(part.anim_state.get(), row.next);
    EXPECT_FALSE(Running(handle));
  }
}

// The attack cycle and the stage's phase cycles open and close the main
// part by the same runs, through the part's frame at work +404 and its state
// at work +472.
TEST_F(TintedUnitBTasksTest, TheCyclesOpenAndCloseRunsDriveThePartAtItsPlace) {
  struct Row {
    CodeSymbol starter;
    int32_t state, frames, next;
  };
  // The lengths are those of two rows of the table above: 2 * 8 = 16 runs from state 1 to 2, and 3
  // * 4 = 12 runs from state 3 to 0.
  for (const Row& row : {Row{sym::StartOpenSequence, 1, 16, 2}, Row{sym::StartCloseSequence, 3, 12, 0}}) {
    SCOPED_TRACE(row.state);
    Poke<int32_t>(work_ + 404, 5);
    Poke<int32_t>(work_ + 472, 99);
    const uint32_t handle = Start(row.starter);
    RunTask(handle);
    EXPECT_EQ(Peek<int32_t>(work_ + 404), 0);
    EXPECT_EQ(Peek<int32_t>(work_ + 472), row.state);
    for (int32_t f = 1; f < row.frames; ++f) ASSERT_EQ(RunTask(handle), 1u) << f;
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_EQ(Peek<int32_t>(work_ + 472), row.next);
  }
}

TEST_F(TintedUnitBTasksTest, ARunRestartedInItsOwnStateKeepsTheFrame) {
  UnitPartRecord& part = W()->main_part;
  part.anim_state = 6;
  // The starter resets the frame only when it changes the state, so the 5 survives here.
  part.anim_frame = 5;
  RunTask(Start(sym::MainPartFrameStarterA));
  EXPECT_EQ(part.anim_frame.get(), 5);
}

TEST_F(TintedUnitBTasksTest, ARunEndsOnceAnotherTakesThePartOver) {
  const uint32_t first = Start(sym::MainPartFrameStarterA);
  RunTask(first);
  const uint32_t second = Start(sym::MainPartFrameStarterC);
  RunTask(second);
  // A run goes on only while the part holds its own state. The second starter has set 4 in place
  // of 6, so the first run ends and must not write its own next state over it.
  EXPECT_EQ(RunTask(first), 0u);
  EXPECT_FALSE(Running(first));
  EXPECT_EQ(W()->main_part.anim_state.get(), 4);
  EXPECT_EQ(RunTask(second), 1u);
}

TEST_F(TintedUnitBTasksTest, WithoutTaskMemoryAStarterEndsAndWritesNothing) {
  // The tasks below still get their records; what fails is the block a starter needs for its
  // worker. It has to ask for that before it touches the part, the body level or the sound ring.
  FillTaskMemory();
  W()->main_part.anim_state = 9;
  W()->body_level = 17;
  for (CodeSymbol starter :
       {sym::MainPartFrameStarterA, sym::PartBurstStarterX, sym::PartBurstStarterZPlus, sym::PartCollapseStarter}) {
    const uint32_t handle = Start(starter, {0});
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(W()->main_part.anim_state.get(), 9);
  EXPECT_EQ(W()->body_level.get(), 17);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
}

// --- part bursts

// The bursts' host model: the spawn point, the draws and the spawn calls
// of one phase.
struct BurstRow {
  const char* name;
  CodeSymbol starter, worker;
  // Holds one entry of 36 bytes for each phase; the word at 0 is the debris number and the words
  // at 8 and 12 are the x and y offsets.
  DataSymbol table;
  int32_t phases;
  // 0 for a burst at the centre, 1 or -1 for the two sides. It mirrors the spawn point and turns
  // the angles.
  int32_t side;
  // The second to fourth arguments of the sound call; the first is 5 for all rows.
  uint32_t sound[3];
};
// The two side bursts share a worker and a table and differ only in their starter and in the sign
// of the side.
const BurstRow kBursts[] = {
    {"X", sym::PartBurstStarterX, sym::PartBurstX, sym::BurstTableX, 6, 0, {94, 60, 33}},
    {"Y", sym::PartBurstStarterY, sym::PartBurstY, sym::BurstTableY, 12, 0, {94, 60, 33}},
    {"ZPlus", sym::PartBurstStarterZPlus, sym::PartBurstZ, sym::BurstTableZ, 14, 1, {95, 50, 35}},
    {"ZMinus", sym::PartBurstStarterZMinus, sym::PartBurstZ, sym::BurstTableZ, 14, -1, {95, 50, 35}},
};

// Runs its tests once for each row of kBursts, with the part, the burst table and link 2 set to
// known values.
class PartBurstTest : public TintedUnitBTest, public ::testing::WithParamInterface<BurstRow> {
 protected:
  void SetUp() override {
    Owner()->draw_order = 100;
    Owner()->draw_order_offset = 4;
    W()->main_part.pos_x = 50 * kPx;
    W()->main_part.pos_y = 70 * kPx;
    W()->burst_copy_word = 0xC0FFEE;
    for (int32_t i = 0; i < 14; ++i) {
      const uint32_t e = Addr(GetParam().table) + 36 * i;
      Poke<uint32_t>(e, 30 + i);
      Poke<uint32_t>(e + 4, 0xABC0000 + i);
      // Truncation and an arithmetic shift part ways only for negative values with a remainder: -7
      // / 4 is -1, while -7 >> 2 is -2. The first three x offsets and all the y offsets are
      // negative.
      Poke<int32_t>(e + 8, (i - 3) * 3 * kPx + 1);  // odd, so that /4 truncates
      Poke<int32_t>(e + 12, -(i + 1) * 5 * kPx - 3);
    }
    // The bursts are started with parameter 2, which picks this link. Its words all differ, so a
    // swapped argument in the target call would show.
    TintedUnitBLink(W(), 2)->link.enabled = 1;
    TintedUnitBLink(W(), 2)->link.link_value = 0x11;
    TintedUnitBLink(W(), 2)->link.link_a = 0x22;
    TintedUnitBLink(W(), 2)->link.link_b = 0x33;
    TintedUnitBLink(W(), 2)->link.link_c = 0x44;
    Owner()->class_word = 0x55;
  }
};

TEST_P(PartBurstTest, EachPhaseThrowsItsDebrisAndSparks) {
  const BurstRow& row = GetParam();
  // Only the X row has side 0 and 6 phases. X uses its offsets whole and links nothing; the side
  // bursts throw one piece of debris per phase where the others throw two.
  const bool x = row.side == 0 && row.phases == 6;
  const bool z = row.side != 0;
  SetSeed(0x1234);
  // Each draw below must follow the worker's order; one too many or too few shifts all later
  // values.
  HostSeed host{0x1234};
  const uint32_t handle = Start(row.starter, {2});
  EXPECT_EQ(RunTask(handle), 1u);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommandC)[0];
  EXPECT_EQ(sound.r[0], 5u);
  EXPECT_EQ(sound.r[1], row.sound[0]);
  EXPECT_EQ(sound.r[2], row.sound[1]);
  EXPECT_EQ(sound.r[3], row.sound[2]);
  EXPECT_EQ(RoutineOf(handle), Addr(row.worker));

  const int32_t depth = 104 + (x ? 2 : 6);
  int frames = 0, phase = 0;
  while (Running(handle)) {
    ASSERT_LT(frames, 100);
    // The spawns are cleared for each run, but the recorded calls pile up over the whole test, so
    // their counts are noted here and used as the index of this run's first call.
    spawns_.clear();
    const size_t velocity_calls = CallsOf(sym::SetVelocityFromAngle).size();
    const size_t target_calls = CallsOf(sym::SetObjectTarget).size();
    const uint32_t result = RunTask(handle);
    ++frames;
    // A side burst draws its push angle once, before the draws of its first phase. With a draw of
    // 0 the angle is 251 + 208 = 459 on the plus side and 43 on the minus side.
    if (frames == 1 && z) {
      EXPECT_EQ(W()->push_count.get(), 48);
      EXPECT_EQ(W()->push_angle.get(), 251 + static_cast<int32_t>(host.Int(16)) + 208 * row.side);
    }
    // Phases fall on runs 1, 4, 7 and so on; the two runs between them spawn nothing and keep the
    // task alive.
    if ((frames - 1) % 3 != 0) {
      EXPECT_TRUE(spawns_.empty()) << frames;
      EXPECT_EQ(result, 1u);
      continue;
    }
    SCOPED_TRACE(phase);
    const uint32_t e = Addr(row.table) + 36 * phase;
    const int32_t w2 = Peek<int32_t>(e + 8), w3 = Peek<int32_t>(e + 12);
    // X adds the table's offset whole and Y a quarter of it. The side bursts add 0x180000 to the
    // quarter before the sign is applied, so both move outwards together; y is never mirrored.
    const int32_t px = x ? 50 * kPx + w2 : z ? 50 * kPx + row.side * (w2 / 4 + 0x180000) : 50 * kPx + w2 / 4;
    const int32_t py = x ? 70 * kPx + w3 : 70 * kPx + w3 / 4;

    const auto debris = SpawnsOf(sym::NewSpawnedObject);
    ASSERT_EQ(debris.size(), z ? 1u : 2u);
    EXPECT_EQ(debris[0].a1, 30u + phase);
    EXPECT_EQ(debris[0].a2, static_cast<uint32_t>(z ? depth + 1 : depth));
    EXPECT_EQ(debris[0].args.x.get(), px);
    EXPECT_EQ(debris[0].args.y.get(), py);
    const gp<DelayedEffectRecord> d1(debris[0].record);
    // The first piece carries the phase number in its flags; the second piece below has a fixed
    // value instead.
    EXPECT_EQ(d1->flags.get(), static_cast<uint32_t>(phase));
    if (z) {
      EXPECT_EQ(d1->anchor.get(), 0xC0FFEE);
    }

    // The angle is drawn before the speed. With a draw of 0 it is 240 for X, 248 for Y, 208 on the
    // plus side and 288 on the minus side.
    const int32_t a = x ? 240 + host.Int(32) : 248 + host.Int(16) - 40 * row.side;
    const int32_t speed = 72 + host.Int(16);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), velocity_calls + (z ? 1 : 2));
    EXPECT_EQ(velocity[velocity_calls].r[0], debris[0].record);
    EXPECT_EQ(static_cast<int32_t>(velocity[velocity_calls].r[1]), speed);
    EXPECT_EQ(static_cast<int32_t>(velocity[velocity_calls].r[2]), a);

    const auto targets = CallsOf(sym::SetObjectTarget);
    // Only the first piece of a phase is linked, so the count rises by one per phase, and for X
    // not at all.
    ASSERT_EQ(targets.size(), target_calls + (x ? 0 : 1));
    if (!x) {
      const auto& t = targets[target_calls];
      EXPECT_EQ(t.r[0], debris[0].record);
      EXPECT_EQ(t.r[1], 0x55u);
      EXPECT_EQ(t.r[2], 0x11u);
      EXPECT_EQ(t.r[3], 0x22u);
      EXPECT_EQ(t.r[4], 0x33u);
      EXPECT_EQ(t.r[5], 0x44u);
    }
    if (!z) {
      EXPECT_EQ(debris[1].a2, static_cast<uint32_t>(depth + 1));
      EXPECT_EQ(debris[1].args.x.get(), px);
      const gp<DelayedEffectRecord> d2(debris[1].record);
      EXPECT_EQ(d2->start_delay.get(), 2);
      EXPECT_EQ(d2->alpha.get(), 112);
      EXPECT_EQ(d2->flags.get(), x ? 10u : 4u);
      // The second piece flies at twice a freshly drawn speed, and its angle is the first piece's
      // with a drawn offset centred on 0. Speed is again drawn first.
      const int32_t speed2 = 2 * (72 + host.Int(16));
      const int32_t a2 = a + host.Int(32) - 16;
      EXPECT_EQ(static_cast<int32_t>(velocity[velocity_calls + 1].r[1]), speed2);
      EXPECT_EQ(static_cast<int32_t>(velocity[velocity_calls + 1].r[2]), a2);
    }

    const auto sparks = SpawnsOf(sym::NewParticle);
    ASSERT_EQ(sparks.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(sparks[k].a1, k == 0 ? 0u : 24u);
      EXPECT_EQ(sparks[k].a2, static_cast<uint32_t>(depth + 1));
      EXPECT_EQ(sparks[k].args.x.get(), px);
      EXPECT_EQ(sparks[k].args.kind.get(), 24u);
      // Each spark draws its own heading, up to 32 steps to either side of the first piece's
      // angle, stored as 16 bits at offset 26 of the record.
      EXPECT_EQ(Peek<uint16_t>(sparks[k].record + 26), static_cast<uint16_t>(a + host.Mod(65) - 32));
    }
    // Equal seeds show that the worker drew exactly as often as the host, including draws whose
    // value no check above reads.
    EXPECT_EQ(Seed(), host.seed);
    ++phase;
    EXPECT_EQ(result, phase == row.phases ? 0u : 1u);
  }
  EXPECT_EQ(phase, row.phases);
  // The last phase ends the task at once, without the two idle runs: 6 phases take 16 runs, 12
  // take 34 and 14 take 40.
  EXPECT_EQ(frames, 3 * row.phases - 2);
}

TEST_P(PartBurstTest, FullPoolsDrawTheSameValues) {
  const BurstRow& row = GetParam();
  uint32_t seeds[2];
  for (int full = 0; full < 2; ++full) {
    // The second pass gets 0 from every spawner. The worker must then skip the records but still
    // make their draws, or the random sequence would depend on how full the pools are.
    pools_full_ = full != 0;
    SetSeed(77);
    const uint32_t handle = Start(row.starter, {2});
    while (Running(handle)) RunTask(handle);
    seeds[full] = Seed();
  }
  EXPECT_EQ(seeds[0], seeds[1]);
  // Guards the comparison above, which would also hold if neither pass had drawn anything.
  EXPECT_NE(seeds[0], 77u);
}

// The row's name becomes part of the test's name, which may hold only letters and digits and must
// be unique, hence ZPlus and ZMinus.
INSTANTIATE_TEST_SUITE_P(Bursts, PartBurstTest, ::testing::ValuesIn(kBursts),
                         [](const ::testing::TestParamInfo<BurstRow>& info) { return info.param.name; });

TEST_F(TintedUnitBTasksTest, AnUnlinkedRecordLinksNoDebris) {
  // Only an enabled word of exactly 1 links the debris; 2 counts as off just as 0 does.
  for (uint32_t enabled : {0u, 2u}) {
    TintedUnitBLink(W(), 1)->link.enabled = enabled;
    const uint32_t handle = Start(sym::PartBurstStarterY, {1});
    while (Running(handle)) RunTask(handle);
  }
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

// --- collapse

TEST_F(TintedUnitBTasksTest, TheCollapseBlastsFadesTheBodyAndReleasesThePart) {
  // 60 + 1 gives 61, and the blast is drawn 2 above it, at the 63 checked below.
  Owner()->draw_order = 60;
  Owner()->draw_order_offset = 1;
  W()->origin_x = 100 * kPx;
  W()->origin_y = 200 * kPx;
  SetSeed(99);
  HostSeed host{99};
  const uint32_t handle = Start(sym::PartCollapseStarter);
  RunTask(handle);
  EXPECT_EQ(W()->body_level.get(), 255);
  EXPECT_EQ(W()->main_part.anim_state.get(), 5);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::PartCollapseWorker));

  // The worker's first run throws the whole blast and leaves the fade for the next run. The 64
  // particles make their draws before the 16 fragments, so the two loops below cannot be swapped.
  RunTask(handle);
  const auto sparks = SpawnsOf(sym::NewParticleB);
  ASSERT_EQ(sparks.size(), 64u);
  for (const Spawn& s : sparks) {
    const int32_t dx = static_cast<int32_t>(host.Mod(33)) - 16, dy = static_cast<int32_t>(host.Mod(33)) - 16;
    const uint32_t heading = host.Next() & 511;
    // The particles scatter up to 16 pixels either way around a point 2 pixels left of the origin
    // in x; the fragments use the same x but a centre 8 less in y.
    ASSERT_EQ(s.args.x.get(), 98 * kPx + dx * kPx);
    ASSERT_EQ(s.args.y.get(), 200 * kPx + dy * kPx);
    ASSERT_EQ(s.args.value.get(), heading);
    ASSERT_EQ(s.a1, 11u);
    ASSERT_EQ(s.a2, 63u);
    ASSERT_EQ(s.a3, heading);
    ASSERT_EQ(s.a4, 8u);
  }
  const auto fragments = SpawnsOf(sym::NewSpark);
  ASSERT_EQ(fragments.size(), 16u);
  GuestContext c = Guest();
  for (uint32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const Spawn& s = fragments[i];
    const int32_t dx = static_cast<int32_t>(host.Mod(33)) - 16, dy = static_cast<int32_t>(host.Mod(33)) - 16;
    const uint32_t variant = host.Next() & 15;
    const int32_t speed = 4 + static_cast<int32_t>(host.Mod(33));
    // This draw's result is read from bits 24 to 28 of the new seed, which gives 0 to 31.
    host.Next();
    const uint32_t b = (host.seed >> 24) & 31;
    EXPECT_EQ(s.args.x.get(), 98 * kPx + dx * kPx);
    EXPECT_EQ(s.args.y.get(), 192 * kPx + dy * kPx);
    EXPECT_EQ(s.args.kind.get(), 2u);
    EXPECT_EQ(s.args.number.get(), 63u);
    if (i % 2 == 1) {
      EXPECT_EQ(s.args.extra.get(), variant);
    }
    EXPECT_EQ(s.a1, 2u);
    EXPECT_EQ(s.a2, 63u);
    EXPECT_EQ(s.a3, variant);
    const gp<SpriteEffectRecord> f(s.record);
    // Even and odd fragments leave in two roughly opposite fans: 105 to 136 for even ones and 377
    // to 408 for odd ones.
    const uint32_t heading = i % 2 == 0 ? 136 - b : (408 - b) & 511;
    EXPECT_EQ(f->angle.get(), heading);
    EXPECT_EQ(f->speed.get(), speed);
    EXPECT_EQ(f->vx.get(), speed * Sine(c, heading));
    // A quarter turn is 128 steps, so this is the cosine of the heading.
    EXPECT_EQ(f->vy.get(), speed * Sine(c, heading + 128));
  }
  EXPECT_EQ(Seed(), host.seed);

  // The body fades by 10 a frame for 33 frames, one more frame passes and
  // the part is released on the 35th run.
  for (int frame = 2; frame <= 34; ++frame) {
    ASSERT_EQ(RunTask(handle), 1u);
    // Run 2 gives 245 and run 26 gives 5; run 27 would give -5 and is held at 0. The level then
    // stays at 0 while the part keeps state 5 until the last run.
    ASSERT_EQ(W()->body_level.get(), std::max(255 - 10 * (frame - 1), 0)) << frame;
  }
  EXPECT_EQ(W()->main_part.anim_state.get(), 5);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_EQ(W()->main_part.anim_state.get(), 0);
  EXPECT_FALSE(Running(handle));
}

TEST_F(TintedUnitBTasksTest, TheCollapseFadeStopsAtZero) {
  const uint32_t handle = Start(sym::PartCollapseStarter);
  RunTask(handle);
  // The blast must also pass without any records, and the fade must follow as usual.
  pools_full_ = true;
  RunTask(handle);
  // Less than one step of 10 is left, so the next run must stop at 0, and the one after must stay
  // there.
  W()->body_level = 5;
  RunTask(handle);
  EXPECT_EQ(W()->body_level.get(), 0);
  RunTask(handle);
  EXPECT_EQ(W()->body_level.get(), 0);
}

}  // namespace
}  // namespace orvane::module
