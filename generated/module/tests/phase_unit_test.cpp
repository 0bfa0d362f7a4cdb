// The third character's phase unit: its set-up, the posted decrements that
// carry it through its three phases, its colour, and the clearing of items,
// rings and bullets at a phase change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Runs the phase unit's routines on a fixture and checks the words they leave in the work area,
// the object record, the task pools and the module's globals. A unit comes about in two ways:
// SetUp runs the real set-up routine, which links a hit entry and a task manager, while Place only
// fills a few fields of the fixture's work area. Post then stores a decrement and runs one frame,
// the path by which phases are normally reached, though some cases call ReachUnitPhase directly.
// Routines named in Log are recorded, so tests clear the log between rows before counting calls.
constexpr uint32_t kFollowScore[3][3] = {{1000, 1100, 1200}, {2000, 2100, 2200}, {3000, 3100, 3200}};

// The constructor fills the module's tables with values that differ by phase, mode and index, so a
// routine that reads the wrong row or word gives a visibly wrong result. The build is a parameter
// so that the suite over all libraries can reuse the same preparation.
class PhaseUnitTest : public EnemyTest {
 protected:
  explicit PhaseUnitTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : EnemyTest(build) {
    UseHitEntryDouble();
    for (uint32_t phase = 0; phase < 3; ++phase) {
      // The score table is flat, three modes to a phase: zero-based phase 2 with mode 1 is word 3
      // * 2 + 1 = 7 and holds 3100. Later checks subtract 1 from the phase number to find its row.
      for (uint32_t mode = 0; mode < 3; ++mode) SetWord(sym::PhaseUnitScores, kFollowScore[phase][mode], 3 * phase + mode);
    }
    // Mode rows: part 0, starting value 200,000 + mode, offset 16.0 x mode,
    // a touch routine, list value 40 + mode, two hit nodes.
    for (uint32_t mode = 0; mode < 3; ++mode) {
      const uint32_t row = Addr(sym::PhaseUnitModeRows) + 120 * mode;
      Poke<uint32_t>(row + 4, 200000 + mode);
      Poke<uint32_t>(row + 8, 0x100000 * mode);
      Poke<uint32_t>(row + 12, 0x7000 + mode);
      Poke<uint32_t>(row + 16, 40 + mode);
      Poke<uint32_t>(row + 20, 2);
      // These eighteen words are expected back in the unit's parameters. The last one of mode 2 is
      // 100 * 2 + 17 = 217, so both the row and the end of the copy can be checked from one word.
      for (uint32_t i = 0; i < 18; ++i) Poke<uint32_t>(row + 24 + 4 * i, 100 * mode + i);
    }
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::PhaseUnitStartWords, 0x51 + i, i);
    Log(sym::AwardKillScore, 3, [] { return 1u; });
    Log(sym::SignalOneShotEvent, 1);
    Log(sym::AllocTaskMemoryForEntry, 0);
    Log(sym::SetRequestWord, 4);
    Log(sym::ApplyRequestWord, 2);
    Log(sym::GetLayerScroll, 1, [this] { return static_cast<uint32_t>(scroll_); });
    // Granted by default, because phase 3 is held back without it; the one row that tests the
    // refusal sets the word to 0 itself.
    SetWord(sym::PhaseThreePermission, 1);
    source_ = Alloc(32);
  }

  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  // The unit set up afresh on the fixture's object under mode `mode`.
  void SetUp(uint32_t mode) {
    // The heaps are emptied first so that a test can set the unit up again for each row. work_ is
    // replaced below, so a reference taken from Unit() before this call still points at the
    // earlier work area.
    FreeHeaps();
    SetMode(mode);
    work_ = Init(sym::SetUpPhaseUnit);
  }
  // A unit at stage `stage` with `value`, as set-up leaves it for mode 0,
  // on the fixture's own work area.
  void Place(int32_t stage, int32_t value) {
    // Nothing is cleared here. Callers that reuse the area zero it first, which also leaves the
    // entry and manager words at 0; otherwise marks such as phase_changed would carry over from
    // the previous row and hold off the next decrement.
    PhaseUnitWork& w = Unit();
    w.object = object_;
    w.threshold = 0x1A480;
    w.lower = 0x25280;
    w.span = 0x1A480;
    // The low-value mark is a quarter of the span: 107648 / 4 = 26912.
    w.part.low_health = 0x1A480 / 4;
    w.part.health = value;
    w.stage = stage;
    w.source_list = source_;
  }
  void Frame() { Call(sym::UpdatePhaseUnit, object_); }
  void Post(int32_t decrement) {
    // The frame consumes this word: it is back at 0 afterwards even when the decrement is refused,
    // so each call posts exactly one decrement.
    Unit().pending_decrement = decrement;
    Frame();
  }
  uint32_t Pool5Routine(uint32_t manager, uint32_t i) {
    // The state decides whether a record counts, so a routine address left in a stopped record is
    // reported as 0.
    return gp<TaskManager>(manager)->pool5[i].state.get() != 0 ? gp<TaskManager>(manager)->pool5[i].routine.get() : 0;
  }

  int32_t scroll_ = 0;
  uint32_t source_ = 0;
};

TEST_F(PhaseUnitTest, SetUpTakesTheConstantsOfItsMode) {
  struct Row {
    uint32_t mode, row;
    int32_t threshold, lower, span;
  };
  // Modes 3 and 7 have no row of their own and take the constants of row 0, while the unit still
  // keeps the mode number it was given. This is why each row names the mode and the expected table
  // row separately.
  for (const Row& r : {Row{0, 0, 0x1A480, 0x25280, 0x1A480}, Row{1, 1, 0x1A480, 0x4D080, 0x1A480},
                       Row{2, 2, 0x7C280, 0xF8500, 0x7C280}, Row{3, 0, 0x1A480, 0x25280, 0x1A480},
                       Row{7, 0, 0x1A480, 0x25280, 0x1A480}}) {
    SCOPED_TRACE(r.mode);
    // This word and the companion word below start out nonzero so that the zeros checked at the
    // end prove that set-up clears them.
    SetWord(sym::SpeedModeWord, 2);
    SetWord(sym::EncounterCompanionWords, 5, 1);
    SetUp(r.mode);
    ASSERT_NE(work_, 0u);
    const PhaseUnitWork& w = Unit();
    EXPECT_EQ(WordAt(sym::PhaseUnitInstance), object_);
    EXPECT_EQ(w.object.get(), object_);
    EXPECT_EQ(w.player_block.get(), game_block_);
    EXPECT_EQ(w.mode.get(), static_cast<int32_t>(r.mode));
    EXPECT_EQ(w.threshold.get(), r.threshold);
    EXPECT_EQ(w.lower.get(), r.lower);
    EXPECT_EQ(w.span.get(), r.span);
    // Part record 0 is linked: its low-value mark stays a quarter of the span.
    EXPECT_EQ(w.part.low_health.get(), r.span / 4);
    EXPECT_EQ(w.part.linked.get(), 1);
    EXPECT_EQ(w.part.health.get(), static_cast<int32_t>(200000 + r.row));
    EXPECT_EQ(w.part.initial_health.get(), static_cast<int32_t>(200000 + r.row));
    // The row's offset is taken away from a base of 0x780000, which is 120.0 in 16.16 fixed point.
    // Mode 2 has the offset 32.0 and so starts at 88.0.
    EXPECT_EQ(w.y.get(), 0x780000 - static_cast<int32_t>(0x100000 * r.row));
    EXPECT_EQ(w.parameters[17].get(), static_cast<int32_t>(100 * r.row + 17));
    EXPECT_EQ(w.start_words[2].get(), 0x53u);
    EXPECT_EQ(w.part.colour.get(), kPartColour);
    const gp<HitEntry> entry(w.part.entry);
    // This has to stop the test on failure, since the lines below read through the entry.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->handler.get(), 0x7000 + r.row);
    EXPECT_EQ(entry->context.get(), object_);
    EXPECT_EQ(entry->enabled.get(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UpdatePhaseUnit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::RemovePhaseUnit));
    EXPECT_EQ(Pool5Routine(w.manager, 0), Addr(sym::PhaseUnitFirstTask));
    EXPECT_EQ(gp<TaskManager>(w.manager)->owner.get(), Addr(sym::PhaseUnitFrame));
    EXPECT_EQ(WordAt(sym::SpeedModeWord), 0u);
    EXPECT_EQ(WordAt(sym::EncounterCompanionWords, 1), 0u);
  }
}

TEST_F(PhaseUnitTest, SetUpWithoutRoomLeavesAndWithoutAnEntryStays) {
  // No work area, or no task manager: the unit is enlisted and starts
  // nothing.
  for (bool heap : {true, false}) {
    SCOPED_TRACE(heap ? "no work area" : "no task manager");
    FreeHeaps();
    ClearCalls();
    // A marker in the update routine's word: if it is still there after the call, set-up gave up
    // before installing the unit's own frame routine.
    Poke<uint32_t>(object_ + 64, 0x1111);
    if (heap) {
      RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    } else {
      // Marks all ten managers, 8848 bytes apart, as taken, so the search for a free one fails
      // although the work area could be allocated.
      for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + m * 8848 + 5828, 1);
    }
    Call(sym::SetUpPhaseUnit, object_);
    // Puts the module's allocator back before the next pass, which needs a real work area to get
    // as far as the task manager.
    UseModuleRoutine(sym::AllocWorkBlocks);
    EXPECT_NE(Peek<uint32_t>(object_ + 112), 0u);  // enlisted
    EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
  }
  // A full drawing list: the unit is set up without an entry, and its
  // frames walk no hit nodes.
  FreeHeaps();
  entry_fails_ = true;
  SetUp(0);
  // Only the registration during set-up is meant to fail, so the switch is turned off before the
  // unit's frames run.
  entry_fails_ = false;
  EXPECT_EQ(Unit().part.entry.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UpdatePhaseUnit));
  // The value must still fall, to 200000 - 8192 = 191808, because the decrement logic does not
  // depend on the hit entry.
  Post(0x2000);
  EXPECT_EQ(Unit().part.health.get(), 200000 - 0x2000);
  EXPECT_EQ(Unit().part.colour.get(), kPartColour);
}

TEST_F(PhaseUnitTest, DecrementsReachThePhasesByStage) {
  struct Row {
    const char* name;
    int32_t stage, value, decrement, changed, permission;
    int32_t value_after, reached;  // reached: the phase, 0 for none
  };
  const int32_t t = 0x1A480;
  // The threshold t is 107648. Stages 0 and 1 change phase once the value is at or below t, so t +
  // 100 less 99 stays at t + 1 and less 100 reaches phase 1. Overshoot is not kept: in stage 1, t
  // + 100 less 500 would be t - 400, yet the value is put back to t. In stage 2 the limit is zero,
  // and without permission the value is held at 512 instead. A value already at or below zero is
  // left as it is.
  const std::vector<Row> rows = {
      {"above the threshold", 0, t + 100, 99, 0, 1, t + 1, 0},
      {"stage 0 to the threshold", 0, t + 100, 100, 0, 1, t, 1},
      {"stage 1 below it", 1, t + 100, 500, 0, 1, t, 2},
      {"stage 2 to zero", 2, 300, 300, 0, 1, 0, 3},
      {"stage 2 not yet", 2, 300, 299, 0, 1, 1, 0},
      {"stage 2 held without permission", 2, 300, 400, 0, 0, 512, 0},
      {"after a phase change", 0, t + 100, 500, 1, 1, t + 100, 0},
      {"value already spent", 0, 0, 10, 0, 1, 0, 0},
      {"negative value", 2, -5, 10, 0, 1, -5, 0},
      {"stage 3 only lowers", 3, 300, 400, 0, 1, -100, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::memset(HostOf(work_), 0, PhaseUnitWork::kSize);
    log_.clear();
    Place(r.stage, r.value);
    Unit().phase_changed = r.changed;
    SetWord(sym::PhaseThreePermission, static_cast<uint32_t>(r.permission));
    SetWord(sym::SpeedModeWord, 0);
    Post(r.decrement);
    const PhaseUnitWork& w = Unit();
    EXPECT_EQ(w.pending_decrement.get(), 0);
    EXPECT_EQ(w.reached.get(), r.reached != 0 ? 1 : 0);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(w.phase_reached[p - 1].get(), p == r.reached ? 1 : 0) << p;
    // Only rows without a phase change compare value_after; the others check the value against the
    // threshold or 0 further down.
    if (r.reached == 0) {
      EXPECT_EQ(w.part.health.get(), r.value_after);
      EXPECT_EQ(Count(sym::AwardKillScore), 0u);
      continue;
    }
    // A phase change: its score, the value at the threshold (0 after phase 3).
    EXPECT_EQ(w.part.health.get(), r.reached == 3 ? 0 : t);
    ASSERT_EQ(Count(sym::AwardKillScore), 1u);
    EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], kFollowScore[r.reached - 1][0]);
    EXPECT_EQ(w.requests[r.reached - 1].kind.get(), 1);
    EXPECT_EQ(w.phase_changed.get(), 1);
    // Phases 1 and 2 both lead to stage 2, so the next limit is zero whichever of them came first.
    // Phase 3 leaves the stage alone.
    EXPECT_EQ(w.stage.get(), r.reached == 3 ? r.stage : 2);
    EXPECT_EQ(WordAt(sym::SpeedModeWord), r.reached == 3 ? 1u : 0u);
    EXPECT_EQ(Count(sym::AllocTaskMemoryForEntry), r.reached == 3 ? 2u : 0u);
  }
}

TEST_F(PhaseUnitTest, ThePhaseChangeRecordsItsSourceAndStartsTheFollowUp) {
  SetUp(1);
  const uint32_t manager = Unit().manager;
  // A running attack in each pool, and a source node.
  Call<uint32_t>(sym::StartTask20, manager, 0x9100u, 0u);
  Call<uint32_t>(sym::StartTask30, manager, 0x9200u, 0u);
  const uint32_t node = Alloc(32);
  // The word at offset 20 of the source node is what the phase change copies into its request and
  // into the object record, next to the node's own address.
  Poke<uint32_t>(node + 20, 0xABCD);
  Unit().source_list = node;
  // One above the threshold, so the decrement of 2 lands at t - 1 and reaches phase 1 in stage 0.
  Unit().part.health = 0x1A480 + 1;
  Post(2);
  const PhaseUnitWork& w = Unit();
  EXPECT_EQ(w.requests[0].source_word.get(), 0xABCDu);
  EXPECT_EQ(w.requests[0].source.get(), node);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xABCDu);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), node);
  ASSERT_EQ(Count(sym::AwardKillScore), 1u);
  EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, node, kFollowScore[0][1]}));
  // Every pool stopped, then the follow-up task the only one running.
  const TaskManager& m = *gp<TaskManager>(manager);
  // The two attacks started above would show up here if their pools were not stopped.
  for (const TaskRecord& r : m.pool20) EXPECT_EQ(r.state.get(), 0);
  for (const TaskRecord& r : m.pool30) EXPECT_EQ(r.state.get(), 0);
  EXPECT_EQ(Pool5Routine(manager, 0), Addr(sym::PhaseFollowUpTask1));
  for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(Pool5Routine(manager, i), 0u);
  // The stage is now 2: the next phase reached by decrements is phase 3.
  Post(0x1A480);
  // The posted amount would bring the value exactly to zero, the limit of stage 2. That it stays
  // at the threshold shows the decrement was dropped, not applied late.
  EXPECT_EQ(w.phase_reached[2].get(), 0);  // a phase change holds off further decrements
  EXPECT_EQ(w.part.health.get(), 0x1A480);
}

// The event is the one-shot event 59, raised as the guarded raise does:
// only while the events are enabled and the host's count reaches past it;
// its hold word defers it to the keyed signal.
TEST_F(PhaseUnitTest, PhaseThreeEndsTheValueLogicAndRaisesItsEvent) {
  struct Row {
    int32_t enabled, count;
    uint32_t hold;
    size_t events;
    uint32_t pending;
  };
  // The count must be greater than the event's number: 60 raises event 59, while 59 does not. The
  // last row meets both conditions, but its hold word turns the signal into a pending mark.
  for (const Row& r : {Row{1, 60, 0, 1, 0}, Row{1, 59, 0, 0, 0}, Row{0, 99, 0, 0, 0}, Row{2, 60, 0x4000, 0, 1}}) {
    SCOPED_TRACE(r.count);
    SetUp(2);
    log_.clear();
    SetWord(sym::OneShotEnabled, static_cast<uint32_t>(r.enabled));
    SetWord(sym::OneShotCount, static_cast<uint32_t>(r.count));
    // Each event owns two words, the hold at 2 * 59 = 118 and the pending mark at 119.
    SetWord(sym::OneShotKeys, r.hold, 2 * 59);
    SetWord(sym::OneShotKeys, 0, 2 * 59 + 1);
    // ReachUnitPhase is called directly here, so the request's source has to be filled in by hand;
    // without one no score would be awarded.
    Unit().requests[2].source = source_;
    Call(sym::ReachUnitPhase, 3, work_);
    const PhaseUnitWork& w = Unit();
    EXPECT_EQ(w.finished.get(), 1);
    EXPECT_EQ(w.part.no_blink.get(), 1);
    EXPECT_EQ(gp<HitEntry>(w.part.entry)->enabled.get(), 0u);
    EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], kFollowScore[2][2]);
    EXPECT_EQ(Pool5Routine(w.manager, 0), Addr(sym::StartCompositeMainTask));
    EXPECT_EQ(Count(sym::SignalOneShotEvent), r.events);
    if (r.events != 0) {
      EXPECT_EQ(Logged(sym::SignalOneShotEvent)[0][0], 59u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 59 + 1), r.pending);
    if (r.hold != 0) {
      // The keyed signal of the hold raises the deferred event.
      Call(sym::SignalKeyedEvents, r.hold);
      EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 59 + 1), 0u);
      // Event 59 is bit 3 of byte 7, since 59 / 8 = 7 and 59 % 8 = 3. The shift binds tighter than
      // the mask, so the expression needs no brackets.
      EXPECT_NE(Peek<uint8_t>(Addr(sym::OneShotDoneBits) + 59 / 8) & 1u << 59 % 8, 0u);
    }
    // From now on the value logic rests; the display words still follow.
    Unit().part.health = 77;
    Post(100);
    EXPECT_EQ(w.part.health.get(), 77);
    EXPECT_EQ(WordAt(sym::PhaseUnitDisplayWords, 1), 77u);
  }
}

TEST_F(PhaseUnitTest, OtherPhasesOnlyMarkTheCallAndNoManagerStartsNothing) {
  for (int32_t phase : {0, 4, -1}) {
    std::memset(HostOf(work_), 0, PhaseUnitWork::kSize);
    Place(0, 5000);
    Call(sym::ReachUnitPhase, phase, work_);
    EXPECT_EQ(Unit().reached.get(), 1);
    EXPECT_EQ(Unit().phase_changed.get(), 0);
    EXPECT_EQ(Count(sym::AwardKillScore), 0u);
  }
  // No task manager (its word 0): the phase changes, no task call is made;
  // without a source record no score is awarded.
  for (CodeSymbol s : {sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30, sym::StartTask5}) Log(s, 3);
  log_.clear();
  // Place sets the unit's source list, but the score depends on the source in the request, which
  // this direct call does not fill. The request of phase 3 is still zero from the clearing above.
  Unit().requests[0].source = 0;
  for (int32_t phase : {1, 3}) Call(sym::ReachUnitPhase, phase, work_);
  EXPECT_EQ(Unit().phase_reached[0].get(), 1);
  EXPECT_EQ(Unit().phase_reached[2].get(), 1);
  for (CodeSymbol s : {sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30, sym::StartTask5,
                       sym::AwardKillScore}) {
    EXPECT_EQ(Count(s), 0u);
  }
  // With a manager the pools stop in the order 30, 5, 20.
  Unit().manager = 0x4400;
  log_.clear();
  Call(sym::ReachUnitPhase, 2, work_);
  std::vector<uint32_t> order;
  // The whole log is compared, so an extra recorded call would fail the test as surely as a wrong
  // order. The pools must stop before the follow-up starts, or it would be stopped with them.
  for (const LoggedCall& call : log_) order.push_back(call.routine);
  EXPECT_EQ(order, (std::vector<uint32_t>{Addr(sym::KillAllTasks30),
                                          Addr(sym::KillAllTasks5), Addr(sym::KillAllTasks20), Addr(sym::StartTask5)}));
  EXPECT_EQ(Logged(sym::StartTask5)[0][1], Addr(sym::PhaseFollowUpTask2));
}

TEST_F(PhaseUnitTest, ColourFlashesOnHitsAndGlowsRedWhenLow) {
  SetUp(0);
  const gp<HitEntry> entry(Unit().part.entry);
  const gp<HitShape> first(entry->first_shape);
  const gp<HitShape> second(first->next);
  struct Row {
    uint32_t flags_a, flags_b, frame;
    int32_t value, pending;
    uint32_t colour;
    uint32_t flash_after;
  };
  // The glow needs a value strictly below the mark: 26911 turns red on frames 0 and 0x11 but not
  // on frame 2, and 26912 does not turn red at all. Contact flags on either node start the flash,
  // except 0x040, which leaves the counter at 0.
  const int32_t low = 0x1A480 / 4;
  // The flash counter starts at 0 in every row.
  for (const Row& r : {Row{0x001, 0, 0, 100000, 0, kPartColour, 1}, Row{0, 0x400, 0, 100000, 0, kPartColour, 1},
                       Row{0x040, 0, 0, low - 1, 0, kLowHealthColour, 0}, Row{0, 0, 2, low - 1, 0, kPartColour, 0},
                       Row{0, 0, 0x11, low - 1, 0, kLowHealthColour, 0}, Row{0, 0, 0, low, 0, kPartColour, 0},
                       Row{0, 0, 0, low - 1, 1, kPartColour, 0}}) {
    SCOPED_TRACE(r.frame);
    Unit().part.flash_counter = 0;
    // A nonzero latch tells the two outcomes apart: a flashing hit resets it to 0, and any other
    // frame leaves the 5.
    Unit().part.hit_latch = 5;
    Unit().part.health = r.value;
    // A pending decrement holds the low-value glow off.
    Unit().pending_decrement = r.pending;
    SetWord(sym::StageFrameCounter, r.frame);
    first->contact_flags = r.flags_a;
    second->contact_flags = r.flags_b;
    Frame();
    EXPECT_EQ(Unit().part.colour.get(), r.colour);
    EXPECT_EQ(Unit().part.flash_counter.get(), r.flash_after);
    EXPECT_EQ(Unit().part.hit_latch.get(), r.flash_after != 0 ? 0u : 5u);
    EXPECT_EQ(first->contact_flags.get(), 0u);
    EXPECT_EQ(second->contact_flags.get(), 0u);
  }
  // Held hits alternate grey and yellow from frame to frame, yellow on odd
  // counts.
  std::vector<uint32_t> colours;
  for (int i = 0; i < 4; ++i) {
    // Each frame wipes the contact flags of both nodes, so a held hit has to be written again
    // every time. The counter is 0 after the last row, which makes the four counts 0 to 3.
    first->contact_flags = 0x002;
    Frame();
    colours.push_back(Unit().part.colour.get());
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{kPartColour, kHitFlashColour, kPartColour, kHitFlashColour}));
}

TEST_F(PhaseUnitTest, DisplayWordsSplitTheValueAtTheThreshold) {
  const int32_t t = 0x1A480;
  // With t = 107648 the first two display words are 300 and t, then 0 and t, then 0 and 5: the
  // part above the threshold, and what remains up to it.
  for (int32_t value : {t + 300, t, 5}) {
    Place(0, value);
    Frame();
    const bool upper = value > t;
    EXPECT_EQ(WordAt(sym::PhaseUnitDisplayWords, 0), static_cast<uint32_t>(upper ? value - t : 0));
    EXPECT_EQ(WordAt(sym::PhaseUnitDisplayWords, 1), static_cast<uint32_t>(upper ? t : value));
    EXPECT_EQ(WordAt(sym::PhaseUnitDisplayWords, 2), 0x25280u);
    EXPECT_EQ(WordAt(sym::PhaseUnitDisplayWords, 3), static_cast<uint32_t>(t));
  }
}

TEST_F(PhaseUnitTest, ClearingFreesItemsEndsRingsAndCancelsBullets) {
  struct Row {
    const char* name;
    int32_t kind;
    uint32_t source_word;
    uint32_t mode;
    bool through_request_word;
  };
  const BulletManager bullets(Alloc(BulletManager::Size()));
  SetWord(sym::BulletManagerPtr, bullets.address());
  // The request word is used only when the kind is 1, the source word is nonzero and the mode is
  // not 0. Each of the other three rows breaks one of these conditions and must cancel the bullets
  // through the manager.
  for (const Row& r : {Row{"a player's phase end", 1, 0x44, 1, true}, Row{"mode 0", 1, 0x44, 0, false},
                       Row{"no source word", 1, 0, 2, false}, Row{"kind 2", 2, 0x44, 1, false}}) {
    SCOPED_TRACE(r.name);
    std::memset(HostOf(work_), 0, PhaseUnitWork::kSize);
    log_.clear();
    bullets->cancel_countdown = 0;
    // Starts at 7 so that the expected 0 can only come from the routine's own write.
    bullets->cancel_value = 7;
    Place(0, 1000);
    SetMode(r.mode);
    PhaseUnitWork& w = Unit();
    w.items[3].state = 1;
    w.items[9].state = 2;  // not an active item: kept
    w.active_items = 2;
    w.burst_flag = 1;
    w.rings[0].number = 1;
    w.rings[5].number = 6;
    w.rings[5].ending = 0;
    PhaseUnitRequest& q = w.requests[0];
    q.kind = r.kind;
    q.source_word = r.source_word;
    q.source = 0x5000;
    q.word_16 = 0x66;
    Call(sym::ClearPhaseUnitItems, object_, work_ + 1440);
    EXPECT_EQ(w.items[3].state.get(), 0);
    EXPECT_EQ(w.items[9].state.get(), 2);
    // The count goes from 2 to 0 although a single item was freed, so it is reset as a whole and
    // not lowered item by item.
    EXPECT_EQ(w.active_items.get(), 0);
    EXPECT_EQ(w.rings[0].ending.get(), 1);
    EXPECT_EQ(w.rings[5].ending.get(), 1);
    // A ring whose number is 0 is not running and gets no ending mark.
    EXPECT_EQ(w.rings[1].ending.get(), 0);
    if (r.through_request_word) {
      ASSERT_EQ(Count(sym::SetRequestWord), 1u);
      EXPECT_EQ(Logged(sym::SetRequestWord)[0], (std::vector<uint32_t>{176, 0x5000, r.source_word, 0x66}));
      EXPECT_EQ(Count(sym::ApplyRequestWord), 0u);
    } else {
      // Every live bullet vanishes: the manager's request value 176, its
      // flag 0.
      EXPECT_EQ(Count(sym::SetRequestWord), 0u);
      EXPECT_EQ(bullets->cancel_countdown.get(), 176);
      EXPECT_EQ(bullets->cancel_value.get(), 0);
      ASSERT_EQ(Count(sym::ApplyRequestWord), 1u);
      EXPECT_EQ(Logged(sym::ApplyRequestWord)[0][0], 0u);
    }
  }
  // Without rings (the flag word 0) the ring records are left alone.
  Unit().burst_flag = 0;
  // The ring is numbered and would be marked as ending if the flag word were set, so the 0 below
  // is due to the flag alone.
  Unit().rings[2].number = 3;
  Call(sym::ClearPhaseUnitItems, object_, work_ + 1440);
  EXPECT_EQ(Unit().rings[2].ending.get(), 0);
}

TEST_F(PhaseUnitTest, RemovalRetiresTheEntryAndTheInstance) {
  SetUp(0);
  Call(sym::RemovePhaseUnit, object_);
  EXPECT_EQ(WordAt(sym::PhaseUnitInstance), 0u);
  // The hit entry is counted for removal once, in the same call that clears the instance word.
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
}

class PhaseUnitLibraries : public PhaseUnitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can be used here although the parameter interface is a later base
  // than the fixture it configures.
  PhaseUnitLibraries() : PhaseUnitTest(*GetParam()) {}
};

TEST_P(PhaseUnitLibraries, CarriedByTheThirdCharacterOnly) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (CodeSymbol s : {sym::SetUpPhaseUnit, sym::UpdatePhaseUnit, sym::ReachUnitPhase, sym::ClearPhaseUnitItems,
                       sym::RemovePhaseUnit, sym::SpawnPhaseUnitItem, sym::StepPhaseUnitItems,
                       sym::EndPhaseUnitBursts, sym::TakeBurstRecord, sym::SpawnBurstRing, sym::GetBurstRecordWords,
                       sym::PostBurstRequest, sym::InitBurstParams, sym::StartPhaseUnitBurstTaskA,
                       sym::StartPhaseUnitBurstTaskB, sym::RunBurstTask, sym::StopBurstTask, sym::StepBurstRings,
                       sym::StepPhaseUnitMotion, sym::MovePhaseUnit, sym::StartAttackCode1, sym::StartAttackCode4,
                       sym::StartAttackCode5, sym::StartAttackCode6, sym::StartAttackCode10, sym::StartAttackCode12,
                       sym::RunAttackCode10, sym::RunAttackCode11, sym::RunAttackCode12, sym::PushUnitSound251,
                       sym::PushUnitSound249}) {
    // Checks both directions: the two ambrel builds must carry every routine in the list, and
    // every other build must carry none of them.
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
  // The other builds have no set-up routine to call, so they end here.
  if (!ambrel) return;
  // Both ambrel libraries run the same unit.
  SetUp(2);
  EXPECT_EQ(Unit().threshold.get(), 0x7C280);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllLibraries, PhaseUnitLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
