/*
 * Runs guest routines by symbol against a hand-built game block, two player records and an object
 * table, then checks guest memory and the log of recorded calls. CoreTest lays out the block and
 * replaces the walk over the records in play. The fixtures built on it add probe routines, slot
 * positions or a bullet pool double. A test pokes guest state at raw offsets, clears the log once
 * its setup is done, calls the routine and compares the outcome. Suites with a build parameter
 * repeat their tests for each library, while the rest use kSelaNormalBuild.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/players/player_record.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Both player records lie inside this block, so it must reach past the end of the second one. The
// largest layout below ends at 2580 + 868 = 3448.
constexpr uint32_t kGameBlockBytes = 4096;

// --- Per-library values of the player records and the manager's requests ----

struct LayoutRow {
  const BuildDescriptor* build;
  // The record offsets count from the start of the game block, and record_game_block counts from
  // the start of a record. The two records adjoin in each row, so record_b is record_a +
  // record_size, as in 1712 + 868 = 2580.
  uint32_t record_a, record_b, record_size, record_game_block;
  // These offsets count from the start of the bullet manager, and the value word directly follows
  // the flag word.
  uint32_t request_flag_word, request_value_word;
  int32_t ordinary_flag;
  bool low_shooter_test, halfword_setting;
};
// Rows are found by their build pointer, so a build that AllBuilds() hands to the suites needs a
// row here.
const std::vector<LayoutRow> kLayoutRows = {
    {&kSelaRuzareraBuild, 1452, 1648, 196, 128, 296016, 296020, 0, true, false},
    {&kSelaNormalBuild, 1712, 2580, 868, 132, 432016, 432020, 1, false, true},
    {&kTamoRuzareraBuild, 1448, 1644, 196, 128, 296016, 296020, 0, false, false},
    {&kTamoNormalBuild, 1448, 1644, 196, 128, 296016, 296020, 0, false, false},
    {&kAmbrelRuzareraBuild, 1700, 1916, 216, 148, 296016, 296020, 0, false, false},
    {&kAmbrelNormalBuild, 1700, 1916, 216, 148, 296016, 296020, 0, false, false},
    {&kVostikRuzareraBuild, 1448, 1644, 196, 128, 296016, 296020, 0, false, false},
    {&kVostikNormalBuild, 1448, 1644, 196, 128, 296016, 296020, 0, false, false},
};

// A game block with its two player records, the object table, and doubles
// of the neighbours the core's routines reach.
class CoreTest : public ModuleTest {
 protected:
  // Derived fixtures pass the build in, because the record offsets used here come from its
  // descriptor.
  explicit CoreTest(const BuildDescriptor& build) : ModuleTest(build) {
    game_block_ = Alloc(kGameBlockBytes);
    // The routines reach the block through this guest pointer, so it is set before a test calls
    // any of them.
    SetWord(sym::GameBlockPointer, game_block_);
    record_[0] = game_block_ + Build().player_block_a;
    record_[1] = game_block_ + Build().player_block_b;
    // The byte at +1 carries the record's index, which lets code that is handed a record tell the
    // two players apart.
    Poke<int8_t>(record_[0] + 1, 0);
    Poke<int8_t>(record_[1] + 1, 1);
    // The walk over the records in play offers the records the test lists.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t* base) {
      // The walk takes the game block in r3, the callback's guest address in r4 and an argument to
      // pass through in r5.
      const auto routine = static_cast<uint32_t>(ctx.r4);
      const auto argument = static_cast<uint32_t>(ctx.r5);
      GuestContext c{ctx, base, ThisImage()};
      // The callback gets each listed record in list order, and its own result is not looked at.
      for (uint32_t record : offered_) c.Call(routine, record, argument);
      // The walk reports 1 if it offered at least one record and 0 if the list was empty.
      c.ctx.r3 = offered_.empty() ? 0 : 1;
    });
  }

  uint32_t game_block_ = 0;
  uint32_t record_[2] = {};
  // The walk reads this list when it is called, so a test may change it between steps. Left empty,
  // it means that no player is in play.
  std::vector<uint32_t> offered_;
};

class CoreLayoutTest : public CoreTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CoreLayoutTest() : CoreTest(*GetParam()) {}
  const LayoutRow& Row() { return LibraryRow(kLayoutRows, GetParam()); }
};

TEST_P(CoreLayoutTest, PlayerRecordsAndRequestWordsLieWhereTheLibraryKeepsThem) {
  const LayoutRow& row = Row();
  EXPECT_EQ(Build().player_block_a, row.record_a);
  EXPECT_EQ(Build().player_block_b, row.record_b);
  EXPECT_EQ(PlayerRecordSize(), row.record_size);
  EXPECT_EQ(Build().player_game_block, row.record_game_block);
  // The manager's request flag and value follow its 2,000 bullet records.
  const BulletManager manager(0x10000000);
  // Only field addresses are taken and subtracted, so the manager's address needs no initialised
  // bullet data behind it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&manager->cancel_value) - reinterpret_cast<uintptr_t>(HostOf(manager.address())),
            row.request_flag_word);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&manager->cancel_countdown) -
                reinterpret_cast<uintptr_t>(HostOf(manager.address())),
            row.request_value_word);
  // An ordinary request carries 0 or 1 depending on the library, and neither value can be mistaken
  // for the cancel flag of -1.
  EXPECT_EQ(OrdinaryRequestFlag(), row.ordinary_flag);
  EXPECT_EQ(kCancelRequestFlag, -1);
  EXPECT_EQ(Build().basic_fire_low_shooter_test, row.low_shooter_test);
  // The setting's routine exists in one library only, so its presence in the image is itself part
  // of the layout check.
  EXPECT_EQ(ThisImage().RoutineOf(sym::StoreHalfwordSetting) != nullptr, row.halfword_setting);
}

class SlotRecordTest : public CoreTest {
 protected:
  SlotRecordTest() : CoreTest(kSelaNormalBuild) {}
};

// Compares host addresses rather than values: the struct overlay and the PlayerBlock accessors
// must reach the same bytes, or a write through one would go unseen through the other.
TEST_F(SlotRecordTest, TheOverlayMatchesThePlayerBlockView) {
  const PlayerBlock view(record_[1]);
  SlotPlayerRecord& r = *gp<SlotPlayerRecord>(record_[1]);
  EXPECT_EQ(HostOf(record_[1]) + offsetof(SlotPlayerRecord, game_block),
            reinterpret_cast<uint8_t*>(&view.game_block()));
  for (uint32_t k = 0; k < kPlayerSlots; ++k) {
    EXPECT_EQ(&r.slots[k].x, &view.sub_entry_x(k));
    EXPECT_EQ(&r.slots[k].y, &view.sub_entry_y(k));
  }
  EXPECT_EQ(&r.current_slot, &view->current_sub_entry);
  // With slot 1 selected, current() must follow the word to slots[1] and other() must give
  // slots[0].
  r.current_slot = 1;
  EXPECT_EQ(&r.current(), &r.slots[1]);
  EXPECT_EQ(&r.other(), &r.slots[0]);
}

// --- The frame step ---------------------------------------------------------------

// Objects with probe routines that log what ran for them, each with a task
// manager of the task system whose one priority task logs its tick.
class FrameStepTest : public CoreTest {
 protected:
  explicit FrameStepTest(const BuildDescriptor& build = kSelaNormalBuild) : CoreTest(build) {
    // These routines are registered without a body, so they do nothing but leave an entry in the
    // call log.
    for (CodeSymbol symbol : {sym::RunObjectPartListA, sym::RunObjectPartListB, sym::StartStageSegment}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      // A result of 0 tells the frame step that the script ended its object. Objects other than
      // ended_by_script_ get 1 and go on.
      c.r3 = static_cast<uint32_t>(c.r3) == ended_by_script_ ? 0 : 1;
    });
    update_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      // The word is sampled in the middle of the walk because it reads 0 again once the step has
      // returned.
      walk_word_seen_ = WordAt(sym::StepRunningWord);
      // An update that enlists its object: its second routine and draw
      // are left out in the same frame.
      if (static_cast<uint32_t>(c.r3) == removed_by_update_) Poke<uint32_t>(removed_by_update_ + 112, 1);
    });
    draw_ = NewRoutine();
    second_ = NewRoutine();
    task_ = NewRoutine();
  }

  uint32_t ObjectAt(uint32_t index) { return Addr(sym::ObjectTable) + index * kObjectRecordSize; }
  // Fills an object record by hand. The word at +0 marks it as in use and the word at +24 as
  // started, while +64, +68 and +72 hold the update, draw and second routines. The task manager
  // has to exist before the priority task can be created on it.
  uint32_t Object(uint32_t index, bool started) {
    const uint32_t object = ObjectAt(index);
    Poke<uint32_t>(object + 0, 1);
    Poke<uint32_t>(object + 24, started ? 1 : 0);
    Poke<uint32_t>(object + 64, update_);
    Poke<uint32_t>(object + 68, draw_);
    Poke<uint32_t>(object + 72, second_);
    const uint32_t manager = Call<uint32_t>(sym::InitTaskManager, object, 0u);
    EXPECT_NE(manager, 0u);
    Call(sym::CreatePriorityTask, manager, 0u, task_, 0u);
    return object;
  }
  // Turns the log into names, in call order, for calls whose first argument is this object. A call
  // through a null routine pointer shows up as "address 0", so a step that called an absent update
  // would fail the comparison.
  std::vector<std::string> CallsFor(uint32_t object) {
    std::vector<std::string> out;
    for (const auto& call : calls()) {
      if (call.r[0] != object) continue;
      if (call.address == 0) out.push_back("address 0");
      if (call.address == update_) out.push_back("update");
      if (call.address == draw_) out.push_back("draw");
      if (call.address == second_) out.push_back("second");
      if (call.address == task_) out.push_back("tasks");
      if (call.address == Addr(sym::ScriptInterpreter)) out.push_back("script");
      if (call.address == Addr(sym::RunObjectPartListA)) out.push_back("list A");
      if (call.address == Addr(sym::RunObjectPartListB)) out.push_back("list B");
    }
    return out;
  }
  void Step() { Call(sym::RunFrameStep); }
  uint32_t Stepped() { return WordAt(sym::FrameTallies, kSteppedObjectTally); }

  uint32_t update_ = 0, draw_ = 0, second_ = 0, task_ = 0;
  uint32_t ended_by_script_ = 0, removed_by_update_ = 0;
  // The start value differs from both 0 and 1, so a test that reads it also notices if the update
  // never ran.
  uint32_t walk_word_seen_ = 0xFFFFFFFF;
};

class SelaFrameStepTest : public FrameStepTest {};

TEST_F(SelaFrameStepTest, StepsEachObjectByItsStateAndThePause) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    bool started, paused, script_ends, removal, update_removes, no_update;
    V calls;
    uint32_t counted;
  };
  const V lists{"list A", "list B"};
  // A pause drops the script, update and second routine but keeps tasks and draw. A first frame
  // runs the update alone, paused or not, and then the part lists. Enlisting drops the second
  // routine and draw, yet tasks and lists still run. An object ended by its script gets nothing
  // more and is not counted.
  const Case cases[] = {
      {"running", true, false, false, false, false, false,
       {"script", "tasks", "update", "second", "draw", "list A", "list B"}, 1},
      {"paused", true, true, false, false, false, false, {"tasks", "draw", "list A", "list B"}, 1},
      {"ended by its script", true, false, true, false, false, false, {"script"}, 0},
      {"enlisted", true, false, false, true, false, false, {"script", "tasks", "update", "list A", "list B"}, 1},
      {"enlisted by its update", true, false, false, false, true, false,
       {"script", "tasks", "update", "list A", "list B"}, 1},
      {"running without an update", true, false, false, false, false, true,
       {"script", "tasks", "second", "draw", "list A", "list B"}, 1},
      {"first frame", false, false, false, false, false, false, {"update", "list A", "list B"}, 1},
      {"first frame paused", false, true, false, false, false, false, {"update", "list A", "list B"}, 1},
      // A record made without an update routine is started without a call.
      {"first frame without an update", false, false, false, false, false, true, lists, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t object = Object(9, k.started);
    Poke<uint32_t>(object + 1800, 3);
    Poke<uint32_t>(object + 2288, 1);
    Poke<uint32_t>(object + 112, k.removal ? 1 : 0);
    if (k.no_update) Poke<uint32_t>(object + 64, 0);
    SetWord(sym::ModulePauseWord, k.paused ? 1 : 0);
    // Zero matches no object, so the two probes stay neutral in cases that don't ask for them.
    ended_by_script_ = k.script_ends ? object : 0;
    removed_by_update_ = k.update_removes ? object : 0;
    // Setting up the object goes through guest routines too, so the log is emptied last and holds
    // the step's calls alone.
    ClearCalls();
    Step();
    EXPECT_EQ(CallsFor(object), k.calls);
    // Holds in all cases: a first frame turns the started word from 0 to 1, and an object already
    // started keeps it.
    EXPECT_EQ(Peek<uint32_t>(object + 24), 1u);
    EXPECT_EQ(Stepped(), k.counted);
    EXPECT_EQ(Peek<uint16_t>(Addr(sym::SteppedObjectCount)), k.counted);
    // Frees table entry 9, so the next case can set up the same index afresh.
    Call(sym::ReleaseObject, object);
  }
}

TEST_F(SelaFrameStepTest, OffersThePlayerRecordsAndFallsBackByThePreferredPlayer) {
  struct Case {
    const char* name;
    std::vector<int> offered;
    uint32_t preferred;
    int target;
    uint32_t count;
  };
  // With both records offered the preferred one wins, and with one offered that one is taken
  // whatever the preference. With none offered the fallback is the record opposite the preferred
  // player: preference 1 gives record 0 and preference 0 gives record 1, with a count of 0.
  const Case cases[] = {
      {"none in play, player 1 preferred", {}, 1, 0, 0},
      {"none in play, player 0 preferred", {}, 0, 1, 0},
      {"both in play", {0, 1}, 1, 1, 2},
      {"both in play, player 0", {0, 1}, 0, 0, 2},
      {"the other one only", {1}, 0, 1, 1},
      {"the other one only, player 1", {0}, 1, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t object = Object(4, true);
    Poke<uint32_t>(object + 8, k.preferred);
    ended_by_script_ = object;  // the records are refreshed all the same
    offered_.clear();
    for (int r : k.offered) offered_.push_back(record_[r]);
    ClearCalls();
    Step();
    EXPECT_EQ(Peek<uint32_t>(object + 16), record_[k.target]);
    EXPECT_EQ(Peek<uint32_t>(object + 20), k.count);
    // Only one object is in the table, so one walk is expected. It must receive the game block,
    // the matching callback and the object that the callback fills in.
    const auto walks = CallsOf(sym::RunCallbackSlotD);
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].r[0], game_block_);
    EXPECT_EQ(walks[0].r[1], Addr(sym::MatchPlayerRecord));
    EXPECT_EQ(walks[0].r[2], object);
    Call(sym::ReleaseObject, object);
  }
}

TEST_F(SelaFrameStepTest, CopiesTheBlockWordsCountsAndStartsARequestedSegment) {
  // Each layer has one step word at +208 and a pair of position words at +272. The distinct values
  // expose a copy that swaps layers or halves of a pair.
  for (uint32_t k = 0; k < 4; ++k) {
    Poke<uint32_t>(game_block_ + 208 + 4 * k, 0x100 + k);
    Poke<uint32_t>(game_block_ + 272 + 8 * k, 0x200 + k);
    Poke<uint32_t>(game_block_ + 276 + 8 * k, 0x300 + k);
  }
  // The word at +88 holds the current segment, and a request starts the one after it, so 6 leads
  // to segment 7 below.
  Poke<int32_t>(game_block_ + 88, 6);
  Object(0, true);
  Object(5, false);
  // Of the three objects, the running one and the one on its first frame count. This one is ended
  // by its script and doesn't, which leaves a tally of 2.
  ended_by_script_ = Object(127, true);
  *HostOf(Addr(sym::StageSegmentRequest)) = 1;
  Step();
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(WordAt(sym::LayerStepCopy, k), 0x100 + k);
    EXPECT_EQ(WordAt(sym::LayerPositionCopy, 2 * k), 0x200 + k);
    EXPECT_EQ(WordAt(sym::LayerPositionCopy, 2 * k + 1), 0x300 + k);
  }
  EXPECT_EQ(Stepped(), 2u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::SteppedObjectCount)), 2u);
  // The step must clear the request byte, or the second step below would start a segment again.
  EXPECT_EQ(*HostOf(Addr(sym::StageSegmentRequest)), 0u);
  const auto starts = CallsOf(sym::StartStageSegment);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].r[0], game_block_);
  EXPECT_EQ(starts[0].r[1], 7u);
  // Without a request no segment starts.
  ClearCalls();
  Step();
  EXPECT_TRUE(CallsOf(sym::StartStageSegment).empty());
}

// Shows that the removal pass comes before the walk. The first object is enlisted beforehand and
// its release enlists the second while the pass is running, so both go in this step. The third
// enlists itself when drawn, after the pass, and stays until the next step.
TEST_F(SelaFrameStepTest, RemovalsEnlistedDuringThePassGoAtOnceThoseOfTheWalkNextFrame) {
  const uint32_t first = Object(1, true);
  const uint32_t second = Object(2, true);
  const uint32_t third = Object(3, true);
  // The first's release enlists the second; the third's draw enlists itself.
  Poke<uint32_t>(first + 84, NewRoutine([&](PPCContext& ctx, uint8_t* base) {
                   GuestContext c{ctx, base, ThisImage()};
                   EnlistObject(c, gp<ObjectRecord>(second));
                 }));
  Poke<uint32_t>(third + 68, NewRoutine([&](PPCContext& ctx, uint8_t* base) {
                   GuestContext c{ctx, base, ThisImage()};
                   EnlistObject(c, gp<ObjectRecord>(third));
                 }));
  GuestContext c = Guest();
  EnlistObject(c, gp<ObjectRecord>(first));
  Step();
  EXPECT_EQ(Peek<uint32_t>(first), 0u);
  EXPECT_EQ(Peek<uint32_t>(second), 0u);
  EXPECT_EQ(Peek<uint32_t>(third), 1u);
  // Only the third object was still in the table when the walk came, and its own removal is the
  // one left on the list.
  EXPECT_EQ(Stepped(), 1u);
  EXPECT_EQ(WordAt(sym::RemovalCount), 1u);
  Step();
  EXPECT_EQ(Peek<uint32_t>(third), 0u);
  EXPECT_EQ(Stepped(), 0u);
}

// Each library's records, and the walk word only the base library keeps.
class FrameStepLibraryTest : public FrameStepTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FrameStepLibraryTest() : FrameStepTest(*GetParam()) {}
};

// No records are offered, so the step has to fall back. Preference 0 must give the library's
// second record and preference 1 its first, at that library's own offsets.
TEST_P(FrameStepLibraryTest, FallsBackToTheLibrarysRecordsAndMarksTheWalkWhereItDoes) {
  const LayoutRow& row = LibraryRow(kLayoutRows, GetParam());
  const uint32_t object = Object(0, true);
  Poke<uint32_t>(object + 8, 0);
  // Starting from 0 makes a 1 seen during the update the work of the step itself.
  SetWord(sym::StepRunningWord, 0);
  Step();
  EXPECT_EQ(Peek<uint32_t>(object + 16), game_block_ + row.record_b);
  EXPECT_EQ(walk_word_seen_, GetParam() == &kSelaRuzareraBuild ? 1u : 0u);
  EXPECT_EQ(WordAt(sym::StepRunningWord), 0u);
  Poke<uint32_t>(object + 8, 1);
  Step();
  EXPECT_EQ(Peek<uint32_t>(object + 16), game_block_ + row.record_a);
}

// --- The proximity tests ------------------------------------------------------------

class ProximityTest : public CoreTest {
 protected:
  explicit ProximityTest(const BuildDescriptor& build = kSelaNormalBuild) : CoreTest(build) {
    // Both records far away, in both slots, where the records have them.
    if (PlayerRecordSize() != kSlotPlayerRecordSize) return;
    for (uint32_t r = 0; r < 2; ++r) {
      for (uint32_t s = 0; s < 2; ++s) PlaceSlot(r, s, 0x7000000, 0x7000000);
    }
  }
  // Valid only for records of kSlotPlayerRecordSize, since it writes through the slot overlay.
  void PlaceSlot(uint32_t record, uint32_t slot, int32_t x, int32_t y) {
    SlotPlayerRecord& r = *gp<SlotPlayerRecord>(record_[record]);
    r.slots[slot].x = x;
    r.slots[slot].y = y;
  }
  void SetCurrent(uint32_t record, uint32_t slot) { gp<SlotPlayerRecord>(record_[record])->current_slot = slot; }
  // Gives 0 if at least one record is within the range, the range itself included, and 1 if both
  // are beyond it.
  uint32_t AwayBy(int32_t x, int32_t y, int32_t range) {
    return Call<uint32_t>(sym::GetPlayerTargetPositionB, x, y, range);
  }
};

class SelaProximityTest : public ProximityTest {};

TEST_F(SelaProximityTest, MeasuresToTheCurrentSlotOfEitherRecord) {
  struct Case {
    const char* name;
    int32_t r0x, r0y, r1x, r1y;  // the current slots' positions
    int32_t range;
    uint32_t away;
  };
  constexpr int32_t kFar = 0x7000000;
  // The limits fit a distance of the larger absolute difference plus half the smaller. For 0x30000
  // and 0x40000 that is 0x40000 + 0x18000 = 0x58000, and for two differences of 0x20000 it is
  // 0x30000. Each limit is tried at the exact value and one unit past it.
  const Case cases[] = {
      {"record 0 at the range", 0x30000, 0x40000, kFar, kFar, 0x58000, 0},
      {"record 0 beyond it", 0x30000, 0x40000, kFar, kFar, 0x57FFF, 1},
      {"equal differences", -0x20000, 0x20000, kFar, kFar, 0x30000, 0},
      {"equal differences beyond", -0x20000, 0x20000, kFar, kFar, 0x2FFFF, 1},
      {"record 1 at the range", kFar, kFar, 0, -0x100000, 0x100000, 0},
      {"beyond both", 0x100001, 0, 0, -0x100001, 0x100000, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Slot 0 is the current one here because the slot word of a fresh record is left at 0.
    PlaceSlot(0, 0, k.r0x, k.r0y);
    PlaceSlot(1, 0, k.r1x, k.r1y);
    EXPECT_EQ(AwayBy(0, 0, k.range), k.away);
  }
}

TEST_F(SelaProximityTest, TheCurrentSlotWordPicksThePositionAndActiveBytesDoNotCount) {
  gp<SlotPlayerRecord> r(record_[0]);
  PlaceSlot(0, 1, 0x10000, 0);
  r->x = 0;  // the record's own words are not the position
  r->y = 0;
  r->active = 0;
  // Slot 0 still holds the far position from the constructor, so the zeroed words of the record
  // itself must not make the player near.
  EXPECT_EQ(AwayBy(0, 0, 0x8000), 1u);
  SetCurrent(0, 1);
  EXPECT_EQ(AwayBy(0, 0, 0x10000), 0u);
  EXPECT_EQ(AwayBy(0, 0, 0xFFFF), 1u);
  // A player not in play is measured too.
  SetCurrent(0, 0);
  // Record 0 is back on its far slot, so only record 1 can bring the result to 0.
  PlaceSlot(1, 0, 0x40000, 0);
  EXPECT_EQ(AwayBy(0, 0, 0x40000), 0u);
}

TEST_F(SelaProximityTest, TheSegmentTableAndThePlayModeGiveTheRange) {
  struct Case {
    uint32_t mode;
    int32_t range;
  };
  constexpr uint32_t kSegment = 0;  // the table symbol holds one entry here
  Poke<int32_t>(game_block_ + 88, kSegment);
  Poke<int32_t>(Addr(sym::StageDistanceTable) + 4 * kSegment, 0x400000);
  // The table's distance holds for modes 0 and 3, while mode 1 gives 0x80000 less and mode 2 gives
  // 0x100000 less.
  for (const Case& k : {Case{0, 0x400000}, Case{1, 0x380000}, Case{2, 0x300000}, Case{3, 0x400000}}) {
    SCOPED_TRACE(k.mode);
    Poke<uint32_t>(game_block_ + 84, k.mode);
    // Lying on the x axis, the player is exactly its x away, so the range and the range plus one
    // fall on either side of the limit.
    PlaceSlot(1, 0, k.range, 0);
    EXPECT_EQ(Call<uint32_t>(sym::GetPlayerTargetPosition, 0, 0), 0u);
    PlaceSlot(1, 0, k.range + 1, 0);
    EXPECT_EQ(Call<uint32_t>(sym::GetPlayerTargetPosition, 0, 0), 1u);
  }
}

class ProximityLibraryTest : public ProximityTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ProximityLibraryTest() : ProximityTest(*GetParam()) {}
};

// Near by the record's own position words, far by its current slot: only the
// library with slot records measures to the slot.
TEST_P(ProximityLibraryTest, EachLibraryMeasuresToItsOwnPosition) {
  for (uint32_t r = 0; r < 2; ++r) {
    PlayerBlock(record_[r]).x() = 0x7000000;
    PlayerBlock(record_[r]).y() = 0;
  }
  // By its own words record 0 is 0x10000 away, inside the range of 0x20000, while record 1 stays
  // far in every library.
  PlayerBlock(record_[0]).x() = 0x10000;
  const bool slots = GetParam() == &kSelaNormalBuild;
  if (slots) PlaceSlot(0, 0, 0x7000000, 0);
  EXPECT_EQ(AwayBy(0, 0, 0x20000), slots ? 1u : 0u);
}

// --- Enemy fire ---------------------------------------------------------------------

// A bullet pool double with one 108-byte entry that copies templates as the
// pool does.
class FiringTest : public CoreTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FiringTest() : CoreTest(*GetParam()) {
    entry_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      // Every successful allocation returns the same entry, so a test that looks into it must fire
      // and check one shot at a time. A full pool returns 0.
      c.r3 = pool_full_ ? 0 : entry_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      const auto entry = static_cast<uint32_t>(c.r3);
      const auto source = static_cast<uint32_t>(c.r4);
      c.r3 = 0;
      // A null entry or source copies nothing and returns 0. The full-pool case depends on this to
      // find the entry unchanged.
      if (!entry || !source) return;
      Poke<uint32_t>(entry + 32, 1);
      // The template fills the entry from +36 to its end, 36 + 72 = 108 bytes.
      std::memcpy(base + entry + 36, base + source, 72);
      c.r3 = 1;
    });
    caller_template_ = Alloc(72);
    // The pattern makes every byte that a routine writes stand out from those it leaves alone.
    std::memset(HostOf(caller_template_), 0xAA, 72);
  }
  void Basic(int32_t y) { Call(sym::FireEnemyBulletBasic, kShooter, 7u, 0x10000, y, 0xFFFFu, 0x80u, caller_template_); }
  void Variant3(int32_t y, uint32_t f) {
    Call(sym::FireEnemyBulletVariant3, kShooter, 7u, 0x10000, y, 3u, 0x40u, 0x11u, 0x22u, 0x33u, f);
  }
  // Counts requests to the pool, so a shot that meets a full pool counts as well.
  size_t Fired() { return CallsTo(Addr(sym::AllocBullet)); }

  static constexpr uint32_t kShooter = 0x40002000;
  uint32_t entry_ = 0, caller_template_ = 0;
  bool pool_full_ = false;
};

TEST_P(FiringTest, AllButTheBaseLibraryFireALowShooterWithTheStateByteClear) {
  const size_t expected = GetParam()->basic_fire_low_shooter_test ? 0 : 1;
  Poke<uint8_t>(game_block_ + 144, 0);
  // The height is 16.16 fixed point, and 0x9FFFFF is one unit below the limit of 160.0, or
  // 0xA00000. With the state byte clear, only the base library holds fire here.
  Basic(0x9FFFFF);
  EXPECT_EQ(Fired(), expected);
  ClearCalls();
  Variant3(0x9FFFFF, 0);
  EXPECT_EQ(Fired(), expected);
  // At 160.0 and above, or with the byte set, every library fires.
  ClearCalls();
  Basic(0xA00000);
  Poke<uint8_t>(game_block_ + 144, 1);
  Variant3(0, 0);
  EXPECT_EQ(Fired(), 2u);
}

TEST_P(FiringTest, TheNoFireWordTouchesNeitherTheTemplateNorThePool) {
  SetWord(sym::NoFireWord, 1);
  // The height is at the limit, where every library would fire, so only the no-fire word can be
  // what stops these shots.
  Basic(0xA00000);
  Variant3(0xA00000, 0x1234);
  EXPECT_EQ(Fired(), 0u);
  EXPECT_TRUE(CallsOf(sym::CopyBulletTemplate).empty());
  for (uint32_t i = 0; i < 72; ++i) ASSERT_EQ(Peek<uint8_t>(caller_template_ + i), 0xAAu) << i;
}

TEST_P(FiringTest, FillsTheTemplatesAndTagsTheBullet) {
  // With the state byte set, a shooter at height 0 fires in the base library too.
  Poke<uint8_t>(game_block_ + 144, 1);
  Basic(0);
  ASSERT_EQ(Fired(), 1u);
  const auto alloc = CallsOf(sym::AllocBullet)[0];
  EXPECT_EQ(alloc.r[0], 7u);
  EXPECT_EQ(static_cast<int32_t>(alloc.r[3]), -1);  // a is signed 16-bit
  EXPECT_EQ(alloc.r[4], 0x80u);
  // The caller's template gets the shooter and flag 0; its other bytes stay.
  EXPECT_EQ(Peek<uint32_t>(caller_template_), kShooter);
  EXPECT_EQ(Peek<uint16_t>(caller_template_ + 6), 0u);
  EXPECT_EQ(Peek<uint16_t>(caller_template_ + 4), 0xAAAAu);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36 + 8), 0xAAAAAAAAu);

  struct Case {
    uint32_t f;
    bool full;
    uint16_t tag;
  };
  // The tag is the low halfword of f, so 0x00012345 gives 0x2345. An f of 0 leaves the entry's old
  // tag of 0x7777, and so does a full pool.
  for (const Case& k : {Case{0x00012345, false, 0x2345}, Case{0, false, 0x7777}, Case{0x00012345, true, 0x7777}}) {
    SCOPED_TRACE(k.f);
    // Filling the entry with 0x55 first shows that the zeros expected in the template were really
    // copied.
    std::memset(HostOf(entry_), 0x55, 108);
    Poke<uint16_t>(entry_ + 16, 0x7777);
    pool_full_ = k.full;
    Variant3(0, k.f);
    EXPECT_EQ(Peek<uint16_t>(entry_ + 16), k.tag);
    if (k.full) {
      EXPECT_EQ(Peek<uint32_t>(entry_ + 32), 0x55555555u);
      continue;
    }
    // The routine's own template: its words, and zeros wherever it writes
    // nothing.
    std::vector<uint8_t> want(72, 0);
    const uint32_t words[] = {kShooter, 0, 0x11, 0x22, 0x33, 0xFFFFFFFF};
    // Guest memory is big-endian, so each word is laid out with its highest byte first: 0x40002000
    // becomes 40 00 20 00.
    for (uint32_t i = 0; i < 6; ++i) {
      for (uint32_t b = 0; b < 4; ++b) want[4 * i + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
    }
    want[7] = 1;  // the flag halfword at +6
    EXPECT_EQ(std::vector<uint8_t>(HostOf(entry_ + 36), HostOf(entry_ + 36) + 72), want);
  }
}

// --- The kill score -----------------------------------------------------------------

class SelaKillScoreTest : public CoreTest {
 protected:
  SelaKillScoreTest() : CoreTest(kSelaNormalBuild) { RegisterRoutine(ThisImage(), sym::AddScore); }
};

TEST_F(SelaKillScoreTest, TheFlagsStopOrDivideThePointsAndNoChainIsStepped) {
  struct Case {
    uint32_t flags, score, result;
    bool adds;
    uint32_t added;
  };
  // The award holds the flags at +0 and the player record at +8, so the points must go to the
  // second record.
  const uint32_t award = Words({0, 0, record_[1]});
  Poke<uint32_t>(game_block_ + 84, 1);  // the mode that steps the base library's chain
  Poke<int32_t>(record_[1] + Build().player_chain_counter, 5);
  // Flag 0x400 stops the award and returns 0, even together with 0x20. Flag 0x20 alone divides by
  // ten and drops the remainder: 1234 gives 123, and 9 gives 0 but is still passed on. Other flags
  // pass the score whole, up to 0xFFFFFFFF.
  for (const Case& k : {Case{0x420, 95, 0, false, 0}, Case{0x400, 95, 0, false, 0}, Case{0x20, 1234, 1, true, 123},
                        Case{0x20, 9, 1, true, 0}, Case{0, 0, 1, true, 0}, Case{0x11, 0xFFFFFFFF, 1, true, 0xFFFFFFFF}}) {
    SCOPED_TRACE(k.flags);
    ClearCalls();
    Poke<uint32_t>(award, k.flags);
    EXPECT_EQ(Call<uint32_t>(sym::AwardKillScore, award, k.score), k.result);
    const auto adds = CallsOf(sym::AddScore);
    ASSERT_EQ(adds.size(), k.adds ? 1u : 0u);
    if (!k.adds) continue;
    EXPECT_EQ(adds[0].r[0], record_[1]);
    EXPECT_EQ(static_cast<uint32_t>(adds[0].r[1]), k.added);
  }
  // The counter must still be 5 after all the cases, although the mode is the one in which the
  // base library would step it.
  EXPECT_EQ(Peek<int32_t>(record_[1] + Build().player_chain_counter), 5);
}

// --- The halfword setting -----------------------------------------------------------

class HalfwordSettingTest : public CoreTest {
 protected:
  HalfwordSettingTest() : CoreTest(kSelaNormalBuild) {}
};

TEST_F(HalfwordSettingTest, KeepsTheValueAsItStands) {
  // The routine gets the address of the value. Zero comes last, so it must overwrite the 0x1234
  // stored before it instead of being taken for no value.
  for (uint16_t value : {uint16_t{0xFFFF}, uint16_t{0x1234}, uint16_t{0}}) {
    const uint32_t source = Alloc(2);
    Poke<uint16_t>(source, value);
    EXPECT_EQ(Call<uint32_t>(sym::StoreHalfwordSetting, source), 1u);
    EXPECT_EQ(Peek<uint16_t>(Addr(sym::HalfwordSetting)), value);
  }
}

// Tests written with TEST_P run only for the parameters given here, so a new parameterised suite
// needs its own line.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, CoreLayoutTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(EveryLibrary, FrameStepLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(EveryLibrary, ProximityLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(EveryLibrary, FiringTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
