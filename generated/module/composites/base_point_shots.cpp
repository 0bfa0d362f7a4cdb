// Enemy 1a-3's shot steps from its base point, a little above its position:
// five aimed shots, sweeping fans, one aimed shot and an endless tracking
// stream. Each is a starter and a worker on the 30-record pool; the workers
// share one schedule, a wait before each burst and a countdown between its
// shots, and differ in how a shot is aimed and fired and in how the task
// ends.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/type_1a3.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace base_point_shots {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct AimedShotsBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  be<int32_t> kind;        // +28
  be<int32_t> speed;       // +32
  be<int32_t> speed_copy;  // +36
  be<int32_t> direction;   // +40: of the last shot
  be<int32_t> word_44;
  be<int32_t> motion_a;  // +48: one more every shot
  be<int32_t> side;      // +52: +1 or -1
};
XRT_CHECK_OFFSET(AimedShotsBlock, kind, 28);
XRT_CHECK_OFFSET(AimedShotsBlock, motion_a, 48);
XRT_CHECK_SIZE(AimedShotsBlock, 56);

struct SweepFansBlock {
  SubTaskSchedule schedule;
  be<int32_t> bursts_left;  // +24
  be<int32_t> kind;         // +28
  be<int32_t> speed;        // +32
  be<int32_t> speed_copy;   // +36
  be<int32_t> direction;    // +40: of the next shot
  be<int32_t> sweep_step;   // +44
  be<int32_t> sense;        // +48: +1 or -1, flipped every burst
};
XRT_CHECK_OFFSET(SweepFansBlock, bursts_left, 24);
XRT_CHECK_OFFSET(SweepFansBlock, sense, 48);
XRT_CHECK_SIZE(SweepFansBlock, 52);

// The single shot's and the tracking stream's block.
struct ShotBlock {
  SubTaskSchedule schedule;
  be<int32_t> kind;        // +24
  be<int32_t> speed;       // +28
  be<int32_t> speed_copy;  // +32
  be<int32_t> direction;   // +36: the stream's
  be<int32_t> turn;        // +40: the stream's sideways step per shot
};
XRT_CHECK_OFFSET(ShotBlock, kind, 24);
XRT_CHECK_OFFSET(ShotBlock, turn, 40);
XRT_CHECK_SIZE(ShotBlock, 44);

constexpr int32_t kBasePointRise = 0x100000;  // 16.0 above the position
constexpr int32_t kSweepFloor = 16;
constexpr int32_t kStreamLongest = 32;

struct BasePointAt {
  int32_t x, y;
};

BasePointAt BasePoint(gp<ObjectRecord> owner) {
  const gp<Type1a3Work> work = Type1a3WorkOf(owner.address());
  return {work->x.get(), SubWrap(work->y.get(), kBasePointRise)};
}

// The starters' draw of a side: -1 for a draw of 1, else +1.
int32_t DrawSide(GuestContext& c, int32_t magnitude) {
  return c.Call<uint32_t>(sym::RandomInt, 1u) == 1 ? -magnitude : magnitude;
}

int32_t BaseShotWord(uint32_t parameters, uint32_t k) { return gp<be<int32_t>>(parameters)[k].get(); }

// One frame of a worker: the wait (`begin` reloads it and loads the
// burst), then the shot countdown, reloaded with the shot interval plus
// `thinned` while the player-state byte is clear; `shot` fires with the aim
// from the base point, `burst_over` decides the task's fate after the
// burst's last shot.
template <typename Block, typename Begin, typename Shot, typename BurstOver>
uint32_t BasePointFrame(GuestContext& c, gp<ObjectRecord> owner, Block& b, bool players, int32_t thinned, Begin&& begin,
                        Shot&& shot, BurstOver&& burst_over) {
  SubTaskSchedule& s = b.schedule;
  if (SubTaskWaits(s, [&] {
        begin();
        s.steps_left = s.steps.get();
      })) {
    return 1;
  }
  if (!SubTaskStepDue(s, AddWrap(s.step_interval.get(), players ? 0 : thinned))) return 1;
  const BasePointAt q = BasePoint(owner);
  shot(q, static_cast<int32_t>(SubTaskAim(c, owner, q.x, q.y)));
  if (CountStep(s)) return 1;
  return burst_over();
}

template <typename Block, typename Step>
uint32_t RunBasePointStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(owner, run, *b); });
}

// The bullets that carry a template take it zeroed but for the owner and
// the words the step sets.
template <typename Fill, typename Use>
void WithBulletTemplate(GuestContext& c, gp<ObjectRecord> owner, Fill&& fill, Use&& use) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner.address();
  fill(*t);
  use(t.address());
}

}  // namespace base_point_shots
}  // namespace

using namespace base_point_shots;

// ---- five aimed shots -------------------------------------------------------------

uint32_t StartAimedShots(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<AimedShotsBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::AimedShotsWorker,
                                            [&](AimedShotsBlock& b) {
                                              FillSubTaskCounters(b.schedule, 0, 48, 5);
                                              b.kind = 75;
                                              b.speed = -16;
                                              b.speed_copy = -16;
                                              b.word_44 = 12;
                                              b.motion_a = 3;
                                              b.side = DrawSide(c, 1);
                                            });
}

uint32_t AimedShotsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBasePointStep<AimedShotsBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, AimedShotsBlock& b) {
        const bool players = PlayerStateSet(c);
        return BasePointFrame(
            c, owner, b, players, 20, [&] { b.schedule.wait = b.schedule.pause.get(); },
            [&](BasePointAt q, int32_t aim) {
              b.direction = aim;
              WithBulletTemplate(
                  c, owner, [](BulletTemplate&) {},
                  [&](uint32_t t) {
                    c.Call(sym::FireEnemyBulletKind2, owner.address(), b.kind.get(), q.x, q.y, b.speed.get(), aim,
                           b.motion_a.get(), players ? 32 : 47, t);
                  });
              b.motion_a = AddWrap(b.motion_a.get(), 1);
            },
            [&] { return run.End(); });
      });
}

// ---- sweeping fans ----------------------------------------------------------------

uint32_t StartSweepFans(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartQuietSubTask<SweepFansBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SweepFansWorker,
                                           [&](SweepFansBlock& b) {
                                             FillSubTaskCounters(b.schedule, BaseShotWord(parameters, 1), 4, 12);
                                             b.bursts_left = BaseShotWord(parameters, 0);
                                             b.kind = 74;
                                             b.speed = -16;
                                             b.speed_copy = -16;
                                             b.sweep_step = 8;
                                             b.sense = DrawSide(c, 1);
                                           });
}

uint32_t SweepFansWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBasePointStep<SweepFansBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun& run, SweepFansBlock& b) {
        SubTaskSchedule& s = b.schedule;
        return BasePointFrame(
            c, owner, b, StepPlayerStateSet(c), 8,
            // Every wait is 16 runs shorter than the one before, down to 17.
            [&] {
              s.wait = s.pause.get();
              s.pause = std::max(SubWrap(s.pause.get(), 16), kSweepFloor);
            },
            [&](BasePointAt q, int32_t aim) {
              const int32_t step = MulWrap(b.sweep_step.get(), b.sense.get());
              // Only the burst's first shot places the fan; the others follow it.
              if (s.steps_left.get() == s.steps.get()) b.direction = SubWrap(aim, MulWrap(4, step));
              WithBulletTemplate(
                  c, owner, [&](BulletTemplate& t) { t.speed_step = MulWrap(-5, b.sense.get()); },
                  [&](uint32_t t) {
                    c.Call(sym::FireEnemyBulletBasic, owner.address(), b.kind.get(), q.x, q.y, b.speed.get(),
                           b.direction.get(), t);
                  });
              b.direction = AddWrap(b.direction.get(), step);
            },
            [&] {
              b.sense = SubWrap(0, b.sense.get());
              b.bursts_left = SubWrap(b.bursts_left.get(), 1);
              if (b.bursts_left.get() < 1) return run.End();
              return 1u;
            });
      });
}

// ---- one aimed shot ---------------------------------------------------------------

uint32_t StartSingleAimedShot(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                              uint32_t parameters) {
  return StartQuietSubTask<ShotBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SingleAimedShotWorker,
                                      [&](ShotBlock& b) {
                                        FillSubTaskCounters(b.schedule, 28, 2, 1);
                                        b.kind = 52;
                                        b.speed = SubWrap(BaseShotWord(parameters, 0), 44);
                                        b.speed_copy = b.speed.get();
                                        b.turn = DrawSide(c, 8);
                                      });
}

uint32_t SingleAimedShotWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBasePointStep<ShotBlock>(c, object, manager, handle,
                                     [&](gp<ObjectRecord> owner, const TaskRun& run, ShotBlock& b) {
                                       const bool players = StepPlayerStateSet(c);
                                       return BasePointFrame(
                                           c, owner, b, players, 0, [&] { b.schedule.wait = b.schedule.pause.get(); },
                                           [&](BasePointAt q, int32_t aim) {
                                             // An extra word of -1 marks the bullet's field with 0xFFFF.
                                             c.Call(sym::FireEnemyBullet, owner.address(), b.kind.get(), q.x, q.y,
                                                    b.speed.get(), aim, players ? 19 : 11, players ? 10 : 20, -1);
                                           },
                                           [&] { return run.End(); });
                                     });
}

// ---- the tracking stream ----------------------------------------------------------

uint32_t StartTrackingStream(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<ShotBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::TrackingStreamWorker,
                                      [&](ShotBlock& b) {
                                        FillSubTaskCounters(b.schedule, 28, 4, 16);
                                        b.kind = 17;
                                        b.speed = -32;
                                        b.speed_copy = -32;
                                        b.turn = DrawSide(c, 8);
                                      });
}

uint32_t TrackingStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBasePointStep<ShotBlock>(
      c, object, manager, handle, [&](gp<ObjectRecord> owner, const TaskRun&, ShotBlock& b) {
        const bool players = PlayerStateSet(c);
        SubTaskSchedule& s = b.schedule;
        return BasePointFrame(
            c, owner, b, players, 5, [&] { s.wait = s.pause.get(); },
            [&](BasePointAt q, int32_t aim) {
              // Each burst starts at the aim; then every shot steps sideways and
              // is pulled one unit back toward the aim.
              if (s.steps_left.get() == s.steps.get()) b.direction = aim;
              const int32_t d = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), b.direction.get(), 1);
              b.direction = d;
              c.Call(sym::FireEnemyBullet, owner.address(), b.kind.get(), q.x, q.y, b.speed.get(), d, players ? 16 : 8,
                     players ? 32 : 64, 0);
              b.direction = AddWrap(d, b.turn.get());
            },
            [&] {
              // The stream swings the other way next time, and runs longer.
              b.turn = SubWrap(0, b.turn.get());
              s.steps = std::min(AddWrap(s.steps.get(), 4), kStreamLongest);
              return 1u;
            });
      });
}

XRT_GUEST_ROUTINE(sym::StartAimedShots, StartAimedShots);
// The third character's enemy has no such attack.
ORVANE_ROUTINE_VERSIONS(sym::AimedShotsWorker, &BuildDescriptor::g4_attacks, &AimedShotsWorker,
                        &CommonAimedRampAttack, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartSweepFans, StartSweepFans);
XRT_GUEST_ROUTINE(sym::SweepFansWorker, SweepFansWorker);
XRT_GUEST_ROUTINE(sym::StartSingleAimedShot, StartSingleAimedShot);
XRT_GUEST_ROUTINE(sym::SingleAimedShotWorker, SingleAimedShotWorker);
XRT_GUEST_ROUTINE(sym::StartTrackingStream, StartTrackingStream);
// The third character's enemy has no such attack.
ORVANE_ROUTINE_VERSIONS(sym::TrackingStreamWorker, &BuildDescriptor::g4_attacks, &TrackingStreamWorker,
                        &CommonSwingStreamAttack, kNotBuilt);

}  // namespace orvane::module
