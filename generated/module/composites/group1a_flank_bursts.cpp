// The type 1a-10 enemy's flank-burst steps. Both run a cycle of flank
// volleys from the two mirrored flank points, then a centre volley from the
// shot point with the part record opened; each cycle is denser than the
// last. Beside the cycles, the ring step fires rings of eight from its two
// ring guns, the opposite-pair step pairs of bullets flying apart.
//
// The common build's wing-and-turret unit runs the ring step as its second
// turret volley: from its spiral points (the ring guns) and turret points
// (the flank points), always with the values of a set player-state byte,
// and the opposite-pair step, with versions of its own, as its turret burst.
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/group1a_volley_steps.h"
#include "generated/module/composites/wing_turret_tasks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {

namespace {
namespace group1a_flank_bursts {

using namespace group1a_volleys;
using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The cycle words both steps keep at the head of their blocks.
struct FlankCycle {
  be<int32_t> countdown;     // +0
  be<int32_t> unused_4;      // +4
  be<int32_t> pause_cut;     // +8: taken off the pauses before flank and centre volleys
  be<int32_t> period;        // +12: the countdown's reload between shots
  be<int32_t> shots_left;    // +16
  be<int32_t> flank_shots;   // +20: reload of +16 for a flank volley
  be<int32_t> centre_shots;  // +24: reload of +16 for the centre volley
  be<int32_t> volleys_left;  // +28: 0 the centre volley, below 0 the cycle is over
  be<int32_t> volleys;       // +32
  be<int32_t> cycles_left;   // +36
  be<int32_t> flank_aim[2];  // +40, +44: at flank points 1 and 2
};
XRT_CHECK_SIZE(FlankCycle, 48);

struct RingFlankBlock {
  FlankCycle cycle;
  be<int32_t> flank_speed;        // +48
  be<int32_t> ring_countdown;     // +52
  be<int32_t> ring_start[2];      // +56, +60: at ring guns 1 and 2
  be<int32_t> ring_turn;          // +64
  be<int32_t> ring_gun;           // +68: odd gun 1, even gun 2
  be<int32_t> ring_sense;         // +72: its parity picks the turn's sign
  be<int32_t> rings_left;         // +76
  be<int32_t> rings;              // +80
  be<int32_t> ring_volleys_left;  // +84: before the long pause
  be<int32_t> ring_speed;         // +88
  be<int32_t> unused_92;          // +92
  be<int32_t> centre_direction;   // +96
  be<int32_t> centre_speed;       // +100
  uint8_t unused_104[4];
  be<int32_t> centre_word;         // +108: the centre bullets' motion word A
  be<int32_t> centre_word_reload;  // +112
  be<int32_t> centre_fired;        // +116
};
XRT_CHECK_OFFSET(RingFlankBlock, flank_speed, 48);
XRT_CHECK_OFFSET(RingFlankBlock, ring_gun, 68);
XRT_CHECK_OFFSET(RingFlankBlock, ring_speed, 88);
XRT_CHECK_OFFSET(RingFlankBlock, centre_direction, 96);
XRT_CHECK_OFFSET(RingFlankBlock, centre_word, 108);
XRT_CHECK_SIZE(RingFlankBlock, 120);

struct PairFlankBlock {
  FlankCycle cycle;
  uint8_t unused_48[4];
  be<int32_t> flank_speed;  // +52
  uint8_t unused_56[8];
  be<int32_t> pair_countdown;      // +64
  be<int32_t> pair_direction[2];   // +68, +72: at guns 1 and 2
  be<int32_t> pair_turn;           // +76
  be<int32_t> pair_gun;            // +80: odd gun 1, even gun 2
  be<int32_t> centre_speed;        // +84
  be<int32_t> next_centre_speed;   // +88
  be<int32_t> centre_word;         // +92
  be<int32_t> centre_word_reload;  // +96
};
XRT_CHECK_OFFSET(PairFlankBlock, flank_speed, 52);
XRT_CHECK_OFFSET(PairFlankBlock, pair_countdown, 64);
XRT_CHECK_OFFSET(PairFlankBlock, centre_speed, 84);
XRT_CHECK_SIZE(PairFlankBlock, 100);

// The flank volleys' three bullets, taken in turn by shots left mod 3; the
// offsets are flank point 1's, point 2 mirrors x.
struct FlankVariant {
  int32_t kind, speed, dx, dy;
};

constexpr int32_t kRingKind = 46, kPairKind = 46;
constexpr int32_t kRingBullets = 8, kRingSpacing = 64;

// The flank point of the volley under way: point 1 on odd volleys, point 2
// on even ones, with its aim.
struct FlankGun {
  FiringPoint at;
  int32_t aim;
  int32_t mirror;  // 1 at point 1, -1 at point 2
};
FlankGun FlankGunOf(FiringPoint point1, FiringPoint point2, const FlankCycle& b) {
  const bool first = (b.volleys_left.get() & 1) != 0;
  return {first ? point1 : point2, b.flank_aim[first ? 0 : 1].get(), first ? 1 : -1};
}
FlankGun CurrentFlank(gp<Type1a10Work> w, const FlankCycle& b) {
  return FlankGunOf(FiringPoint(w->Tail().anchors.part15), FiringPoint(w->Tail().anchors.part16), b);
}

FiringPoint FlankShotPoint(const FlankGun& g, const FlankVariant& v) { return ShiftedPoint(g.at, v.dx * g.mirror, v.dy); }

// ---- the ring step --------------------------------------------------------------

// The points the ring step fires from.
struct RingFlankPoints {
  FiringPoint ring_gun1, ring_gun2, flank1, flank2, shot;
};
RingFlankPoints Type1a10RingFlankPoints(gp<ObjectRecord> owner) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  const auto& a = w->Tail().anchors;
  return {FiringPoint(a.part5_tip), FiringPoint(a.part6), FiringPoint(a.part15), FiringPoint(a.part16), ShotPoint(*w)};
}
RingFlankPoints WingTurretRingFlankPoints(gp<ObjectRecord> owner) {
  const gp<WingTurretArea> p = WingTurretPoints(owner);
  const gp<WingTurretArea> w = WingTurretAreaOf(owner);
  const auto at = [](const WingTurretPoint& q) { return FiringPoint(q.x.get(), q.y.get()); };
  return {at(p->spiral_a), at(p->spiral_b), at(p->turret_a), at(p->turret_b),
          FiringPoint(w->x.get(), AddWrap(w->y.get(), kWingTurretBodyDrop))};
}

// `players`: the player-state byte is set, or the common build holds it so.
void RingEmitter(GuestContext& c, gp<ObjectRecord> owner, const RingFlankPoints& at, bool players,
                 RingFlankBlock& b) {
  if (!CountDown(b.ring_countdown)) return;
  b.ring_countdown = 2;
  const bool gun1 = (b.ring_gun.get() & 1) != 0;
  const bool sense = (b.ring_sense.get() & 1) != 0;
  be<int32_t>& start = b.ring_start[gun1 ? 0 : 1];
  // The two guns turn their rings in opposite senses.
  const bool up = gun1 == sense;
  int32_t d = (up ? AddWrap(start.get(), b.ring_turn.get()) : SubWrap(start.get(), b.ring_turn.get())) & 511;
  start = d;
  const FiringPoint gun = gun1 ? at.ring_gun1 : at.ring_gun2;
  const bool blocked = NoFireSet(c);
  const bool fires = !blocked && (players || (StageCounter(c) & 1) == 0);
  for (int32_t k = 0; k < kRingBullets; ++k) {
    const int32_t speed = k < 3 ? b.ring_speed.get() : AddWrap(b.ring_speed.get(), 8 * k - 16);
    if (fires) TakePoolBullet(c, owner, kRingKind, gun, speed, d);
    d = (gun1 ? d - kRingSpacing : d + kRingSpacing) & 511;
  }
  if (!CountDown(b.rings_left)) return;
  b.ring_volleys_left = SubWrap(b.ring_volleys_left.get(), 1);
  b.rings_left = b.rings;
  if (b.ring_volleys_left.get() < 0) {
    // The long pause: the other gun takes over from new start directions.
    b.ring_countdown = 80;
    b.ring_gun = AddWrap(b.ring_gun.get(), 1);
    b.ring_volleys_left = 7;
    b.ring_start[0] = 256 + (DrawInline(c) & 63);
    b.ring_start[1] = 192 + (DrawInline(c) & 63);
  } else {
    b.ring_countdown = 4;
    b.ring_sense = AddWrap(b.ring_sense.get(), 1);
  }
}

constexpr FlankVariant kRingFlankVariants[3] = {
    {19, 0, -0xF0000, 0x80000}, {18, -5, -0x50000, -0x80000}, {15, -10, 0x60000, -0x160000}};
constexpr int32_t kRingFlankLast[3] = {3, 2, 1};

// The base build's frame, or the common build's (kCommon), which never reads
// the player-state byte and always does what the base does with it set.
template <bool kCommon>
uint32_t RingFlankFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, RingFlankBlock& b) {
  const RingFlankPoints at = kCommon ? WingTurretRingFlankPoints(owner) : Type1a10RingFlankPoints(owner);
  RingEmitter(c, owner, at, kCommon || PlayerStateSet(c), b);

  FlankCycle& cy = b.cycle;
  if (!CountDown(cy.countdown)) return 1;
  cy.countdown = cy.period;
  if (cy.shots_left.get() == cy.flank_shots.get()) {
    cy.flank_aim[0] = AimFromGunPoint(c, owner, at.flank1);
    cy.flank_aim[1] = AimFromGunPoint(c, owner, at.flank2);
  }
  const bool players = kCommon || PlayerStateSet(c);
  if (cy.volleys_left.get() == 0) {
    const FiringPoint p = at.shot;
    const uint32_t d = SubTaskAim(c, owner, p.x, p.y);
    b.centre_direction = cy.shots_left.get() == cy.centre_shots.get()
                             ? static_cast<int32_t>(d)
                             : TurnSubTaskAngle(c, d, b.centre_direction.get(), 2);
    const int32_t speed = b.centre_speed.get(), dir = b.centre_direction.get(), a = b.centre_word.get();
    if (players) {
      Fire(c, owner, 15, p, SubWrap(speed, 20), dir, a, 14, 1);
      Fire(c, owner, 18, p, SubWrap(speed, 10), dir, a, 19, 2);
    }
    Fire(c, owner, 19, p, speed, dir, a, 24, 3);
    b.centre_fired = 1;
    b.centre_speed = Min(AddWrap(speed, 1), 80);
    b.centre_word = Min(AddWrap(a, 2), 15);
  } else {
    const FlankGun g = FlankGunOf(at.flank1, at.flank2, cy);
    const int32_t v = cy.shots_left.get() % 3;
    const FlankVariant& fv = kRingFlankVariants[v];
    // With the byte clear only the first variant fires; the others' turns
    // still pass.
    if (players || v == 0) {
      c.Call(sym::FireEnemyBulletAlt, owner.address(), fv.kind, FlankShotPoint(g, fv).x, FlankShotPoint(g, fv).y,
             AddWrap(b.flank_speed.get(), fv.speed), g.aim, 3, 52, 3, 16, kRingFlankLast[v]);
    }
  }
  if (!CountDown(cy.shots_left)) return 1;
  cy.volleys_left = SubWrap(cy.volleys_left.get(), 1);
  if (cy.volleys_left.get() > 0) {
    cy.period = 1;
    cy.countdown = SubWrap(80, cy.pause_cut.get());
    cy.shots_left = cy.flank_shots;
    return 1;
  }
  if (cy.volleys_left.get() == 0) {
    cy.period = 5;
    cy.countdown = SubWrap(88, cy.pause_cut.get());
    cy.shots_left = cy.centre_shots;
    StartPartAnimation(c, run.manager(), sym::StartPartModeAnimC);
    return 1;
  }
  cy.cycles_left = SubWrap(cy.cycles_left.get(), 1);
  if (cy.cycles_left.get() < 0) {
    // The last cycle is over: the task ends, and the part still closes.
    run.End();
    StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
    return 1;
  }
  ToggleTargetPlayer(owner);
  cy.period = 1;
  b.centre_fired = 0;
  cy.countdown = 160;
  cy.volleys = AddWrap(cy.volleys.get(), 2);
  cy.volleys_left = cy.volleys;
  cy.shots_left = players ? cy.flank_shots.get() : 2;
  cy.pause_cut = AddWrap(cy.pause_cut.get(), 12);
  b.flank_speed = AddWrap(b.flank_speed.get(), 6);
  b.centre_word_reload = Min(AddWrap(b.centre_word_reload.get(), 2), 15);
  b.centre_word = b.centre_word_reload;
  StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
  return 1;
}

void FillRingFlank(GuestContext& c, RingFlankBlock& b) {
  const bool players = PlayerStateSet(c);
  FlankCycle& cy = b.cycle;
  cy.countdown = 192;
  cy.unused_4 = 80;
  cy.pause_cut = 0;
  cy.period = 1;
  cy.shots_left = 14;
  cy.flank_shots = 14;
  cy.centre_shots = 7;
  cy.volleys_left = 3;
  cy.volleys = 3;
  cy.cycles_left = 1;
  b.flank_speed = 0;
  b.ring_countdown = 64;
  b.ring_start[0] = 256 + (DrawInline(c) & 63);
  b.ring_start[1] = 192 + (DrawInline(c) & 63);
  b.ring_turn = 5;
  b.ring_gun = DrawInline(c) & 1;
  b.ring_sense = DrawInline(c) & 1;
  b.rings_left = players ? 9 : 5;
  b.rings = players ? 9 : 5;
  b.ring_volleys_left = players ? 7 : 3;
  b.ring_speed = -29;
  b.unused_92 = -29;
  b.centre_speed = 0;
  b.centre_word = 7;
  b.centre_word_reload = 7;
  b.centre_fired = 0;
}

// ---- the opposite-pair step -------------------------------------------------------

int32_t PairSpeed(int32_t direction) { return direction >= 128 && direction <= 384 ? -30 : -10; }

void PairEmitter(GuestContext& c, gp<ObjectRecord> owner, gp<Type1a10Work> w, PairFlankBlock& b) {
  if (!CountDown(b.pair_countdown)) return;
  const bool players = PlayerStateSet(c);
  b.pair_countdown = players ? 3 : 8;
  b.pair_gun = AddWrap(b.pair_gun.get(), 1);
  const bool gun1 = (b.pair_gun.get() & 1) != 0;
  const FiringPoint gun = FiringPoint(gun1 ? w->Tail().anchors.part5_tip : w->Tail().anchors.part6);
  // Gun 2's first pair flies at 512 as it stands; the turns below keep
  // both directions within a turn from then on.
  const int32_t d = b.pair_direction[gun1 ? 0 : 1].get();
  const int32_t d2 = SubWrap(d, 256) & 511;
  if (!players) {
    // These pairs come straight from the pool: only the no-fire word holds
    // them back, not the height rule.
    if (!NoFireSet(c)) {
      TakePoolBullet(c, owner, kPairKind, gun, -25, d);
      TakePoolBullet(c, owner, kPairKind, gun, -25, d2);
    }
  } else {
    FireChecked(c, owner, kPairKind, gun, PairSpeed(d), d, 0);
    FireChecked(c, owner, kPairKind, gun, PairSpeed(d2), d2, 0);
  }
  b.pair_direction[0] = AddWrap(b.pair_direction[0].get(), b.pair_turn.get()) & 511;
  b.pair_direction[1] = SubWrap(b.pair_direction[1].get(), b.pair_turn.get()) & 511;
}

struct PairFlankVariant {
  FlankVariant at;
  int32_t a, b;
};
constexpr PairFlankVariant kPairFlankVariants[3] = {
    {{19, 0, -0xF0000, 0x80000}, 7, 12}, {{18, -5, -0x50000, -0x80000}, 7, 14}, {{18, -10, 0x80000, -0x160000}, 7, 16}};

uint32_t PairFlankFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PairFlankBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  PairEmitter(c, owner, w, b);

  FlankCycle& cy = b.cycle;
  if (!CountDown(cy.countdown)) return 1;
  cy.countdown = cy.period;
  // The flank aims follow the target on every shot, the centre volley's
  // included.
  const int32_t a1 = AimFromGunPoint(c, owner, FiringPoint(w->Tail().anchors.part15));
  const int32_t a2 = AimFromGunPoint(c, owner, FiringPoint(w->Tail().anchors.part16));
  if (cy.shots_left.get() == cy.flank_shots.get()) {
    cy.flank_aim[0] = a1;
    cy.flank_aim[1] = a2;
  } else {
    cy.flank_aim[0] = TurnSubTaskAngle(c, static_cast<uint32_t>(a1), cy.flank_aim[0].get(), 2);
    cy.flank_aim[1] = TurnSubTaskAngle(c, static_cast<uint32_t>(a2), cy.flank_aim[1].get(), 2);
  }
  const bool players = PlayerStateSet(c);
  if (cy.volleys_left.get() == 0) {
    const FiringPoint p = ShotPoint(*w);
    const int32_t d = static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
    if (players) {
      Fire(c, owner, 19, p, SubWrap(b.centre_speed.get(), 16), d, b.centre_word.get(), 8, 0);
    } else {
      Fire(c, owner, 19, p, SubWrap(b.centre_speed.get(), 26), d, SubWrap(b.centre_word.get(), 3), 23, 0);
    }
    b.centre_speed = Min(AddWrap(b.centre_speed.get(), 6), 80);
    b.centre_word = Min(AddWrap(b.centre_word.get(), 2), 15);
  } else {
    const FlankGun g = CurrentFlank(w, cy);
    const PairFlankVariant& fv = kPairFlankVariants[cy.shots_left.get() % 3];
    const FiringPoint at = FlankShotPoint(g, fv.at);
    const int32_t speed = AddWrap(fv.at.speed, b.flank_speed.get());
    if (players) {
      Fire(c, owner, fv.at.kind, at, SubWrap(speed, 16), g.aim, fv.a, fv.b, 0);
    } else {
      Fire(c, owner, fv.at.kind, at, SubWrap(speed, 31), g.aim, fv.a - 2, fv.b + 15, 0);
    }
  }
  if (!CountDown(cy.shots_left)) return 1;
  cy.volleys_left = SubWrap(cy.volleys_left.get(), 1);
  if (cy.volleys_left.get() > 0) {
    cy.period = 2;
    cy.countdown = SubWrap(80, cy.pause_cut.get());
    cy.shots_left = cy.flank_shots;
    return 1;
  }
  if (cy.volleys_left.get() == 0) {
    cy.period = 24;
    cy.countdown = SubWrap(88, cy.pause_cut.get());
    cy.shots_left = cy.centre_shots;
    cy.centre_shots = AddWrap(cy.centre_shots.get(), 2);
    StartPartAnimation(c, run.manager(), sym::StartPartModeAnimC);
    return 1;
  }
  cy.cycles_left = SubWrap(cy.cycles_left.get(), 1);
  if (cy.cycles_left.get() < 0) {
    // The last cycle is over: the task ends, and the part still closes.
    run.End();
    StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
    return 1;
  }
  ToggleTargetPlayer(owner);
  cy.countdown = 160;
  cy.period = 2;
  cy.volleys = AddWrap(cy.volleys.get(), 1);
  cy.volleys_left = cy.volleys;
  cy.shots_left = cy.flank_shots;
  cy.pause_cut = AddWrap(cy.pause_cut.get(), 12);
  b.flank_speed = AddWrap(b.flank_speed.get(), 6);
  b.next_centre_speed = Min(AddWrap(b.next_centre_speed.get(), 5), 80);
  b.centre_speed = b.next_centre_speed;
  b.centre_word_reload = Min(AddWrap(b.centre_word_reload.get(), 2), 15);
  b.centre_word = b.centre_word_reload;
  StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
  return 1;
}

void FillPairFlank(GuestContext& c, PairFlankBlock& b) {
  const bool players = PlayerStateSet(c);
  FlankCycle& cy = b.cycle;
  cy.countdown = players ? 192 : 384;
  cy.unused_4 = players ? 80 : 160;
  cy.pause_cut = 0;
  cy.period = 2;
  cy.shots_left = 2;
  cy.flank_shots = 2;
  cy.centre_shots = 7;
  cy.volleys_left = 4;
  cy.volleys = 4;
  cy.cycles_left = 2;
  b.flank_speed = 0;
  b.pair_countdown = 64;
  b.pair_direction[0] = 0;
  b.pair_direction[1] = 512;
  b.pair_turn = 3;
  b.pair_gun = DrawInline(c) & 1;
  b.centre_speed = players ? 15 : 5;
  // The next cycle's centre speed grows from the first cycle's.
  b.next_centre_speed = b.centre_speed;
  b.centre_word = players ? 7 : 5;
  b.centre_word_reload = players ? 7 : 3;
}

template <typename Block, typename Frame>
uint32_t RunFlankStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Frame&& frame) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return frame(c, owner, run, *b); });
}

}  // namespace group1a_flank_bursts
}  // namespace

using namespace group1a_flank_bursts;

uint32_t StartRingAndFlankBurst(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<RingFlankBlock>(c, owner, manager, handle, sym::RingAndFlankBurstWorker,
                                           [&](RingFlankBlock& b) {
                                             FillRingFlank(c, b);
                                             ArmLinkedHitEntry(*Type1a10WorkOf(owner));
                                           });
}
uint32_t RingAndFlankBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunFlankStep<RingFlankBlock>(c, object, manager, handle, RingFlankFrame<false>);
}

// The wing-and-turret unit's second turret volley in the common build, from
// the block its starter fills with the set byte's values.
uint32_t TurretVolleyWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunFlankStep<RingFlankBlock>(c, object, manager, handle, RingFlankFrame<true>);
}

uint32_t StartOppositePairFlankBurst(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<PairFlankBlock>(c, gp<ObjectRecord>(object), manager, handle,
                                           sym::OppositePairFlankBurstWorker,
                                           [&](PairFlankBlock& b) { FillPairFlank(c, b); });
}
uint32_t OppositePairFlankBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunFlankStep<PairFlankBlock>(c, object, manager, handle, PairFlankFrame);
}

// The wing-and-turret unit's second turret volley starts here in the
// libraries that carry it.
ORVANE_ROUTINE_VERSIONS(sym::StartRingAndFlankBurst, &BuildDescriptor::wing_turret_volley_b, &StartRingAndFlankBurst,
                        &TurretVolleyStarterB, &OwnTurretVolleyStarterB);
ORVANE_ROUTINE_VERSIONS(sym::StartOppositePairFlankBurst, &BuildDescriptor::wing_turret_tasks,
                        &StartOppositePairFlankBurst, &TurretBurstStarter);
ORVANE_ROUTINE_VERSIONS(sym::OppositePairFlankBurstWorker, &BuildDescriptor::wing_turret_tasks,
                        &OppositePairFlankBurstWorker, &TurretBurstWorker);
// The common build's worker of the second turret volley runs here too; the
// fourth character's libraries carry a worker of their own here.
ORVANE_ROUTINE_VERSIONS(sym::RingAndFlankBurstWorker, &BuildDescriptor::wing_turret_volley_b, &RingAndFlankBurstWorker,
                        &TurretVolleyWorkerB, kNotBuilt);

}  // namespace orvane::module
