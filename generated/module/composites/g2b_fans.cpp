// Composite enemy G2B's sweeping fan and spawn stream, which run until they
// are stopped, and the split fans and side launches that its other pairs
// share. Neither pair thins its step interval with the player-state byte:
// their starters pick the interval.
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_fans {

constexpr int32_t kLowestFiringY = 0xA00000;  // with the byte clear nothing starts above it
constexpr uint32_t kSideLaunchType = 141;
constexpr uint32_t kSideLaunchTableEntries = 4;

// The sweeping fan's parameter word +0: clear, the fan starts on the other
// side and sweeps back.
constexpr uint32_t kSideWord = 0;

uint32_t G2BSweepFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<G2BSweepFanBlock>(c, owner, manager, handle, sym::G2BSweepFan, [&](gp<G2BSweepFanBlock> b) {
    const bool players = PlayerStateSet(c);
    const bool side = p[kSideWord].get() != 0;
    G2BSplitFanBlock& f = b->fan;
    FillSubTaskCounters(f.counters, 128, players ? 3 : 4, 1);
    const int32_t sweep = players ? 6 : 4;
    f.drift = side ? sweep : -sweep;
    f.half_gap = players ? 32 : 64;
    f.centre = side ? (players ? 224 : 240) : (players ? 288 : 272);
    f.kind = 46;
    f.speed = players ? 0 : -5;
    f.start_speed = players ? 0 : -5;
    b->volley_count = 0;
  });
}

// A split fan a volley, and an extra shot: a layered fan every volley with
// the byte set, a plain one every second volley with it clear.
uint32_t G2BSweepFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSweepFanBlock>(run, [&](gp<G2BSweepFanBlock> b) -> uint32_t {
    G2BSplitFanBlock& f = b->fan;
    return G2BWorkerFrame(
        c, f.counters, 0, [&] { f.speed = f.start_speed.get(); },
        [&] {
          const G2BPoint body = G2BBodyPoint(owner);
          const G2BPoint at{body.x, SubWrap(body.y, kG2BMuzzleRise)};
          const bool players = PlayerStateSet(c);
          FireG2BSplitFan(c, owner, {f.kind, at, f.speed, f.centre, f.half_gap, players ? 14 : 10, players ? 14 : 20});
          const int32_t r = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
          const int32_t d = AddWrap(f.centre.get(), 2 * (r - 4));
          if (players) {
            c.Call(sym::FireEnemyBulletVariant6, owner.address(), 15u, at.x, at.y, static_cast<uint32_t>(-2),
                   static_cast<uint32_t>(d), 9u, 24u, 2u, static_cast<uint32_t>(-2), 1u);
          } else {
            b->volley_count = AddWrap(b->volley_count.get(), 1);
            if ((b->volley_count.get() & 1) != 0) FireSubTaskFan(c, owner, {15, at.x, at.y, -29, d, 5, 48, 1});
          }
          f.centre = AddWrap(f.centre.get(), f.drift.get());
          f.half_gap = SubWrap(f.half_gap.get(), 1);
          return EndG2BIfStopped(run);
        });
  });
}

uint32_t G2BSpawnStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  return StartSubTask<G2BSideLaunchBlock>(c, owner, manager, handle, sym::G2BSpawnStream,
                                          [&](gp<G2BSideLaunchBlock> b) {
                                            FillSubTaskCounters(b->counters, 96, PlayerStateSet(c) ? 1 : 4, 4);
                                            b->right_index() = 0;
                                            b->left_index = 0;
                                            b->side_counter = static_cast<int32_t>(SubTaskRandomBit(c));
                                            b->wobble_phase = 0;
                                            b->heading = 256;
                                          });
}

// Once its wait is over it never counts its steps down: it spawns on every
// step for as long as its task lives.
uint32_t G2BSpawnStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSideLaunchBlock>(run, [&](gp<G2BSideLaunchBlock> b) -> uint32_t {
    b->wobble_phase = AddWrap(b->wobble_phase.get(), 1);
    G2BWorkerFrame(
        c, b->counters, 0, [] {},
        [&] {
          const int32_t wobble = MulWrap(28, Sine(c, static_cast<uint32_t>(b->wobble_phase.get()))) / 2048;
          const bool players = PlayerStateSet(c);
          LaunchG2BSide(c, owner, *b, {sym::G2BSpawnOffsets, players ? sym::G2BSpawnTurns : sym::G2BSpawnTurnsThinned},
                        wobble, players ? 32 : 20);
          return 1u;
        });
    return 1;
  });
}

}  // namespace g2b_fans
}  // namespace

void FireG2BSplitFan(GuestContext& c, gp<ObjectRecord> owner, const G2BSplitFan& fan) {
  const bool blocked = Word(c, sym::NoFireTimer).get() != 0;
  auto fire = [&](int32_t heading) {
    if (blocked) return;
    if (!PlayerStateSet(c) && fan.at.y < g2b_fans::kLowestFiringY) return;
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(fan.kind) & 0xFF, fan.at.x,
                                            fan.at.y, static_cast<int32_t>(static_cast<int16_t>(fan.speed)),
                                            static_cast<uint32_t>(heading) & 0xFFFF);
    if (entry == 0) return;
    // The template lives in a zeroed frame: only its owner word is the
    // fan's own, and no stale stack bytes reach the bullet.
    WithParameterBlock(
        c, sizeof(BulletTemplate), [&](gp<be<int32_t>> t) { t[0] = static_cast<int32_t>(owner.address()); },
        [&](gp<be<int32_t>> t) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, t.address()); });
  };
  const int32_t first = SubWrap(fan.centre, fan.half_gap);
  const int32_t second = AddWrap(fan.centre, fan.half_gap);
  for (int32_t k = 0; k < fan.pairs; ++k) {
    const int32_t spread = MulWrap(fan.step, k);
    fire(SubWrap(first, spread));
    fire(AddWrap(second, spread));
  }
}

void LaunchG2BSide(GuestContext& c, gp<ObjectRecord> owner, G2BSideLaunchBlock& b, const G2BLaunchTables& tables,
                   int32_t wobble, int32_t speed) {
  const G2BPoint body = G2BBodyPoint(owner);
  const uint32_t aim = SubTaskAim(c, owner, body.x, SubWrap(body.y, kG2BMuzzleRise));
  b.heading = TurnSubTaskAngle(c, aim, b.heading, 4) & 0xFFFF;
  const int32_t heading = AddWrap(b.heading.get(), wobble);

  const bool right = (b.side_counter.get() & 1) != 0;
  be<int32_t>& index = right ? b.right_index() : b.left_index;
  const uint32_t k = static_cast<uint32_t>(index.get()) & (g2b_fans::kSideLaunchTableEntries - 1);
  const gp<int8_t> offset(c.Address(tables.offsets) + 2 * k);
  const int32_t dx = MulWrap(offset[0], 0x10000), dy = MulWrap(offset[1], 0x10000);
  const int32_t turn = static_cast<int32_t>(Word(c, tables.turns, k).get());
  const int32_t spread = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u)) + 8;
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> init) {
        init[3] = static_cast<int32_t>(owner.address());
        init[4] = speed;
        init[5] = right ? SubWrap(heading, turn) : AddWrap(heading, turn);
        init[6] = right ? spread : -spread;
      },
      [&](gp<be<int32_t>> init) {
        return c.Call<uint32_t>(sym::StartListedObject, g2b_fans::kSideLaunchType,
                                right ? AddWrap(body.x, dx) : SubWrap(body.x, dx), AddWrap(body.y, dy), init.address());
      });
  index = static_cast<int32_t>((k + 1) & (g2b_fans::kSideLaunchTableEntries - 1));
  b.side_counter = AddWrap(b.side_counter.get(), 1);
}

XRT_GUEST_ROUTINE(sym::G2BSweepFanStarter, g2b_fans::G2BSweepFanStarter);
XRT_GUEST_ROUTINE(sym::G2BSweepFan, g2b_fans::G2BSweepFan);
XRT_GUEST_ROUTINE(sym::G2BSpawnStreamStarter, g2b_fans::G2BSpawnStreamStarter);
XRT_GUEST_ROUTINE(sym::G2BSpawnStream, g2b_fans::G2BSpawnStream);

}  // namespace orvane::module
