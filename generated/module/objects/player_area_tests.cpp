// Whether a point is far enough from both players, and whether it lies in
// the stage's active area.
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Entry `index` of a table of s32 values with `stride` bytes an entry.
int32_t StageValue(const GuestContext& c, DataSymbol table, uint32_t stage, uint32_t stride,
                   uint32_t offset = 0) {
  return gp<be<int32_t>>(c.Address(table) + stride * stage + offset)->get();
}

// The distance to a player's position: the one in its block, or, where the
// library keeps its positions in the record's slots, that of its current
// slot (whatever the other slot or the block's own words hold).
int32_t DistanceToBlock(GuestContext& c, PlayerBlock player, int32_t x, int32_t y) {
  return ApproxDistance(c, x, y, player.x(), player.y());
}
int32_t DistanceToCurrentSlot(GuestContext& c, PlayerBlock player, int32_t x, int32_t y) {
  const uint32_t slot = player->current_sub_entry;
  return ApproxDistance(c, x, y, player.sub_entry_x(slot), player.sub_entry_y(slot));
}

// Both players are measured, in play or not.
int32_t DistanceToPlayer(GuestContext& c, PlayerBlock player, int32_t x, int32_t y) {
  return RunVersion<DistanceToBlock, DistanceToCurrentSlot>(Build().target_position, c, player, x, y);
}

uint32_t IsAwayFromPlayersBy(GuestContext& c, int32_t x, int32_t y, int32_t limit) {
  const GameBlock block = GameBlock::Current(c);
  if (DistanceToPlayer(c, block.player(0), x, y) <= limit) return 0;
  return DistanceToPlayer(c, block.player(1), x, y) > limit ? 1 : 0;
}

uint32_t IsAwayFromPlayers(GuestContext& c, int32_t x, int32_t y) {
  const GameBlock block = GameBlock::Current(c);
  const uint32_t stage = static_cast<uint32_t>(block->stage.get());
  int32_t limit = StageValue(c, sym::StageDistanceTable, stage, 4);
  const uint32_t mode = block->mode;
  if (mode == 1) limit = SubWrap(limit, 8 * kUnit);
  if (mode == 2) limit = SubWrap(limit, 16 * kUnit);
  return IsAwayFromPlayersBy(c, x, y, limit);
}

uint32_t IsInActiveArea(GuestContext& c, int32_t x, int32_t y) {
  const GameBlock block = GameBlock::Current(c);
  const uint32_t mode = block->mode;
  if (mode >= 3) return 1;
  const uint32_t stage = static_cast<uint32_t>(block->stage.get());
  const int32_t upper = StageValue(c, sym::StageAreaTable, stage, 8);
  const int32_t lower = StageValue(c, sym::StageAreaTable, stage, 8, 4);
  const int32_t margin = StageValue(c, sym::StageMarginTable, stage, 4);
  // Per mode: the moves of the upper and lower y bounds and the widening of
  // the x band.
  struct Bounds {
    int32_t upper, lower, widen;
  };
  static constexpr Bounds kBounds[3] = {
      {0, 0, 0}, {32 * kUnit, 32 * kUnit, 8 * kUnit}, {16 * kUnit, 24 * kUnit, 8 * kUnit}};
  const Bounds& b = kBounds[mode];
  if (y > AddWrap(upper, b.upper)) return 0;
  if (y < AddWrap(lower, b.lower)) return 0;
  if (x < SubWrap(margin, b.widen)) return 0;
  return x <= SubWrap(AddWrap(kFieldWidth, b.widen), margin) ? 1 : 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::IsAwayFromPlayersBy, IsAwayFromPlayersBy);
XRT_GUEST_ROUTINE(sym::IsAwayFromPlayers, IsAwayFromPlayers);
XRT_GUEST_ROUTINE(sym::IsInActiveArea, IsInActiveArea);

}  // namespace orvane::module
