// The four-part unit's body guns, fired by its first attack pattern: four
// task pairs on the 30-record pool that wait, fire bursts of volleys from
// muzzles around the body's point and end after their last burst. How long
// they wait and how many volleys a burst has follow the player-state byte
// as the starter finds it; the bullets' term and spread follow the byte at
// each volley.

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group6_twin_gun_volleys.h"
#include "generated/module/composites/quad_unit.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace quad_unit_guns {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;
constexpr int32_t kClearTermDrop = 20;  // the bullets are slower while the byte is clear

gp<UnitCCoreWork> WorkOf(gp<ObjectRecord> owner) { return gp<UnitCCoreWork>(owner->work_address.get()); }

int32_t Pick(bool set, int32_t clear_value, int32_t set_value) { return set ? set_value : clear_value; }

// The head as the starters leave it: nothing pending, no burst going.
void FillHead(BodyBurstHead& h, int32_t pause, int32_t pause_reload, int32_t volley_reload, int32_t volleys) {
  h.pause = pause;
  h.pause_reload = pause_reload;
  h.volley_countdown = 0;
  h.volley_reload = volley_reload;
  h.volleys_left = 0;
  h.volleys = volleys;
}

// One frame of a body gun: between bursts the pause runs down and a burst
// begins (`begin`); in a burst the volley countdown runs down, a volley is
// fired (`volley`) and after the burst's last one `end` runs. The volley
// countdown isn't reset between bursts.
template <typename Begin, typename Volley, typename End>
uint32_t BodyBurstFrame(BodyBurstHead& h, Begin&& begin, Volley&& volley, End&& end) {
  if (h.volleys_left.get() == 0) {
    h.pause = SubWrap(h.pause.get(), 1);
    if (h.pause.get() < 0) {
      h.pause = h.pause_reload.get();
      h.volleys_left = h.volleys.get();
      begin();
    }
    return 1;
  }
  h.volley_countdown = SubWrap(h.volley_countdown.get(), 1);
  if (h.volley_countdown.get() < 0) {
    h.volley_countdown = h.volley_reload.get();
    volley();
    h.volleys_left = SubWrap(h.volleys_left.get(), 1);
    if (h.volleys_left.get() < 1) end();
  }
  return 1;
}

// The body's point, which the muzzles are placed around.
struct BodyPoint {
  int32_t x, y;
};
BodyPoint BodyOf(gp<ObjectRecord> owner) {
  const UnitCCoreWork& w = *WorkOf(owner);
  return {w.x.get(), w.y.get()};
}

void FireAimed(GuestContext& c, gp<ObjectRecord> owner, int32_t type, int32_t x, int32_t y, int32_t term,
               int32_t direction, int32_t spread, int32_t d) {
  c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(type), x, y, static_cast<uint32_t>(term),
         static_cast<uint32_t>(direction), static_cast<uint32_t>(spread), static_cast<uint32_t>(d), 0u);
}

// ---- four bullets from two muzzles -------------------------------------------

constexpr int32_t kSideMuzzleX = 68 * kPx, kMuzzleRise = 24 * kPx;

// The values of the player-state byte `set`.
uint32_t StartQuadVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool set) {
  return StartSubTask<BodyQuadVolleyRecord>(c, owner, manager, handle, sym::BodyQuadVolleyWorker,
                                            [&](gp<BodyQuadVolleyRecord> r) {
                                              FillHead(r->head, 0, Pick(set, 32, 16), Pick(set, 12, 6),
                                                       Pick(set, 14, 28));
                                              r->bullet_type = 19;
                                              r->term = 4;
                                            });
}

uint32_t StartBodyQuadVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartQuadVolley(c, owner, manager, handle, PlayerStateSet(c));
}

// The common build's starter always takes the values of the set byte.
uint32_t CrossingQuadShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartQuadVolley(c, owner, manager, handle, true);
}

uint32_t BodyQuadVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BodyQuadVolleyRecord>(run, [&](gp<BodyQuadVolleyRecord> block) {
    BodyQuadVolleyRecord& r = *block;
    return BodyBurstFrame(
        r.head, [] {},
        [&] {
          const BodyPoint b = BodyOf(owner);
          const int32_t y = SubWrap(b.y, kMuzzleRise);
          const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, b.x, y));
          const int32_t term = PlayerStateSet(c) ? r.term.get() : SubWrap(r.term.get(), kClearTermDrop);
          struct Shot {
            int32_t x, turn;
          };
          const Shot shots[] = {{SubWrap(b.x, kSideMuzzleX), -72},
                                {SubWrap(b.x, kSideMuzzleX), 40},
                                {AddWrap(b.x, kSideMuzzleX), -40},
                                {AddWrap(b.x, kSideMuzzleX), 72}};
          for (const Shot& s : shots) {
            c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(r.bullet_type.get()), s.x, y,
                   static_cast<uint32_t>(term), static_cast<uint32_t>(a + s.turn), 0u);
          }
        },
        [&] { run.End(); });
  });
}

// ---- two bullets, each muzzle's aim locked at the burst's first volley -------

// The common build's locked twin fans take the same words in an 80-byte
// block.
struct LockedTwinFanBlock {
  BodyTwinAimedBurstRecord burst;
  uint8_t unused_64[16];
};
XRT_CHECK_SIZE(LockedTwinFanBlock, 80);

BodyTwinAimedBurstRecord& TwinBurstOf(BodyTwinAimedBurstRecord& r) { return r; }
BodyTwinAimedBurstRecord& TwinBurstOf(LockedTwinFanBlock& b) { return b.burst; }

// The values of the player-state byte `set`.
template <typename Block>
uint32_t StartTwinAimedBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool set) {
  return StartSubTask<Block>(c, owner, manager, handle, sym::BodyTwinAimedBurstWorker, [&](gp<Block> block) {
    BodyTwinAimedBurstRecord& r = TwinBurstOf(*block);
    FillHead(r.head, 0, 32, Pick(set, 6, 3), Pick(set, 4, 8));
    r.bullet_type = 19;
    r.term = 10;
  });
}

uint32_t StartBodyTwinAimedBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t) {
  return StartTwinAimedBurst<BodyTwinAimedBurstRecord>(c, owner, manager, handle, PlayerStateSet(c));
}

// The common build's starter always takes the values of the set byte.
uint32_t LockedTwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartTwinAimedBurst<LockedTwinFanBlock>(c, owner, manager, handle, true);
}

uint32_t BodyTwinAimedBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BodyTwinAimedBurstRecord>(run, [&](gp<BodyTwinAimedBurstRecord> block) {
    BodyTwinAimedBurstRecord& r = *block;
    return BodyBurstFrame(
        r.head, [] {},
        [&] {
          const BodyPoint b = BodyOf(owner);
          const int32_t y = SubWrap(b.y, kMuzzleRise);
          const bool set = PlayerStateSet(c);
          const int32_t term = set ? r.term.get() : SubWrap(r.term.get(), kClearTermDrop);
          const int32_t d = Pick(set, 62, 32);
          // The aims are taken on every volley but kept only on the first.
          const bool first = r.head.volleys_left.get() == r.head.volleys.get();
          const int32_t xs[] = {SubWrap(b.x, kSideMuzzleX), AddWrap(b.x, kSideMuzzleX)};
          for (int k = 0; k < 2; ++k) {
            const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, xs[k], y));
            if (first) r.aims[k] = aim;
            FireAimed(c, owner, r.bullet_type.get(), xs[k], y, term, r.aims[k].get(), 3, d);
          }
        },
        [&] {
          r.head.volleys_left = 0;
          run.End();
        });
  });
}

// ---- two aimed bullets, every burst two volleys longer ------------------------

constexpr int32_t kPairMuzzleX = 24 * kPx, kPairMuzzleDrop = 16 * kPx;

uint32_t StartBodyGrowingPairBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   uint32_t) {
  const bool set = PlayerStateSet(c);
  return StartSubTask<BodyGrowingPairBurstRecord>(c, owner, manager, handle, sym::BodyGrowingPairBurstWorker,
                                                  [&](gp<BodyGrowingPairBurstRecord> r) {
                                                    FillHead(r->head, Pick(set, 112, 56), Pick(set, 128, 64),
                                                             Pick(set, 32, 16), Pick(set, 1, 2));
                                                    r->bursts_left = Pick(set, 1, 2);
                                                    r->bullet_type = 25;
                                                    r->term = 8;
                                                    r->volley_count = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 1);
                                                    r->spread = 4;
                                                  });
}

// The common build's starter writes the set byte's values and draws no bit.
uint32_t WideningTwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t) {
  return StartSubTask<BodyGrowingPairBurstRecord>(c, owner, manager, handle, sym::WideningTwinFanWorker,
                                                  [&](gp<BodyGrowingPairBurstRecord> r) {
                                                    FillHead(r->head, 56, 64, 16, 2);
                                                    r->bursts_left = 2;
                                                    r->bullet_type = 25;
                                                    r->term = 8;
                                                    r->spread = 4;
                                                  });
}

uint32_t BodyGrowingPairBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BodyGrowingPairBurstRecord>(run, [&](gp<BodyGrowingPairBurstRecord> block) {
    BodyGrowingPairBurstRecord& r = *block;
    return BodyBurstFrame(
        r.head, [&] { r.head.volleys = AddWrap(r.head.volleys.get(), 2); },
        [&] {
          const BodyPoint b = BodyOf(owner);
          const bool set = PlayerStateSet(c);
          const int32_t term = set ? r.term.get() : SubWrap(r.term.get(), kClearTermDrop);
          const int32_t d = Pick(set, 34, 4);
          const int32_t y = AddWrap(b.y, kPairMuzzleDrop);
          for (const int32_t x : {SubWrap(b.x, kPairMuzzleX), AddWrap(b.x, kPairMuzzleX)}) {
            const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
            FireAimed(c, owner, r.bullet_type.get(), x, y, term, aim, r.spread.get(), d);
          }
          r.volley_count = AddWrap(r.volley_count.get(), 1);
        },
        [&] {
          r.head.volleys_left = 0;
          r.spread = AddWrap(r.spread.get(), 2);
          r.bursts_left = SubWrap(r.bursts_left.get(), 1);
          if (r.bursts_left.get() < 1) run.End();
        });
  });
}

// ---- one bullet turning toward the aim, four bursts ---------------------------

constexpr int32_t kStreamMuzzleRise = 50 * kPx;
constexpr uint32_t kStreamTurn = 4;

uint32_t StartBodyTurningStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t) {
  const bool set = PlayerStateSet(c);
  return StartSubTask<BodyTurningStreamRecord>(c, owner, manager, handle, sym::BodyTurningStreamWorker,
                                               [&](gp<BodyTurningStreamRecord> r) {
                                                 FillHead(r->head, 16, 32, 5, Pick(set, 1, 2));
                                                 r->bursts_left = 4;
                                                 r->bullet_type = 19;
                                                 r->term = 12;
                                                 r->spread = 0;
                                               });
}

uint32_t BodyTurningStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BodyTurningStreamRecord>(run, [&](gp<BodyTurningStreamRecord> block) {
    BodyTurningStreamRecord& r = *block;
    return BodyBurstFrame(
        r.head, [&] { r.shots = 0; },
        [&] {
          const BodyPoint b = BodyOf(owner);
          const int32_t y = SubWrap(b.y, kStreamMuzzleRise);
          const uint32_t aim = SubTaskAim(c, owner, b.x, y);
          if (r.shots.get() == 0) r.direction = static_cast<int32_t>(aim);
          r.direction = TurnSubTaskAngle(c, aim, r.direction.get(), kStreamTurn);
          const bool set = PlayerStateSet(c);
          const int32_t term = set ? r.term.get() : SubWrap(r.term.get(), kClearTermDrop);
          FireAimed(c, owner, r.bullet_type.get(), b.x, y, term, r.direction.get(), AddWrap(r.spread.get(), 1),
                    Pick(set, 70, 40));
          r.shots = AddWrap(r.shots.get(), 1);
          r.term = AddWrap(r.term.get(), 1);
        },
        [&] {
          r.head.volleys_left = 0;
          r.head.volleys = AddWrap(r.head.volleys.get(), 1);
          r.bursts_left = SubWrap(r.bursts_left.get(), 1);
          // The last two bursts spread wider. The spread is raised before
          // the task may end, so that nothing is written to its block after
          // it has been given back.
          if (r.bursts_left.get() < 3) r.spread = AddWrap(r.spread.get(), PlayerStateSet(c) ? 2 : 1);
          if (r.bursts_left.get() < 1) run.End();
        });
  });
}

}  // namespace quad_unit_guns
}  // namespace

// The common build's crossing quad shot takes the place of the quad volley.
ORVANE_ROUTINE_VERSIONS(sym::BodyQuadVolleyWorker, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::BodyQuadVolleyWorker, &CrossingQuadShotWorker, &CrossingQuadShotWorker);
// ... the locked twin fan the place of the twin aimed burst, and the
// widening twin fan that of the growing pair burst.
ORVANE_ROUTINE_VERSIONS(sym::BodyTwinAimedBurstWorker, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::BodyTwinAimedBurstWorker, &LockedTwinFanWorker, &LockedTwinFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::BodyGrowingPairBurstWorker, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::BodyGrowingPairBurstWorker, &WideningTwinFanWorker, &WideningTwinFanWorker);
XRT_GUEST_ROUTINE(sym::BodyTurningStreamWorker, quad_unit_guns::BodyTurningStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartBodyQuadVolley, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::StartBodyQuadVolley, &quad_unit_guns::CrossingQuadShotStarter,
                        &quad_unit_guns::CrossingQuadShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::StartBodyTwinAimedBurst, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::StartBodyTwinAimedBurst, &quad_unit_guns::LockedTwinFanStarter,
                        &quad_unit_guns::LockedTwinFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::StartBodyGrowingPairBurst, &BuildDescriptor::group6_sub_tasks,
                        &quad_unit_guns::StartBodyGrowingPairBurst, &quad_unit_guns::WideningTwinFanStarter,
                        &quad_unit_guns::WideningTwinFanStarter);
XRT_GUEST_ROUTINE(sym::StartBodyTurningStream, quad_unit_guns::StartBodyTurningStream);

}  // namespace orvane::module
