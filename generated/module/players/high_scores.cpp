// The high-score tables. As a player leaves play its score goes into the
// five places of its course and ship, carrying the player's marker as its
// name until the name entry screen stores the typed initials; the screens
// find the player's place and read its fields through the small readers.

#include "generated/module/players/high_scores.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/high_score_entry.h"
#include "generated/module/players/second_layout_side_routines.h"
#include "generated/module/score/score_digits.h"

namespace orvane::module {
namespace high_scores {

constexpr uint32_t kNameLength = 3;

GameBlock OwnerOf(const PlayerBlock& r) { return GameBlock(r.game_block()); }

uint32_t GetHighScoreTableIndex(GuestContext& c, uint32_t record) {
  (void)c;
  const PlayerBlock r(record);
  return OwnerOf(r)->mode.get() + 3u * r->kind;
}

uint32_t GetHighScoreEntry(GuestContext& c, uint32_t block, uint32_t table, uint32_t place) {
  (void)c;
  return GameBlock(block).high_score_entry(table, place);
}

// The course word and the ship byte come from the records: a table index
// past the six tables has no entries.
bool HasTable(uint32_t table) { return table < GameBlock::kHighScoreTableCount; }

gp<HighScoreEntry> EntryOf(const GameBlock& b, uint32_t table, uint32_t place) {
  return gp<HighScoreEntry>(b.high_score_entry(table, place));
}

void FillHighScoreEntry(GuestContext& c, uint32_t entry, uint32_t record) {
  // The eleven-digit libraries keep their own tables of 44-byte entries.
  if (Build().score_digits == ScoreDigitsVersion::kDecimal) return FillDecimalHighScoreEntry(c, entry, record);
  const PlayerBlock r(record);
  const GameBlock b = OwnerOf(r);
  const gp<HighScoreEntry> e(entry);
  e->score = r.score().get();
  e->player = r->number;
  e->ship = r->kind;
  e->segment_number = b->stage_segment.get();
  e->segment_pair_b = static_cast<int32_t>(b->segment_pair[1].get());
  e->segment_word = b->segment_word_104.get();
  e->setup_byte = r->ranking_byte;
  e->continues = r.continues().get();
  for (uint8_t& byte : e->name) byte = static_cast<uint8_t>(255 - r->number);
}

// A score goes in above the first place it beats; an equal score stays
// below the one already there.
void RecordHighScore(GuestContext& c, uint32_t record) {
  if (Build().score_digits == ScoreDigitsVersion::kDecimal) return InsertDecimalHighScore(c, record, 0);
  const PlayerBlock r(record);
  const GameBlock b = OwnerOf(r);
  if (b.sound_hold().get()) return;  // a recorded demo plays
  const uint32_t score = r.score().get();
  if (score > b.best_score().get()) {
    b.best_score() = score;
    b.best_score_player() = r->number;
  }
  const uint32_t table = GetHighScoreTableIndex(c, record);
  if (!HasTable(table)) return;
  uint32_t place = 0;
  while (place < GameBlock::kHighScorePlaces && score <= EntryOf(b, table, place)->score.get()) ++place;
  if (place == GameBlock::kHighScorePlaces) return;
  for (uint32_t j = GameBlock::kHighScorePlaces - 1; j > place; --j) {
    c.Call(sym::memcpy, b.high_score_entry(table, j), b.high_score_entry(table, j - 1),
           static_cast<uint32_t>(sizeof(HighScoreEntry)));
  }
  FillHighScoreEntry(c, b.high_score_entry(table, place), record);
}

void SetPlayerName(GuestContext& c, uint32_t block, uint32_t player, uint32_t name) {
  (void)c;
  const gp<uint8_t> to(GameBlock(block).entered_name(player));
  const gp<uint8_t> from(name);
  for (uint32_t i = 0; i < kNameLength; ++i) to[i] = from[i];
  to[kNameLength] = 0;
}

// Every entry of the player's table that still carries its marker takes
// the name.
void EnterHighScoreName(GuestContext& c, uint32_t record, uint32_t name) {
  const PlayerBlock r(record);
  const GameBlock b = OwnerOf(r);
  const uint8_t marker = UnnamedMarker(r->number);
  SetPlayerName(c, b.address(), static_cast<uint32_t>(r->number), name);
  const uint32_t table = GetHighScoreTableIndex(c, record);
  if (!HasTable(table)) return;
  const gp<uint8_t> from(name);
  for (uint32_t place = 0; place < GameBlock::kHighScorePlaces; ++place) {
    const gp<HighScoreEntry> e = EntryOf(b, table, place);
    if (e->name[0] != marker) continue;
    for (uint32_t i = 0; i < sizeof(e->name); ++i) e->name[i] = from[i];
  }
}

uint32_t GetHighScoreRank(GuestContext& c, uint32_t record) {
  const PlayerBlock r(record);
  const GameBlock b = OwnerOf(r);
  const uint32_t table = GetHighScoreTableIndex(c, record);
  if (!HasTable(table)) return 0;
  const uint8_t marker = UnnamedMarker(r->number);
  for (uint32_t place = 0; place < GameBlock::kHighScorePlaces; ++place) {
    if (EntryOf(b, table, place)->name[0] != marker) continue;
    const auto rank = static_cast<int32_t>(place + 1);
    if (r.high_score_rank().get() != rank) r.high_score_rank() = rank;
    return static_cast<uint32_t>(rank);
  }
  return 0;
}

// A word of the player's unnamed entry, or 0 when it has none.
template <auto Field>
uint32_t RankedEntryWord(GuestContext& c, uint32_t record) {
  const uint32_t rank = GetHighScoreRank(c, record);
  if (rank == 0) return 0;
  const PlayerBlock r(record);
  const HighScoreEntry& e = *EntryOf(OwnerOf(r), GetHighScoreTableIndex(c, record), rank - 1);
  return static_cast<uint32_t>((e.*Field).get());
}

uint32_t GetRankedEntryScore(GuestContext& c, uint32_t record) {
  return RankedEntryWord<&HighScoreEntry::score>(c, record);
}
uint32_t GetRankedEntryWord12(GuestContext& c, uint32_t record) {
  return RankedEntryWord<&HighScoreEntry::segment_number>(c, record);
}
uint32_t GetRankedEntryWord16(GuestContext& c, uint32_t record) {
  return RankedEntryWord<&HighScoreEntry::segment_pair_b>(c, record);
}
uint32_t GetRankedEntryWord20(GuestContext& c, uint32_t record) {
  return RankedEntryWord<&HighScoreEntry::segment_word>(c, record);
}
uint32_t GetRankedEntryWord28(GuestContext& c, uint32_t record) {
  return RankedEntryWord<&HighScoreEntry::continues>(c, record);
}

void SetBestScore(GuestContext& c, uint32_t block, int32_t player, uint64_t score) {
  (void)c;
  const GameBlock b(block);
  b.best_score() = score;
  b.best_score_player() = player;
}

uint64_t GetBestScore(GuestContext& c, uint32_t block) {
  (void)c;
  return GameBlock(block).best_score().get();
}

}  // namespace high_scores

XRT_GUEST_ROUTINE(sym::RecordHighScore, high_scores::RecordHighScore);
XRT_GUEST_ROUTINE(sym::FillHighScoreEntry, high_scores::FillHighScoreEntry);
XRT_GUEST_ROUTINE(sym::SetPlayerName, high_scores::SetPlayerName);
// These read and name the 36-byte entries of the word score's tables. The
// eleven-digit libraries keep 44-byte entries in tables of their own, whose
// marker lies in the entry's last four bytes and whose words +12 to +28 hold
// the player index, the ship, the segment number and the other game block
// words; no form of the name entry, the place finder or these readers on
// those tables is given for them (nor where they keep the typed names and
// the place), so they register none of them. The first character's normal
// module finds its place with FindRankedEntry and reads the place's entry
// with its own reader (slot_player_starts.cpp).
ORVANE_ROUTINE_VERSIONS(sym::EnterHighScoreName, &BuildDescriptor::ranked_readers, &high_scores::EnterHighScoreName,
                        &high_scores::EnterHighScoreName, kNotBuilt, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::GetHighScoreRank, &BuildDescriptor::ranked_readers, &high_scores::GetHighScoreRank,
                        &high_scores::GetHighScoreRank, kNotBuilt, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::GetRankedEntryWord12, &BuildDescriptor::ranked_readers,
                        &high_scores::GetRankedEntryWord12, &high_scores::GetRankedEntryWord12, kNotBuilt, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::GetRankedEntryWord16, &BuildDescriptor::ranked_readers,
                        &high_scores::GetRankedEntryWord16, &high_scores::GetRankedEntryWord16, kNotBuilt, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::GetRankedEntryWord20, &BuildDescriptor::ranked_readers,
                        &high_scores::GetRankedEntryWord20, &high_scores::GetRankedEntryWord20, kNotBuilt, kNotBuilt);
// The second layout's libraries read the word from their own tables.
ORVANE_ROUTINE_VERSIONS(sym::GetRankedEntryWord28, &BuildDescriptor::ranked_readers,
                        &high_scores::GetRankedEntryWord28, &GetHighScoreEntryWord28, kNotBuilt, kNotBuilt);
XRT_GUEST_ROUTINE(sym::GetHighScoreTableIndex, high_scores::GetHighScoreTableIndex);
XRT_GUEST_ROUTINE(sym::SetBestScore, high_scores::SetBestScore);
XRT_GUEST_ROUTINE(sym::GetBestScore, high_scores::GetBestScore);

}  // namespace orvane::module
