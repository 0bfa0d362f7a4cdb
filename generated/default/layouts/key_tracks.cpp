// Stepping a layout's key structures with its key time: the cue track,
// whose keys may queue a named cue; the order track, whose current key
// gives the drawing order; and the key pair of every part, whose current key
// refreshes the part's image and may queue a part event. Forward stepping
// passes onto a key whose frame the time has reached; backward stepping
// leaves a key whose frame lies after the time.

#include <algorithm>
#include <optional>
#include <span>

#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/guestlib/containers/heap.h"
#include "xrt/guestlib/containers/vector.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kCueKind = 1;
// A key flag: the key queues a part event when it becomes current.
constexpr uint32_t kKeyRaisesEvent = 0x40000;

// The keyed reads of child i of a track's key list.
class TrackKey {
 public:
  TrackKey(GuestContext& c, StackFrame& frame, gp<PackedNode> list, uint32_t i)
      : c_(c), key_(frame.Alloc<PackedNode>()), found_(frame.Alloc<PackedNode>()) {
    ChildAt(c, key_, list, i);
  }
  gp<PackedNode> At(DataSymbol name) {
    FindKeyOrAbort(c_, found_, key_, name);
    return found_;
  }
  int32_t Int(DataSymbol name) { return c_.Call<int32_t>(sym::PackedTree_GetInt, At(name)); }

 private:
  GuestContext& c_;
  gp<PackedNode> key_;
  gp<PackedNode> found_;
};

int32_t FrameOf(GuestContext& c, gp<PackedNode> list, uint32_t i) {
  StackFrame frame(c.ctx, c.base, 2 * sizeof(PackedNode));
  return TrackKey(c, frame, list, i).Int(sym::TrackFrameKey);
}

// The keys of a track; a track the layout does not have has none.
uint32_t TrackLength(GuestContext& c, gp<PackedNode> list) { return NodeKind(c, list) != 0 ? ElementCount(c, list) : 0; }

// Tracks of fewer than two keys have no key pair to step between: the
// definitions give every track none or at least two, and shorter ones are
// left alone rather than read past their end.
bool Steppable(uint32_t keys) { return keys >= 2; }

void MoveCue(GuestContext& c, gp<AnimatedLayout> layout, uint32_t cursor, DataSymbol label) {
  const gp<PackedNode> list = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, cue_keys));
  layout->cue_cursor = cursor;
  layout->cue_frame = FrameOf(c, list, cursor);
  layout->cue_next_frame = FrameOf(c, list, cursor + 1);
  StackFrame frame(c.ctx, c.base, 4 * sizeof(PackedNode));
  TrackKey key(c, frame, list, cursor);
  if (key.Int(sym::CueKindKey) != kCueKind) return;
  const gp<PackedNode> table = frame.Alloc<PackedNode>();
  *table = *key.At(sym::CueTableKey);
  const gp<PackedNode> name = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, name, table, sym::CueNameKey);
  const uint32_t text = c.Call<uint32_t>(sym::PackedTree_GetStringValue, name);
  if (*gp<uint8_t>(text) != 0) QueueLayoutEvent(c, layout, c.Address(label), text);
}

void MoveOrder(GuestContext& c, gp<AnimatedLayout> layout, uint32_t cursor) {
  const gp<PackedNode> list = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_keys));
  layout->order_cursor = cursor;
  {
    StackFrame frame(c.ctx, c.base, 2 * sizeof(PackedNode));
    layout->order_table = *TrackKey(c, frame, list, cursor).At(sym::OrderTableKey);
  }
  layout->order_frame = FrameOf(c, list, cursor);
  layout->order_next_frame = FrameOf(c, list, cursor + 1);
}

// The key current at time t: the last whose frame (an integer) is not after
// t, from the first key on; none for a time after every key or unordered.
// A time before the first key gives the first.
std::optional<uint32_t> SearchKeys(GuestContext& c, gp<PackedNode> list, float t) {
  for (uint32_t j = 0; j < TrackLength(c, list); ++j) {
    const float frame = static_cast<float>(FrameOf(c, list, j));
    if (frame == t) return j;
    if (frame > t) return j == 0 ? 0 : j - 1;
  }
  return std::nullopt;
}

// The last key is only ever the next one.
uint32_t LastPair(uint32_t index, uint32_t keys) { return std::min(index, keys - 2); }

void SwapSlots(gp<LayoutPart> part) {
  part->key_changed = 1;
  part->current_key = (part->current_key - 1) & 1;
}

}  // namespace

void QueueLayoutEvent(GuestContext& c, gp<AnimatedLayout> layout, uint32_t first, uint32_t second) {
  LayoutEvent event;
  event.kind = 0;
  event.first = first;
  event.second = second;
  xrt::containers::AppendElement(c, xrt::containers::LibraryHeap(),
                                 FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, events)),
                                 std::span(reinterpret_cast<const uint8_t*>(&event), sizeof(event)));
}

void QueuePartEvent(GuestContext& c, gp<AnimatedLayout> layout, uint32_t index, uint32_t value) {
  uint32_t name = c.Address(sym::DefaultPartName);
  if (index != 0) {
    const gp<LayoutPart> part = PartAt(c, layout, index);
    if (!part) return;
    name = part->name;
  }
  QueueLayoutEvent(c, layout, name, value);
}

void KeyBecameCurrent(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, gp<PartKey> key) {
  if (part->kind == kImagePart) {
    RefreshImageBinding(c, layout, FieldOf<ImageBinding>(part, offsetof(LayoutPart, image)), key);
  }
  if (key->flags & kKeyRaisesEvent) QueueLayoutEvent(c, layout, part->name, key->event);
}

void StepKeysForward(GuestContext& c, gp<AnimatedLayout> layout) {
  const float t = layout->key_time;
  const gp<PackedNode> cues = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, cue_keys));
  for (uint32_t n = TrackLength(c, cues); Steppable(n) && layout->cue_cursor < n - 2; n = TrackLength(c, cues)) {
    if (static_cast<float>(layout->cue_next_frame.get()) > t) break;
    MoveCue(c, layout, layout->cue_cursor + 1, sym::ForwardCueLabel);
  }
  const gp<PackedNode> orders = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_keys));
  for (uint32_t n = TrackLength(c, orders); Steppable(n) && layout->order_cursor < n - 2; n = TrackLength(c, orders)) {
    if (static_cast<float>(layout->order_next_frame.get()) > t) break;
    MoveOrder(c, layout, layout->order_cursor + 1);
  }

  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    part->key_changed = 0;
    const gp<PackedNode> keys = FieldOf<PackedNode>(part, offsetof(LayoutPart, keys));
    for (uint32_t n = TrackLength(c, keys); Steppable(n) && CurrentKey(part)->index < n - 2; n = TrackLength(c, keys)) {
      if (OtherKey(part)->time > t) break;
      SwapSlots(part);
      ReadPartKey(c, part, OtherKey(part), ByValue<PackedNode>{*keys}, CurrentKey(part)->index + 1);
      KeyBecameCurrent(c, layout, part, CurrentKey(part));
    }
  }
}

// Never below the first key, nor past the last pair.
void StepKeysBackward(GuestContext& c, gp<AnimatedLayout> layout) {
  const float t = layout->key_time;
  const gp<PackedNode> cues = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, cue_keys));
  const uint32_t cue_count = TrackLength(c, cues);
  while (Steppable(cue_count) && static_cast<float>(layout->cue_frame.get()) > t && layout->cue_cursor > 0) {
    MoveCue(c, layout, std::min(layout->cue_cursor - 1, cue_count - 2), sym::BackwardCueLabel);
  }
  const gp<PackedNode> orders = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_keys));
  const uint32_t order_count = TrackLength(c, orders);
  while (Steppable(order_count) && static_cast<float>(layout->order_frame.get()) > t && layout->order_cursor > 0) {
    MoveOrder(c, layout, std::min(layout->order_cursor - 1, order_count - 2));
  }

  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    part->key_changed = 0;
    const gp<PackedNode> keys = FieldOf<PackedNode>(part, offsetof(LayoutPart, keys));
    const uint32_t n = TrackLength(c, keys);
    while (Steppable(n) && CurrentKey(part)->time > t && CurrentKey(part)->index > 0) {
      const uint32_t index = std::min(CurrentKey(part)->index - 1, n - 2);
      SwapSlots(part);
      ReadPartKey(c, part, CurrentKey(part), ByValue<PackedNode>{*keys}, index);
      KeyBecameCurrent(c, layout, part, CurrentKey(part));
    }
  }
}

// Every key structure found afresh for the key time, after a jump of the
// time; every part reloads its pair and counts as changed. Then the states
// saved before a block change are taken over.
void SeekKeys(GuestContext& c, gp<AnimatedLayout> layout) {
  const float t = layout->key_time;
  const gp<PackedNode> cues = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, cue_keys));
  if (const uint32_t n = TrackLength(c, cues); Steppable(n)) {
    const uint32_t cursor = SearchKeys(c, cues, t).value_or(layout->cue_cursor);
    MoveCue(c, layout, LastPair(cursor, n), sym::SeekCueLabel);
  }
  const gp<PackedNode> orders = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, order_keys));
  if (const uint32_t n = TrackLength(c, orders); Steppable(n)) {
    const uint32_t cursor = SearchKeys(c, orders, t).value_or(layout->order_cursor);
    MoveOrder(c, layout, LastPair(cursor, n));
  }

  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    const gp<PackedNode> keys = FieldOf<PackedNode>(part, offsetof(LayoutPart, keys));
    const uint32_t n = TrackLength(c, keys);
    if (!Steppable(n)) continue;
    const uint32_t index = LastPair(SearchKeys(c, keys, t).value_or(0), n);
    ReadPartKey(c, part, KeySlot(part, 0), ByValue<PackedNode>{*keys}, index);
    ReadPartKey(c, part, KeySlot(part, 1), ByValue<PackedNode>{*keys}, index + 1);
    part->current_key = 0;
    part->key_changed = 1;
    KeyBecameCurrent(c, layout, part, KeySlot(part, 0));
  }
  RestorePartStates(c, layout);
}

XRT_GUEST_ROUTINE(sym::SeekKeys, SeekKeys);
XRT_GUEST_ROUTINE(sym::QueueLayoutEvent, QueueLayoutEvent);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_QueuePartEvent, QueuePartEvent);
XRT_GUEST_ROUTINE(sym::StepKeysForward, StepKeysForward);
XRT_GUEST_ROUTINE(sym::StepKeysBackward, StepKeysBackward);

}  // namespace orvane::main_image
