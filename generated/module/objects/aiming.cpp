// Aiming at a player: the angle toward the object's target player, the
// target player's position and the position of the nearer player.
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace {

// Aiming with no player in play.
constexpr uint32_t kNoTargetAngle = 256;

struct Position {
  int32_t x, y;
};

constexpr uint32_t kSubEntrySize = 312;
constexpr uint32_t kSubEntryNumber = 832;
constexpr uint32_t kSubEntryPosition = 220;

Position PlayerPosition(uint32_t block) {
  const uint32_t at = block + Build().player_position;
  return {gp<be<int32_t>>(at)->get(), gp<be<int32_t>>(at + 4)->get()};
}

Position SubEntryPosition(uint32_t block, uint32_t entry) {
  const uint32_t at = block + kSubEntrySize * entry + kSubEntryPosition;
  return {gp<be<int32_t>>(at)->get(), gp<be<int32_t>>(at + 4)->get()};
}

// Where a library keeps the position the aiming routine reads: in the
// block, or in the sub-entry named by bit 0 of the first word of the game
// block's player block that `AimSubEntryPlayer` selects (0: block A, else
// block B).
Position AimPosition(GuestContext& c, uint32_t block) {
  if (!Build().target_position_in_sub_entry) return PlayerPosition(block);
  const uint32_t selected =
      Word(c, sym::GameBlockPointer) +
      (Word(c, sym::AimSubEntryPlayer) == 0 ? Build().player_block_a : Build().player_block_b);
  return SubEntryPosition(block, gp<be<uint32_t>>(selected)->get() & 1);
}

uint32_t AimAtTargetPlayer(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  FindTargetPlayer(c, object);
  if (object->players_in_play.get() == 0) return kNoTargetAngle;
  const Position target = AimPosition(c, object->target_player);
  return AngleStep(c, target.x, target.y, x, y) & 0xFFFF;
}

// Where a library keeps the position of the player the target position
// routine reads: in the block, or in its current sub-entry.
Position TargetPosition(uint32_t block) {
  if (!Build().target_position_in_sub_entry) return PlayerPosition(block);
  return SubEntryPosition(block, gp<be<uint32_t>>(block + kSubEntryNumber)->get());
}

uint32_t GetTargetPlayerPosition(GuestContext& c, gp<ObjectRecord> object, gp<be<int32_t>> px,
                                 gp<be<int32_t>> py) {
  FindTargetPlayer(c, object);
  if (object->players_in_play.get() == 0) return 0;
  const Position target = TargetPosition(object->target_player);
  *px = target.x;
  *py = target.y;
  return 1;
}

uint32_t GetNearestPlayerPosition(GuestContext& c, gp<ObjectRecord> object, uint32_t point,
                                  gp<be<int32_t>> px, gp<be<int32_t>> py) {
  Word(c, sym::PlayerBlockByNumber, 0) = 0;
  Word(c, sym::PlayerBlockByNumber, 1) = 0;
  c.Call(sym::RunCallbackSlotD, Word(c, sym::GameBlockPointer).get(),
         c.Address(sym::RegisterPlayerBlock), object);
  const uint32_t first = Word(c, sym::PlayerBlockByNumber, 0);
  const uint32_t second = Word(c, sym::PlayerBlockByNumber, 1);
  if (first == 0 && second == 0) return 0;
  Position chosen;
  if (first == 0 || second == 0) {
    chosen = PlayerPosition(first ? first : second);
  } else {
    const int32_t x = *gp<be<int32_t>>(point);
    const int32_t y = *gp<be<int32_t>>(point + 4);
    const Position a = PlayerPosition(first);
    const Position b = PlayerPosition(second);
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
