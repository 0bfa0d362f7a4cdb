// Making a layout: every field its initial value and the root part, part 0,
// which no block ever replaces; and the named item, a task that holds one
// layout 16 bytes into itself.

#include <span>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_lifetime.h"

namespace orvane::main_image {
namespace {


// The root part as every layout starts with it: evaluated visible, its base
// state not, so that nothing shows before the screen shows it.
LayoutPart RootPart(GuestContext& c) {
  const float one = ImageFloat(c, sym::OneFloat);
  // Zeroing makes this a part of kind 0 whose image is not found, so it draws nothing, and leaves
  // payload and key data at 0. The root therefore owns nothing, which is why ReleaseLayoutParts
  // can pass it over.
  LayoutPart part{};
  // The order matters, as the operations do not commute: shear, scale, rotate, flip.
  const uint32_t operations[4] = {kShearOperation, kScaleOperation, kRotateOperation, kFlipOperation};
  for (uint32_t k = 0; k < 4; ++k) part.operations[k] = operations[k];
  for (PartState* state : {&part.evaluated, &part.base}) {
    state->enabled = 1;
    state->scale_x = one;
    state->scale_y = one;
    state->alpha = 255;
  }
  part.evaluated.visible = 1;
  return part;
}

}  // namespace

// Works on raw memory and takes over the path string: the path is released at the end, so the
// caller must not release it again.
gp<AnimatedLayout> ConstructLayout(GuestContext& c, gp<AnimatedLayout> layout, uint32_t owner, gp<GuestString> path) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const auto vector = [&](size_t offset) { ConstructVector(c, FieldOf<GuestVector>(layout, offset)); };

  layout->vtable = c.Address(sym::AnimatedLayout_vtable);
  for (size_t offset : {offsetof(AnimatedLayout, group_path), offsetof(AnimatedLayout, block_name),
                        offsetof(AnimatedLayout, shown_block_name)}) {
    // The strings must be valid and empty before the path is assigned below.
    MakeEmpty(FieldOf<GuestString>(layout, offset));
  }
  layout->static_block = PackedNode{};
  layout->remembered_tree = PackedNode{};
  layout->sector_bounds = PackedNode{};
  layout->sector_names = PackedNode{};

  vector(offsetof(AnimatedLayout, parts));
  layout->order_table = PackedNode{};
  layout->order_keys = PackedNode{};
  layout->part_names = PackedNode{};
  layout->cue_keys = PackedNode{};
  vector(offsetof(AnimatedLayout, listeners));
  // DestroyLayout has to pass the same shape, since it fixes the size of the nodes and where their
  // colour lies.
  xrt::containers::ConstructTree(c, kImageHeap, FieldOf<xrt::containers::GuestTree>(layout, offsetof(AnimatedLayout, saved_states)),
                                 kSavedStateShape);
  for (size_t offset : {offsetof(AnimatedLayout, events), offsetof(AnimatedLayout, shape_parts),
                        offsetof(AnimatedLayout, nested_parts), offsetof(AnimatedLayout, emitter_parts),
                        offsetof(AnimatedLayout, draw_records), offsetof(AnimatedLayout, flattened)}) {
    vector(offset);
  }

  layout->owner = owner;
  AssignString(c, FieldOf<GuestString>(layout, offsetof(AnimatedLayout, group_path)), path);

  layout->angle_block_read = 0;
  layout->angle = zero;
  layout->block_applied = 0;
  // Set so that the first geometry pass reports no displacement from a position that never
  // existed.
  layout->time_set = 1;
  layout->first_pass = 1;
  layout->seek_request = 1;
  layout->time = zero;
  layout->key_time = zero;
  layout->rate = one;
  for (auto& v : layout->velocity) v = 0.0f;
  // A retention of one keeps the whole velocity; a smaller value would let it fade.
  layout->retention = one;
  for (auto& v : layout->values) v = zero;
  layout->draw_words[0] = 0;
  layout->draw_words[1] = 0;
  layout->tint = kNeutralTint;
  layout->depth = zero;
  layout->flag356 = 0;

  const LayoutPart root = RootPart(c);
  // The fields are already in guest byte order, so the record can be copied in as plain bytes from
  // the host stack. The part vector must have been constructed by now; from here on PartCount is
  // 1.
  xrt::containers::AppendElement(c, kImageHeap, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts)),
                                 std::span(reinterpret_cast<const uint8_t*>(&root), sizeof(root)));
  ReleaseString(c, path);
  return layout;
}

gp<NamedItem> ConstructNamedItem(GuestContext& c, gp<NamedItem> item, uint32_t owner, gp<GuestString> name) {
  // The item passes through its base class first: this table stands until the layout is built and
  // is replaced below.
  item->task.vtable = c.Address(sym::Task_vtable);
  item->task.state = 0;
  item->task.hidden = 0;

  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  // The copy lives on the guest stack because ConstructLayout takes a guest address. It is also
  // released there, so this routine releases only its own name argument.
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  MakeEmpty(copy);
  AssignString(c, copy, name);
  ConstructLayout(c, FieldOf<AnimatedLayout>(item, offsetof(NamedItem, layout)), owner, copy);

  item->task.vtable = c.Address(sym::NamedItem_vtable);
  // Must follow ConstructLayout, which stores the plain layout's table in this same word and would
  // overwrite an earlier value.
  item->layout.vtable = c.Address(sym::NamedItem_layoutVtable);
  ReleaseString(c, name);
  return item;
}

XRT_GUEST_ROUTINE(sym::AnimatedLayout_AnimatedLayout, ConstructLayout);
XRT_GUEST_ROUTINE(sym::NamedItem_NamedItem, ConstructNamedItem);

}  // namespace orvane::main_image
