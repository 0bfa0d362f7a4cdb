// Enemy type 1a-10's spoke rings and twin-point bursts. Rings of two-bullet
// spokes come from one of its two upper side guns, each ring turned a little
// against the last, the sense of turning flipping every ten rings; after ten
// series the other gun takes over with new base directions. Meanwhile two
// stages of short bursts alternate between its two middle guns, each stage
// closed by a stream from the shot point that follows the player.
//
// The common build's wing-and-turret unit fires these as its first turret
// volley: its starter (the set byte's stream speed) and the common copy of
// the worker run at these symbols.
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/group1a_volleys.h"
#include "generated/module/composites/wing_turret_tasks.h"

namespace orvane::module {
namespace {
namespace group1a_spoke_rings {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SpokeRingBlock {
  be<int32_t> stage_countdown;  // +0
  uint8_t unused_4[4];
  be<int32_t> shortening;                 // +8: taken off the wait before a burst
  be<int32_t> shot_period;                // +12
  be<int32_t> shots_left;                 // +16
  be<int32_t> burst_shots, stream_shots;  // +20, +24: reloads of +16
  be<int32_t> bursts_left, bursts;        // +28 (0: the stream), +32
  be<int32_t> stages_left;                // +36
  be<int32_t> aim_e, aim_f;               // +40, +44
  be<int32_t> burst_speed;                // +48
  be<int32_t> ring_countdown;             // +52
  be<int32_t> ring_a, ring_b;             // +56, +60: base directions
  be<int32_t> ring_turn;                  // +64
  be<int32_t> ring_select;                // +68: bit 0 set, ring A
  be<int32_t> ring_sense;                 // +72: bit 0
  be<int32_t> rings_left, rings;          // +76, +80: of the series
  be<int32_t> series_left;                // +84
  be<int32_t> ring_speed;                 // +88
  uint8_t unused_92[4];
  be<int32_t> stream_direction;  // +96
  be<int32_t> stream_speed;      // +100
  uint8_t unused_104[4];
  be<int32_t> stream_p18, stream_p18_base;  // +108, +112
  uint8_t unused_116[4];
};
XRT_CHECK_OFFSET(SpokeRingBlock, shortening, 8);
XRT_CHECK_OFFSET(SpokeRingBlock, aim_e, 40);
XRT_CHECK_OFFSET(SpokeRingBlock, ring_countdown, 52);
XRT_CHECK_OFFSET(SpokeRingBlock, ring_speed, 88);
XRT_CHECK_OFFSET(SpokeRingBlock, stream_direction, 96);
XRT_CHECK_OFFSET(SpokeRingBlock, stream_p18, 108);
XRT_CHECK_SIZE(SpokeRingBlock, 120);

constexpr int32_t kSpokeLeadKind = 51, kSpokeTailKind = 48;
constexpr int32_t kBurstNearKind = 19, kBurstFarKind = 18;
constexpr int32_t kStreamLeadKind = 18, kStreamKind = 19;
// Ring A's base directions start below-left, ring B's below-right.
constexpr int32_t kRingBaseA = 256, kRingBaseB = 192;

// A spoke bullet fired in place, as the thinned rings do: the no-fire word
// holds it back, the height rule doesn't.
void FireSpokeInPlace(const Type1a10Volley& v, int32_t kind, const FiringPoint& p, int32_t speed,
                      int32_t direction, int32_t p16) {
  GuestContext& c = v.c;
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, p.x, p.y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(direction) & 0xFFFF);
  // The template names the enemy as the bullet's owner and nothing else:
  // it is built in a zeroed frame, so no stale stack bytes reach the bullet.
  WithParameterBlock(
      c, sizeof(BulletTemplate),
      [&](gp<be<int32_t>> words) { gp<BulletTemplate>(words.address())->owner = v.owner.address(); },
      [&](gp<be<int32_t>> words) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, words.address()); });
  if (entry != 0) gp<BulletRequest>(entry)->layer_offset = static_cast<int16_t>(p16);
}

// What a library's worker makes of the player-state byte. The base library
// reads it afresh at each use; the others' copy never reads it and takes the
// set byte's values, but fires its ring bullets in place from the pool as
// the base library does with the byte clear: the values settled for it.
struct SpokeRules {
  const Type1a10Volley& v;
  bool common;

  bool full() const { return common || v.full(); }
  int32_t Pick(int32_t full_value, int32_t thinned) const { return full() ? full_value : thinned; }
  bool rings_in_place() const { return common || !v.full(); }
};

void FireSpokeBullet(const SpokeRules& r, int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction,
                     int32_t p16) {
  if (r.rings_in_place()) {
    FireSpokeInPlace(r.v, kind, p, speed, direction, p16);
  } else {
    r.v.FireChecked(kind, p, speed, direction, p16);
  }
}

void Ring(const SpokeRules& r, SpokeRingBlock& b) {
  const Type1a10Volley& v = r.v;
  const bool sense = (b.ring_sense.get() & 1) != 0;
  const int32_t turn = b.ring_turn.get();
  const Type1a10Point* gun;
  int32_t t, step;
  // The two rings turn in opposite senses and spread their spokes the
  // opposite way round.
  if ((b.ring_select.get() & 1) != 0) {
    b.ring_a = (sense ? AddWrap(b.ring_a.get(), turn) : SubWrap(b.ring_a.get(), turn)) & 511;
    gun = &v.work.Tail().anchors.part5_tip;
    t = b.ring_a.get();
    step = r.Pick(-51, -102);
  } else {
    b.ring_b = (sense ? SubWrap(b.ring_b.get(), turn) : AddWrap(b.ring_b.get(), turn)) & 511;
    gun = &v.work.Tail().anchors.part6;
    t = b.ring_b.get();
    step = r.Pick(51, 102);
  }
  const int32_t spokes = r.Pick(10, 5);
  for (int32_t i = 0; i < spokes; ++i) {
    FireSpokeBullet(r, kSpokeLeadKind, *gun, b.ring_speed.get(), t, 1);
    FireSpokeBullet(r, kSpokeTailKind, *gun, b.ring_speed.get(), t, 4);
    t = AddWrap(t, step) & 511;
  }
}

void RingEmitter(const SpokeRules& r, SpokeRingBlock& b) {
  const Type1a10Volley& v = r.v;
  if (!CountDown(b.ring_countdown)) return;
  b.ring_countdown = 2;
  Ring(r, b);
  if (!CountDown(b.rings_left)) return;
  b.rings_left = b.rings.get();
  if (!CountDown(b.series_left)) {
    b.ring_countdown = 4;
    b.ring_sense = AddWrap(b.ring_sense.get(), 1);
    return;
  }
  // After ten series the other gun takes over from new base directions.
  b.ring_countdown = 80;
  b.ring_select = AddWrap(b.ring_select.get(), 1);
  b.series_left = 9;
  b.ring_a = AddWrap(kRingBaseA, v.Random(63));
  b.ring_b = AddWrap(kRingBaseB, v.Random(63));
}

// A twin-point burst shot: the shot frames alternate a near and a far
// bullet from the gun of the burst, and every third frame rests.
void BurstShot(const SpokeRules& r, const SpokeRingBlock& b) {
  const Type1a10Volley& v = r.v;
  const int32_t slot = b.shots_left.get() % 3;
  if (slot == 0) return;
  const bool gun_e = (b.bursts_left.get() & 1) != 0;
  const Type1a10Point& gun = gun_e ? v.work.Tail().anchors.part15 : v.work.Tail().anchors.part16;
  const int32_t side = gun_e ? 1 : -1;
  const int32_t aim = gun_e ? b.aim_e.get() : b.aim_f.get();
  const int32_t p18 = r.Pick(3, 1);
  if (slot == 1) {
    v.FireAlt(kBurstNearKind, ShiftedPoint(gun, MulWrap(side, -0x50000), -0x80000),
              SubWrap(b.burst_speed.get(), 25), aim, 3, 52, p18, 16, 2);
  } else {
    v.FireAlt(kBurstFarKind, ShiftedPoint(gun, MulWrap(side, 0x60000), -0x160000),
              SubWrap(b.burst_speed.get(), 30), aim, 3, 52, p18, 16, 0);
  }
}

// A stream shot: the first aims straight at the player, each later one
// turns at most 2 units toward it.
void StreamShot(const SpokeRules& r, SpokeRingBlock& b) {
  const Type1a10Volley& v = r.v;
  const FiringPoint p = v.Shot();
  const int32_t aim = v.Aim(p);
  const int32_t dir = b.shots_left.get() == b.stream_shots.get()
                          ? aim
                          : TurnSubTaskAngle(v.c, static_cast<uint32_t>(aim), b.stream_direction.get(), 2);
  b.stream_direction = dir;
  if (r.full()) v.Fire(kStreamLeadKind, p, SubWrap(b.stream_speed.get(), 6), dir, b.stream_p18.get(), 14, 3);
  v.Fire(kStreamKind, p, b.stream_speed.get(), dir, b.stream_p18.get(), 16, 5);
  b.stream_speed = RaiseCapped(b.stream_speed.get(), 1, 80);
  b.stream_p18 = RaiseCapped(b.stream_p18.get(), 2, 15);
}

uint32_t StageEmitter(const SpokeRules& r, SpokeRingBlock& b) {
  const Type1a10Volley& v = r.v;
  if (!CountDown(b.stage_countdown)) return 1;
  b.stage_countdown = b.shot_period.get();
  if (b.shots_left.get() == b.burst_shots.get()) {
    b.aim_e = v.Aim(v.work.Tail().anchors.part15);
    b.aim_f = v.Aim(v.work.Tail().anchors.part16);
  }
  if (b.bursts_left.get() != 0) {
    BurstShot(r, b);
  } else {
    StreamShot(r, b);
  }
  if (!CountDown(b.shots_left)) return 1;
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() > 0) {
    b.shot_period = 1;
    b.stage_countdown = SubWrap(1, b.shortening.get());
    b.shots_left = b.burst_shots.get();
  } else if (b.bursts_left.get() == 0) {
    b.shot_period = 5;
    b.stage_countdown = SubWrap(88, b.shortening.get());
    b.shots_left = b.stream_shots.get();
    v.StartPartAnimation(sym::StartPartModeAnimC);
  } else if (CountDown(b.stages_left)) {
    v.run.End();
    v.StartPartAnimation(sym::StartPartModeAnimD);
  } else {
    // The next stage: ten more bursts, back to back, and a stronger stream.
    ToggleTargetPlayer(v.owner);
    b.stage_countdown = 1;
    b.shot_period = 1;
    b.bursts = AddWrap(b.bursts.get(), 10);
    b.bursts_left = b.bursts.get();
    b.shots_left = b.burst_shots.get();
    b.shortening = AddWrap(b.shortening.get(), 12);
    b.burst_speed = AddWrap(b.burst_speed.get(), 6);
    b.stream_p18_base = RaiseCapped(b.stream_p18_base.get(), 2, 15);
    b.stream_p18 = b.stream_p18_base.get();
    v.StartPartAnimation(sym::StartPartModeAnimD);
  }
  return 1;
}

uint32_t StartSpokeRings(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartType1a10Volley<SpokeRingBlock>(c, object, manager, handle, sym::SpokeRingsWorker,
                                             [](const Type1a10Volley& v, SpokeRingBlock& b) {
                                               b.stage_countdown = 192;
                                               b.shortening = 0;
                                               b.shot_period = 1;
                                               b.shots_left = 12;
                                               b.burst_shots = 12;
                                               b.stream_shots = 7;
                                               b.bursts_left = 9;
                                               b.bursts = 9;
                                               b.stages_left = 1;
                                               b.burst_speed = 0;
                                               b.ring_countdown = 64;
                                               b.ring_a = AddWrap(kRingBaseA, v.Random(63));
                                               b.ring_b = AddWrap(kRingBaseB, v.Random(63));
                                               b.ring_turn = 5;
                                               b.ring_select = v.Random(1);
                                               b.ring_sense = v.Random(1);
                                               b.rings_left = 9;
                                               b.rings = 9;
                                               b.series_left = 9;
                                               b.ring_speed = -29;
                                               b.stream_speed = v.Pick(0, -10);
                                               b.stream_p18 = 11;
                                               b.stream_p18_base = 11;
                                               v.EnableLinkedPart();
                                             });
}

uint32_t RunSpokeRings(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, bool common) {
  return RunType1a10Volley<SpokeRingBlock>(c, object, manager, handle, false,
                                           [common](const Type1a10Volley& v, SpokeRingBlock& b) {
                                             const SpokeRules r{v, common};
                                             RingEmitter(r, b);
                                             return StageEmitter(r, b);
                                           });
}
uint32_t SpokeRingsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunSpokeRings(c, object, manager, handle, false);
}
uint32_t CommonSpokeRingsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunSpokeRings(c, object, manager, handle, true);
}

}  // namespace group1a_spoke_rings
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::StartSpokeRings, &BuildDescriptor::wing_turret_tasks, &group1a_spoke_rings::StartSpokeRings,
                        &TurretVolleyStarterA);
ORVANE_ROUTINE_VERSIONS(sym::SpokeRingsWorker, &BuildDescriptor::step_worker_copies,
                        &group1a_spoke_rings::SpokeRingsWorker, &group1a_spoke_rings::CommonSpokeRingsWorker);

}  // namespace orvane::module
