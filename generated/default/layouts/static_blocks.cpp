// Applying a static block to a layout: its tracks, play range, name table
// and values, and its part tree read into the part vector in pre-order, each
// part followed by its whole subtree.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/base/logging.h"

namespace orvane::main_image {
namespace {

// Part trees nest no deeper than this. A definition whose nodes lead back
// into themselves would otherwise read parts until the stack runs out.
constexpr uint32_t kMaxPartTreeDepth = 64;

// The part every level's parts are read into: a visible, unscaled part of
// the given parent that draws no image.
void InitPartTemplate(GuestContext& c, gp<LayoutPart> part, uint32_t parent) {
  std::memset(part.get(), 0, kLayoutPartSize);
  part->parent = int32_t(parent);
  part->image.set_name = c.Address(sym::PartDefaultSetName);
  part->image.item_name = c.Address(sym::PartDefaultItemName);
  const float one = ImageFloat(c, sym::OneFloat);
  for (PartState* state : {&part->evaluated, &part->base}) {
    state->enabled = 1;
    state->visible = 1;
    state->scale_x = one;
    state->scale_y = one;
    state->alpha = 255;
  }
}

// Files a new part's index in the list of its kind.
void FilePartIndex(GuestContext& c, gp<AnimatedLayout> layout, uint32_t kind, uint32_t index) {
  switch (kind) {
    case kImagePart:
      layout->image_part_count = layout->image_part_count + 1;
      break;
    case kShapePart:
      PushBackWord(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, shape_parts)), index);
      break;
    case kNestedLayoutPart:
      PushBackWord(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, nested_parts)), index);
      break;
    case kEmitterPart:
      PushBackWord(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, emitter_parts)), index);
      break;
    default:
      break;
  }
}

// The library's resize of the draw records: records below the new size
// keep their contents, new ones are zero. Without room the records stay as
// they were.
void ResizeDrawRecords(GuestContext& c, gp<AnimatedLayout> layout, uint32_t count) {
  const gp<GuestVector> records = FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, draw_records));
  const uint32_t held = VectorCount(records, sizeof(DrawRecord));
  if (count > held) {
    if (!xrt::containers::ReserveVector(c, kImageHeap, records, sizeof(DrawRecord), count)) return;
    std::memset(gp<uint8_t>(records->last).get(), 0, (count - held) * sizeof(DrawRecord));
  }
  records->last = records->first + count * uint32_t(sizeof(DrawRecord));
}

void ReadPartLevel(GuestContext& c, gp<AnimatedLayout> layout, uint32_t parent, ByValue<PackedNode> list,
                   uint32_t depth) {
  StackFrame frame(c.ctx, c.base, kLayoutPartSize + 4 * sizeof(PackedNode));
  const gp<PackedNode> children = frame.Alloc<PackedNode>();
  *children = list.value;
  if (ElementCount(c, children) == 0) return;
  if (depth >= kMaxPartTreeDepth) {
    XRT_LOG_WARN(GameLog(), "Part tree deeper than {} levels under part {}; its deeper parts are not read",
                 kMaxPartTreeDepth, parent);
    return;
  }

  const gp<LayoutPart> part = frame.Alloc<LayoutPart>();
  InitPartTemplate(c, part, parent);
  const gp<PackedNode> child = frame.Alloc<PackedNode>();
  const gp<PackedNode> sub = frame.Alloc<PackedNode>();
  const gp<GuestVector> parts = FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts));
  for (uint32_t i = 0; i < ElementCount(c, children); ++i) {
    ChildAt(c, child, children, i);
    const uint32_t index = PartCount(layout);
    ReadLayoutPart(c, layout, part, ByValue<PackedNode>{*child});
    // Without room for the part, what it was given is freed and the level
    // ends: no index list names a part that is not there.
    if (!xrt::containers::AppendElement(c, kImageHeap, parts,
                                        std::span(reinterpret_cast<const uint8_t*>(part.get()), kLayoutPartSize))) {
      ReleasePartData(c, part);
      return;
    }
    FilePartIndex(c, layout, part->kind, index);
    FindKeyOrAbort(c, sub, child, sym::PartChildListKey);
    ReadPartLevel(c, layout, index, ByValue<PackedNode>{*sub}, depth + 1);
  }
}

}  // namespace

void ReadPartTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t parent, ByValue<PackedNode> list) {
  ReadPartLevel(c, layout, parent, list, 0);
}

void BuildLayoutParts(GuestContext& c, gp<AnimatedLayout> layout) {
  ReleaseLayoutParts(c, layout);
  layout->image_part_count = 0;

  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode));
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, found, FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, static_block)), sym::PartListKey);
  ReadPartTree(c, layout, 0, ByValue<PackedNode>{*found});

  const gp<PackedNode> first = frame.Alloc<PackedNode>();
  ChildAt(c, first, FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_keys)), 0);
  FindKeyOrAbort(c, found, first, sym::OrderTableKey);
  layout->order_table = *found;

  ResizeDrawRecords(c, layout, layout->image_part_count);
}

void ApplyStaticBlock(GuestContext& c, gp<AnimatedLayout> layout, ByValue<PackedNode> source, uint32_t flags) {
  layout->static_block = source.value;

  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode));
  const gp<PackedNode> block = frame.Alloc<PackedNode>();
  *block = source.value;
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  const auto at = [&](gp<PackedNode> table, DataSymbol key) {
    FindKeyOrAbort(c, found, table, key);
    return found;
  };
  layout->order_keys = *at(block, sym::OrderTrackKey);
  layout->cue_keys = *at(block, sym::CueTrackKey);
  layout->loop_start = c.Call<int32_t>(sym::PackedTree_GetInt, at(block, sym::LoopFrameKey));
  layout->end_frame = c.Call<int32_t>(sym::PackedTree_GetInt, at(block, sym::EndFrameKey));
  layout->part_names = *at(block, sym::PartNameTableKey);

  const gp<PackedNode> values = frame.Alloc<PackedNode>();
  *values = *at(block, sym::ValueTableKey);
  const DataSymbol value_keys[4] = {sym::BlockValue1Key, sym::BlockValue2Key, sym::BlockValue3Key,
                                    sym::BlockValue4Key};
  // The table's first value is the layout's last.
  for (uint32_t k = 0; k < 4; ++k) {
    layout->values[3 - k] = c.Call<float>(sym::PackedTree_GetFloat, at(values, value_keys[k]));
  }

  layout->block_applied = 1;
  BuildLayoutParts(c, layout);
  if (flags & kKeepBlockTime) {
    layout->seek_request = 1;
  } else {
    SetLayoutTime(c, layout, ImageFloat(c, sym::ZeroFloat));
  }
}

XRT_GUEST_ROUTINE(sym::ApplyStaticBlock, ApplyStaticBlock);
XRT_GUEST_ROUTINE(sym::BuildLayoutParts, BuildLayoutParts);
XRT_GUEST_ROUTINE(sym::ReadPartTree, ReadPartTree);

}  // namespace orvane::main_image
