// The unit's shot step that places its bullet straight from the pool and
// never looks at the player-state byte: one bullet from a point on its
// curve, pushed out along its angle, on a countdown.

#include "generated/module/objects/direct_shot_steps.h"

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace direct_shot_steps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct CurvePoint {
  be<int32_t> x;  // whole units
  be<int32_t> y;
};

struct UnitShotWork {
  uint8_t unit_owned_0[8];
  be<int32_t> y;  // 16.16: the unit fires once it is this far down
  CurvePoint first;
  CurvePoint last;
  CurvePoint middle;
  be<int32_t> angle;  // low 9 bits: the shot's push; low 16: the bullet's direction
  uint8_t unit_owned_40[12];
  be<int32_t> points;  // N: the curve's point count
  uint8_t unit_owned_56[28];
  be<uint32_t> hold;  // non-zero: no shots
  uint8_t unit_owned_88[8];
  be<uint32_t> armed;
  be<uint32_t> started;
  be<int32_t> start_delay;
  be<uint32_t> delayed;  // non-zero: the shots wait for the start delay
  uint8_t unit_owned_112[8];
  be<int32_t> shot_timer;
  be<int32_t> shot_reload;
  uint8_t unit_owned_128[48];
  be<int32_t> shot_count;
};
XRT_CHECK_OFFSET(UnitShotWork, y, 8);
XRT_CHECK_OFFSET(UnitShotWork, first, 12);
XRT_CHECK_OFFSET(UnitShotWork, last, 20);
XRT_CHECK_OFFSET(UnitShotWork, middle, 28);
XRT_CHECK_OFFSET(UnitShotWork, angle, 36);
XRT_CHECK_OFFSET(UnitShotWork, points, 52);
XRT_CHECK_OFFSET(UnitShotWork, hold, 84);
XRT_CHECK_OFFSET(UnitShotWork, armed, 96);
XRT_CHECK_OFFSET(UnitShotWork, started, 100);
XRT_CHECK_OFFSET(UnitShotWork, start_delay, 104);
XRT_CHECK_OFFSET(UnitShotWork, delayed, 108);
XRT_CHECK_OFFSET(UnitShotWork, shot_timer, 120);
XRT_CHECK_OFFSET(UnitShotWork, shot_reload, 124);
XRT_CHECK_OFFSET(UnitShotWork, shot_count, 176);

constexpr int32_t kFiringDepth = 0x640000;  // 100.0
constexpr uint32_t kShotCurveStep = 7;
constexpr int32_t kShotReach = 640;
constexpr uint32_t kUnitBulletKind = 19;
constexpr uint8_t kFanRequest = 2;

int32_t Shifted(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }
bool FireHeld(GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

}  // namespace direct_shot_steps
}  // namespace

using namespace direct_shot_steps;

void UnitShotStep(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitShotWork> w(object->work_address.get());
  if (w->delayed.get() != 0 && w->started.get() == 0) {
    w->start_delay = SubWrap(w->start_delay.get(), 1);
    if (w->start_delay.get() <= 0) {
      w->start_delay = 0;
      w->started = 1;
    }
  }
  if (w->hold.get() != 0 || w->y.get() < kFiringDepth || w->armed.get() == 0 || w->started.get() == 0) return;
  w->shot_timer = SubWrap(w->shot_timer.get(), 1);
  if (w->shot_timer.get() >= 0) return;
  w->shot_timer = w->shot_reload.get();

  // The aim point on the curve (first point, the middle one twice, the last).
  const int32_t n = w->points;
  const int32_t f = n == 1 ? 0 : 127 / SubWrap(n, 1);
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(CurvePoint) + sizeof(BulletTemplate));
  const gp<CurvePoint> point = frame.Alloc<CurvePoint>(1);
  const uint32_t base = w.address();
  c.Call(sym::ClampedBlend, MulWrap(static_cast<int32_t>(kShotCurveStep), f), base + offsetof(UnitShotWork, first),
         base + offsetof(UnitShotWork, middle), base + offsetof(UnitShotWork, middle),
         base + offsetof(UnitShotWork, last), point.address());

  const uint32_t a = static_cast<uint32_t>(w->angle.get()) & kAngleMask;
  const int32_t y = AddWrap(Shifted(point->y.get()), MulWrap(kShotReach, Sine(c, a + 128)));
  if (y > Build().unit_shot_values.height_limit) return;
  const int32_t x = AddWrap(Shifted(point->x.get()), MulWrap(kShotReach, Sine(c, a)));

  if (!FireHeld(c)) {
    const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>(1);
    shot->owner = object.address();
    shot->timed_motion = 0;
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kUnitBulletKind, x, y, Build().unit_shot_values.speed,
                                            static_cast<uint32_t>(w->angle.get()) & 0xFFFF);
    if (entry != 0) {
      const gp<BulletRequest> request(entry);
      const int32_t count = w->shot_count;
      request->fan_count = static_cast<uint16_t>(count);
      request->fan_spacing = static_cast<uint16_t>(MulWrap(2, AddWrap(count, 8)));
      request->state = kFanRequest;
    }
    // The template goes to the entry even when the pool was full (the copy
    // then does nothing).
    c.Call(sym::CopyBulletTemplate, entry, shot.address());
  }
  w->shot_count = AddWrap(w->shot_count.get(), 1);
}

}  // namespace orvane::module
