// Draw records: every shown image part of a layout, in the drawing order of
// its current order table, becomes a flat record whose address goes to the
// layout's definition library, which sorts and draws them. Nested layouts
// and emitter children add their own records on the way.

#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/guestlib/containers/checked_iterator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kOpaque = 255;

// The part's colours with its alpha and the layout's tint. The alpha
// scales the alpha byte alone: an alpha above 255 (a root alpha set from
// outside) never reaches the colour bytes.
uint32_t RecordColour(GuestContext& c, uint32_t colour, uint32_t alpha, uint32_t tint) {
  if (alpha != kOpaque) colour = (colour & 0xFFFFFF00) | (((alpha * (colour & 0xFF)) / 255) & 0xFF);
  return ModulateColor(c, colour, tint);
}

void FillRecord(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, gp<DrawRecord> record) {
  const gp<PartKey> key = CurrentKey(part);
  const ImageBinding& image = part->image;
  record->depth = layout->depth.get();
  record->draw_word = key->draw_word.get();
  record->draw_states[0] = layout->draw_words[0].get();
  record->draw_states[1] = layout->draw_words[1].get();
  record->position[0] = part->evaluated.x.get();
  record->position[1] = part->evaluated.y.get();
  record->position[2] = part->evaluated.z.get();
  record->resource_set = image.resource_set.get();
  for (uint32_t k = 0; k < 4; ++k) record->item[k] = static_cast<float>(image.item[k].get());
  const bool own_pivot = (key->flags & kKeySetsPivot) != 0;
  record->pivot[0] = own_pivot ? key->pivot_x.get() : image.pivot_x.get();
  record->pivot[1] = own_pivot ? key->pivot_y.get() : image.pivot_y.get();
  for (uint32_t k = 0; k < 4; ++k) record->matrix[k] = part->matrix[k].get();
  for (uint32_t k = 0; k < 4; ++k) {
    record->colours[k] = RecordColour(c, part->colours[k], part->evaluated.alpha, layout->tint);
  }
  record->image_value = uint32_t(part->image_value.get());
  record->plane = part->plane.get();
  record->clip = part->clip.get();
}

}  // namespace

// Each channel times the tint's, 0x80 being neutral, saturated at 255.
uint32_t ModulateColor(GuestContext&, uint32_t colour, uint32_t tint) {
  if (tint == kNeutralTint) return colour;
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    const uint32_t x = ((colour >> shift) & 0xFF) * ((tint >> shift) & 0xFF);
    out |= (x >= 0x8000 ? 0xFFu : x >> 7) << shift;
  }
  return out;
}

// The greater depth first; within one depth the smaller z.
uint32_t DrawRecordOrder(GuestContext&, gp<DrawRecord> a, gp<DrawRecord> b) {
  if (a->depth > b->depth) return 1;
  if (b->depth > a->depth) return 0;
  return a->position[2] < b->position[2] ? 1 : 0;
}

// The quad layer's order: the larger first key first, on equal first keys
// the smaller second key (the seventh word); an unordered key orders nothing.
uint32_t QuadItemDrawsBefore(GuestContext&, gp<be<float>> a, gp<be<float>> b) {
  constexpr uint32_t kSecondKey = 6;
  if (a[0] > b[0]) return 1;
  return a[0] == b[0] && a[kSecondKey] < b[kSecondKey] ? 1 : 0;
}

void CollectDrawRecords(GuestContext& c, gp<AnimatedLayout> layout) {
  const uint32_t n = PartCount(layout);
  if (n == 1) return;

  // The order table comes from the definition; entries past its end, and
  // part numbers it gives outside the parts, are passed over.
  const gp<PackedNode> order = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_table));
  const uint32_t listed = NodeKind(c, order) == 0 ? 0 : ElementCount(c, order);
  const uint32_t records = (layout->draw_records.last - layout->draw_records.first) / sizeof(DrawRecord);
  uint32_t r = 0;
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> entry = frame.Alloc<PackedNode>();
  for (uint32_t i = n - 1; i-- > 0;) {
    if (i >= listed) continue;
    ChildAt(c, entry, order, i);
    const gp<LayoutPart> part = CheckedPart(c, layout, uint32_t(c.Call<int32_t>(sym::PackedTree_GetInt, entry)) + 1);
    if (!part) continue;

    if (part->kind == kEmitterPart) {
      const gp<EmitterState> emitter(part->payload);
      for (uint32_t k = 0; k < (emitter->children.last - emitter->children.first) / 4; ++k) {
        CollectDrawRecords(c, gp<AnimatedLayout>(gp<be<uint32_t>>(emitter->children.first)[k]));
      }
      continue;
    }
    if (!part->evaluated.enabled || !part->evaluated.visible) continue;

    if (part->kind == kNestedLayoutPart) {
      // A nested layout given up by a block read leaves its cell 0.
      const uint32_t nested = *gp<be<uint32_t>>(part->payload);
      if (nested) CollectDrawRecords(c, gp<AnimatedLayout>(nested));
    } else if (part->kind == kImagePart && part->image.found) {
      // One record per image part: more image parts than records (a
      // definition whose order lists a part twice) draw no further.
      if (r >= records) {
        xrt::containers::RaiseIteratorTrap(c);
        continue;
      }
      const gp<DrawRecord> record(layout->draw_records.first + r * uint32_t(sizeof(DrawRecord)));
      FillRecord(c, layout, part, record);
      AppendDrawRecord(c, gp<FourPartObject>(layout->owner), record.address());
      ++r;
    }
  }
}

void NamedItemDraw(GuestContext& c, gp<NamedItem> item, uint32_t) {
  CollectDrawRecords(c, FieldOf<AnimatedLayout>(item, offsetof(NamedItem, layout)));
}

XRT_GUEST_ROUTINE(sym::ModulateColor, ModulateColor);
XRT_GUEST_ROUTINE(sym::DrawRecordOrder, DrawRecordOrder);
XRT_GUEST_ROUTINE(sym::QuadItemDrawsBefore, QuadItemDrawsBefore);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_CollectDrawRecords, CollectDrawRecords);
XRT_GUEST_ROUTINE(sym::NamedItem_Draw, NamedItemDraw);

}  // namespace orvane::main_image
