// Image parts: the set and item that the current key names, resolved in the
// resource maps of the definition that holds the layout's block, and kept in
// the part's binding until the names change.

#include <cstring>

#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/guestlib/containers/text_tree.h"

namespace orvane::main_image {
namespace {

// What a found item gives the binding.
struct FoundItem {
  be<uint32_t> resource_set;
  be<int32_t> item[4];
  be<float> pivot_x;
  be<float> pivot_y;
};
XRT_CHECK_SIZE(FoundItem, 28);

constexpr DataSymbol kItemIntegerKeys[4] = {sym::ImageItemKey1, sym::ImageItemKey2, sym::ImageItemKey3,
                                            sym::ImageItemKey4};

// Equal addresses, or the same characters up to the terminating zero.
bool SameName(uint32_t a, uint32_t b) { return a == b || SameText(a, b); }

uint32_t FindImageItem(GuestContext& c, gp<FourPartObject> owner, uint32_t set_name, uint32_t item_name,
                       gp<FoundItem> out, ByValue<PackedNode> tree) {
  const gp<GuestVector> definitions = FieldOf<GuestVector>(owner, offsetof(FourPartObject, definitions));
  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode));
  const gp<PackedNode> item = frame.Alloc<PackedNode>();
  const gp<PackedNode> value = frame.Alloc<PackedNode>();
  const gp<PackedNode> items = frame.Alloc<PackedNode>();
  for (uint32_t i = 0; i < VectorCount(definitions, sizeof(LoadedDefinition)); ++i) {
    const gp<LoadedDefinition> d(definitions->first + i * uint32_t(sizeof(LoadedDefinition)));
    if (d->tree != tree.value.tree.get() || gp<PackedTree>(d->tree)->root != tree.value.node.get()) continue;

    const gp<xrt::containers::TreeNode> node = xrt::containers::FindText(
        FieldOf<xrt::containers::GuestTree>(d, offsetof(LoadedDefinition, sets)), kResourceMapShape, set_name,
        TextLength(set_name));
    if (!node) continue;
    const gp<ResourceSlot> slot = node.at<ResourceSlot>(int32_t(kResourceSlotOffset));
    // A set that could not be allocated holds no items.
    if (!slot->set) continue;
    *items = slot->items;
    item->tree = 0;
    item->node = 0;
    if (!c.Call<uint8_t>(sym::PackedTree_Find, items, item_name, item)) continue;

    out->resource_set = slot->set.get();
    FindKeyOrAbort(c, value, item, sym::ImagePivotXKey);
    out->pivot_x = c.Call<float>(sym::PackedTree_GetFloat, value);
    FindKeyOrAbort(c, value, item, sym::ImagePivotYKey);
    out->pivot_y = c.Call<float>(sym::PackedTree_GetFloat, value);
    for (uint32_t k = 0; k < 4; ++k) {
      FindKeyOrAbort(c, value, item, kItemIntegerKeys[k]);
      out->item[k] = c.Call<int32_t>(sym::PackedTree_GetInt, value);
    }
    return 1;
  }
  return 0;
}

}  // namespace

void RefreshImageBinding(GuestContext& c, gp<AnimatedLayout> layout, gp<ImageBinding> binding, gp<PartKey> key) {
  if (key->off) return;
  const uint32_t a = key->first_name;
  const uint32_t b = key->second_name;
  if (SameName(a, binding->set_name) && SameName(b, binding->item_name)) return;
  // Kept also when the lookup fails, so that it is not repeated until the
  // names change.
  binding->set_name = a;
  binding->item_name = b;

  StackFrame frame(c.ctx, c.base, sizeof(FoundItem));
  const gp<FoundItem> found = frame.Alloc<FoundItem>();
  PackedNode tree;
  tree.tree = layout->static_block.tree.get();
  tree.node = gp<PackedTree>(tree.tree)->root.get();
  binding->found = uint8_t(FindImageItem(c, gp<FourPartObject>(layout->owner), a, b, found, ByValue<PackedNode>{tree}));
  if (!binding->found) return;
  binding->resource_set = found->resource_set.get();
  for (uint32_t k = 0; k < 4; ++k) binding->item[k] = found->item[k].get();
  binding->pivot_x = found->pivot_x.get();
  binding->pivot_y = found->pivot_y.get();
}

XRT_GUEST_ROUTINE(sym::FindImageItem, FindImageItem);
XRT_GUEST_ROUTINE(sym::RefreshImageBinding, RefreshImageBinding);

}  // namespace orvane::main_image
