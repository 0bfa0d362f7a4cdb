// The common build's turret burst: one turret part of a composite unit is
// sent to a jittered spot near the unit; once it has arrived it fires three
// bursts from a muzzle point in front of it, straight, then swung to one
// side, then to the other, each burst perhaps followed by an extra shot at
// a far player, and the cycle starts again with a longer burst. Between
// bursts the part turns toward its target.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace common_turret_burst {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// A turret part of the unit, as the burst moves and aims it.
struct TurretPart {
  uint8_t unit_owned_0[8];
  be<int32_t> x, y;  // +8
  uint8_t unit_owned_16[32];
  be<int32_t> motion_state;  // +48: 4 once it has arrived
  uint8_t unit_owned_52[36];
  be<int32_t> facing;    // +88
  be<int32_t> tracking;  // +92
  uint8_t unit_owned_96[48];
  be<int32_t> move_speed;  // +144
  be<int32_t> move_word;   // +148
  be<int32_t> target_x, target_y;  // +152
  uint8_t unit_owned_160[4];
  be<int32_t> move_kind;  // +164
  uint8_t unit_owned_168[204];
};
XRT_CHECK_OFFSET(TurretPart, motion_state, 48);
XRT_CHECK_OFFSET(TurretPart, facing, 88);
XRT_CHECK_OFFSET(TurretPart, move_speed, 144);
XRT_CHECK_OFFSET(TurretPart, target_x, 152);
XRT_CHECK_OFFSET(TurretPart, move_kind, 164);
XRT_CHECK_SIZE(TurretPart, 372);

struct TurretUnitArea {
  uint8_t unit_owned_0[8];
  be<int32_t> x, y;  // +8
  uint8_t unit_owned_16[84];
  TurretPart parts[1];  // +100, as many as the unit has
  uint8_t unit_owned_472[8636];
  be<int32_t> carries_words;  // +9108: non-zero: the bullets carry extra words
};
XRT_CHECK_OFFSET(TurretUnitArea, parts, 100);
XRT_CHECK_OFFSET(TurretUnitArea, carries_words, 9108);

struct TurretBurstBlock {
  be<int32_t> part;          // +0
  be<int32_t> wait;          // +4: mode 0's wait
  be<int32_t> mode;          // +8: 0 place, 1 arrive, 2 bursts
  be<int32_t> offset_x, offset_y;  // +12
  be<int32_t> jitter_x, jitter_y;  // +20
  be<int32_t> pause;         // +28
  be<int32_t> pause_reload;  // +32
  be<int32_t> shot;          // +36
  be<int32_t> shot_reload;   // +40
  be<int32_t> shots_left;    // +44: 0 between bursts
  be<int32_t> shots;         // +48: a burst's shots
  uint8_t unread_52[8];
  be<int32_t> bursts_left;   // +60: 3, 2, 1
  uint8_t unread_64[12];
  be<int32_t> kind;          // +76
  be<int32_t> speed;         // +80
  uint8_t unread_84[12];
  be<int32_t> word_count;  // +96
  be<int32_t> word_cut;    // +100
};
XRT_CHECK_OFFSET(TurretBurstBlock, pause, 28);
XRT_CHECK_OFFSET(TurretBurstBlock, bursts_left, 60);
XRT_CHECK_OFFSET(TurretBurstBlock, kind, 76);
XRT_CHECK_OFFSET(TurretBurstBlock, word_count, 96);
XRT_CHECK_OFFSET(TurretBurstBlock, word_cut, 100);

enum : int32_t { kPlace = 0, kArrive = 1, kBursts = 2 };
constexpr int32_t kArrived = 4, kMuzzleReach = 512, kMuzzleDrop = 8 * kPx, kJitterStep = 8 * kPx;
constexpr int32_t kSwingMuzzle = 64, kSwingShot = 12, kMostShots = 8, kCycleSpeedCap = 24, kCyclePause = 12;
constexpr int32_t kFarPlayerX = 0x980000;

gp<TurretPart> PartOf(gp<TurretUnitArea> area, int32_t index) {
  return gp<TurretPart>(area.address() + offsetof(TurretUnitArea, parts) +
                        static_cast<uint32_t>(index) * sizeof(TurretPart));
}

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

struct Muzzle {
  int32_t x, y;
};
Muzzle MuzzleAt(GuestContext& c, const TurretPart& p, int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  return {AddWrap(p.x.get(), MulWrap(kMuzzleReach, Sine(c, a))),
          AddWrap(AddWrap(p.y.get(), MulWrap(kMuzzleReach, Sine(c, a + 128))), kMuzzleDrop)};
}

void BurstShot(GuestContext& c, gp<ObjectRecord> owner, gp<TurretUnitArea> area, const TurretBurstBlock& m,
               Muzzle at, int32_t angle) {
  const bool carrying = area->carries_words.get() != 0;
  const int32_t speed = carrying ? SubWrap(SubWrap(m.speed.get(), m.word_cut.get()), 8) : AddWrap(m.speed.get(), 4);
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const gp<BulletRequest> r = TakePoolRequest(c, {m.kind.get(), at.x, at.y, speed, angle});
  if (r && carrying) CarryWords(AddWrap(m.word_count.get(), 1), 28)(r);
  c.Call(sym::CopyBulletTemplate, r.address(), t.address());
}

// After a burst: an extra shot when the nearest player is far to the right.
void FarPlayerShot(GuestContext& c, gp<ObjectRecord> owner, gp<TurretUnitArea> area, const TurretBurstBlock& m,
                   Muzzle at) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> out = frame.Alloc<be<int32_t>>(2);
  const uint32_t found = c.Call<uint32_t>(sym::GetNearestPlayerPosition, owner.address(),
                                          area.address() + offsetof(TurretUnitArea, x), out.address(),
                                          out.address() + 4);
  if (found == 0 || out[0].get() < kFarPlayerX) return;
  const int32_t angle = Draw(c, 48) + (m.part.get() == 0 ? 120 : 344);
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, owner.address(), {m.kind.get(), at.x, at.y, AddWrap(m.speed.get(), 40), angle},
                    CarryWords(13, 8));
}

uint32_t TurretBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<TurretBurstBlock> block = run.Resume<TurretBurstBlock>();
  // Without its block the worker has nothing to run on and waits for its
  // owner to end it.
  if (!block) return 1;
  TurretBurstBlock& m = *block;
  const gp<TurretUnitArea> area(owner->work_address);
  TurretPart& p = *PartOf(area, m.part.get());
  if (m.shots_left.get() == 0) {
    const uint32_t aim = SubTaskAim(c, owner, p.x.get(), p.y.get());
    p.facing = TurnSubTaskAngle(c, aim, p.facing.get(), 2) & 0xFFFF;
    p.tracking = 1;
  }
  switch (m.mode.get()) {
    case kPlace: {
      if (m.wait.get() != 0) {
        m.wait = std::max(SubWrap(m.wait.get(), 1), 0);
        return 1;
      }
      m.jitter_x = MulWrap(Draw(c, 8) - 4, kJitterStep);
      m.jitter_y = MulWrap(Draw(c, 6) - 3, kJitterStep);
      p.move_speed = 16;
      p.move_word = 0;
      p.target_x = AddWrap(AddWrap(area->x.get(), m.offset_x.get()), m.jitter_x.get());
      p.target_y = AddWrap(AddWrap(area->y.get(), m.offset_y.get()), m.jitter_y.get());
      p.move_kind = 4;
      m.mode = kArrive;
      return 1;
    }
    case kArrive:
      if (p.motion_state.get() == kArrived) {
        m.mode = kBursts;
        m.wait = 0;
        m.bursts_left = 3;
      }
      return 1;
    case kBursts:
      break;
    default:
      return 1;
  }
  if (m.shots_left.get() == 0) {
    if (CountDown(m.pause)) {
      m.pause = m.pause_reload.get();
      m.shots_left = m.shots.get();
    }
    return 1;
  }
  if (!CountDown(m.shot)) return 1;
  m.shot = m.shot_reload.get();
  const int32_t f = p.facing.get();
  int32_t muzzle = f, angle = f;
  if (m.bursts_left.get() == 2) {
    muzzle = SubWrap(f, kSwingMuzzle);
    angle = SubWrap(f, kSwingShot);
  } else if (m.bursts_left.get() == 1) {
    muzzle = AddWrap(f, kSwingMuzzle);
    angle = AddWrap(f, kSwingShot);
  }
  const Muzzle at = MuzzleAt(c, p, muzzle);
  if (!PoolNoFire(c)) BurstShot(c, owner, area, m, at, angle);
  m.shots_left = SubWrap(m.shots_left.get(), 1);
  if (m.shots_left.get() > 0) return 1;
  FarPlayerShot(c, owner, area, m, at);
  m.bursts_left = SubWrap(m.bursts_left.get(), 1);
  if (m.bursts_left.get() > 0) return 1;
  // The cycle is done: the next one comes after a move, with a longer
  // burst (or, on the carrying path, the next carried word).
  m.speed = std::min(m.speed.get(), kCycleSpeedCap);
  m.pause = kCyclePause;
  if (area->carries_words.get() != 0) {
    m.word_count = AddWrap(m.word_count.get(), 1);
  } else {
    m.shots = std::min(AddWrap(m.shots.get(), 1), kMostShots);
  }
  m.mode = kPlace;
  p.tracking = 0;
  if (c.Call<uint32_t>(sym::GetTaskWord30, manager, handle) != 0) return run.End();
  return 1;
}

}  // namespace common_turret_burst
}  // namespace

// The fourth character's libraries run a worker of their own here.
ORVANE_ROUTINE_VERSIONS(sym::TurretBurstTask, &BuildDescriptor::common_sub_tasks, kNotBuilt,
                        &common_turret_burst::TurretBurstTask, kNotBuilt);

}  // namespace orvane::module
