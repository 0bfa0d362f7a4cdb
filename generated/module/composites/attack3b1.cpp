// Attack task family 3B1: bursts of unit entries from the unit's parts, an
// endless aimed stream from its two guns whose pair closes in, and a single
// listed object dropped below it.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b1 {

constexpr int32_t kEntryKind = 14, kEntryLayer = 130;
constexpr int32_t kDelayedKind = 11;
constexpr uint32_t kDropType = 185;
constexpr int32_t kGunRise = 0x200000, kDropRise = 0x180000;
constexpr int32_t kSpreadStep = 3, kSpreadFloor = 8;

uint32_t Draw(GuestContext& c, uint32_t range) { return c.Call<uint32_t>(sym::RandomInt, range); }

// ---- burst ------------------------------------------------------------------------

uint32_t AttackTask3B1BurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B1BurstBlock>(
      c, owner, manager, handle, sym::AttackTask3B1BurstWorker, [&](Attack3B1BurstBlock& b) {
        const int32_t kind = p[0].get();
        b.kind = kind;
        Attack3BFillTimers(b.timers, kind == kDelayedKind ? 8 : 0, 12, 4, 2, 3, 3);
        b.cleared = 0;
        b.dx = 0;
        b.parts = c.Address(p[1].get() == 0 ? sym::AttackTask3B1LeftParts : sym::AttackTask3B1RightParts);
      });
}

// Shot k of a burst comes from the part that word k of the table names,
// turned at random within a quarter turn around straight up.
void FireBurstShot(GuestContext& c, gp<ObjectRecord> owner, const Attack3B1BurstBlock& b) {
  const int32_t k = SubWrap(b.timers.burst_length.get(), b.timers.shots_left.get());
  const uint32_t part = gp<be<uint32_t>>(b.parts.get())[static_cast<uint32_t>(k)].get();
  const gp<Attack3BUnitPart> record(owner->work_address + sizeof(Attack3BUnitPart) * part);
  const uint32_t angle = (Draw(c, 64) + 224) & kAngleMask;
  const int32_t speed =
      SubWrap(static_cast<int32_t>(Draw(c, 4)), static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()));
  c.Call(sym::SpawnUnitEntry, owner.address(), static_cast<uint32_t>(kEntryKind), AddWrap(record->x.get(), b.dx.get()),
         record->y.get(), static_cast<uint32_t>(kEntryLayer), angle, speed, b.kind.get());
}

uint32_t AttackTask3B1BurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B1BurstBlock>(run, [&](gp<Attack3B1BurstBlock> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    FireBurstShot(c, owner, *b);
    if (Attack3BCountShot(b->timers, b->cleared) == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- stream -----------------------------------------------------------------------

void FillStream(Attack3B1StreamBlock& b) {
  b.timers.idle = 0;
  b.timers.idle_reload = 12;
  b.timers.shot = 0;
  b.timers.shot_interval = 4;
  b.timers.shots_left = 0;
  b.timers.burst_length = 3;
  b.kind = 33;
  b.speed = 24;
  b.spread = 96;
}

uint32_t AttackTask3B1StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return StartQuietSubTask<Attack3B1StreamBlock>(c, owner, manager, handle, sym::AttackTask3B1StreamWorker,
                                                 [](Attack3B1StreamBlock& b) { FillStream(b); });
}

// The common build's copy writes four words more: the burst counters' last
// two and a first heading straight up, which that build's twin gun worker
// tracks toward the aim. Its bullet speed is the library's. It flips the
// owner's target player as every starter of that build's unit does and
// installs that worker.
uint32_t CommonAttackTask3B1StreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  return StartSubTask<Attack3B1StreamBlock>(c, owner, manager, handle, sym::AttackTask3B1StreamWorker,
                                            [&](gp<Attack3B1StreamBlock> b) {
                                              FillStream(*b);
                                              b->timers.increment = 0;
                                              b->timers.bursts_left = 3;
                                              b->heading = 256;
                                              b->speed = Build().common_attack_task_words.twin_gun_speed;
                                              b->word44 = 0;
                                            });
}

// Both guns fire at the same aim from the body, one turned each way by the
// spread, which closes by 3 a pair down to 8.
void FireStreamPair(GuestContext& c, gp<ObjectRecord> owner, Attack3B1StreamBlock& b) {
  const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
  const int32_t x = work->x.get(), y = work->y.get();
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  const int32_t turns[2] = {b.spread.get(), -b.spread.get()};
  for (uint32_t gun = 0; gun < 2; ++gun) {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), b.kind.get(), AddWrap(x, work->stream_guns[gun][0].get()),
           SubWrap(AddWrap(y, work->stream_guns[gun][1].get()), kGunRise), b.speed.get(), AddWrap(aim, turns[gun]),
           static_cast<uint32_t>(-1));
  }
  const int32_t spread = SubWrap(b.spread.get(), kSpreadStep);
  b.spread = spread <= kSpreadFloor ? kSpreadFloor : spread;
}

uint32_t AttackTask3B1StreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunWorker<Attack3B1StreamBlock>(SubTaskRun(c, owner, manager, handle), [&](gp<Attack3B1StreamBlock> b) {
    const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { SubTaskAim(c, owner, work->x.get(), work->y.get()); });
    if (frame == Attack3BFrame::kShot) FireStreamPair(c, owner, *b);
    return 1u;
  });
}

// ---- drop -------------------------------------------------------------------------

uint32_t AttackTask3B1DropStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B1DropBlock>(
      c, owner, manager, handle, sym::AttackTask3B1DropWorker, [&](Attack3B1DropBlock& b) {
        // The burst counters' last two words stay as the block held them:
        // the drop makes one burst and never reads them.
        Attack3BTimers& t = b.timers;
        t.idle = 0;
        t.idle_reload = PlayerStateSet(c) ? 8 : 24;
        t.shot = 0;
        t.shot_interval = 0;
        t.shots_left = 0;
        t.burst_length = 1;
        b.word5 = p[3].get();
        b.word7 = p[2].get();
        b.direction = Attack3BSideOf(p).direction;
        Attack3BWork(owner)->drop_word = 0;
      });
}

uint32_t AttackTask3B1DropWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B1DropBlock>(run, [&](gp<Attack3B1DropBlock> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
    const int32_t x = work->x.get(), y = SubWrap(work->y.get(), kDropRise);
    SubTaskAim(c, owner, x, y);
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> w) {
          w[3] = static_cast<int32_t>(Draw(c, 16) * 3 + 232);
          w[4] = b->direction.get();
          w[5] = b->word5.get();
          w[6] = static_cast<int32_t>(owner.address());
          w[7] = b->word7.get();
        },
        [&](gp<be<int32_t>> w) { return c.Call<uint32_t>(sym::StartListedObject, kDropType, x, y, w.address()); });
    b->timers.shots_left = SubWrap(b->timers.shots_left.get(), 1);
    if (b->timers.shots_left.get() <= 0) run.End();
    return 1u;
  });
}

}  // namespace attack3b1
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackTask3B1BurstStarter, attack3b1::AttackTask3B1BurstStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B1BurstWorker, attack3b1::AttackTask3B1BurstWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B1StreamStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b1::AttackTask3B1StreamStarter, &attack3b1::CommonAttackTask3B1StreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B1StreamWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3b1::AttackTask3B1StreamWorker, &TwinGunTrackTask);
XRT_GUEST_ROUTINE(sym::AttackTask3B1DropStarter, attack3b1::AttackTask3B1DropStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B1DropWorker, attack3b1::AttackTask3B1DropWorker);

}  // namespace orvane::module
