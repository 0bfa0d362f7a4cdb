/*
 * Checks the unit itself: set-up by mode, damage, flashing, defeat and removal, mostly by calling
 * its routines directly instead of stepping its tasks. Tests build a fresh unit with Init, poke
 * the state that matters into slots or work words, make one call and read back the slots, hit
 * entries, gauge and recorded calls. Hits reach the body in two steps: a handler keeps the
 * strongest report, and the next update applies it. Parts take their damage at once in their own
 * handlers. The parameterized tests repeat the work on the reports, the attacker's words and the
 * score for the different builds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_slot_unit_fixture.h"

namespace orvane::module {
namespace {

using namespace part_slot;

// ---- set-up ----------------------------------------------------------------

struct ModeRow {
  uint32_t mode;
  uint32_t bonus;  // which table's hit points the slots get
  int32_t total;
};

TEST_F(PartSlotUnitTest, SetsUpItsSlotsHitBoxesAndSequencesByMode) {
  // Mode 3 has no table of its own and gets the default one, so its slots have bonus 0.
  for (const ModeRow& row : std::vector<ModeRow>{{0, 0, 61248}, {1, 1, 61248}, {2, 2, 72384}, {3, 0, 61248}}) {
    SCOPED_TRACE(row.mode);
    // These words start out nonzero so that the checks below can tell that set-up clears them.
    SetWord(sym::Type1a1BaseTaskHandle, 5);
    SetWord(sym::Type1a1OverlayTaskHandle, 6);
    SetWord(sym::GaugeBlock, 9, 20);  // a gauge value from before
    // The layer offset must be set before Init, since set-up subtracts it from the start x:
    // 0x780000 - 0x50000 = 0x730000.
    Poke<int32_t>(game_block_ + Build().layer_x_offsets, 0x50000);
    Init(row.mode);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(WorkWord(4), game_block_);
    EXPECT_EQ(WorkWord(32), row.mode);
    EXPECT_EQ(WordAt(sym::Type1a1BaseTaskHandle), 0u);
    EXPECT_EQ(WordAt(sym::Type1a1OverlayTaskHandle), 0u);
    // The body's quarter is its own table entry's, the gauge the total.
    const int32_t body = kBodyHealth + static_cast<int32_t>(row.bonus);
    EXPECT_EQ(SlotWord(0, kHealth), body);
    // Integer division: with bonus 2 the body's 40002 gives 10000, and slot 3's 1002 gives 250.
    EXPECT_EQ(SlotWord(0, kQuarter), body / 4);
    EXPECT_EQ(Peek<int32_t>(work_ + offsetof(PartSlotUnitWork, gauge_total)), row.total);
    for (uint32_t k = 0; k < 4; ++k) {
      const int32_t hp = 1000 * static_cast<int32_t>(k + 1) + static_cast<int32_t>(row.bonus);
      EXPECT_EQ(SlotWord(3 + k, kHealth), hp);
      EXPECT_EQ(SlotWord(3 + k, kMax), hp);
      EXPECT_EQ(SlotWord(3 + k, kQuarter), hp / 4);
      const CodeSymbol handlers[] = {sym::PartHitHandler3, sym::PartHitHandler4, sym::PartHitHandler5,
                                     sym::PartHitHandler6};
      EXPECT_EQ(Peek<uint32_t>(Entry(3 + k) + 32), Addr(handlers[k]));
      // The box follows pair 2 of its slot. Pairs start 4 bytes into the slot and take 8 bytes
      // each, so the pair is at 4 + 16.
      EXPECT_EQ(Peek<uint32_t>(Node(3 + k, 0) + 24 + 36), Slot(3 + k) + 4 + 16);
    }
    EXPECT_EQ(Entry(1), 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(0) + 32), Addr(sym::KeepStrongestHitB));
    EXPECT_EQ(Peek<uint32_t>(Entry(0) + 36), object_);
    // The body's boxes: the first with every layout word, the second on
    // pair 13, which lies in slot 1.
    const uint32_t n0 = Node(0, 0) + 24;
    EXPECT_EQ(Peek<uint32_t>(n0), 0x11u);
    EXPECT_EQ(Peek<uint32_t>(n0 + 24), 0x21u);
    EXPECT_EQ(Peek<uint32_t>(n0 + 28), 0x1000u);
    EXPECT_EQ(Peek<uint32_t>(n0 + 32), 0x2000u);
    EXPECT_EQ(Peek<int32_t>(n0 + 8), 16);
    EXPECT_EQ(Peek<uint32_t>(n0 + 36), Slot(0) + 4);
    EXPECT_EQ(Peek<uint32_t>(Node(0, 1) + 24 + 36), Slot(0) + 4 + 8 * 13);
    // The order matters here: the entrance task takes the earlier record in the pool, the time-out
    // task the one after it.
    EXPECT_EQ(Tasks(5), (std::vector<uint32_t>{Addr(sym::EntranceTaskStarter), Addr(sym::TimeoutTaskStarter)}));
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PartSlotUnitUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::PartSlotUnitRelease));
    const int32_t x = 0x780000 - 0x50000;
    EXPECT_EQ(Peek<int32_t>(work_ + 8), x);
    EXPECT_EQ(Peek<int32_t>(work_ + 12), 0x1BC0000);
    EXPECT_EQ(Peek<int32_t>(work_ + 20), 16);
    // Set-up fills the trail with the start position, so followers that read old entries do not
    // jump from zero; entry 461 is checked here.
    EXPECT_EQ(Peek<int32_t>(work_ + offsetof(PartSlotUnitWork, trail) + 8 * 461 + 4), 0x1BC0000);
    EXPECT_EQ(Peek<int32_t>(work_ + kMuzzles + 20 * 20), x);
    // The movers and the picture words.
    const uint32_t a = work_ + 144, b = a + 1136;
    EXPECT_EQ(Peek<int32_t>(a + 8), x - 0x100000);
    EXPECT_EQ(Peek<int32_t>(b + 8), x + 0x100000);
    EXPECT_EQ(Peek<int32_t>(a + 12), 0x1BC0000 - 0x600000);
    EXPECT_EQ(Peek<int32_t>(a + 40), 272);
    EXPECT_EQ(Peek<int32_t>(b + 40), 240);
    EXPECT_EQ(Peek<int32_t>(b + 52), 4);
    EXPECT_EQ(Peek<int32_t>(b + 112), 275);
    EXPECT_EQ(Peek<int32_t>(a + 4 * 278), 256 + 44 * 20);
    EXPECT_EQ(Peek<int32_t>(b + 4 * 50), 260 + 44);
    const uint32_t pictures = work_ + offsetof(PartSlotUnitWork, pictures) + 28;
    EXPECT_EQ(Peek<uint32_t>(pictures + 288 * 4), 432u);
    EXPECT_EQ(Peek<uint32_t>(pictures + 288 * 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(pictures + 288 * 24), 1136u);
    for (uint32_t s = 0; s < 7; ++s) EXPECT_EQ(SlotWord(s, kColour), 0x808080);
    EXPECT_EQ(SlotWord(0, offsetof(PartSlot, linked)), 1);
    EXPECT_EQ(WordAt(sym::GaugeBlock, 9), 0u);
    EXPECT_EQ(WordAt(sym::GaugeBlock, 0x88 / 4), 1u);
    EXPECT_EQ(WordAt(sym::EncounterStateWord), 1u);
  }
}

TEST_F(PartSlotUnitTest, SetUpSkipsWhatItCannotHave) {
  // A slot index past the seventh slot and a pair outside the work area
  // from the game's table, and a list without room for slot 6.
  SetEntry(sym::PartSlotLayoutDefault, 1, {9, 1, 0, boxes_ + 64, 1});
  SetBox(5, {6, 0x7FFFFFF, 0x13, 0, 0, 2, 2, 2, 2, 0x23});
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Entry(3), 0u);
  EXPECT_EQ(SlotWord(3, kHealth), 0);
  EXPECT_EQ(Peek<uint32_t>(Node(6, 0) + 24), 0x13u);  // the box keeps its layout words
  EXPECT_EQ(Peek<uint32_t>(Node(6, 0) + 24 + 24), 0x23u);
  EXPECT_EQ(Peek<uint32_t>(Node(6, 0) + 24 + 36), 0u);  // and follows no point

  // RegisterHitEntry now returns null, so no slot has an entry. The update and the block select
  // must both cope with that.
  list_full_ = true;
  Init();
  ASSERT_NE(work_, 0u);
  for (uint32_t s = 0; s < 7; ++s) EXPECT_EQ(Entry(s), 0u);
  Call(sym::PartSlotUnitUpdate, object_);  // no boxes to walk
  Call(sym::SetPartBlockSelect, object_, 1u);
  list_full_ = false;

  // Every task manager taken: the unit starts no sequence.
  FreeHeaps();
  // Ten managers use up the supply. The unit's set-up is called directly afterwards, because Init
  // would free them again first.
  for (uint32_t m = 0; m < 10; ++m) ASSERT_NE(Call<uint32_t>(sym::InitTaskManager, Alloc(2336), 0u), 0u);
  Call(sym::PartSlotUnitInit, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
  EXPECT_EQ(WorkWord(28), 0u);
  // Slot 6 has 4000 hit points, so the hit destroys it. The handler must still return 1 and mark
  // the slot with no manager to start the burst on.
  EXPECT_EQ(Call<uint32_t>(sym::PartHitHandler6, Report(99999), 0u, object_), 1u);  // no burst to start
  EXPECT_EQ(SlotWord(6, kDestroyed), 1);
  SetSlotWord(0, kHealth, 1);
  // Damage of 5 against 1 hit point defeats the unit, which takes the path that ends tasks while
  // there is no manager.
  Poke<int32_t>(work_ + kStrongest, 5);
  Call(sym::PartSlotUnitUpdate, object_);  // the defeat has no tasks to end
  EXPECT_EQ(WorkWord(offsetof(PartSlotUnitWork, defeated)), 1u);

  // No room in the heap: the object leaves and installs nothing.
  FreeHeaps();
  // Marks the blocks of the work heap as taken, so the allocation fails. The object then keeps its
  // set-up routine and has its leave word set.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Call(sym::PartSlotUnitInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PartSlotUnitInit));
  EXPECT_NE(Peek<uint32_t>(object_ + 112), 0u);
}

// ---- frame -----------------------------------------------------------------

struct DamageRow {
  const char* name;
  uint32_t lock, hold, allowed;
  int32_t health, damage;
  int32_t health_after;
  bool defeated;
};

TEST_F(PartSlotUnitTest, TakesTheStrongestBodyHitOncePerFrame) {
  // The lock ignores the damage. The hold lets hit points go below zero, 100 - 400 = -300, without
  // a defeat. With the defeat switch off, a fatal hit leaves 512 hit points. Reaching exactly zero
  // is a defeat, and damage of -5 adds 5.
  const std::vector<DamageRow> rows = {
      {"survives", 0, 0, 1, 100, 40, 60, false},    {"locked", 1, 0, 1, 100, 400, 100, false},
      {"held", 0, 1, 1, 100, 400, -300, false},     {"spared", 0, 0, 0, 100, 100, 512, false},
      {"exactly zero", 0, 0, 1, 100, 100, 0, true}, {"negative damage heals", 0, 0, 1, 100, -5, 105, false},
  };
  for (const DamageRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh unit for each row, as a defeat in one row would change what the next one sees.
    Init();
    SetDefeatSwitch(row.allowed);
    SetWorkWord(offsetof(PartSlotUnitWork, damage_lock), row.lock);
    SetWorkWord(offsetof(PartSlotUnitWork, defeat_hold), row.hold);
    SetSlotWord(0, kHealth, row.health);
    Poke<int32_t>(work_ + kStrongest, row.damage);
    Call(sym::PartSlotUnitUpdate, object_);
    // The hit is marked and the kept damage used up in the locked and held cases too, so it cannot
    // count again on the next frame.
    EXPECT_EQ(SlotWord(0, kHitMark), 1);
    EXPECT_EQ(Peek<int32_t>(work_ + kStrongest), 0);
    EXPECT_EQ(WorkWord(offsetof(PartSlotUnitWork, defeated)), row.defeated ? 1u : 0u);
    EXPECT_EQ(SlotWord(0, kHealth), row.health_after);
    EXPECT_EQ(WordAt(sym::GaugeBlock, 10), 61248u);
    // The gauge shows no negative value: the held row's -300 appears as 0.
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::GaugeBlock, 18)), row.health_after > 0 ? row.health_after : 0);
  }
}

// One flash case for slot 4, whose low mark is 2000 / 4 = 500: 10 hit points count as low and 4000
// do not.
struct FlashRow {
  const char* name;
  uint32_t hit_bits;
  uint32_t flashes;  // the counter before
  int32_t health;
  uint32_t tick, linked, destroyed;
  uint32_t colour;
};

TEST_F(PartSlotUnitTest, FlashesHitSlotsAndBlinksLowOnes) {
  // A hit chooses its colour by the flash counter before it goes up: 2 leaves the slot grey, 3
  // turns it yellow. The red blink needs low hit points and a blink tick. A destroyed slot does
  // not blink unless its linked word is set, as the last two rows show.
  const std::vector<FlashRow> rows = {
      {"hit, even count", 0x1, 2, 4000, 0, 0, 0, 0x808080},
      {"hit, odd count", 0x800, 3, 4000, 0, 0, 0, 0xC0C000},
      {"other bits", 0x100, 3, 4000, 1, 0, 0, 0x808080},
      {"low on a blink tick", 0, 0, 10, 0x11, 0, 0, 0xFF1010},
      {"low off the tick", 0, 0, 10, 0x2, 0, 0, 0x808080},
      {"low and destroyed", 0, 0, 0, 0, 0, 1, 0x808080},
      {"destroyed but flashing all", 0, 0, 0, 0, 1, 1, 0xFF1010},
  };
  for (const FlashRow& row : rows) {
    SCOPED_TRACE(row.name);
    Init();
    SetWord(sym::StageFrameCounter, row.tick);
    SetSlotWord(4, kHealth, row.health);
    SetSlotWord(4, offsetof(PartSlot, flash_counter), static_cast<int32_t>(row.flashes));
    SetSlotWord(4, offsetof(PartSlot, linked), static_cast<int32_t>(row.linked));
    SetSlotWord(4, kDestroyed, static_cast<int32_t>(row.destroyed));
    // Starts at 1 so that the clearing on a counted hit can be seen.
    SetSlotWord(4, kHitMark, 1);
    Poke<uint32_t>(Node(4, 0) + 20, row.hit_bits);
    Call(sym::PartSlotUnitUpdate, object_);
    EXPECT_EQ(static_cast<uint32_t>(SlotWord(4, kColour)), row.colour);
    EXPECT_EQ(Peek<uint32_t>(Node(4, 0) + 20), 0u);
    // Only these bits count as a hit: 0x1 and 0x800 are in the mask, 0x100 is not. The box's hit
    // word is cleared in either case, but the mark and the counter change only for a counted hit.
    const bool hit = (row.hit_bits & 0xC3F) != 0;
    EXPECT_EQ(SlotWord(4, kHitMark), hit ? 0 : 1);
    EXPECT_EQ(SlotWord(4, offsetof(PartSlot, flash_counter)), static_cast<int32_t>(row.flashes + (hit ? 1 : 0)));
  }
}

// ---- per build: reports, attacker words and the score ---------------------

struct BuildRow {
  const BuildDescriptor* build;
  uint32_t report_bytes;
  uint32_t value, b, c;  // the attacker's words
  bool score_from_report;
  bool defeat_event;  // the defeat raises one-shot event 6 where the table allows it
};

const std::vector<BuildRow>& BuildRows() {
  // The second row stands apart: its reports have a ninth word, and its score call takes the
  // report as the first argument.
  static const std::vector<BuildRow> rows = {
      {&kSelaRuzareraBuild, 32, 20, 164, 176, false, true},    {&kSelaNormalBuild, 36, 20, 168, 184, true, false},
      {&kTamoRuzareraBuild, 32, 20, 164, 176, false, true},    {&kTamoNormalBuild, 32, 20, 164, 176, false, true},
      {&kAmbrelRuzareraBuild, 32, 20, 184, 196, false, false}, {&kAmbrelNormalBuild, 32, 20, 184, 196, false, false},
      {&kVostikRuzareraBuild, 32, 20, 164, 176, false, true},  {&kVostikNormalBuild, 32, 20, 164, 176, false, true},
  };
  return rows;
}

// Hands the parameter to the base fixture, so the unit is set up for that build, and looks up the
// build's expected values.
class PartSlotUnitBuildTest : public PartSlotUnitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PartSlotUnitBuildTest() : PartSlotUnitTest(*GetParam()) {}
  const BuildRow& row() { return LibraryRow(BuildRows(), GetParam()); }
};

TEST_P(PartSlotUnitBuildTest, KeepsTheStrongestHitsWholeReport) {
  Init();
  // The report's ninth word lands here only where reports carry it;
  // elsewhere this is the first part link's first word.
  const uint32_t ninth = work_ + kHit + 32;
  // Both words get a marker, so a copy that is too long for the build's report size overwrites one
  // of them and is caught.
  Poke<uint32_t>(ninth, 0x5EED);
  Poke<uint32_t>(work_ + kHit + 36, 0x5EED);
  struct Row {
    int32_t damage;
    uint32_t flags;
    int32_t kept;
  };
  // Starting from -10 shows that the comparison is signed: a kept value of -1 is stronger.
  Poke<int32_t>(work_ + kStrongest, -10);
  // Flag 0x20 quarters the damage, rounding toward zero: -7 becomes -1, not -2, and 40 becomes 10,
  // which still beats 9.
  for (const Row& r : std::vector<Row>{{-7, 0x20, -1}, {-4, 0x20, -1}, {-1, 0, -1}, {9, 0, 9}, {40, 0x20, 10}}) {
    SCOPED_TRACE(r.damage);
    const uint32_t report = Report(r.damage, 0, r.flags);
    EXPECT_EQ(Call<uint32_t>(sym::KeepStrongestHitB, report, 0u, object_), 1u);
    EXPECT_EQ(Peek<int32_t>(work_ + kStrongest), r.kept);
  }
  // The report is copied as it came, with its damage of 40, while the strongest damage holds the
  // quartered 10.
  EXPECT_EQ(Peek<uint32_t>(work_ + kHit + 4), 40u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kHit + 28), 0x88u);
  EXPECT_EQ(Peek<uint32_t>(ninth), row().report_bytes == 36 ? 0x99u : 0x5EEDu);
  EXPECT_EQ(Peek<uint32_t>(work_ + kHit + 36), 0x5EEDu);
  // This entry point takes the object as its second argument, with no word between the two.
  Call<uint32_t>(sym::KeepStrongestHit, Report(50), object_);
  EXPECT_EQ(Peek<int32_t>(work_ + kStrongest), 50);
}

TEST_P(PartSlotUnitBuildTest, DestroyedPartsLinkTheirDestroyerScoreAndBurst) {
  Init();
  const uint32_t attacker = Attacker();
  struct Row {
    uint32_t slot;
    CodeSymbol handler, burst;
    uint32_t attacker;
  };
  // The row for slot 4 has no attacker, to show that the link's other words are then zero while
  // its first word is still 1.
  const std::vector<Row> rows = {{3, sym::PartHitHandler3, sym::SlotBurstStarter3, attacker},
                                 {4, sym::PartHitHandler4, sym::SlotBurstStarter4, 0},
                                 {5, sym::PartHitHandler5, sym::SlotBurstStarter5, attacker},
                                 {6, sym::PartHitHandler6, sym::SlotBurstStarter6, attacker}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slot);
    awards_.clear();
    // Damage equal to the slot's hit points brings it to exactly zero, which is enough to destroy
    // it.
    const uint32_t report = Report(SlotWord(r.slot, kHealth), r.attacker);
    EXPECT_EQ(Call<uint32_t>(r.handler, report, 0u, object_), 1u);
    const uint32_t link = Link(r.slot - 3);
    const bool a = r.attacker != 0;
    EXPECT_EQ(Peek<uint32_t>(link), 1u);
    // The attacker's words hold 0xA000 plus their own offset, so the value shows where it was
    // read: offset 20 gives 0xA014.
    EXPECT_EQ(Peek<uint32_t>(link + 4), a ? 0xA000 + row().value : 0u);
    EXPECT_EQ(Peek<uint32_t>(link + 8), r.attacker);
    EXPECT_EQ(Peek<uint32_t>(link + 12), a ? 0xA000 + row().b : 0u);
    EXPECT_EQ(Peek<uint32_t>(link + 16), a ? 0xA000 + row().c : 0u);
    ASSERT_EQ(awards_.size(), 1u);
    // In this form the score call has two arguments, so the third recorded register has no meaning
    // and is not compared.
    if (row().score_from_report) {
      EXPECT_EQ(awards_[0].args[0], report);
      EXPECT_EQ(awards_[0].args[1], 150000u);
    } else {
      EXPECT_EQ(awards_[0].args, (std::vector<uint32_t>{object_, report, 150000}));
    }
    EXPECT_EQ(SlotWord(r.slot, kDestroyed), 1);
    EXPECT_EQ(Peek<uint32_t>(Entry(r.slot) + 8), 0u);
    const std::vector<uint32_t> tasks = Tasks(20);
    ASSERT_FALSE(tasks.empty());
    // No frame runs in this test, so the bursts wait in the pool with their starters still set,
    // and the newest one is last.
    EXPECT_EQ(tasks.back(), Addr(r.burst));
    // Once destroyed, later hits change nothing.
    EXPECT_EQ(Call<uint32_t>(r.handler, report, 0u, object_), 1u);
    EXPECT_EQ(awards_.size(), 1u);
  }
}

TEST_P(PartSlotUnitBuildTest, DefeatLinksTheKillerScoresAndEndsTheTasks) {
  // The one-shot table would take event 6; a library without one-shot
  // events never has the table on.
  const bool events = Build().start == StartVersion::kOneShotEvents;
  // Key 12 at zero and a count above 6 let the event through; a nonzero key would hold it back.
  if (events) {
    SetWord(sym::OneShotEnabled, 1);
    SetWord(sym::OneShotCount, 7);
    SetWord(sym::OneShotKeys, 0, 12);
  }
  Init();
  const uint32_t attacker = Attacker();
  // A burst is started only so that the defeat has a task to end in the pool of 20.
  Start(sym::SlotBurstStarter6);
  SetSlotWord(0, kHealth, 10);
  Call<uint32_t>(sym::KeepStrongestHit, Report(30, attacker), object_);
  Call(sym::PartSlotUnitUpdate, object_);
  const uint32_t link = work_ + kBodyLink;
  EXPECT_EQ(Peek<uint32_t>(link), 1u);
  EXPECT_EQ(Peek<uint32_t>(link + 4), 0xA000 + row().value);
  EXPECT_EQ(Peek<uint32_t>(link + 8), attacker);
  EXPECT_EQ(Peek<uint32_t>(link + 12), 0xA000 + row().b);
  EXPECT_EQ(Peek<uint32_t>(link + 16), 0xA000 + row().c);
  // The attacker's last two words are copied to the object as well as to the body's link.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xA000 + row().b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xA000 + row().c);
  ASSERT_EQ(awards_.size(), 1u);
  const uint32_t hit = work_ + kHit;
  if (row().score_from_report) {
    EXPECT_EQ(awards_[0].args[0], hit);
    EXPECT_EQ(awards_[0].args[1], 100000u);
  } else {
    EXPECT_EQ(awards_[0].args, (std::vector<uint32_t>{object_, hit, 100000}));
  }
  // The entrance and time-out tasks from set-up are gone, and the defeat sequence is the only task
  // left in this pool. It has to be started after the others are ended, or it would be ended with
  // them.
  EXPECT_EQ(Tasks(5), std::vector<uint32_t>{Addr(sym::DefeatSequenceStarter)});
  EXPECT_TRUE(Tasks(20).empty());
  for (uint32_t s = 0; s < 7; ++s) {
    if (Entry(s) != 0) {
      EXPECT_EQ(Peek<uint32_t>(Entry(s) + 8), 0u);
    }
  }
  EXPECT_EQ(WorkWord(offsetof(PartSlotUnitWork, update_halted)), 1u);
  EXPECT_EQ(WorkWord(offsetof(PartSlotUnitWork, defeat_by_hit)), 1u);
  EXPECT_EQ(SlotWord(0, kDestroyed), 1);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), row().defeat_event && events ? 1u : 0u);
}

// Runs the three parameterized tests once per build. A build added to the list also needs its row
// in BuildRows.
INSTANTIATE_TEST_SUITE_P(Builds, PartSlotUnitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Event 6 is raised if the gate is on, the count is above 6 and key 12 is zero. A nonzero key 12
// leaves the event pending in key 13 instead. With a count of 6, or with the gate off, neither
// happens.
TEST_F(PartSlotUnitTest, DefeatWithoutAttackerClearsTheLinksAndRaisesEventSix) {
  struct Row {
    uint32_t gate, level, hold;
    bool signalled, pending;
    bool set_up;  // the gate and the level from the one-shot events' set-up
  };
  for (const Row& r : std::vector<Row>{{1, 7, 0, true, false, true},
                                       {1, 7, 0, true, false, false},
                                       {1, 7, 3, false, true, false},
                                       {1, 6, 0, false, false, false},
                                       {0, 9, 0, false, false, false}}) {
    SCOPED_TRACE(r.level);
    ClearCalls();
    if (r.set_up) {
      // Seven events, none of them done yet.
      Call(sym::SetUpOneShotEvents, Alloc(8 * 7), Alloc(8), r.level);
    } else {
      SetWord(sym::OneShotEnabled, r.gate);
      SetWord(sym::OneShotCount, r.level);
    }
    // Written after the set-up call so that the row's hold value is the one in force.
    SetWord(sym::OneShotKeys, r.hold, 12);
    SetWord(sym::OneShotKeys, 0, 13);
    Init();
    // A leftover value, to show that a defeat without an attacker clears the object's copy.
    Poke<uint32_t>(object_ + 2328, 0x1234);
    SetSlotWord(0, kHealth, 10);
    Call<uint32_t>(sym::KeepStrongestHit, Report(30), object_);
    Call(sym::PartSlotUnitUpdate, object_);
    const uint32_t link = work_ + kBodyLink;
    EXPECT_EQ(Peek<uint32_t>(link), 1u);
    for (uint32_t k = 1; k < 5; ++k) EXPECT_EQ(Peek<uint32_t>(link + 4 * k), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
    const auto signals = CallsOf(sym::SignalOneShotEvent);
    EXPECT_EQ(signals.size(), r.signalled ? 1u : 0u);
    if (r.signalled) {
      EXPECT_EQ(signals[0].r[0], 6u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 13), r.pending ? 1u : 0u);
    // After the defeat the gauge shows nothing left.
    Call(sym::PartSlotUnitUpdate, object_);
    EXPECT_EQ(WordAt(sym::GaugeBlock, 18), 0u);
  }
}

TEST_F(PartSlotUnitTest, DefeatRequestFollowsTheLink) {
  Init();
  struct Row {
    uint32_t enabled, value, mode;
    bool request;
  };
  // A request needs the first link word to be exactly 1, a nonzero value and mode 1. The rows
  // break one condition at a time: 2 in the first word is refused even though it is nonzero.
  for (const Row& r : std::vector<Row>{{2, 5, 1, false}, {1, 5, 1, true}, {1, 0, 1, false}, {1, 5, 0, false}}) {
    ClearCalls();
    SetGameWord(84, r.mode);
    const uint32_t link = Words({r.enabled, r.value, 0x30, 0x31, 0x32});
    Call(sym::PostDefeatRequest, link);
    const auto calls = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(calls.size(), r.request ? 1u : 0u);
    if (r.request) {
      EXPECT_EQ(calls[0].r[0], 304u);
      // The request carries link words 2, 1 and 4; word 3, here 0x31, is not among the arguments
      // checked.
      EXPECT_EQ(calls[0].r[1], 0x30u);
      EXPECT_EQ(calls[0].r[2], r.value);
      EXPECT_EQ(calls[0].r[3], 0x32u);
    }
  }
}

// ---- removal and the block select -----------------------------------------

TEST_F(PartSlotUnitTest, LeavesAfterTheTimeOutOnceBelowTheScreen) {
  Init();
  // Replaced by a recorder, so a row can see the removal request without the object really being
  // taken away.
  RegisterRoutine(ThisImage(), sym::EnlistObject);
  struct Row {
    uint32_t lock;
    int32_t y;
    bool leaves;
  };
  // Leaving needs both the damage lock and a y above 0x3200000, which is 800 in 16.16. The limit
  // itself is still inside, and one step more leaves.
  for (const Row& r : std::vector<Row>{{0, 0x4000000, false}, {1, 0x3200000, false}, {1, 0x3200001, true}}) {
    ClearCalls();
    // Switched on again for each row, so that the check sees whether this call switched the
    // entries off.
    for (uint32_t s : {0u, 3u}) Poke<uint32_t>(Entry(s) + 8, 1);
    SetWorkWord(offsetof(PartSlotUnitWork, damage_lock), r.lock);
    SetWorkWord(12, static_cast<uint32_t>(r.y));
    Call(sym::PartSlotUnitMaster, object_, manager_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(3) + 8), r.leaves ? 0u : 1u);
  }
}

TEST_F(PartSlotUnitTest, ReleaseQueuesTheSlotsEntriesAndSwitchesOffTheRest) {
  Init();
  const uint32_t capacity = Build().sprite_list_entries;
  // Leaves two free places in the removal queue for a unit with five entries: slots 0 and 3 take
  // them in slot order, and slots 4 to 6 find it full.
  SetWord(sym::HitRemovalCount, capacity - 2);
  for (uint32_t s = 0; s < 7; ++s) {
    if (Entry(s) != 0) Poke<uint32_t>(Entry(s) + 8, 1);
  }
  Call(sym::PartSlotUnitRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), capacity);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, capacity - 2), Entry(0));
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, capacity - 1), Entry(3));
  // The queue full, the remaining entries take no more hits.
  for (uint32_t s : {4u, 5u, 6u}) EXPECT_EQ(Peek<uint32_t>(Entry(s) + 8), 0u);
}

TEST_F(PartSlotUnitTest, ScalesTowardTheScreenCentre) {
  struct Row {
    int32_t x, scaled;
  };
  for (const Row& r :
       std::vector<Row>{{0, 40 << 16}, {0xA08000, 160 << 16}, {320 << 16, 280 << 16}, {-0x18000, 40 << 16}}) {
    const uint32_t word = Words({static_cast<uint32_t>(r.x)});
    Call(sym::ScaleTowardCentreX, word);
    EXPECT_EQ(Peek<int32_t>(word), r.scaled) << r.x;
  }
}

// One hit on slot 5, with the return value and the hit points it should leave.
struct SlotHitRow {
  const char* name;
  uint32_t defeated, invulnerable;
  int32_t health, damage;
  uint32_t result;
  int32_t health_after;
};

TEST_F(PartSlotUnitTest, DamagesAPartSlot) {
  // The result is 0 only for the hit that destroys the slot. A slot already at zero returns 1, so
  // a caller cannot score or burst it twice. Damage of -30 raises 100 to 130.
  const std::vector<SlotHitRow> rows = {
      {"lives on", 0, 0, 100, 30, 1, 70},          {"zero damage", 0, 0, 100, 0, 1, 100},
      {"negative damage", 0, 0, 100, -30, 1, 130}, {"exactly to zero", 0, 0, 100, 100, 0, 0},
      {"invulnerable", 0, 1, 100, 500, 1, 100},    {"unit defeated", 1, 0, 100, 500, 1, 100},
      {"already gone", 0, 0, 0, 500, 1, 0},
  };
  for (const SlotHitRow& r : rows) {
    SCOPED_TRACE(r.name);
    Init();
    SetWorkWord(offsetof(PartSlotUnitWork, defeated), r.defeated);
    SetSlotWord(5, kInvulnerable, static_cast<int32_t>(r.invulnerable));
    SetSlotWord(5, kHealth, r.health);
    Poke<uint32_t>(Entry(5) + 8, 1);
    EXPECT_EQ(Call<uint32_t>(sym::DamagePartSlot, Report(r.damage), object_, 5u), r.result);
    // The mark is set even where the damage is ignored, as in the invulnerable and defeated rows.
    EXPECT_EQ(SlotWord(5, kHitMark), 1);
    EXPECT_EQ(SlotWord(5, kHealth), r.health_after);
    EXPECT_EQ(SlotWord(5, kDestroyed), r.result == 0 ? 1 : 0);
    // The entry stops taking hits only when this hit destroyed the slot; the slot already at zero
    // keeps its switch as it was.
    EXPECT_EQ(Peek<uint32_t>(Entry(5) + 8), r.result == 0 ? 0u : 1u);
  }
}

}  // namespace
}  // namespace orvane::module
