// Composite unit 1C's triple-gun sub-task in the common build: two emitters
// sweep pairs and three-way fans from the unit's two guns in series of
// volleys, and a third fires a column of eight from both guns every 25
// frames, flips the unit's target player and counts the task's life. Only
// the no-fire word stops a shot.

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit1c_common_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit1c_triple_gun {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// One of the two sweeping emitters.
struct SweepEmitter {
  be<int32_t> countdown;    // +0
  be<int32_t> pause;        // +4: the wait after a series
  be<int32_t> reload;       // +8
  be<int32_t> series_left;  // +12
};
XRT_CHECK_SIZE(SweepEmitter, 16);

struct TripleGunBlock {
  SweepEmitter a;                       // +0
  be<int32_t> unread_16, unread_20;     // +16, +20: written, never read
  be<int32_t> a_fan_angle;              // +24
  be<int32_t> a_pair_angle;             // +28
  be<int32_t> fan_speed;                // +32
  be<int32_t> pair_speed;               // +36
  be<int32_t> fan_turn;                 // +40
  be<int32_t> pair_turn;                // +44
  SweepEmitter b;                       // +48
  be<int32_t> b_fan_angle;              // +64
  be<int32_t> b_pair_angle;             // +68
  be<int32_t> column_countdown;         // +72
  be<int32_t> columns_left;             // +76: in the period
  be<int32_t> columns_per_period;       // +80
  be<int32_t> periods_left;             // +84
  be<int32_t> column_speed;             // +88
  be<int32_t> unread_92;                // +92
};
XRT_CHECK_OFFSET(TripleGunBlock, a_fan_angle, 24);
XRT_CHECK_OFFSET(TripleGunBlock, b, 48);
XRT_CHECK_OFFSET(TripleGunBlock, column_countdown, 72);
XRT_CHECK_OFFSET(TripleGunBlock, column_speed, 88);
XRT_CHECK_SIZE(TripleGunBlock, 96);

// A gun point of the unit's work area.
struct GunPoint {
  be<int32_t> x, y;
};

constexpr int32_t kFirstCountdown = 32, kPause = 13, kSeries = 6, kLongSeries = 12;
constexpr int32_t kFanSpeed = -30, kPairSpeed = -18, kSpeedFloor = -20;
constexpr int32_t kColumnWait = 96, kColumnEvery = 24, kColumnsPerPeriod = 9;

// An angle taken round the circle.
int32_t Wrap(int32_t angle) { return static_cast<int32_t>(static_cast<uint32_t>(angle) & kAngleMask); }

uint32_t Draw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// ---- the shots ----------------------------------------------------------------

class Guns {
 public:
  Guns(GuestContext& c, gp<ObjectRecord> owner)
      : c_(c), frame_(c.ctx, c.base, sizeof(BulletTemplate)), t_(OwnerTemplate(frame_, owner.address())) {
    const uint32_t points = owner->work_address + Build().composite_task_rules.triple_gun_points;
    b_ = gp<GunPoint>(points);
    a_ = gp<GunPoint>(points + sizeof(GunPoint));
  }
  GunPoint& a() { return *a_; }
  GunPoint& b() { return *b_; }

  // A bullet of the column, or a pair or fan shot; the request keeps its
  // state.
  gp<BulletRequest> Shoot(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
    return AttachedPoolShot(c_, {kind, x, y, speed, angle}, t_);
  }

 private:
  GuestContext& c_;
  xrt::kit::StackFrame frame_;
  gp<BulletTemplate> t_;
  gp<GunPoint> a_, b_;
};

constexpr int32_t kPairKind = 61, kFanKind = 35;
constexpr int32_t kLowestAngle = 64, kHighestAngle = 448;

bool Fires(int32_t angle) { return angle >= kLowestAngle && angle <= kHighestAngle; }

struct Volley {
  int32_t pairs[2], fans[3];
};

void FireVolley(Guns& guns, const GunPoint& gun, const TripleGunBlock& t, const Volley& v, bool fire) {
  if (!fire) return;
  for (const int32_t angle : v.pairs) {
    if (Fires(angle)) guns.Shoot(kPairKind, gun.x.get(), gun.y.get(), t.pair_speed.get(), angle);
  }
  for (const int32_t angle : v.fans) {
    if (!Fires(angle)) continue;
    const gp<BulletRequest> r = guns.Shoot(kFanKind, gun.x.get(), gun.y.get(), t.fan_speed.get(), angle);
    if (r) r->layer_offset = 1;
  }
}

// Lowers a countdown; true when it went below 0.
bool Expired(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

void TurnEmitter(TripleGunBlock& t, be<int32_t>& fan, be<int32_t>& pair) {
  fan = Wrap(AddWrap(fan.get(), t.fan_turn.get()));
  pair = Wrap(SubWrap(pair.get(), t.pair_turn.get()));
}

// The column of eight: (gun, kind, dx, dy, slowing, angle) per bullet; the
// left gun's bullets lean out to the left, gun A's to the right.
struct ColumnBullet {
  bool gun_a;
  int32_t kind, dx, dy, slowing, angle;
};
constexpr ColumnBullet kColumn[] = {
    {false, 17, 0, -0x30000, 25, 260},        {false, 15, -0x40000, 0xA0000, 22, 260},
    {false, 18, -0xA0000, 0x170000, 19, 260}, {false, 19, -0x100000, 0x240000, 16, 260},
    {true, 17, 0, -0x30000, 25, 252},         {true, 15, 0x40000, 0xA0000, 22, 252},
    {true, 18, 0xA0000, 0x170000, 19, 252},   {true, 19, 0x100000, 0x240000, 16, 252},
};

}  // namespace unit1c_triple_gun
}  // namespace

uint32_t CompositeUnit1CTripleGunStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                         uint32_t handle) {
  using namespace unit1c_triple_gun;
  return StartWorker<TripleGunBlock>(
      SubTaskRun(c, owner, manager, handle), sym::CompositeUnit1CTripleGunTask, [&](gp<TripleGunBlock> t) {
        for (SweepEmitter* e : {&t->a, &t->b}) {
          e->countdown = kFirstCountdown;
          e->pause = kPause;
          e->reload = 1;
          e->series_left = kSeries;
        }
        t->unread_16 = 6;
        t->unread_20 = 3;
        // One emitter, at random, starts with a long series.
        if ((Draw(c) & 1) == 0) {
          t->b.series_left = kLongSeries;
        } else {
          t->a.series_left = kLongSeries;
        }
        t->fan_speed = kFanSpeed;
        t->pair_speed = kPairSpeed;
        const bool back = (Draw(c) & 1) != 0;
        t->fan_turn = back ? -2 : 2;
        t->pair_turn = back ? -4 : 4;
        t->column_speed = 2;
        t->periods_left = Build().composite_task_rules.triple_gun_periods;
        const int32_t a = Wrap(static_cast<int32_t>(Draw(c)));
        const int32_t r = static_cast<int32_t>(Draw(c) & 63);
        t->columns_left = kColumnsPerPeriod;
        t->columns_per_period = kColumnsPerPeriod;
        t->a_pair_angle = a;
        t->b_pair_angle = a;
        t->column_countdown = kColumnWait;
        t->unread_92 = 0;
        const int32_t fan = (a + 128) & (r + 479);
        t->a_fan_angle = fan;
        t->b_fan_angle = fan;
      });
}

uint32_t CompositeUnit1CTripleGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  using namespace unit1c_triple_gun;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TripleGunBlock>(run, [&](gp<TripleGunBlock> block) {
    TripleGunBlock& t = *block;
    const bool fire = Word(c, sym::NoFireTimer).get() == 0;
    Guns guns(c, owner);

    if (Expired(t.a.countdown)) {
      t.a.countdown = t.a.reload.get();
      const int32_t p = t.a_pair_angle.get(), f = t.a_fan_angle.get();
      FireVolley(guns, guns.a(), t, {{p, Wrap(p - 256)}, {f, Wrap(f + 170), Wrap(f + 340)}},
                 fire);
      TurnEmitter(t, t.a_fan_angle, t.a_pair_angle);
      if (Expired(t.a.series_left)) {
        t.a.countdown = t.a.pause.get();
        if (t.fan_speed.get() >= kSpeedFloor) t.fan_speed = kSpeedFloor;
        if (t.pair_speed.get() >= kSpeedFloor) t.pair_speed = kSpeedFloor;
        t.a.series_left = kSeries;
      }
    }

    if (Expired(t.b.countdown)) {
      t.b.countdown = t.b.reload.get();
      // The first angle of each kind is tested before it is wrapped.
      const int32_t p = AddWrap(t.b_pair_angle.get(), 128), f = AddWrap(t.b_fan_angle.get(), 85);
      const int32_t f2 = Wrap(f + 170);
      FireVolley(guns, guns.b(), t, {{p, Wrap(p - 256)}, {f, f2, Wrap(f2 + 170)}}, fire);
      TurnEmitter(t, t.b_fan_angle, t.b_pair_angle);
      if (Expired(t.b.series_left)) {
        t.b.countdown = t.b.pause.get();
        t.b.series_left = kSeries;
      }
    }

    if (!Expired(t.column_countdown)) return 1u;
    t.column_countdown = kColumnEvery;
    if (fire) {
      for (const ColumnBullet& s : kColumn) {
        const GunPoint& gun = s.gun_a ? guns.a() : guns.b();
        guns.Shoot(s.kind, AddWrap(gun.x.get(), s.dx), AddWrap(gun.y.get(), s.dy),
                   SubWrap(t.column_speed.get(), s.slowing), s.angle);
      }
    }
    ToggleTargetPlayer(owner);
    if (Expired(t.columns_left)) {
      if (Expired(t.periods_left)) {
        run.End();
        return 1u;
      }
      t.column_countdown = kColumnEvery;
      t.columns_left = t.columns_per_period.get();
    }
    return 1u;
  });
}

}  // namespace orvane::module
