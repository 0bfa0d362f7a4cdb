// The grapple chain: a body with a chain of seven links whose far end, the
// tip, shoots out along a heading until it reaches the edge of the
// playfield and sticks there; then the body accelerates after it, past the
// tip and out of the playfield. The body and every link take hits, which
// make the chain flash and go on to the parent. In mode 2 the body fires
// ring bursts once the tip holds. The chain bursts when its parent posts
// its end code.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

// The chain's own names stand in a namespace of their own, apart from the
// other object types of this folder.
namespace orvane::module::grapple_chain {
namespace {

enum GrappleState : uint32_t { kWaiting = 0, kExtending = 1, kAnchored = 2, kPulled = 3 };

struct GrappleChainWork {
  be<uint32_t> parent;  // P
  be<uint32_t> parent_record;
  be<uint32_t> state;
  be<int32_t> x, y;     // the body
  uint8_t unused_20[32];
  be<int32_t> tip_x, tip_y;
  be<uint32_t> tip_anchored;
  be<int32_t> tip_speed;
  uint8_t unused_68[28];
  be<int32_t> wait;
  uint8_t unused_100[8];
  be<int32_t> speed;    // the body's
  uint8_t unused_112[4];
  be<uint32_t> heading;
  uint8_t unused_120[32];
  be<uint32_t> object;
  uint8_t unused_156[4];
  be<uint32_t> colour;
  be<uint32_t> flashes;
  uint8_t unused_168[4];
  be<int32_t> scroll_layer;
  be<int32_t> burst_countdown;
  be<int32_t> burst_reload;
  be<int32_t> bursts_left;
  uint8_t unused_188[4];
  be<int32_t> burst_speed;
  be<uint32_t> ring_angle;  // never written: every ring starts at 0
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(GrappleChainWork, x, 12);
XRT_CHECK_OFFSET(GrappleChainWork, tip_x, 52);
XRT_CHECK_OFFSET(GrappleChainWork, tip_speed, 64);
XRT_CHECK_OFFSET(GrappleChainWork, wait, 96);
XRT_CHECK_OFFSET(GrappleChainWork, speed, 108);
XRT_CHECK_OFFSET(GrappleChainWork, heading, 116);
XRT_CHECK_OFFSET(GrappleChainWork, object, 152);
XRT_CHECK_OFFSET(GrappleChainWork, colour, 160);
XRT_CHECK_OFFSET(GrappleChainWork, scroll_layer, 172);
XRT_CHECK_OFFSET(GrappleChainWork, burst_speed, 192);
XRT_CHECK_SIZE(GrappleChainWork, 204);
static_assert(kGrappleChainMember.own_record == offsetof(GrappleChainWork, object) &&
              kGrappleChainMember.position == offsetof(GrappleChainWork, x) &&
              kGrappleChainMember.scroll_layer == offsetof(GrappleChainWork, scroll_layer) &&
              kGrappleChainMember.entry == offsetof(GrappleChainWork, entry));

constexpr const PodMember& kMember = kGrappleChainMember;

// Spawn parameters: the heading and the parent record.
constexpr uint32_t kHeadingParameter = 3;
constexpr uint32_t kParentParameter = 5;

// The body node and seven link nodes, all anchored at the body; mode 2
// makes them smaller.
constexpr uint32_t kNodes = 8;
constexpr uint32_t kLinks = 7;
constexpr uint32_t kNodeWord = 1;
constexpr int32_t kBodyExtent = 20, kLinkExtent = 6;
constexpr int32_t kMode2BodyExtent = 16, kMode2LinkExtent = 4;

constexpr int32_t kDrawOrder = 100;
constexpr int32_t kTopTipSpeed = 32;
// Where the tip sticks, and the margins the body leaves by.
constexpr int32_t kFieldRight = 240 * kUnit;
constexpr int32_t kTipTop = 16 * kUnit;
constexpr int32_t kFieldBottom = 320 * kUnit;
constexpr int32_t kLeftMargin = -64 * kUnit, kRightMargin = 304 * kUnit;
constexpr int32_t kTopMargin = -48 * kUnit, kBottomMargin = 384 * kUnit;

constexpr uint32_t kBodySprite = 34409;
constexpr uint32_t kOddLinkSprite = 34441, kEvenLinkSprite = 34442;
constexpr uint32_t kLinkGlowSprite = 401;
constexpr uint32_t kBodyLayer = 210, kOddLinkLayer = 212, kEvenLinkLayer = 211;
constexpr uint32_t kGlowLevel = 0x80;

// The mode-2 ring bursts (kind 27), with the game block's fire-anywhere
// byte set and, in the first character's abnormal style, with it clear.
constexpr uint32_t kRingKind = 27;
struct RingPattern {
  int32_t reload, bursts, speed;
};
constexpr RingPattern kRingPattern{1, 8, -16};
constexpr RingPattern kRingSoftened{3, 5, -36};
constexpr int32_t kFirstBurst = 8;

gp<GrappleChainWork> WorkOf(gp<ObjectRecord> object) {
  return gp<GrappleChainWork>(object->work_address);
}

bool Softened(GuestContext& c) { return GameBlock::Current(c)->fire_anywhere == 0; }

void SetExtents(gp<HitEntry> entry, int32_t body, int32_t link, uint32_t anchor) {
  for (uint32_t k = 0; k < kNodes; ++k) {
    const int32_t e = k == 0 ? body : link;
    LayOutPodNode(LayoutCell(entry, k), PodNodeLayout{kNodeWord, {e, e, e, e}}, anchor);
  }
}

// The step from one link to the next: a seventh of the way to the tip,
// truncated.
struct LinkStep {
  int32_t x, y;
};
LinkStep StepOf(gp<GrappleChainWork> w) {
  return {SubWrap(w->tip_x, w->x) / static_cast<int32_t>(kLinks),
          SubWrap(w->tip_y, w->y) / static_cast<int32_t>(kLinks)};
}

// ---- set-up -----------------------------------------------------------------

void SetUpGrappleChain(GuestContext& c, gp<ObjectRecord> object, bool softened) {
  // Without a work area the set-up stays in its slot and runs again.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object,
                       static_cast<uint32_t>(sizeof(GrappleChainWork)),
                       c.Address(sym::GrappleChainInit)) == 0) {
    return;
  }
  const gp<GrappleChainWork> w = WorkOf(object);
  std::memset(HostOf(w.address()), 0, sizeof(GrappleChainWork));
  w->object = object.address();

  const gp<HitEntry> entry =
      SetUpPodHitArea(c, w.address(), kMember, kNodes, sym::GrappleChainHit);
  const uint32_t anchor = w.address() + offsetof(GrappleChainWork, x);
  SetExtents(entry, kBodyExtent, kLinkExtent, anchor);

  w->x = object->x.get();
  w->y = object->y.get();
  object->draw_order = kDrawOrder;
  w->tip_x = w->x.get();
  w->tip_y = w->y.get();
  w->heading = SpawnParameter(object, kHeadingParameter).get();
  w->speed = 0;
  const uint32_t parent_record = SpawnParameter(object, kParentParameter);
  w->parent = PodParentAtSetUp(parent_record);
  w->parent_record = parent_record;
  w->wait = 0;

  switch (GameBlock::Current(c)->mode.get()) {
    case 1:
      object->second_update = c.Address(sym::GrappleChainMode1Motion);
      break;
    case 2: {
      const RingPattern& p = softened ? kRingSoftened : kRingPattern;
      w->burst_countdown = kFirstBurst;
      w->burst_reload = p.reload;
      w->bursts_left = p.bursts;
      w->burst_speed = p.speed;
      SetExtents(entry, kMode2BodyExtent, kMode2LinkExtent, anchor);
      object->second_update = c.Address(sym::GrappleChainMode2Motion);
      break;
    }
    default:
      break;
  }

  object->update = c.Address(sym::GrappleChainUpdate);
  object->draw = c.Address(sym::GrappleChainDraw);
  object->release = c.Address(sym::GrappleChainRelease);
}

void GrappleChainInitWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  SetUpGrappleChain(c, object, Softened(c));
}
void GrappleChainInitDirect(GuestContext& c, gp<ObjectRecord> object) {
  SetUpGrappleChain(c, object, false);
}

void GrappleChainInit(GuestContext& c, gp<ObjectRecord> object) {
  // The descriptor's switch picks the version: false, direct; true, the rules.
  RunVersion<GrappleChainInitDirect, GrappleChainInitWithStateRules>(
      Build().player_state_fire_rules, c, object);
}

// ---- update and draw --------------------------------------------------------

void GrappleChainUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GrappleChainWork> w = WorkOf(object);
  if (PodParentEnded(w.address(), kMember)) {
    GrappleChainBurst(c, w.address());
    c.Call(sym::EnlistObject, object);
    return;
  }

  uint32_t hits = 0;
  const gp<HitEntry> entry = PodEntry(w.address(), kMember);
  for (uint32_t k = 0; k < kNodes; ++k) {
    const gp<HitShape> node = FindCell(entry, k);
    if (!node) break;
    hits |= node->contact_flags.get();
    node->contact_flags = 0;
  }
  w->colour = kPartColour;
  if ((hits & kCellHitFlags) != 0) {
    w->flashes = w->flashes.get() + 1;
    if ((w->flashes.get() & 1) != 0) w->colour = kHitFlashColour;
  }

  const uint32_t a = w->heading.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed.get()));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed.get()));

  // The tip drifts with the layer until it holds.
  const int32_t x = w->x;
  DriftWithLayer(c, w->x, w.address(), kMember);
  if (w->tip_anchored.get() == 0) w->tip_x = AddWrap(w->tip_x, SubWrap(w->x, x));
}

gp<SpriteCommand> DrawTinted(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer,
                             uint32_t colour) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  if (sprite) sprite->colour = colour;
  return sprite;
}

void GrappleChainDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GrappleChainWork> w = WorkOf(object);
  const int32_t x = w->x, y = w->y;
  const gp<int8_t> offsets(c.Address(sym::PodOpeningOffsets));
  DrawTinted(c, BuildSpriteId(kBodySprite), AddWrap(x, offsets[0] * kUnit),
             AddWrap(y, offsets[1] * kUnit), kBodyLayer, w->colour);

  DrawGlowCross(c, x, y, kBodyLayer, kGlowLevel);

  const LinkStep step = StepOf(w);
  for (uint32_t j = 1; j <= kLinks; ++j) {
    const int32_t px = AddWrap(x, MulWrap(static_cast<int32_t>(j), step.x));
    const int32_t py = AddWrap(y, MulWrap(static_cast<int32_t>(j), step.y));
    const bool odd = (j & 1) != 0;
    DrawTinted(c, BuildSpriteId(odd ? kOddLinkSprite : kEvenLinkSprite), px, py,
               odd ? kOddLinkLayer : kEvenLinkLayer, w->colour);
    DrawPodGlow(c, kLinkGlowSprite, px, py, kOddLinkLayer, kGlowLevel);
  }
}

// ---- flights ----------------------------------------------------------------

// The first two states of both flights: a wait, then the tip shoots out and
// sticks at the first edge it reaches (each edge clamped on its own).
void ExtendTip(GuestContext& c, gp<GrappleChainWork> w) {
  if (w->state.get() == kWaiting) {
    w->wait = SubWrap(w->wait, 1);
    if (w->wait > 0) return;
    w->state = kExtending;
    return;
  }
  const int32_t s = std::min(AddWrap(w->tip_speed, 1), kTopTipSpeed);
  w->tip_speed = s;
  const uint32_t h = w->heading.get() & kAngleMask;
  w->tip_x = AddWrap(w->tip_x, MulWrap(Sine(c, h), s));
  w->tip_y = AddWrap(w->tip_y, MulWrap(Sine(c, h + 128), s));
  const auto hold = [&w](be<int32_t>& coordinate, int32_t edge) {
    coordinate = edge;
    w->tip_anchored = 1;
    w->state = kAnchored;
  };
  if (w->tip_x <= 0) hold(w->tip_x, 0);
  if (w->tip_x >= kFieldRight) hold(w->tip_x, kFieldRight);
  if (w->tip_y <= kTipTop) hold(w->tip_y, kTipTop);
  if (w->tip_y >= kFieldBottom) hold(w->tip_y, kFieldBottom);
}

// Pulls the body on; true once it has left the margins and the chain ended.
bool PullBody(GuestContext& c, gp<ObjectRecord> object, gp<GrappleChainWork> w) {
  w->speed = AddWrap(w->speed, 1);
  if (w->x <= kLeftMargin || w->x >= kRightMargin || w->y <= kTopMargin || w->y >= kBottomMargin) {
    EndPodFlight(c, object, w.address(), kMember);
    return true;
  }
  return false;
}

// The link nodes follow the drawn links; the body node keeps offset 0.
void PlaceLinkNodes(gp<GrappleChainWork> w) {
  const LinkStep step = StepOf(w);
  const gp<HitEntry> entry = PodEntry(w.address(), kMember);
  for (uint32_t j = 1; j <= kLinks; ++j) {
    const gp<HitShape> node = FindCell(entry, j);
    if (!node) break;
    node->params.offset_word_x = static_cast<uint32_t>(MulWrap(static_cast<int32_t>(j), step.x));
    node->params.offset_word_y = static_cast<uint32_t>(MulWrap(static_cast<int32_t>(j), step.y));
  }
}

void GrappleChainMode1Motion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GrappleChainWork> w = WorkOf(object);
  switch (w->state.get()) {
    case kWaiting:
    case kExtending:
      ExtendTip(c, w);
      break;
    case kAnchored:
      w->speed = AddWrap(w->speed, 1);
      w->state = kPulled;
      break;
    case kPulled:
      if (PullBody(c, object, w)) return;
      break;
    default:
      break;
  }
  PlaceLinkNodes(w);
}

// The mode-2 ring: 16 shots from angle 0 (or, softened, 10 along the
// heading), fired through the fire routine or taken straight from the pool.
enum class RingFire : uint8_t { kStateRules, kDirect };

void FireRing(GuestContext& c, gp<ObjectRecord> object, gp<GrappleChainWork> w, RingFire how) {
  w->burst_countdown = SubWrap(w->burst_countdown, 1);
  if (w->burst_countdown >= 0) return;
  w->burst_countdown = w->burst_reload.get();
  const int32_t x = w->x, y = w->y;
  if (how == RingFire::kDirect) {
    FirePodBullet(c, object, kRingKind, x, y, w->burst_speed, w->ring_angle, 16, 32);
    w->burst_speed = AddWrap(w->burst_speed, 2);
  } else if (!Softened(c)) {
    c.Call(sym::FireEnemyBullet, object, kRingKind, x, y, w->burst_speed.get(),
           w->ring_angle.get(), 16u, 32u, 0u);
    w->burst_speed = AddWrap(w->burst_speed, 2);
  } else {
    c.Call(sym::FireEnemyBullet, object, kRingKind, x, y, w->burst_speed.get(), w->heading.get(),
           10u, 51u, 0u);
    w->burst_speed = AddWrap(w->burst_speed, 1);
  }
  w->bursts_left = SubWrap(w->bursts_left, 1);
}

void Mode2Motion(GuestContext& c, gp<ObjectRecord> object, RingFire how) {
  const gp<GrappleChainWork> w = WorkOf(object);
  switch (w->state.get()) {
    case kWaiting:
    case kExtending:
      ExtendTip(c, w);
      break;
    case kAnchored:
      if (w->bursts_left.get() != 0) FireRing(c, object, w, how);
      if (PullBody(c, object, w)) return;
      break;
    default:
      break;
  }
  PlaceLinkNodes(w);
}

void GrappleChainMode2MotionWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  Mode2Motion(c, object, RingFire::kStateRules);
}
void GrappleChainMode2MotionDirect(GuestContext& c, gp<ObjectRecord> object) {
  Mode2Motion(c, object, RingFire::kDirect);
}

void GrappleChainMode2Motion(GuestContext& c, gp<ObjectRecord> object) {
  RunVersion<GrappleChainMode2MotionDirect, GrappleChainMode2MotionWithStateRules>(
      Build().player_state_fire_rules, c, object);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::GrappleChainInit, GrappleChainInit);
XRT_GUEST_ROUTINE(sym::GrappleChainUpdate, GrappleChainUpdate);
XRT_GUEST_ROUTINE(sym::GrappleChainDraw, GrappleChainDraw);
XRT_GUEST_ROUTINE(sym::GrappleChainMode1Motion, GrappleChainMode1Motion);
XRT_GUEST_ROUTINE(sym::GrappleChainMode2Motion, GrappleChainMode2Motion);

}  // namespace orvane::module::grapple_chain
