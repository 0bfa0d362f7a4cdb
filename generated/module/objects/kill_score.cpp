// Kill score awards: points to a player, and in the chain mode the player's
// chain counter (0 to 48) with its level (1, 3 or 6). The library whose
// award takes the award record and the points alone has no chain.
#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_score.h"

namespace orvane::module {
namespace {

constexpr uint32_t kNoAward = 0x400;
constexpr uint32_t kTenthPoints = 0x20;
constexpr uint32_t kSourceClassWord = 12;
constexpr uint32_t kBonusStages = 4;  // stages below this take the first bonus value
constexpr uint32_t kBonusScale = 100;

struct AwardRecord {
  be<uint32_t> flags;
  uint8_t unused_4[4];
  be<uint32_t> player;  // the PlayerBlock that gets the points
};

// A kill charges the player's chain counter (the gauge): fully for an
// enemy, short for anything else, and only its level while kills are held.
void StepChain(uint32_t source, PlayerBlock player) {
  const bool enemy = gp<be<uint32_t>>(source + kSourceClassWord)->get() != 0;
  ChargePlayerGauge(player, player->chain_hold.get() == 0, !enemy);
}

uint32_t AwardKillScoreWithChain(GuestContext& c, uint32_t source, gp<AwardRecord> award, uint32_t points) {
  const uint32_t flags = award->flags;
  if (flags & kNoAward) return 0;
  const uint32_t player = award->player;
  // The chain lives in the player block: an award without one has no chain.
  if (IsChainMode(GameBlock::Current(c)->mode) && player != 0) StepChain(source, PlayerBlock(player));
  if (flags & kTenthPoints) points /= 10;
  c.Call<uint32_t>(sym::AddScore, player, points, 0u);
  return 1;
}

// The first character's normal module keeps no chain: its award takes the
// award record and the points alone and adds them with its decimal score.
uint32_t AwardKillScoreOnly(GuestContext& c, gp<AwardRecord> award, uint32_t points) {
  const uint32_t flags = award->flags;
  if (flags & kNoAward) return 0;
  if (flags & kTenthPoints) points /= 10;
  c.Call<uint32_t>(sym::AddScore, award->player.get(), points);
  return 1;
}

// The award the library's kills make: (source, award, points) with the
// chain, or (award, points) where the kill score takes the award alone.
uint32_t AwardKillScoreEntry(GuestContext& c, uint32_t first, uint32_t second, uint32_t third) {
  if (Build().kill_score_from_report) return AwardKillScoreOnly(c, gp<AwardRecord>(first), second);
  return AwardKillScoreWithChain(c, first, gp<AwardRecord>(second), third);
}

// Outside the chain mode the award's player gets a bonus on top: 100 times
// its first bonus value, or its second from stage 4 on.
uint32_t WithBonus(GuestContext& c, gp<AwardRecord> award, uint32_t points) {
  const GameBlock block = GameBlock::Current(c);
  if (block->mode.get() == 1) return points;
  const uint32_t player = award->player;
  if (player == 0) return points;
  const uint32_t late = static_cast<uint32_t>(block->stage.get()) < kBonusStages ? 0 : 1;
  return points + kBonusScale * static_cast<uint32_t>(PlayerBlock(player).bonus(late).get());
}

// The kill award with the bonus, in the library's form: (source, award,
// points), or (award, points) where the kill score takes the award alone.
uint32_t AwardKillScoreWithBonus(GuestContext& c, uint32_t first, uint32_t second, uint32_t third) {
  if (Build().kill_score_from_report) {
    const gp<AwardRecord> award(first);
    return AwardKillScoreOnly(c, award, WithBonus(c, award, second));
  }
  const gp<AwardRecord> award(second);
  return AwardKillScoreWithChain(c, first, award, WithBonus(c, award, third));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AwardKillScore, AwardKillScoreEntry);
// The fourth character's libraries take their bonus from the pickup value
// whatever the stage: they keep the base build's plain score and carry their
// own builds of the routines around it (this one, AddScore, the pickup
// counters and the player entry), which every caller there calls; their
// kill award itself is the base one.
ORVANE_ROUTINE_VERSIONS(sym::AwardKillScoreWithBonus, &BuildDescriptor::pickup_player_routines,
                        &AwardKillScoreWithBonus, &AwardKillScoreBonus);

}  // namespace orvane::module
