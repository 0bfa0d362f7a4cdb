// Composite unit 1C's escalating fan in the common build: from one gun of
// the owner, volleys that are an aimed fan placed on a small ellipse round
// the gun or a ring placed on a larger ellipse and aimed at a point near
// the player. Every two volleys it goes a phase harder (shorter waits, more
// shots, narrower spacing, faster shots); once its speed level is high
// enough it draws the form of each next volley and its wait; after its
// sixteenth phase it ends. Its shots are queued inline and never look at
// the player-state byte.

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit1c_common_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit1c_escalating_fan {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct EscalatingFanBlock {
  be<int32_t> countdown;        // +0: to the next volley
  be<int32_t> unused_4;         // 32
  be<int32_t> reload;           // +8
  be<int32_t> volleys_left;     // +12: in the phase
  be<int32_t> phase_volleys;    // +16: volleys per phase, minus 1
  be<int32_t> phases_left;      // +20
  be<int32_t> pause;            // +24: after a phase
  uint8_t unused_28[8];
  be<int32_t> unused_36;        // 37
  be<int32_t> level;            // +40: the speed level
  be<int32_t> shots;            // +44: the base shot count
  be<int32_t> fan_step;         // +48
  be<int32_t> ring_step;        // +52
  be<int32_t> ring_parameter;   // +56: the ring shots' +20
  be<int32_t> parity;           // +60: an even count adds a shot
  be<int32_t> ring_side;        // +64: odd lays the ring one way, even the other
  be<int32_t> unused_68;        // 8
  be<int32_t> spare_level;      // +72: lowered, never read
  be<int32_t> form;             // +76: 0 ring, otherwise fan
};
XRT_CHECK_OFFSET(EscalatingFanBlock, level, 40);
XRT_CHECK_OFFSET(EscalatingFanBlock, ring_side, 64);
XRT_CHECK_OFFSET(EscalatingFanBlock, form, 76);
XRT_CHECK_SIZE(EscalatingFanBlock, 80);

constexpr int32_t kGunDrop = 0x180000;
constexpr int32_t kRingDrop = 0x780000, kCentreDrop = 0x100000;
constexpr int32_t kHalfTurn = 256;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Sin(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a)); }
int32_t Cos(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a) + 128); }
int32_t Draw(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

// The shots of a volley: a shot more when the parity counter is even.
int32_t VolleyShots(const EscalatingFanBlock& b) { return AddWrap(b.shots.get(), (b.parity.get() & 1) == 0 ? 1 : 0); }
// Half the spread of n shots `step` apart, as the volley lays it out.
int32_t HalfSpread(int32_t n, int32_t step) {
  const int32_t gaps = SubWrap(n, 1);
  return (n & 1) != 0 ? MulWrap(step, gaps / 2) : MulWrap(step, gaps) / 2;
}

// One shot queued from the pool with a template naming the owner.
template <typename Fields>
void QueueShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
               int32_t angle, Fields&& fields) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot_template = frame.Alloc<BulletTemplate>();
  std::memset(shot_template.get(), 0, sizeof(BulletTemplate));
  shot_template->owner = owner.address();
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, x, y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(angle) & 0xFFFF);
  if (entry == 0) return;
  fields(*gp<BulletRequest>(entry));
  c.Call(sym::CopyBulletTemplate, entry, shot_template.address());
}

// The fan: n shots `fan_step` apart on a small ellipse round the gun,
// centred on the aim from the point below it; made whatever the no-fire
// word holds.
void FireFan(GuestContext& c, gp<ObjectRecord> owner, const EscalatingFanBlock& b, int32_t gx, int32_t gy,
             int32_t aim, int32_t n, int32_t kind) {
  const int32_t step = b.fan_step.get();
  const int32_t speed = SubWrap(b.level.get(), Build().unit1c_fan_rules.speed_cut);
  int32_t angle = SubWrap(aim, HalfSpread(n, step));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = AddWrap(gx, MulWrap(768, Sin(c, angle)));
    const int32_t y = AddWrap(gy, MulWrap(384, Cos(c, angle)));
    QueueShot(c, owner, kind, x, y, speed, angle, [](BulletRequest& r) {
      r.speed_steps = 3;
      r.speed_increment = -5;
      r.state = 2;
    });
    angle = AddWrap(angle, step);
  }
}

// The ring: n shots laid on a larger ellipse below the gun, every one aimed
// at a point near the player (past it for odd counts, short of it for even
// ones), laid out from angle 256 one way and the next ring the other way.
void FireRing(GuestContext& c, gp<ObjectRecord> owner, EscalatingFanBlock& b, int32_t gx, int32_t gy, int32_t n,
              int32_t kind) {
  // Without a target the target words keep the gun point they start at.
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  target[0] = gx;
  target[1] = gy;
  c.Call(sym::GetTargetPlayerPosition, owner.address(), target.address(), (target + 1).address());
  const int32_t f = (n & 1) == 0 ? 95 : 110;
  const int32_t cx = AddWrap(gx, MulWrap(SubWrap(target[0].get(), gx), f) / 100);
  const int32_t cy = AddWrap(AddWrap(gy, kCentreDrop),
                             MulWrap(SubWrap(SubWrap(target[1].get(), gy), kCentreDrop), f) / 100);

  b.ring_side = AddWrap(b.ring_side.get(), 1);
  const int32_t t = b.ring_step.get();
  const int32_t w = HalfSpread(n, t);
  const bool odd = (b.ring_side.get() & 1) != 0;
  const int32_t step = odd ? t : -t;
  int32_t angle = odd ? SubWrap(kHalfTurn, w) : AddWrap(kHalfTurn, w);
  const int32_t speed = SubWrap(MulWrap(b.level.get(), 95) / 100, Build().unit1c_fan_rules.speed_cut);
  const bool held = Word(c, sym::NoFireTimer).get() != 0;
  const int32_t parameter = b.ring_parameter.get();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t qx = AddWrap(gx, MulWrap(1536, Sin(c, angle)));
    const int32_t qy = AddWrap(AddWrap(gy, kRingDrop), MulWrap(2304, Cos(c, angle)));
    const int32_t toward = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, cx, cy, qx, qy) & kAngleMask);
    if (!held) {
      QueueShot(c, owner, kind, qx, qy, speed, toward, [&](BulletRequest& r) {
        r.state = 2;
        r.fan_count = 9;
        r.fan_spacing = static_cast<uint16_t>(parameter);
        r.layer_offset = 1;
      });
    }
    angle = AddWrap(angle, step);
  }
}

// The wait before the next volley once the forms are drawn.
void DrawForm(const GuestContext& c, EscalatingFanBlock& b) {
  const int32_t previous = b.form.get();
  b.form = Draw(c) % 3;
  const int32_t reload = b.reload.get();
  if (b.form.get() != 0) {
    b.countdown = MulWrap(reload, previous != 0 ? 120 : 190) / 100;
  } else if (previous == 0) {
    b.countdown = MulWrap(reload, 2);
  } else {
    b.countdown = (VolleyShots(b) & 1) != 0 ? reload : reload / 2;
  }
}

}  // namespace unit1c_escalating_fan
}  // namespace

uint32_t CompositeUnit1CEscalatingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                             uint32_t handle, gp<be<int32_t>>) {
  using namespace unit1c_escalating_fan;
  const Unit1CFanRules& rules = Build().unit1c_fan_rules;
  return StartQuietSubTask<EscalatingFanBlock>(
      c, owner, manager, handle, sym::CompositeUnit1CEscalatingFanTask, [&](EscalatingFanBlock& b) {
        b.countdown = 64;
        b.unused_4 = 32;
        b.reload = 32;
        b.volleys_left = rules.phase_volleys;
        b.phase_volleys = rules.phase_volleys;
        b.phases_left = 15;
        b.pause = 24;
        b.unused_36 = 37;
        b.level = rules.start_level;
        b.shots = 7;
        b.fan_step = 21;
        b.ring_step = 13;
        b.ring_parameter = 16;
        b.parity = Draw(c) & 1;
        b.ring_side = 0;
        b.unused_68 = 8;
        b.spare_level = 8;
        b.form = 1;
      });
}

uint32_t CompositeUnit1CEscalatingFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  using namespace unit1c_escalating_fan;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<EscalatingFanBlock>(run, [&](gp<EscalatingFanBlock> block) -> uint32_t {
    EscalatingFanBlock& b = *block;
    if (!CountDown(b.countdown)) return 1;
    b.countdown = b.reload.get();
    const Unit1CFanRules& rules = Build().unit1c_fan_rules;
    const uint32_t area = owner->work_address;
    const int32_t gx = gp<be<int32_t>>(area + rules.gun_point)->get();
    const int32_t gy = AddWrap(gp<be<int32_t>>(area + rules.gun_point + 4)->get(), kGunDrop);

    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gx, gy));
    const int32_t px = AddWrap(gx, MulWrap(768, Sin(c, aim)));
    const int32_t py = AddWrap(AddWrap(gy, rules.aim_point_drop), MulWrap(576, Cos(c, aim)));
    const int32_t aim2 = static_cast<int32_t>(SubTaskAim(c, owner, px, py));

    const int32_t n = VolleyShots(b);
    b.parity = AddWrap(b.parity.get(), 1);
    const int32_t kind = (n & 1) != 0 ? 37 : 19;
    if (b.form.get() != 0) {
      FireFan(c, owner, b, gx, gy, aim2, n, kind);
    } else {
      FireRing(c, owner, b, gx, gy, n, kind);
    }

    b.volleys_left = b.volleys_left.get() - 1;
    if (b.volleys_left.get() < 0) {
      ToggleTargetPlayer(owner);
      b.volleys_left = b.phase_volleys.get();
      b.reload = Max(SubWrap(b.reload.get(), 2), 14);
      b.pause = SubWrap(b.pause.get(), 1);
      b.countdown = b.pause.get();
      b.level = AddWrap(b.level.get(), rules.level_step);
      b.fan_step = Max(SubWrap(b.fan_step.get(), 1), 12);
      b.ring_step = Max(SubWrap(b.ring_step.get(), 2), 6);
      b.shots = Min(AddWrap(b.shots.get(), 1), 15);
      b.parity = AddWrap(b.parity.get(), 1);
      b.ring_parameter = Min(AddWrap(b.ring_parameter.get(), 1), 22);
      b.spare_level = Max(SubWrap(b.spare_level.get(), 1), 2);
      b.phases_left = b.phases_left.get() - 1;
      if (b.phases_left.get() < 0) {
        run.End();
        return 1;
      }
    }

    if (b.level.get() < rules.ring_level) {
      b.form = 1;
      return 1;
    }
    DrawForm(c, b);
    return 1;
  });
}

}  // namespace orvane::module
