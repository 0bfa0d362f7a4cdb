// Angle blocks: the owner's angle and the layout's own pick a sector of the
// turn, and each sector shows a static block of the layout's group.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/layouts/tree_reads.h"

namespace orvane::main_image {
namespace {

// Sector i (from 1) covers the angles above bound i - 1 up to bound i;
// sector 0 all others, across the start of the turn.
uint32_t SectorOf(GuestContext& c, gp<PackedNode> bounds, float a) {
  uint32_t i = 1;
  for (; i < ElementCount(c, bounds); ++i) {
    if (a > ElementFloat(c, bounds, i - 1) && !(a > ElementFloat(c, bounds, i))) break;
  }
  return i % ElementCount(c, bounds);
}

}  // namespace

void UpdateAngleBlock(GuestContext& c, gp<AnimatedLayout> layout, uint32_t flags) {
  const gp<FourPartObject> owner(layout->owner);
  const float a = WrapToTurn(c, owner->angle + layout->angle);
  const gp<PackedNode> bounds = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, sector_bounds));
  // Without bounds there are no sectors: the layout keeps what it shows.
  if (ElementCount(c, bounds) == 0) return;
  const uint32_t sector = SectorOf(c, bounds, a);
  if (int32_t(sector) == layout->sector) return;
  layout->sector = int32_t(sector);

  StackFrame frame(c.ctx, c.base, 2 * sizeof(PackedNode));
  const gp<PackedNode> entry = frame.Alloc<PackedNode>();
  ChildAt(c, entry, FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, sector_names)), sector);
  const uint32_t name = c.Call<uint32_t>(sym::PackedTree_GetStringValue, entry);
  const gp<PackedNode> block = frame.Alloc<PackedNode>();
  const gp<GuestString> path = FieldOf<GuestString>(layout, offsetof(AnimatedLayout, group_path));
  if (!FindParameterBlock(c, owner, TextOf(path), name, block, ByValue<PackedNode>{layout->remembered_tree})) {
    layout->block_applied = 0;
    layout->remembered_tree = PackedNode{};
    return;
  }
  layout->remembered_tree = TreeRootOf(*block);
  ApplyStaticBlock(c, layout, ByValue<PackedNode>{*block}, flags);
}

XRT_GUEST_ROUTINE(sym::UpdateAngleBlock, UpdateAngleBlock);

}  // namespace orvane::main_image
