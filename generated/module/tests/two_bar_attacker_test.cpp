// The two-bar attacker's set-up, animation event and release: the work
// area, slots, hit entry and sub-entries of each mode, the seed after the
// init, the layer index, the heap and the collision list running out, and
// the release with a full stack in every library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {


// The mode-dependent words, at their offsets, for one mode and
// player-state byte.
struct ModeRow {
  uint32_t mode;
  uint8_t state;
  CodeSymbol attack;
  int32_t hit_points, second_bar, grace;
  bool coin_in_burst;  // else the draw lands in sweepCount
  // Pairs of a byte offset in the work area and the signed word expected there after the init. The
  // rows don't list the same offsets, and an offset left out of a row is not checked for it.
  std::vector<std::pair<uint32_t, int32_t>> words;
};

// Within a mode the two rows show what the player-state byte changes. In mode 0 word 204 is 7 with
// the byte set and 5 with it clear; in mode 2 word 188 is 8 or 18. Each mode needs a row for both
// byte values, because the per-library test at the end looks up the counterpart.
const std::vector<ModeRow>& ModeRows() {
  // Built once and kept for the whole run, so the references callers hold into the table stay
  // valid.
  static const std::vector<ModeRow> rows = {
      {0, 1, sym::Unit29_132_AttackMode0, 0x4200, 0x2400, 128, true,
       {{184, 112}, {188, 16}, {196, 2}, {204, 7}, {212, 0}, {240, 0}, {248, 0}, {256, -2}, {268, 0}, {276, 0},
        {516, 12}, {528, 1}, {536, 48}, {540, 12}, {544, 7}, {560, 8}, {564, 32}}},
      {0, 0, sym::Unit29_132_AttackMode0, 0x4200, 0x2400, 128, true,
       {{184, 112}, {188, 16}, {196, 2}, {204, 5}, {256, -2}, {516, 12}, {528, 1}, {560, 8}, {564, 32}}},
      {1, 1, sym::Unit29_132_AttackMode1, 0x4400, 0x3000, 192, false,
       {{184, 32}, {188, 8}, {196, 2}, {204, 7}, {212, 6}, {240, 8}, {248, 2}, {256, 0}, {268, 48}, {276, 32},
        {516, 8}, {528, 0}, {536, 48}, {540, 12}, {544, 7}, {560, 0}, {564, 72}}},
      {1, 0, sym::Unit29_132_AttackMode1, 0x4400, 0x3000, 192, false,
       {{184, 32}, {188, 8}, {204, 7}, {212, 6}, {248, 2}, {268, 68}, {276, 32}, {564, 72}}},
      {2, 1, sym::Unit29_132_AttackMode2, 0x4200, 0x2400, 128, false,
       {{184, 32}, {188, 8}, {204, 7}, {212, 6}, {240, 8}, {248, 2}, {268, 96}, {276, 32}, {516, 8}, {564, 72}}},
      {2, 0, sym::Unit29_132_AttackMode2, 0x4200, 0x2400, 128, false,
       {{184, 32}, {188, 18}, {196, 2}, {204, 3}, {212, 4}, {240, 8}, {248, 1}, {268, 96}, {276, 32}, {516, 8},
        {536, 48}, {540, 12}, {544, 7}, {564, 72}}},
  };
  return rows;
}

TEST_F(TwoBarTest, InitSetsUpEachModeFromTheFixtureRecord) {
  for (const ModeRow& r : ModeRows()) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << int(r.state));
    // A zero byte marks a free block. Nothing in this loop releases a work area, so the map is
    // wiped for each row to keep earlier rows from using up the heap.
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    // The fixture gathers sub-entries across calls; without this the count of two below would hold
    // for the first row only.
    sub_entries_.clear();
    Spawn(kSpawnX, kSpawnY, 2);
    Poke<uint32_t>(object_ + 168, 7);  // replaced by the init
    Poke<uint32_t>(object_ + 184, 3);  // the priority addend counts in the sub-entries
    // Read right before the init, so that the seed check further down counts the init's own draws
    // and nothing from the spawn.
    const uint32_t seed = WordAt(sym::RandomSeed);
    Init(r.mode, r.state);
    ASSERT_NE(work_, 0u);

    // The work area, tagged with the init and zeroed but for the set-up.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 2432u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit29_132_Init));
    // The first word of the work area points back to the object that owns it.
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(W(kPosX), kSpawnX);
    EXPECT_EQ(W(kPosY), kSpawnY);
    EXPECT_EQ(W(kLayer), 1);
    // These words are the same for every mode and state, which is why they stand here and not in
    // the rows.
    const std::vector<std::pair<uint32_t, int32_t>> animation = {
        {60, 2}, {64, 2}, {68, 0}, {72, 4}, {76, 4}, {80, 15}, {84, 15}, {88, 91}, {92, 0},
        {96, 15}, {100, 15}, {104, 2}, {108, 0}, {112, 0}, {116, 1}, {120, 1}};
    for (const auto& [offset, value] : animation) EXPECT_EQ(W(offset), value) << offset;
    // Each part record starts with its phase, followed by a word that begins at 0. Part 3, for
    // example, has 340 at kParts + 3 * kPartSize and 0 four bytes further on.
    const int32_t phases[8] = {256, 284, 312, 340, 368, 376, 396, 404};
    for (uint32_t k = 0; k < 8; ++k) {
      EXPECT_EQ(W(kParts + kPartSize * k), phases[k]) << k;
      EXPECT_EQ(W(kParts + kPartSize * k + 4), 0) << k;
    }
    for (const auto& [offset, value] : r.words) EXPECT_EQ(W(offset), value) << offset;
    EXPECT_EQ(W(kHitPoints), r.hit_points);
    EXPECT_EQ(W(kSecondBarHitPoints), r.second_bar);
    // The full-bar value equals the starting hit points of the mode, so the bar begins full:
    // 0x4400 in mode 1, 0x4200 in the other two.
    EXPECT_EQ(W(kBarFull), r.hit_points);
    EXPECT_EQ(W(kGraceTimer), r.grace);
    EXPECT_EQ(W(kSecondBar), 0);
    EXPECT_EQ(W(kDeathState), 0);

    // One draw, for the burst coin or the first sweep's side.
    const uint32_t after = SeedAfter(seed, 1);
    EXPECT_EQ(WordAt(sym::RandomSeed), after);
    // The coin is bit 16 of the advanced seed: 0x00010000 gives 1 and 0x00020000 gives 0.
    const int32_t coin = static_cast<int32_t>((after >> 16) % 2);
    // Both words are checked in every mode, so a draw stored in the wrong one fails even when the
    // right one happens to match. Mode 0 uses 232, modes 1 and 2 use 272.
    EXPECT_EQ(W(232), r.coin_in_burst ? coin : 0);
    EXPECT_EQ(W(272), r.coin_in_burst ? 0 : coin);

    // Slots and the script.
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_132_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29_132_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.attack));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Unit29_132_AnimEvent));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29_132_Release));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);

    // The hit entry and its box, which follows the position.
    const uint32_t entry = WorkWord(kHitEntry);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 16), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Unit29_132_OnHit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    const uint32_t box = Peek<uint32_t>(entry + 28);
    // Word 60 holds the address of the position in the work area, not a copy, so the box moves
    // with the attacker without further writes. Word 64 is 0 here because the entry's own word at
    // +24 is 0.
    const std::vector<std::pair<uint32_t, uint32_t>> box_words = {
        {24, 1}, {32, 80}, {36, 80}, {40, 16}, {44, 32}, {48, 0x7FFF}, {60, work_ + kPosX}, {64, 0}};
    for (const auto& [offset, value] : box_words) EXPECT_EQ(Peek<uint32_t>(box + offset), value) << offset;

    // The two sub-entries, below the draw order the init set.
    ASSERT_EQ(sub_entries_.size(), 2u);
    // 120 is the draw order the init stores at +168 and 3 the addend poked at +184, giving 123.
    // The sub-entries then get 122 and 121.
    const int32_t p = 120 + 3;
    const std::vector<uint32_t> first = {5u, work_ + kPosX, static_cast<uint32_t>(-52 * kUnit), 0xFFE80000u,
                                         static_cast<uint32_t>(p - 1), static_cast<uint32_t>(p - 2),
                                         work_ + kMoveAngle, 232u, 0u};
    // The second sub-entry mirrors the first: the offset is 52 units to the other side and word 7
    // is 280 in place of 232. The rest, including both priorities, is shared.
    std::vector<uint32_t> second = first;
    second[2] = 52 * kUnit;
    second[7] = 280;
    EXPECT_EQ(sub_entries_[0], first);
    EXPECT_EQ(sub_entries_[1], second);
  }
}

TEST_F(TwoBarTest, ScriptStepsOnceWithTheEventRoutineInPlace) {
  Spawn();
  // A non-zero start value, so that the 0 seen during the script step proves the init cleared the
  // word before stepping.
  Poke<uint32_t>(object_ + 80, 0x77);
  Init();
  ASSERT_EQ(script_steps_.size(), 1u);
  EXPECT_EQ(script_steps_[0].event_routine, Addr(sym::Unit29_132_AnimEvent));
  EXPECT_EQ(script_steps_[0].running, 1u);
  EXPECT_EQ(script_steps_[0].word_80, 0u);
  EXPECT_EQ(script_steps_[0].pos_x, 120 * kUnit);  // the position is in place before the script moves it
}

// Mode 3 matches none of the mode set-ups, so no random number is drawn and the mode words keep
// the zeros of the fresh work area. The common part still runs, as the update slot shows.
TEST_F(TwoBarTest, ModePastTheThreeLeavesNoHitPointsAndNoAttack) {
  Spawn();
  const uint32_t seed = WordAt(sym::RandomSeed);
  Init(3, 1);
  EXPECT_EQ(W(kHitPoints), 0);
  EXPECT_EQ(W(kSecondBarHitPoints), 0);
  EXPECT_EQ(W(kGraceTimer), 0);
  EXPECT_EQ(W(kBarFull), 0);
  EXPECT_EQ(W(184), 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_132_Update));
}

TEST_F(TwoBarTest, LayerIndexFromTheSpawnLayer) {
  // The layer is the spawn layer less one, held at 0 from below: 4 gives 3, 2 gives 1, and 0, 1
  // and -5 all give 0.
  for (const auto& [spawn_layer, layer] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 1}, {4, 3}, {-5, 0}}) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Spawn(kSpawnX, kSpawnY, spawn_layer);
    Init();
    EXPECT_EQ(W(kLayer), layer) << spawn_layer;
  }
}

TEST_F(TwoBarTest, FullHeapEnlistsTheAttackerBeforeAnyOtherStep) {
  // Every block is marked taken, so the request for a work area fails.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Spawn();
  Poke<uint32_t>(object_ + 2304, 0);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  // Enlisting the object is the init's one action on this path. The checks after it show that it
  // returns before the collision entry, the script, the sub-entries, the random draw and the
  // slots.
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_TRUE(CallsOf(sym::AddCollisionEntry).empty());
  EXPECT_TRUE(script_steps_.empty());
  EXPECT_TRUE(sub_entries_.empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
}

// Unlike a full heap, a missing hit entry does not end the init: the work area stores 0 as the
// entry, hit points and sub-entries are set up as usual, and the object is not enlisted.
TEST_F(TwoBarTest, WithoutAHitEntryTheSetUpCarriesOnUnhittable) {
  collision_full_ = true;
  Spawn();
  Init(1, 1);
  EXPECT_EQ(WorkWord(kHitEntry), 0u);
  EXPECT_EQ(W(kHitPoints), 0x4400);
  EXPECT_EQ(sub_entries_.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29_132_Release));
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
}

// The words at +8 and +32 belong to the entry itself and are written even when its box pointer is
// 0. The attack slot shows that the init went on past the box step.
TEST_F(TwoBarTest, AnEntryWithoutABoxIsSetUpWithoutTouchingABox) {
  entry_without_box_ = true;
  Spawn();
  Init(0, 1);
  const uint32_t entry = WorkWord(kHitEntry);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 28), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Unit29_132_OnHit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::Unit29_132_AttackMode0));
}

TEST_F(TwoBarTest, EntryWordIsCopiedIntoTheBoxWhenSet) {
  Spawn();
  // Takes the place of the fixture's routine, so it must be registered before the init asks for an
  // entry. The word at +24 is set before the entry is handed back in r3, the return register.
  RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t entry = NewHitArea(1);
    Poke<uint32_t>(entry + 24, 0xABCD);
    ctx.r3 = entry;
  });
  Init();
  const uint32_t box = Peek<uint32_t>(WorkWord(kHitEntry) + 28);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0xABCDu);
}

// The event copies the script's frame value and flags, whatever they are,
// at both of its addresses, and answers 1.
TEST_F(TwoBarTest, AnimationEventTakesTheScriptsMovement) {
  Spawn();
  Init();
  for (CodeSymbol routine : {sym::Unit29_132_AnimEvent, sym::Unit29_132_AnimEventTwin}) {
    // The odd values show that neither word is masked or range-checked, and the zero pair that
    // zeros overwrite the values stored before.
    for (const auto& [value, flags] : std::vector<std::pair<uint32_t, uint32_t>>{
             {3, 0x80}, {0xFFFFFFFF, 0x12345}, {0, 0}}) {
      // A marker in the object's word at +104, which the event must leave alone.
      Poke<uint32_t>(object_ + 104, 0xDEAD);
      // The movement value and flags are the second and third arguments and the object is the
      // fifth. The 5 and 9 only fill the places between.
      const uint32_t r = Call<uint32_t>(routine, 5u, value, flags, 9u, object_);
      EXPECT_EQ(r, 1u);
      EXPECT_EQ(WorkWord(kMoveSpeed), value);
      EXPECT_EQ(WorkWord(kMoveAngle), flags);
      EXPECT_EQ(Peek<uint32_t>(object_ + 104), 0xDEADu);
    }
  }
}

class TwoBarReleaseTest : public TwoBarTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The test parameter is already set when the fixture is constructed, so the base can be built
  // for the chosen library before any test body runs.
  TwoBarReleaseTest() : TwoBarTest(*GetParam()) {}
};

// The release clears the hold-fire word and pushes the entry; a full stack
// (the library's bound) still switches the entry off.
TEST_P(TwoBarReleaseTest, ReleaseGivesTheEntryBackOrSwitchesItOff) {
  const uint32_t bound = GetParam()->sprite_list_entries;
  struct Row {
    uint32_t released;
    bool pushed;
  };
  // The counts cover an empty stack, the last free place, a full stack and a count already past
  // the bound. With a bound of 64, a count of 63 would put the entry at index 63 and become 64,
  // while 64 and 69 would stay as they are.
  for (const Row& r : {Row{0, true}, Row{bound - 1, true}, Row{bound, false}, Row{bound + 5, false}}) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Spawn();
    Init();
    // Fetched before the release, so the checks afterwards need not read the work area again.
    const uint32_t entry = WorkWord(kHitEntry);
    SetWord(sym::Unit29_132Word, 1);
    SetReleased(r.released);
    Call(sym::Unit29_132_Release, object_);
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u) << r.released;
    // The init set this word to 1. It must drop to 0 whether or not the entry was pushed.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u) << r.released;
    EXPECT_EQ(Released(), r.pushed ? r.released + 1 : r.released) << r.released;
    if (r.pushed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.released), entry);
    }
  }
}

// The init leaves a 0 entry when the collision list is full, so the release must cope with it: the
// count stays at 4 and nothing is pushed.
TEST_P(TwoBarReleaseTest, ReleaseWithoutAnEntryOnlyClearsTheWord) {
  collision_full_ = true;
  Spawn();
  Init();
  SetWord(sym::Unit29_132Word, 1);
  SetReleased(4);
  Call(sym::Unit29_132_Release, object_);
  EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
  EXPECT_EQ(Released(), 4u);
}

// With the player-state byte 0 the base form starts a mode with the clear
// byte's words; the first character's normal module with the set byte's.
TEST_P(TwoBarReleaseTest, EachLibraryStartsTheModesByItsByteRule) {
  // The parameters are pointers to the build descriptors, so comparing addresses is enough to pick
  // out the one library.
  const bool set_words = GetParam() == &kSelaNormalBuild;
  for (const ModeRow& r : ModeRows()) {
    if (r.state != 0) continue;
    // The result is dereferenced without a check, which holds only while the table has both state
    // rows for each mode. For mode 1 the row found expects 48 in word 268 when set_words is true,
    // and 68 otherwise.
    const ModeRow& expected = *std::find_if(ModeRows().begin(), ModeRows().end(), [&](const ModeRow& row) {
      return row.mode == r.mode && row.state == (set_words ? 1 : 0);
    });
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Spawn();
    Init(r.mode, 0);
    for (const auto& [offset, value] : expected.words) EXPECT_EQ(W(offset), value) << r.mode << " +" << offset;
  }
}

// Runs the three parameterised tests once for each build, with BuildName supplying the suffix that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(AllLibraries, TwoBarReleaseTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
