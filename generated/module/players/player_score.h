#pragma once
// The players' score: points, the extends and the stock they drive. The
// per-frame step of a player record and the tally routines share these.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// The score never passes this cap: 3,999,999,999.
inline constexpr uint32_t kScoreCap = 3999999999u;

// The gauge's segment step h: (4 - segment) as an unsigned word halved,
// 2, 1, 1, 0, 0 for segments 0 to 4 (and huge past them).
inline int32_t GaugeShift(GameBlock block) {
  return static_cast<int32_t>((4u - static_cast<uint32_t>(block->stage.get())) >> 1);
}

// A lowered tally: course 1 keeps it at 1 or more, the others at 0 or more.
inline int32_t FloorTally(GameBlock block, int32_t value) {
  const int32_t floor = block->mode.get() == 1 ? 1 : 0;
  return value <= floor ? floor : value;
}

// A charge of the gauge (0 to 48) and its decay countdown: a full charge
// or, where `charge` is false, only the countdown set anew; a short charge
// adds less and decays sooner.
void ChargePlayerGauge(PlayerBlock player, bool charge, bool short_charge);

// The one-shot event through the channel's enable word, limit and holds.
void RaisePlayerEvent(GuestContext& c, uint32_t event);
// 1 when the player's job is alive and the player is not out of play.
uint32_t PlayerCanScore(GuestContext& c, uint32_t record);
uint32_t IsPlayerActive(GuestContext& c, PlayerBlock record);
uint32_t AddScore(GuestContext& c, PlayerBlock record, uint32_t points);
// The award to a record that keeps its score as eleven decimal digits (the
// libraries whose descriptor names AddScoreVersion::kDecimalDigits):
// AddScore runs it there.
uint32_t AddDecimalScore(GuestContext& c, uint32_t record, uint32_t points);
// The fourth character's kill award with its pickup bonus, which ignores
// the stage (pickup_player_routines.cpp); its libraries run it at
// AwardKillScoreWithBonus.
uint32_t AwardKillScoreBonus(GuestContext& c, uint32_t object, uint32_t kill, uint32_t points);
// The fourth character's respawn at column `x`, which keeps three quarters
// of the pickup value and half the total (pickup_player_routines.cpp); its
// libraries run it at RespawnPlayer.
void ResetPlayerEntry(GuestContext& c, uint32_t record, int32_t x);
uint32_t AddLife(PlayerBlock record);
// Passes at most one extend threshold: the player's next extend.
void RunExtendCheck(GuestContext& c, PlayerBlock record);

}  // namespace orvane::module
