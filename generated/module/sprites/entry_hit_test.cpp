// The hit test of the collision entries against one tested object, once per
// tested object and side each frame: every live node of every enabled entry
// that touches the object is flagged, and both handlers hear of the hit.
//
// Most libraries test the node's point against the object's rectangle. The
// library whose player records carry two slots tests a node of the other
// slot's object by distance instead (a rough circle, its radius a share of
// the object's lower extent that follows the play mode), and its messages
// also tell the entry's handler the object's slot and the object's handler
// where the node was hit.

#include <cstring>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace entry_hit_test {

// The message kinds: to the entry that was hit, and to the tested object.
constexpr uint32_t kToEntry = 1;
constexpr uint32_t kToObject = 16;
constexpr uint32_t kHitBit = 1;
// The distance mode's radius: the mode's constant x 300 / 100 per cent of
// the object's lower extent.
constexpr int32_t kRadiusScale = 300;

// A hit message; the two-slot library's carry one word more (the tested
// object's slot, to the entry's handler).
struct EntryHitMessage {
  HitReport report;
  be<uint32_t> slot;
};
XRT_CHECK_OFFSET(EntryHitMessage, slot, 32);
XRT_CHECK_SIZE(EntryHitMessage, 36);

uint32_t MessageSize(bool two_slots) { return two_slots ? sizeof(EntryHitMessage) : sizeof(HitReport); }

// A node's point in 16.16 (0, 0 for a node without one).
struct FixedPoint {
  int32_t x, y;
};
FixedPoint FixedPointOf(const HitShape& node) {
  if (const uint32_t at = node.params.position) {
    return {static_cast<int32_t>(gp<be<uint32_t>>(at)->get()), static_cast<int32_t>(gp<be<uint32_t>>(at + 4)->get())};
  }
  return {0, 0};
}

uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// The rough distance of two points: the longer leg plus half the shorter,
// in whole units.
int32_t RoughDistance(FixedPoint a, FixedPoint b) {
  const auto dx = static_cast<int32_t>(Magnitude(SubWrap(a.x, b.x)));
  const auto dy = static_cast<int32_t>(Magnitude(SubWrap(a.y, b.y)));
  const int32_t longer = dx > dy ? dx : dy;
  const int32_t shorter = dx > dy ? dy : dx;
  return AddWrap(longer, shorter / 2) >> 16;
}

uint32_t TestHitEntriesInRect(GuestContext& c, uint32_t side, gp<HitShapeBox> box, gp<HitEntry> object,
                              int32_t object_y) {
  const GameBlock block = GameBlock::Current(c);
  const uint32_t record = block.player(side).address();
  if (record == 0) return 0;
  const gp<HitShape> own(object->first_shape);
  // An object without a node of its own has nothing to be hit with.
  if (!own) return 1;

  const bool two_slots = Build().entry_hit_test == EntryHitTestVersion::kSlotDistance;
  bool by_distance = false;
  int32_t radius = 0;
  uint32_t object_slot = 0;
  if (two_slots) {
    object_slot = gp<LongHitShape>(own.address())->side.get();
    by_distance = object_slot != gp<SlotPlayerRecord>(record)->current_slot.get();
    const auto k = static_cast<int32_t>(c.Call<uint32_t>(sym::SelectModeConstants, block.address()));
    const int32_t share = MulWrap(k, kRadiusScale) / 100;
    radius = MulWrap(share, SubWrap(box->bottom.get(), object_y)) / 100;
  }

  xrt::kit::StackFrame frame(c.ctx, c.base, 2 * 40);
  const gp<EntryHitMessage> to_entry = frame.Alloc<EntryHitMessage>();
  const gp<EntryHitMessage> to_object = frame.Alloc<EntryHitMessage>();
  const uint32_t size = MessageSize(two_slots);

  for (uint32_t at = Word(c, sym::CollisionEntryListHead); at != 0;) {
    const gp<HitEntry> entry(at);
    at = entry->next;
    if (entry->enabled.get() == 0) continue;
    for (uint32_t n = entry->first_shape; n != 0;) {
      // Once the object takes no more hits, the rest of the entries pass.
      if (own->active.get() == 0) break;
      const gp<HitShape> node(n);
      n = node->next;
      if (node->enabled.get() == 0 || node->active.get() == 0) continue;

      const HitPoint point = PositionOf(node->params);
      const bool hit =
          by_distance ? RoughDistance(FixedPointOf(*node), FixedPointOf(*own)) <= radius : PointInBox(*box, point);
      if (!hit) continue;

      node->contact_flags = node->contact_flags.get() | kHitBit;
      std::memset(HostOf(to_entry.address()), 0, size);
      std::memset(HostOf(to_object.address()), 0, size);
      to_entry->report.kind = kToEntry;
      to_entry->report.side_record = record;
      to_object->report.kind = kToObject;
      if (two_slots) {
        to_entry->slot = object_slot;
        to_object->report.other_x = static_cast<uint32_t>(point.x) << 16;
        to_object->report.other_y = static_cast<uint32_t>(point.y) << 16;
      }
      if (!TellHitHandler(c, entry, to_entry.address(), node)) node->active = 0;
      if (!TellHitHandler(c, object, to_object.address(), own)) own->active = 0;
    }
  }
  return 1;
}

}  // namespace entry_hit_test
}  // namespace

XRT_GUEST_ROUTINE(sym::TestHitEntriesInRect, entry_hit_test::TestHitEntriesInRect);

}  // namespace orvane::module
