// The high-score tables of the eleven-digit libraries. As a player leaves
// play its digits go into the five places of its course and ship; a score
// equal to one already listed goes in above it. The best score of the game
// is kept as a 64-bit number beside the tables.

#include <cstring>

#include "generated/module/objects/game_block.h"
#include "generated/module/score/score_digits.h"

namespace orvane::module {
namespace {
namespace decimal_high_scores {

uint32_t GameBlockOf(uint32_t record) {
  return gp<be<uint32_t>>(record + Build().decimal_score.game_block)->get();
}
uint32_t DigitsOf(uint32_t record) { return record + Build().decimal_score.digits; }
uint32_t TableOf(uint32_t block, uint32_t table) {
  return block + Build().decimal_high_scores.tables + kDecimalHighScoreTableBytes * table;
}

}  // namespace decimal_high_scores
}  // namespace

void FillDecimalHighScoreEntry(GuestContext& c, uint32_t entry, uint32_t record) {
  (void)c;
  using namespace decimal_high_scores;
  const gp<SlotPlayerRecord> r(record);
  const GameBlock b(GameBlockOf(record));
  const gp<DecimalHighScoreEntry> e(entry);
  std::memcpy(e->score, gp<uint8_t>(DigitsOf(record)).get(), kScoreDigits);
  e->player = r->player_index;
  e->ship[0] = r->slot_choice;
  e->ship[1] = e->ship[2] = e->ship[3] = 0;
  e->segment_number = static_cast<uint32_t>(b->stage_segment.get());
  e->segment_pair_b = static_cast<uint32_t>(b->segment_pair[1].get());
  e->segment_word = static_cast<uint32_t>(b->segment_word_104.get());
  e->setup_byte[0] = r->choice_copy;
  e->setup_byte[1] = e->setup_byte[2] = e->setup_byte[3] = 0;
  e->continues = gp<be<uint32_t>>(record + Build().decimal_high_scores.record_word)->get();
  for (uint8_t& byte : e->name) byte = static_cast<uint8_t>(~static_cast<uint8_t>(r->player_index));
}

// The course word and the ship byte come from the records: a table index
// past the game block's tables would write over the player records behind
// them, so such a score goes into no table (the best score still counts).
void InsertDecimalHighScore(GuestContext& c, uint32_t record, uint32_t unused) {
  (void)unused;
  using namespace decimal_high_scores;
  if (QuietPlayWord(c).get() != 0) return;  // a recorded demo plays
  const DecimalHighScoreLayout& layout = Build().decimal_high_scores;
  const gp<SlotPlayerRecord> r(record);
  const uint32_t block = GameBlockOf(record);
  const uint32_t digits = DigitsOf(record);
  uint64_t value = 0;
  for (uint32_t k = kScoreDigits; k-- > 0;) value = value * 10 + gp<uint8_t>(digits)[k];
  const gp<be<uint64_t>> best(block + layout.best_score);
  if (value > best->get()) {
    *best = value;
    *gp<be<int32_t>>(block + layout.best_player) = r->player_index;
  }
  const uint32_t table = GameBlock(block)->mode.get() + 3u * r->slot_choice;
  if (table >= layout.table_count) return;
  const uint32_t first = TableOf(block, table);
  constexpr uint32_t kEntry = sizeof(DecimalHighScoreEntry);
  for (uint32_t place = 0; place < kDecimalHighScorePlaces; ++place) {
    if (CompareScoreDigits(c, digits, first + kEntry * place) < 0) continue;
    for (uint32_t j = kDecimalHighScorePlaces - 1; j > place; --j) {
      std::memcpy(gp<uint8_t>(first + kEntry * j).get(), gp<uint8_t>(first + kEntry * (j - 1)).get(), kEntry);
    }
    FillDecimalHighScoreEntry(c, first + kEntry * place, record);
    return;
  }
}

}  // namespace orvane::module
