// The effect manager's pool and list: the reset, the spawn's fields and its
// refusals, the free ring's order and wrap, the spawn for a player, the list
// routines with the release of the hit entry, the release of every record,
// the limit, and a row per library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

// ---- The reset
// ----------------------------------------------------------------------

TEST_F(EffectManagerTest, ResetMakesEveryRecordFreeInAddressOrderAndKeepsTheirOtherWords) {
  const EffectManager m = Manager();
  // These words get values the reset would not leave, so one that it skips shows up below. In
  // record 7, in_use and previous are cleared while value comes through as 1234.
  Record(7)->value = 1234;
  Record(7)->in_use = 1;
  Record(7)->previous = 99;
  m.item_shift(3) = 5;
  m.item_target(1).x = 6;
  m.collect_guard() = 7;
  m.popup_draw_count() = 8;
  m.limit() = 3;
  Word(c(), sym::EffectAllocIndex) = 40;
  m.return_index() = 41;
  m.count() = 42;
  Call(sym::ResetEffectPool, stage_);

  EXPECT_EQ(WordAt(sym::EffectManagerPtr), m.address());
  EXPECT_EQ(m->head, 0u);
  EXPECT_EQ(m->tail, 0u);
  EXPECT_EQ(m->game_block, stage_);
  EXPECT_EQ(m.count(), 0);
  EXPECT_EQ(m.limit(), 1024);
  EXPECT_EQ(m.return_index(), 0u);
  EXPECT_EQ(WordAt(sym::EffectAllocIndex), 0u);
  EXPECT_EQ(m.collect_guard(), 0);
  EXPECT_EQ(m.popup_draw_count(), 0);
  EXPECT_EQ(m.item_shift(3), 0);
  EXPECT_EQ(m.item_target(1).x, 0);
  EXPECT_EQ(Record(7)->in_use, 0);
  EXPECT_EQ(Record(7)->previous, 0u);
  EXPECT_EQ(Record(7)->value, 1234);
  EXPECT_EQ(Record(0).address(), m.address() + 12);
  for (uint32_t k : {0u, 1u, 1023u}) EXPECT_EQ(m.free_slot(k), m.address() + 12 + 180 * k) << k;
}

// ---- The spawn
// ----------------------------------------------------------------------

TEST_F(EffectManagerTest, SpawnFillsTheRecordAndAppendsItAtTheTail) {
  // Layer 125 picks shift index 1, so this step of 3 units is added to the spawn's x of 10 and
  // gives 13, while display_x stays at 10.
  Stage().layer_step(1) = 3 * kU;
  // After a reset the next spawn takes record 0, so stale values planted here tell which words the
  // spawn writes: anim_frame goes from 9 to 0, but vx stays at 77.
  const EffectRecord stale = Record(0);
  stale->vx = 77;
  stale->anim_frame = 9;
  stale.corner_x() = 55;
  stale.sprite_entry() = 66;
  const uint32_t first = Spawn(10 * kU, 20 * kU, 2, 0, 125);
  ASSERT_EQ(first, Record(0).address());
  const EffectRecord r(first);
  EXPECT_EQ(r->in_use, 1);
  EXPECT_EQ(r->anim_frame, 0);
  EXPECT_EQ(r->shift_index, 1u);
  EXPECT_EQ(r->seen, 0);
  EXPECT_EQ(r->anim_countdown, 0);
  EXPECT_EQ(r->anim_reload, 1);
  EXPECT_EQ(r->motion_state, 0);
  EXPECT_EQ(r->kind, 2);
  EXPECT_EQ(r->x, 13 * kU);  // the spawn x plus the stage's drift word
  EXPECT_EQ(r->y, 20 * kU);
  EXPECT_EQ(r->nearest_distance, 320 * kU);
  EXPECT_EQ(r.layer(), 125);
  EXPECT_EQ(r.outside_frames(), 0);
  EXPECT_EQ(r.fly_off(), 0);
  EXPECT_EQ(r.display_x(), 10 * kU);
  EXPECT_EQ(r.display_y(), 20 * kU);
  EXPECT_EQ(r.fade(), 255);
  EXPECT_EQ(r.shown_number(), 0);
  EXPECT_EQ(r.target_number(), 0);
  EXPECT_EQ(r.display_vx(), 0);
  EXPECT_EQ(r.display_vy(), 0);
  EXPECT_EQ(r.game_block(), stage_);
  EXPECT_EQ(r.player(), 0u);
  EXPECT_EQ(r.routine(), kind_routines_[2]);
  // A leftover entry would be released as this record's own at its unlinking, so the spawn has to
  // clear the word.
  EXPECT_EQ(r.sprite_entry(), 0u);
  EXPECT_EQ(r.offset_pair(), 0u);
  // Without a player the corner keeps the last occupant's value; the words
  // the spawn does not write keep theirs too.
  EXPECT_EQ(r.corner_x(), 55);
  EXPECT_EQ(r->vx, 77);
  EXPECT_TRUE(angle_calls.empty());

  const uint32_t second = Spawn();
  EXPECT_EQ(second, first + 180);
  EXPECT_EQ(List(), (std::vector<uint32_t>{first, second}));
  EXPECT_EQ(EffectRecord(second)->previous, first);
  EXPECT_EQ(Manager()->tail, second);
  EXPECT_EQ(Manager().count(), 2);
  EXPECT_EQ(WordAt(sym::EffectAllocIndex), 2u);
}

// The states in which a spawn has to give 0. One record is already live when Arrange sets one up,
// so the limit cases start from a count of 1.
enum class Refusal { kNoManager, kAtTheLimit, kPastTheLimit, kFirstPlayerEnding, kSecondPlayerEnding, kNegativeKind };

struct RefusalCase {
  const char* name;
  Refusal refusal;
};

class EffectRefusalTest : public EffectManagerTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // Returns the kind to spawn.
  int32_t Arrange(Refusal refusal) {
    switch (refusal) {
      case Refusal::kNoManager:
        // Only the pointer word is cleared. Manager() still reaches the block, so the test can
        // compare its count and tail afterwards.
        SetWord(sym::EffectManagerPtr, 0);
        break;
      case Refusal::kAtTheLimit:
        // The live record makes the count 1, so a limit of 1 is already reached: the refusal comes
        // at count equal to limit, not one later.
        Manager().limit() = 1;
        break;
      case Refusal::kPastTheLimit:
        // The compare has to be signed. Taken as unsigned, -5 would be a huge limit and the spawn
        // would pass.
        Manager().limit() = -5;
        break;
      case Refusal::kFirstPlayerEnding:
        // The refused spawn names no player, yet the end signal of either one is enough to stop
        // it.
        Player(0)->end_signal = 1;
        break;
      case Refusal::kSecondPlayerEnding:
        Player(1)->end_signal = 1;
        break;
      case Refusal::kNegativeKind:
        // A caller's "no effect" kind has no routine to start.
        return -1;
    }
    return 0;
  }
};

TEST_P(EffectRefusalTest, RefusesWithZeroAndChangesNothing) {
  const RefusalCase& row = GetParam();
  const uint32_t live = Spawn();
  const int32_t kind = Arrange(row.refusal);
  const uint32_t index = WordAt(sym::EffectAllocIndex);
  const int32_t count = Manager().count();
  // The record at the allocation index is the one a spawn would take next. Its in_use and kind get
  // known values, so a spawn that writes first and refuses later is caught.
  const uint32_t next = Manager().free_slot(index);
  EffectRecord(next)->in_use = 0;
  EffectRecord(next)->kind = 77;

  EXPECT_EQ(Spawn(0, 0, kind), 0u);
  EXPECT_EQ(WordAt(sym::EffectAllocIndex), index);
  EXPECT_EQ(Manager().count(), count);
  EXPECT_EQ(EffectRecord(next)->in_use, 0);
  EXPECT_EQ(EffectRecord(next)->kind, 77);
  EXPECT_EQ(Manager()->tail, live);
}

INSTANTIATE_TEST_SUITE_P(Refusals, EffectRefusalTest,
                         ::testing::Values(RefusalCase{"NoManager", Refusal::kNoManager},
                                           RefusalCase{"AtTheLimit", Refusal::kAtTheLimit},
                                           RefusalCase{"PastTheLimit", Refusal::kPastTheLimit},
                                           RefusalCase{"FirstPlayerEnding", Refusal::kFirstPlayerEnding},
                                           RefusalCase{"SecondPlayerEnding", Refusal::kSecondPlayerEnding},
                                           RefusalCase{"NegativeKind", Refusal::kNegativeKind}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The free ring
// ------------------------------------------------------------------

TEST_F(EffectManagerTest, AFullPoolRefusesAndTheRingHandsBackReleasedRecordsInTheirOrder) {
  for (uint32_t k = 0; k < 1024; ++k) {
    const uint32_t r = Spawn();
    ASSERT_EQ(r, Record(k).address()) << k;
  }
  // The 1,024th spawn took slot 1,023 and wrapped the index.
  EXPECT_EQ(WordAt(sym::EffectAllocIndex), 0u);
  // The index points at slot 0 again, whose record is still live. The count of 1,024 is what stops
  // the spawn, and the index has to stay put or a slot would be skipped.
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(WordAt(sym::EffectAllocIndex), 0u);

  // The two go into slots 0 and 1, from the return index on, which is also where the allocation
  // index stands after its wrap. The next spawns therefore get 5 and then 2, first in, first out;
  // the third finds the count back at 1,024.
  Unlink(Record(5).address());
  Unlink(Record(2).address());
  EXPECT_EQ(Manager().return_index(), 2u);
  EXPECT_EQ(Manager().count(), 1022);
  EXPECT_EQ(Spawn(), Record(5).address());
  EXPECT_EQ(Spawn(), Record(2).address());
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(List().back(), Record(2).address());
}

// ---- The spawn for a player
// ---------------------------------------------------------

struct PlayerSpawnCase {
  const char* name;
  uint32_t player;
  int32_t corner_x;
};

class EffectPlayerSpawnTest : public EffectManagerTest, public ::testing::WithParamInterface<PlayerSpawnCase> {};

TEST_P(EffectPlayerSpawnTest, AimsThePickupDisplayAtThePlayersCorner) {
  const PlayerSpawnCase& row = GetParam();
  const PlayerBlock player = Player(row.player);
  player->number = static_cast<int8_t>(row.player);
  player.item_value() = 3500;
  StatusOverlay::Of(c()).panel_offset() = -16 * kU;
  angle = 100;

  const EffectRecord r(Spawn(30 * kU, 50 * kU, 1, player.address()));
  ASSERT_NE(r.address(), 0u);
  EXPECT_EQ(r.player(), player.address());
  EXPECT_EQ(r.target_number(), 3500);
  EXPECT_EQ(r.corner_x(), row.corner_x);
  ASSERT_EQ(angle_calls.size(), 1u);
  EXPECT_EQ(angle_calls[0], (std::vector<int32_t>{row.corner_x, 246 * kU, 30 * kU, 50 * kU}));
  // The speed is 24 times the sine entry. As 4096 stands for 1.0, the full speed is 24 * 4096 =
  // 98,304, or 1.5 units in 16.16. The y part reads a quarter turn further on, at 100 + 128 = 228,
  // which makes it the cosine.
  EXPECT_EQ(r.display_vx(), 24 * SineAt(100));
  EXPECT_EQ(r.display_vy(), 24 * SineAt(228));
}

// The unit is written out as 0x10000 because kU is a protected member of the fixture and can't be
// named out here.
INSTANTIATE_TEST_SUITE_P(Players, EffectPlayerSpawnTest,
                         ::testing::Values(PlayerSpawnCase{"First", 0, 8 * 0x10000},
                                           PlayerSpawnCase{"Second", 1, 181 * 0x10000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectManagerTest, TheAngleIsTakenWithinATurn) {
  Player(1)->number = 1;
  angle = 0x3FF;  // 1023: angle 511
  const EffectRecord r(Spawn(0, 0, 0, Player(1).address()));
  EXPECT_EQ(r.display_vx(), 24 * SineAt(511));
  // 511 + 128 = 639 is past the table's 512 entries and has to wrap to 127; without the mask the
  // read would leave the table.
  EXPECT_EQ(r.display_vy(), 24 * SineAt(127));
}

TEST_F(EffectManagerTest, SpawnAtSetsTheSpawnWordsAndSpawnsKindZeroOnLayer140) {
  // Calls are logged while the module's routine still runs, as the filled record at the end shows.
  UseModuleRoutine(sym::SpawnEffect);
  CreationWords& spawn = Creation(c());
  spawn.kind = 9;
  spawn.number = 9;
  const uint32_t r = Call<uint32_t>(sym::SpawnEffectAt, 40 * kU, 60 * kU);
  EXPECT_EQ(spawn.x, 40 * kU);
  EXPECT_EQ(spawn.y, 60 * kU);
  EXPECT_EQ(spawn.kind, 0u);
  EXPECT_EQ(spawn.number, 140u);
  const auto spawns = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].r[0], 0u);
  EXPECT_EQ(spawns[0].r[1], 140u);
  EXPECT_EQ(spawns[0].r[2], 0u);
  ASSERT_EQ(r, Record(0).address());
  EXPECT_EQ(EffectRecord(r)->y, 60 * kU);
}

// ---- The list
// -----------------------------------------------------------------------

TEST_F(EffectManagerTest, LinkingIntoAnEmptyListIgnoresStaleHeadAndTail) {
  // The count is 0 after the reset, and the routine has to go by that. Had it trusted tail, it
  // would have linked the new record behind an address that holds no record.
  Manager()->head = 0x1234;
  Manager()->tail = 0x5678;
  const uint32_t r = Record(3).address();
  EffectRecord(r)->next = 11;
  EffectRecord(r)->previous = 12;
  EXPECT_EQ(Call<uint32_t>(sym::LinkEffectRecord, Manager().address(), r), r);
  EXPECT_EQ(Manager()->head, r);
  EXPECT_EQ(Manager()->tail, r);
  EXPECT_EQ(EffectRecord(r)->next, 0u);
  EXPECT_EQ(EffectRecord(r)->previous, 0u);
  EXPECT_EQ(Manager().count(), 1);
}

struct UnlinkCase {
  const char* name;
  uint32_t live;   // records spawned, 0..live-1
  uint32_t which;  // the one unlinked
};

class EffectUnlinkTest : public EffectManagerTest, public ::testing::WithParamInterface<UnlinkCase> {};

TEST_P(EffectUnlinkTest, ReturnsTheSuccessorAndMendsTheList) {
  const UnlinkCase& row = GetParam();
  std::vector<uint32_t> records;
  for (uint32_t k = 0; k < row.live; ++k) records.push_back(Spawn());
  const uint32_t r = records[row.which];
  // The last record has no successor. With three live, unlinking number 1 returns record 2, and
  // unlinking number 2 returns 0.
  const uint32_t expected_next = row.which + 1 < row.live ? records[row.which + 1] : 0;

  EXPECT_EQ(Unlink(r), expected_next);
  records.erase(records.begin() + row.which);
  EXPECT_EQ(List(), records);
  EXPECT_EQ(Manager()->head, records.empty() ? 0u : records.front());
  EXPECT_EQ(Manager()->tail, records.empty() ? 0u : records.back());
  if (!records.empty()) {
    // When the head goes, its successor still points back at it until previous is set to 0. List
    // follows next alone and would miss that.
    EXPECT_EQ(EffectRecord(records.front())->previous, 0u);
  }
  EXPECT_EQ(Manager().count(), static_cast<int32_t>(row.live - 1));
  EXPECT_EQ(EffectRecord(r)->in_use, 0);
  // The return index starts at 0, so the first release goes to slot 0 whichever record it is: with
  // the tail of three unlinked, slot 0 holds record 2.
  EXPECT_EQ(Manager().free_slot(0), r);
  EXPECT_EQ(Manager().return_index(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Positions, EffectUnlinkTest,
                         ::testing::Values(UnlinkCase{"Only", 1, 0}, UnlinkCase{"Head", 3, 0},
                                           UnlinkCase{"Middle", 3, 1}, UnlinkCase{"Tail", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectManagerTest, TheReturnIndexWrapsAtThePoolsEnd) {
  const uint32_t r = Spawn();
  // Setting the index by hand saves 1,023 releases. Slot 1,023 is the last, so the index goes on
  // to 0 and not to 1,024.
  Manager().return_index() = 1023;
  Unlink(r);
  EXPECT_EQ(Manager().free_slot(1023), r);
  EXPECT_EQ(Manager().return_index(), 0u);
}

struct HitEntryCase {
  const char* name;
  bool entry;
  uint32_t queued;  // entries already in the release queue
  bool queues;
};

class EffectHitEntryTest : public EffectManagerTest, public ::testing::WithParamInterface<HitEntryCase> {};

TEST_P(EffectHitEntryTest, ReleasesTheRecordsHitEntry) {
  const HitEntryCase& row = GetParam();
  const EffectRecord r(Spawn());
  const uint32_t entry = row.entry ? NewHitEntry() : 0;
  r.sprite_entry() = entry;
  SetWord(sym::HitRemovalCount, row.queued);
  // The marker lies where the next entry would go. It survives if there is no entry or the queue
  // is full, and is overwritten otherwise.
  SetWord(sym::HitRemovalQueue, 0xAAAA, row.queued);

  Unlink(r.address());
  EXPECT_EQ(r.sprite_entry(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), row.queued + (row.queues ? 1 : 0));
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, row.queued), row.queues ? entry : 0xAAAAu);
  // Queued or not, the entry takes no more hits.
  if (row.entry) {
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  }
}

// The queue has room for 3,000. With 2,999 inside, the entry goes to index 2,999 and the count
// becomes 3,000; with 3,000 inside, nothing is written past the end, but the entry is still
// disabled.
INSTANTIATE_TEST_SUITE_P(Entries, EffectHitEntryTest,
                         ::testing::Values(HitEntryCase{"None", false, 4, false}, HitEntryCase{"Queued", true, 4, true},
                                           HitEntryCase{"LastPlaceInTheQueue", true, 2999, true},
                                           HitEntryCase{"QueueFull", true, 3000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectManagerTest, ReleaseAllGivesEveryRecordBackInListOrder) {
  // A braced list is evaluated from left to right, so the vector holds the records in spawn order,
  // which is also the list's order.
  const std::vector<uint32_t> records = {Spawn(), Spawn(), Spawn()};
  UseModuleRoutine(sym::UnlinkEffectRecord);
  Call(sym::ReleaseAllEffects);
  // The release goes through the unlink routine once per record, so what is done there, such as
  // the release of a hit entry, is done here as well.
  EXPECT_EQ(CallsOf(sym::UnlinkEffectRecord).size(), 3u);
  EXPECT_EQ(Manager().count(), 0);
  EXPECT_EQ(Manager()->head, 0u);
  EXPECT_EQ(Manager()->tail, 0u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(Manager().free_slot(k), records[k]);
  EXPECT_EQ(Manager().return_index(), 3u);
}

TEST_F(EffectManagerTest, ReleaseAllWithAnEmptyListOrNoManagerDoesNothing) {
  UseModuleRoutine(sym::UnlinkEffectRecord);
  // The empty list is tried first, with the manager in place. The second call has a live record
  // but no manager, so it returns before it reaches the list and the count stays at 1.
  Call(sym::ReleaseAllEffects);
  Spawn();
  SetWord(sym::EffectManagerPtr, 0);
  Call(sym::ReleaseAllEffects);
  EXPECT_TRUE(CallsOf(sym::UnlinkEffectRecord).empty());
  EXPECT_EQ(Manager().count(), 1);
}

// ---- The limit and the count
// --------------------------------------------------------

TEST_F(EffectManagerTest, ResetLimitRestoresTheLimitAndClearsTheShiftTable) {
  Spawn();
  // With one record live, a limit of 1 refuses the next spawn. The limit routine lifts that
  // without freeing anything, so the spawn after it brings the count to 2.
  Manager().limit() = 1;
  for (uint32_t k = 0; k < 8; ++k) Manager().item_shift(k) = 5;
  EXPECT_EQ(Spawn(), 0u);
  Call(sym::ResetEffectLimit);
  EXPECT_EQ(Manager().limit(), 1024);
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(Manager().item_shift(k), 0) << k;
  EXPECT_NE(Spawn(), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetEffectCount), 2u);
}

TEST_F(EffectManagerTest, WithoutAManagerTheLimitAndCountRoutinesTouchNothing) {
  Spawn();
  Manager().limit() = 1;
  Manager().item_shift(0) = 5;
  // The block keeps its contents and only the pointer goes. The limit of 1 and the shift of 5 have
  // to survive, and the count reads 0 although one record is live.
  SetWord(sym::EffectManagerPtr, 0);
  Call(sym::ResetEffectLimit);
  EXPECT_EQ(Manager().limit(), 1);
  EXPECT_EQ(Manager().item_shift(0), 5);
  EXPECT_EQ(Call<uint32_t>(sym::GetEffectCount), 0u);
}

// ---- Every library
// ------------------------------------------------------------------

// The manager block and record of each library, as offsets from the block
// and the record.
struct EffectLibraryRow {
  const BuildDescriptor* build;
  uint32_t record_size, records;
  // Offsets in the block. The count follows the records: 12 + 180 * 1,024 = 184,332. The limit
  // lies 4 bytes past it and the free table 12. With 4 bytes for each of 1,024 slots, that table
  // ends at 188,440, where the first row's shift table begins.
  uint32_t count, item_shift_table, item_target_table, collect_guard;
  int32_t guard_after_reset;
  bool spawns_at_end;  // the spawn ignores the players' end signals
  // Record fields a spawn writes (0: not built in the library).
  uint32_t layer, routine, game_block, player;
  // The block's further words that the reset clears (the pop-up count, or
  // the words around the item tables).
  std::vector<uint32_t> cleared;
};

const std::vector<EffectLibraryRow>& EffectLibraryRows() {
  static const std::vector<EffectLibraryRow> rows = {
      {&kSelaRuzareraBuild, 180, 1024, 184332, 188440, 188476, 188516, 0, false, 100, 168, 156, 160, {188472}},
      {&kSelaNormalBuild, 192, 1000, 192012, 196028, 196068, 196108, 0, true, 100, 180, 160, 164, {196024, 196060, 196064}},
      {&kTamoRuzareraBuild, 180, 1024, 184332, 188440, 188476, 188516, 0, false, 100, 168, 156, 160, {188472}},
      {&kTamoNormalBuild, 180, 1024, 184332, 188440, 188476, 188516, 0, false, 100, 168, 156, 160, {188472}},
      {&kAmbrelRuzareraBuild, 188, 1024, 192524, 196632, 196668, 196708, 0, false, 100, 176, 160, 164, {196664}},
      {&kAmbrelNormalBuild, 188, 1024, 192524, 196632, 196668, 196708, 0, false, 100, 176, 160, 164, {196664}},
      {&kVostikRuzareraBuild, 176, 1024, 180236, 184344, 184376, 184416, 1, false, 96, 164, 152, 156, {}},
      {&kVostikNormalBuild, 176, 1024, 180236, 184344, 184376, 184416, 1, false, 96, 164, 152, 156, {}},
  };
  return rows;
}

class EffectBuildTest : public EffectManagerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  EffectBuildTest() : EffectManagerTest(*GetParam()) {}
  const EffectLibraryRow& Row() { return LibraryRow(EffectLibraryRows(), GetParam()); }
  // Reads by a plain offset from the table, so the block's accessors are checked against numbers
  // that don't come from them.
  uint32_t BlockWord(uint32_t offset) { return Peek<uint32_t>(Manager().address() + offset); }
};

TEST_P(EffectBuildTest, ResetLaysOutTheLibrarysBlock) {
  const EffectLibraryRow& row = Row();
  const uint32_t block = Manager().address();
  // The constructor has already reset the pool, so these words may be 0 by now; filling them makes
  // the second reset show that it clears them.
  for (const uint32_t offset : row.cleared) Poke<uint32_t>(block + offset, 0xDEAD);
  Poke<uint32_t>(block + row.collect_guard, 0xDEAD);
  Call(sym::ResetEffectPool, stage_);
  for (const uint32_t offset : row.cleared) EXPECT_EQ(BlockWord(offset), 0u) << offset;
  EXPECT_EQ(WordAt(sym::EffectManagerPtr), block);
  EXPECT_EQ(BlockWord(row.count + 4), row.records);  // the limit
  const uint32_t free_table = row.count + 12;
  EXPECT_EQ(BlockWord(free_table), block + 12);
  // With 192-byte records and 1,000 of them, the last slot holds the block's address plus 12 + 192
  // * 999 = 191,820.
  EXPECT_EQ(BlockWord(free_table + 4 * (row.records - 1)), block + 12 + row.record_size * (row.records - 1));
  EXPECT_EQ(static_cast<int32_t>(BlockWord(row.collect_guard)), row.guard_after_reset);
  EXPECT_EQ(Manager().collect_guard().get(), row.guard_after_reset);
  Manager().item_shift(1) = 0x55;
  Manager().item_target(1).y = 0x66;
  EXPECT_EQ(BlockWord(row.item_shift_table + 4), 0x55u);
  EXPECT_EQ(BlockWord(row.item_target_table + 28), 0x66u);

  // The limit routine restores the library's count of records.
  Poke<uint32_t>(block + row.count + 4, 1);
  Call(sym::ResetEffectLimit);
  EXPECT_EQ(BlockWord(row.count + 4), row.records);
}

TEST_P(EffectBuildTest, SpawnsIntoTheLibrarysRecordsOrRegistersNothing) {
  const EffectLibraryRow& row = Row();
  ASSERT_NE(ThisImage().RoutineOf(sym::SpawnEffect), nullptr);
  ASSERT_NE(ThisImage().RoutineOf(sym::UnlinkEffectRecord), nullptr);
  const uint32_t player = Player(0).address();
  const uint32_t first = Spawn(10 * kU, 20 * kU, 3, player, 125);
  const uint32_t second = Spawn();
  EXPECT_EQ(first, Manager().address() + 12);
  EXPECT_EQ(second, first + row.record_size);
  EXPECT_EQ(Peek<uint32_t>(first + row.layer), 125u);
  EXPECT_EQ(Peek<uint32_t>(first + row.routine), kind_routines_[3]);
  EXPECT_EQ(Peek<uint32_t>(first + row.game_block), stage_);
  EXPECT_EQ(Peek<uint32_t>(first + row.player), player);
  EXPECT_EQ(static_cast<int32_t>(BlockWord(row.count)), 2);
  // The other records keep their places in the ring when one comes back.
  Unlink(first);
  EXPECT_EQ(BlockWord(row.count + 12), first);
  EXPECT_EQ(static_cast<int32_t>(BlockWord(row.count)), 1);
}

TEST_P(EffectBuildTest, ASpawnTestsTheLibrarysPlayerWords) {
  // The word +12 of each player, wherever the library's game block keeps the
  // players.
  const bool refuses = !Row().spawns_at_end;
  EXPECT_NE(Spawn(), 0u);
  Poke<uint32_t>(stage_ + GetParam()->player_block_b + 12, 1);
  EXPECT_EQ(Spawn() == 0, refuses);
  // This signal is cleared before the other is set, so a refusal of the last spawn can come from
  // the other player alone.
  Poke<uint32_t>(stage_ + GetParam()->player_block_b + 12, 0);
  Poke<uint32_t>(stage_ + GetParam()->player_block_a + 12, 1);
  EXPECT_EQ(Spawn() == 0, refuses);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, EffectBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
