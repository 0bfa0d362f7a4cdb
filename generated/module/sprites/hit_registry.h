#pragma once
// The hit registry: every colliding object's entry in one of 22 hit groups,
// each entry with a chain of shapes, the removal queue, and the reports the
// collision pass hands to the entries' handlers.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kHitGroups = 22;
inline constexpr uint32_t kHitEntrySize = 40;
inline constexpr uint32_t kDeferredSlots = 5;
// A new shape's contact value: the owner writes its own over it.
inline constexpr uint32_t kUnsetContactValue = 32767;

// What a sprite is drawn with: where on the screen, at which level, and
// which part of its texture.
struct SpriteParameters {
  be<int32_t> x, y, level, u, v, width, height;
};
XRT_CHECK_SIZE(SpriteParameters, 28);

// One hit group's list of entries, in registration order. The fourth
// character's collision pass is described with 12-byte groups whose head is
// their first word; the registry's own layout, which every library's
// registration writes, has the count first and the first entry at +4, and
// holds: the pass walks from `first`.
struct HitGroupHead {
  be<uint32_t> count;
  be<uint32_t> first;
  be<uint32_t> last;
};
XRT_CHECK_SIZE(HitGroupHead, 12);

// One colliding object's registration: its group, its chain of shapes and
// the handler that hears of its contacts.
struct HitEntry {
  be<uint32_t> next;
  be<uint32_t> previous;
  be<uint32_t> enabled;      // the pass considers the entry only while this is set
  be<uint32_t> in_use;
  be<uint32_t> group;
  be<uint32_t> shape_count;
  be<uint32_t> copy_word;    // copied into its shapes' `copy_word` as the owner fetches them
  be<uint32_t> first_shape;
  be<uint32_t> handler;      // routine told of the entry's contacts, 0 for none
  be<uint32_t> context;      // handed to the handler
};
XRT_CHECK_OFFSET(HitEntry, copy_word, 24);
XRT_CHECK_OFFSET(HitEntry, first_shape, 28);
XRT_CHECK_SIZE(HitEntry, kHitEntrySize);

// What the owner sets of a shape, and what the handlers are given.
struct HitShapeParams {
  be<uint32_t> flags;
  be<uint32_t> tag;          // copied into the reports of the contacts the shape is the target of
  be<int32_t> extent_right, extent_left, extent_down, extent_up;
  be<uint32_t> value;        // contact value (damage) exchanged in the reports
  // An owner's layout sets the offsets as whole words; the hit tests read
  // their upper halves.
  union {
    be<int16_t> offset_x;
    be<uint32_t> offset_word_x;
  };
  union {
    be<int16_t> offset_y;
    be<uint32_t> offset_word_y;
  };
  be<uint32_t> position;     // the owner's x, y pair (16.16), or 0
  be<uint32_t> copy_word;    // the entry's `copy_word`, where its owner copies it
  be<uint32_t> recorded_box[4];  // contact rectangle: bottom, top, right, left (whole pixels)
  be<int32_t> chain_points;      // the scene chains': number of points (group 4: end y)
  be<int32_t> chain_length;      // the scene chains': length, 16.16
  be<uint32_t> accepted;         // a slot-group shape's handler took a contact
  uint8_t owner_word_72[4];
};
XRT_CHECK_OFFSET(HitShapeParams, value, 24);
XRT_CHECK_OFFSET(HitShapeParams, position, 36);
XRT_CHECK_OFFSET(HitShapeParams, recorded_box, 44);
XRT_CHECK_OFFSET(HitShapeParams, accepted, 68);
XRT_CHECK_SIZE(HitShapeParams, 76);

// The first 100 bytes of a shape (the longer shapes carry one params word
// more).
struct HitShape {
  be<uint32_t> next;
  be<uint32_t> previous;
  be<uint32_t> enabled;   // the owner's switch
  be<uint32_t> active;    // cleared by a handler that declines more contacts
  be<uint32_t> in_use;
  be<uint32_t> contact_flags;  // one bit per kind of contact this frame
  HitShapeParams params;
};
XRT_CHECK_OFFSET(HitShape, params, 24);
XRT_CHECK_SIZE(HitShape, 100);

// A shape of the common build's registry, one params word longer.
struct LongHitShape {
  HitShape shape;
  be<uint32_t> side;  // the anchored objects' side
};
XRT_CHECK_OFFSET(LongHitShape, side, 100);
XRT_CHECK_SIZE(LongHitShape, 104);

// The report a handler is given of one contact.
struct HitReport {
  be<uint32_t> kind;
  be<uint32_t> value;
  be<uint32_t> side_record;
  be<uint32_t> other_entry;
  be<int32_t> other_top;
  be<uint32_t> other_x, other_y;  // 16.16
  be<uint32_t> tag;
};
XRT_CHECK_SIZE(HitReport, 32);

inline gp<HitGroupHead> HitGroupHeadOf(const GuestContext& c, uint32_t group) {
  return gp<HitGroupHead>(c.Address(sym::HitGroupHeads) + sizeof(HitGroupHead) * group);
}

// Frees every entry waiting in the removal queue (the collision pass does,
// at its start).
void FreeQueuedHitEntries(GuestContext& c);
// Sets the enabled word of the entry's shape `i` (nothing without an entry
// or that shape).
void SetHitShapeEnabled(GuestContext& c, gp<HitEntry> entry, uint32_t i, uint32_t value);

// A shape's box as the collision tests hand it on: whole pixels, edges
// included.
struct HitShapeBox {
  be<int32_t> right, left, bottom, top;
};
XRT_CHECK_SIZE(HitShapeBox, 16);

struct HitPoint {
  int32_t x, y;
};

// The whole-pixel part of a 16.16 value.
inline int32_t WholePixels(uint32_t fixed) { return static_cast<int16_t>(fixed >> 16); }

// The point of a shape's position word (0,0 without one).
inline HitPoint PositionOf(const HitShapeParams& params) {
  if (const uint32_t position = params.position) {
    return {WholePixels(*gp<be<uint32_t>>(position)), WholePixels(*gp<be<uint32_t>>(position + 4))};
  }
  return {0, 0};
}

inline HitPoint CentreOf(const HitShape& shape) {
  const HitPoint at = PositionOf(shape.params);
  return {AddWrap(shape.params.offset_x.get(), at.x), AddWrap(shape.params.offset_y.get(), at.y)};
}

// A box's edges in host form, for the tests' inner loops.
struct HitEdges {
  int32_t right, left, bottom, top;
};

inline HitEdges EdgesOf(const HitShape& shape) {
  const HitPoint c = CentreOf(shape);
  return {AddWrap(c.x, shape.params.extent_right.get()), SubWrap(c.x, shape.params.extent_left.get()),
          AddWrap(c.y, shape.params.extent_down.get()), SubWrap(c.y, shape.params.extent_up.get())};
}
inline HitEdges EdgesOf(const HitShapeBox& box) {
  return {box.right.get(), box.left.get(), box.bottom.get(), box.top.get()};
}

inline void FillBox(const HitShape& shape, HitShapeBox& box) {
  const HitEdges e = EdgesOf(shape);
  box.right = e.right;
  box.left = e.left;
  box.bottom = e.bottom;
  box.top = e.top;
}

inline bool EdgesTouch(const HitEdges& a, const HitEdges& b) {
  return a.top <= b.bottom && b.top <= a.bottom && b.left <= a.right && a.left <= b.right;
}

inline bool BoxTouchesShape(const HitShapeBox& box, const HitShape& shape) {
  return EdgesTouch(EdgesOf(box), EdgesOf(shape));
}

inline bool PointInBox(const HitShapeBox& box, HitPoint p) {
  return box.top.get() <= p.y && p.y <= box.bottom.get() && box.left.get() <= p.x &&
         p.x <= box.right.get();
}

// Tells an entry's handler of a contact of its shape; false when the
// handler answered 0. An entry without a handler is not told.
inline bool TellHitHandler(GuestContext& c, gp<HitEntry> entry, uint32_t report, gp<HitShape> shape) {
  const uint32_t handler = entry->handler;
  if (handler == 0) return true;
  return c.Call<uint32_t>(handler, report, shape.address() + offsetof(HitShape, params),
                          entry->context.get()) != 0;
}

// One side's deferred slots: per slot group, the hostile entry and shape
// whose contact its handler accepted, the value and the target's tag.
struct DeferredSlotWords {
  DataSymbol entries, shapes, values, tags;
};
inline DeferredSlotWords DeferredSlotsOf(uint32_t side) {
  if (side == 0) {
    return {sym::DeferredSlotEntriesSide0, sym::DeferredSlotShapesSide0, sym::DeferredSlotValuesSide0,
            sym::DeferredSlotTagsSide0};
  }
  return {sym::DeferredSlotEntriesSide1, sym::DeferredSlotShapesSide1, sym::DeferredSlotValuesSide1,
          sym::DeferredSlotTagsSide1};
}

// Queues an entry for removal, the steps every owner takes to withdraw its
// entry: it takes no more hits from now on and is freed at the start of the
// next collision pass. False (nothing changed) for no entry or a full queue.
inline bool QueueHitEntryRemoval(const GuestContext& c, gp<HitEntry> entry) {
  if (!entry) return false;
  be<uint32_t>& count = Word(c, sym::HitRemovalCount);
  const int32_t n = static_cast<int32_t>(count.get());
  // A count outside the queue (negative included) queues nothing.
  if (n < 0 || n > static_cast<int32_t>(Build().sprite_list_entries) - 1) return false;
  entry->enabled = 0;
  Word(c, sym::HitRemovalQueue, static_cast<uint32_t>(n)) = entry.address();
  count = static_cast<uint32_t>(n + 1);
  return true;
}

// Switches a registered entry off and takes its handler away: what becomes
// of an entry that the full removal queue cannot take, so that it never
// calls a handler on a record that has gone or been reused.
inline void SwitchOffHitEntry(gp<HitEntry> entry) {
  if (!entry) return;
  entry->enabled = 0;
  entry->handler = 0;
}

// Gives an entry back: queued for removal, or, with the queue full, left
// registered but switched off.
inline void RetireHitEntry(const GuestContext& c, gp<HitEntry> entry) {
  if (!QueueHitEntryRemoval(c, entry)) SwitchOffHitEntry(entry);
}

// The contact flags that the pass left in an entry's shapes this frame, all
// shapes' flags together; the shapes' flags are cleared. 0 for no entry.
inline uint32_t TakeHitContactFlags(gp<HitEntry> entry) {
  uint32_t flags = 0;
  if (!entry) return 0;
  for (gp<HitShape> shape(entry->first_shape); shape; shape = gp<HitShape>(shape->next)) {
    flags |= shape->contact_flags.get();
    shape->contact_flags = 0;
  }
  return flags;
}

// Draws sprite `id` of the module's sprite table at (x, y) on `level`
// (sprite_by_id.cpp).
uint32_t DrawSpriteById(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t level);
// Fills, in `frame`, the parameter record that the sprite-by-id routines
// hand to the sprite's texture page for sprite `id` at (x, y) on `level`,
// and gives that page; 0 for an id past the table.
uint32_t FillSpriteParameters(GuestContext& c, StackFrame& frame, uint32_t id, uint32_t x, uint32_t y,
                              uint32_t level, uint32_t* page);

}  // namespace orvane::module
