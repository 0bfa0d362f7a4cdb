// The first character's normal module's player starts and small player
// routines: a started side queues both player units and takes its own slot
// as the current one, the placement puts each newly started record (its
// current slot and its start words) at its start position and lays out both
// slots' trails in a one-player game; the block's accessors for the starting
// side, the flag pairs, the mode constants and the live high-score entries;
// and the use of one unit of the current slot's stock.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/flow/slot_flow.h"
#include "generated/module/flow/slot_game_block.h"
#include "generated/module/players/high_scores.h"
#include "generated/module/players/player_unit_start.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_player_starts {

// The priorities of the two player units' entries, by unit.
constexpr uint32_t kUnitPriorities[2] = {40, 39};
// Start positions (16.16): two players at 60 and 180, one player at 120,
// all at height 50; a lone player's trails lie at 60 and 180.
constexpr int32_t kLeftX = 0x3C0000;
constexpr int32_t kRightX = 0xB40000;
constexpr int32_t kCentreX = 0x780000;
constexpr int32_t kStartY = 0x320000;
// A used stock blocks the next for 64 frames and holds the flow's
// countdown full.
constexpr uint32_t kStockBlockFrames = 64;
constexpr int32_t kCountdownHeld = 0x7FFFFFFF;

void PlaceSlot(SlotPlayerRecord& record, int32_t x) {
  PlayerSlotRecord& slot = record.current();
  slot.x = x;
  slot.y = kStartY;
  record.start_x() = x;
  record.start_y() = kStartY;
}

void FillTrail(PlayerSlotRecord& slot, int32_t x) {
  for (TrailPoint& point : slot.trail) {
    point.x = x;
    point.y = kStartY;
  }
}

uint32_t FlagPair(const be<uint32_t> (&pair)[2]) {
  if (pair[1].get() != 0) return 2;
  return pair[0].get() != 0 ? 1 : 0;
}

uint32_t ScoreTableEntry(uint32_t block, uint32_t table, uint32_t entry) {
  const uint32_t index = AddWrap(MulWrap(kLiveScorePlaces, table), entry);
  return AddWrap(block + static_cast<uint32_t>(offsetof(SlotGameBlock, score_tables)),
                 MulWrap(static_cast<uint32_t>(sizeof(LiveScoreEntry)), index));
}

// ---- the block's accessors ----

uint32_t GetStartSideRecord(GuestContext& c) {
  const gp<SlotGameBlock> block = SlotBlock(c);
  const uint32_t side = static_cast<uint32_t>(block->starting_side.get());
  return AddWrap(block.address() + static_cast<uint32_t>(offsetof(SlotGameBlock, records)),
                 MulWrap(kSlotPlayerRecordSize, side));
}

uint32_t GetStartSideSlotSelector(GuestContext& c) {
  return gp<SlotPlayerRecord>(GetStartSideRecord(c))->current_slot.get();
}

uint32_t GetPlayerFlagPairA(GuestContext&, uint32_t block) { return FlagPair(gp<SlotGameBlock>(block)->flag_pair_a); }
uint32_t GetPlayerFlagPairB(GuestContext&, uint32_t block) { return FlagPair(gp<SlotGameBlock>(block)->flag_pair_b); }

uint32_t SelectModeConstants(GuestContext&, uint32_t block) {
  const SlotGameBlock& b = *gp<SlotGameBlock>(block);
  switch (b.play_mode.get()) {
    case 0: return b.flag_pair_a[0].get() == 0 && b.flag_pair_a[1].get() == 0 ? 53 : 63;
    case 1: return 55;
    case 2: return 60;
    default: return 10;
  }
}

uint32_t GetScoreTableEntry(GuestContext&, uint32_t block, uint32_t table, uint32_t entry) {
  return ScoreTableEntry(block, table, entry);
}

// The place (1 to 5) of the record's player in its course and ship's live
// table: the first entry that still carries the player's marker (the
// complement of its player index) in its first name byte, or 0. The course
// word and the ship byte come from the records: a table index past the six
// tables has no entries, and gives 0 rather than an entry behind them.
uint32_t FindRankedEntry(GuestContext&, uint32_t record_address) {
  const SlotPlayerRecord& record = *gp<SlotPlayerRecord>(record_address);
  const uint32_t block = record.game_block.get();
  const uint32_t table = AddWrap(MulWrap(3u, uint32_t{record.slot_choice}), gp<SlotGameBlock>(block)->play_mode.get());
  if (table >= kLiveScoreTables) return 0;
  const auto marker = static_cast<uint8_t>(~static_cast<uint8_t>(record.player_index));
  for (uint32_t place = 0; place < kLiveScorePlaces; ++place) {
    if (gp<LiveScoreEntry>(ScoreTableEntry(block, table, place))->marks[0] == marker) return place + 1;
  }
  return 0;
}

// The live entry that holds the record's place in its table, or 0.
uint32_t RankedEntryScore(GuestContext& c, uint32_t record_address) {
  const uint32_t place = c.Call<uint32_t>(sym::FindRankedEntry, record_address);
  if (place == 0) return 0;
  const SlotPlayerRecord& record = *gp<SlotPlayerRecord>(record_address);
  const uint32_t block = record.game_block.get();
  const uint32_t table = AddWrap(MulWrap(3u, uint32_t{record.slot_choice}), gp<SlotGameBlock>(block)->play_mode.get());
  return ScoreTableEntry(block, table, place - 1);
}

}  // namespace slot_player_starts
}  // namespace

namespace slot_flow {

uint32_t TakeStartRequest(GuestContext& c, uint32_t block_address, uint32_t side) {
  SlotGameBlock& block = *gp<SlotGameBlock>(block_address);
  // Only sides 0 and 1 have started words.
  if (side > 1) return 0;
  if (block.side_started[side].get() == 0) return 0;
  // Both units are queued whichever side completes its start.
  for (uint32_t unit = 0; unit < 2; ++unit) {
    block.unit_entries[unit] =
        QueuePlayerUnit(c, slot_player_starts::kUnitPriorities[unit], SlotRecordAddress(block_address, unit), unit);
  }
  SlotPlayerRecord& record = block.record(side);
  record.current_slot = side;
  record.choice_copy = record.choice_source;
  block.side_started[side] = 0;
  return SlotRecordAddress(block_address, side);
}

void PlaceStartedPlayers(GuestContext& c) {
  using namespace slot_player_starts;  // NOLINT: the file's own constants
  const uint32_t block_address = SlotBlock(c).address();
  SlotGameBlock& block = *SlotBlock(c);
  const uint32_t started[2] = {TakeStartRequest(c, block_address, 0), TakeStartRequest(c, block_address, 1)};
  block.active_players = 0;
  c.Call(sym::RunCallbackSlotD, block_address, c.Address(sym::CountActivePlayer), block_address);
  const bool two_players = block.active_players.get() == 2;
  for (uint32_t side = 0; side < 2; ++side) {
    if (started[side] == 0) continue;
    c.Call(sym::LoadExtendSetting, started[side]);  // the play mode's extend parameters
    SlotPlayerRecord& record = *gp<SlotPlayerRecord>(started[side]);
    if (two_players) {
      PlaceSlot(record, side == 0 ? kLeftX : kRightX);
    } else {
      PlaceSlot(record, kCentreX);
      // The record's own slot trails from the left, the other from the right.
      FillTrail(record.slot(side), kLeftX);
      FillTrail(record.slot(side ^ 1), kRightX);
    }
  }
}

uint32_t UsePlayerStock(GuestContext& c, uint32_t record_address, uint32_t a, uint32_t b) {
  SlotPlayerRecord& record = *gp<SlotPlayerRecord>(record_address);
  const uint32_t selector = record.current_slot.get();
  PlayerSlotRecord& slot = record.slot(selector);
  if (slot.stock.get() == 0) return 0;
  SlotGameBlock& block = *SlotBlockOf(record);
  if (block.stock_action_block.get() != 0) return 0;
  const uint32_t started = c.Call<uint32_t>(sym::StartPlayerSpecial, record_address, selector, a,
                                            record.x.get(), record.y.get(), b);
  if (started == 0) return 0;
  if (GameBlock(record.game_block.get()).unlimited_stock().get() == 0) slot.stock = SubWrap(slot.stock.get(), 1);
  block.stock_action_block = slot_player_starts::kStockBlockFrames;
  block.frame_countdown = slot_player_starts::kCountdownHeld;
  return 1;
}

}  // namespace slot_flow

// Routines of this module alone: the other libraries register nothing here.
ORVANE_ROUTINE_VERSIONS(sym::GetStartSideRecord, &BuildDescriptor::game_flow, kNotBuilt,
                        &slot_player_starts::GetStartSideRecord);
ORVANE_ROUTINE_VERSIONS(sym::GetStartSideSlotSelector, &BuildDescriptor::game_flow, kNotBuilt,
                        &slot_player_starts::GetStartSideSlotSelector);
ORVANE_ROUTINE_VERSIONS(sym::GetPlayerFlagPairA, &BuildDescriptor::game_flow, kNotBuilt,
                        &slot_player_starts::GetPlayerFlagPairA);
ORVANE_ROUTINE_VERSIONS(sym::GetPlayerFlagPairB, &BuildDescriptor::game_flow, kNotBuilt,
                        &slot_player_starts::GetPlayerFlagPairB);
ORVANE_ROUTINE_VERSIONS(sym::SelectModeConstants, &BuildDescriptor::game_flow, kNotBuilt,
                        &slot_player_starts::SelectModeConstants);
// The live tables' readers: this module's entries are 44 bytes from +392,
// and its ranked reader gives the place's entry, whose first eleven bytes
// are the score's digits, in place of the score word.
ORVANE_ROUTINE_VERSIONS(sym::GetHighScoreEntry, &BuildDescriptor::game_flow, &high_scores::GetHighScoreEntry,
                        &slot_player_starts::GetScoreTableEntry);
// The third character's libraries have no ranked reader (high_scores.cpp).
ORVANE_ROUTINE_VERSIONS(sym::GetRankedEntryScore, &BuildDescriptor::ranked_readers,
                        &high_scores::GetRankedEntryScore, &high_scores::GetRankedEntryScore,
                        &slot_player_starts::RankedEntryScore, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::FindRankedEntry, &BuildDescriptor::ranked_readers, kNotBuilt, kNotBuilt,
                        &slot_player_starts::FindRankedEntry, kNotBuilt);

}  // namespace orvane::module
