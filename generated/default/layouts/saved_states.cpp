// The saved part states a layout keeps under the parts' names while a new
// block replaces its parts, with the nested layouts and emitter children
// they took over; clearing them destroys what they hold.

#include <cstring>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "xrt/guestlib/containers/text_tree.h"

namespace orvane::main_image {
namespace {

using xrt::containers::GuestTree;
using xrt::containers::TreeNode;

gp<SavedStateNode> NodeOf(gp<TreeNode> node) { return gp<SavedStateNode>(node.address()); }

gp<GuestVector> ChildrenOf(gp<SavedPartState> state) {
  return FieldOf<GuestVector>(state, offsetof(SavedPartState, children));
}

// The library's exchange of two vectors: their proxies go with them and
// point at their new owners.
void SwapVectors(gp<GuestVector> a, gp<GuestVector> b) {
  const GuestVector held = *a;
  *a = *b;
  *b = held;
  if (const gp<be<uint32_t>> proxy(a->proxy); proxy) *proxy = a.address();
  if (const gp<be<uint32_t>> proxy(b->proxy); proxy) *proxy = b.address();
}

// The kind of a saved state that a new part has taken.
constexpr uint32_t kTakenState = 0xFFFFFFFF;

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

// The part's state, and what it owns passes to the saved state: its nested
// layout (the part's cell left empty) or its emitter's live children.
void CapturePartState(GuestContext& c, gp<SavedPartState> out, gp<LayoutPart> part) {
  out->kind = part->kind.get();
  const gp<PartKey> key = CurrentKey(part);
  out->nested = 0;
  out->emitter_values = 0;
  if (part->kind == kNestedLayoutPart) {
    const gp<be<uint32_t>> cell(part->payload);
    out->nested = cell->get();
    *cell = 0;
  } else if (part->kind == kEmitterPart) {
    const gp<EmitterState> emitter(part->payload);
    const gp<EmitterKeyParams> values = GuestNew<EmitterKeyParams>(c, sizeof(EmitterKeyParams));
    if (values) *values = emitter->key;
    out->emitter_values = values.address();
    SwapVectors(ChildrenOf(out), FieldOf<GuestVector>(emitter, offsetof(EmitterState, children)));
  }
  out->off = key->off;
  if (key->off) return;
  out->first_name = key->first_name.get();
  out->second_name = key->second_name.get();
  out->flags = key->flags.get();
  out->draw_word = key->draw_word.get();
  out->pivot[0] = key->pivot_x.get();
  out->pivot[1] = key->pivot_y.get();
  for (uint32_t k = 0; k < 4; ++k) out->colours[k] = part->colours[k].get();
  const PartState& e = part->evaluated;
  out->position[0] = e.x.get();
  out->position[1] = e.y.get();
  out->position[2] = e.z.get();
  out->alpha = e.alpha.get();
  out->flip_x = e.flip_x;
  out->flip_y = e.flip_y;
  out->angle = e.angle.get();
  out->scale[0] = e.scale_x.get();
  out->scale[1] = e.scale_y.get();
  out->shear[0] = e.shear_x.get();
  out->shear[1] = e.shear_y.get();
}

// Every part of a saved kind under its name, after the keys are brought up
// to the key time; a layout not evaluated since its time was set saves
// nothing.
void SavePartStates(GuestContext& c, gp<AnimatedLayout> layout) {
  if (layout->time_set) return;
  ClearSavedPartStates(c, layout);
  InterpolatePartKeys(c, layout);

  const gp<GuestTree> map = FieldOf<GuestTree>(layout, offsetof(AnimatedLayout, saved_states));
  StackFrame frame(c.ctx, c.base, sizeof(SavedPartState));
  const gp<SavedPartState> captured = frame.Alloc<SavedPartState>();
  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    if (!IsSavedPartKind(c, part)) continue;
    *captured = SavedPartState{};
    ConstructVector(c, ChildrenOf(captured));
    CapturePartState(c, captured, part);

    const uint32_t before = map->count;
    const gp<TreeNode> node =
        xrt::containers::InsertText(c, kImageHeap, map, kSavedStateShape, part->name, TextLength(part->name));
    if (!node) {
      // No room to keep it: what the part gave up is released with it.
      ReleaseSavedPartState(c, captured);
      DestroyVector(c, ChildrenOf(captured));
      continue;
    }
    const gp<SavedPartState> entry = FieldOf<SavedPartState>(NodeOf(node), offsetof(SavedStateNode, state));
    if (map->count != before) {
      ConstructVector(c, ChildrenOf(entry));
    } else {
      // A second part of the same name: what the first one left here would
      // otherwise be lost, never destroyed.
      ReleaseSavedPartState(c, entry);
      ChildrenOf(entry)->last = ChildrenOf(entry)->first.get();
    }
    std::memcpy(HostOf(entry.address()), HostOf(captured.address()), offsetof(SavedPartState, children));
    SwapVectors(ChildrenOf(entry), ChildrenOf(captured));
    DestroyVector(c, ChildrenOf(captured));
  }
}

// The new part continues from the saved state: it takes over the nested
// layout or the emitter children and values, and a saved key that was not
// off gives its values; the new key's frame, index, second name, tween,
// curves, path and event stay.
void RestorePartState(GuestContext& c, gp<SavedPartState> entry, gp<LayoutPart> part) {
  const gp<PartKey> key = CurrentKey(part);
  if (entry->kind == kNestedLayoutPart) {
    const gp<be<uint32_t>> cell(part->payload);
    if (const uint32_t built = *cell) c.CallVirtual(gp<AnimatedLayout>(built), kLayoutSlotDelete, kFreeObject);
    *cell = entry->nested.get();
    entry->nested = 0;
  }
  if (entry->kind == kEmitterPart) {
    const gp<EmitterKeyParams> values(entry->emitter_values);
    if (values) *gp<EmitterKeyParams>(key->extension) = *values;
    GuestDelete(c, values.address());
    entry->emitter_values = 0;
    SwapVectors(ChildrenOf(entry),
                FieldOf<GuestVector>(gp<EmitterState>(part->payload), offsetof(EmitterState, children)));
  }
  key->off = entry->off;
  if (key->off) return;
  key->first_name = entry->first_name.get();
  key->flags = entry->flags.get();
  key->draw_word = entry->draw_word.get();
  key->pivot_x = entry->pivot[0].get();
  key->pivot_y = entry->pivot[1].get();
  key->alpha = entry->alpha.get();
  for (uint32_t k = 0; k < 4; ++k) key->colours[k] = entry->colours[k].get();
  for (uint32_t k = 0; k < 3; ++k) key->position[k] = entry->position[k].get();
  key->flip_x = entry->flip_x;
  key->flip_y = entry->flip_y;
  key->angle = entry->angle.get();
  key->scale_x = entry->scale[0].get();
  key->scale_y = entry->scale[1].get();
  key->shear_x = entry->shear[0].get();
  key->shear_y = entry->shear[1].get();
}

// After a block change's seek, each new part takes the state saved under its
// name when the kinds agree; what no part takes is destroyed.
void RestorePartStates(GuestContext& c, gp<AnimatedLayout> layout) {
  const gp<GuestTree> map = FieldOf<GuestTree>(layout, offsetof(AnimatedLayout, saved_states));
  if (map->count == 0) return;
  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    const gp<TreeNode> node =
        xrt::containers::FindText(map, kSavedStateShape, part->name, TextLength(part->name));
    if (!node) continue;
    const gp<SavedPartState> entry = FieldOf<SavedPartState>(NodeOf(node), offsetof(SavedStateNode, state));
    if (entry->kind != part->kind.get()) continue;
    RestorePartState(c, entry, part);
    const gp<PartKey> first = KeySlot(part, 0);
    if (part->kind == kImagePart && !first->off) {
      RefreshImageBinding(c, layout, FieldOf<ImageBinding>(part, offsetof(LayoutPart, image)), first);
    }
    // A taken state stays until the clear below, under a kind no part has,
    // so that a second part of the same name finds none; what it holds now
    // (the new part's own children, exchanged) goes with it.
    entry->kind = kTakenState;
  }
  ClearSavedPartStates(c, layout);
}

XRT_GUEST_ROUTINE(sym::ClearSavedPartStates, ClearSavedPartStates);
XRT_GUEST_ROUTINE(sym::RestorePartState, RestorePartState);
XRT_GUEST_ROUTINE(sym::RestorePartStates, RestorePartStates);
XRT_GUEST_ROUTINE(sym::CapturePartState, CapturePartState);
XRT_GUEST_ROUTINE(sym::SavePartStates, SavePartStates);
XRT_GUEST_ROUTINE(sym::ReleaseSavedPartState, ReleaseSavedPartState);

}  // namespace orvane::main_image
