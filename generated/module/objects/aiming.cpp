// Aiming at a player: the angle toward the object's target player, the
// target player's position and the position of the nearer player.
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace {

// Aiming with no player in play.
constexpr uint32_t kNoTargetAngle = 256;

struct Position {
  int32_t x, y;
};

Position PlayerPosition(PlayerBlock player) { return {player.x(), player.y()}; }

Position SubEntryPosition(PlayerBlock player, uint32_t entry) {
  return {player.sub_entry_x(entry), player.sub_entry_y(entry)};
}

// The angle from (x, y) toward the object's target player, at the position
// `TargetAt` finds for its block; 256 with no player in play.
template <Position (*TargetAt)(GuestContext& c, PlayerBlock player)>
uint32_t AimAt(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  FindTargetPlayer(c, object);
  if (object->players_in_play.get() == 0) return kNoTargetAngle;
  const Position target = TargetAt(c, PlayerBlock(object->target_player));
  return AngleStep(c, target.x, target.y, x, y) & 0xFFFF;
}

// The target player's position: in its block, or, where the library keeps
// it in the sub-entries, in the sub-entry named by the player block of the
// game block that `AimSubEntryPlayer` selects (0: player 0's, else player
// 1's), not the target's own current sub-entry, which only the position
// getter below reads.
Position BlockPosition(GuestContext&, PlayerBlock player) { return PlayerPosition(player); }
Position SelectedSubEntryPosition(GuestContext& c, PlayerBlock player) {
  const PlayerBlock selected = GameBlock::Current(c).player(Word(c, sym::AimSubEntryPlayer) == 0 ? 0 : 1);
  return SubEntryPosition(player, selected->aim_sub_entry & 1);
}

uint32_t AimAtTargetPlayer(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return RunVersion<AimAt<BlockPosition>, AimAt<SelectedSubEntryPosition>>(Build().target_position, c,
                                                                            object, x, y);
}

// The target player's position into (px, py), 1; 0 with no player in play.
template <Position (*TargetAt)(PlayerBlock player)>
uint32_t GetTargetPosition(GuestContext& c, gp<ObjectRecord> object, gp<be<int32_t>> px,
                           gp<be<int32_t>> py) {
  FindTargetPlayer(c, object);
  if (object->players_in_play.get() == 0) return 0;
  const Position target = TargetAt(PlayerBlock(object->target_player));
  *px = target.x;
  *py = target.y;
  return 1;
}

// In the block, or in its current sub-entry.
Position CurrentSubEntryPosition(PlayerBlock player) {
  return SubEntryPosition(player, player->current_sub_entry);
}

uint32_t GetTargetPlayerPosition(GuestContext& c, gp<ObjectRecord> object, gp<be<int32_t>> px,
                                 gp<be<int32_t>> py) {
  return RunVersion<GetTargetPosition<PlayerPosition>, GetTargetPosition<CurrentSubEntryPosition>>(
      Build().target_position, c, object, px, py);
}

uint32_t GetNearestPlayerPosition(GuestContext& c, gp<ObjectRecord> object, uint32_t point,
                                  gp<be<int32_t>> px, gp<be<int32_t>> py) {
  Word(c, sym::PlayerBlockByNumber, 0) = 0;
  Word(c, sym::PlayerBlockByNumber, 1) = 0;
  c.Call(sym::RunCallbackSlotD, GameBlock::Current(c).address(),
         c.Address(sym::RegisterPlayerBlock), object);
  const uint32_t first = Word(c, sym::PlayerBlockByNumber, 0);
  const uint32_t second = Word(c, sym::PlayerBlockByNumber, 1);
  if (first == 0 && second == 0) return 0;
  Position chosen;
  if (first == 0 || second == 0) {
    chosen = PlayerPosition(PlayerBlock(first ? first : second));
  } else {
    const int32_t x = *gp<be<int32_t>>(point);
    const int32_t y = *gp<be<int32_t>>(point + 4);
    const Position a = PlayerPosition(PlayerBlock(first));
    const Position b = PlayerPosition(PlayerBlock(second));
    // A tie goes to player 0.
    chosen = ApproxDistance(c, x, y, b.x, b.y) < ApproxDistance(c, x, y, a.x, a.y) ? b : a;
  }
  *px = chosen.x;
  *py = chosen.y;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AimAtTargetPlayer, AimAtTargetPlayer);
XRT_GUEST_ROUTINE(sym::GetTargetPlayerPosition, GetTargetPlayerPosition);
XRT_GUEST_ROUTINE(sym::GetNearestPlayerPosition, GetNearestPlayerPosition);

}  // namespace orvane::module
