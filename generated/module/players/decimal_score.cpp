// The decimal score: in the libraries that keep a player's score as eleven
// digit bytes (the units first), an award adds its points digit by digit
// and the score never passes the module's cap, also when the sum runs past
// eleven digits. The award raises no one-shot event.

#include <algorithm>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/player_score.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

uint32_t AddDecimalScore(GuestContext& c, uint32_t record, uint32_t points) {
  const DecimalScoreLayout& layout = Build().decimal_score;
  const PlayerBlock player(record);
  const GameBlock block(gp<be<uint32_t>>(record + layout.game_block)->get());
  // The player's scoring permission is its job in the event table.
  const uint32_t job = block->player_jobs[player->number == 0 ? 0 : 1];
  if (c.Call<uint32_t>(sym::EventTableLookup, job) == 0) return 0;
  // A locked score refuses the points and answers 0, as a player without
  // the entry does; the third character's callers read no result either way.
  if (gp<be<uint32_t>>(record + layout.lock)->get() != 0) return 0;
  const uint32_t digits = record + layout.digits;
  xrt::kit::StackFrame frame(c.ctx, c.base, 16);
  const gp<uint8_t> before = frame.Alloc<uint8_t>(16);
  std::fill_n(before.get(), 16, uint8_t{0});
  std::copy_n(gp<uint8_t>(digits).get(), kScoreDigits, before.get());
  c.Call(sym::AddScoreDigits, digits, points);
  // The digit addition drops a carry out of the top digit: a sum past
  // eleven digits would come out below the old score and start the player
  // again from almost nothing. Such a sum has passed the cap, so it stops
  // there like any other.
  const bool wrapped = static_cast<int32_t>(c.Call<uint32_t>(sym::CompareScoreDigits, digits, before.address())) < 0;
  const uint32_t cap = c.Address(sym::DecimalScoreCap);
  if (wrapped || static_cast<int32_t>(c.Call<uint32_t>(sym::CompareScoreDigits, digits, cap)) >= 0) {
    std::copy_n(gp<uint8_t>(cap).get(), kScoreDigits, gp<uint8_t>(digits).get());
  }
  return 1;
}

}  // namespace orvane::module
