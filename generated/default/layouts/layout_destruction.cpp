// Emptying a layout down to its root part, and destroying layouts and named
// items: what the parts own first (nested layouts, emitter children, kind
// payloads, key data), then the layout's containers.

#include "generated/default/crt_calls.h"
#include "generated/default/layouts/layout_lifetime.h"

namespace orvane::main_image {
namespace {

void DeleteLayout(GuestContext& c, uint32_t layout) {
  // The call goes through the virtual slot, so a layout of a derived class runs its own
  // destructor; the flag has the object freed as well.
  c.CallVirtual(gp<AnimatedLayout>(layout), kLayoutSlotDelete, kFreeObject);
}

void DeleteKeyData(GuestContext& c, gp<LayoutPart> part) {
  // Each key slot has its own extension record, so both are freed whichever slot is current.
  GuestDelete(c, part->key_slots[0].extension);
  GuestDelete(c, part->key_slots[1].extension);
}

// Only the end moves back: the storage stays for reuse and nothing is done to the elements, so
// whatever they own must be released beforehand.
void EmptyVector(GuestVector& vector) { vector.last = vector.first.get(); }

gp<AnimatedLayout> DeletingDestructor(GuestContext& c, gp<AnimatedLayout> layout, uint32_t flags) {
  DestroyLayout(c, layout);
  // Without the flag the memory remains the caller's.
  if (flags & kFreeObject) GuestDelete(c, layout.address());
  return layout;
}

gp<NamedItem> DestroyNamedItem(GuestContext& c, gp<NamedItem> item, uint32_t flags) {
  DestroyLayout(c, FieldOf<AnimatedLayout>(item, offsetof(NamedItem, layout)));
  // The reverse of construction: once the layout is gone, the item is only a task again.
  item->task.vtable = c.Address(sym::Task_vtable);
  if (flags & kFreeObject) GuestDelete(c, item.address());
  return item;
}

// The layout's own deleting entry in an item: the item starts 16 bytes
// before it.
gp<NamedItem> DestroyItemOfLayout(GuestContext& c, gp<AnimatedLayout> layout, uint32_t flags) {
  // For a layout at 0x1010 the item is at 0x1000, and that is the address to free, since the
  // layout lies inside the item's block.
  return DestroyNamedItem(c, gp<NamedItem>(layout.address() - uint32_t(offsetof(NamedItem, layout))), flags);
}

}  // namespace

void ReleasePartData(GuestContext& c, gp<LayoutPart> part) {
  // The payload word is not cleared afterwards, so call this once for a part and then drop the
  // part. Kinds without a case, image parts among them, have nothing freed here.
  switch (part->kind) {
    case kShapePart:
    case kClipPart:
      GuestDelete(c, part->payload);
      break;
    case kNestedLayoutPart: {
      const gp<be<uint32_t>> cell(part->payload);
      // The payload is a one-word cell holding the layout's address, 0 for no layout. The layout
      // goes first, because its address is read from the cell.
      if (cell->get()) DeleteLayout(c, *cell);
      GuestDelete(c, cell.address());
      DeleteKeyData(c, part);
      break;
    }
    case kEmitterPart: {
      const gp<EmitterState> emitter(part->payload);
      GuestVector& children = emitter->children;
      for (uint32_t j = 0; j < VectorCount(FieldOf<GuestVector>(emitter, offsetof(EmitterState, children)), 4); ++j) {
        const uint32_t child = gp<be<uint32_t>>(children.first)[j];
        // An entry of 0 holds no layout and is skipped.
        if (child) DeleteLayout(c, child);
      }
      DestroyVector(c, FieldOf<GuestVector>(emitter, offsetof(EmitterState, children)));
      // The emitter record contains the header of the children vector, so it can go only after the
      // children and their array.
      GuestDelete(c, emitter.address());
      DeleteKeyData(c, part);
      break;
    }
    default:
      break;
  }
}

void ReleaseLayoutParts(GuestContext& c, gp<AnimatedLayout> layout) {
  // Starts at 1 to spare the root. For three parts at 0x1000 the end then moves from 0x1624 to
  // 0x120C, one record of 524 bytes past the start.
  for (uint32_t i = 1; i < PartCount(layout); ++i) ReleasePartData(c, CheckedPart(c, layout, i));

  // The root stays, with nothing of it released.
  if (PartCount(layout) > 1) layout->parts.last = layout->parts.first + kLayoutPartSize;
  // These lists refer to the parts and layouts just released, so they may not outlive them.
  EmptyVector(layout->shape_parts);
  EmptyVector(layout->nested_parts);
  EmptyVector(layout->emitter_parts);
  EmptyVector(layout->flattened);
}

void DestroyLayout(GuestContext& c, gp<AnimatedLayout> layout) {
  // From here on virtual calls reach the plain layout's operations, not those of a derived class
  // already being torn down.
  layout->vtable = c.Address(sym::AnimatedLayout_vtable);
  // Saved states can own nested layouts and emitter children, so they are cleared while the tree
  // that leads to them still exists.
  ClearSavedPartStates(c, layout);
  ReleaseLayoutParts(c, layout);
  // The containers go in the exact reverse of the order in which ConstructLayout made them. The
  // layout's own memory is not freed here.
  for (size_t offset : {offsetof(AnimatedLayout, flattened), offsetof(AnimatedLayout, draw_records),
                        offsetof(AnimatedLayout, emitter_parts), offsetof(AnimatedLayout, nested_parts),
                        offsetof(AnimatedLayout, shape_parts), offsetof(AnimatedLayout, events)}) {
    DestroyVector(c, FieldOf<GuestVector>(layout, offset));
  }
  xrt::containers::DestroyTree(c, kImageHeap, FieldOf<xrt::containers::GuestTree>(layout, offsetof(AnimatedLayout, saved_states)),
                               kSavedStateShape);
  // Only the array of addresses is freed; the listeners themselves are not deleted.
  DestroyVector(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, listeners)));
  DestroyVector(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts)));
  for (size_t offset : {offsetof(AnimatedLayout, shown_block_name), offsetof(AnimatedLayout, block_name),
                        offsetof(AnimatedLayout, group_path)}) {
    ReleaseString(c, FieldOf<GuestString>(layout, offset));
  }
}

XRT_GUEST_ROUTINE(sym::ReleaseLayoutParts, ReleaseLayoutParts);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_Destructor, DestroyLayout);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_DeletingDestructor, DeletingDestructor);
XRT_GUEST_ROUTINE(sym::NamedItem_Destructor, DestroyNamedItem);
XRT_GUEST_ROUTINE(sym::NamedItem_LayoutDeletingDestructor, DestroyItemOfLayout);

}  // namespace orvane::main_image
