// The first character's normal module's distance callback of the score
// items: called once for every eligible player, it keeps the nearest
// player's index in the item. The vertical distance is measured to a point
// 15.0 past the item and counts one fifth; a flagged player counts 1.3
// times as far, or exactly 80.0 for a flagged item.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace item_player_distance {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The item's words the search reads and writes.
struct ItemSearchWords {
  uint8_t item_owned_0[68];
  be<int32_t> x, y;  // +68, +72
  uint8_t item_owned_76[12];
  be<int32_t> best_distance;  // +88: 320.0 before the search
  uint8_t item_owned_92[72];
  be<uint32_t> flagged;        // +164
  be<uint32_t> chosen_player;  // +168: 0xFFFFFFFF before the search
};
XRT_CHECK_OFFSET(ItemSearchWords, best_distance, 88);
XRT_CHECK_OFFSET(ItemSearchWords, flagged, 164);
XRT_CHECK_OFFSET(ItemSearchWords, chosen_player, 168);

constexpr int32_t kItemReach = 0xF0000;     // 15.0 past the item
constexpr int32_t kFlaggedItemDistance = 0x500000;  // 80.0
constexpr uint32_t kSlotWords = 5;

int32_t Magnitude(int32_t v) { return v < 0 ? SubWrap(0, v) : v; }

}  // namespace item_player_distance
}  // namespace

uint32_t MeasurePlayerDistance(GuestContext& c, uint32_t player, uint32_t item_address) {
  using namespace item_player_distance;
  const gp<ItemSearchWords> item(item_address);
  // The player aim table is the effect ring's item target table, which the
  // effects' frame refreshes: the first player's record, then per slot the
  // aim point, the weighting flag (the player's chain hold word) and the
  // value kept as the chosen player (the player's number).
  const EffectManager player_aim_table = EffectManager::Block(c);
  const uint32_t slot = player == player_aim_table.item_target(0).player.get() ? 0 : 1;
  const ItemTarget& aim = player_aim_table.item_target(slot);
  const int32_t dx = Magnitude(SubWrap(aim.x.get(), item->x.get()));
  const int32_t f = Magnitude(SubWrap(SubWrap(aim.y.get(), item->y.get()), kItemReach));
  const int32_t t = MulWrap(20, f) / 100;
  int32_t d = dx < t ? AddWrap(t, dx / 2) : AddWrap(dx, t / 2);
  if (aim.forced_distance.get() != 0) d = item->flagged.get() != 0 ? kFlaggedItemDistance : MulWrap(d, 130) / 100;
  // Strictly nearer: of two equal distances the player measured first stays.
  if (item->best_distance.get() > d) {
    item->best_distance = d;
    item->chosen_player = static_cast<uint32_t>(aim.number.get());
  }
  return slot * kSlotWords;
}

}  // namespace orvane::module
