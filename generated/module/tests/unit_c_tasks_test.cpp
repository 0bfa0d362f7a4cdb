/*
 * Checks the unit's emitter, fade, attack cycle, satellite wave and debris routines by running
 * them on guest memory with their callees replaced by recording stubs. Some routines are called
 * directly, others run as tasks frame by frame until a condition holds or the task ends. The
 * stubs' logs of spawns, starts, moves and signals are then compared with expected handles, words
 * and frame numbers. Random results are predicted by a host copy of the generator that starts from
 * the same seed and must draw in the same order as the guest code, so a final seed comparison also
 * checks the number of draws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/composite_owner_fixture.h"
#include "generated/module/tests/phase_cycle_fixture.h"
#include "generated/module/tests/unit_c_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point: 0x780000 is 120 pixels, 0xF00000 is 240 and 0x10E0000 is 270.
constexpr int32_t kPixel = 0x10000;

// ---- emitters and fade ------------------------------------------------------

class UnitCEmitterTest : public UnitCTest {
 protected:
  // The emitter stub hands out serials from 1 and returns 0 for a full table, and 0 is also what a
  // free slot holds. It copies the argument words at once, during the call, rather than keeping
  // the guest address.
  UnitCEmitterTest() {
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t p = static_cast<uint32_t>(ctx.r4);
      added_.push_back({Peek<uint32_t>(p), Peek<uint32_t>(p + 4), Peek<uint32_t>(p + 16), Peek<uint32_t>(p + 20),
                        Peek<uint32_t>(p + 24), Peek<uint32_t>(p + 28),
                        Peek<uint32_t>(p + 8) | Peek<uint32_t>(p + 12) | Peek<uint32_t>(p + 32)});
      ctx.r3 = table_full_ ? 0 : next_serial_++;
    });
    RegisterRoutine(ThisImage(), sym::RemoveObjectEmitter);
    for (CodeSymbol s : {sym::SuspendUnitPriorityTaskC, sym::KillTask20}) RegisterRoutine(ThisImage(), s);
    // Together these give a base depth of 110, so the expected depths 117, 115 and 113 are offsets
    // of 7, 5 and 3.
    O()->draw_order = 100;
    O()->draw_order_offset = 10;
    W()->origin_x = 50 * kPixel;
    W()->origin_y = 60 * kPixel;
  }
  // The fields follow the order of the checks, not the layout of the record. zeros is the OR of
  // the words at +8, +12 and +32, so it is 0 only if all three are.
  struct Added {
    uint32_t style, follow, depth_a, depth_b, angle_word, angle, zeros;
  };
  // The guest address of a part's position, to compare with the pointer an emitter is told to
  // follow.
  uint32_t PartPosition(uint32_t part) {
    return FieldAddress(offsetof(G2AWorkArea, part_records) + part * sizeof(UnitPartRecord) +
                        offsetof(UnitPartRecord, pos_x));
  }
  std::vector<Added> added_;
  bool table_full_ = false;
  uint32_t next_serial_ = 1;
};

TEST_F(UnitCEmitterTest, StartsFillFreeSlotsOnly) {
  struct Row {
    CodeSymbol start;
    std::vector<uint32_t> slots, parts;
    uint32_t depth;
    std::vector<uint32_t> angles;
  };
  // Slots and parts pair up by index: slot 4 follows part 18 and slot 6 follows part 16. The
  // angles 280 and 232 lie 24 to either side of 256.
  const Row rows[] = {
      {sym::StartEmitterSlots01C, {0, 1}, {29, 30}, 117, {280, 232}},
      {sym::StartEmitterSlots23C, {2, 3}, {31, 32}, 115, {280, 232}},
      {sym::StartEmitterSlots47C, {4, 5, 6, 7}, {18, 19, 16, 17}, 113, {280, 232, 280, 232}},
  };
  for (const Row& r : rows) {
    added_.clear();
    Call(r.start, object_);
    ASSERT_EQ(added_.size(), r.slots.size());
    for (size_t i = 0; i < r.slots.size(); ++i) {
      SCOPED_TRACE(r.slots[i]);
      EXPECT_EQ(added_[i].style, 5u);
      EXPECT_EQ(added_[i].follow, PartPosition(r.parts[i]));
      EXPECT_EQ(added_[i].depth_a, r.depth);
      EXPECT_EQ(added_[i].depth_b, r.depth);
      // The emitter receives the address of the heading word beside its own fixed angle, not a
      // copy of the heading.
      EXPECT_EQ(added_[i].angle_word, FieldAddress(offsetof(G2AWorkArea, move_heading)));
      EXPECT_EQ(added_[i].angle, r.angles[i]);
      EXPECT_EQ(added_[i].zeros, 0u);
      EXPECT_NE(W()->emitter_slots[r.slots[i]].get(), 0u);
    }
  }
  // Parts 16 to 19 are those that slots 4 to 7 follow; starting that set also places them at the
  // unit's origin.
  EXPECT_EQ(W()->part_records[16].pos_x.get(), 50 * kPixel);
  EXPECT_EQ(W()->part_records[19].pos_y.get(), 60 * kPixel);

  // Again: no second emitters, but the core's parts go back to the origin.
  added_.clear();
  // Moved away by hand, so that the value below can come only from the second call.
  W()->part_records[17].pos_x = 0;
  Call(sym::StartEmitterSlots47C, object_);
  EXPECT_TRUE(added_.empty());
  EXPECT_EQ(W()->part_records[17].pos_x.get(), 50 * kPixel);
}

TEST_F(UnitCEmitterTest, AFullTableLeavesTheSlotFreeForALaterTry) {
  table_full_ = true;
  Call(sym::StartEmitterSlots01C, object_);
  EXPECT_EQ(W()->emitter_slots[0].get(), 0u);
  table_full_ = false;
  Call(sym::StartEmitterSlots01C, object_);
  // Serials 1 and 2 go to the retry, as the stub does not count up while the table is full.
  EXPECT_EQ(W()->emitter_slots[0].get(), 1u);
  EXPECT_EQ(W()->emitter_slots[1].get(), 2u);
}

TEST_F(UnitCEmitterTest, StopsRemoveTheSetsEmittersAndClearTheirSlots) {
  // Slots hold 10 to 17 except for slot 5, which is free. Stopping slots 4 to 7 must therefore
  // remove 14, 16 and 17 and make no call for slot 5.
  for (uint32_t i = 0; i < 8; ++i) W()->emitter_slots[i] = i == 5 ? 0 : 10 + i;
  struct Row {
    CodeSymbol stop;
    std::vector<uint32_t> removed;
    uint32_t first, last;
  };
  const Row rows[] = {
      {sym::StopEmitterSlots47C, {14, 16, 17}, 4, 7},
      {sym::StopEmitterSlots47C, {}, 4, 7},  // free slots: only zeros written
      {sym::StopEmitterSlots01C, {10, 11}, 0, 1},
      {sym::StopEmitterSlots23C, {12, 13}, 2, 3},
  };
  for (const Row& r : rows) {
    ClearCalls();
    Call(r.stop, object_);
    std::vector<uint32_t> removed;
    for (const auto& call : CallsOf(sym::RemoveObjectEmitter)) {
      EXPECT_EQ(call.r[0], object_);
      removed.push_back(static_cast<uint32_t>(call.r[1]));
    }
    EXPECT_EQ(removed, r.removed);
    for (uint32_t i = r.first; i <= r.last; ++i) EXPECT_EQ(W()->emitter_slots[i].get(), 0u);
  }
}

TEST_F(UnitCEmitterTest, FadeWorkerLowersTheLevelThenSuspendsThePicture) {
  struct Row {
    int32_t start;
    int runs;
  };
  // The level drops by 8 a run and stops at 0. From 255, 31 runs leave 7 and the 32nd ends the
  // fade; 9 goes to 1 and then to 0; -3 is brought up to 0 in a single run.
  const Row rows[] = {{255, 32}, {8, 1}, {9, 2}, {-3, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start);
    ClearCalls();
    W()->fade_level = r.start;
    int runs = 0;
    uint32_t result = 1;
    // The cap of 100 runs turns a fade that never ends into a failed count instead of a hang.
    while (result == 1 && runs < 100) {
      result = Call<uint32_t>(sym::UnitFadeWorkerC, object_, kManager, 7u, 0u);
      ++runs;
      if (result == 1) {
        EXPECT_TRUE(CallsOf(sym::SuspendUnitPriorityTaskC).empty());
      }
    }
    EXPECT_EQ(runs, r.runs);
    EXPECT_EQ(W()->fade_level.get(), 0);
    ASSERT_EQ(CallsOf(sym::SuspendUnitPriorityTaskC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SuspendUnitPriorityTaskC)[0].r[0], kManager);
    ASSERT_EQ(CallsOf(sym::KillTask20).size(), 1u);
    // 7 is the handle passed to the worker above, so the task kills itself.
    EXPECT_EQ(CallsOf(sym::KillTask20)[0].r[1], 7u);
  }
}

// ---- the attack cycle -------------------------------------------------------

constexpr uint32_t kPlayerAngle = 300;

class AttackCycleTest : public PhaseCycleTest {
 protected:
  AttackCycleTest() {
    for (CodeSymbol s : {sym::MarkTask30, sym::MoveToPointStart, sym::MoveRestRoutine}) RegisterRoutine(ThisImage(), s);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kPlayerAngle; });
    // With a flat sine table the orbit adds nothing to the angles until a test sets an entry of
    // its own.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
    SetWord(sym::RandomSeed, 0x1234);
    W()->owner = owner_;
    W()->origin_x = 120 * kPixel;
    W()->origin_y = 240 * kPixel;
  }
  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(work_); }
  // Compares the whole list, so it holds only when this routine is the one task in the pool; a
  // second task makes it false.
  bool InPool5(CodeSymbol routine) { return Pool5Routines() == std::vector<uint32_t>{Addr(routine)}; }
  // A task that starts its successor and ends itself in one frame: the
  // successor may run in that frame already.
  bool HandedTo(CodeSymbol starter, CodeSymbol worker) { return InPool5(starter) || InPool5(worker); }
  // The marked handles in call order, taken from the second argument of MarkTask30.
  std::vector<uint32_t> Signals() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::MarkTask30)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }
  std::vector<uint32_t> StartedRoutines() {
    std::vector<uint32_t> out;
    for (const Started& s : tasks_) out.push_back(s.routine);
    return out;
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
};

// The module's generator as the routines step it.
struct HostDraws {
  // A draw steps the seed with 32-bit wraparound and returns its upper 16 bits. Int(n) includes n:
  // Int(16) gives 0 to 16. Calls must follow the guest's order, since one draw too many or too few
  // shifts all later values.
  uint32_t seed;
  uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  int32_t Int(uint32_t n) { return static_cast<int32_t>(Next() % (n + 1)); }
};

TEST_F(AttackCycleTest, TheSequenceStartsItsTasksInOrderAndHandsOverToTheWave) {
  // The block comes out of a used unit: the starter writes its states, its
  // timers and the three task handles; +16 and the point shot's handle keep
  // what the unit held.
  SoilTaskMemoryUnits(1);
  const uint32_t task = StartCycle(sym::AttackCycleStarter);
  Frame();
  // Asked with size 0, the allocator is used here to look up the block that the task already has.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, task, 0u);
  // The 192 at +4 is the delay of the narrow moves, the 0 at +8 the step of the attack sequence
  // and the 64 at +12 the timer before the first shot.
  const std::vector<uint32_t> start = {0, 192, 0, 64, kTaskMemoryLeftover, 5, 5, 8, 8, kTaskMemoryLeftover, 0, 0, 0};
  for (uint32_t i = 0; i < start.size(); ++i) EXPECT_EQ(Peek<uint32_t>(block + 4 * i), start[i]) << 4 * i;
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::MoveToPointStart));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0xF00000}));
  EXPECT_EQ(W()->move_param.get(), 4);
  EXPECT_TRUE(InPool5(sym::AttackCycleSequencer));

  // The mover stays at rest: every move ends at once.
  const int end = RunUntil([&] {
    Arrive(sym::MoveRestRoutine);
    return HandedTo(sym::SatelliteWaveStarter, sym::SatelliteWaveWorker);
  });
  ASSERT_GT(end, 0);
  const std::vector<uint32_t> expected = {Addr(sym::PointShotStarter),   Addr(sym::PartStepStarterE4),
                                          Addr(sym::PartStepStarterE5),  Addr(sym::AttackTaskStarterF),
                                          Addr(sym::AttackTaskStarterD), Addr(sym::PartStepStarterB0),
                                          Addr(sym::AttackTaskStarterE), Addr(sym::PartStepStarterA0),
                                          Addr(sym::PartStepStarterD4),  Addr(sym::PartStepStarterD5)};
  EXPECT_EQ(StartedRoutines(), expected);
  // The timers: 64 frames to the first shot, then 64, 48, 64, 48, 48, 64, 32
  // between the steps (a timer of n acts on the (n + 1)th frame).
  const std::vector<int> frames = {66, 131, 131, 180, 245, 294, 343, 408, 408, 408};
  // The starter takes frame 1 and a timer of 64 acts 65 frames later, on frame 66. The same rule
  // gives 66 + 65 = 131, 131 + 49 = 180 and so on; tasks that share a frame belong to the same
  // step.
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(tasks_[i].frame, frames[i]) << i;
  // The point shot and task D are signalled once task E has ended.
  EXPECT_EQ(Signals(), (std::vector<uint32_t>{tasks_[4].handle, tasks_[0].handle}));
  // The last timer is 32: 408 + 33 = 441.
  EXPECT_EQ(end, 441);
}

TEST_F(AttackCycleTest, MovesTurnWideAtTheSequencesThirdStep) {
  // The same seed as the fixture writes to guest memory, so the two generators run in step.
  HostDraws r{0x1234};
  StartCycle(sym::AttackCycleStarter);
  // Step 2's timer runs out on frame 179, before the narrow moves' delay of
  // 192: the first move after the home move is a wide one, once the mover
  // rests.
  for (int i = 0; i < 180; ++i) Frame();
  ASSERT_EQ(moves_.size(), 1u);
  Arrive(sym::MoveRestRoutine);
  Frame();
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(moves_[1].frame, 181);
  // x is drawn before y. The target column is 7 to 23 and the row 25 to 35 in units of 8 pixels,
  // so a wide move ends at x 56 to 184 and y 200 to 280.
  const int32_t rx = r.Int(16), ry = r.Int(10);
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{5, static_cast<uint32_t>((rx + 7) * 8 * kPixel),
                                                    static_cast<uint32_t>((ry + 25) * 8 * kPixel)}));
  // Equal seeds after two draws show that nothing else in these frames used the generator.
  EXPECT_EQ(Seed(), r.seed);
  // The next waits for the move to end, and a frame more.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(moves_.size(), 2u);
  Arrive(sym::MoveRestRoutine);
  Frame();
  EXPECT_EQ(moves_.size(), 2u);
  Frame();
  EXPECT_EQ(moves_.size(), 3u);
}

TEST_F(AttackCycleTest, NarrowMovesStartAfterTheirDelayWithoutWaiting) {
  HostDraws r{0x1234};
  const uint32_t task = StartCycle(sym::AttackCycleStarter);
  Frame();
  // The attack sequence held at a step it doesn't know: only the moves run.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, task, 0u);
  Poke<uint32_t>(block + 8, 99);
  // With the starter's frame this makes 193 frames, one short of the frame on which a delay of 192
  // acts.
  for (int i = 0; i < 192; ++i) Frame();
  ASSERT_EQ(moves_.size(), 1u);
  Frame();  // frame 194: the delay is over, and the home move is replaced
  ASSERT_EQ(moves_.size(), 2u);
  // The halving is signed and truncates toward zero: rx of 0 and 1 both give -2, while 4, 5 and 6
  // give 0. The result is a column of 13 to 17 and a row of 28 to 32, so x is 104 to 136 pixels
  // and y 224 to 256.
  const int32_t rx = r.Int(10), ry = r.Int(8);
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{2, static_cast<uint32_t>(((rx - 5) / 2 + 15) * 8 * kPixel),
                                                    static_cast<uint32_t>(((ry - 4) / 2 + 30) * 8 * kPixel)}));
  EXPECT_TRUE(tasks_.empty());
  Arrive(sym::MoveRestRoutine);
  Frame();
  Frame();
  EXPECT_EQ(moves_.size(), 3u);
}

TEST_F(AttackCycleTest, TheWaveSpawnsHoldsFiresReleasesAndStartsTheCycleAgain) {
  // The wave's block comes out of task memory that held other data.
  const uint32_t hog = StartCycle(sym::GuestReturnOne);
  // 100 bytes are the 25 words filled below. Killing the task frees the block for the wave, and
  // the address comparison further down confirms that the wave got this one.
  const uint32_t soiled = Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 100u);
  for (uint32_t i = 0; i < 25; ++i) Poke<uint32_t>(soiled + 4 * i, 0xFFFFFFFF);
  Call(sym::KillTask5, manager_, hog);

  HostDraws r{0x1234};
  const uint32_t wave = StartCycle(sym::SatelliteWaveStarter);
  Frame();
  ASSERT_TRUE(InPool5(sym::SatelliteWaveWorker));
  EXPECT_EQ(W()->Tail().arm_angle.get(), 256u);
  EXPECT_EQ(moves_.back().words, (std::vector<uint32_t>{4, 0x780000, 0x10E0000}));
  // Even delays from 8 to 40, drawn in slot order, one draw a slot.
  for (uint32_t k = 0; k < 18; ++k) EXPECT_EQ(W()->satellite_slots[k].release_delay.get(), r.Int(16) * 2 + 8) << k;
  EXPECT_EQ(Seed(), r.seed);
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory5, manager_, wave, 0u), soiled);
  // The starter's words; the handles, the group count, the orbit phase and
  // the words it leaves alone keep what the block held.
  const uint32_t held = 0xFFFFFFFF;
  const std::vector<uint32_t> start = {0,    1, held, 64, 128, held, held, 0,  0,    3, 3, held, 1,
                                       held, 0, 128,  96, held, held, 0,    18, 0,  2, 0, 1};
  for (uint32_t i = 0; i < start.size(); ++i) EXPECT_EQ(Peek<uint32_t>(soiled + 4 * i), start[i]) << 4 * i;

  // The curve scale follows the orbit's sine: with -1.0 at the next orbit
  // phase (the held phase + 2) it swings to 256 - 64.
  const uint32_t phase = (Peek<uint32_t>(soiled + 72) + 2) & 511;
  SetWord(sym::SineTable512, static_cast<uint32_t>(-4096), phase);
  Frame();
  EXPECT_EQ(W()->Tail().swing_angle.get(), 192u);
  // Flat again, so the rest of the run does not depend on this entry.
  SetWord(sym::SineTable512, 0, phase);

  // Eighteen satellites, one every third frame after the first frame's wait.
  RunUntil([&] { return objects_.size() == 18; });
  ASSERT_EQ(objects_.size(), 18u);
  for (uint32_t k = 0; k < 18; ++k) {
    EXPECT_EQ(objects_[k].routine, 212u);
    EXPECT_EQ(objects_[k].words[0], 120u * kPixel);
    EXPECT_EQ(objects_[k].words[2 + 3], owner_);
    // Each satellite is told its own index, in spawn order.
    EXPECT_EQ(objects_[k].words[2 + 4], k);
    EXPECT_EQ(objects_[k].words[2 + 6], 6u);
    if (k > 0) {
      EXPECT_EQ(objects_[k].frame - objects_[k - 1].frame, 3);
    }
  }

  // The sweep starts 48 frames on; then volleys of two curve tasks on
  // alternate sides (the group count's low bit, 1 from the block, gives the
  // first task side 1) and the curve bursts at shrinking intervals.
  RunUntil([&] { return TasksOf(sym::CurveTaskStarterB).size() == 6; });
  const auto sweep = TasksOf(sym::CurveTaskStarterA);
  ASSERT_EQ(sweep.size(), 1u);
  EXPECT_EQ(sweep[0].frame - objects_[17].frame, 48);
  const auto volleys = TasksOf(sym::CurveTaskStarterB);
  EXPECT_EQ(volleys[0].words, (std::vector<uint32_t>{1u << 24, 0, 1, 0}));
  EXPECT_EQ(volleys[1].words, (std::vector<uint32_t>{0, 0, 1, 0}));
  // Two entries make a volley, so this is the gap from the first volley to the second: a timer of
  // 128 that acts on the 129th frame.
  EXPECT_EQ(volleys[2].frame - volleys[0].frame, 129);
  RunUntil([&] { return Signals().size() == 1; });
  const auto bursts = TasksOf(sym::CurveTaskStarterC);
  ASSERT_GE(bursts.size(), 4u);
  // By the same rule the gaps 129, 81, 65 and 49 come from timers of 128, 80, 64 and 48.
  EXPECT_EQ(bursts[0].frame - sweep[0].frame, 129);
  EXPECT_EQ(bursts[1].frame - bursts[0].frame, 81);
  EXPECT_EQ(bursts[2].frame - bursts[1].frame, 65);
  EXPECT_EQ(bursts[3].frame - bursts[2].frame, 49);
  // The one signal so far goes to the sweep task, and by then the walk stop is set.
  EXPECT_EQ(Signals(), std::vector<uint32_t>{sweep[0].handle});
  EXPECT_EQ(W()->Tail().walk_stop.get(), 1);

  // Released toward the player one by one; then the cycle starts again.
  ASSERT_GT(RunUntil([&] { return HandedTo(sym::AttackCycleStarter, sym::AttackCycleSequencer); }), 0);
  // The cycle may restart only after all the slots are released, each with the angle that the aim
  // stub returns.
  for (const SatelliteSlot& s : W()->satellite_slots) {
    EXPECT_EQ(s.released.get(), 1);
    EXPECT_EQ(s.release_angle.get(), kPlayerAngle);
  }
  EXPECT_EQ(W()->Tail().arm_angle.get(), 256u);
}

// ---- debris runs and the scatter burst -------------------------------------

class UnitCDebrisTest : public CompositeOwnerTest {
 protected:
  // Builds an object and a work area that point at each other. The spawn stubs allocate real guest
  // records, since the routines write fields into what they get back; with full_ set they return 0
  // but still log the call.
  UnitCDebrisTest() {
    unit_ = Alloc(G2AWorkArea::Size());
    Poke<uint32_t>(object_ + 2304, unit_);
    U()->owner = object_;
    // A base depth of 23, from which run E's 25 and 26 follow as offsets of 2 and 3.
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order), 20);
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order_offset), 3);
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = full_ ? 0 : Alloc(sizeof(DelayedEffectRecord));
      objects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), 0, 0});
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& ctx, uint8_t*) {
      for (Thrown& t : objects_) {
        // A speed of 0 marks an entry that has not been thrown yet. The break gives one velocity
        // call to one entry, which matters when several entries share the record 0.
        if (t.record == static_cast<uint32_t>(ctx.r3) && t.speed == 0) {
          t.speed = static_cast<int32_t>(ctx.r4);
          t.heading = static_cast<uint32_t>(ctx.r5);
          break;
        }
      }
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = full_ ? 0 : Alloc(56);
      particles_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SetObjectTarget, sym::SpawnParticle}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Entries are 36 bytes long. Table E gets the first four words of table F's first six entries:
    // a value, a word whose low half is i, and an offset of i pixels across and 2 up.
    for (uint32_t i = 0; i < 10; ++i) {
      const uint32_t e = Addr(sym::PartBurstTableF) + 36 * i;
      Poke<uint32_t>(e, 30 + i);
      Poke<uint32_t>(e + 4, 0xABC0000 + i);
      Poke<int32_t>(e + 8, static_cast<int32_t>(i) * kPixel);
      Poke<int32_t>(e + 12, -2 * kPixel);
      if (i < 6) {
        const uint32_t f = Addr(sym::PartBurstTableE) + 36 * i;
        for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(f + 4 * k, Peek<uint32_t>(e + 4 * k));
      }
    }
    U()->part_records[6].pos_x = 100 * kPixel;
    U()->part_records[6].pos_y = 50 * kPixel;
    SetSeed(77);
  }
  struct Thrown {
    uint32_t record, depth;
    int32_t speed;
    uint32_t heading;
  };
  gp<G2AWorkArea> U() { return gp<G2AWorkArea>(unit_); }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // Runs the task until it ends; the frame it ended on.
  int RunToEnd(uint32_t task) {
    // Gives up after 199 frames with -1, which no expected end frame equals.
    for (int frame = 1; frame < 200; ++frame) {
      Frame();
      if (!Running(task)) return frame;
    }
    return -1;
  }

  uint32_t unit_ = 0;
  bool full_ = false;
  std::vector<Thrown> objects_;
  std::vector<uint32_t> particles_;
};

TEST_F(UnitCDebrisTest, RunEThrowsSixPhasesOffPartSix) {
  const uint32_t task = Start(sym::PartDebrisStarterE);
  Frame();  // the starter
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{sounds[0].r[0], sounds[0].r[1], sounds[0].r[2], sounds[0].r[3]}),
            (std::vector<uint64_t>{5, 94, 60, 33}));
  HostDraws host{77};
  // Six phases three frames apart fit this: 5 * 3 + 1 = 16. Run F's ten phases give 9 * 3 + 1 =
  // 28.
  EXPECT_EQ(RunToEnd(task), 16);
  const UnitPartRecord& p = U()->part_records[6];
  EXPECT_EQ(p.burst_flag.get(), 1u);
  EXPECT_EQ(p.hidden_flag.get(), 1u);
  EXPECT_EQ(p.anim_state.get(), 1);
  ASSERT_EQ(objects_.size(), 12u);
  for (uint32_t phase = 0; phase < 6; ++phase) {
    SCOPED_TRACE(phase);
    const Thrown& a = objects_[2 * phase];
    const Thrown& b = objects_[2 * phase + 1];
    EXPECT_EQ(a.depth, 25u);
    EXPECT_EQ(b.depth, 26u);
    // The host draws follow the routine: heading, first speed, second speed, second heading, then
    // one for each of three particles. The first heading is 240 to 272 and the first speed 72 to
    // 88; the second object flies twice as fast, within 16 of that heading.
    const uint32_t heading = 240 + static_cast<uint32_t>(host.Int(32));
    const int32_t speed = host.Int(16) + 72;
    EXPECT_EQ(a.heading, heading);
    EXPECT_EQ(a.speed, speed);
    EXPECT_EQ(b.speed, 2 * (host.Int(16) + 72));
    EXPECT_EQ(b.heading, heading + static_cast<uint32_t>(host.Int(32)) - 16);
    // The particle's angle word, as every member of the family sets it.
    for (int i = 0; i < 3; ++i) {
      host.Next();
      const uint32_t particle = particles_[3 * phase + i];
      // The field is 16 bits wide, so the expected sum is cut to the same width. The draw modulo
      // 65 less 32 spreads a particle by up to 32 either way.
      EXPECT_EQ(Peek<uint16_t>(particle + offsetof(PooledEffectRecord, word_26)),
                static_cast<uint16_t>(heading + (host.seed >> 16) % 65 - 32));
      EXPECT_EQ(Peek<uint16_t>(particle + 14), 0u);
    }
    const DelayedEffectRecord& ra = *gp<DelayedEffectRecord>(a.record);
    const DelayedEffectRecord& rb = *gp<DelayedEffectRecord>(b.record);
    EXPECT_EQ(ra.flags.get(), phase);  // the entry's value, low half
    EXPECT_EQ(rb.flags.get(), 10u);
    EXPECT_EQ(rb.alpha.get(), 112);
    EXPECT_EQ(rb.start_delay.get(), 2);
  }
  EXPECT_EQ(Seed(), host.seed);
  // The creation words keep the last phase's point: part 6 at (100, 50) plus entry 5's offset of
  // (5, -2).
  EXPECT_EQ(Creation(Guest()).x.get(), 105 * kPixel);
  EXPECT_EQ(Creation(Guest()).y.get(), 48 * kPixel);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

TEST_F(UnitCDebrisTest, RunFLinksOnlyWhileTheShotLinkIsOne) {
  // Distinct values for the words a link passes on, so a swapped argument shows up in the
  // comparison.
  Poke<uint32_t>(object_ + offsetof(ObjectRecord, class_word), 0x77);
  Poke<uint32_t>(object_ + offsetof(ObjectRecord, free_words), 0x81);
  Poke<uint32_t>(object_ + offsetof(ObjectRecord, free_words) + 4, 0x82);
  U()->Tail().shot_link_value = 0x91;
  U()->Tail().shot_link_a = 0x92;
  // The value 2 shows that the link needs exactly 1, not just a nonzero word.
  for (int32_t enabled : {1, 2, 0}) {
    SCOPED_TRACE(enabled);
    ClearCalls();
    objects_.clear();
    full_ = enabled == 0;  // the rings full: the random draws still happen
    U()->Tail().shot_link_enabled = enabled;
    const uint32_t task = Start(sym::PartDebrisRunF);
    // Started without its starter, the run finds its block already made: phase 0 at +0, the
    // address of part 6 at +4 and the depth 40 at +8. The block has to be filled before the first
    // frame.
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, task, 60u);
    Poke<uint32_t>(block, 0);
    Poke<uint32_t>(block + 4, unit_ + offsetof(G2AWorkArea, part_records) + 6 * sizeof(UnitPartRecord));
    Poke<int32_t>(block + 8, 40);
    SetSeed(5);
    HostDraws host{5};
    EXPECT_EQ(RunToEnd(task), 28);
    // Two spawns a phase for ten phases. The count holds with full rings too, as the stub logs
    // failed spawns.
    ASSERT_EQ(objects_.size(), 20u);
    EXPECT_EQ(objects_[0].depth, 41u);
    const auto links = CallsOf(sym::SetObjectTarget);
    // One link a phase, made for the first object of the pair.
    EXPECT_EQ(links.size(), enabled == 1 ? 10u : 0u);
    if (enabled == 1) {
      EXPECT_EQ((std::vector<uint64_t>{links[0].r[0], links[0].r[1], links[0].r[2], links[0].r[3], links[0].r[4],
                                       links[0].r[5]}),
                (std::vector<uint64_t>{objects_[0].record, 0x77, 0x91, 0x92, 0x81, 0x82}));
      const uint32_t heading = 240 + static_cast<uint32_t>(host.Int(32));
      EXPECT_EQ(objects_[0].speed, 2 * host.Int(16) + 144);
      EXPECT_EQ(objects_[0].heading, heading);
      // Here the second object of a pair carries the low half of the table entry, 0 and then 1,
      // whereas in run E the first one does.
      EXPECT_EQ(gp<DelayedEffectRecord>(objects_[1].record)->flags.get(), 0u);
      EXPECT_EQ(gp<DelayedEffectRecord>(objects_[3].record)->flags.get(), 1u);
      EXPECT_EQ(gp<DelayedEffectRecord>(objects_[0].record)->flags.get(), 0u);
    }
    // Seven draws a phase, ten phases.
    HostDraws all{5};
    for (int i = 0; i < 70; ++i) all.Next();
    EXPECT_EQ(Seed(), all.seed);
    EXPECT_EQ(U()->part_records[6].mark_flag.get(), 1u);
  }
}

TEST_F(UnitCDebrisTest, ScatterBurstThrowsThirtyParticlesAroundThePoint) {
  SetSeed(1234);
  Call(sym::PartScatterBurst, object_, 80 * kPixel, 90 * kPixel, 200u);
  const auto calls = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(calls.size(), 30u);
  HostDraws host{1234};
  for (uint32_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    // The first two draws of a particle are its x and y offsets, checked below for the last one;
    // the third turns it. Its low five bits less 16 give -16 to 15, hence 184 to 215 around 200.
    host.Next();
    host.Next();
    const uint32_t h = 200 + (host.Next() & 31) - 16;
    EXPECT_EQ(calls[i].r[0], 4u);
    EXPECT_EQ(calls[i].r[1], 28u);
    EXPECT_EQ(calls[i].r[2], h);
    EXPECT_EQ(calls[i].r[3], 16 + i);
    EXPECT_GE(h, 184u);
    EXPECT_LE(h, 215u);
  }
  // The last particle's position words.
  const CreationWords& args = Creation(Guest());
  host = HostDraws{1234};
  // Skips 29 particles of three draws each, which leaves the generator at the thirtieth.
  for (int i = 0; i < 87; ++i) host.Next();
  const uint32_t r1 = host.Next(), r2 = host.Next();
  // The draw modulo 33 less 16 moves the point by up to 16 whole pixels either way.
  EXPECT_EQ(args.x.get(), (80 + static_cast<int32_t>(r1 % 33) - 16) * kPixel);
  EXPECT_EQ(args.y.get(), (90 + static_cast<int32_t>(r2 % 33) - 16) * kPixel);
  // The last particle's number, 16 + 29.
  EXPECT_EQ(args.extra.get(), 45u);
  EXPECT_EQ(args.kind.get(), 4u);
  EXPECT_EQ(args.number.get(), 28u);
  // The heading draw of the last particle, which completes the 90 draws before the seeds are
  // compared.
  host.Next();
  EXPECT_EQ(Seed(), host.seed);
}

}  // namespace
}  // namespace orvane::module
