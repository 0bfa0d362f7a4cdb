// The orb ring: eight orbs on a circle around the tinted enemy B that
// opens, swings back and forth and is drawn in perspective. The enemy
// commands every orb frame by frame: a long burst away from the centre, a
// stream that turns toward the player, and two kinds of single shots. The
// ring closes when the enemy asks for it, and ends at once in a burst when
// the enemy's first link record is enabled.
//
// The first character's normal module ends the ring in a burst of its own:
// its hit-and-link step, which links through the three-word target link.
//
// Sections: [work area] [set-up and update] [ring and orbs] [drawing]
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/tinted_unit_b.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace orb_ring {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---------------------------------------------------------------------------
// [work area]

// A shot group of an orb: its countdown and period, the shots it has left
// and the count it starts with, its heading and its speed.
struct OrbShots {
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> left;
  be<int32_t> length;
  be<uint32_t> heading;
  be<int32_t> speed;
};
XRT_CHECK_SIZE(OrbShots, 24);

struct Point3 {
  be<int32_t> x, y, z;  // 16.16
};

enum OrbState : int32_t { kIdle = 0, kBursting = 1, kStreaming = 2 };

struct RingOrb {
  Point3 offset;
  be<int32_t> screen_x, screen_y;  // 16.16
  be<int32_t> state;
  OrbShots burst;   // heading: aimA, away from the centre
  OrbShots stream;  // length: the stream's first count; heading: the stream's own
  OrbShots shot_a;  // heading: aimC
  OrbShots shot_b;  // heading: aimD
};
XRT_CHECK_OFFSET(RingOrb, state, 20);
XRT_CHECK_OFFSET(RingOrb, burst, 24);
XRT_CHECK_SIZE(RingOrb, 120);

struct OrbRingWork {
  be<uint32_t> parent_work;
  be<uint32_t> self;
  be<int32_t> centre_x, centre_y;  // 16.16
  be<int32_t> ring_state;          // 0 open, 1 closing
  RingOrb orbs[kRingOrbs];
  be<uint32_t> tilt;
  be<uint32_t> spin;
  be<int32_t> radius;
  be<uint32_t> phase;
  be<int32_t> phase_countdown;
  be<int32_t> phase_hold;
  be<int32_t> drift_speed;
  be<uint32_t> drift_heading;
  be<int32_t> frame_countdown;
  be<int32_t> frame_hold;
  be<int32_t> frame;
  be<int32_t> layer;
  uint8_t unused_1028[504];
};
XRT_CHECK_OFFSET(OrbRingWork, orbs, 20);
XRT_CHECK_OFFSET(OrbRingWork, tilt, 980);
XRT_CHECK_OFFSET(OrbRingWork, layer, 1024);
XRT_CHECK_SIZE(OrbRingWork, 1532);

constexpr int32_t kRingDepth = 216;
constexpr int32_t kOpenRadius = 288;
constexpr int32_t kOpenStep = 4;
constexpr int32_t kCloseStep = 2;
constexpr int32_t kFocalDepth = 0x1F40000;  // 500.0
constexpr uint32_t kOrbSpacing = 64;        // angle units between orbs
constexpr uint32_t kEndLink = 0;            // the parent's link record that ends the ring

// The orbs' shot rules.
constexpr uint32_t kBulletTemplateSize = sizeof(BulletTemplate);
constexpr uint32_t kBurstKind = 27;
constexpr uint32_t kStreamKind = 72;
constexpr uint32_t kShotAKind = 27;
constexpr uint32_t kShotBKind = 17;
constexpr int32_t kBurstSpeed = -32;
constexpr int32_t kStreamSpeed = -24;
constexpr int32_t kLowestStreamY = 0xA00000;  // 160.0
constexpr uint8_t kMovingBullet = 2;

gp<OrbRingWork> RingOf(gp<ObjectRecord> object) {
  return gp<OrbRingWork>(WorkBlocksOf(object.address())->address.get());
}
gp<TintedUnitBWork> ParentOf(gp<OrbRingWork> w) { return gp<TintedUnitBWork>(w->parent_work.get()); }

// ---------------------------------------------------------------------------
// [set-up and update]

void OrbRingInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbRingWork> w(TakeCarriedWork(c, object, sizeof(OrbRingWork), sym::OrbRingInit));
  if (!w) return;
  w->parent_work = CarriedParentWork(object);
  w->self = object.address();
  w->centre_x = object->x.get();
  w->centre_y = object->y.get();
  w->frame_hold = 1;
  w->layer = LayerIndex(object);
  w->frame = FirstCarriedFrame(c);
  for (RingOrb& orb : w->orbs) {
    orb.burst.period = 2;
    orb.burst.length = 128;
    orb.stream.period = 1;
    orb.shot_a.period = 1;
    orb.shot_a.length = 1;
    orb.shot_a.speed = -36;
    orb.shot_b.period = 0;
    orb.shot_b.length = 1;
    orb.shot_b.speed = -46;
  }
  object->draw_order = kRingDepth;

  object->update = c.Address(sym::OrbRingUpdate);
  object->draw = c.Address(sym::OrbRingDraw);
  object->second_update = c.Address(sym::OrbRingMotion);
  object->release = c.Address(sym::EmptyModuleRoutine);
}

void OrbRingEndBurst(GuestContext& c, gp<OrbRingWork> w) {
  CarriedObjectEndBurst(c, gp<ObjectRecord>(w->self.get()), w->centre_x, w->centre_y, ParentOf(w), kEndLink);
}

// The first character's normal module's end burst, its hit-and-link step:
// the burst at the centre, linked through the three-word link when the
// enemy's first link record asks for it (enabled 1), with its own effect
// where the link has no word. The record lies a word further there, as
// the enemy's late words do (request +1596, link word +1600, link mode
// +1604).
void HitAndLinkUnit(GuestContext& c, gp<OrbRingWork> w) {
  constexpr uint32_t kLinkRequested = 1;
  constexpr uint32_t kLinkEffect = 125;
  const uint32_t entry = SpawnEndBurst(c, gp<ObjectRecord>(w->self.get()), w->centre_x, w->centre_y);
  const ParentLinkRecord& link = TintedUnitBLink(ParentOf(w), kEndLink)->link;
  if (link.enabled != kLinkRequested) return;
  LinkKillByKillerWords(c, entry, link.link_value.get(), link.link_a.get());
  if (link.link_value != 0) return;
  SpawnEndBurstEffect(c, w->centre_x, w->centre_y, kLinkEffect);
}

void OrbRingUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbRingWork> w = RingOf(object);
  // The ring ends on the enemy's first link record's enabled word, where
  // the library's enemy writes it: +1592, and +1596 in the first
  // character's normal module, whose end burst reads its request there.
  if (TintedUnitBLink(ParentOf(w), kEndLink)->link.enabled != 0) {
    c.Call(sym::OrbRingEndBurst, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  DriftCarriedObject(c, w->centre_x, w->centre_y, w->drift_speed, w->drift_heading, w->layer);
  StepCarriedFrame(w->frame_countdown, w->frame_hold, w->frame);
}

// ---------------------------------------------------------------------------
// [ring and orbs]

// The swing of the ring: the spin follows the sine of the phase.
void Swing(GuestContext& c, gp<OrbRingWork> w) {
  w->spin = w->spin + static_cast<uint32_t>(MulWrap(Sine(c, w->phase), 16) >> 14);
}

// Where a turned offset appears: the centre plus the offset in perspective,
// (v x K1) x (K2 / (500 - z)) in double precision, truncated and saturated.
int32_t Projected(int32_t centre, int32_t v, double k1, double k2, double d) {
  return AddWrap(centre, xrt::kit::TruncateSaturate((static_cast<double>(v) * k1) * (k2 / d)));
}

// The bullet template of the orbs' own bullets: the ring as the owner, the
// rest zeroed.
void GiveTemplate(GuestContext& c, gp<ObjectRecord> object, uint32_t bullet) {
  StackFrame frame(c.ctx, c.base, kBulletTemplateSize);
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = object.address();
  c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, t);
}

bool StateByteSet(GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }
bool FireHeld(GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

void ArmIdleOrb(gp<TintedUnitBWork> parent, RingOrb& orb, uint32_t j) {
  orb.burst.left = orb.burst.length.get();
  orb.burst.countdown = 0;
  orb.burst.speed = kBurstSpeed;
  if (parent->Late().orb_burst_request[j] != 0) {
    orb.state = kBursting;
    return;
  }
  orb.stream.countdown = 0;
  orb.stream.speed = kStreamSpeed;
  orb.stream.left = parent->Late().orb_stream_shots[j].get();
  orb.stream.length = parent->Late().orb_stream_shots[j].get();
  if (parent->Late().orb_stream_request[j] != 0) {
    orb.state = kStreaming;
    return;
  }
  if (parent->Late().orb_shot_a_request[j] != 0) {
    orb.shot_a.countdown = 0;
    orb.shot_a.left = orb.shot_a.length.get();
  }
  if (parent->Late().orb_shot_b_request[j] != 0) {
    orb.shot_b.countdown = 0;
    orb.shot_b.left = orb.shot_b.length.get();
  }
}

bool CountdownPast(OrbShots& s) {
  s.countdown = SubWrap(s.countdown, 1);
  if (s.countdown >= 0) return false;
  s.countdown = s.period.get();
  return true;
}

void Burst(GuestContext& c, gp<ObjectRecord> object, RingOrb& orb) {
  if (!CountdownPast(orb.burst)) return;
  c.Call<uint32_t>(sym::FireEnemyBullet, object, kBurstKind, orb.screen_x.get(), orb.screen_y.get(),
                   orb.burst.speed.get(), orb.burst.heading + 256, 3u, 48u, 0u);
  orb.burst.left = orb.burst.left - 1;
  if (orb.burst.left <= 0) orb.state = kIdle;
}

void Stream(GuestContext& c, gp<ObjectRecord> object, gp<OrbRingWork> w, RingOrb& orb) {
  if (!CountdownPast(orb.stream)) return;
  // The first shot starts from the centre's heading toward the player.
  if (orb.stream.left == orb.stream.length) {
    orb.stream.heading = c.Call<uint32_t>(sym::AimAtPlayer, object, w->centre_x.get(), w->centre_y.get());
  }
  const uint32_t target = c.Call<uint32_t>(sym::AimAtPlayer, object, orb.screen_x.get(), orb.screen_y.get());
  orb.stream.heading = TurnAngle(target, orb.stream.heading, 1);
  if (!FireHeld(c) && (StateByteSet(c) || orb.screen_y >= kLowestStreamY)) {
    const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kStreamKind, orb.screen_x.get(), orb.screen_y.get(),
                                             orb.stream.speed.get(), orb.stream.heading.get());
    if (bullet) GiveTemplate(c, object, bullet);
  }
  orb.stream.left = orb.stream.left - 1;
  if (orb.stream.left <= 0) orb.state = kIdle;
}

// The single shots run while shots are left, whatever the orb's state.
void ShotA(GuestContext& c, gp<ObjectRecord> object, RingOrb& orb) {
  if (orb.shot_a.left == 0 || !CountdownPast(orb.shot_a)) return;
  if (StateByteSet(c)) {
    if (!FireHeld(c)) {
      const gp<BulletRequest> b(c.Call<uint32_t>(sym::AllocBullet, kShotAKind, orb.screen_x.get(), orb.screen_y.get(),
                                                 orb.shot_a.speed.get(), orb.shot_a.heading.get()));
      if (b) {
        b->state = kMovingBullet;
        b->fan_count = 3;
        b->fan_spacing = 12;
        GiveTemplate(c, object, b.address());
      }
    }
  } else if (Word(c, sym::StageTickWord).get() % 3 == 0) {
    c.Call<uint32_t>(sym::FireEnemyBullet, object, kShotAKind, orb.screen_x.get(), orb.screen_y.get(),
                     orb.shot_a.speed.get(), orb.shot_a.heading + 3, 2u, 12u, 0u);
  }
  if (orb.shot_a.left > 0) orb.shot_a.left = orb.shot_a.left - 1;
}

void ShotB(GuestContext& c, gp<ObjectRecord> object, RingOrb& orb) {
  if (orb.shot_b.left == 0 || !CountdownPast(orb.shot_b)) return;
  c.Call<uint32_t>(sym::FireEnemyBullet, object, kShotBKind, orb.screen_x.get(), orb.screen_y.get(),
                   orb.shot_b.speed.get(), orb.shot_b.heading.get(), StateByteSet(c) ? 17u : 5u, 4u, 1u);
  if (orb.shot_b.left > 0) orb.shot_b.left = orb.shot_b.left - 1;
}

void OrbRingMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbRingWork> w = RingOf(object);
  const gp<TintedUnitBWork> parent = ParentOf(w);
  if (w->ring_state == 0) {
    w->radius = std::min(AddWrap(w->radius, kOpenStep), kOpenRadius);
    w->phase_countdown = w->phase_countdown - 1;
    if (w->phase_countdown < 0) {
      w->phase = w->phase + 1;
      w->phase_countdown = w->phase_hold.get();
    }
    w->tilt = 0;
    Swing(c, w);
    w->centre_x = parent->origin_x.get();
    w->centre_y = parent->origin_y.get();
    if (parent->Late().ring_collapse_request != 0) w->ring_state = 1;
  } else if (w->ring_state == 1) {
    Swing(c, w);
    w->radius = SubWrap(w->radius, kCloseStep);
    w->centre_x = parent->origin_x.get();
    w->centre_y = parent->origin_y.get();
    if (w->radius <= 0) {
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  const int32_t reach = MulWrap(3, w->radius.get());
  for (uint32_t j = 0; j < kRingOrbs; ++j) {
    const uint32_t t = kOrbSpacing * j;
    RingOrb& orb = w->orbs[j];
    orb.offset.x = MulWrap(reach, Sine(c, t));
    orb.offset.y = MulWrap(reach, Sine(c, t + 128));
    orb.offset.z = 0;
  }

  const double k1 = ImageDouble(c, sym::OrbRingScaleK1);
  const double k2 = ImageDouble(c, sym::OrbRingScaleK2);
  StackFrame frame(c.ctx, c.base, 2 * sizeof(Point3));
  const gp<Point3> p = frame.Alloc<Point3>(2);
  const gp<Point3> q(p.address() + static_cast<uint32_t>(sizeof(Point3)));
  for (uint32_t j = 0; j < kRingOrbs; ++j) {
    RingOrb& orb = w->orbs[j];
    const uint32_t offset = w.address() + offsetof(OrbRingWork, orbs) + sizeof(RingOrb) * j;
    c.Call(sym::RotatePointFmaB, p, offset, w->tilt.get());
    c.Call(sym::RotatePointFma, q, p, w->spin.get());
    const double d = static_cast<double>(SubWrap(kFocalDepth, q->z));
    orb.screen_x = Projected(w->centre_x, q->x, k1, k2, d);
    orb.screen_y = Projected(w->centre_y, q->y, k1, k2, d);

    const uint32_t away = c.Call<uint32_t>(sym::DirectionBetween, orb.screen_x.get(), orb.screen_y.get(),
                                           w->centre_x.get(), w->centre_y.get()) &
                          0xFFFF;
    orb.burst.heading = away;
    orb.shot_a.heading = away;
    orb.shot_b.heading = away;

    switch (orb.state.get()) {
      case kIdle:
        ArmIdleOrb(parent, orb, j);
        break;
      case kBursting:
        Burst(c, object, orb);
        break;
      case kStreaming:
        Stream(c, object, w, orb);
        break;
      default:
        break;
    }
    ShotA(c, object, orb);
    ShotB(c, object, orb);
  }
}

// ---------------------------------------------------------------------------
// [drawing]

constexpr uint32_t kOrbSprite = 45196;
constexpr uint32_t kOrbSpriteDepth = 210;
constexpr uint32_t kOrbColour = 0x00802080;
constexpr uint32_t kOrbMode = 0x0221FF00;

void OrbRingDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbRingWork> w = RingOf(object);
  for (const RingOrb& orb : w->orbs) {
    FlagSprite(c, DrawSprite(c, kOrbSprite, orb.screen_x, orb.screen_y, kOrbSpriteDepth), kOrbMode, kOrbColour);
  }
}

}  // namespace orb_ring

XRT_GUEST_ROUTINE(sym::OrbRingInit, orb_ring::OrbRingInit);
XRT_GUEST_ROUTINE(sym::OrbRingUpdate, orb_ring::OrbRingUpdate);
XRT_GUEST_ROUTINE(sym::OrbRingMotion, orb_ring::OrbRingMotion);
XRT_GUEST_ROUTINE(sym::OrbRingDraw, orb_ring::OrbRingDraw);
// The first character's normal module's end burst is its hit-and-link step.
ORVANE_ROUTINE_VERSIONS(sym::OrbRingEndBurst, &BuildDescriptor::unit_defeat, &orb_ring::OrbRingEndBurst,
                        &orb_ring::HitAndLinkUnit);

}  // namespace orvane::module
