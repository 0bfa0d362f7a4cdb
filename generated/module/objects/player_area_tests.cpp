// Whether a point is far enough from both players, and whether it lies in
// the stage's active area.
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

constexpr uint32_t kModeWord = 84;  // in the game block
constexpr uint32_t kStageIndex = 88;
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kFieldWidth = 240 * kUnit;

int32_t Plus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Entry `index` of a table of s32 values with `stride` bytes an entry.
int32_t StageValue(const GuestContext& c, DataSymbol table, uint32_t stage, uint32_t stride,
                   uint32_t offset = 0) {
  return gp<be<int32_t>>(c.Address(table) + stride * stage + offset)->get();
}

int32_t DistanceToPlayer(GuestContext& c, uint32_t block, int32_t x, int32_t y) {
  const uint32_t position = block + Build().player_position;
  return ApproxDistance(c, x, y, gp<be<int32_t>>(position)->get(),
                        gp<be<int32_t>>(position + 4)->get());
}

uint32_t IsAwayFromPlayersBy(GuestContext& c, int32_t x, int32_t y, int32_t limit) {
  const uint32_t block = Word(c, sym::GameBlockPointer);
  if (DistanceToPlayer(c, block + Build().player_block_a, x, y) <= limit) return 0;
  return DistanceToPlayer(c, block + Build().player_block_b, x, y) > limit ? 1 : 0;
}

uint32_t IsAwayFromPlayers(GuestContext& c, int32_t x, int32_t y) {
  const uint32_t block = Word(c, sym::GameBlockPointer);
  const uint32_t stage = *gp<be<uint32_t>>(block + kStageIndex);
  int32_t limit = StageValue(c, sym::StageDistanceTable, stage, 4);
  const uint32_t mode = *gp<be<uint32_t>>(block + kModeWord);
  if (mode == 1) limit = Plus(limit, -8 * kUnit);
  if (mode == 2) limit = Plus(limit, -16 * kUnit);
  return IsAwayFromPlayersBy(c, x, y, limit);
}

uint32_t IsInActiveArea(GuestContext& c, int32_t x, int32_t y) {
  const uint32_t block = Word(c, sym::GameBlockPointer);
  const uint32_t mode = *gp<be<uint32_t>>(block + kModeWord);
  if (mode >= 3) return 1;
  const uint32_t stage = *gp<be<uint32_t>>(block + kStageIndex);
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
  if (y > Plus(upper, b.upper)) return 0;
  if (y < Plus(lower, b.lower)) return 0;
  if (x < Plus(margin, -b.widen)) return 0;
  return x <= Plus(Plus(kFieldWidth, b.widen), -margin) ? 1 : 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::IsAwayFromPlayersBy, IsAwayFromPlayersBy);
XRT_GUEST_ROUTINE(sym::IsAwayFromPlayers, IsAwayFromPlayers);
XRT_GUEST_ROUTINE(sym::IsInActiveArea, IsInActiveArea);

}  // namespace orvane::module
