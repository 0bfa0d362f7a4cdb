// Three of the type 1a-10 enemy's later steps:
// - the aimed pair and line wheel: bursts of aimed pairs from two guns,
//   swept apart and together, beside wheels of short bullet lines whose
//   turn drifts toward a randomly drawn speed;
// - the ellipse fan and converging ring: volleys in groups, each a fan
//   around the aim or, once the volleys are fast, sometimes a ring of
//   points below the enemy firing in on a point near the target;
// - the spiral pair and aimed burst: two mirrored spirals, then a phase of
//   aimed four-bullet bursts with the spirals slowed down.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include <cstring>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/group1a_volley_steps.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace group1a_aimed_patterns {

using namespace group1a_volleys;
using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- aimed pair and line wheel ---------------------------------------------------

struct PairWheelBlock {
  // One countdown serves three pauses: `shot_period` between shots, `burst_pause` between bursts
  // and a fixed 96 between series.
  be<int32_t> pair_countdown;  // +0
  be<int32_t> burst_pause;     // +4
  be<int32_t> shot_period;     // +8
  be<int32_t> shots_left;      // +12: 10 on a burst's first shot
  be<int32_t> unused_16;
  be<int32_t> bursts_left;      // +20
  // The burst count the next series is worked out from; it grows by 2 with each finished series,
  // while `bursts_left` is used up.
  be<int32_t> series_base;      // +24
  be<int32_t> series_left;      // +28
  // Index 0 belongs to gun 1 at part22 and index 1 to gun 2 at part21. Both are set on a burst's
  // first shot and then only swept, so a burst doesn't follow a moving target.
  be<int32_t> direction[2];     // +32, +36: guns 1 and 2
  be<int32_t> pair_speed;       // +40
  be<int32_t> pair_word;        // +44: motion word A
  be<int32_t> sweep;            // +48: per shot, reversed per burst
  be<int32_t> opening;          // +52: of the pair at a burst's start
  be<int32_t> wheel_countdown;  // +56
  be<int32_t> redraw_left;      // +60: wheels until the target turn is drawn anew
  be<int32_t> unused_64;
  // Stays at 7; the speed offset of each line bullet is added to it, so a full line flies at -18,
  // -15, -12 and -9.
  be<int32_t> wheel_speed;      // +68
  be<int32_t> wheel_direction;  // +72
  be<int32_t> wheel_turn;       // +76
  be<int32_t> target_turn;      // +80
  be<int32_t> unused_84;
};
// The blocks lie in task memory at fixed offsets. A field added or removed here has to be balanced
// by padding: 22 words of four bytes make the 88 checked below.
XRT_CHECK_OFFSET(PairWheelBlock, direction, 32);
XRT_CHECK_OFFSET(PairWheelBlock, wheel_countdown, 56);
XRT_CHECK_OFFSET(PairWheelBlock, target_turn, 80);
XRT_CHECK_SIZE(PairWheelBlock, 88);

constexpr int32_t kPairKind = 61;
// Ten spokes 51 apart cover 510 of the circle's 512 units, so the gap between the last spoke and
// the first is 53 instead of 51.
constexpr int32_t kWheelSpokes = 10, kWheelSpacing = 51;

// A bullet of a wheel's line: kind, offset from the gun and speed offset.
struct LineBullet {
  int32_t kind, dx, dy, speed;
};
// The offsets aren't turned with the spoke or mirrored between the guns: every spoke of a wheel
// starts its bullets at the same points, and only the direction tells the spokes apart.
constexpr LineBullet kFullLine[4] = {{17, 0, -0x30000, -25},
                                     {15, -0x40000, 0xA0000, -22},
                                     {18, -0xA0000, 0x170000, -19},
                                     {19, -0x100000, 0x240000, -16}};
// The thinned-out line: the middle two, closer together and slower.
constexpr LineBullet kThinLine[2] = {{15, -0x40000, 0x5000, -37}, {18, -0xA0000, 0xD5000, -34}};

// Only the spokes in the lower half-turn fire.
bool SpokeFires(int32_t d) { return d >= 128 && d <= 384; }

// Gun 1's line bullets come from the pool directly, the template copied in
// as the pool's copy would.
void TakeWheelBullet(GuestContext& c, gp<ObjectRecord> owner, const LineBullet& l, FiringPoint at, int32_t speed,
                     int32_t d) {
  // The arguments are narrowed to the widths the pool call takes: the kind to a byte, the
  // direction to 16 bits without sign, and the speed to 16 bits with its sign kept, so -18 arrives
  // as -18.
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(l.kind) & 0xFF, at.x, at.y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(d) & 0xFFFF);
  // An entry of 0 means no bullet was had; there is then nothing to attach the template to, and
  // the shot is dropped.
  if (entry == 0) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner.address();
  const gp<BulletRequest> bullet(entry);
  bullet->has_template = 1;
  std::memcpy(&bullet->bullet_template, t.get(), sizeof(BulletTemplate));
}

void Wheel(GuestContext& c, gp<ObjectRecord> owner, gp<Type1a10Work> w, PairWheelBlock& b) {
  if (!CountDown(b.wheel_countdown)) return;
  const bool players = PlayerStateSet(c);
  // The mode is read afresh at each wheel, so a change while the task runs alters the pause, the
  // line and the bullet count from the next wheel on.
  b.wheel_countdown = players ? 8 : 23;
  const LineBullet* line = players ? kFullLine : kThinLine;
  const int32_t bullets = players ? 4 : 2;
  const FiringPoint gun2 = FiringPoint(w->Tail().anchors.part21), gun1 = FiringPoint(w->Tail().anchors.part22);
  for (int32_t k = 0; k < kWheelSpokes; ++k) {
    // Gun 2's wheel is set back 8 units and gun 1's forward 8, so their spokes interleave. At
    // direction 0 gun 2's spokes stand at 504, 43, 94, 145 and so on, and the five from 145 to 349
    // fire.
    const int32_t d = (b.wheel_direction.get() - 8 + kWheelSpacing * k) & 511;
    if (!SpokeFires(d)) continue;
    for (int32_t i = 0; i < bullets; ++i) {
      FireChecked(c, owner, line[i].kind, ShiftedPoint(gun2, line[i].dx, line[i].dy),
                  AddWrap(b.wheel_speed.get(), line[i].speed), d, 0);
    }
  }
  // Gun 1's bullets don't go through FireChecked, so this loop tests the no-fire word and the
  // height itself. The word is read once for the whole wheel, the height for each bullet.
  const bool blocked = NoFireSet(c);
  for (int32_t k = 0; k < kWheelSpokes; ++k) {
    const int32_t d = (b.wheel_direction.get() + 8 + kWheelSpacing * k) & 511;
    if (!SpokeFires(d)) continue;
    for (int32_t i = 0; i < bullets; ++i) {
      const FiringPoint at = ShiftedPoint(gun1, line[i].dx, line[i].dy);
      if (blocked || !FiresAtHeight(players, at.y)) continue;
      TakeWheelBullet(c, owner, line[i], at, AddWrap(b.wheel_speed.get(), line[i].speed), d);
    }
  }
  // The mask keeps the direction within 0 to 511 for negative turns too: 2 with a turn of -5 gives
  // -3, which becomes 509.
  b.wheel_direction = AddWrap(b.wheel_direction.get(), b.wheel_turn.get()) & 511;
  // The turn moves one unit per wheel toward its target, so a swing from 3 to -8 takes eleven
  // wheels, and the wheel slows to a stop before it reverses.
  if (b.target_turn.get() != b.wheel_turn.get()) {
    b.wheel_turn = b.wheel_turn.get() + (b.target_turn.get() > b.wheel_turn.get() ? 1 : -1);
  }
  if (!CountDown(b.redraw_left)) return;
  // A new target turn, always of the other sign.
  b.redraw_left = 20 + DrawInline(c) % 41;
  // The remainder is 0 to 10, so the new turn's size is 3 to 13: after a target of 3, a remainder
  // of 4 gives -7.
  const int32_t r = DrawInline(c) % 11;
  b.target_turn = b.target_turn.get() < 0 ? r + 3 : -(r + 3);
}

// The pair bursts; false once the task has ended.
bool PairBursts(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, gp<Type1a10Work> w, PairWheelBlock& b) {
  // True here means the task lives on, not that a pair was fired; PairWheelFrame still runs the
  // wheel in such a frame.
  if (!CountDown(b.pair_countdown)) return true;
  b.pair_countdown = b.shot_period;
  const FiringPoint gun1 = FiringPoint(w->Tail().anchors.part22), gun2 = FiringPoint(w->Tail().anchors.part21);
  // The value 10 marks a burst's first shot. The fill, this test and the reset after a burst must
  // keep the same number, or the guns would fire without a fresh aim.
  if (b.shots_left.get() == 10) {
    // The guns open to opposite sides of their own aims. With an opening of 4 and a sweep of 1,
    // gun 1 goes from 4 below its aim to 6 above it in eleven shots, and gun 2 mirrors that.
    b.direction[0] = SubWrap(AimFromGunPoint(c, owner, gun1), b.opening.get());
    b.direction[1] = AddWrap(AimFromGunPoint(c, owner, gun2), b.opening.get());
  }
  const bool players = PlayerStateSet(c);
  const int32_t speed = players ? b.pair_speed.get() : SubWrap(b.pair_speed.get(), 10);
  const int32_t word_b = players ? 32 : 42;
  Fire(c, owner, kPairKind, gun1, speed, b.direction[0].get(), b.pair_word.get(), word_b, 0);
  Fire(c, owner, kPairKind, gun2, speed, b.direction[1].get(), b.pair_word.get(), word_b, 0);
  // Each shot is faster than the one before. A burst that begins at -10 ends with its eleventh
  // shot at 10, before the thinned mode's deduction.
  b.pair_speed = AddWrap(b.pair_speed.get(), 2);
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  b.direction[0] = AddWrap(b.direction[0].get(), b.sweep.get());
  b.direction[1] = SubWrap(b.direction[1].get(), b.sweep.get());
  // The count passes through 0 before the burst ends, so 10 down to 0 makes eleven pairs.
  if (b.shots_left.get() >= 0) return true;
  // The next burst sweeps the other way, so guns that drew together now draw apart.
  b.sweep = SubWrap(0, b.sweep.get());
  b.shots_left = 10;
  b.pair_countdown = b.burst_pause;
  // The flip comes after the burst's last shot, so the next burst takes its aim at the other
  // target player.
  ToggleTargetPlayer(owner);
  b.pair_speed = -10;
  if (!CountDown(b.bursts_left)) return true;
  if (CountDown(b.series_left)) {
    run.End();
    return false;
  }
  // Replaces the burst pause set above, as a finished series is followed by the longer wait.
  b.pair_countdown = 96;
  b.series_base = AddWrap(b.series_base.get(), 2);
  b.bursts_left = players ? b.series_base.get() : SubWrap(b.series_base.get(), 5);
  b.pair_word = AddWrap(b.pair_word.get(), 1);
  // Every series starts its pairs 4 units further from the aim on each side: 0, then 4, then 8.
  b.opening = AddWrap(b.opening.get(), 4);
  return true;
}

uint32_t PairWheelFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PairWheelBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  // The wheel doesn't turn on in the frame the pairs end the task.
  if (PairBursts(c, owner, run, w, b)) Wheel(c, owner, w, b);
  return 1;
}

void FillPairWheel(GuestContext& c, PairWheelBlock& b) {
  const bool players = PlayerStateSet(c);
  b.pair_countdown = 96;
  b.burst_pause = 32;
  b.shot_period = 1;
  b.shots_left = 10;
  b.unused_16 = 10;
  b.bursts_left = players ? 4 : 2;
  b.series_base = players ? 4 : 2;
  b.series_left = 2;
  b.pair_speed = players ? -10 : -20;
  b.pair_word = 2;
  b.sweep = 1;
  b.opening = 0;
  b.wheel_countdown = 16;
  // The redraw count, the sign and the direction are drawn in this order. Another order would give
  // the same random seed a different pattern.
  b.redraw_left = 20 + DrawInline(c) % 41;
  b.unused_64 = b.redraw_left;
  b.wheel_speed = 7;
  const int32_t turn = players ? 3 : 2;
  const bool negative = (DrawInline(c) & 1) != 0;
  b.wheel_direction = DrawInline(c) & 511;
  b.wheel_turn = negative ? -turn : turn;
  // Turn and target start equal, so the wheel keeps a steady turn until the first redraw.
  b.target_turn = b.wheel_turn;
  b.unused_84 = 0;
}

// ---- ellipse fan and converging ring ---------------------------------------------

struct EllipseRingBlock {
  be<int32_t> countdown;  // +0
  be<int32_t> unused_4;
  be<int32_t> period;       // +8
  // Reloaded from `group` when it runs out, which is also when speed, spacing and bullet count
  // step up.
  be<int32_t> left;         // +12: volleys left in the group
  be<int32_t> group;        // +16
  be<int32_t> groups_left;  // +20
  be<int32_t> group_pause;  // +24
  uint8_t unused_28[8];
  be<int32_t> unused_36;
  be<int32_t> speed;         // +40
  be<int32_t> count_base;    // +44
  be<int32_t> fan_spacing;   // +48
  be<int32_t> ring_spacing;  // +52
  be<int32_t> ring_turn_in;  // +56: also the ring bullets' word B
  // Its lowest bit adds one bullet to every second volley, so volleys alternate between even and
  // odd counts.
  be<int32_t> count_parity;  // +60
  be<int32_t> ring_side;     // +64
  be<int32_t> unused_68;
  be<int32_t> level;      // +72: not read
  be<int32_t> next_kind;  // +76: 0 a converging ring, otherwise a fan
};
XRT_CHECK_OFFSET(EllipseRingBlock, speed, 40);
XRT_CHECK_OFFSET(EllipseRingBlock, next_kind, 76);
XRT_CHECK_SIZE(EllipseRingBlock, 80);

constexpr int32_t kEmitterDrop = 0x180000;

// `difference` times `percent` / 100, in 64 bits: far targets don't wrap
// the product.
int32_t PercentOf(int32_t difference, int32_t percent) {
  // A difference of 0x2000000 times 110 is 3,690,987,520, beyond a signed 32-bit word, while the
  // divided result of 36,909,875 fits again.
  return static_cast<int32_t>(static_cast<int64_t>(difference) * percent / 100);
}

void EllipseFan(GuestContext& c, gp<ObjectRecord> owner, const EllipseRingBlock& b, FiringPoint e, int32_t aim,
                int32_t n, int32_t kind) {
  const int32_t d_word = PlayerStateSet(c) ? 4 : 2;
  // Half the fan's width is taken off the aim to centre it. Eight bullets 21 apart span 147, and
  // 147 / 2 is 73, so they run from 73 below the aim to 74 above it.
  int32_t t = SubWrap(aim, MulWrap(b.fan_spacing.get(), n - 1) / 2);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t u = static_cast<uint32_t>(t);
    // 128 units are a quarter turn, so the second sine acts as the cosine. The muzzles lie on an
    // ellipse twice as wide as it is high, each bullet starting at the point that belongs to its
    // own direction.
    c.Call(sym::FireEnemyBulletVariant6, owner.address(), kind, AddWrap(e.x, MulWrap(768, Sine(c, u))),
           AddWrap(e.y, MulWrap(384, Sine(c, u + 128))), SubWrap(b.speed.get(), 62), t, 3, 80, d_word, -3, 0);
    t = AddWrap(t, b.fan_spacing.get());
  }
}

void ConvergingRing(GuestContext& c, gp<ObjectRecord> owner, EllipseRingBlock& b, FiringPoint e, int32_t n,
                    int32_t kind) {
  int32_t tx = e.x, ty = e.y;
  {
    // With no target the aim point is taken from the emitter itself.
    xrt::kit::StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> words = frame.Alloc<be<int32_t>>(2);
    words[0] = e.x;
    words[1] = e.y;
    c.Call<uint32_t>(sym::GetTargetPosition, owner.address(), words.address(), words.address() + 4);
    tx = words[0].get();
    ty = words[1].get();
  }
  // The ring closes on a point near the target rather than on it: with an even count 95 percent of
  // the way from the reference point, with an odd count 110 percent, just beyond it.
  const int32_t s = n % 2 == 0 ? 95 : 110;
  const int32_t lift = AddWrap(e.y, 0x100000);
  const FiringPoint target = {AddWrap(e.x, PercentOf(SubWrap(tx, e.x), s)),
                              AddWrap(lift, PercentOf(SubWrap(ty, lift), s))};
  // Counted up before use, so the first ring runs with a positive step, the second with a negative
  // one, and so on in turn.
  b.ring_side = AddWrap(b.ring_side.get(), 1);
  const int32_t spacing = b.ring_spacing.get();
  const int32_t g = (b.ring_side.get() & 1) != 0 ? spacing : SubWrap(0, spacing);
  const int32_t sign = g > 0 ? 1 : g < 0 ? -1 : 0;
  // The ring is centred on 256 whichever way it runs. Seven points 13 apart go from 217 up to 295,
  // or with the negative step from 295 down to 217. Halving before the sign is applied keeps both
  // ways exact mirrors.
  int32_t u = SubWrap(256, sign * (MulWrap(spacing, n - 1) / 2));
  // Ring bullets use 95 percent of the volley speed, cut to a whole number: 56 gives 53, so the
  // three shots below fly at -23, -16 and -9.
  const int32_t q = MulWrap(b.speed.get(), 95) / 100;
  const int32_t h = g > 0 ? 1 : -1;
  const int32_t turn_in = b.ring_turn_in.get();
  const bool players = PlayerStateSet(c);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t a = static_cast<uint32_t>(u);
    // The starting points lie on an ellipse higher than it is wide, around a centre 0x780000
    // further along y than the emitter.
    const FiringPoint p = {AddWrap(e.x, MulWrap(1536, Sine(c, a))),
                           AddWrap(AddWrap(e.y, 0x780000), MulWrap(2304, Sine(c, a + 128)))};
    const int32_t d = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionBetween, target.x, target.y, p.x, p.y));
    if (players) {
      // The two extra shots are turned off the line by 80 and 40 percent of `turn_in`, toward the
      // side the ring runs to. At 16 that is 12 and 6 units, and the one turned furthest is the
      // slowest.
      Fire(c, owner, kind, p, q - 76, d + h * (MulWrap(turn_in, 8) / 10), 9, turn_in, 1);
      Fire(c, owner, kind, p, q - 69, d + h * (MulWrap(turn_in, 4) / 10), 9, turn_in, 1);
    }
    Fire(c, owner, kind, p, q - 62, d, 9, turn_in, 1);
    u = AddWrap(u, g);
  }
}

uint32_t EllipseRingFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, EllipseRingBlock& b) {
  if (!CountDown(b.countdown)) return 1;
  const bool players = PlayerStateSet(c);
  // This is only the plain reload; the end of a group and the draw at the bottom can both replace
  // it.
  b.countdown = AddWrap(b.period.get(), players ? 0 : 15);
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  const FiringPoint e = {w->Tail().anchors.part9.x.get(), AddWrap(w->Tail().anchors.part9.y.get(), kEmitterDrop)};
  const int32_t a = AimFromGunPoint(c, owner, e);
  // The aim is taken twice. The first, from the emitter, picks a point on an ellipse in that
  // direction; the second, from that point, is the one the fan is centred on.
  const FiringPoint q = {AddWrap(e.x, MulWrap(768, Sine(c, static_cast<uint32_t>(a)))),
                         AddWrap(AddWrap(e.y, kEmitterDrop), MulWrap(576, Sine(c, static_cast<uint32_t>(a) + 128)))};
  const int32_t aim = AimFromGunPoint(c, owner, q);
  b.count_parity = AddWrap(b.count_parity.get(), 1);
  const int32_t n = AddWrap(b.count_base.get(), b.count_parity.get() & 1);
  // The kind follows the count: even volleys fire kind 18, odd ones kind 58.
  const int32_t kind = n % 2 == 0 ? 18 : 58;
  if (n > 0) {
    if (b.next_kind.get() != 0) {
      EllipseFan(c, owner, b, e, aim, n, kind);
    } else {
      ConvergingRing(c, owner, b, e, n, kind);
    }
  }
  if (CountDown(b.left)) {
    // The group is over: the next one is faster and denser.
    ToggleTargetPlayer(owner);
    // Each group tightens the pattern up to a limit: periods fall by 2 to no less than 14,
    // spacings to no less than 12 and 6, and the count climbs to at most 15.
    b.period = Max(SubWrap(b.period.get(), 2), 14);
    b.left = b.group;
    b.group_pause = SubWrap(b.group_pause.get(), 1);
    b.countdown = b.group_pause;
    b.speed = AddWrap(b.speed.get(), players ? 3 : 1);
    b.fan_spacing = Max(SubWrap(b.fan_spacing.get(), 1), 12);
    b.ring_spacing = Max(SubWrap(b.ring_spacing.get(), 2), 6);
    b.count_base = Min(AddWrap(b.count_base.get(), 1), 15);
    // A second step of the parity at a group's end, so the next group's first volley has the same
    // parity bit as this group's last, on a base count that may have grown by one.
    b.count_parity = AddWrap(b.count_parity.get(), 1);
    b.ring_turn_in = Min(AddWrap(b.ring_turn_in.get(), 1), 20);
    b.level = Max(SubWrap(b.level.get(), 1), 2);
    if (CountDown(b.groups_left)) {
      run.End();
      return 1;
    }
  }
  // Up to 53 only fans are fired. With the mode byte set the speed goes 47, 50, 53, 56, so the
  // first kind is drawn at the end of the third group; past that point the draw below also
  // replaces the group pause.
  if (b.speed.get() <= 53) {
    b.next_kind = 1;
    return 1;
  }
  // Fast enough: the next volley's kind is drawn, and its pause follows
  // from the kinds of this volley and the next.
  const int32_t r = DrawInline(c) % 3;
  const int32_t old = b.next_kind.get();
  b.next_kind = r;
  if (r != 0) {
    // A fan after a ring waits three periods, a fan after a fan 1.2. With a period of 26 that is
    // 78 or 31 frames' count.
    b.countdown = MulWrap(old == 0 ? 300 : 120, b.period.get()) / 100;
  } else {
    // A ring right after a ring waits two and a half periods, 65 for a period of 26; after a fan
    // the plain period is enough.
    b.countdown = old == 0 ? MulWrap(5, b.period.get()) / 2 : b.period.get();
  }
  return 1;
}

void FillEllipseRing(GuestContext& c, EllipseRingBlock& b) {
  const bool players = PlayerStateSet(c);
  b.countdown = players ? 64 : 79;
  b.unused_4 = players ? 32 : 52;
  b.period = 32;
  b.left = 2;
  b.group = 2;
  b.groups_left = players ? 14 : 4;
  b.group_pause = players ? 24 : 29;
  b.unused_36 = 58;
  b.speed = players ? 47 : 37;
  b.count_base = players ? 7 : 4;
  b.fan_spacing = players ? 21 : 31;
  b.ring_spacing = players ? 13 : 23;
  b.ring_turn_in = players ? 16 : 26;
  // A random start for the parity, so the first volley has either the base count or one more.
  b.count_parity = DrawInline(c) & 1;
  b.ring_side = 0;
  b.unused_68 = 8;
  b.level = 8;
  b.next_kind = 1;
}

// ---- spiral pair and aimed burst -------------------------------------------------

struct SpiralBurstBlock {
  be<int32_t> sense;                // +0: odd turns +5, even -5
  be<int32_t> burst_phase;          // +4
  be<int32_t> spiral_countdown;     // +8
  be<int32_t> spiral_reload;        // +12
  // In the burst phase it goes on falling below 0, where only its lowest bit matters: it still
  // picks which of the two bullet kinds is fired.
  be<int32_t> spiral_left;          // +16
  be<int32_t> sweep_length;         // +20
  be<int32_t> phases_left;          // +24
  be<int32_t> spiral_turn;          // +28
  be<int32_t> spiral_speed;         // +32
  be<int32_t> spiral_speed_reload;  // +36
  // It divides 512 in Spirals, so it must not be 0.
  be<int32_t> spiral_word;          // +40: word A, and the divisor of word B
  be<int32_t> spiral_word_reload;   // +44
  be<int32_t> b_direction;          // +48
  be<int32_t> a_direction;          // +52
  be<int32_t> burst_countdown;      // +56
  be<int32_t> bursts_left;          // +60
  be<int32_t> bursts;               // +64
  be<int32_t> burst_speed;          // +68
  be<int32_t> burst_speed_reload;   // +72
  be<int32_t> burst_aim[2];         // +76, +80: at points A and B
  uint8_t unused_84[40];
};
XRT_CHECK_OFFSET(SpiralBurstBlock, spiral_left, 16);
XRT_CHECK_OFFSET(SpiralBurstBlock, b_direction, 48);
XRT_CHECK_OFFSET(SpiralBurstBlock, burst_countdown, 56);
XRT_CHECK_OFFSET(SpiralBurstBlock, burst_aim, 76);
XRT_CHECK_SIZE(SpiralBurstBlock, 124);

// With the byte clear, several shots come only on every third frame.
bool ThirdFrame(const GuestContext& c) { return StageCounter(c) % 3 == 0; }

void Spirals(GuestContext& c, gp<ObjectRecord> owner, gp<Type1a10Work> w, SpiralBurstBlock& b) {
  if (!CountDown(b.spiral_countdown)) return;
  const bool players = PlayerStateSet(c);
  const bool bursting = b.burst_phase.get() != 0;
  b.spiral_countdown = bursting ? 3 : players ? 1 : 4;
  // The turn is chosen only on a sweep's first step, when the steps left equal the full length.
  // `sense` has been counted up since the last sweep, so each sweep turns against the one before.
  if (b.spiral_left.get() == b.sweep_length.get()) b.spiral_turn = (b.sense.get() & 1) != 0 ? 5 : -5;
  // Without the mode byte a step may pass with no shot, yet the count and the directions below
  // still move on, so the spiral has gaps instead of slowing down.
  if (players || ThirdFrame(c)) {
    const FiringPoint pa = FiringPoint(w->Tail().anchors.part8_left), pb = FiringPoint(w->Tail().anchors.part8_right);
    const int32_t word = b.spiral_word.get();
    // With a word of 12 this is 512 / 12 = 42. Even steps fire half of that, 21 units, to the side
    // of the odd ones.
    const int32_t wheel = 512 / word;
    const int32_t a_word = players ? word : word / 2;
    const int32_t b_word = players ? wheel : 512 / (2 * word);
    const int32_t da = b.a_direction.get(), db = b.b_direction.get(), speed = b.spiral_speed.get();
    if ((b.spiral_left.get() & 1) != 0) {
      // Thinned out, these fly half a turn the other way.
      const int32_t flip = players ? 0 : 256;
      Fire(c, owner, 20, pa, players ? speed : SubWrap(speed, 15), AddWrap(da, flip), a_word, b_word, 0);
      Fire(c, owner, 20, pb, players ? speed : SubWrap(speed, 15), SubWrap(db, flip), a_word, b_word, 0);
    } else {
      const int32_t s = SubWrap(speed, players ? 9 : 14);
      Fire(c, owner, 45, pa, s, SubWrap(da, wheel / 2), a_word, b_word, 1);
      Fire(c, owner, 45, pb, s, AddWrap(db, wheel / 2), a_word, b_word, 1);
    }
  }
  if (!bursting) {
    b.spiral_left = SubWrap(b.spiral_left.get(), 1);
    // One direction falls as the other rises, which keeps their sum a multiple of 512 and the
    // spirals mirrored: 412 and 100 become 407 and 105 for a turn of 5.
    b.a_direction = SubWrap(b.a_direction.get(), b.spiral_turn.get()) & 511;
    b.b_direction = AddWrap(b.b_direction.get(), b.spiral_turn.get()) & 511;
    if (b.spiral_left.get() >= 0) return;
    // The sweep is over: on to the burst phase.
    ToggleTargetPlayer(owner);
    b.spiral_word = b.spiral_word_reload;
    // Lengthened now for the sweep after the burst phase; Bursts copies it into `spiral_left` when
    // it hands back. A first sweep of 120 is followed by one of 150.
    b.sweep_length = Min(AddWrap(b.sweep_length.get(), 30), 240);
    b.spiral_countdown = b.spiral_reload;
    if (b.spiral_reload.get() <= 1) b.spiral_reload = 1;
    b.burst_phase = 1;
    b.sense = AddWrap(b.sense.get(), 1);
    // The raised speed already applies to the slow spirals of the burst phase that starts now: -23
    // becomes -22.
    b.spiral_speed_reload = AddWrap(b.spiral_speed_reload.get(), 1);
    b.spiral_speed = b.spiral_speed_reload;
  } else {
    b.spiral_left = SubWrap(b.spiral_left.get(), 1);
    // During the bursts the spirals keep the sweep's sense but turn one unit a step instead of
    // five.
    const int32_t g = b.spiral_turn.get() > 0 ? 1 : -1;
    b.b_direction = AddWrap(b.b_direction.get(), g) & 511;
    b.a_direction = SubWrap(b.a_direction.get(), g) & 511;
  }
}

// The aimed bursts; false once the task has ended.
bool Bursts(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, gp<Type1a10Work> w, SpiralBurstBlock& b) {
  if (!CountDown(b.burst_countdown)) return true;
  b.burst_countdown = 1;
  const FiringPoint pa = FiringPoint(w->Tail().anchors.part8_left), pb = FiringPoint(w->Tail().anchors.part8_right);
  const int32_t a = AimFromGunPoint(c, owner, pa), bb = AimFromGunPoint(c, owner, pb);
  // The first volley of a phase points straight at the target; later ones turn toward it by at
  // most one unit each, so a moving target can outrun the aim.
  if (b.bursts_left.get() == b.bursts.get()) {
    b.burst_aim[0] = a;
    b.burst_aim[1] = bb;
  } else {
    b.burst_aim[0] = TurnSubTaskAngle(c, static_cast<uint32_t>(a), b.burst_aim[0].get(), 1);
    b.burst_aim[1] = TurnSubTaskAngle(c, static_cast<uint32_t>(bb), b.burst_aim[1].get(), 1);
  }
  const bool players = PlayerStateSet(c);
  const int32_t speed = b.burst_speed.get();
  if (players || ThirdFrame(c)) {
    // Each point fires a faster and a slower bullet along the same aim. Thinning slows both and
    // narrows the gap between them from 10 to 5.
    const int32_t fast = players ? speed : SubWrap(speed, 25);
    const int32_t slow = SubWrap(speed, players ? 10 : 30);
    Fire(c, owner, 19, pa, fast, b.burst_aim[0].get(), 7, 26, 0);
    Fire(c, owner, 18, pa, slow, b.burst_aim[0].get(), 6, 26, 0);
    Fire(c, owner, 19, pb, fast, b.burst_aim[1].get(), 7, 26, 0);
    Fire(c, owner, 18, pb, slow, b.burst_aim[1].get(), 6, 26, 0);
  }
  if (players) b.burst_speed = AddWrap(speed, 2);
  // From -5 the speed gains 2 a volley and would reach 21 after thirteen, so it is held at 20 from
  // there on.
  b.burst_speed = Min(b.burst_speed.get(), 20);
  if (!CountDown(b.bursts_left)) return true;
  b.phases_left = SubWrap(b.phases_left.get(), 1);
  // The count starts at 1, goes to 0 after the first burst phase and to -1 after the second, so
  // the task ends after two.
  if (b.phases_left.get() < 0) {
    run.End();
    return false;
  }
  // Back to the spirals, the next burst phase longer and faster.
  ToggleTargetPlayer(owner);
  b.burst_countdown = 80;
  b.burst_speed_reload = AddWrap(b.burst_speed_reload.get(), 10);
  b.burst_speed = b.burst_speed_reload;
  // `bursts` and `bursts_left` must be equal again when the next phase begins, as Bursts knows the
  // first volley by that.
  b.bursts = AddWrap(b.bursts.get(), players ? 8 : 2);
  b.bursts_left = b.bursts;
  b.burst_phase = 0;
  // Setting the full length restarts the sweep and lets Spirals choose its turn again.
  b.spiral_left = b.sweep_length;
  return true;
}

uint32_t SpiralBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SpiralBurstBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  Spirals(c, owner, w, b);
  // The phase is read after Spirals has run, so the frame that ends a sweep already counts toward
  // the first burst. While the spirals sweep, the burst countdown stands still. Bursts comes last
  // because it may end the task.
  if (b.burst_phase.get() != 0) Bursts(c, owner, run, w, b);
  return 1;
}

void FillSpiralBurst(GuestContext& c, SpiralBurstBlock& b) {
  const bool players = PlayerStateSet(c);
  // All three draws are made before use and in a fixed order, though the third is used first;
  // moving one would change what a given seed produces.
  const int32_t r1 = DrawInline(c), r2 = DrawInline(c), r3 = DrawInline(c);
  b.sense = r3 & 1;
  b.burst_phase = 0;
  b.spiral_countdown = 64;
  b.spiral_reload = 1;
  b.spiral_left = 120 + r1 % 5;
  b.sweep_length = b.spiral_left;
  b.phases_left = 1;
  b.spiral_speed = -23;
  b.spiral_speed_reload = -23;
  b.spiral_word = 12;
  b.spiral_word_reload = 12;
  b.b_direction = r2 & 511;
  // The mirror of the other spiral's direction; the mask turns 512 into 0 when that direction is
  // 0.
  b.a_direction = (512 - b.b_direction.get()) & 511;
  b.burst_countdown = 96;
  b.bursts_left = players ? 72 : 6;
  b.bursts = players ? 72 : 6;
  b.burst_speed = -5;
  b.burst_speed_reload = -5;
}

template <typename Block, typename Frame>
uint32_t RunPatternStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Frame&& frame) {
  // The worker entry points share this frame: it builds the task's run, takes up the block that
  // the matching starter filled, and passes the pattern's result back. `Block` must be the type
  // that starter used.
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return frame(c, owner, run, *b); });
}

}  // namespace group1a_aimed_patterns
}  // namespace

using namespace group1a_aimed_patterns;

uint32_t StartAimedPairWheel(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  // The quiet starter leaves the target player as it is; the pattern flips it itself after each
  // burst.
  return StartQuietSubTask<PairWheelBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedPairWheelWorker,
                                           [&](PairWheelBlock& b) { FillPairWheel(c, b); });
}
uint32_t AimedPairWheelWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPatternStep<PairWheelBlock>(c, object, manager, handle, PairWheelFrame);
}

uint32_t StartEllipseFanRing(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<EllipseRingBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::EllipseFanRingWorker,
                                             [&](EllipseRingBlock& b) { FillEllipseRing(c, b); });
}
uint32_t EllipseFanRingWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPatternStep<EllipseRingBlock>(c, object, manager, handle, EllipseRingFrame);
}

uint32_t StartSpiralPairBurst(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<SpiralBurstBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SpiralPairBurstWorker,
                                             [&](SpiralBurstBlock& b) {
                                               FillSpiralBurst(c, b);
                                               // Started from within the fill, so the animation
                                               // goes with a task block that was obtained.
                                               StartPartAnimation(c, manager, sym::StartPartModeAnimC);
                                             });
}
uint32_t SpiralPairBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPatternStep<SpiralBurstBlock>(c, object, manager, handle, SpiralBurstFrame);
}

// The common build's libraries carry their own forms of these steps.
ORVANE_ROUTINE_VERSIONS(sym::StartAimedPairWheel, &BuildDescriptor::twin_gun_sub_tasks, &StartAimedPairWheel, &CrossingFanSprayStarter);
// Starter and worker are switched by the same build field, since a worker reads the block layout
// its own starter wrote; a mixed pair would misread it.
ORVANE_ROUTINE_VERSIONS(sym::AimedPairWheelWorker, &BuildDescriptor::twin_gun_sub_tasks, &AimedPairWheelWorker, &CrossingFanSprayWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartEllipseFanRing, &BuildDescriptor::twin_gun_sub_tasks, &StartEllipseFanRing, &EscalatingVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::EllipseFanRingWorker, &BuildDescriptor::twin_gun_sub_tasks, &EllipseFanRingWorker, &EscalatingVolleyWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartSpiralPairBurst, &BuildDescriptor::twin_gun_sub_tasks, &StartSpiralPairBurst, &TwinRingSpinStarter);
ORVANE_ROUTINE_VERSIONS(sym::SpiralPairBurstWorker, &BuildDescriptor::twin_gun_sub_tasks, &SpiralPairBurstWorker, &TwinRingSpinWorker);

}  // namespace orvane::module
