// G2C's arc stream and triple fan spawn. The arc stream fires the arc's
// three bullets on every frame of a series, a second, slower kind with
// every other volley, its headings swinging a little and back; each series
// is one volley longer than the one before (up to 29) and mirrored. The
// triple fan spawn launches listed objects in series of three whose angle
// steps across, the direction flipping from series to series, with a pause
// that shortens to a floor. Neither ends by itself.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_arc_streams {

// ---- the arc stream -----------------------------------------------------------------

constexpr int32_t kStreamSwingStep = 2;
constexpr int32_t kStreamStartSwing = 80;
constexpr int32_t kLongestSeries = 29;
// The second bullets: slower, and marked by the extra word.
constexpr int32_t kSecondSlowdown = 4;
constexpr int32_t kSecondExtra = 1;

// Every library starts the arc at its own swing; the common build runs its
// own sweeping volley worker at the arc stream's symbol.
uint32_t G2CArcStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartQuietSubTask<G2CArcStreamBlock>(c, owner, manager, handle, sym::G2CArcStream, [&](G2CArcStreamBlock& b) {
    b.kept_0 = p[0].get();
    StartG2CSchedule(b.counters, {.wait = 0, .pause = 0, .step_countdown = 4, .step_interval = 0, .steps = 16});
    StartG2CArc(b.arc, {.growth = 1, .swing = Build().g2c_arc_stream_swing, .kind = 18, .speed = -24});
    b.unused_52 = -40;
    b.second_kind = 17;
    b.parity = 0;
    b.ways = 1;
    b.spacing = 24;
    b.direction = p[1].get() != 0 ? 1 : -1;
  });
}

uint32_t G2CArcStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CArcStreamBlock>(run, [&](gp<G2CArcStreamBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const G2CArc arc = G2CArcVolleyPoints(G2CWorkAreaOf(owner.address()), b->direction, b->arc.swing);
    const int32_t speed = G2CArcSpeed(b->arc);
    const bool seconds = (b->parity.get() & 1) != 0;
    for (const G2CArcMuzzle& m : arc.muzzles) {
      FireSubTaskFan(c, owner, {b->arc.kind, m.x, m.y, speed, m.heading, b->ways, b->spacing, 0});
      if (seconds) {
        FireSubTaskFan(
            c, owner,
            {b->second_kind, m.x, m.y, SubWrap(speed, kSecondSlowdown), m.heading, b->ways, b->spacing, kSecondExtra});
      }
    }

    b->parity = AddWrap(b->parity.get(), 1);
    StepG2CArcSeries(n, b->arc, b->direction, kStreamSwingStep, kStreamStartSwing, kLongestSeries);
    return 1;
  });
}

// ---- the triple fan spawn -------------------------------------------------------------

constexpr int32_t kSpawnType = 196;
constexpr int32_t kSpawnAbove = 0x300000;  // 48 pixels above the origin
constexpr int32_t kPauseCut = 16, kShortestPause = 32;
constexpr int32_t kFirstAngle = 48;
constexpr int32_t kAngleJitterDraw = 16, kAngleJitterMid = 8, kAngleJitterScale = 3;
constexpr int32_t kAngleStep = 40;

uint32_t G2CTripleFanSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return StartQuietSubTask<G2CTripleFanSpawnBlock>(
      c, owner, manager, handle, sym::G2CTripleFanSpawn, [&](G2CTripleFanSpawnBlock& b) {
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 0, .step_countdown = 0, .step_interval = 32, .steps = 3});
        b.unused_28[0] = 3;
        b.unused_28[1] = 256;
        b.unused_40 = 0;
        b.direction = SubTaskRandomBit(c) == 0 ? 1 : -1;
        if (!PlayerStateSet(c)) {
          b.counters.pause = 48;
          b.counters.step_interval = 96;
        }
      });
}

// The series' first angle: against the direction, shaken by up to 24
// either way in steps of 3.
void ArmTripleFan(GuestContext& c, G2CTripleFanSpawnBlock& b) {
  G2CSchedule& n = b.counters;
  n.wait = n.pause.get();
  const int32_t cut = SubWrap(n.pause.get(), kPauseCut);
  n.pause = cut > kShortestPause ? cut : kShortestPause;
  n.steps_left = n.steps.get();
  const int32_t jitter = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kAngleJitterDraw)) - kAngleJitterMid;
  b.angle = AddWrap(b.direction.get() >= 0 ? -kFirstAngle : kFirstAngle, MulWrap(kAngleJitterScale, jitter));
}

uint32_t G2CTripleFanSpawn(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CTripleFanSpawnBlock>(run, [&](gp<G2CTripleFanSpawnBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmTripleFan(c, *b); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> words) {
          const gp<G2CListedObjectInit> init(words.address());
          init->owner = owner.address();
          init->direction = b->direction.get();
          init->angle = b->angle.get();
        },
        [&](gp<be<int32_t>> words) {
          return c.Call<uint32_t>(sym::StartListedObject, kSpawnType, area->attack_origin()[0].get(),
                                  SubWrap(area->attack_origin()[1].get(), kSpawnAbove), words.address());
        });

    b->angle = AddWrap(b->angle.get(), MulWrap(kAngleStep, b->direction.get()));
    if (!CountStep(n)) b->direction = SubWrap(0, b->direction.get());
    return 1;
  });
}

}  // namespace g2c_arc_streams
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CArcStreamStarter, g2c_arc_streams::G2CArcStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CArcStream, &BuildDescriptor::common_attack_tasks,
                        &g2c_arc_streams::G2CArcStream, &SweepVolleyTaskB);
// The common build's libraries carry the triple fan spawn's worker as it
// stands here, but not this starter: they start the worker with a starter
// of their own, which isn't built.
ORVANE_ROUTINE_VERSIONS(sym::G2CTripleFanSpawnStarter, &BuildDescriptor::common_attack_tasks,
                        &g2c_arc_streams::G2CTripleFanSpawnStarter, kNotBuilt);
XRT_GUEST_ROUTINE(sym::G2CTripleFanSpawn, g2c_arc_streams::G2CTripleFanSpawn);

}  // namespace orvane::module
