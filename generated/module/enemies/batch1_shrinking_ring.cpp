// The shrinking ring's frame in the common build. The centre drifts (half
// speed upward, with the scroll while play runs, the heading turning in
// play mode 1); the ring closes by its step each time its countdown runs
// out, and each volley throws a bullet from every part: straight out along
// the part's angle in mode 0, or a curving bullet that carries the ring's
// spin in modes 1 and 2. Once closed, the ring fires one last aimed shot
// from its centre (mode 0 only) and is removed.

#include <algorithm>

#include "generated/module/enemies/batch1_shrinking_ring.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace batch1_shrinking_ring {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kClosedHold = 128;
constexpr int32_t kRadiusScale = 30;
constexpr int32_t kClosingKind = 52, kClosingExtra = 2;
constexpr int32_t kPartShotKind = 18, kPartShotWord16 = 3;
constexpr int32_t kCurvingKind = 69;
constexpr uint32_t kBulletParameterBytes = 72;

int32_t DownToZero(int32_t v) { return std::max(SubWrap(v, 1), 0); }

// The parts the ring has: its count, at most the 33 slots of its work area
// (a larger count from the spawn data would lay parts over the centre and
// the words beyond).
int32_t Parts(const Batch1EnemyBWorkArea& w) {
  return std::min(w.part_count.get(), static_cast<int32_t>(Batch1EnemyBWorkArea::kParts));
}

void FireVolley(GuestContext& c, gp<ObjectRecord> object, gp<Batch1EnemyBWorkArea> w) {
  const int32_t mode = w->play_mode.get();
  if (mode < 0 || mode > 2) return;
  for (int32_t i = 0; i < Parts(*w); ++i) {
    const Batch1RingPart& p = w->parts[i];
    if (mode == 0) {
      if (Word(c, sym::NoFireTimer).get() != 0) continue;
      TakeOwnedPoolShot(c, object.address(),
                        {kPartShotKind, p.x.get(), p.y.get(), w->part_shot_speed.get(), p.angle.get()},
                        [](gp<BulletRequest> r) { r->layer_offset = kPartShotWord16; });
      continue;
    }
    WithParameterBlock(
        c, kBulletParameterBytes,
        [&](gp<be<int32_t>> block) {
          block[2] = w->spin.get();
          block[3] = mode == 2 ? 1 : 0;
        },
        [&](gp<be<int32_t>> block) {
          return c.Call<uint32_t>(sym::FireEnemyBulletBasic, object.address(), kCurvingKind, p.x.get(), p.y.get(),
                                  0, p.angle.get(), block.address());
        });
  }
}

void LayOutRing(Batch1EnemyBWorkArea& w, GuestContext& c) {
  w.ring_angle = AddWrap(w.ring_angle.get(), w.spin.get());
  const int32_t count = w.part_count.get();
  const int32_t step = count == 0 ? 0 : 512 / count;
  const int32_t radius = MulWrap(kRadiusScale, w.radius.get());
  int32_t t = w.ring_angle.get();
  for (int32_t i = 0; i < Parts(w); ++i) {
    Batch1RingPart& p = w.parts[i];
    p.x = AddWrap(MulWrap(Sine(c, static_cast<uint32_t>(t)), radius), w.x.get());
    p.y = AddWrap(MulWrap(Sine(c, static_cast<uint32_t>(t) + 128), radius), w.y.get());
    p.angle = t;
    t = AddWrap(t, step);
  }
}

}  // namespace batch1_shrinking_ring
}  // namespace

void Batch1EnemyBUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch1_shrinking_ring;
  const gp<Batch1EnemyBWorkArea> w(object->work_address.get());
  if (gp<be<uint32_t>>(w->parent.get() + Build().ring_parent_end_word)->get() != 0) {
    c.Call(sym::Batch1EnemyBBreakUp, w.address());
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  const uint32_t heading = static_cast<uint32_t>(w->heading.get());
  const int32_t speed = w->speed.get();
  int32_t dx = MulWrap(Sine(c, heading), speed);
  if (Word(c, sym::ModulePauseWord).get() == 0) {
    dx = AddWrap(dx, GameBlock::Current(c).layer_step(static_cast<uint32_t>(w->scroll_layer.get())).get());
  }
  w->x = AddWrap(w->x.get(), dx);
  w->y = SubWrap(w->y.get(), MulWrap(Sine(c, heading + 128), speed) / 2);
  if (w->play_mode.get() == 1) w->heading = AddWrap(w->heading.get(), w->heading_spin.get()) & 511;

  const int32_t phase = w->phase.get();
  if (phase == 1) {
    const int32_t aim = c.Call<int32_t>(sym::StartObjectMotion, object.address(), w->x.get(), w->y.get());
    if (w->play_mode.get() == 0) {
      c.Call(sym::FireEnemyBullet, object.address(), kClosingKind, w->x.get(), w->y.get(),
             w->closing_shot_speed.get(), aim, w->closing_word_18.get(), w->closing_word_20.get(), kClosingExtra);
    }
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  if (phase == 0) {
    w->closed_countdown = DownToZero(w->closed_countdown.get());
    w->shrink_countdown = SubWrap(w->shrink_countdown.get(), 1);
    if (w->shrink_countdown.get() < 0) {
      w->shrink_countdown = w->shrink_reload.get();
      w->radius = SubWrap(w->radius.get(), w->radius_step.get());
      if (w->radius.get() <= 0) {
        w->radius = 0;
        w->phase = 1;
        w->closed_countdown = kClosedHold;
      }
    }
    if (w->volleys_left.get() != 0) {
      w->volley_countdown = SubWrap(w->volley_countdown.get(), 1);
      if (w->volley_countdown.get() < 0) {
        w->volley_countdown = w->volley_reload.get();
        FireVolley(c, object, w);
        w->volleys_left = DownToZero(w->volleys_left.get());
      }
    }
  }

  LayOutRing(*w, c);
}

}  // namespace orvane::module
