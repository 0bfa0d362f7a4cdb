// The hit registry: registration of entries with their shapes, the group
// lists, the removal queue and its freeing, the reset, and the accessors the
// owners use.
//
//   Registration      RegisterHitEntry, LinkHitEntry
//   Withdrawal        QueueHitEntryRemoval, FreeQueuedHitEntries
//   Reset             ResetHitRegistry
//   Accessors         SetHitHandler ... GetHitShapeParams
#include <algorithm>
#include <cstring>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {

uint32_t Capacity() { return Build().sprite_list_entries; }
uint32_t ShapeSize() { return Build().sprite_list_node_size; }

gp<HitEntry> EntryAt(const GuestContext& c, uint32_t index) {
  return gp<HitEntry>(c.Address(sym::HitEntryTable) + kHitEntrySize * index);
}
gp<HitShape> ShapeAt(const GuestContext& c, uint32_t index) {
  return gp<HitShape>(c.Address(sym::HitShapeTable) + ShapeSize() * index);
}

// The next index of a table, wrapping at its end.
uint32_t NextIndex(uint32_t index) { return index + 1 >= Capacity() ? 0 : index + 1; }

// A cursor from guest memory, brought inside the table.
uint32_t CursorOf(const GuestContext& c, DataSymbol cursor) {
  const uint32_t index = Word(c, cursor);
  return index < Capacity() ? index : 0;
}

// Shape i of an entry's chain, or none when the chain is shorter.
gp<HitShape> NthShape(gp<HitEntry> entry, uint32_t i) {
  gp<HitShape> shape(entry->first_shape);
  for (uint32_t k = 0; k < i && shape; ++k) shape = gp<HitShape>(shape->next);
  return shape;
}

}  // namespace

gp<HitEntry> LinkHitEntry(GuestContext& c, gp<HitEntry> entry) {
  const uint32_t group = entry->group;
  // A group outside the heads has no list to join.
  if (group >= kHitGroups) return entry;
  const gp<HitGroupHead> head = HitGroupHeadOf(c, group);
  entry->next = 0;
  if (head->count.get() == 0) {
    entry->previous = 0;
    head->first = entry.address();
  } else {
    entry->previous = head->last.get();
    gp<HitEntry>(head->last)->next = entry.address();
  }
  head->last = entry.address();
  for (gp<HitShape> shape(entry->first_shape); shape; shape = gp<HitShape>(shape->next)) {
    shape->active = 1;
  }
  head->count = head->count.get() + 1;
  return entry;
}

uint32_t RegisterHitEntry(GuestContext& c, int32_t n, uint32_t group) {
  const uint32_t capacity = Capacity();
  // No shapes, or a group outside the 22: nothing to register.
  if (n <= 0 || group >= kHitGroups) return 0;
  const uint32_t shapes_in_use = Word(c, sym::HitShapeCount);
  if (static_cast<uint32_t>(n) > capacity - shapes_in_use) return 0;
  if (static_cast<int32_t>(Word(c, sym::HitEntryCount).get()) >= static_cast<int32_t>(capacity)) {
    return 0;
  }

  // The searches look at each record once at most: counts that don't match
  // the tables end them without a record rather than running on.
  uint32_t entry_index = CursorOf(c, sym::HitEntryCursor);
  uint32_t probes = 0;
  while (EntryAt(c, entry_index)->in_use.get() != 0) {
    if (++probes == capacity) return 0;
    entry_index = NextIndex(entry_index);
  }
  std::vector<uint32_t> free_shapes;
  uint32_t shape_index = CursorOf(c, sym::HitShapeCursor);
  for (probes = 0; free_shapes.size() < static_cast<uint32_t>(n); ++probes) {
    if (probes == capacity) return 0;
    if (ShapeAt(c, shape_index)->in_use.get() == 0) free_shapes.push_back(shape_index);
    shape_index = NextIndex(shape_index);
  }

  const gp<HitEntry> entry = EntryAt(c, entry_index);
  entry->group = group;
  entry->shape_count = static_cast<uint32_t>(n);
  Word(c, sym::HitEntryCursor) = NextIndex(entry_index);
  Word(c, sym::HitEntryCount) = Word(c, sym::HitEntryCount).get() + 1;
  entry->enabled = 0;
  entry->copy_word = 0;
  entry->handler = 0;
  entry->context = 0;
  entry->in_use = 1;

  gp<HitShape> previous;
  for (const uint32_t index : free_shapes) {
    const gp<HitShape> shape = ShapeAt(c, index);
    shape->next = 0;
    if (!previous) {
      entry->first_shape = shape.address();
      shape->previous = 0;
    } else {
      shape->previous = previous.address();
      previous->next = shape.address();
    }
    previous = shape;
    shape->in_use = 1;
    shape->enabled = 1;
    shape->contact_flags = 0;
    shape->params.flags = 0;
    shape->params.tag = 0;
    shape->params.value = kUnsetContactValue;
    shape->params.offset_word_x = 0;
    shape->params.offset_word_y = 0;
    shape->params.position = 0;
    shape->params.copy_word = 0;
  }
  Word(c, sym::HitShapeCursor) = shape_index;
  Word(c, sym::HitShapeCount) = shapes_in_use + static_cast<uint32_t>(n);

  return LinkHitEntry(c, entry).address();
}

namespace {

// Takes an entry out of its group list when the list holds it.
void UnlinkHitEntry(GuestContext& c, gp<HitEntry> entry) {
  const uint32_t group = entry->group;
  if (group >= kHitGroups) return;
  const gp<HitGroupHead> head = HitGroupHeadOf(c, group);
  uint32_t at = head->first;
  for (uint32_t probes = 0; at != 0 && at != entry.address(); ++probes) {
    if (probes == Capacity()) return;
    at = gp<HitEntry>(at)->next;
  }
  if (at == 0) return;
  const gp<HitEntry> p(entry->previous), q(entry->next);
  if (!p && !q) {
    head->first = 0;
    head->last = 0;
  } else if (!p) {
    q->previous = 0;
    head->first = q.address();
  } else if (!q) {
    p->next = 0;
    head->last = p.address();
  } else {
    p->next = q.address();
    q->previous = p.address();
  }
  head->count = head->count.get() - 1;
}

}  // namespace

void FreeQueuedHitEntries(GuestContext& c) {
  be<uint32_t>& queued = Word(c, sym::HitRemovalCount);
  if (queued.get() == 0) return;
  // A count past the queue frees what the queue holds.
  const uint32_t n = std::min(queued.get(), Capacity());
  for (uint32_t k = n; k-- > 0;) {
    const gp<HitEntry> entry(Word(c, sym::HitRemovalQueue, k));
    // An entry queued twice was freed at its first place in the queue; each
    // freed entry lowers the count once.
    if (!entry || entry->in_use.get() == 0) continue;
    Word(c, sym::HitEntryCount) = Word(c, sym::HitEntryCount).get() - 1;
    UnlinkHitEntry(c, entry);
    uint32_t shapes = 0;
    for (gp<HitShape> shape(entry->first_shape); shape && shapes < Capacity();
         shape = gp<HitShape>(shape->next), ++shapes) {
      shape->in_use = 0;
      shape->active = 0;
      shape->enabled = 0;
      Word(c, sym::HitShapeCount) = Word(c, sym::HitShapeCount).get() - 1;
    }
    entry->in_use = 0;
    entry->enabled = 0;
    entry->shape_count = 0;
  }
  queued = 0;
}

namespace {

// 1 when the entry was queued; 0 for a null entry and for a full queue
// alike (a full queue never hands the entry back as the result).
uint32_t QueueHitEntryRemovalEntry(GuestContext& c, gp<HitEntry> entry) {
  return QueueHitEntryRemoval(c, entry) ? 1 : 0;
}

void ResetHitRegistry(GuestContext& c) {
  const uint32_t capacity = Capacity();
  std::memset(HostOf(c.Address(sym::HitShapeTable)), 0, capacity * ShapeSize());
  std::memset(HostOf(c.Address(sym::HitEntryTable)), 0, capacity * kHitEntrySize);
  std::memset(HostOf(c.Address(sym::HitGroupHeads)), 0, kHitGroups * sizeof(HitGroupHead));
  for (const DataSymbol word : {sym::HitShapeCount, sym::HitShapeCursor, sym::HitEntryCount,
                                sym::HitEntryCursor, sym::HitRemovalCount, sym::ContactGateSide0,
                                sym::ContactGateSide1}) {
    Word(c, word) = 0;
  }
  for (uint32_t side = 0; side < 2; ++side) {
    const DeferredSlotWords slots = DeferredSlotsOf(side);
    for (const DataSymbol words : {slots.entries, slots.shapes, slots.values, slots.tags}) {
      std::memset(HostOf(c.Address(words)), 0, 4 * kDeferredSlots);
    }
  }
  // The module's own game block: play resets the registry before the frame
  // step keeps the block's address.
  Word(c, sym::HitGameBlockPointer) = GameBlock::Fixed(c).address();
}

// The accessors: an owner whose registration failed holds 0, which they
// treat as an entry without shapes.
void SetHitHandler(GuestContext&, gp<HitEntry> entry, uint32_t handler, uint32_t context) {
  if (!entry) return;
  entry->handler = handler;
  entry->context = context;
}

uint32_t TakeHitContactFlagsEntry(GuestContext&, gp<HitEntry> entry) {
  return TakeHitContactFlags(entry);
}

uint32_t GetHitEntryEnabled(GuestContext&, gp<HitEntry> entry) {
  return entry ? entry->enabled.get() : 0;
}

void SetHitEntryEnabled(GuestContext&, gp<HitEntry> entry, uint32_t value) {
  if (entry) entry->enabled = value;
}

void ClearFirstHitShapeFlags(GuestContext&, gp<HitEntry> entry) {
  if (!entry) return;
  if (const gp<HitShape> shape = NthShape(entry, 0)) shape->params.flags = 0;
}

uint32_t GetHitShapeParams(GuestContext&, gp<HitEntry> entry, uint32_t i) {
  if (!entry) return 0;
  const gp<HitShape> shape = NthShape(entry, i);
  if (!shape) return 0;
  if (const uint32_t word = entry->copy_word) shape->params.copy_word = word;
  return shape.address() + offsetof(HitShape, params);
}

}  // namespace

void SetHitShapeEnabled(GuestContext&, gp<HitEntry> entry, uint32_t i, uint32_t value) {
  if (!entry) return;
  if (const gp<HitShape> shape = NthShape(entry, i)) shape->enabled = value;
}

XRT_GUEST_ROUTINE(sym::RegisterHitEntry, RegisterHitEntry);
XRT_GUEST_ROUTINE(sym::LinkHitEntry, LinkHitEntry);
XRT_GUEST_ROUTINE(sym::FreeQueuedHitEntries, FreeQueuedHitEntries);
XRT_GUEST_ROUTINE(sym::QueueHitEntryRemoval, QueueHitEntryRemovalEntry);
XRT_GUEST_ROUTINE(sym::ResetHitRegistry, ResetHitRegistry);
XRT_GUEST_ROUTINE(sym::SetHitHandler, SetHitHandler);
XRT_GUEST_ROUTINE(sym::TakeHitContactFlags, TakeHitContactFlagsEntry);
XRT_GUEST_ROUTINE(sym::GetHitEntryEnabled, GetHitEntryEnabled);
XRT_GUEST_ROUTINE(sym::SetHitEntryEnabled, SetHitEntryEnabled);
XRT_GUEST_ROUTINE(sym::ClearFirstHitShapeFlags, ClearFirstHitShapeFlags);
XRT_GUEST_ROUTINE(sym::SetHitShapeEnabled, SetHitShapeEnabled);
XRT_GUEST_ROUTINE(sym::GetHitShapeParams, GetHitShapeParams);

}  // namespace orvane::module
