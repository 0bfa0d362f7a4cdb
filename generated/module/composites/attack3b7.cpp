// Attack task family 3B7: five pairs that the family-B drivers start on the
// unit's 30-record pool. The scatter adds kind-9 unit entries at random
// points above the unit in bursts whose pauses shorten; the spray fires
// aimed shots with a random deviation, faster every fourth shot; the vee
// fires two 2-way fans per volley along the aim of its first volley; the
// sweep fires single shots from a side gun that step away from the aim; the
// launcher releases one volley of listed objects. The starters leave the
// owner's target player alone. Every routine returns 1; only a task that
// gets no task memory ends at once, returning 0.
//
// In the common libraries the scatter's, vee's and sweep's starters are that
// build's group-3 starters B, C and D and the launcher's starter is its
// object fan starter (`common_attack_starters.cpp`): the set byte's words
// for that build's workers (the object fans always start rows of five).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_starters.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- shared by families 3B5, 3B6 and 3B7 -------------------------------------

Attack3BPoint Attack3BScatterPoint(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<ThreePhaseCoreWork> work = Attack3BWork(owner);
  const int32_t across = static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 64u));
  const int32_t up = static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  return {AddWrap(work->x.get(), MulWrap(across - 32, kUnit)), SubWrap(work->y.get(), MulWrap(up + 56, kUnit))};
}

int32_t Attack3BRandomSign(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) % 11 < 5 ? 1 : -1; }

void Attack3BObjectVolley(GuestContext& c, int32_t x, int32_t y, const Attack3BVolleyWords& words, int32_t base,
                          std::initializer_list<int32_t> spread,
                          const std::function<bool(int32_t, gp<be<int32_t>>)>& group) {
  constexpr uint32_t kVolleyObjectType = 180;
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[3] = words.word12;
        p[5] = words.word20;
        p[6] = words.owner;
        p[8] = words.aim;
      },
      [&](gp<be<int32_t>> p) {
        for (int32_t g = 0; group(g, p); ++g) {
          for (int32_t turn : spread) {
            p[4] = AddWrap(base, turn);
            c.Call<uint32_t>(sym::StartListedObject, kVolleyObjectType, x, y, p.address());
          }
        }
        return 0u;
      });
}

namespace {
namespace attack3b7 {

constexpr int32_t kMuzzleRise = 64 * kUnit;  // the spray and vee fire from 64 units above the unit

int32_t AimFrom(GuestContext& c, gp<ObjectRecord> owner, Attack3BPoint p) {
  return static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
}

void FillSchedule(SubTaskSchedule& s, int32_t pause, int32_t pause_reload, int32_t volley, int32_t volley_reload,
                  int32_t volleys) {
  s.wait = pause;
  s.pause = pause_reload;
  s.step_countdown = volley;
  s.step_interval = volley_reload;
  s.steps_left = 0;
  s.steps = volleys;
}

// One frame of a worker: `before` runs first, then the burst timing; a
// burst's start runs `begin`, a due volley `volley`.
template <typename Block, typename Before, typename Begin, typename Volley>
uint32_t WorkerFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Before&& before,
                     Begin&& begin, Volley&& volley) {
  return AttackTask3B56WorkerFrame<Block>(c, owner, manager, handle, [&](const TaskRun& run, Block& b) -> uint32_t {
    before(b);
    SubTaskSchedule& s = b.head.schedule;
    if (AttackTask3B56ShotDue(s, s.step_interval.get(), [&] { begin(b); })) volley(run, b);
    return 1;
  });
}
template <typename Block, typename Begin, typename Volley>
uint32_t WorkerFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Begin&& begin,
                     Volley&& volley) {
  return WorkerFrame<Block>(
      c, owner, manager, handle, [](Block&) {}, begin, volley);
}

// ---- scatter ----------------------------------------------------------------------

uint32_t AttackTask3B7ScatterStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters) {
  return StartQuietSubTask<Attack3B7ScatterBlock>(
      c, owner, manager, handle, sym::AttackTask3B7ScatterWorker, [&](Attack3B7ScatterBlock& b) {
        const bool set = PlayerStateSet(c);
        b.head.word0 = parameters[0].get();
        FillSchedule(b.head.schedule, 0, set ? 40 : 80, set ? 4 : 8, set ? 1 : 2, set ? 10 : 5);
        b.unused_28[0] = 0;
        b.unused_28[1] = 2;
        b.angle = 256;
        b.kind = 18;
        b.speed = set ? -4 : -1;
        b.speed_addend = 0;
        b.sign = Attack3BRandomSign(c);
      });
}

// Each burst's pause is 4 frames shorter than the one before, down to 17
// frames. The task ends at the end of a burst once it has been asked to
// stop.
uint32_t AttackTask3B7ScatterWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return WorkerFrame<Attack3B7ScatterBlock>(
      c, owner, manager, handle,
      [](Attack3B7ScatterBlock& b) { b.head.schedule.pause = Attack3BShorterPause(b.head.schedule.pause.get()); },
      [&](const TaskRun& run, Attack3B7ScatterBlock& b) {
        const Attack3BPoint p = Attack3BScatterPoint(c, owner);
        c.Call(sym::SpawnUnitEntry, owner.address(), 9u, p.x, p.y, 130u, b.angle.get(),
               AddWrap(b.speed.get(), b.speed_addend.get()), b.kind.get());
        if (AttackTask3B56BurstSpent(b.head.schedule) && SubTaskStopRequested(run)) run.End();
      });
}

// ---- spray ------------------------------------------------------------------------

uint32_t AttackTask3B7SprayStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters) {
  return StartQuietSubTask<Attack3B7SprayBlock>(
      c, owner, manager, handle, sym::AttackTask3B7SprayWorker, [&](Attack3B7SprayBlock& b) {
        const bool set = PlayerStateSet(c);
        const int32_t delay = parameters[0].get();
        FillSchedule(b.head.schedule, set ? delay : MulWrap(delay, 2), set ? 8 : 16, 0, set ? 10 : 20, set ? 3 : 1);
        b.unused_28 = 7;
        b.burst_aim = 256;
        b.kind = 19;
        b.speed = set ? -16 : -8;
        b.unused_44[0] = 2;
        b.unused_44[1] = 3;
        b.unused_44[2] = 0;
        b.speed_countdown = 4;
      });
}

// The volleys left are never counted down: once the first burst starts the
// spray fires on until it is asked to stop, at a volley.
uint32_t AttackTask3B7SprayWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  constexpr int32_t kDeviationStep = 3, kDeviation = 45;
  return WorkerFrame<Attack3B7SprayBlock>(
      c, owner, manager, handle,
      [&](Attack3B7SprayBlock& b) { b.burst_aim = AimFrom(c, owner, AttackTask3B56UnitPoint(owner, 0, -kMuzzleRise)); },
      [&](const TaskRun& run, Attack3B7SprayBlock& b) {
        const Attack3BPoint m = AttackTask3B56UnitPoint(owner, 0, -kMuzzleRise);
        const int32_t aim = AimFrom(c, owner, m);
        const int32_t r = static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 30u));
        const int32_t angle = SubWrap(AddWrap(aim, kDeviationStep * r), kDeviation);
        c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), m.x, m.y,
               b.speed.get(), angle, 0u);
        b.speed_countdown = SubWrap(b.speed_countdown.get(), 1);
        if (b.speed_countdown.get() <= 0) {
          b.speed_countdown = 4;
          b.speed = AddWrap(b.speed.get(), 1);
        }
        if (SubTaskStopRequested(run)) run.End();
      });
}

// ---- vee --------------------------------------------------------------------------

uint32_t AttackTask3B7VeeStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartQuietSubTask<Attack3B7VeeBlock>(
      c, owner, manager, handle, sym::AttackTask3B7VeeWorker, [&](Attack3B7VeeBlock& b) {
        const bool set = PlayerStateSet(c);
        const int32_t reload = parameters[2].get();
        b.head.word0 = parameters[0].get();
        FillSchedule(b.head.schedule, 0, set ? 32 : 96, 0, set ? reload : MulWrap(reload, 3), parameters[1].get());
        b.unused_28 = set ? 1 : 0;
        b.aim = 256;
        b.unused_36 = 34;
        b.speed = set ? -6 : -2;
        b.unused_44 = parameters[3].get();
        b.width = parameters[4].get();
      });
}

// Two 2-way fans of type 52 per volley, fired as the object the work area
// names, the second twice as wide; the spacing grows by 90 while the
// player-state byte is clear. One burst, then the task ends.
uint32_t AttackTask3B7VeeWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return WorkerFrame<Attack3B7VeeBlock>(
      c, owner, manager, handle, [](Attack3B7VeeBlock&) {},
      [&](const TaskRun& run, Attack3B7VeeBlock& b) {
        const Attack3BPoint m = AttackTask3B56UnitPoint(owner, 0, -kMuzzleRise);
        const int32_t aim = AimFrom(c, owner, m);
        if (AttackTask3B56FirstShot(b.head.schedule)) b.aim = aim;
        const int32_t base_spacing = PlayerStateSet(c) ? 16 : 106;
        const gp<ObjectRecord> shooter(Attack3BWork(owner)->object.get());
        for (int32_t widths : {2, 4}) {
          FireSubTaskFan(
              c, shooter,
              {52, m.x, m.y, b.speed.get(), b.aim.get(), 2, AddWrap(MulWrap(widths, b.width.get()), base_spacing), 0});
        }
        if (AttackTask3B56BurstSpent(b.head.schedule)) run.End();
      });
}

// ---- sweep ------------------------------------------------------------------------

// The sweep's words with the player-state byte `set` or clear.
void FillSweep(GuestContext& c, Attack3B7SweepBlock& b, gp<be<int32_t>> parameters, bool set) {
  const int32_t speed_word = static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get());
  b.head.word0 = parameters[0].get();
  FillSchedule(b.head.schedule, set ? 16 : 32, set ? 20 : 40, 0, set ? 1 : 2, set ? 4 : 2);
  b.unused_28[0] = set ? 1 : 0;
  b.unused_28[1] = set ? 1 : 0;
  b.kind = 25;
  b.speed = 0;
  b.angle_offset = parameters[2].get();
  b.unused_68[0] = SubWrap(speed_word, 4);
  b.unused_68[1] = 2;
  b.unused_68[2] = SubWrap(SubWrap(-8, speed_word / 2), speed_word);
  b.unused_68[3] = 0;
  // The drivers pass side 0 or 1; any other word takes side 0's words,
  // so the worker never reads words no starter wrote.
  const bool side1 = parameters[1].get() == 1;
  b.aim = side1 ? 244 : 268;
  b.unused_40 = 256;
  b.direction = side1 ? 1 : -1;
  b.gun_dx = side1 ? 24 * kUnit : -24 * kUnit;
  b.unused_68[4] = 4;
  constexpr uint32_t kEntryBytes = 16, kSideEntries = 3;
  const uint32_t entries = c.Address(sym::AttackTask3B7SweepEntries) + (side1 ? kEntryBytes * kSideEntries : 0);
  for (uint32_t i = 0; i < kSideEntries; ++i) b.table_entries[i] = entries + kEntryBytes * i;
}

uint32_t AttackTask3B7SweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters) {
  return StartQuietSubTask<Attack3B7SweepBlock>(
      c, owner, manager, handle, sym::AttackTask3B7SweepWorker,
      [&](Attack3B7SweepBlock& b) { FillSweep(c, b, parameters, PlayerStateSet(c)); });
}

// One burst of single shots from the side gun, 24 units aside and 36 below
// the unit: the first parameter word 2 units off the aim taken at the
// burst's first volley, against the sweep's direction, each further shot 2
// units further.
uint32_t AttackTask3B7SweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  constexpr int32_t kGunDrop = 36 * kUnit;
  return WorkerFrame<Attack3B7SweepBlock>(
      c, owner, manager, handle, [](Attack3B7SweepBlock&) {},
      [&](const TaskRun& run, Attack3B7SweepBlock& b) {
        SubTaskSchedule& s = b.head.schedule;
        if (AttackTask3B56FirstShot(s)) b.aim = AimFrom(c, owner, AttackTask3B56UnitPoint(owner, 0, 0));
        const int32_t k = SubWrap(s.steps.get(), s.steps_left.get());
        const int32_t turn = MulWrap(b.direction.get(), AddWrap(b.angle_offset.get(), MulWrap(2, k)));
        const Attack3BPoint gun = AttackTask3B56UnitPoint(owner, b.gun_dx.get(), kGunDrop);
        c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), gun.x, gun.y,
               b.speed.get(), SubWrap(b.aim.get(), turn), 1u);
        if (AttackTask3B56BurstSpent(s)) run.End();
      });
}

// ---- launcher ---------------------------------------------------------------------

uint32_t AttackTask3B7LauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>> parameters) {
  return StartQuietSubTask<Attack3B7LauncherBlock>(
      c, owner, manager, handle, sym::AttackTask3B7LauncherWorker, [&](Attack3B7LauncherBlock& b) {
        const bool set = PlayerStateSet(c);
        const int32_t delay = parameters[0].get();
        const bool side1 = parameters[1].get() != 0;
        b.head.word0 = 0;
        FillSchedule(b.head.schedule, set ? delay : MulWrap(delay, 2), set ? 128 : 256, 0, set ? 24 : 48, 1);
        b.unused_28 = 1;
        b.start_angle = side1 ? 32 : 480;
        b.object_word = set ? 36 : 18;
        b.sign = side1 ? 1 : -1;
        b.dx = side1 ? 32 * kUnit : -32 * kUnit;
        b.dy = 0;
        b.groups = parameters[2].get();
      });
}

// The aim is taken every frame. The volley: per group five objects 64
// units apart around the aim less the start angle (three, 128 apart, for
// half the groups while the player-state byte is clear); one volley, then
// the task ends.
uint32_t AttackTask3B7LauncherWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  int32_t aim = 0;
  return WorkerFrame<Attack3B7LauncherBlock>(
      c, owner, manager, handle,
      [&](Attack3B7LauncherBlock&) { aim = AimFrom(c, owner, AttackTask3B56UnitPoint(owner, 0, 0)); },
      [](Attack3B7LauncherBlock&) {},
      [&](const TaskRun& run, Attack3B7LauncherBlock& b) {
        const Attack3BPoint p = AttackTask3B56UnitPoint(owner, b.dx.get(), b.dy.get());
        const int32_t rel = SubWrap(aim, b.start_angle.get());
        const Attack3BVolleyWords words{b.head.word0.get(), b.object_word.get(), static_cast<int32_t>(owner.address()),
                                        aim};
        const int32_t groups = b.groups.get();
        if (PlayerStateSet(c)) {
          Attack3BObjectVolley(c, p.x, p.y, words, rel, {0, 64, -64, 128, -128}, [&](int32_t g, gp<be<int32_t>> w) {
            w[7] = AddWrap(32, MulWrap(4, g));
            w[9] = g;
            return g < groups;
          });
        } else {
          Attack3BObjectVolley(c, p.x, p.y, words, rel, {0, 128, -128}, [&](int32_t g, gp<be<int32_t>> w) {
            w[7] = AddWrap(32, MulWrap(2, g));
            w[9] = g;
            return g < groups / 2;
          });
        }
        if (AttackTask3B56BurstSpent(b.head.schedule)) run.End();
      });
}

}  // namespace attack3b7
}  // namespace

// One starter serves each place: the common libraries run their group-3
// starters here, and no copies of the base starters of their own. They
// write the values of a set player-state byte and leave the owner's target
// player as it is; the vee and the sweep hand their tasks to that build's
// fixed-aim pair and third sweeping fan.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7ScatterStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b7::AttackTask3B7ScatterStarter, &common_attack_starters::Group3AttackStarterB);
XRT_GUEST_ROUTINE(sym::AttackTask3B7ScatterWorker, attack3b7::AttackTask3B7ScatterWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B7SprayStarter, attack3b7::AttackTask3B7SprayStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B7SprayWorker, attack3b7::AttackTask3B7SprayWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7VeeStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b7::AttackTask3B7VeeStarter, &common_attack_starters::Group3AttackStarterC);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7VeeWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b7::AttackTask3B7VeeWorker, &CompositeUnit3AFixedAimPairWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7SweepStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b7::AttackTask3B7SweepStarter, &common_attack_starters::Group3AttackStarterD);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7SweepWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b7::AttackTask3B7SweepWorker, &CompositeUnit3ASweepFanWorkerC);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7LauncherStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b7::AttackTask3B7LauncherStarter, &StartObjectFanTask);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B7LauncherWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3b7::AttackTask3B7LauncherWorker, &ObjectFanTask);

}  // namespace orvane::module
