// G2C's twin-muzzle shots: one burst each from muzzles beside the attack
// origin, then the task ends. The pincer stream fires a fan from each of two
// muzzles below the origin, the two opening wide of the aim and closing on
// it shot by shot. The twin scatter shot fires single bullets from two
// muzzles above the origin, each scattered about the aim by its own draw.
// The flank stack shot fires a layered fan from the near muzzle on one flank
// and then a wide fan from the far one, aiming at the other player next.
// The aims of the pincer and the scatter shot are taken once, at their
// burst's first shot.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit_2b_flank_pairs.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_twin_muzzles {

// Both pairs' muzzles stand this far to each side of the origin.
constexpr int32_t kTwinMuzzleSide = 0x2D0000;

// ---- pincer stream ----------------------------------------------------------------

constexpr int32_t kPincerDrop = 0x290000;

// The common build's starters (the closing pair's and the flank shot's)
// store the values of a set byte whatever the byte holds; they used to read
// it in every library.
template <bool Common>
uint32_t G2CPincerStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CPincerStreamBlock>(c, owner, manager, handle, sym::G2CPincerStream,
                                                 [&](G2CPincerStreamBlock& b) {
                                                   G2CSchedule& n = b.counters;
                                                   const bool players = Common || PlayerStateSet(c);
                                                   StartG2CSchedule(n, {.wait = parameters[0].get(),
                                                                        .pause = players ? 16 : 32,
                                                                        .step_countdown = 0,
                                                                        .step_interval = players ? 2 : 3,
                                                                        .steps = players ? 12 : 10});
                                                   b.unused_28[0] = 1;
                                                   b.unused_28[1] = 2;
                                                   b.aim = 256;
                                                   b.kind = 19;
                                                   b.speed = players ? -24 : -30;
                                                   b.cleared_56 = 0;
                                                   b.unused_68 = 0;
                                                 });
}

uint32_t G2CPincerStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CPincerStreamBlock>(run, [&](gp<G2CPincerStreamBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          b->half_spread = PlayerStateSet(c) ? 160 : 112;
        },
        [&] {
          const bool players = PlayerStateSet(c);
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t y = AddWrap(o.y, kPincerDrop);
          // Aimed from between the two muzzles.
          if (FirstOfG2CSeries(n)) b->aim = static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
          const int32_t ways = players ? 9 : 5, spacing = players ? 16 : 32;
          FireSubTaskFan(c, owner,
                         {b->kind, AddWrap(o.x, kTwinMuzzleSide), y, b->speed,
                          SubWrap(b->aim.get(), b->half_spread.get()), ways, spacing, 0});
          FireSubTaskFan(c, owner,
                         {b->kind, SubWrap(o.x, kTwinMuzzleSide), y, b->speed,
                          AddWrap(b->aim.get(), b->half_spread.get()), ways, spacing, 0});
          b->half_spread = SubWrap(b->half_spread.get(), players ? 14 : 5);
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    b->cleared_56 = 0;
    return run.End();
  });
}

// ---- twin scatter shot ------------------------------------------------------------

constexpr int32_t kScatterRise = 0x170000;
constexpr uint32_t kScatterDraw = 16;  // the scatter is the draw less 8

uint32_t G2CTwinScatterShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CTwinScatterShotBlock>(
      c, owner, manager, handle, sym::G2CTwinScatterShot, [&](G2CTwinScatterShotBlock& b) {
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 16, .step_countdown = 16, .step_interval = 24, .steps = 4});
        b.unused_28[0] = 1;
        b.unused_28[1] = 1;
        b.aim = 256;
        b.kind = 78;
        b.speed = 0;
        b.cleared_56 = 0;
        b.unused_68 = 0;
        b.kept_0 = parameters[0].get();
        const int32_t sign = parameters[1].get() != 0 ? 1 : -1;
        b.sign_60[0] = sign;
        b.sign_60[1] = sign;
      });
}

uint32_t G2CTwinScatterShot(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CTwinScatterShotBlock>(run, [&](gp<G2CTwinScatterShotBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t y = SubWrap(o.y, kScatterRise);
          if (FirstOfG2CSeries(n)) b->aim = static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
          // The right-hand muzzle first, each bullet with a draw of its own.
          for (int32_t x : {AddWrap(o.x, kTwinMuzzleSide), SubWrap(o.x, kTwinMuzzleSide)}) {
            const int32_t scatter = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kScatterDraw)) - 8;
            c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b->kind.get()), x, y,
                   static_cast<uint32_t>(b->speed.get()), static_cast<uint32_t>(AddWrap(b->aim.get(), scatter)), 0u);
          }
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    b->cleared_56 = 0;
    return run.End();
  });
}

// ---- flank stack shot -------------------------------------------------------------

constexpr int32_t kFlankRise = 0x500000;
constexpr int32_t kFlankNear = 0x180000, kFlankFar = 0x300000;
constexpr int32_t kFlankWideKind = 59;

template <bool Common>
uint32_t G2CFlankStackShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CFlankStackShotBlock>(
      c, owner, manager, handle, sym::G2CFlankStackShot, [&](G2CFlankStackShotBlock& b) {
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 32, .step_countdown = 4, .step_interval = 8, .steps = 1});
        b.unused_28[0] = 0;
        b.unused_28[1] = 3;
        b.unused_28[2] = 256;
        b.kind = 40;
        b.speed = Common || PlayerStateSet(c) ? -16 : -31;
        b.speed_offset = parameters[2].get();
        b.kept_0 = parameters[0].get();
        b.side = parameters[1].get() != 0 ? 1 : -1;
      });
}

uint32_t G2CFlankStackShot(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CFlankStackShotBlock>(run, [&](gp<G2CFlankStackShotBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const G2COrigin o = G2CAttackOrigin(owner);
    const int32_t y = SubWrap(o.y, kFlankRise);
    const int32_t speed = AddWrap(b->speed.get(), b->speed_offset.get());
    bool shot = false;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          shot = true;
          const bool players = PlayerStateSet(c);
          const int32_t x = AddWrap(o.x, MulWrap(b->side.get(), kFlankNear));
          const uint32_t aim = SubTaskAim(c, owner, x, y);
          // The speed offset also sets the layers: 2 more than a half of it
          // (a quarter while the byte is set).
          const int32_t layers = AddWrap(b->speed_offset.get() / (players ? 4 : 2), 2);
          c.Call(sym::FireEnemyBulletVariant6, owner.address(), static_cast<uint32_t>(b->kind.get()), x, y,
                 static_cast<uint32_t>(speed), aim, players ? 15u : 7u, players ? 14u : 40u,
                 static_cast<uint32_t>(layers), static_cast<uint32_t>(-2), 0u);
        });
    if (burst_done) {
      const int32_t x = AddWrap(o.x, MulWrap(b->side.get(), kFlankFar));
      const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      const bool players = PlayerStateSet(c);
      FireSubTaskFan(c, owner, {kFlankWideKind, x, y, SubWrap(speed, 4), aim, players ? 31 : 11, players ? 10 : 48, 1});
      n.steps_left = 0;
      run.End();
    }
    // Every shot turns the owner to its other target player.
    if (shot) ToggleTargetPlayer(owner);
    return 1;
  });
}

}  // namespace g2c_twin_muzzles
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::G2CPincerStreamStarter, &BuildDescriptor::g2b_starters,
                        &g2c_twin_muzzles::G2CPincerStreamStarter<false>, &g2c_twin_muzzles::G2CPincerStreamStarter<true>,
                        &g2c_twin_muzzles::G2CPincerStreamStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CPincerStream, &BuildDescriptor::g2b_starters, &g2c_twin_muzzles::G2CPincerStream,
                        &unit_2b_flank_pairs::ClosingPairTask, &unit_2b_flank_pairs::ClosingPairTask);
XRT_GUEST_ROUTINE(sym::G2CTwinScatterShotStarter, g2c_twin_muzzles::G2CTwinScatterShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CTwinScatterShot, &BuildDescriptor::g2b_starters, &g2c_twin_muzzles::G2CTwinScatterShot,
                        &unit_2b_flank_pairs::ScatterPairTask, &unit_2b_flank_pairs::ScatterPairTask);
ORVANE_ROUTINE_VERSIONS(sym::G2CFlankStackShotStarter, &BuildDescriptor::g2b_starters,
                        &g2c_twin_muzzles::G2CFlankStackShotStarter<false>,
                        &g2c_twin_muzzles::G2CFlankStackShotStarter<true>,
                        &g2c_twin_muzzles::G2CFlankStackShotStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CFlankStackShot, &BuildDescriptor::g2b_starters, &g2c_twin_muzzles::G2CFlankStackShot,
                        &unit_2b_flank_pairs::FlankShotTask, &unit_2b_flank_pairs::FlankShotTask);

}  // namespace orvane::module
