// The type 1a-10 enemy's escalating volley as the common build has it:
// volleys from the ellipse gun (part 9's glow point), either three-speed
// fans fired from points on an ellipse beside the gun toward a point near
// the target, or fans of bullet lines from a smaller ellipse centred on the
// aim. Every three volleys a wave ends and the pattern hardens; once the
// bullets are fast enough each next volley's form is drawn. After the
// fifteenth wave the task ends.

#include <cstring>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace twin_gun_escalating_volley {

using namespace twin_gun_shots;
using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct EscalatingVolleyBlock {
  be<int32_t> countdown;      // +0: to the next volley
  be<int32_t> unread_4;       // 32
  be<int32_t> interval;       // +8: down 2 a wave, not below 14
  be<int32_t> volleys_left;   // +12: in the wave
  be<int32_t> wave_volleys;   // +16: its reload
  be<int32_t> waves_left;     // +20
  be<int32_t> wave_pause;     // +24
  uint8_t unread_28[8];
  be<int32_t> unread_36;      // 58
  be<int32_t> speed;          // +40: up 3 a wave
  be<int32_t> shots;          // +44: up 1 a wave, at most 15
  be<int32_t> line_spacing;   // +48: down 1 a wave, not below 12
  be<int32_t> point_step;     // +52: down 2 a wave, not below 6
  be<int32_t> fan_spacing;    // +56: up 1 a wave, at most 20
  be<int32_t> parity;         // +60: odd after a volley's step adds a shot
  be<int32_t> sweep_parity;   // +64
  be<int32_t> unread_68;      // 8
  be<int32_t> level;          // +72: lowered, never read
  be<int32_t> form;           // +76: 0 the aimed ellipse, otherwise lines
};
XRT_CHECK_OFFSET(EscalatingVolleyBlock, unread_36, 36);
XRT_CHECK_OFFSET(EscalatingVolleyBlock, speed, 40);
XRT_CHECK_OFFSET(EscalatingVolleyBlock, sweep_parity, 64);
XRT_CHECK_OFFSET(EscalatingVolleyBlock, form, 76);
XRT_CHECK_SIZE(EscalatingVolleyBlock, 80);

constexpr int32_t kGunDrop = 0x180000;
constexpr int32_t kOddKind = 58, kEvenKind = 18;

int32_t Sin(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a)); }
int32_t Cos(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a) + 128); }

// A three-speed fan shot of the aimed volley: nine bullets around its
// angle, extra word 1.
void FanShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed, int32_t angle,
             int32_t spacing) {
  const gp<BulletRequest> r = Fan(c, owner, kind, at, speed, angle, 9, spacing);
  if (r) r->layer_offset = 1;
}

// A line shot: a three-way fan 80 apart of four-bullet lines slowing by 3.
void LineShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed, int32_t angle) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const gp<BulletRequest> r = TakePoolRequest(c, PoolShot{kind, at.x, at.y, speed, angle});
  if (!r) return;
  r->state = 2;
  r->fan_count = 3;
  r->fan_spacing = 80;
  r->speed_steps = 4;
  r->speed_increment = -3;
  r->has_template = 1;
  std::memcpy(&r->bullet_template, t.get(), sizeof(BulletTemplate));
}

// The aimed ellipse: n spawn points on an ellipse below the gun, each
// firing three fans toward a point scaled from the target about the point
// 16 pixels below the gun.
void AimedEllipse(GuestContext& c, gp<ObjectRecord> owner, EscalatingVolleyBlock& b, int32_t gx, int32_t gy,
                  int32_t n) {
  // Without a target the target words keep the gun point they start at.
  int32_t tx = gx, ty = gy;
  {
    xrt::kit::StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> words = frame.Alloc<be<int32_t>>(2);
    words[0] = gx;
    words[1] = gy;
    c.Call(sym::GetTargetPosition, owner.address(), words.address(), words.address() + 4);
    tx = words[0].get();
    ty = words[1].get();
  }
  const bool odd = (n & 1) != 0;
  const int32_t k = odd ? 110 : 95;
  const int32_t kind = odd ? kOddKind : kEvenKind;
  const int32_t lift = AddWrap(gy, 0x100000);
  const int32_t ax = AddWrap(gx, MulWrap(SubWrap(tx, gx), k) / 100);
  const int32_t ay = AddWrap(lift, MulWrap(k, SubWrap(ty, lift)) / 100);

  b.sweep_parity = AddWrap(b.sweep_parity.get(), 1);
  const int32_t s = b.point_step.get();
  const int32_t h = MulWrap(s, SubWrap(n, 1)) / 2;
  const bool even_sweep = (b.sweep_parity.get() & 1) == 0;
  int32_t angle = even_sweep ? AddWrap(256, h) : SubWrap(256, h);
  const int32_t step = even_sweep ? SubWrap(0, s) : s;
  const int32_t v = MulWrap(b.speed.get(), 95) / 100;
  const int32_t d = b.fan_spacing.get();
  const int32_t near = MulWrap(8, d) / 10, mid = MulWrap(4, d) / 10;
  for (int32_t i = 0; i < n; ++i) {
    const FiringPoint e{AddWrap(gx, MulWrap(MulWrap(6, Sin(c, angle)), 256)),
                        AddWrap(AddWrap(gy, 0x780000), MulWrap(MulWrap(9, Cos(c, angle)), 256))};
    const int32_t toward = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, ax, ay, e.x, e.y));
    // The fans lean away from the side the sweep runs toward.
    const int32_t lean = step <= 0 ? -1 : 1;
    FanShot(c, owner, kind, e, SubWrap(v, 76), AddWrap(toward, lean * near), d);
    FanShot(c, owner, kind, e, SubWrap(v, 69), AddWrap(toward, lean * mid), d);
    FanShot(c, owner, kind, e, SubWrap(v, 62), toward, d);
    angle = AddWrap(angle, step);
  }
}

// The line volley: n line shots from a small ellipse round the gun,
// centred on the aim.
void LineVolley(GuestContext& c, gp<ObjectRecord> owner, const EscalatingVolleyBlock& b, int32_t gx, int32_t gy,
                int32_t aim, int32_t n) {
  const int32_t kind = (n & 1) != 0 ? kOddKind : kEvenKind;
  const int32_t s = b.line_spacing.get();
  int32_t angle = SubWrap(aim, MulWrap(s, SubWrap(n, 1)) / 2);
  for (int32_t i = 0; i < n; ++i) {
    const FiringPoint e{AddWrap(gx, MulWrap(768, Sin(c, angle))), AddWrap(gy, MulWrap(384, Cos(c, angle)))};
    LineShot(c, owner, kind, e, SubWrap(b.speed.get(), 62), angle);
    angle = AddWrap(angle, s);
  }
}

uint32_t Starter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<EscalatingVolleyBlock>(
      c, gp<ObjectRecord>(object), manager, handle, sym::EllipseFanRingWorker, [&](EscalatingVolleyBlock& b) {
        b.countdown = 64;
        b.unread_4 = 32;
        b.interval = 32;
        b.volleys_left = 2;
        b.wave_volleys = 2;
        b.waves_left = 14;
        b.wave_pause = 24;
        b.unread_36 = 58;
        b.speed = 47;
        b.shots = 7;
        b.line_spacing = 21;
        b.point_step = 13;
        b.fan_spacing = 16;
        b.parity = Draw(c) & 1;
        b.sweep_parity = 0;
        b.unread_68 = 8;
        b.level = 8;
        b.form = 1;
      });
}

uint32_t Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<EscalatingVolleyBlock>(run, [&](gp<EscalatingVolleyBlock> block) -> uint32_t {
    EscalatingVolleyBlock& b = *block;
    if (!CountDown(b.countdown)) return 1;
    b.countdown = b.interval.get();
    const FiringPoint gun(Type1a10WorkOf(owner)->Tail().anchors.part9);
    const int32_t gx = gun.x, gy = AddWrap(gun.y, kGunDrop);
    const int32_t a1 = static_cast<int32_t>(SubTaskAim(c, owner, gx, gy) & 511);
    const int32_t px = AddWrap(gx, MulWrap(768, Sin(c, a1)));
    const int32_t py = AddWrap(AddWrap(gy, kGunDrop), MulWrap(576, Cos(c, a1)));
    const int32_t a2 = static_cast<int32_t>(SubTaskAim(c, owner, px, py));

    b.parity = AddWrap(b.parity.get(), 1);
    const int32_t n = AddWrap(b.shots.get(), b.parity.get() & 1);
    if (b.form.get() == 0) {
      AimedEllipse(c, owner, b, gx, gy, n);
    } else {
      LineVolley(c, owner, b, gx, gy, a2, n);
    }

    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() < 0) {
      // The wave is over: the next one is faster, denser and tighter.
      ToggleTargetPlayer(owner);
      b.volleys_left = b.wave_volleys.get();
      b.interval = Max(SubWrap(b.interval.get(), 2), 14);
      b.wave_pause = SubWrap(b.wave_pause.get(), 1);
      b.countdown = b.wave_pause.get();
      b.speed = AddWrap(b.speed.get(), 3);
      b.line_spacing = Max(SubWrap(b.line_spacing.get(), 1), 12);
      b.point_step = Max(SubWrap(b.point_step.get(), 2), 6);
      b.shots = Min(AddWrap(b.shots.get(), 1), 15);
      b.parity = AddWrap(b.parity.get(), 1);
      b.fan_spacing = Min(AddWrap(b.fan_spacing.get(), 1), 20);
      b.level = Max(SubWrap(b.level.get(), 1), 2);
      b.waves_left = SubWrap(b.waves_left.get(), 1);
      if (b.waves_left.get() < 0) {
        run.End();
        return 1;
      }
    }

    if (b.speed.get() < 54) {
      b.form = 1;
      return 1;
    }
    // Fast enough: the next volley's form is drawn, and its wait follows
    // from the forms of this volley and the next.
    const int32_t previous = b.form.get();
    const int32_t r = Draw(c) % 3;
    b.form = r;
    const int32_t interval = b.interval.get();
    if (r == 0) {
      b.countdown = previous == 0 ? MulWrap(interval, 5) / 2 : interval;
    } else {
      b.countdown = MulWrap(previous == 0 ? 300 : 120, interval) / 100;
    }
    return 1;
  });
}

}  // namespace twin_gun_escalating_volley
}  // namespace

uint32_t EscalatingVolleyStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_escalating_volley::Starter(c, object, manager, handle);
}
uint32_t EscalatingVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_escalating_volley::Worker(c, object, manager, handle);
}

}  // namespace orvane::module
