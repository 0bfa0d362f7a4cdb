// The quad ring part: four orbs on a spinning ring that rides 72.0 beside
// and 32.0 below its parent. The ring grows in over 47 steps, then attacks
// by the mode it was spawned in: aimed and radial sets of ring shots (mode
// 0), tracking bursts between sets of ring shots (mode 1), or sets of ring
// shots alone (mode 2). It leaves once it has been inside the visible area
// and left it, and breaks up when the parent's second link record ends it.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/part_objects.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace quad_ring_part {
namespace {

constexpr uint32_t kSideParameter = 4;  // spawnParam1
constexpr int32_t kDepthBase = 130;
constexpr int32_t kCentreAbove = 8 * kUnit;

constexpr int32_t kParentSideOffset = 72 * kUnit;
constexpr int32_t kParentBelow = 32 * kUnit;
constexpr uint32_t kSpinStep = 4;
constexpr int32_t kOrbRadiusScale = 12;

enum RingState : int32_t { kGrowing = 0, kBetweenSets = 1, kAttacking = 2 };
constexpr int32_t kGrownStep = 47;
constexpr int32_t kGlowStep = 3, kGlowTop = 128;

// The ring shot: an object of template 214 at an orb, whose spawn words
// (block words 3 to 8) name the parent, the speed, heading and size step
// and two further words.
constexpr uint32_t kRingShotTemplate = 214;
constexpr uint32_t kRingShotWords = 11;
constexpr uint32_t kRingShotParent = 3;

// Mode 0: sets of aimed shots and of radial shots by turns.
constexpr uint32_t kPauseSpread = 8;
constexpr int32_t kAimedVolleys = 3, kRadialVolleys = 8;
constexpr int32_t kAimedInterval = 8, kAimedSlowInterval = 16;
constexpr int32_t kRadialInterval = 4, kRadialSlowInterval = 12;
constexpr int32_t kPauseShrink = 8, kShortestPause = 16;
constexpr int32_t kSpeedGain = 4, kFastestShot = 48;
constexpr int32_t kAimedSpeedBonus = 16;
constexpr int32_t kAimedParamStart = 16, kAimedParamGain = 4, kAimedParamTop = 32;
constexpr uint32_t kRadialParam5 = 2;

// Mode 1's tracking bursts.
constexpr uint32_t kTrackingTemplate = 55;
constexpr uint32_t kTrackingTurn = 2;
constexpr int32_t kBurstParamGain = 2;

// The three modes' starting values.
struct ModeStart {
  int32_t pause_countdown, pause_period, volley_interval, set_size;
  CodeSymbol motion;
};
constexpr int32_t kShotSpeed = 32;
constexpr int32_t kMode1BurstPause = 64, kMode1BurstPauseReload = 128;
constexpr int32_t kMode1TrackReload = 2;
constexpr int32_t kMode1BurstLength = 20, kMode1SlowBurstLength = 5;
constexpr int32_t kMode1BurstParam = -8;
// The largest set of ring shots in modes 1 and 2.
constexpr int32_t kMode1SetTop = 3, kMode2SetTop = 4;

constexpr uint32_t kCorePriority = 210;
constexpr uint32_t kGlowPriority = 211;
constexpr uint32_t kGlowSprite = 419;
constexpr uint32_t kGlowPattern = 0x02210000;
constexpr uint32_t kGlowColour = 0x00FF00FF;

gp<QuadRingWork> WorkOf(gp<ObjectRecord> object) { return gp<QuadRingWork>(object->work_address); }

bool StrongFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

void FireRingShot(GuestContext& c, const QuadRingWork& w, uint32_t k, int32_t speed, uint32_t heading, uint32_t param4,
                  uint32_t param5) {
  StackFrame frame(c.ctx, c.base, 4 * kRingShotWords);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kRingShotWords);
  const uint32_t words[] = {w.parent_object.get(),
                            static_cast<uint32_t>(speed),
                            heading,
                            static_cast<uint32_t>(w.size_step.get()),
                            param4,
                            param5};
  for (uint32_t i = 0; i < std::size(words); ++i) block[kRingShotParent + i] = words[i];
  c.Call<uint32_t>(sym::StartListedObject, kRingShotTemplate, w.orbs[k].x.get(), w.orbs[k].y.get(), block);
}

// The grow phase, the same in every mode: one step whenever the countdown
// expires, until the orbs have reached their full size.
void Grow(QuadRingWork& w) {
  if (!IntervalStepPastZero(w.grow_countdown, w.grow_period)) return;
  w.radius = AddWrap(w.radius, 1);
  w.glow_level = std::min(AddWrap(w.glow_level, kGlowStep), kGlowTop);
  w.size_step = AddWrap(w.size_step, 1);
  if (w.size_step.get() > kGrownStep - 1) {
    w.size_step = kGrownStep;
    w.ring_state = kBetweenSets;
  }
}

// Sets of ring shots straight out from the orbs (modes 1 and 2): each set
// one volley larger than the last, up to `set_top`.
void RingVolleys(GuestContext& c, QuadRingWork& w, int32_t set_top) {
  if (w.volleys_left == 0) {
    if (IntervalStepPastZero(w.pause_countdown, w.pause_period)) {
      w.volleys_left = w.set_size.get();
      w.set_size = std::min(AddWrap(w.set_size, 1), set_top);
    }
    return;
  }
  if (!IntervalStepPastZero(w.volley_countdown, w.volley_interval)) return;
  for (uint32_t k = 0; k < QuadRingWork::kOrbs; ++k) FireRingShot(c, w, k, w.shot_speed, w.orb_angle[k], 0, 0);
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (w.volleys_left.get() <= 0) w.ring_state = kBetweenSets;
}

// Mode 0's attack: after a pause, a set of aimed or, after an odd number of
// sets, radial volleys; every set shortens the next pause and speeds up the
// shots.
void MixedVolleys(GuestContext& c, gp<ObjectRecord> object, QuadRingWork& w) {
  const bool strong = StrongFire(c);
  const bool radial = (w.pattern_count.get() & 1) != 0;
  if (w.volleys_left == 0) {
    w.pause_countdown = SubWrap(w.pause_countdown, 1);
    if (w.pause_countdown.get() >= 0) return;
    w.pause_countdown = AddWrap(w.pause_period, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kPauseSpread)));
    w.volleys_left = kAimedVolleys;
    w.volley_interval = strong ? kAimedInterval : kAimedSlowInterval;
    if (radial) {
      w.volleys_left = kRadialVolleys;
      w.volley_interval = strong ? kRadialInterval : kRadialSlowInterval;
    }
    w.pause_period = std::max(SubWrap(w.pause_period, kPauseShrink), kShortestPause);
    w.shot_speed = std::min(AddWrap(w.shot_speed, kSpeedGain), kFastestShot);
    return;
  }
  if (!IntervalStepPastZero(w.volley_countdown, w.volley_interval)) return;
  for (uint32_t k = 0; k < QuadRingWork::kOrbs; ++k) {
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, w.orbs[k].x.get(), w.orbs[k].y.get());
    if (radial) {
      const int32_t speed = strong ? w.shot_speed.get() : w.shot_speed.get() / 2;
      FireRingShot(c, w, k, speed, w.orb_angle[k], 0, kRadialParam5);
    } else {
      const int32_t speed = AddWrap(w.shot_speed, kAimedSpeedBonus);
      FireRingShot(c, w, k, strong ? speed : speed / 2, aim, static_cast<uint32_t>(w.aimed_param.get()), 0);
    }
  }
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (w.volleys_left.get() <= 0) {
    w.pattern_count = AddWrap(w.pattern_count, 1);
    w.aimed_param = std::min(AddWrap(w.aimed_param, kAimedParamGain), kAimedParamTop);
    w.ring_state = kBetweenSets;
  }
}

// Mode 1's tracking burst: after a pause, volleys of single bullets whose
// guns turn toward the player by 2 a volley, each volley's first bullet
// word 2 higher than the last.
void TrackingBurst(GuestContext& c, gp<ObjectRecord> object, QuadRingWork& w) {
  if (w.burst_left == 0) {
    if (IntervalStepPastZero(w.burst_pause, w.burst_pause_reload)) {
      w.burst_left = w.burst_length.get();
      w.burst_param = w.burst_param_start.get();
    }
    return;
  }
  if (!IntervalStepPastZero(w.track_interval, w.track_interval_reload)) return;
  const bool first = w.burst_left == w.burst_length;
  be<uint32_t>* const guns = w.GunAngles();
  for (uint32_t k = 0; k < QuadRingWork::kOrbs; ++k) {
    const int32_t x = w.orbs[k].x, y = w.orbs[k].y;
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, x, y);
    if (first) guns[k] = aim;
    guns[k] = c.Call<uint32_t>(sym::TurnAngleToward, aim, guns[k].get(), kTrackingTurn);
    // Where the player-state byte plays no part in enemy fire, only the
    // no-fire word holds a bullet back, at any height.
    const CodeSymbol fire = Build().player_state_fire_rules ? sym::FireEnemyBulletChecked : sym::FireEnemyBulletNoHeight;
    c.Call(fire, object, kTrackingTemplate, x, y, w.burst_param.get(), guns[k].get(), static_cast<uint32_t>(-1));
  }
  w.burst_param = AddWrap(w.burst_param, kBurstParamGain);
  w.burst_left = SubWrap(w.burst_left, 1);
  if (w.burst_left == 0) w.ring_state = kAttacking;
}

// ---- routines ---------------------------------------------------------------

// The mode starts of the base build and of the common build, whose mode-0
// sets are of four shots.
constexpr ModeStart kBaseModes[] = {
    {16, 32, 8, 0, sym::QuadRingMotionA},
    {64, 64, 2, 3, sym::QuadRingMotionB},
    {64, 96, 16, 3, sym::QuadRingMotionC},
};
constexpr ModeStart kCommonModes[] = {
    {16, 32, 8, 4, sym::QuadRingMotionA},
    {64, 64, 2, 3, sym::QuadRingMotionB},
    {64, 96, 16, 3, sym::QuadRingMotionC},
};

// Mode 1's bursts are short while enemy fire is weak where `burst_by_fire`.
void SetUpQuadRing(GuestContext& c, gp<ObjectRecord> object, const ModeStart (&modes)[3], bool burst_by_fire) {
  const gp<QuadRingWork> work(TakeWorkOrLeave(c, object, QuadRingWork::kSize, sym::QuadRingInit));
  if (!work) return;
  QuadRingWork& w = *work;

  w.owner = object.address();
  w.centre_x = object->x.get();
  w.centre_y = SubWrap(object->y, kCentreAbove);
  w.parent_work = ParentWorkAtSetUp(object);
  w.parent_object = SpawnParameter(object, kRingShotParent).get();
  w.side = SpawnParameter(object, kSideParameter).get();

  object->draw_order = kDepthBase;
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < std::size(modes)) {
    const ModeStart& m = modes[mode];
    w.pause_countdown = m.pause_countdown;
    w.pause_period = m.pause_period;
    w.volley_countdown = 0;
    w.volley_interval = m.volley_interval;
    w.set_size = m.set_size;
    w.shot_speed = kShotSpeed;
    if (mode == 1) {
      w.burst_pause = kMode1BurstPause;
      w.burst_pause_reload = kMode1BurstPauseReload;
      w.track_interval = 0;
      w.track_interval_reload = kMode1TrackReload;
      w.burst_left = 0;
      w.burst_length = !burst_by_fire || StrongFire(c) ? kMode1BurstLength : kMode1SlowBurstLength;
      w.burst_param = kMode1BurstParam;
      w.burst_param_start = kMode1BurstParam;
    }
    object->second_update = c.Address(m.motion);
  }

  SetClassRoutines(c, object, sym::QuadRingUpdate, sym::QuadRingDraw, sym::EmptyModuleRoutine);
}

void QuadRingInit(GuestContext& c, gp<ObjectRecord> object) { SetUpQuadRing(c, object, kBaseModes, true); }

// The common build's initialiser: mode 0's sets of four, and mode 1's
// bursts of 20 whatever the firing mode. Its words are the ones the part's
// update, drawing and motions read, which every build shares but for the
// guns' angles, 4 bytes further on in these libraries. The common
// initialiser's own description places these words elsewhere in the 376
// bytes (the centre at +16, the pause at +96, the mode-1 bursts from +172,
// the owner at +344) and adds words (+144 to +156, +292, +300, +324, the
// mode at +368) that none of the type's routines reads; the work area is the
// type's record, laid out by the type's own description, so that layout
// holds here too and the extra words are not written.
void CommonQuadRingInit(GuestContext& c, gp<ObjectRecord> object) { SetUpQuadRing(c, object, kCommonModes, false); }

void QuadRingUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<QuadRingWork> work = WorkOf(object);
  QuadRingWork& w = *work;
  if (PartEndLinkOf(w.parent_work, PartEndLink::kSecond)->enabled != 0) {
    PartBreakStepC(c, work);
    c.Call(sym::EnlistObject, object);
    return;
  }

  w.spin = w.spin.get() + (w.side != 0 ? kSpinStep : static_cast<uint32_t>(-kSpinStep));
  const G2AWorkArea& parent = *gp<G2AWorkArea>(w.parent_work);
  w.centre_x = w.side != 0 ? AddWrap(parent.origin_x, kParentSideOffset) : SubWrap(parent.origin_x, kParentSideOffset);
  w.centre_y = AddWrap(parent.origin_y, kParentBelow);

  if (PartHasLeft(c, object, w.centre_x, w.centre_y, w.shown)) {
    c.Call(sym::EnlistObject, object);
    return;
  }

  const int32_t reach = MulWrap(kOrbRadiusScale, w.radius);
  for (uint32_t k = 0; k < QuadRingWork::kOrbs; ++k) {
    const uint32_t a = w.spin.get() + 128 * k;
    w.orbs[k].x = AddWrap(w.centre_x, MulWrap(reach, Sine(c, a)));
    w.orbs[k].y = AddWrap(w.centre_y, MulWrap(reach, Sine(c, a + 128)));
    w.orb_angle[k] = a;
  }
}

// The three modes' motions: the grow phase, then states 1 and 2 by turns.
// Only mode 1 spends state 1 on its tracking bursts; modes 0 and 2 pass on
// to state 2 at the next call.
enum class RingMode : uint8_t { kMixedSets, kTrackingBursts, kRingSets };

void RingMotion(GuestContext& c, gp<ObjectRecord> object, RingMode mode) {
  QuadRingWork& w = *WorkOf(object);
  switch (w.ring_state.get()) {
    case kGrowing:
      if (mode == RingMode::kMixedSets) w.aimed_param = kAimedParamStart;
      Grow(w);
      break;
    case kBetweenSets:
      if (mode == RingMode::kTrackingBursts) {
        TrackingBurst(c, object, w);
      } else {
        w.ring_state = kAttacking;
      }
      break;
    case kAttacking:
      if (mode == RingMode::kMixedSets) {
        MixedVolleys(c, object, w);
      } else {
        RingVolleys(c, w, mode == RingMode::kTrackingBursts ? kMode1SetTop : kMode2SetTop);
      }
      break;
    default:
      break;
  }
}

void QuadRingMotionA(GuestContext& c, gp<ObjectRecord> object) { RingMotion(c, object, RingMode::kMixedSets); }
void QuadRingMotionB(GuestContext& c, gp<ObjectRecord> object) { RingMotion(c, object, RingMode::kTrackingBursts); }
void QuadRingMotionC(GuestContext& c, gp<ObjectRecord> object) { RingMotion(c, object, RingMode::kRingSets); }

// Each orb: its core, and its glow with the ring's glow level. The loop
// animation moves on once a frame, with the first orb.
void QuadRingDraw(GuestContext& c, gp<ObjectRecord> object) {
  QuadRingWork& w = *WorkOf(object);
  const uint32_t glow_mode = kGlowPattern | (static_cast<uint32_t>(w.glow_level.get()) & 0xFF) << kFadeShift;
  for (uint32_t k = 0; k < QuadRingWork::kOrbs; ++k) {
    const int32_t x = w.orbs[k].x, y = w.orbs[k].y;
    const PartCore core = PartCoreSprite(c, w.size_step, w.loop_timer, w.loop_frame, 0, k == 0, x, y);
    DrawSprite(c, core.id, core.x, core.y, kCorePriority);
    FlagSprite(c, DrawSprite(c, kGlowSprite, x, y, kGlowPriority), glow_mode, kGlowColour);
  }
}

}  // namespace
}  // namespace quad_ring_part

ORVANE_ROUTINE_VERSIONS(sym::QuadRingInit, &BuildDescriptor::quad_ring_init, &quad_ring_part::QuadRingInit,
                        &quad_ring_part::CommonQuadRingInit);
XRT_GUEST_ROUTINE(sym::QuadRingUpdate, quad_ring_part::QuadRingUpdate);
XRT_GUEST_ROUTINE(sym::QuadRingDraw, quad_ring_part::QuadRingDraw);
XRT_GUEST_ROUTINE(sym::QuadRingMotionA, quad_ring_part::QuadRingMotionA);
XRT_GUEST_ROUTINE(sym::QuadRingMotionB, quad_ring_part::QuadRingMotionB);
XRT_GUEST_ROUTINE(sym::QuadRingMotionC, quad_ring_part::QuadRingMotionC);

}  // namespace orvane::module
