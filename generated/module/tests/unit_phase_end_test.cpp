/*
 * Checks three routines that end a phase of a large unit, with one table of each routine's offsets
 * so that the same expectations serve all three. A test builds a new work area and its linked
 * records, calls the routine with a kind, the work area and the kill record inside it, then reads
 * back the words written and the calls recorded. Kinds 1 to 3 select entry kind - 1 of the
 * per-kind columns. The award, request and task routines are doubles, so their work shows as calls
 * and arguments, not as effects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Comes to 51,360 bytes, well past the highest offset in the rows, 15,736, so no access through a
// row leaves the work area.
constexpr uint32_t kPhaseWorkBytes = 36000 + 128 * 120;

// The numbers from flags to triples are byte offsets into the work area. Arrays of three are
// indexed by kind - 1: kind 2 of EndUnitPhaseA marks done[1], at 9980. source has only two entries
// because kind 3 clears target instead of copying a word into it.
struct PhaseEndRow {
  CodeSymbol routine;
  uint32_t flags, done[3], source[2], target, last[2];
  // Offsets of words that hold pointers. Kind 3 clears the word at +8 of each block pointed to and
  // passes over a zero pointer.
  std::vector<uint32_t> links;
  uint32_t triples[3];
  uint32_t request_value;  // what its request posts for kind 1
  // The base module's score tables of the same units: a table and the
  // word its row starts at.
  struct {
    DataSymbol table;
    // Counted in words, not bytes. The first unit keeps its three score rows in one table, four
    // words apart, so kind 2 is tested at word 4 + 2 = 6. The other units have a table for each
    // kind and start at 0.
    uint32_t first_word;
  } scores[3];
  CodeSymbol next[3];
};

const std::vector<PhaseEndRow>& PhaseEndRows() {
  static const std::vector<PhaseEndRow> rows = {
      {sym::EndUnitPhaseA, 9892, {9976, 9980, 9984}, {9940, 9944}, 9836, {9888, 9852}, {9736},
       {9988, 10008, 10028}, 96,
       {{sym::Type1a10KillScores, 0}, {sym::Type1a10KillScores, 4}, {sym::Type1a10KillScores, 8}},
       {sym::LargeUnitAStageTwoTask, sym::LargeUnitAStageThreeTask, sym::LargeUnitAFinalStageTask}},
      {sym::EndUnitPhaseB, 15356, {15440, 15444, 15448}, {15404, 15408}, 15300, {15352, 15316}, {15200},
       {15452, 15472, 15492}, 176,
       {{sym::UnitCPhaseScores1, 0}, {sym::UnitCPhaseScores2, 0}, {sym::UnitCPhaseScores3, 0}},
       {sym::LargeUnitBStageTwoTask, sym::LargeUnitBStageThreeTask, sym::LargeUnitBFinalStageTask}},
      {sym::EndUnitPhaseC, 15596, {15684, 15688, 15692}, {15648, 15652}, 15252, {15592, 15268},
       {15152, 15296, 15440}, {15696, 15716, 15736}, 176,
       {{sym::TriBlockCoreScores1, 0}, {sym::TriBlockCoreScores2, 0}, {sym::TriBlockCoreScores3, 0}},
       {sym::LargeUnitCStageTwoTask, sym::LargeUnitCStageThreeTask, sym::LargeUnitCFinalStageTask}},
  };
  return rows;
}

// A unit's work area with its object record (the record's work pointer back
// at it) and task area, a credited player, a bullet manager, and recording
// doubles of the kill award, the task pools and the pool's cancel.
class UnitPhaseEnds : public ModuleTest {
 protected:
  UnitPhaseEnds() : ModuleTest(kVostikNormalBuild) {
    // Made once and kept across Fresh, so a test that depends on the mode word at +84 or the level
    // at +88 has to set it on each pass.
    block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, block_);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    for (CodeSymbol s : {sym::AwardKillScore, sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20,
                         sym::StartTask5, sym::AllocTaskMemoryForEntry, sym::ApplyRequestWord,
                         sym::SetRequestWord}) {
      RegisterRoutine(ThisImage(), s);
    }
    Fresh();
  }
  // Gives each pass new records and an empty call list, so words and calls of the last kind can't
  // satisfy the next one's checks. Pointers taken before a call to it, and words set through SetW,
  // belong to the old work area.
  void Fresh() {
    ClearCalls();
    work_ = Alloc(kPhaseWorkBytes);
    object_ = Alloc(4096);
    tasks_ = Alloc(64);
    player_ = Alloc(256);
    kill_ = work_ + 64;
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 24, tasks_);
    Poke<uint32_t>(work_ + 28, 2);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(kill_ + 8, player_);
  }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }
  void SetW(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + offset, value); }
  std::vector<uint32_t> Args(const xrt::testkit::RecordedCall& call, size_t n) {
    std::vector<uint32_t> a;
    for (size_t i = 0; i < n; ++i) a.push_back(static_cast<uint32_t>(call.r[i]));
    return a;
  }

  uint32_t block_ = 0, work_ = 0, object_ = 0, tasks_ = 0, player_ = 0, kill_ = 0;
};

TEST_F(UnitPhaseEnds, EachKindScoresPostsEndsTheTasksAndStartsTheNextStage) {
  for (const PhaseEndRow& row : PhaseEndRows()) {
    for (uint32_t kind = 1; kind <= 3; ++kind) {
      Fresh();
      const uint32_t k = kind - 1;
      // The award is expected from the third word of the score row. The value differs by kind,
      // 1007, 2007 or 3007, so reading another kind's row would show.
      SetWord(row.scores[k].table, 1000 * kind + 7, row.scores[k].first_word + 2);
      Poke<uint32_t>(block_ + 84, 0);
      Poke<int32_t>(player_ + 160, 5);
      // A value that is no kind, so the check below can tell that kind 3 leaves this word alone
      // while kinds 1 and 2 overwrite it.
      SetW(row.flags + 4, 9);
      SetW(row.source[0], 0x111);
      SetW(row.source[1], 0x222);
      SetW(row.target, 0x333);
      std::vector<uint32_t> linked;
      for (uint32_t link : row.links) {
        linked.push_back(Alloc(16));
        Poke<uint32_t>(linked.back() + 8, 0x77);
        SetW(link, linked.back());
      }
      SetW(row.triples[k], 1);  // an ordinary kind: flag 0, nobody credited
      Call(row.routine, kind, work_, kill_);

      EXPECT_EQ(W(row.flags), 1u);
      EXPECT_EQ(W(row.flags + 8), 1u);
      EXPECT_EQ(W(row.flags + 4), kind == 3 ? 9u : kind);
      // Only the word of the kind just ended is marked; the other two must still be clear.
      for (uint32_t d = 0; d < 3; ++d) EXPECT_EQ(W(row.done[d]), d == k ? 1u : 0u);
      const auto awards = CallsOf(sym::AwardKillScore);
      ASSERT_EQ(awards.size(), 1u);
      // The player's value of 5 at +160 adds 500 outside mode 1, so kind 2 awards 2007 + 500 =
      // 2507.
      EXPECT_EQ(Args(awards[0], 3), (std::vector<uint32_t>{object_, kill_, 1000 * kind + 7 + 500}));
      if (kind == 3) {
        EXPECT_EQ(W(row.target), 0u);
        EXPECT_EQ(W(row.last[0]), 1u);
        EXPECT_EQ(W(row.last[1]), 1u);
        for (uint32_t l : linked) EXPECT_EQ(Peek<uint32_t>(l + 8), 0u);
        EXPECT_EQ(CallsOf(sym::AllocTaskMemoryForEntry).size(), 1u);
      } else {
        EXPECT_EQ(W(row.target), kind == 1 ? 0x111u : 0x222u);
        for (uint32_t l : linked) EXPECT_EQ(Peek<uint32_t>(l + 8), 0x77u);
        EXPECT_TRUE(CallsOf(sym::AllocTaskMemoryForEntry).empty());
      }
      const auto applies = CallsOf(sym::ApplyRequestWord);
      ASSERT_EQ(applies.size(), 1u);
      EXPECT_EQ(Args(applies[0], 2), (std::vector<uint32_t>{0, 0}));
      // The tasks end pool by pool, then the next stage starts in the 5-record pool.
      const std::vector<uint32_t> order = {Addr(sym::KillAllTasks30), Addr(sym::KillAllTasks5),
                                           Addr(sym::KillAllTasks20), Addr(sym::StartTask5)};
      // Keeps just the four task routines, in call order. Comparing the whole list also proves
      // that each one is called exactly once.
      std::vector<uint32_t> seen;
      for (uint32_t a : CalledAddresses()) {
        for (uint32_t o : order) {
          if (a == o) seen.push_back(a);
        }
      }
      EXPECT_EQ(seen, order);
      for (CodeSymbol s : {sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20}) {
        EXPECT_EQ(static_cast<uint32_t>(CallsOf(s)[0].r[0]), tasks_);
      }
      EXPECT_EQ(Args(CallsOf(sym::StartTask5)[0], 3), (std::vector<uint32_t>{tasks_, Addr(row.next[k]), 0}));
    }
  }
}

TEST_F(UnitPhaseEnds, OtherKindsOnlySetTheEntryWord) {
  for (const PhaseEndRow& row : PhaseEndRows()) {
    // Just below and just above the handled range, and the largest unsigned value, which would be
    // -1 if the kind were compared as signed.
    for (uint32_t kind : {0u, 4u, 0xFFFFFFFFu}) {
      Fresh();
      Call(row.routine, kind, work_, kill_);
      EXPECT_EQ(W(row.flags + 8), 1u);
      EXPECT_EQ(W(row.flags), 0u);
      EXPECT_EQ(W(row.flags + 4), 0u);
      for (uint32_t d : row.done) EXPECT_EQ(W(d), 0u);
      EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
      EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
      EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
      EXPECT_TRUE(CallsOf(sym::KillAllTasks30).empty());
    }
  }
}

TEST_F(UnitPhaseEnds, BonusOnlyOutsideModeOneAndWithACreditedPlayer) {
  const PhaseEndRow& row = PhaseEndRows()[0];
  // The 500 points need all three: a mode other than 1, a credited player and a nonzero value.
  // Each of the first three rows takes away one of them and falls back to the table's 1007.
  const struct {
    uint32_t mode;
    int32_t level;
    bool player;
    int32_t value;
    uint32_t points;
  } cases[] = {
      {1, 0, true, 5, 1007},   // mode 1: exactly the table entry
      {0, 0, true, 0, 1007},
      {0, 0, false, 5, 1007},
      {2, 0, true, 5, 1507},
      {0, 6, true, 5, 1507},   // the pickup value at every level
  };
  for (const auto& k : cases) {
    Fresh();
    SetWord(row.scores[0].table, 1007, row.scores[0].first_word + 2);
    Poke<uint32_t>(block_ + 84, k.mode);
    Poke<int32_t>(block_ + 88, k.level);
    Poke<int32_t>(player_ + 160, k.value);
    // Clears the player pointer that Fresh put into the kill record.
    if (!k.player) Poke<uint32_t>(kill_ + 8, 0);
    Call(row.routine, 1u, work_, kill_);
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::AwardKillScore)[0].r[2]), k.points) << k.mode;
  }
}

TEST_F(UnitPhaseEnds, KindThreeSkipsEmptyLinksAndStillPosts) {
  // The unit with three links, so that an empty one can stand on either side of a filled one:
  // stopping at the first zero would leave 0x55 in the middle block.
  const PhaseEndRow& row = PhaseEndRows()[2];
  const uint32_t kept = Alloc(16);
  Poke<uint32_t>(kept + 8, 0x55);
  SetW(row.links[0], 0);
  SetW(row.links[1], kept);
  SetW(row.links[2], 0);
  SetW(row.triples[2], 2);  // a silent cancel
  Call(row.routine, 3u, work_, kill_);
  EXPECT_EQ(Peek<uint32_t>(kept + 8), 0u);
  const auto applies = CallsOf(sym::ApplyRequestWord);
  ASSERT_EQ(applies.size(), 1u);
  // With 2 in the kind's request word the first argument becomes -1, where a 1 there gave 0. The
  // request is still applied once.
  EXPECT_EQ(static_cast<int32_t>(applies[0].r[0]), -1);
}

// The next stages are the units' own stage starters, shared with every
// library: the tasks the phase ends start run.
TEST_F(UnitPhaseEnds, TheNextStagesAreTheUnitsStageStarters) {
  const CodeSymbol starters[3][3] = {
      {sym::StartCompositeBBreakPhase1, sym::StartCompositeBBreakPhase2, sym::StartCompositeBEndPhase},
      {sym::G2APhaseTaskAStarter, sym::G2APhaseTaskBStarter, sym::G2AMainTaskStarter},
      {sym::G2CPhaseTaskAStarter, sym::G2CPhaseTaskBStarter, sym::G2CMainTaskStarter}};
  for (size_t unit = 0; unit < 3; ++unit) {
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << unit << " " << k);
      // Compares the routines behind two symbols, so a row of the table above can't name a stage
      // that differs from the unit's own starter.
      ExpectSameRoutine(PhaseEndRows()[unit].next[k], starters[unit][k]);
    }
  }
}

}  // namespace
}  // namespace orvane::module
