// Composite unit C's volley task: two mirrored fans from emitters left and
// right of the body, their centres swinging apart by the sine of a spin
// whose step grows the longer the task runs. The fans are wide and sparse
// while the player-state byte is clear and dense while it is set. The task
// builds its bullet requests itself.
//
// The common build's copy of the starter installs that build's wide
// spinning fan (`common_twin_muzzle_unit_tasks.cpp`) on the block that
// build's spinning fan starters all write: the family 3A sway's, which
// holds these words and also seeds the fan's second countdown.
#include <cstdint>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/attack3a.h"
#include "generated/module/composites/c3c.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace c3c_volley {

constexpr int32_t kC3CEmitterSide = 0x440000;  // 68.0 left and right of the body
constexpr int32_t kC3CEmitterRise = 0x180000;  // 24.0 above it
constexpr int32_t kC3CBulletSpeed = 16;
constexpr int32_t kC3CSwing = 64;
constexpr int32_t kC3CLeftCentre = 248, kC3CRightCentre = 264;

// One bullet of a fan: its offset from the fan's centre and the variant
// value of its left and right copies, in firing order.
struct C3CFanRow {
  int32_t offset;
  int32_t left_variant, right_variant;
};
constexpr C3CFanRow kC3CSparseFan[] = {
    {0, 3, 2},  {-40, 4, 4}, {-80, 3, 3}, {-120, 2, 2}, {-160, 3, 3}, {-200, 4, 4},
    {40, 2, 3}, {80, 3, 2},  {120, 4, 3}, {160, 3, 4},  {200, 2, 3},
};
constexpr C3CFanRow kC3CDenseFan[] = {
    {0, 3, 2},  {-24, 4, 4}, {-48, 3, 3}, {-72, 2, 2}, {-96, 3, 3}, {-120, 4, 4}, {-144, 3, 3}, {-168, 2, 2},
    {24, 2, 3}, {48, 3, 2},  {72, 4, 3},  {96, 3, 4},  {120, 2, 3}, {144, 3, 4},  {168, 4, 3},
};
struct C3CFan {
  const C3CFanRow* rows;
  uint32_t count;
};

// The words of the bullets' template; the step writes these and leaves the
// rest of the template zeroed.
void FillC3CTemplate(BulletTemplate& t, gp<ObjectRecord> owner) {
  t.owner = owner.address();
  t.timed_motion = 1;
  t.speed_step = 1;
  t.step_counter = 0;
  t.speed_limit = -1;
}

// The volley's shots: the no-fire word is read once for the volley, the
// player-state byte afresh for every bullet.
struct C3CShooter {
  GuestContext& c;
  uint8_t type;
  bool no_fire;
  gp<BulletTemplate> bullet_template;

  void Fire(int32_t x, int32_t y, int32_t angle, int32_t variant) const {
    if (no_fire) return;
    if (!FiresAtHeight(PlayerStateSet(c), y)) return;
    const int32_t speed = SubWrap(kC3CBulletSpeed, static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()));
    const uint32_t request =
        c.Call<uint32_t>(sym::AllocBullet, type, x, y, static_cast<int32_t>(static_cast<int16_t>(speed)),
                         static_cast<uint32_t>(angle) & 0xFFFF);
    bullet_template->step_reload = variant;
    c.Call<uint32_t>(sym::CopyBulletTemplate, request, bullet_template.address());
  }
};

void FireC3CVolley(GuestContext& c, gp<ObjectRecord> owner, Composite3CVolleyBlock& b) {
  const int32_t a = AddWrap(b.spin.get(), b.spin_step.get());
  b.spin = a;
  const int32_t swing = MulWrap(Sine(c, static_cast<uint32_t>(a)), kC3CSwing) >> 16;
  b.volley_countdown = b.volley_reload;

  const Composite3CWork& w = *Composite3CWorkOf(owner);
  const int32_t y0 = SubWrap(w.y.get(), kC3CEmitterRise);
  const C3CFan fan = PlayerStateSet(c) ? C3CFan{kC3CDenseFan, std::size(kC3CDenseFan)}
                                       : C3CFan{kC3CSparseFan, std::size(kC3CSparseFan)};

  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>();
  FillC3CTemplate(*bullet_template, owner);
  const C3CShooter shooter{c, static_cast<uint8_t>(b.bullet_type.get() & 0xFF), Word(c, sym::NoFireTimer).get() != 0,
                           bullet_template};

  const int32_t left_x = SubWrap(w.x.get(), kC3CEmitterSide);
  for (uint32_t k = 0; k < fan.count; ++k) {
    shooter.Fire(left_x, y0, AddWrap(kC3CLeftCentre + swing, fan.rows[k].offset), fan.rows[k].left_variant);
  }
  const int32_t right_x = AddWrap(w.x.get(), kC3CEmitterSide);
  for (uint32_t k = 0; k < fan.count; ++k) {
    shooter.Fire(right_x, y0, AddWrap(kC3CRightCentre - swing, fan.rows[k].offset), fan.rows[k].right_variant);
  }
}

uint32_t Composite3CVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSubTask<Composite3CVolleyBlock>(c, owner, manager, handle, sym::Composite3CVolleyStep,
                                              [](gp<Composite3CVolleyBlock> block) {
                                                Composite3CVolleyBlock& b = *block;
                                                b.wait = 0;
                                                b.wait_reload = 16;
                                                b.volley_countdown = 0;
                                                b.volley_reload = 3;
                                                b.firing = 0;
                                                b.firing_value = 8;
                                                b.spin = 0;
                                                b.spin_step = 9;
                                                b.spin_growth_countdown = 64;
                                                b.spin_growth_reload = 4;
                                                b.bullet_type = 25;
                                              });
}

uint32_t CommonComposite3CVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartAttackTask3ASway(c, owner, manager, handle, sym::Composite3CVolleyStep);
}

// The spin step grows on the 64th frame and every 4th after; the wait ends
// on the first frame, then a volley comes every 4th frame. The task word
// ends the task only right after a volley.
uint32_t Composite3CVolleyStep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Composite3CVolleyBlock>(run, [&](gp<Composite3CVolleyBlock> block) {
    Composite3CVolleyBlock& b = *block;
    b.spin_growth_countdown = SubWrap(b.spin_growth_countdown.get(), 1);
    if (b.spin_growth_countdown.get() < 1) {
      b.spin_step = AddWrap(b.spin_step.get(), 1);
      b.spin_growth_countdown = b.spin_growth_reload;
    }

    if (b.firing.get() == 0) {
      if (CountDown(b.wait)) {
        b.wait = b.wait_reload;
        b.firing = b.firing_value;
      }
      return 1u;
    }

    if (!CountDown(b.volley_countdown)) return 1u;
    FireC3CVolley(c, owner, b);
    // The step returns 1 on every frame, also on the one that ends it.
    if (c.Call<uint32_t>(sym::GetTaskWord30, manager, handle) != 0) run.End();
    return 1u;
  });
}

}  // namespace c3c_volley
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::Composite3CVolleyStarter, &BuildDescriptor::common_attack_tasks,
                        &c3c_volley::Composite3CVolleyStarter, &c3c_volley::CommonComposite3CVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::Composite3CVolleyStep, &BuildDescriptor::common_attack_tasks,
                        &c3c_volley::Composite3CVolleyStep, &SpinFanTaskWide);

}  // namespace orvane::module
