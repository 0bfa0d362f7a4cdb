// The saved part states a layout keeps under the parts' names while a new
// block replaces its parts, with the nested layouts and emitter children
// they took over; clearing them destroys what they hold.

#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/layouts/layout_lifetime.h"

namespace orvane::main_image {
namespace {

using xrt::containers::GuestTree;
using xrt::containers::TreeNode;

gp<SavedStateNode> NodeOf(gp<TreeNode> node) { return gp<SavedStateNode>(node.address()); }

}  // namespace

void ReleaseSavedPartState(GuestContext& c, gp<SavedPartState> entry) {
  if (entry->nested) c.CallVirtual(gp<AnimatedLayout>(entry->nested), kLayoutSlotDelete, kFreeObject);
  GuestDelete(c, entry->emitter_values);
  const gp<GuestVector> children = FieldOf<GuestVector>(entry, offsetof(SavedPartState, children));
  for (uint32_t j = 0; j < VectorCount(children, 4); ++j) {
    const uint32_t child = gp<be<uint32_t>>(children->first)[j];
    if (child) c.CallVirtual(gp<AnimatedLayout>(child), kLayoutSlotDelete, kFreeObject);
  }
}

void ClearSavedPartStates(GuestContext& c, gp<AnimatedLayout> layout) {
  const gp<GuestTree> map = FieldOf<GuestTree>(layout, offsetof(AnimatedLayout, saved_states));
  if (map->count == 0) return;

  const gp<TreeNode> head(map->head);
  std::vector<uint32_t> nodes;
  for (gp<TreeNode> node = xrt::containers::FirstInTree(map); node != head;
       node = xrt::containers::NextInTree(node, kSavedStateShape)) {
    ReleaseSavedPartState(c, FieldOf<SavedPartState>(NodeOf(node), offsetof(SavedStateNode, state)));
    nodes.push_back(node.address());
  }

  // Every node with its children's storage and its name, then the map is
  // empty again.
  for (uint32_t node : nodes) {
    const gp<SavedStateNode> entry(node);
    DestroyVector(c, FieldOf<GuestVector>(entry, offsetof(SavedStateNode, state) + offsetof(SavedPartState, children)));
    ReleaseString(c, FieldOf<GuestString>(entry, offsetof(SavedStateNode, name)));
    GuestDelete(c, node);
  }
  head->left = head.address();
  head->parent = head.address();
  head->right = head.address();
  map->count = 0;
}

XRT_GUEST_ROUTINE(sym::ClearSavedPartStates, ClearSavedPartStates);
XRT_GUEST_ROUTINE(sym::ReleaseSavedPartState, ReleaseSavedPartState);

}  // namespace orvane::main_image
