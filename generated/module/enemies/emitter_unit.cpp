// The emitter unit's frame in the first character's normal module: below its
// height limit it fires a bullet on one timer and starts a listed object on
// a second, both from a point blended from its control points and pushed out
// along its angle. The bullet is taken directly, at the fast speed pair the
// other builds keep for a raised player state.

#include "generated/module/enemies/emitter_unit.h"

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace emitter_unit {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

struct EmitterPoint {
  be<int32_t> x;
  be<int32_t> y;
};

struct EmitterUnitWork {
  uint8_t unit_owned_0[8];
  be<int32_t> y;  // 16.16: the height tested against the limit
  EmitterPoint first;
  EmitterPoint last;
  EmitterPoint middle;
  be<int32_t> angle;
  uint8_t unit_owned_40[4];
  be<int32_t> side;  // its sign picks the bullet's variant
  uint8_t unit_owned_48[4];
  be<int32_t> steps;  // n: the height limit, the blend and the second angle
  uint8_t unit_owned_56[28];
  be<uint32_t> hold;  // non-zero: the unit does nothing
  uint8_t unit_owned_88[20];
  be<uint32_t> second_enabled;
  be<int32_t> bullet_timer;
  be<int32_t> bullet_reload;
  uint8_t unit_owned_120[60];
  be<int32_t> second_timer;
  be<int32_t> second_reload;
  be<int32_t> started_count;
};
XRT_CHECK_OFFSET(EmitterUnitWork, y, 8);
XRT_CHECK_OFFSET(EmitterUnitWork, first, 12);
XRT_CHECK_OFFSET(EmitterUnitWork, last, 20);
XRT_CHECK_OFFSET(EmitterUnitWork, middle, 28);
XRT_CHECK_OFFSET(EmitterUnitWork, angle, 36);
XRT_CHECK_OFFSET(EmitterUnitWork, side, 44);
XRT_CHECK_OFFSET(EmitterUnitWork, steps, 52);
XRT_CHECK_OFFSET(EmitterUnitWork, hold, 84);
XRT_CHECK_OFFSET(EmitterUnitWork, second_enabled, 108);
XRT_CHECK_OFFSET(EmitterUnitWork, bullet_timer, 112);
XRT_CHECK_OFFSET(EmitterUnitWork, second_timer, 180);
XRT_CHECK_OFFSET(EmitterUnitWork, started_count, 188);

constexpr int32_t kHighLimit = 0x640000, kLowLimit = 0x440000;
constexpr uint32_t kBulletKind = 19, kListedKind = 69;
constexpr int32_t kReach = 640;
constexpr int32_t kBulletDrop = 0x100000;
constexpr uint8_t kFanRequest = 2;

int32_t Shifted(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

// The blend of the control points at parameter `t` (first, middle twice,
// last), written to `out`.
void Blend(GuestContext& c, gp<EmitterUnitWork> work, int32_t t, gp<EmitterPoint> out) {
  const uint32_t w = work.address();
  c.Call(sym::ClampedBlend, MulWrap(7, t), w + offsetof(EmitterUnitWork, first),
         w + offsetof(EmitterUnitWork, middle), w + offsetof(EmitterUnitWork, middle),
         w + offsetof(EmitterUnitWork, last), out.address());
}

void FireBullet(GuestContext& c, gp<ObjectRecord> object, gp<EmitterUnitWork> work, int32_t x, int32_t y) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>(1);
  bullet_template->owner = object.address();
  bullet_template->timed_motion = 0;
  const bool left = work->side.get() < 0;
  const int32_t speed = left ? -20 : -15;
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kBulletKind, x, y, speed,
                                          static_cast<uint32_t>(work->angle.get()) & kAngleMask);
  if (!entry) return;
  const gp<BulletRequest> request(entry);
  request->state = kFanRequest;
  request->fan_spacing = left ? 8192 : 7168;
  request->fan_count = left ? 3840 : 4352;
  c.Call(sym::CopyBulletTemplate, entry, bullet_template.address());
}

}  // namespace emitter_unit
}  // namespace

using namespace emitter_unit;

void RunEmitterUnitStep(GuestContext& c, gp<ObjectRecord> object) {
  const gp<EmitterUnitWork> work(WorkBlocksOf(object.address())->address.get());
  const int32_t n = work->steps.get();
  const int32_t limit = n == 6 ? kHighLimit : kLowLimit;
  // This unit's own rule: it acts while its y is short of the limit and
  // stops once it reaches it, the other way round from the neck unit's head
  // guns, whose slot it takes here (they hold fire until y reaches theirs).
  if (work->y.get() >= limit || work->hold.get() != 0) return;

  const int32_t t = n == 1 ? 0 : 127 / (n - 1);
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(EmitterPoint));
  const gp<EmitterPoint> out = frame.Alloc<EmitterPoint>(1);

  work->bullet_timer = xrt::kit::SubWrap(work->bullet_timer.get(), 1);
  if (work->bullet_timer.get() < 0) {
    work->bullet_timer = work->bullet_reload.get();
    Blend(c, work, t, out);
    const uint32_t angle = static_cast<uint32_t>(work->angle.get());
    const int32_t x = AddWrap(Shifted(out->x.get()), MulWrap(kReach, Sine(c, angle)));
    const int32_t y =
        AddWrap(AddWrap(Shifted(out->y.get()), kBulletDrop), MulWrap(kReach, Sine(c, (angle + 128) & kAngleMask)));
    FireBullet(c, object, work, x, y);
  }

  if (work->second_enabled.get() == 0) return;
  work->second_timer = xrt::kit::SubWrap(work->second_timer.get(), 1);
  if (work->second_timer.get() >= 0) return;
  work->second_timer = work->second_reload.get();
  const int32_t angle = work->angle.get();
  const int32_t angle2 = AddWrap(angle, AddWrap(AddWrap(n == 7 ? 128 : 0, angle), -320) / 2);
  Blend(c, work, t, out);
  const uint32_t a2 = static_cast<uint32_t>(angle2);
  const int32_t x = AddWrap(Shifted(out->x.get()), MulWrap(kReach, Sine(c, a2)));
  const int32_t y = AddWrap(Shifted(out->y.get()), MulWrap(kReach, Sine(c, (a2 + 128) & kAngleMask)));
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> w) {
        w[3] = 64;
        w[4] = static_cast<int32_t>(a2 & kAngleMask);
        w[5] = work->started_count.get();
        w[6] = static_cast<int32_t>(object.address());
      },
      [&](gp<be<int32_t>> w) { return c.Call<uint32_t>(sym::StartListedObject, kListedKind, x, y, w.address()); });
  work->started_count = AddWrap(work->started_count.get(), 1);
}

}  // namespace orvane::module
