// The sweep pod: it opens on top of its parent, 72 pixels above it, leaves
// it, climbs to the line y = 32 and sweeps across the playfield with growing
// speed while it fires, until it has passed the far side. The game mode at
// its set-up picks its flight (mode 1 or 2); a mode-2 pod raises the tally
// word every frame. It bursts when its parent posts its end code.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/enemies/parent_pods.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/numeric.h"

// The pod's own names stand in a namespace of their own, apart from the
// other object types of this folder.
namespace orvane::module::sweep_pod {
namespace {

enum SweepPodState : uint32_t { kOpening = 0, kClimbing = 10, kSweeping = 20 };

struct SweepPodWork {
  be<uint32_t> parent;         // P
  be<uint32_t> parent_record;
  uint8_t unused_8[4];
  be<uint32_t> state;
  be<int32_t> x, y;
  be<int16_t> speed_countdown;
  be<int16_t> speed_reload;
  uint8_t unused_28[8];
  be<int32_t> shot_countdown;
  be<int32_t> shot_reload;
  uint8_t unused_44[4];
  be<uint32_t> stream_step;    // the wide stream's angle step
  be<int32_t> stream_speed;
  be<int32_t> burst_countdown;
  be<int32_t> burst_reload;
  be<int32_t> bursts_left;
  uint8_t unused_68[4];
  be<int32_t> burst_speed;
  be<uint32_t> aim;
  be<uint32_t> aim_started;
  uint8_t unused_84[8];
  be<int32_t> opening;         // 0..47, the animation frame
  be<int32_t> climb_step;
  be<int32_t> side;            // >= 0 sweeps toward smaller x
  be<uint32_t> shot_angle;
  uint8_t unused_108[40];
  be<int32_t> speed;
  uint8_t unused_152[4];
  be<uint32_t> heading;
  uint8_t unused_160[32];
  be<uint32_t> object;
  uint8_t unused_196[12];
  be<int32_t> scroll_layer;
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(SweepPodWork, state, 12);
XRT_CHECK_OFFSET(SweepPodWork, speed_countdown, 24);
XRT_CHECK_OFFSET(SweepPodWork, shot_countdown, 36);
XRT_CHECK_OFFSET(SweepPodWork, stream_step, 48);
XRT_CHECK_OFFSET(SweepPodWork, burst_speed, 72);
XRT_CHECK_OFFSET(SweepPodWork, aim_started, 80);
XRT_CHECK_OFFSET(SweepPodWork, opening, 92);
XRT_CHECK_OFFSET(SweepPodWork, shot_angle, 104);
XRT_CHECK_OFFSET(SweepPodWork, speed, 148);
XRT_CHECK_OFFSET(SweepPodWork, heading, 156);
XRT_CHECK_OFFSET(SweepPodWork, object, 192);
XRT_CHECK_OFFSET(SweepPodWork, scroll_layer, 208);
XRT_CHECK_SIZE(SweepPodWork, 216);
static_assert(kSweepPodMember.own_record == offsetof(SweepPodWork, object) &&
              kSweepPodMember.position == offsetof(SweepPodWork, x) &&
              kSweepPodMember.scroll_layer == offsetof(SweepPodWork, scroll_layer) &&
              kSweepPodMember.entry == offsetof(SweepPodWork, entry));

constexpr const PodMember& kMember = kSweepPodMember;

// Spawn parameters: the parent record, the mode-2 climbing heading and its
// sweep side.
constexpr uint32_t kParentParameter = 3;
constexpr uint32_t kHeadingParameter = 4;
constexpr uint32_t kSideParameter = 5;

constexpr PodNodeLayout kBodyNode{0, {24, 24, 24, 24}};
constexpr PodNodeLayout kCapNode{1, {19, 19, 12, 12}};

constexpr int32_t kDrawOrder = 100;
constexpr int32_t kAboveParent = 72 * kUnit;
constexpr int32_t kOpened = 47;
constexpr uint32_t kSpriteLayer = 210;
constexpr int32_t kClimbAcceleration = 0x800;
constexpr int32_t kTopLine = 32 * kUnit;
constexpr int32_t kMiddle = 120 * kUnit;
constexpr int32_t kRightExit = 300 * kUnit;
constexpr int32_t kLeftExit = -60 * kUnit;
constexpr uint32_t kTowardLarger = 128;   // x grows
constexpr uint32_t kTowardSmaller = 384;  // x shrinks
constexpr int32_t kTallyStep = 90000;

// Mode 1: a fan of three (kind 51) every sixth frame, one bullet every
// 16th with the softened rules.
constexpr uint32_t kFanKind = 51;
constexpr int32_t kFanSpeed = -40;
constexpr uint32_t kFanSpread = 170;
constexpr int32_t kSoftenedReloadExtra = 10;
constexpr int32_t kMode1TopSpeed = 20;
constexpr int32_t kMode1TurnStep = 4;

// Mode 2: aimed bursts (kind 19) while it climbs, a turning stream (kind 27)
// while it sweeps.
constexpr uint32_t kBurstKind = 19;
constexpr uint32_t kStreamKind = 27;
constexpr uint32_t kFirstAim = 256;
constexpr int32_t kMode2TopSpeed = 11;
constexpr uint32_t kStreamTurnStep = 2;
constexpr uint32_t kWideStreamStep = 85;
constexpr uint32_t kWideStreamCount = 6;
constexpr uint32_t kStreamCount = 4;
constexpr uint32_t kStreamStep = 128;

// What the mode-2 patterns are, with the game block's fire-anywhere byte
// set and, in the first character's abnormal style, with it clear.
struct Mode2Pattern {
  int32_t shot_countdown;
  int32_t stream_speed;
  int32_t burst_reload;
  int32_t bursts;
  int32_t burst_speed;
};
constexpr Mode2Pattern kMode2Pattern{4, -24, 4, 12, -16};
constexpr Mode2Pattern kMode2Softened{12, -30, 8, 6, -26};

gp<SweepPodWork> WorkOf(gp<ObjectRecord> object) { return gp<SweepPodWork>(object->work_address); }

bool Softened(GuestContext& c) { return GameBlock::Current(c)->fire_anywhere == 0; }

// Where the build gives the pod one node, its body node alone.
uint32_t PodNodes() { return Build().sweep_pod_single_node ? 1 : 2; }

// ---- set-up -----------------------------------------------------------------

void SetUpSweepPod(GuestContext& c, gp<ObjectRecord> object, bool softened) {
  // Without a work area the set-up stays in its slot and runs again.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, static_cast<uint32_t>(sizeof(SweepPodWork)),
                       c.Address(sym::SweepPodInit)) == 0) {
    return;
  }
  const gp<SweepPodWork> w = WorkOf(object);
  std::memset(HostOf(w.address()), 0, sizeof(SweepPodWork));
  w->object = object.address();

  const gp<HitEntry> entry =
      SetUpPodHitArea(c, w.address(), kMember, PodNodes(), sym::SweepPodHit);
  const uint32_t anchor = w.address() + offsetof(SweepPodWork, x);
  LayOutPodNode(LayoutCell(entry, 0), kBodyNode, anchor);
  if (PodNodes() > 1) LayOutPodNode(LayoutCell(entry, 1), kCapNode, anchor);

  object->draw_order = kDrawOrder;
  w->speed = 0;
  w->heading = SpawnParameter(object, kHeadingParameter).get();
  const uint32_t parent_record = SpawnParameter(object, kParentParameter);
  w->parent = PodParentAtSetUp(parent_record);
  w->parent_record = parent_record;
  w->side = static_cast<int32_t>(SpawnParameter(object, kSideParameter).get());

  // A pod without a live parent keeps its start point; its first update
  // bursts it.
  if (const gp<PodParentWords> parent = LivePodParent(w.address(), kMember)) {
    w->x = parent->x.get();
    w->y = SubWrap(parent->y, kAboveParent);
  } else {
    w->x = object->x.get();
    w->y = object->y.get();
  }
  w->opening = 0;
  w->shot_countdown = 4;
  w->shot_reload = 5;
  w->shot_angle = 0;
  w->speed_countdown = 4;
  w->speed_reload = 1;

  switch (GameBlock::Current(c)->mode.get()) {
    case 1:
      w->heading = kTowardLarger;
      object->second_update = c.Address(sym::SweepPodMode1Motion);
      break;
    case 2: {
      const Mode2Pattern& p = softened ? kMode2Softened : kMode2Pattern;
      w->burst_countdown = 0;
      w->burst_reload = p.burst_reload;
      w->shot_countdown = p.shot_countdown;
      w->stream_speed = p.stream_speed;
      w->shot_angle = w->heading.get();
      w->burst_speed = p.burst_speed;
      w->shot_reload = 2;
      w->bursts_left = p.bursts;
      if (Build().sweep_pod_single_node) w->stream_step = kWideStreamStep;
      object->second_update = c.Address(sym::SweepPodMode2Motion);
      break;
    }
    default:
      break;
  }

  object->update = c.Address(sym::SweepPodUpdate);
  object->draw = c.Address(sym::SweepPodDraw);
  object->release = c.Address(sym::SweepPodRelease);
}

void SweepPodInitWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSweepPod(c, object, Softened(c));
}
void SweepPodInitDirect(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSweepPod(c, object, false);
}

void SweepPodInit(GuestContext& c, gp<ObjectRecord> object) {
  // The descriptor's switch picks the version: false, direct; true, the rules.
  RunVersion<SweepPodInitDirect, SweepPodInitWithStateRules>(Build().player_state_fire_rules, c,
                                                             object);
}

// ---- update and draw --------------------------------------------------------

void SweepPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  if (GameBlock::Current(c)->mode.get() == 2) {
    be<uint32_t>& tally = Word(c, sym::TallyWord);
    tally = tally.get() + static_cast<uint32_t>(kTallyStep);
  }
  const gp<SweepPodWork> w = WorkOf(object);
  if (PodParentEnded(w.address(), kMember)) {
    SweepPodBurst(c, w.address());
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t a = w->heading.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed.get()));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed.get()));
  DriftWithLayer(c, w->x, w.address(), kMember);
}

void SweepPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SweepPodWork> w = WorkOf(object);
  DrawOpeningBody(c, w.address(), kMember, w->opening, w->x, w->y, kSpriteLayer);
}

// ---- flights ----------------------------------------------------------------

// Both flights open on the parent first: 24 frames riding on it.
void OpenOnParent(gp<SweepPodWork> w) {
  if (const gp<PodParentWords> parent = LivePodParent(w.address(), kMember)) {
    w->x = parent->x.get();
    w->y = SubWrap(parent->y, kAboveParent);
  }
  w->opening = AddWrap(w->opening, 2);
  if (w->opening >= kOpened) {
    w->opening = kOpened;
    w->state = kClimbing;
  }
}

// Every second frame one step faster, up to `top`.
void SpeedUp(gp<SweepPodWork> w, int32_t top) {
  w->speed_countdown = static_cast<int16_t>(w->speed_countdown.get() - 1);
  if (w->speed_countdown.get() >= 0) return;
  w->speed = std::min(AddWrap(w->speed, 1), top);
  w->speed_countdown = w->speed_reload.get();
}

// True once the pod has passed the far side of its sweep.
bool PastFarSide(gp<SweepPodWork> w) {
  if (w->heading.get() == kTowardLarger) return w->x >= kRightExit;
  if (w->heading.get() == kTowardSmaller) return w->x <= kLeftExit;
  return false;
}

// A shot's countdown: true on the frame it expires (and is reloaded).
bool ShotDue(gp<SweepPodWork> w, int32_t extra) {
  w->shot_countdown = SubWrap(w->shot_countdown, 1);
  if (w->shot_countdown >= 0) return false;
  w->shot_countdown = AddWrap(w->shot_reload, extra);
  return true;
}

void FireFanWithStateRules(GuestContext& c, gp<ObjectRecord> object, gp<SweepPodWork> w) {
  const bool softened = Softened(c);
  if (!ShotDue(w, softened ? kSoftenedReloadExtra : 0)) return;
  const int32_t x = w->x, y = w->y;
  if (!softened) {
    for (uint32_t i = 0; i < 3; ++i) {
      c.Call(sym::FireEnemyBulletChecked, object, kFanKind, x, y, kFanSpeed,
             w->shot_angle.get() + kFanSpread * i, 0u);
    }
  } else if (Word(c, sym::NoFireTimer).get() == 0) {
    TakePodBullet(c, object, kFanKind, x, y, kFanSpeed, w->shot_angle);
  }
}

void FireFanDirect(GuestContext& c, gp<ObjectRecord> object, gp<SweepPodWork> w) {
  if (!ShotDue(w, 0)) return;
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  for (uint32_t i = 0; i < 3; ++i) {
    TakePodBullet(c, object, kFanKind, w->x, w->y, kFanSpeed, w->shot_angle.get() + kFanSpread * i);
  }
}

void Mode1Motion(GuestContext& c, gp<ObjectRecord> object,
                 void (*fire)(GuestContext&, gp<ObjectRecord>, gp<SweepPodWork>)) {
  const gp<SweepPodWork> w = WorkOf(object);
  switch (w->state.get()) {
    case kOpening:
      OpenOnParent(w);
      break;
    case kClimbing: {
      const int32_t v = w->climb_step;
      w->climb_step = AddWrap(v, kClimbAcceleration);
      w->y = SubWrap(w->y, v);
      if (w->y <= kTopLine) {
        w->y = kTopLine;
        w->state = kSweeping;
        w->heading = w->x >= kMiddle ? kTowardSmaller : kTowardLarger;
      }
      break;
    }
    case kSweeping:
      fire(c, object, w);
      SpeedUp(w, kMode1TopSpeed);
      if (w->heading.get() == kTowardLarger) {
        w->shot_angle = w->shot_angle.get() + kMode1TurnStep;
      } else if (w->heading.get() == kTowardSmaller) {
        w->shot_angle = w->shot_angle.get() - kMode1TurnStep;
      }
      if (PastFarSide(w)) EndPodFlight(c, object, w.address(), kMember);
      break;
    default:
      break;
  }
}

void SweepPodMode1MotionWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  Mode1Motion(c, object, FireFanWithStateRules);
}
void SweepPodMode1MotionDirect(GuestContext& c, gp<ObjectRecord> object) {
  Mode1Motion(c, object, FireFanDirect);
}

void SweepPodMode1Motion(GuestContext& c, gp<ObjectRecord> object) {
  RunVersion<SweepPodMode1MotionDirect, SweepPodMode1MotionWithStateRules>(
      Build().player_state_fire_rules, c, object);
}

// The mode-2 shots: the aimed burst while climbing and the stream while
// sweeping, fired through the fire routines' rules, or taken straight from
// the pool as with the fire-anywhere byte set.
enum class Mode2Fire : uint8_t { kStateRules, kDirect };

void FireAimedBurst(GuestContext& c, gp<ObjectRecord> object, gp<SweepPodWork> w, Mode2Fire how) {
  w->burst_countdown = SubWrap(w->burst_countdown, 1);
  if (w->burst_countdown >= 0) return;
  w->burst_countdown = w->burst_reload.get();
  const uint32_t target = c.Call<uint32_t>(sym::AimAtPlayer, object, w->x.get(), w->y.get());
  if (w->aim_started.get() == 0) {
    w->aim_started = 1;
    w->aim = kFirstAim;
  }
  const int32_t x = w->x, y = w->y;
  if (how == Mode2Fire::kDirect || !Softened(c)) {
    const uint32_t aim = c.Call<uint32_t>(sym::TurnAngleToward, target, w->aim.get(), 4u);
    if (how == Mode2Fire::kDirect) {
      FirePodBullet(c, object, kBurstKind, x, y, w->burst_speed, aim, 5, 8);
    } else {
      c.Call(sym::FireEnemyBullet, object, kBurstKind, x, y, w->burst_speed.get(), aim, 5u, 8u, 0u);
    }
    w->burst_speed = AddWrap(w->burst_speed, 4);
    w->aim = aim;
  } else {
    const uint32_t aim = c.Call<uint32_t>(sym::TurnAngleToward, target, w->aim.get(), 1u);
    c.Call(sym::FireEnemyBulletVariant8, object, kBurstKind, x, y, w->burst_speed.get(), aim, 3u,
           4u, 0u);
    w->burst_speed = AddWrap(w->burst_speed, 1);
    w->aim = aim;
  }
  w->bursts_left = SubWrap(w->bursts_left, 1);
}

void FireStream(GuestContext& c, gp<ObjectRecord> object, gp<SweepPodWork> w, Mode2Fire how) {
  if (!ShotDue(w, 0)) return;
  const int32_t x = w->x, y = w->y;
  if (how == Mode2Fire::kDirect || !Softened(c)) {
    const bool wide = Build().sweep_pod_single_node;
    const uint32_t count = wide ? kWideStreamCount : kStreamCount;
    const uint32_t step = wide ? w->stream_step.get() : kStreamStep;
    if (how == Mode2Fire::kDirect) {
      FirePodBullet(c, object, kStreamKind, x, y, w->stream_speed, w->shot_angle, count, step);
    } else {
      c.Call(sym::FireEnemyBullet, object, kStreamKind, x, y, w->stream_speed.get(),
             w->shot_angle.get(), count, step, 0u);
    }
    w->stream_speed = std::min(AddWrap(w->stream_speed, 1), 0);
  } else {
    c.Call(sym::FireEnemyBulletVariant8, object, kStreamKind, x, y, w->stream_speed.get(),
           w->shot_angle.get(), 3u, 170u, 0u);
    w->stream_speed = std::min(AddWrap(w->stream_speed, 1), -10);
  }
  w->shot_angle = w->side >= 0 ? w->shot_angle.get() + kStreamTurnStep
                               : w->shot_angle.get() - kStreamTurnStep;
}

void Mode2Motion(GuestContext& c, gp<ObjectRecord> object, Mode2Fire how) {
  const gp<SweepPodWork> w = WorkOf(object);
  switch (w->state.get()) {
    case kOpening:
      OpenOnParent(w);
      break;
    case kClimbing:
      w->speed = AddWrap(w->speed, 1);
      if (w->bursts_left.get() != 0) FireAimedBurst(c, object, w, how);
      if (w->y <= kTopLine) {
        w->y = kTopLine;
        w->speed = 0;
        w->state = kSweeping;
        if (w->side >= 0) {
          w->shot_angle = 368;
          w->heading = kTowardSmaller;
        } else {
          w->shot_angle = 144;
          w->heading = kTowardLarger;
        }
      }
      break;
    case kSweeping:
      FireStream(c, object, w, how);
      SpeedUp(w, kMode2TopSpeed);
      if (PastFarSide(w)) EndPodFlight(c, object, w.address(), kMember);
      break;
    default:
      break;
  }
}

void SweepPodMode2MotionWithStateRules(GuestContext& c, gp<ObjectRecord> object) {
  Mode2Motion(c, object, Mode2Fire::kStateRules);
}
void SweepPodMode2MotionDirect(GuestContext& c, gp<ObjectRecord> object) {
  Mode2Motion(c, object, Mode2Fire::kDirect);
}

void SweepPodMode2Motion(GuestContext& c, gp<ObjectRecord> object) {
  RunVersion<SweepPodMode2MotionDirect, SweepPodMode2MotionWithStateRules>(
      Build().player_state_fire_rules, c, object);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SweepPodInit, SweepPodInit);
XRT_GUEST_ROUTINE(sym::SweepPodUpdate, SweepPodUpdate);
XRT_GUEST_ROUTINE(sym::SweepPodDraw, SweepPodDraw);
XRT_GUEST_ROUTINE(sym::SweepPodMode1Motion, SweepPodMode1Motion);
XRT_GUEST_ROUTINE(sym::SweepPodMode2Motion, SweepPodMode2Motion);

}  // namespace orvane::module::sweep_pod
