// The composite unit 3A's part-mounted orbit emitters as the common build
// carries them: the muzzle circles one of the unit's parts with the part's
// own angle word, each burst aimed from there, and the part turns to face
// the shot. The part spread fires from the part itself: a slowing bullet
// along the burst's first aim and three pairs around an aim that turns
// toward the target.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit3a_parts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Both orbit workers' blocks: the same words up to +56; the first keeps its
// request growth at +72, its swing step at +76 and the part at +80, the
// second its swing step at +72 and the part at +76.
struct OrbitBlock {
  be<int32_t> starter_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  be<int32_t> burst_growth;         // +28
  be<int32_t> bursts_left;          // +32
  be<int32_t> swing;                // +36, 0..511
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
  be<int32_t> word_48;              // cleared as each burst ends
  be<int32_t> swing_sign;           // +52
  be<int32_t> muzzle_side;          // +56, x offset from the part
  uint8_t starter_60[12];
  be<int32_t> words_72[3];  // +72, +76, +80: see above
};
XRT_CHECK_OFFSET(OrbitBlock, pause, 4);
XRT_CHECK_OFFSET(OrbitBlock, shots_per_burst, 24);
XRT_CHECK_OFFSET(OrbitBlock, swing, 36);
XRT_CHECK_OFFSET(OrbitBlock, muzzle_side, 56);
XRT_CHECK_OFFSET(OrbitBlock, words_72, 72);
XRT_CHECK_SIZE(OrbitBlock, 84);

int32_t Sine(const GuestContext& c, int32_t a) {
  return static_cast<int32_t>(Word(c, sym::SineTable512, static_cast<uint32_t>(a) & 511).get());
}

struct OrbitShot {
  int32_t x, y, aim;
};

// The muzzle on the part's circle, the aim from there, the muzzle pushed
// out along the aim; the part turns to face it with `flash`.
OrbitShot AimFromPart(GuestContext& c, gp<ObjectRecord> owner, const OrbitBlock& b, uint32_t part_index,
                      int32_t flash) {
  const gp<Attack3BSideRecord> part(owner->work_address + sizeof(Attack3BSideRecord) * part_index);
  const int32_t k = ((part->angle.get() / 8) & 63) * 8;
  const int32_t px = AddWrap(part->x.get(), b.muzzle_side.get());
  const int32_t mx = AddWrap(px, MulWrap(Sine(c, k), 1 << 10));
  const int32_t my = AddWrap(part->y.get(), MulWrap(Sine(c, k + 128), 1 << 10));
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, mx, my));
  part->flash = flash;
  part->display_angle = SubWrap(aim, 256) & 511;
  return {AddWrap(mx, MulWrap(Sine(c, aim), 1 << 7)), AddWrap(my, MulWrap(Sine(c, aim + 128), 1 << 7)), aim};
}

// One frame of an orbit worker; `shoot` fires a shot and returns the swing
// step. After the last burst the task ends, still returning 1.
template <typename Shoot>
uint32_t OrbitFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Shoot&& shoot) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<OrbitBlock>(run, [&](gp<OrbitBlock> bp) -> uint32_t {
    OrbitBlock& b = *bp;
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
      }
      return 1;
    }
    b.shot = SubWrap(b.shot.get(), 1);
    if (b.shot.get() >= 0) return 1;
    b.shot = b.shot_reload.get();
    const int32_t step = shoot(b);
    const int16_t turn = static_cast<int16_t>(MulWrap(b.swing_sign.get(), step));
    b.swing = AddWrap(b.swing.get(), turn) & 511;
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      b.word_48 = 0;
      b.bursts_left = SubWrap(b.bursts_left.get(), 1);
      b.shots_per_burst = AddWrap(b.shots_per_burst.get(), b.burst_growth.get());
      b.swing = 256;
      if (b.bursts_left.get() <= 0) run.End();
    }
    return 1;
  });
}

}  // namespace unit3a_parts
}  // namespace

// Three bullets a shot through the firing service, slower and with less
// spread one after the other; the spread grows 3 a shot.
uint32_t CompositeUnit3APartOrbitWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t) {
  using namespace unit3a_parts;
  return OrbitFrame(c, owner, manager, handle, [&](OrbitBlock& b) {
    const OrbitShot s = AimFromPart(c, owner, b, static_cast<uint32_t>(b.words_72[2].get()), 48);
    const bool fast = Build().unit3a_fast_part_orbit;
    const int32_t lift[3] = {fast ? 22 : 8, fast ? 18 : 4, fast ? 15 : 0};
    const int32_t spread[3] = {16, 13, 10};
    const uint32_t p20 = fast ? 20 : 12;
    for (int i = 0; i < 3; ++i) {
      c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(b.kind.get()), s.x, s.y,
             static_cast<uint32_t>(AddWrap(b.speed.get(), lift[i])), static_cast<uint32_t>(s.aim),
             static_cast<uint32_t>(AddWrap(b.words_72[0].get(), spread[i])), p20, 1u);
    }
    const int32_t step = b.words_72[1].get();
    b.words_72[0] = AddWrap(b.words_72[0].get(), 3);
    return step;
  });
}

// Two two-parameter bullets a shot, made here.
uint32_t CompositeUnit3APartOrbitWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t) {
  using namespace unit3a_parts;
  return OrbitFrame(c, owner, manager, handle, [&](OrbitBlock& b) {
    const OrbitShot s = AimFromPart(c, owner, b, static_cast<uint32_t>(b.words_72[1].get()), 48);
    if (!PoolNoFire(c)) {
      Unit3ABullet(c, owner.address(), b.kind.get(), s.x, s.y, AddWrap(b.speed.get(), 8), s.aim, 7, 24);
      Unit3ABullet(c, owner.address(), b.kind.get(), s.x, s.y, b.speed.get(), s.aim, 6, 24);
    }
    return b.words_72[0].get();
  });
}

namespace {
namespace unit3a_parts {

struct TwoStageBlock {
  be<int32_t> starter_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20, the first stage
  be<int32_t> shots_per_burst;      // +24
  uint8_t starter_28[8];
  be<int32_t> small_shot, small_reload;  // +36, +40
  be<int32_t> small_left;                // +44, the second stage
  be<int32_t> small_count;               // +48
  be<int32_t> aim;                       // +52, turned toward the target
  be<int32_t> kind;                      // +56
  be<int32_t> speed;                     // +60
  uint8_t starter_64[4];
  be<int32_t> small_fired;  // +68, counts from the starter's random bit
  be<int32_t> muzzle_side;  // +72, x offset from the part
  uint8_t starter_76[4];
  be<int32_t> p18, p20;  // +80, +84, the first stage's parameters
  uint8_t starter_88[4];
  be<int32_t> part;  // +92
};
XRT_CHECK_OFFSET(TwoStageBlock, small_shot, 36);
XRT_CHECK_OFFSET(TwoStageBlock, aim, 52);
XRT_CHECK_OFFSET(TwoStageBlock, small_fired, 68);
XRT_CHECK_OFFSET(TwoStageBlock, p18, 80);
XRT_CHECK_OFFSET(TwoStageBlock, part, 92);
XRT_CHECK_SIZE(TwoStageBlock, 96);

constexpr int32_t kAimTurn = 2;
constexpr int32_t kSmallKind = 18;
// Once the first stage is over its pause never runs out again.
constexpr int32_t kPauseForever = 65536;

}  // namespace unit3a_parts
}  // namespace

// A burst from the part turning its aim toward the target 2 units a shot,
// then a stream of small bullets along the same turning aim.
uint32_t CompositeUnit3APartTwoStageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t) {
  using namespace unit3a_parts;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TwoStageBlock>(run, [&](gp<TwoStageBlock> bp) -> uint32_t {
    TwoStageBlock& b = *bp;
    const gp<Attack3BSideRecord> part(owner->work_address +
                                      sizeof(Attack3BSideRecord) * static_cast<uint32_t>(b.part.get()));
    const int32_t px = AddWrap(part->x.get(), b.muzzle_side.get()), py = part->y.get();
    const auto turn = [&] {
      const uint32_t target = SubTaskAim(c, owner, px, py);
      b.aim = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, b.aim.get(), kAimTurn));
      return b.aim.get();
    };
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
        b.aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
      }
    } else {
      b.shot = SubWrap(b.shot.get(), 1);
      if (b.shot.get() < 0) {
        b.shot = b.shot_reload.get();
        const int32_t a = turn();
        if (!PoolNoFire(c))
          Unit3ABullet(c, owner.address(), b.kind.get(), px, py, b.speed.get(), a, static_cast<uint16_t>(b.p18.get()),
                       static_cast<uint16_t>(b.p20.get()));
        part->flash = 16;
        part->display_angle = SubWrap(a, 256) & 511;
        b.shots_left = SubWrap(b.shots_left.get(), 1);
        if (b.shots_left.get() <= 0) {
          b.shots_left = 0;
          b.pause = kPauseForever;
          b.small_left = b.small_count.get();
        }
      }
    }
    if (b.small_left.get() == 0) return 1;
    b.small_shot = SubWrap(b.small_shot.get(), 1);
    if (b.small_shot.get() >= 0) return 1;
    b.small_shot = b.small_reload.get();
    const int32_t a = turn();
    if (!PoolNoFire(c))
      Unit3ABullet(c, owner.address(), kSmallKind, px, py, Build().unit3a_two_stage_small_speed, a,
                   static_cast<uint16_t>(7 + (b.small_fired.get() & 1)), 24);
    b.small_fired = AddWrap(b.small_fired.get(), 1);
    b.small_left = SubWrap(b.small_left.get(), 1);
    if (b.small_left.get() <= 0) run.End();
    return 1;
  });
}

namespace {
namespace unit3a_parts {

struct SpreadBlock {
  be<int32_t> starter_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  uint8_t starter_28[8];
  be<int32_t> aim;          // +36, turned toward the target
  be<int32_t> first_aim;    // +40, of the burst's first shot
  be<int32_t> slow_24;      // +44, the slowing bullet's word +24
  be<int32_t> pair_kind;    // +48
  be<int32_t> slow_kind;    // +52
  be<int32_t> pair_speed;   // +56, 4 faster a shot
  be<int32_t> slow_speed;   // +60, 2 slower a shot
  uint8_t starter_64[8];
  be<int32_t> muzzle_side;  // +72, x offset from the part
  uint8_t starter_76[4];
  be<int32_t> part;         // +80
};
XRT_CHECK_OFFSET(SpreadBlock, aim, 36);
XRT_CHECK_OFFSET(SpreadBlock, pair_speed, 56);
XRT_CHECK_OFFSET(SpreadBlock, muzzle_side, 72);
XRT_CHECK_OFFSET(SpreadBlock, part, 80);
XRT_CHECK_SIZE(SpreadBlock, 84);

constexpr int32_t kPairSide = 48;
constexpr int32_t kPlainFaster = 4;

}  // namespace unit3a_parts
}  // namespace

// One burst: every shot a slowing bullet and three pairs, each pair one
// bullet through the firing service and one plain bullet made here (held
// back by the no-fire word, read once a shot); the task ends after it.
uint32_t CompositeUnit3APartSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t) {
  using namespace unit3a_parts;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpreadBlock>(run, [&](gp<SpreadBlock> bp) -> uint32_t {
    SpreadBlock& b = *bp;
    const gp<Attack3BSideRecord> part(owner->work_address +
                                      sizeof(Attack3BSideRecord) * static_cast<uint32_t>(b.part.get()));
    const int32_t px = AddWrap(part->x.get(), b.muzzle_side.get()), py = part->y.get();
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
        b.aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
      }
      return 1;
    }
    b.shot = SubWrap(b.shot.get(), 1);
    if (b.shot.get() >= 0) return 1;
    b.shot = b.shot_reload.get();

    const uint32_t target = SubTaskAim(c, owner, px, py);
    if (b.shots_left.get() == b.shots_per_burst.get()) {
      b.aim = static_cast<int32_t>(target);
      b.first_aim = static_cast<int32_t>(target);
    }
    const int32_t a = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, b.aim.get(), kAimTurn));
    b.aim = a;
    c.Call(sym::FireEnemyBulletAlt, owner.address(), static_cast<uint32_t>(b.slow_kind.get()), px, py,
           static_cast<uint32_t>(b.slow_speed.get()), static_cast<uint32_t>(b.first_aim.get()), 2u,
           static_cast<uint32_t>(b.slow_24.get()), 4u, 48u, 1u);
    bool checked = false, held = false;
    for (const int32_t angle : {a, AddWrap(a, kPairSide), SubWrap(a, kPairSide)}) {
      c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(b.pair_kind.get()), px, py,
             static_cast<uint32_t>(b.pair_speed.get()), static_cast<uint32_t>(angle), 2u, 10u, 0xFFFFu);
      if (!checked) {
        held = PoolNoFire(c);
        checked = true;
      }
      if (held) continue;
      xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
      PlainPoolShot(c, {b.pair_kind.get(), px, py, AddWrap(b.pair_speed.get(), kPlainFaster), angle},
                    OwnerTemplate(frame, owner.address()));
    }
    b.pair_speed = AddWrap(b.pair_speed.get(), 4);
    b.slow_speed = SubWrap(b.slow_speed.get(), 2);
    part->flash = 16;
    part->display_angle = SubWrap(a, 256) & 511;
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      run.End();
    }
    return 1;
  });
}

}  // namespace orvane::module
