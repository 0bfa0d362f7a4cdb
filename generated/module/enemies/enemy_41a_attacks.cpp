// The hatch enemy's three attacks, one per game mode. Each runs a volley
// machine that fires bursts from two guns 48 pixels left and right of the
// unit, and a hatch that opens (frames 0 to 15), fires a second pattern
// while open and, in modes 1 and 2, closes again. Mode 0 opens its hatch
// once the unit has been seen and fires aimed spreads from then on; modes 1
// and 2 open it when a burst ends with the unit come to rest after moving
// fast, and start a launcher of small objects until it has sped up and
// slowed down again.
//
//   [volleys]   the volley machine and its patterns
//   [hatch]     opening and closing
//   [mode 0]    AttackA: aimed spreads
//   [modes 1, 2] AttackB (fans) and AttackC, the launcher

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/articulated_body.h"
#include "generated/module/enemies/enemy_41a.h"
#include "generated/module/enemies/wandering_twin_gun.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace enemy_41a {
namespace {

// The countdowns reload once they drop below 0.
using articulated::CountDown;

int32_t Px(int32_t pixels) { return pixels * kUnit; }

// ---- [volleys] -------------------------------------------------------------

constexpr uint32_t kVolleyKind = 25;
constexpr int32_t kGunReach = 48;

// A volley: `count` bullets from the left gun at left + spread × i + w and
// as many from the right gun at right − spread × i − w (w the angle
// offset); after each volley w and the volley speed step on.
struct Enemy41AVolley {
  int32_t count, left, right, spread;
  int32_t offset_step, speed_step;
  int32_t start_speed;
};
constexpr Enemy41AVolley kTwinVolley{1, 290, 222, 0, -1, 3, 1};
constexpr Enemy41AVolley kFourGunVolleyA{2, 272, 240, 36, -1, 3, 1};
constexpr Enemy41AVolley kFourGunVolleyB{2, 288, 224, 32, -3, 1, 1};
constexpr Enemy41AVolley kNarrowFourGunVolleyB{2, 272, 240, 36, -3, 1, 1};
constexpr Enemy41AVolley kWideVolley{10, 160, 352, 28, -1, 1, -9};
constexpr Enemy41AVolley kGentleWideVolley{6, 152, 360, 60, 0, 0, -24};

void FireVolley(GuestContext& c, const Enemy41A& u, const Enemy41AVolley& v) {
  const Enemy41AState& w = *u.state;
  const int32_t x = u.head->x, gun_y = SubWrap(u.head->y.get(), Px(16));
  const int32_t speed = w.volley_speed, offset = w.angle_offset;
  for (int32_t i = 0; i < v.count; ++i) {
    FireUnitShot(c, u.object,
                 {kVolleyKind, SubWrap(x, Px(kGunReach)), gun_y, speed,
                  static_cast<uint32_t>(AddWrap(v.left + v.spread * i, offset))});
  }
  for (int32_t i = 0; i < v.count; ++i) {
    FireUnitShot(c, u.object,
                 {kVolleyKind, AddWrap(x, Px(kGunReach)), gun_y, speed,
                  static_cast<uint32_t>(SubWrap(v.right - v.spread * i, offset))});
  }
}

// One frame of the volley machine; true when the burst's last volley went
// this frame. A held volley counts as fired.
bool RunVolleys(GuestContext& c, const Enemy41A& u, const Enemy41AVolley& v, bool fires = true) {
  Enemy41AState& w = *u.state;
  if (w.volleys_left != 0) {
    if (!CountDown(w.volley_countdown, w.volley_interval)) return false;
    if (fires) FireVolley(c, u, v);
    w.volleys_left = SubWrap(w.volleys_left.get(), 1);
    w.angle_offset = AddWrap(w.angle_offset.get(), v.offset_step);
    w.volley_speed = AddWrap(w.volley_speed.get(), v.speed_step);
    return w.volleys_left == 0;
  }
  if (CountDown(w.burst_countdown, w.burst_interval)) {
    w.angle_offset = 0;
    w.volley_speed = v.start_speed;
    w.volleys_left = w.volleys_per_burst.get();
  }
  return false;
}

// ---- [hatch] ---------------------------------------------------------------

constexpr int32_t kHatchOpen = 15;
enum HatchState : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

// One frame of the opening; true when the hatch has just opened fully.
bool OpenHatch(Enemy41AState& w) {
  if (!CountDown(w.hatch_countdown, w.hatch_step)) return false;
  w.hatch_frame = AddWrap(w.hatch_frame.get(), 1);
  return w.hatch_frame == kHatchOpen;
}

void CloseHatch(Enemy41AState& w) {
  if (!CountDown(w.hatch_countdown, w.hatch_step)) return;
  w.hatch_frame = SubWrap(w.hatch_frame.get(), 1);
  if (w.hatch_frame <= 0) {
    w.hatch_frame = 0;
    w.hatch_state = kClosed;
  }
}

// The salvo words of the open hatch; the side of the first shot is drawn.
void StartSalvos(GuestContext& c, Enemy41AState& w, int32_t shot_interval) {
  w.salvo_pause = 0;
  w.salvo_pause_length = 8;
  w.shot_countdown = 0;
  w.shot_interval = shot_interval;
  w.shots_left = 0;
  w.shots_per_salvo = 2;
  w.side_counter = c.Call<uint32_t>(sym::RandomInt, 1u);
}

// The salvo machine of the open hatch: a pause, then a shot every shot
// interval (plus `slower`). True in the frames it shoots.
bool SalvoShotDue(Enemy41AState& w, int32_t slower = 0) {
  if (w.shots_left == 0) {
    if (CountDown(w.salvo_pause, w.salvo_pause_length)) w.shots_left = w.shots_per_salvo.get();
    return false;
  }
  return CountDown(w.shot_countdown, AddWrap(w.shot_interval.get(), slower));
}

// The gun of the next shot: right of the unit on an even side count.
bool RightGun(const Enemy41AState& w) { return (w.side_counter.get() & 1) == 0; }

// ---- [mode 0] --------------------------------------------------------------

constexpr uint32_t kAimedKind = 46;
constexpr int32_t kSlowerShots = 15;  // frames and speed the aimed fire loses while fire is held

void AimedSpread(GuestContext& c, const Enemy41A& u, bool holds) {
  Enemy41AState& w = *u.state;
  if (!SalvoShotDue(w, holds ? kSlowerShots : 0)) return;
  const int32_t y = u.head->y;
  const int32_t x = RightGun(w) ? AddWrap(u.head->x.get(), Px(16)) : SubWrap(u.head->x.get(), Px(16));
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, u.object, x, y);
  const uint32_t step = Build().enemy41a_four_gun_volleys ? 24 : 32;
  if (holds) {
    FireUnitShot(c, u.object, {kAimedKind, x, y, SubWrap(w.aimed_speed.get(), kSlowerShots), aim, true, 3, 62, 0});
  } else {
    FireUnitShot(c, u.object, {kAimedKind, x, y, w.aimed_speed, aim, true, 5, step, 0});
  }
  w.side_counter = w.side_counter.get() + 1;
  // The salvo never runs out: the hatch fires for the rest of the unit's life.
  w.shots_left = 1;
}

void Enemy41AAttackA(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41A u = Enemy41A::Of(object);
  Enemy41AState& w = *u.state;
  if (w.life_state > 0) return;
  const bool holds = PlayerStateHoldsFire(c);
  const bool four_guns = Build().enemy41a_four_gun_volleys;

  switch (w.hatch_state.get()) {
    case kClosed:
      if (w.seen != 0) {
        w.hatch_state = kOpening;
        w.hatch_countdown = 128;
      }
      break;
    case kOpening:
      if (OpenHatch(w)) {
        w.hatch_state = kOpen;
        StartSalvos(c, w, 16);
        w.aimed_speed = four_guns ? 8 : 4;
      }
      break;
    case kOpen:
      AimedSpread(c, u, holds);
      break;
    default:
      break;
  }

  // The bursts count on while fire is held; only their bullets are held.
  RunVolleys(c, u, four_guns ? kFourGunVolleyA : kTwinVolley, !holds);
}

// ---- [modes 1, 2] ----------------------------------------------------------

constexpr uint32_t kLaunchedKind = 98;
constexpr int32_t kFastSpeed = 16, kRestSpeed = 8;

// The parameter block of a launched object; the words before +12 and after
// +32 are left 0.
struct Enemy41ALaunch {
  uint8_t unused_0[12];
  be<uint32_t> word_a;  // by mode and player-state byte
  be<uint32_t> angle;
  be<uint32_t> word_b;
  be<int32_t> number;  // of the launch
  be<int32_t> sweep_step;
  be<uint32_t> launcher;
  uint8_t unused_36[8];
};
XRT_CHECK_OFFSET(Enemy41ALaunch, word_a, 12);
XRT_CHECK_OFFSET(Enemy41ALaunch, launcher, 32);
XRT_CHECK_SIZE(Enemy41ALaunch, 44);

void StartLauncher(Enemy41AState& w, const Enemy41A& u, int32_t interval) {
  w.launcher_on = 1;
  w.launch_countdown = 0;
  w.launch_interval = interval;
  w.sweep_countdown = 1;
  w.sweep_interval = 1;
  w.launch_counter = 0;
  // The sweep starts toward the middle of the field and moves back to 256.
  const bool left = u.head->x < Px(120);
  w.sweep_offset = left ? 96 : -96;
  w.sweep_step = left ? -1 : 1;
}

void RunLauncher(GuestContext& c, const Enemy41A& u, uint32_t word_a) {
  Enemy41AState& w = *u.state;
  if (!CountDown(w.launch_countdown, w.launch_interval)) return;
  {
    StackFrame frame(c.ctx, c.base, sizeof(Enemy41ALaunch));
    const gp<Enemy41ALaunch> block = frame.Alloc<Enemy41ALaunch>();
    block->word_a = word_a;
    block->angle = static_cast<uint32_t>(AddWrap(256, w.sweep_offset.get()));
    block->word_b = 3;
    block->number = w.launch_counter.get();
    block->sweep_step = w.sweep_step.get();
    block->launcher = u.object.address();
    c.Call<uint32_t>(sym::StartListedObject, kLaunchedKind, u.head->x.get(), SubWrap(u.head->y.get(), Px(16)), block);
  }
  w.launch_counter = AddWrap(w.launch_counter.get(), 1);
  if (CountDown(w.sweep_countdown, w.sweep_interval)) {
    w.sweep_offset = AddWrap(w.sweep_offset.get(), w.sweep_step.get());
  }
}

void NoteFastMove(Enemy41AState& w) {
  if (w.moved_fast == 0 && w.speed >= kFastSpeed) w.moved_fast = 1;
}

// Mode 1: fans from alternating sides while the hatch is open.
struct Enemy41AFanAttack {
  static constexpr int32_t kLaunchInterval = 4;
  static const Enemy41AVolley& Volley(const GuestContext&) {
    return Build().enemy41a_four_gun_volleys ? kNarrowFourGunVolleyB : kFourGunVolleyB;
  }
  static uint32_t LaunchWord(const GuestContext&) { return 64; }
  static void Opened(GuestContext& c, Enemy41AState& w) {
    StartSalvos(c, w, Build().enemy41a_four_gun_volleys ? 8 : 20);
    w.fan_angle = 0;
  }
  static void WhileOpen(GuestContext& c, const Enemy41A& u) {
    Enemy41AState& w = *u.state;
    if (!SalvoShotDue(w)) return;
    struct Fan {
      int32_t bullets, step, speed;
    };
    const Fan fan = Build().enemy41a_four_gun_volleys ? Fan{6, 20, -12}
                    : PlayerStateHoldsFire(c)         ? Fan{3, 52, -15}
                                                      : Fan{6, 26, -15};
    // The fans mirror each other about angle 256.
    const bool right = RightGun(w);
    const int32_t x = right ? AddWrap(u.head->x.get(), Px(16)) : SubWrap(u.head->x.get(), Px(16));
    const int32_t base = w.fan_angle;
    for (int32_t i = 0; i < fan.bullets; ++i) {
      const int32_t angle = right ? AddWrap(base, 160 + fan.step * i) : SubWrap(352 - fan.step * i, base);
      FireUnitShot(c, u.object, {58, x, SubWrap(u.head->y.get(), Px(2 * i)), fan.speed, static_cast<uint32_t>(angle)});
    }
    w.side_counter = w.side_counter.get() + 1;
    w.shots_left = SubWrap(w.shots_left.get(), 1);
    if (w.shots_left == 0) w.fan_angle = AddWrap(w.fan_angle.get(), 16);
  }
};

// Mode 2: wide volleys; the open hatch leaves the fire to the launcher.
struct Enemy41AWideAttack {
  static constexpr int32_t kLaunchInterval = 3;
  static const Enemy41AVolley& Volley(const GuestContext& c) {
    return PlayerStateHoldsFire(c) ? kGentleWideVolley : kWideVolley;
  }
  static uint32_t LaunchWord(const GuestContext& c) { return PlayerStateHoldsFire(c) ? 32 : 96; }
  // The side is drawn as in mode 1 and not used.
  static void Opened(GuestContext& c, Enemy41AState&) { c.Call<uint32_t>(sym::RandomInt, 1u); }
  static void WhileOpen(GuestContext&, const Enemy41A&) {}
};

// Mode 2 where the player-state byte is never read: the wide volleys and
// the launcher's heavy launches always, and while the hatch is open its
// swing counters step (the unit's frame reads them): after a pause of
// nine frames two swing steps nine frames apart, each advancing the swing
// frame, and the swing angle 16 further after each pair.
struct Enemy41ATwinFanAttack {
  static constexpr int32_t kLaunchInterval = 3;
  static const Enemy41AVolley& Volley(const GuestContext&) { return kWideVolley; }
  static uint32_t LaunchWord(const GuestContext&) { return 96; }
  static void Opened(GuestContext& c, Enemy41AState& w) {
    StartSalvos(c, w, 8);
    w.fan_angle = 0;
  }
  static void WhileOpen(GuestContext&, const Enemy41A& u) {
    Enemy41AState& w = *u.state;
    if (!SalvoShotDue(w)) return;
    w.side_counter = w.side_counter.get() + 1;
    w.shots_left = SubWrap(w.shots_left.get(), 1);
    if (w.shots_left == 0) w.fan_angle = AddWrap(w.fan_angle.get(), 16);
  }
};

template <typename Attack>
void HatchAttack(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41A u = Enemy41A::Of(object);
  Enemy41AState& w = *u.state;
  if (w.life_state > 0) return;

  switch (w.hatch_state.get()) {
    case kClosed: {
      NoteFastMove(w);
      const bool burst_ended = RunVolleys(c, u, Attack::Volley(c));
      if (burst_ended && w.speed <= kRestSpeed && w.moved_fast != 0) {
        StartLauncher(w, u, Attack::kLaunchInterval);
        w.hatch_state = kOpening;
        w.hatch_countdown = 0;
        w.hatch_step = 0;
        w.hatch_frame = 0;
      }
      break;
    }
    case kOpening:
      if (OpenHatch(w)) {
        w.hatch_state = kOpen;
        w.moved_fast = 0;
        Attack::Opened(c, w);
      }
      break;
    case kOpen:
      Attack::WhileOpen(c, u);
      if (w.moved_fast == 0 && w.speed >= kFastSpeed) {
        w.moved_fast = 1;
      } else if (w.moved_fast != 0 && w.speed <= kRestSpeed) {
        w.launcher_on = 0;
        w.moved_fast = 0;
        w.hatch_state = kClosing;
      }
      break;
    case kClosing:
      CloseHatch(w);
      break;
    default:
      break;
  }

  if (w.launcher_on == 1) RunLauncher(c, u, Attack::LaunchWord(c));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy41AAttackA, Enemy41AAttackA);
XRT_GUEST_ROUTINE(sym::Enemy41AAttackB, HatchAttack<Enemy41AFanAttack>);
// The mode-2 attack: the base build's, or the other libraries' own twin
// fans, which never read the player-state byte.
ORVANE_ROUTINE_VERSIONS(sym::Enemy41AAttackC, &BuildDescriptor::enemy41a_attack_c, &HatchAttack<Enemy41AWideAttack>,
                        &HatchAttack<Enemy41ATwinFanAttack>);

}  // namespace enemy_41a
}  // namespace orvane::module
