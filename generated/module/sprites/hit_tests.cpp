// The hit-test passes over the sprite lists: each walks one list, tests the
// eligible nodes against a probe box and tells the handlers of both sides.
#include <cstring>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPointList = 20;
constexpr uint32_t kPlayerBList = 19;
constexpr uint32_t kExcludedMode = 0x20;
constexpr uint32_t kPlayerMode = 0x01;
constexpr uint32_t kHitFlag = 0x400;
constexpr uint32_t kPointProbeFlag = 0x10;
constexpr uint32_t kHalvedKind = 32;  // player hits that the mode word 2 weakens
constexpr uint32_t kWeakMode = 2;
constexpr uint32_t kLongNodeWord = 100;
constexpr uint32_t kFirstGroupList = 6, kSecondGroupList = 11;

using ProbeBox = HitShapeBox;

// A hit message as the handlers read it; the longer form has a ninth word.
struct HitMessage {
  be<uint32_t> kind;
  be<uint32_t> value;
  be<uint32_t> player;
  be<uint32_t> caller_value;
  be<uint32_t> zero_16;
  be<uint32_t> x, y;
  be<uint32_t> zero_28;
  be<uint32_t> ninth;
};
XRT_CHECK_SIZE(HitMessage, 36);
// Frame room for two messages, each at an 8-byte boundary.
constexpr uint32_t kTwoMessages = 2 * 40;

uint32_t MessageSize() { return Build().long_hit_messages ? 36 : 32; }

bool Overlaps(const ProbeBox& box, const HitShape& node) { return BoxTouchesShape(box, node); }

bool Tell(GuestContext& c, gp<HitEntry> entry, uint32_t message, uint32_t node) {
  return TellHitHandler(c, entry, message, gp<HitShape>(node));
}

// Both handlers of one hit, the hit entry's first.
void TellBoth(GuestContext& c, gp<HitEntry> hit, gp<HitShape> node, uint32_t to_hit,
              gp<HitEntry> probe_entry, gp<HitShape> probe, uint32_t to_probe) {
  if (!Tell(c, hit, to_hit, node.address())) node->active = 0;
  if (!Tell(c, probe_entry, to_probe, probe.address())) probe->active = 0;
}

// Walks the list's active entries and their active nodes while the probe
// node stays enabled; `visit` tests and acts on one node.
template <typename Visit>
void Walk(GuestContext& c, uint32_t list, gp<HitShape> probe, Visit visit) {
  // The list number is the caller's: past the heads there is no list.
  if (list >= kHitGroups) return;
  const gp<HitGroupHead> head(c.Address(sym::HitGroupHeads) + sizeof(HitGroupHead) * list);
  for (uint32_t at = head->first; at != 0;) {
    const gp<HitEntry> entry(at);
    if (entry->enabled.get() != 0) {
      for (uint32_t n = entry->first_shape; n != 0;) {
        if (probe->active.get() == 0) break;
        const gp<HitShape> node(n);
        if (node->enabled.get() != 0) visit(entry, node);
        n = node->next;
      }
    }
    at = entry->next;
  }
}

struct Messages {
  uint32_t to_hit, to_probe;
};
Messages ClearedMessages(StackFrame& frame) {
  return {frame.Alloc<HitMessage>().address(), frame.Alloc<HitMessage>().address()};
}
gp<HitMessage> M(uint32_t address) { return gp<HitMessage>(address); }
void Clear(uint32_t message) { std::memset(HostOf(message), 0, MessageSize()); }

// The block of player `player` in the game block that the sprite list keeps.
uint32_t PlayerBlockOf(GuestContext& c, uint32_t player) {
  return GameBlock(Word(c, sym::HitGameBlockPointer)).player(player).address();
}

uint32_t CollideHostileShape(GuestContext& c, uint32_t list, gp<ProbeBox> box, gp<HitShape> probe,
                     gp<HitEntry> probe_entry, uint32_t kind) {
  const uint32_t probe_kind = static_cast<uint32_t>(static_cast<int16_t>(kind));
  StackFrame frame(c.ctx, c.base, kTwoMessages);
  const Messages m = ClearedMessages(frame);
  Walk(c, list, probe, [&](gp<HitEntry> entry, gp<HitShape> node) {
    if (entry == probe_entry || (node->params.flags.get() & kExcludedMode) || node->active.get() == 0)
      return;
    if (!Overlaps(*box, *node)) return;
    node->contact_flags |= kHitFlag;
    probe->contact_flags |= probe_kind;
    Clear(m.to_hit);
    Clear(m.to_probe);
    M(m.to_hit)->kind = kHitFlag;
    M(m.to_hit)->value = probe->params.value.get();
    M(m.to_probe)->kind = probe_kind;
    M(m.to_probe)->value = node->params.value.get();
    TellBoth(c, entry, node, m.to_hit, probe_entry, probe, m.to_probe);
  });
  return 1;
}

uint32_t CollideHostilePointGroup(GuestContext& c, gp<ProbeBox> box, gp<HitShape> probe,
                          gp<HitEntry> probe_entry, int32_t x, int32_t y) {
  StackFrame frame(c.ctx, c.base, kTwoMessages);
  const Messages m = ClearedMessages(frame);
  Walk(c, kPointList, probe, [&](gp<HitEntry> entry, gp<HitShape> node) {
    if ((node->params.flags.get() & kExcludedMode) || node->active.get() == 0) return;
    // The game reads the point through the node's position address as it
    // stands; a node without one (address 0) is taken at (0, 0), as the box
    // passes centre it, rather than read from address 0.
    const HitPoint point = PositionOf(node->params);
    if (!PointInBox(*box, point)) return;
    const int32_t px = point.x, py = point.y;
    node->contact_flags |= kHitFlag;
    probe->contact_flags |= kPointProbeFlag;
    Clear(m.to_hit);
    Clear(m.to_probe);
    M(m.to_hit)->kind = kHitFlag;
    M(m.to_hit)->x = static_cast<uint32_t>(x) << 16;
    M(m.to_hit)->y = static_cast<uint32_t>(y) << 16;
    M(m.to_probe)->kind = kPointProbeFlag;
    M(m.to_probe)->x = static_cast<uint32_t>(px) << 16;
    M(m.to_probe)->y = static_cast<uint32_t>(py) << 16;
    TellBoth(c, entry, node, m.to_hit, probe_entry, probe, m.to_probe);
  });
  return 1;
}

uint32_t CollideWithSlotGroup(GuestContext& c, uint32_t group, gp<ProbeBox> box,
                             gp<HitShape> probe, uint32_t value, int32_t amount,
                             uint32_t list, uint32_t limited) {
  // The message is handed on with only the caller's value written: zeroed
  // first, so no stale frame contents reach the handlers.
  StackFrame frame(c.ctx, c.base, sizeof(HitMessage));
  const uint32_t message = frame.Alloc<HitMessage>().address();
  const uint32_t first = group == 0 ? kFirstGroupList : kSecondGroupList;
  const DeferredSlotWords slots = DeferredSlotsOf(group == 0 ? 0 : 1);
  const int32_t limit =
      gp<be<int32_t>>(c.Address(sym::SideThresholdTable) + 4 * Word(c, sym::PassThresholdIndex).get())
          ->get();
  Walk(c, list, probe, [&](gp<HitEntry> entry, gp<HitShape> node) {
    if (!Overlaps(*box, *node)) return;
    node->params.recorded_box[0] = static_cast<uint32_t>(box->bottom.get());
    node->params.recorded_box[1] = static_cast<uint32_t>(box->top.get());
    node->params.recorded_box[2] = static_cast<uint32_t>(box->right.get());
    node->params.recorded_box[3] = static_cast<uint32_t>(box->left.get());
    M(message)->caller_value = value;
    if (entry->handler.get() == 0 || !Tell(c, entry, message, node.address())) return;
    node->params.accepted = 1;
    // Only lists 6 to 10 and 11 to 15 have records.
    const uint32_t i = list - first;
    if (i >= kDeferredSlots) return;
    Word(c, slots.entries, i) = value;
    Word(c, slots.shapes, i) = probe.address();
    Word(c, slots.tags, i) = node->params.tag.get();
    Word(c, slots.values, i) = limited != 0 && amount >= limit ? 0 : node->params.value.get();
  });
  return 1;
}

uint32_t CollideSideAttack(GuestContext& c, uint32_t list, uint32_t player, gp<ProbeBox> box,
                              gp<HitShape> probe, gp<HitEntry> probe_entry,
                              uint32_t gate, uint32_t kind_a, uint32_t kind_b) {
  const uint32_t block = PlayerBlockOf(c, player);
  if (block == 0) return 0;
  const BuildDescriptor& build = Build();
  const uint32_t a = static_cast<uint32_t>(static_cast<int16_t>(kind_a));
  const uint32_t b = static_cast<uint32_t>(static_cast<int16_t>(kind_b));
  StackFrame frame(c.ctx, c.base, kTwoMessages);
  const Messages m = ClearedMessages(frame);
  const GameBlock game_block = GameBlock::Current(c);
  Walk(c, list, probe, [&](gp<HitEntry> entry, gp<HitShape> node) {
    if (node->active.get() == 0) return;
    if (gate != 0 && (node->params.flags.get() & kPlayerMode) == 0) return;
    if (!Overlaps(*box, *node)) return;
    node->contact_flags |= a;
    Clear(m.to_hit);
    Clear(m.to_probe);
    uint32_t value = probe->params.value;
    if (a == kHalvedKind &&
        game_block.hit_mode().get() == kWeakMode) {
      value = value * build.player_hit_percent / 100;
      if (value == 0) value = 1;
    }
    M(m.to_hit)->kind = a;
    M(m.to_hit)->value = value;
    M(m.to_hit)->player = block;
    if (build.long_hit_messages) {
      M(m.to_hit)->ninth = gp<be<uint32_t>>(probe.address() + kLongNodeWord)->get();
    }
    M(m.to_probe)->kind = b;
    TellBoth(c, entry, node, m.to_hit, probe_entry, probe, m.to_probe);
  });
  return 1;
}

uint32_t CollideSideShotGroup19(GuestContext& c, uint32_t player, gp<ProbeBox> box,
                               gp<HitEntry> probe_entry) {
  const uint32_t block = PlayerBlockOf(c, player);
  if (block == 0) return 0;
  const BuildDescriptor& build = Build();
  const gp<HitShape> probe(probe_entry->first_shape);
  // An entry without nodes has no probe to hit with.
  if (!probe) return 1;
  // Messages of which only some words are written: zeroed first.
  StackFrame frame(c.ctx, c.base, kTwoMessages);
  const Messages m = ClearedMessages(frame);
  Walk(c, kPlayerBList, probe, [&](gp<HitEntry> entry, gp<HitShape> node) {
    if (node->active.get() == 0) return;
    if (!Overlaps(*box, *node)) return;
    node->contact_flags |= build.player_b_hit_flag;
    M(m.to_hit)->player = block;
    if (build.long_hit_messages) {
      M(m.to_hit)->ninth = gp<be<uint32_t>>(probe.address() + kLongNodeWord)->get();
    }
    M(m.to_probe)->kind = build.player_b_hit_kind;
    M(m.to_probe)->value = node->params.recorded_box[0].get();
    TellBoth(c, entry, node, m.to_hit, probe_entry, probe, m.to_probe);
  });
  return 1;
}

uint32_t CountEnabledHitShapes(GuestContext&, gp<HitGroupHead> head) {
  uint32_t count = 0;
  for (uint32_t at = head->first; at != 0; at = gp<HitEntry>(at)->next) {
    const gp<HitEntry> entry(at);
    if (entry->enabled.get() == 0) continue;
    for (uint32_t n = entry->first_shape; n != 0; n = gp<HitShape>(n)->next) {
      if (gp<HitShape>(n)->enabled.get() != 0) ++count;
    }
  }
  return count;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CollideHostileShape, CollideHostileShape);
XRT_GUEST_ROUTINE(sym::CollideHostilePointGroup, CollideHostilePointGroup);
XRT_GUEST_ROUTINE(sym::CollideWithSlotGroup, CollideWithSlotGroup);
XRT_GUEST_ROUTINE(sym::CollideSideAttack, CollideSideAttack);
XRT_GUEST_ROUTINE(sym::CollideSideShotGroup19, CollideSideShotGroup19);
XRT_GUEST_ROUTINE(sym::CountEnabledHitShapes, CountEnabledHitShapes);

}  // namespace orvane::module
