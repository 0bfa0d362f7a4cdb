// The satellite ring: four to six satellites around a centre 72 pixels
// above its parent. The ring grows out of the centre while it turns, spins
// up, then widens while it slows down, and finally releases every satellite
// as an object of its own, at the satellite's place and angle; four frames
// later the ring removes itself. It bursts when its parent posts its end
// code, and ends once it has left the view after having been in it.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/enemies/parent_pods.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

// The ring's own names stand in a namespace of their own, apart from the
// other object types of this folder.
namespace orvane::module::satellite_ring {
namespace {

enum RingState : uint32_t { kForming = 0, kSpinningUp = 10, kWidening = 20, kReleased = 30 };

constexpr uint32_t kMaxSatellites = 6;

struct SatelliteRingWork {
  be<uint32_t> parent;  // P
  be<uint32_t> parent_record;
  uint8_t unused_8[4];
  be<uint32_t> state;
  be<int32_t> x, y;     // the centre
  uint8_t unused_24[20];
  be<int32_t> spin_countdown;
  be<int32_t> spin_reload;
  be<uint32_t> angle;
  be<int32_t> multiplier;
  be<int32_t> forming;  // the radius in steps of 8 while forming, and the animation frame
  be<int32_t> widening;
  be<int32_t> satellites[kMaxSatellites][2];
  uint8_t unused_116[16];
  be<uint32_t> alpha;
  uint8_t unused_136[4];
  be<int32_t> spin_step;
  be<uint32_t> count;
  uint8_t unused_148[20];
  be<int32_t> end_countdown;
  uint8_t unused_172[32];
  be<int32_t> speed;
  uint8_t unused_208[4];
  be<uint32_t> heading;
  uint8_t unused_216[32];
  be<uint32_t> object;
  uint8_t unused_252[12];
  be<uint32_t> seen;
  be<int32_t> scroll_layer;
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(SatelliteRingWork, state, 12);
XRT_CHECK_OFFSET(SatelliteRingWork, x, 16);
XRT_CHECK_OFFSET(SatelliteRingWork, spin_countdown, 44);
XRT_CHECK_OFFSET(SatelliteRingWork, angle, 52);
XRT_CHECK_OFFSET(SatelliteRingWork, forming, 60);
XRT_CHECK_OFFSET(SatelliteRingWork, satellites, 68);
XRT_CHECK_OFFSET(SatelliteRingWork, alpha, 132);
XRT_CHECK_OFFSET(SatelliteRingWork, spin_step, 140);
XRT_CHECK_OFFSET(SatelliteRingWork, count, 144);
XRT_CHECK_OFFSET(SatelliteRingWork, end_countdown, 168);
XRT_CHECK_OFFSET(SatelliteRingWork, speed, 204);
XRT_CHECK_OFFSET(SatelliteRingWork, heading, 212);
XRT_CHECK_OFFSET(SatelliteRingWork, object, 248);
XRT_CHECK_OFFSET(SatelliteRingWork, seen, 264);
XRT_CHECK_SIZE(SatelliteRingWork, 276);
static_assert(kSatelliteRingMember.own_record == offsetof(SatelliteRingWork, object) &&
              kSatelliteRingMember.position == offsetof(SatelliteRingWork, x) &&
              kSatelliteRingMember.scroll_layer == offsetof(SatelliteRingWork, scroll_layer) &&
              kSatelliteRingMember.entry == offsetof(SatelliteRingWork, entry));

constexpr const PodMember& kMember = kSatelliteRingMember;

// Spawn parameters: the parent record, the spin step and the start angle.
constexpr uint32_t kParentParameter = 3;
constexpr uint32_t kSpinParameter = 4;
constexpr uint32_t kAngleParameter = 5;

constexpr PodNodeLayout kCentreNode{1, {24, 24, 24, 24}};
constexpr int32_t kDrawOrder = 100;
constexpr int32_t kAboveParent = 72 * kUnit;
constexpr int32_t kRingSpeed = 32;
constexpr uint32_t kRingHeading = 256;  // toward smaller y
constexpr uint32_t kSatellites = 4, kMode2Satellites = 6, kSoftenedSatellites = 5;
constexpr int32_t kFormed = 47;
constexpr uint32_t kAlphaStep = 3, kFullAlpha = 128;
constexpr int32_t kSpinReload = 3;
constexpr int32_t kTopMultiplier = 16;
constexpr int32_t kRadiusStep = 8;
constexpr int32_t kReleaseFrames = 4;
constexpr uint32_t kSatelliteLayer = 211;

// The view the ring must stay in once it has been in it: its 16-pixel box
// inside y 0 to 320 and, shifted by its side's view offset, x -40 to 280.
constexpr int32_t kHalfBox = 16 * kUnit;
constexpr int32_t kViewBottom = 320 * kUnit;
constexpr int32_t kViewLeft = -40 * kUnit, kViewRight = 280 * kUnit;

// A released satellite: an object of type 197 with its angle, the spin
// step and the ring's parent record in spawn words 3 to 5.
constexpr uint32_t kSatelliteType = 197;
constexpr uint32_t kSpawnBlockWords = 11;

gp<SatelliteRingWork> WorkOf(gp<ObjectRecord> object) {
  return gp<SatelliteRingWork>(object->work_address);
}

uint32_t Step(gp<SatelliteRingWork> w) { return 512 / w->count.get(); }

// ---- set-up -----------------------------------------------------------------

void SetUpSatelliteRing(GuestContext& c, gp<ObjectRecord> object, bool softened) {
  // Without a work area the set-up stays in its slot and runs again.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object,
                       static_cast<uint32_t>(sizeof(SatelliteRingWork)),
                       c.Address(sym::SatelliteRingInit)) == 0) {
    return;
  }
  const gp<SatelliteRingWork> w = WorkOf(object);
  std::memset(HostOf(w.address()), 0, sizeof(SatelliteRingWork));
  w->object = object.address();

  const gp<HitEntry> entry =
      SetUpPodHitArea(c, w.address(), kMember, 1, sym::SatelliteRingHit);
  LayOutPodNode(LayoutCell(entry, 0), kCentreNode, w.address() + offsetof(SatelliteRingWork, x));

  w->x = object->x.get();
  w->y = object->y.get();
  object->draw_order = kDrawOrder;
  w->speed = kRingSpeed;
  w->heading = kRingHeading;
  const uint32_t parent_record = SpawnParameter(object, kParentParameter);
  w->parent = PodParentAtSetUp(parent_record);
  w->parent_record = parent_record;
  w->spin_step = static_cast<int32_t>(SpawnParameter(object, kSpinParameter).get());
  w->angle = SpawnParameter(object, kAngleParameter).get();
  w->forming = 0;
  w->end_countdown = 0;
  w->count = kSatellites;
  if (GameBlock::Current(c)->mode.get() == 2) {
    w->count = softened ? kSoftenedSatellites : kMode2Satellites;
  }

  object->update = c.Address(sym::SatelliteRingUpdate);
  object->draw = c.Address(sym::SatelliteRingDraw);
  object->release = c.Address(sym::SatelliteRingRelease);
}

void SatelliteRingInitWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSatelliteRing(c, object, GameBlock::Current(c)->fire_anywhere == 0);
}
void SatelliteRingInitDirect(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSatelliteRing(c, object, false);
}

void SatelliteRingInit(GuestContext& c, gp<ObjectRecord> object) {
  // The descriptor's switch picks the version: false, direct; true, the rules.
  RunVersion<SatelliteRingInitDirect, SatelliteRingInitWithStateRules>(
      Build().player_state_fire_rules, c, object);
}

// ---- update -----------------------------------------------------------------

// The satellites on a circle of radius 8c around the centre.
void PlaceSatellites(GuestContext& c, gp<SatelliteRingWork> w, int32_t counter) {
  const int32_t radius = MulWrap(kRadiusStep, counter);
  const uint32_t step = Step(w);
  for (uint32_t i = 0; i < w->count.get(); ++i) {
    const uint32_t a = w->angle.get() + i * step;
    w->satellites[i][0] = AddWrap(w->x, MulWrap(Sine(c, a), radius));
    w->satellites[i][1] = AddWrap(w->y, MulWrap(Sine(c, a + 128), radius));
  }
}

// Until it is released the ring is carried on its parent.
void RideOnParent(gp<SatelliteRingWork> w) {
  if (const gp<PodParentWords> parent = LivePodParent(w.address(), kMember)) {
    w->x = parent->x.get();
    w->y = SubWrap(parent->y, kAboveParent);
  }
}

void Turn(gp<SatelliteRingWork> w) {
  w->angle = w->angle.get() + static_cast<uint32_t>(MulWrap(w->spin_step, w->multiplier));
}

void ReleaseSatellites(GuestContext& c, gp<SatelliteRingWork> w) {
  // The block is zeroed first: the words this ring does not set carry no
  // stack contents into the new objects.
  StackFrame frame(c.ctx, c.base, 4 * kSpawnBlockWords);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kSpawnBlockWords);
  const uint32_t step = Step(w);
  for (uint32_t i = 0; i < w->count.get(); ++i) {
    block[3] = w->angle.get() + i * step;
    block[4] = static_cast<uint32_t>(w->spin_step.get());
    block[5] = w->parent_record.get();
    c.Call<uint32_t>(sym::StartListedObject, kSatelliteType, w->satellites[i][0].get(),
                     w->satellites[i][1].get(), block.address());
  }
}

bool InView(GuestContext& c, gp<ObjectRecord> object, gp<SatelliteRingWork> w) {
  const int32_t side = std::max(SubWrap(object->scroll_layer, 1), 0);
  const int32_t x =
      AddWrap(w->x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(side)));
  const int32_t y = w->y;
  return AddWrap(y, kHalfBox) > 0 && SubWrap(y, kHalfBox) < kViewBottom &&
         AddWrap(x, kHalfBox) > kViewLeft && SubWrap(x, kHalfBox) < kViewRight;
}

void SatelliteRingUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteRingWork> w = WorkOf(object);
  if (PodParentEnded(w.address(), kMember)) {
    SatelliteRingBurst(c, w.address());
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t h = w->heading.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, h), w->speed.get()));
  w->y = AddWrap(w->y, MulWrap(Sine(c, h + 128), w->speed.get()));
  DriftWithLayer(c, w->x, w.address(), kMember);

  if (InView(c, object, w)) {
    w->seen = 1;
  } else if (w->seen.get() != 0) {
    EndPodFlight(c, object, w.address(), kMember);
    return;
  }

  switch (w->state.get()) {
    case kForming:
      RideOnParent(w);
      w->alpha = std::min(w->alpha.get() + kAlphaStep, kFullAlpha);
      w->forming = AddWrap(w->forming, 1);
      if (w->forming == kFormed) {
        w->state = kSpinningUp;
        w->multiplier = 0;
        w->spin_countdown = kSpinReload;
        w->spin_reload = kSpinReload;
      }
      w->angle = w->angle.get() + static_cast<uint32_t>(w->spin_step.get());
      PlaceSatellites(c, w, w->forming);
      break;
    case kSpinningUp:
      RideOnParent(w);
      w->spin_countdown = SubWrap(w->spin_countdown, 1);
      if (w->spin_countdown < 0) {
        w->multiplier = std::min(AddWrap(w->multiplier, 1), kTopMultiplier);
        w->spin_countdown = w->spin_reload.get();
      }
      Turn(w);
      PlaceSatellites(c, w, w->forming);
      if (w->multiplier == kTopMultiplier) {
        w->state = kWidening;
        w->widening = w->forming.get();
      }
      break;
    case kWidening:
      RideOnParent(w);
      w->widening = AddWrap(w->widening, 1);
      Turn(w);
      PlaceSatellites(c, w, w->widening);
      w->spin_countdown = SubWrap(w->spin_countdown, 1);
      if (w->spin_countdown < 0) {
        w->multiplier = SubWrap(w->multiplier, 1);
        w->spin_countdown = w->spin_reload.get();
        if (w->multiplier <= 0) {
          w->multiplier = 0;
          w->state = kReleased;
          w->end_countdown = kReleaseFrames;
          ReleaseSatellites(c, w);
        }
      }
      break;
    case kReleased:
      w->end_countdown = SubWrap(w->end_countdown, 1);
      if (w->end_countdown <= 0) EndPodFlight(c, object, w.address(), kMember);
      break;
    default:
      break;
  }
}

// ---- draw -------------------------------------------------------------------

void SatelliteRingDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteRingWork> w = WorkOf(object);
  for (uint32_t i = 0; i < w->count.get(); ++i) {
    const int32_t x = w->satellites[i][0], y = w->satellites[i][1];
    DrawOpeningBody(c, w.address(), kMember, w->forming, x, y, kSatelliteLayer);
    DrawGlowCross(c, x, y, kSatelliteLayer, w->alpha.get());
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SatelliteRingInit, SatelliteRingInit);
XRT_GUEST_ROUTINE(sym::SatelliteRingUpdate, SatelliteRingUpdate);
XRT_GUEST_ROUTINE(sym::SatelliteRingDraw, SatelliteRingDraw);

}  // namespace orvane::module::satellite_ring
