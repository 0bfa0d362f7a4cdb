// The composite unit 3A's part-mounted orbit emitters as the common build
// carries them: the muzzle circles one of the unit's parts with the part's
// own angle word, each burst aimed from there, and the part turns to face
// the shot.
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

// Three bullets a shot through the firing service, slower and with less
// spread one after the other; the spread grows 3 a shot.
uint32_t PartOrbitWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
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
uint32_t PartOrbitWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return OrbitFrame(c, owner, manager, handle, [&](OrbitBlock& b) {
    const OrbitShot s = AimFromPart(c, owner, b, static_cast<uint32_t>(b.words_72[1].get()), 48);
    if (!Unit3ANoFire(c)) {
      Unit3ABullet(c, owner.address(), b.kind.get(), s.x, s.y, AddWrap(b.speed.get(), 8), s.aim, 7, 24);
      Unit3ABullet(c, owner.address(), b.kind.get(), s.x, s.y, b.speed.get(), s.aim, 6, 24);
    }
    return b.words_72[0].get();
  });
}

}  // namespace unit3a_parts
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::CompositeUnit3APartOrbitWorker, &BuildDescriptor::unit3a_workers, kNotBuilt,
                        &unit3a_parts::PartOrbitWorker);
ORVANE_ROUTINE_VERSIONS(sym::CompositeUnit3APartOrbitWorkerB, &BuildDescriptor::unit3a_workers, kNotBuilt,
                        &unit3a_parts::PartOrbitWorkerB);

}  // namespace orvane::module
