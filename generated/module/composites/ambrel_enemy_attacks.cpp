// The third character's own enemy attacks: a composite's twin spread (a
// fixed pair from two muzzles per shot), its growing burst (single aimed
// bullets left and right of the unit, every second burst one shot longer,
// the unit's part workers started once the bursts run out), and a unit's
// two-pattern attack (aimed formation bursts that widen up to five, and
// eight-bullet volleys from two side muzzles that sweep apart). Every bullet
// is requested from the pool with the enemy's ordinary template; while the
// no-fire word is set the counters run on and no bullet is requested.
//   Twin spread     - AmbrelTwinSpreadWorker
//   Growing burst   - AmbrelGrowingBurstWorker (at the unit's wing worker's
//                     symbol, attack3c_bullets.cpp)
//   Two patterns    - AmbrelTwoPatternAttack

#include "generated/module/composites/ambrel_enemy_attacks.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_enemy_attacks {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// One bullet of the enemy's, unless fire is held.
void Fire(GuestContext& c, uint32_t enemy, const PoolShot& shot) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  PlainPoolShot(c, shot, OwnerTemplate(frame, enemy));
}

// Counts `countdown` down; true when it passed below 0 (it is then
// reloaded).
bool RunsOut(be<int32_t>& countdown, const be<int32_t>& reload) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 0) return false;
  countdown = reload.get();
  return true;
}

uint32_t Aim(GuestContext& c, uint32_t enemy, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, enemy, x, y);
}

// --- Twin spread --------------------------------------------------------------

struct TwinSpreadArea {
  uint8_t unit_owned_0[14664];
  be<int32_t> x, y;  // the muzzles' centre
};
XRT_CHECK_OFFSET(TwinSpreadArea, x, 14664);
XRT_CHECK_OFFSET(TwinSpreadArea, y, 14668);

struct TwinSpreadBlock {
  uint8_t unused_0[4];
  be<int32_t> pause, pause_reload;
  be<int32_t> interval, interval_reload;
  be<int32_t> shots_left, shots;
  uint8_t unused_28[8];
  be<int32_t> direction;
  uint8_t unused_40[8];
  be<int32_t> kind, speed;
  be<int32_t> running;  // cleared as the task ends
};
XRT_CHECK_OFFSET(TwinSpreadBlock, pause, 4);
XRT_CHECK_OFFSET(TwinSpreadBlock, shots_left, 20);
XRT_CHECK_OFFSET(TwinSpreadBlock, direction, 36);
XRT_CHECK_OFFSET(TwinSpreadBlock, kind, 48);
XRT_CHECK_OFFSET(TwinSpreadBlock, running, 56);

constexpr int32_t kTwinSideOffset = 45 * kPx;
constexpr int32_t kTwinRise = 23 * kPx;
constexpr int32_t kTwinFirstDirection = 256;
constexpr int32_t kTwinSpread = 16;

uint32_t AmbrelTwinSpreadWorker(GuestContext& c, gp<ObjectRecord> enemy, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, enemy.address(), manager, handle, TaskPool::k30);
  return RunWorker<TwinSpreadBlock>(run, [&](gp<TwinSpreadBlock> b) -> uint32_t {
    if (b->shots_left == 0) {
      if (RunsOut(b->pause, b->pause_reload)) b->shots_left = b->shots.get();
      return 1;
    }
    if (!RunsOut(b->interval, b->interval_reload)) return 1;
    if (b->shots_left == b->shots) b->direction = kTwinFirstDirection;

    const gp<TwinSpreadArea> w(enemy->work_address);
    const int32_t x = w->x, y = SubWrap(w->y.get(), kTwinRise);
    const int32_t d = b->direction;
    Fire(c, enemy.address(), {b->kind, AddWrap(x, kTwinSideOffset), y, b->speed, SubWrap(d, kTwinSpread) & 0xFFFF});
    Fire(c, enemy.address(), {b->kind, SubWrap(x, kTwinSideOffset), y, b->speed, AddWrap(d, kTwinSpread) & 0xFFFF});

    b->shots_left = SubWrap(b->shots_left.get(), 1);
    if (b->shots_left.get() > 0) return 1;
    b->shots_left = 0;
    b->running = 0;
    return run.End();
  });
}

// --- Growing burst --------------------------------------------------------------

struct GrowingBurstArea {
  uint8_t unit_owned_0[8];
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(GrowingBurstArea, x, 8);

struct GrowingBurstBlock {
  be<int32_t> pause, pause_reload;
  be<int32_t> interval, interval_reload;
  be<int32_t> shots_left, shots;
  be<int32_t> bursts_left;
  uint8_t unused_28[4];
  be<int32_t> odd_direction, even_direction;
  be<int32_t> kind;
  be<int32_t> speed, speed_reset;
  uint8_t unused_52[4];
  be<int32_t> bursts_fired;
  be<int32_t> growth_countdown;
};
XRT_CHECK_OFFSET(GrowingBurstBlock, bursts_left, 24);
XRT_CHECK_OFFSET(GrowingBurstBlock, odd_direction, 32);
XRT_CHECK_OFFSET(GrowingBurstBlock, kind, 40);
XRT_CHECK_OFFSET(GrowingBurstBlock, speed_reset, 48);
XRT_CHECK_OFFSET(GrowingBurstBlock, bursts_fired, 56);
XRT_CHECK_OFFSET(GrowingBurstBlock, growth_countdown, 60);

constexpr int32_t kBurstSideOffset = 80 * kPx;
constexpr int32_t kBurstRise = 120 * kPx;
constexpr int32_t kBurstsPerGrowth = 2;

}  // namespace ambrel_enemy_attacks
}  // namespace

uint32_t AmbrelGrowingBurstWorker(GuestContext& c, gp<ObjectRecord> enemy, uint32_t manager, uint32_t handle) {
  using namespace ambrel_enemy_attacks;
  const TaskRun run(c, enemy.address(), manager, handle, TaskPool::k30);
  return RunWorker<GrowingBurstBlock>(run, [&](gp<GrowingBurstBlock> b) -> uint32_t {
    if (b->shots_left == 0) {
      if (RunsOut(b->pause, b->pause_reload)) b->shots_left = b->shots.get();
      return 1;
    }
    if (!RunsOut(b->interval, b->interval_reload)) return 1;

    // Even bursts to the right of the unit, odd ones to the left.
    const gp<GrowingBurstArea> w(enemy->work_address);
    const bool odd = (b->bursts_fired.get() & 1) != 0;
    const int32_t x = odd ? SubWrap(w->x.get(), kBurstSideOffset) : AddWrap(w->x.get(), kBurstSideOffset);
    const int32_t y = SubWrap(w->y.get(), kBurstRise);
    be<int32_t>& direction = odd ? b->odd_direction : b->even_direction;
    const uint32_t aim = Aim(c, enemy.address(), x, y);
    if (b->shots_left == b->shots) direction = static_cast<int32_t>(aim);
    Fire(c, enemy.address(), {b->kind, x, y, b->speed, direction});

    b->shots_left = SubWrap(b->shots_left.get(), 1);
    if (b->shots_left.get() > 0) return 1;
    b->shots_left = 0;
    b->bursts_fired = AddWrap(b->bursts_fired.get(), 1);
    b->growth_countdown = SubWrap(b->growth_countdown.get(), 1);
    if (b->growth_countdown.get() <= 0) {
      b->growth_countdown = kBurstsPerGrowth;
      b->shots = AddWrap(b->shots.get(), 1);
    }
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    b->speed = b->speed_reset.get();
    if (b->bursts_left.get() <= 0) {
      run.End();
      c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::StartPartWorkerA), 0u);
      c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::StartPartWorkerB), 0u);
    }
    return 1;
  });
}

namespace {
namespace ambrel_enemy_attacks {

// --- Two patterns ---------------------------------------------------------------

struct TwoPatternArea {
  uint8_t unit_owned_0[4];
  be<int32_t> x, y;
  uint8_t unit_owned_12[28];
  be<int32_t> burst_done;  // 1 after each aimed burst
  be<int32_t> pause, pause_reload;
  be<int32_t> interval, interval_reload;
  be<int32_t> shots_left, shots;
  be<int32_t> speed_base;
  be<int32_t> first_aim;
  be<int32_t> formation;  // 1 to 5
  be<int32_t> volley_pause, volley_pause_reload;
  be<int32_t> volley_interval, volley_interval_reload;
  be<int32_t> volleys_left, volleys;
  be<int32_t> left_direction, right_direction;
  be<int32_t> volley_count, volley_word;
};
XRT_CHECK_OFFSET(TwoPatternArea, burst_done, 40);
XRT_CHECK_OFFSET(TwoPatternArea, speed_base, 68);
XRT_CHECK_OFFSET(TwoPatternArea, formation, 76);
XRT_CHECK_OFFSET(TwoPatternArea, volley_pause, 80);
XRT_CHECK_OFFSET(TwoPatternArea, volleys_left, 96);
XRT_CHECK_OFFSET(TwoPatternArea, left_direction, 104);
XRT_CHECK_OFFSET(TwoPatternArea, volley_word, 116);

constexpr int32_t kAttackLine = 112 * kPx;  // no attack until the unit is below it
constexpr int32_t kPatternKind = 18;
constexpr int32_t kAimedRise = 24 * kPx;
constexpr int32_t kBurstStartSpeed = -4;
constexpr int32_t kAimedSpeedOffset = 6;
constexpr int32_t kFormationSpacing = 20;
constexpr int32_t kLongestFormation = 5;
constexpr int32_t kVolleySide = 48 * kPx;
constexpr int32_t kVolleyRise = 16 * kPx;
constexpr int32_t kVolleyOpening = 192;
constexpr int32_t kLeftStart = 320, kRightStart = 192;
constexpr int32_t kVolleySweep = 14;
constexpr int32_t kVolleyWordStart = 16, kVolleyWordStep = 9;

// The eight bullets of a volley: the muzzle (left or right), the turn from
// its direction and the speed.
struct VolleyBullet {
  bool right;
  int32_t turn, speed;
};
constexpr VolleyBullet kVolley[] = {
    {false, 0, -6},   {false, 0, -8},   {false, 256, -6}, {false, 256, -8},
    {true, -2, -6},   {true, -4, -8},   {true, 254, -6},  {true, 252, -8},
};

void AimedBursts(GuestContext& c, uint32_t enemy, TwoPatternArea& w, int32_t x, int32_t y) {
  if (w.shots_left == 0) {
    if (RunsOut(w.pause, w.pause_reload)) {
      w.speed_base = kBurstStartSpeed;
      w.shots_left = w.shots.get();
    }
    return;
  }
  if (!RunsOut(w.interval, w.interval_reload)) return;
  const int32_t muzzle_y = SubWrap(y, kAimedRise);
  if (w.shots_left == w.shots) w.first_aim = static_cast<int32_t>(Aim(c, enemy, x, muzzle_y));
  const uint32_t d = Aim(c, enemy, x, muzzle_y);
  if (!PoolNoFire(c)) {
    const int32_t formation = w.formation;
    TakeOwnedPoolShot(c, enemy,
                      {kPatternKind, x, muzzle_y, SubWrap(w.speed_base.get(), kAimedSpeedOffset),
                       static_cast<int32_t>(d & 0xFFFF)},
                      CarryWords(formation, kFormationSpacing));
  }
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (w.shots_left != 0) return;
  const int32_t longer = AddWrap(w.formation.get(), 1);
  w.formation = longer < kLongestFormation ? longer : kLongestFormation;
  w.burst_done = 1;
}

void Volleys(GuestContext& c, uint32_t enemy, TwoPatternArea& w, int32_t x, int32_t y) {
  if (w.volleys_left == 0) {
    if (RunsOut(w.volley_pause, w.volley_pause_reload)) {
      w.volley_word = kVolleyWordStart;
      w.left_direction = kLeftStart;
      w.right_direction = kRightStart;
      w.volleys_left = w.volleys.get();
    }
    return;
  }
  if (!RunsOut(w.volley_interval, w.volley_interval_reload)) return;
  const int32_t left_x = SubWrap(x, kVolleySide), right_x = AddWrap(x, kVolleySide);
  const int32_t muzzle_y = SubWrap(y, kVolleyRise);
  if (w.volleys_left == w.volleys) {
    w.left_direction = AddWrap(static_cast<int32_t>(Aim(c, enemy, left_x, muzzle_y)), kVolleyOpening);
    w.right_direction = SubWrap(static_cast<int32_t>(Aim(c, enemy, right_x, muzzle_y)), kVolleyOpening);
  }
  for (const VolleyBullet& v : kVolley) {
    const int32_t from = v.right ? w.right_direction : w.left_direction;
    Fire(c, enemy, {kPatternKind, v.right ? right_x : left_x, muzzle_y, v.speed, AddWrap(from, v.turn) & 0xFFFF});
  }
  w.left_direction = SubWrap(w.left_direction.get(), kVolleySweep);
  w.right_direction = AddWrap(w.right_direction.get(), kVolleySweep);
  w.volley_count = AddWrap(w.volley_count.get(), 1);
  w.volley_word = AddWrap(w.volley_word.get(), kVolleyWordStep);
  w.volleys_left = SubWrap(w.volleys_left.get(), 1);
}

uint32_t AmbrelTwoPatternAttack(GuestContext& c, gp<ObjectRecord> enemy) {
  TwoPatternArea& w = *gp<TwoPatternArea>(enemy->work_address).get();
  if (w.y.get() <= kAttackLine) return 0;
  AimedBursts(c, enemy.address(), w, w.x, w.y);
  Volleys(c, enemy.address(), w, w.x, w.y);
  return 0;
}

}  // namespace ambrel_enemy_attacks
}  // namespace

// Only the third character's modules have these attacks.
ORVANE_ROUTINE_VERSIONS(sym::AmbrelTwinSpreadWorker, &BuildDescriptor::ambrel_mode_routines, kNotBuilt,
                        &ambrel_enemy_attacks::AmbrelTwinSpreadWorker);
ORVANE_ROUTINE_VERSIONS(sym::AmbrelTwoPatternAttack, &BuildDescriptor::ambrel_mode_routines, kNotBuilt,
                        &ambrel_enemy_attacks::AmbrelTwoPatternAttack);

}  // namespace orvane::module
