// Attack task family 3B2: attacks from the muzzles of the unit's two parts,
// part 0 for parameter word 1 = 0 and part 1 otherwise: a sweeping fan the
// part turns after, aimed shots that turn 4 units a shot, an aimed spray
// of patterns, pairs and checked shots, turning triples
// from a rotated muzzle, a chain of sub-tasks, and drops along a row with
// a ring of shots each.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b2 {

constexpr int32_t kUp = 256;
constexpr int32_t kMask = static_cast<int32_t>(kAngleMask);

// The side's part, its direction and the starter's common words.
template <typename Block>
void FillPartAttack(Block& b, gp<be<int32_t>> p, int32_t interval, int32_t shots, int32_t bursts) {
  const Attack3BSideChoice s = Attack3BSideOf(p);
  Attack3BFillTimers(b.timers, 0, 56, 4, interval, shots, bursts);
  b.cleared = 0;
  b.direction = s.direction;
  b.muzzle_dx = 0;
}
int32_t PartOf(gp<be<int32_t>> p) { return Attack3BSideOf(p).side; }

// ---- fan --------------------------------------------------------------------------

void FillFan(Attack3B2Block& b, gp<be<int32_t>> p, bool set) {
  b.word0 = p[0].get();
  FillPartAttack(b, p, 0, set ? 32 : 16, 1);
  b.sweep = (4 - b.direction.get()) * 64;
  b.kind = 19;
  b.speed = set ? -38 : -41;
  b.ways = 1;
  b.spacing = 24;
  b.word72 = set ? 2 : 1;    // speed steps
  b.word76 = set ? 10 : 31;  // sweep step
  b.word80 = PartOf(p);
}

uint32_t AttackTask3B2FanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B2Block>(c, owner, manager, handle, sym::AttackTask3B2FanWorker,
                                           [&](Attack3B2Block& b) { FillFan(b, p, PlayerStateSet(c)); });
}

// The common build's copy stores the set byte's words whatever the byte
// holds, flips the owner's target player as every starter of that build's
// unit does, and installs that build's part spiral worker.
uint32_t CommonAttackTask3B2FanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>> p) {
  return StartSubTask<Attack3B2Block>(c, owner, manager, handle, sym::AttackTask3B2FanWorker,
                                      [&](gp<Attack3B2Block> b) { FillFan(*b, p, true); });
}

// The fan sweeps by its step a shot, each shot with one more speed step;
// the part turns after the sweep every frame and stops turning as the task
// ends.
uint32_t AttackTask3B2FanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B2Block>(run, [&](gp<Attack3B2Block> b) {
    Attack3BSideRecord& part = *Attack3BSide(owner, b->word80.get());
    if (Attack3BTimerFrame(b->timers) == Attack3BFrame::kShot) {
      const int32_t sweep = b->sweep.get();
      const Attack3BPoint m = Attack3BMuzzle(c, part, b->muzzle_dx.get(), sweep);
      const bool set = PlayerStateSet(c);
      c.Call(sym::FireEnemyBulletVariant5, owner.address(), b->kind.get(), m.x, m.y, b->speed.get(), sweep,
             set ? b->word72.get() : 3, set ? 5u : 3u, 0u);
      b->word72 = AddWrap(b->word72.get(), 1);
      b->speed = AddWrap(b->speed.get(), 1);
      b->sweep = AddWrap(sweep, MulWrap(b->direction.get(), b->word76.get())) & kMask;
      const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
      if (shot != Attack3BShot::kGoesOn) b->sweep = (4 - b->direction.get()) * 64;
      if (shot == Attack3BShot::kLast) {
        part.busy = 0;
        run.End();
        return 1u;
      }
    }
    part.angle = Attack3BTurnTurret(part.angle.get(), b->sweep.get() & kMask);
    part.busy = 1;
    return 1u;
  });
}

// ---- aim --------------------------------------------------------------------------

// The aim keeps its words in the 80-byte block of the turret attacks; its
// part is the block's last word.
uint32_t AttackTask3B2AimStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3BTurretBlock>(c, owner, manager, handle, sym::AttackTask3B2AimWorker,
                                                [&](Attack3BTurretBlock& b) {
                                                  const bool set = PlayerStateSet(c);
                                                  FillPartAttack(b, p, set ? 20 : 30, set ? 13 : 9, 1);
                                                  b.aim = kUp;
                                                  b.kind = 76;
                                                  b.speed = set ? -16 : -24;
                                                  b.ways = set ? 9 : 7;
                                                  b.spacing = set ? 24 : 40;
                                                  b.angle_step = 4;  // written, never read
                                                  b.side = PartOf(p);
                                                });
}

// Each shot a fan and a stepped fan of kind 37 along the aim, turned 4
// units a shot toward the target; the fan narrows on odd shots left (every
// fourth with the byte clear).
uint32_t AttackTask3B2AimWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3BTurretBlock>(run, [&](gp<Attack3BTurretBlock> b) {
    Attack3BSideRecord& part = *Attack3BSide(owner, b->side.get());
    const int32_t x = AddWrap(part.x.get(), b->muzzle_dx.get()), y = part.y.get();
    const Attack3BFrame frame =
        Attack3BTimerFrame(b->timers, [&] { b->aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y)); });
    if (frame != Attack3BFrame::kShot) return 1u;
    const int32_t a = TurnSubTaskAngle(c, SubTaskAim(c, owner, x, y), b->aim.get(), 4);
    b->aim = a;
    const bool set = PlayerStateSet(c);
    FireSubTaskFan(c, owner, {b->kind.get(), x, y, b->speed.get(), a, b->ways.get(), b->spacing.get(), 0});
    c.Call(sym::FireEnemyBulletVariant6, owner.address(), 37u, x, y, static_cast<uint32_t>(set ? -16 : -24), a,
           b->ways.get(), b->spacing.get(), 3u, set ? 2u : 1u, static_cast<uint32_t>(-1));
    const int32_t left = b->timers.shots_left.get();
    if (set ? (left & 1) != 0 : left % 4 == 0) b->spacing = SubWrap(b->spacing.get(), 1);
    part.flash = 16;
    part.display_angle = SubWrap(a, kUp) & kMask;
    const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
    if (shot != Attack3BShot::kGoesOn) b->aim = kUp;
    if (shot == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- spray ------------------------------------------------------------------------

void FillSpray(Attack3B3CrossBlock& b, gp<be<int32_t>> p, bool set) {
  const Attack3BSideChoice s = Attack3BSideOf(p);
  Attack3BFillTimers(b.timers, 0, 56, 4, 3, set ? 14 : 10, 1);
  b.aim = kUp;
  b.group_spacing = 16;
  b.single_kind = 19;
  b.group_kind = 54;
  b.single_speed = set ? -12 : -18;
  b.group_speed = set ? -8 : -16;
  b.word64 = 0;
  b.direction = s.direction;
  b.muzzle_dx = 0;
  b.side = s.side;
}

uint32_t AttackTask3B2SprayStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B3CrossBlock>(c, owner, manager, handle, sym::AttackTask3B2SprayWorker,
                                                [&](Attack3B3CrossBlock& b) { FillSpray(b, p, PlayerStateSet(c)); });
}

// The common build's copy stores the set byte's words whatever the byte
// holds, flips the owner's target player as every starter of that build's
// unit does, and installs that build's part spread worker.
uint32_t CommonAttackTask3B2SprayStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> p) {
  return StartSubTask<Attack3B3CrossBlock>(c, owner, manager, handle, sym::AttackTask3B2SprayWorker,
                                           [&](gp<Attack3B3CrossBlock> b) { FillSpray(*b, p, true); });
}

// A group pattern along the burst's first aim, then three pairs and three
// checked shots along the turning aim and 72 units (48 with the byte set)
// either side of it, each shot faster.
void FireSpray(GuestContext& c, gp<ObjectRecord> owner, Attack3B3CrossBlock& b, Attack3BPoint m, int32_t a) {
  const bool set = PlayerStateSet(c);
  const int32_t turn = set ? 48 : 72, faster = set ? 4 : 2;
  c.Call(sym::FireEnemyBulletAlt, owner.address(), b.group_kind.get(), m.x, m.y, b.group_speed.get(), b.first_aim.get(),
         set ? 2u : 1u, b.group_spacing.get(), 4u, turn, 1u);
  for (const int32_t angle : {a, AddWrap(a, turn), SubWrap(a, turn)}) {
    FireSubTaskFan(c, owner, {b.single_kind.get(), m.x, m.y, b.single_speed.get(), angle, 2, set ? 10 : 6, -1});
    c.Call(sym::FireEnemyBulletChecked, owner.address(), b.single_kind.get(), m.x, m.y,
           AddWrap(b.single_speed.get(), faster), angle, 0u);
  }
  b.single_speed = AddWrap(b.single_speed.get(), faster);
  b.group_speed = SubWrap(b.group_speed.get(), set ? 2 : 1);
}

uint32_t AttackTask3B2SprayWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return Attack3BCrossFrame(SubTaskRun(c, owner, manager, handle), owner, FireSpray);
}

// ---- triple -----------------------------------------------------------------------

void FillTriple(Attack3B2Block& b, gp<be<int32_t>> p, bool set) {
  b.word0 = p[0].get();
  FillPartAttack(b, p, 2, p[2].get(), 0);
  b.sweep = kUp;
  b.kind = 58;
  b.speed = set ? -44 : -38;
  b.ways = 3;
  b.spacing = 8;
  b.word72 = 0;  // ways added
  b.word76 = 0;  // sweep step
  b.word80 = PartOf(p);
}

uint32_t AttackTask3B2TripleStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B2Block>(c, owner, manager, handle, sym::AttackTask3B2TripleWorker,
                                           [&](Attack3B2Block& b) { FillTriple(b, p, PlayerStateSet(c)); });
}

// The common build's copy stores the set byte's words whatever the byte
// holds, but always mounts the orbit on the unit's first part (the side
// word still picks the swing's sign); it flips the owner's target player as
// every starter of that build's unit does, and installs that build's part
// orbit worker.
uint32_t CommonAttackTask3B2TripleStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> p) {
  return StartSubTask<Attack3B2Block>(c, owner, manager, handle, sym::AttackTask3B2TripleWorker,
                                      [&](gp<Attack3B2Block> b) {
                                        FillTriple(*b, p, true);
                                        b->word80 = 0;
                                      });
}

// Three fans along the aim from the part's rotated muzzle, the first the
// widest and fastest; every shot widens them.
uint32_t AttackTask3B2TripleWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B2Block>(run, [&](gp<Attack3B2Block> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    Attack3BSideRecord& part = *Attack3BSide(owner, b->word80.get());
    const Attack3BPoint base = Attack3BMuzzle(c, part, b->muzzle_dx.get(), 0, false);
    const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, base.x, base.y));
    const Attack3BPoint m = Attack3BMuzzle(c, part, b->muzzle_dx.get(), a);
    const bool set = PlayerStateSet(c);
    const int32_t spacing = set ? 12 : 40, added = b->word72.get(), speed = b->speed.get();
    struct Fan {
      int32_t ways, speed;
    };
    const Fan fans[3] = {set ? Fan{16, 8} : Fan{7, 2}, set ? Fan{13, 4} : Fan{6, 1}, set ? Fan{10, 0} : Fan{5, 0}};
    for (const Fan& f : fans) {
      FireSubTaskFan(c, owner,
                     {b->kind.get(), m.x, m.y, AddWrap(speed, f.speed), a, AddWrap(added, f.ways), spacing, 1});
    }
    part.flash = 48;
    part.display_angle = SubWrap(a, kUp) & kMask;
    b->sweep = AddWrap(b->sweep.get(), MulWrap(b->direction.get(), b->word76.get())) & kMask;
    b->word72 = AddWrap(added, set ? 3 : 1);
    const Attack3BShot shot = Attack3BCountShot(b->timers, b->cleared);
    if (shot != Attack3BShot::kGoesOn) b->sweep = kUp;
    if (shot == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

// ---- chain ------------------------------------------------------------------------

uint32_t AttackTask3B2ChainStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B3SubTaskBlock>(
      c, owner, manager, handle, sym::AttackTask3B2ChainWorker, [&](Attack3B3SubTaskBlock& b) {
        const Attack3BSideChoice s = Attack3BSideOf(p);
        const bool set = PlayerStateSet(c);
        b.word0 = p[0].get();
        Attack3BFillTimers(b.timers, s.side == 0 ? 0 : 2, set ? 40 : 56, 4, set ? 32 : 48, set ? 4 : 2, 2);
        b.aim = kUp;
        b.speed_word = AddWrap(static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()), 4);
        b.word44 = 0;
        b.direction = s.direction;
        b.word52 = 0;
        b.running = 0;
      });
}

// A burst over makes the shots 9 frames apart (33 with the byte clear) and
// the next burst longer by 5 (2).
uint32_t AttackTask3B2ChainWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  const bool set = PlayerStateSet(c);
  return Attack3BChainFrame(SubTaskRun(c, owner, manager, handle), owner, {0, set ? 8 : 32, set ? 5 : 2});
}

// ---- drop -------------------------------------------------------------------------

constexpr uint32_t kDroppedType = 182;
constexpr int32_t kDropRingKind = 18;
constexpr int32_t kDropRowStep = 24;

uint32_t AttackTask3B2DropStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartQuietSubTask<Attack3B2DropBlock>(c, owner, manager, handle, sym::AttackTask3B2DropWorker,
                                               [&](Attack3B2DropBlock& b) {
                                                 const bool set = PlayerStateSet(c);
                                                 const bool right = p[1].get() != 0;
                                                 Attack3BFillTimers(b.timers, 0, 56, 4, 16, set ? 4 : 3, 1);
                                                 b.word32 = 48;
                                                 b.word36 = 5;
                                                 b.speed = set ? -32 : -36;
                                                 b.cleared = p[2].get();
                                                 b.step = right ? 1 : -1;
                                                 b.drift = right ? -0x20000 : 0x20000;
                                                 b.part = PartOf(p);
                                                 b.word60 = 1;
                                                 b.word64 = 24;
                                                 b.word68 = 32;
                                                 // The worker steps the row word from drop to
                                                 // drop; the game's starter leaves it as the
                                                 // block held it, so the first drop would fall
                                                 // at a stale offset. The row starts at 0.
                                                 b.row = 0;
                                                 b.fall = set ? 960 : 840;
                                                 b.heading = 256;
                                                 b.word96 = 1;
                                                 b.word100 = -1;
                                               });
}

// Each shot drops an object at the muzzle of its part, shifted along the
// row, and fires a full ring aimed from there; the row moves on by 24
// pixels a drop; the task ends after its last burst.
uint32_t AttackTask3B2DropWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Attack3B2DropBlock>(run, [&](gp<Attack3B2DropBlock> b) {
    if (Attack3BTimerFrame(b->timers) != Attack3BFrame::kShot) return 1u;
    const Attack3BSideRecord& part = *Attack3BSide(owner, b->part.get());
    b->shot_x = AddWrap(part.x.get(), MulWrap(b->row.get(), 0x10000));
    b->shot_y = part.y.get();
    const int32_t x = b->shot_x.get(), y = b->shot_y.get();
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> w) {
          w[3] = static_cast<int32_t>(owner.address());
          w[4] = b->drift.get();
          w[5] = b->fall.get();
          w[6] = b->heading.get();
        },
        [&](gp<be<int32_t>> w) { return c.Call<uint32_t>(sym::StartListedObject, kDroppedType, x, y, w.address()); });
    const bool set = PlayerStateSet(c);
    const uint32_t angle = SubTaskAim(c, owner, x, y);
    FireSubTaskFan(c, owner,
                   {kDropRingKind, x, y, b->speed.get(), static_cast<int32_t>(angle), set ? 64 : 16, set ? 8 : 32, 0});
    b->row = AddWrap(b->row.get(), MulWrap(kDropRowStep, b->step.get()));
    if (Attack3BCountShot(b->timers, b->cleared) == Attack3BShot::kLast) run.End();
    return 1u;
  });
}

}  // namespace attack3b2
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2FanStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3b2::AttackTask3B2FanStarter, &attack3b2::CommonAttackTask3B2FanStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2FanWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3b2::AttackTask3B2FanWorker, &PartSpiralTask);
XRT_GUEST_ROUTINE(sym::AttackTask3B2AimStarter, attack3b2::AttackTask3B2AimStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B2AimWorker, attack3b2::AttackTask3B2AimWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2SprayStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b2::AttackTask3B2SprayStarter, &attack3b2::CommonAttackTask3B2SprayStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2SprayWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b2::AttackTask3B2SprayWorker, &CompositeUnit3APartSpreadWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2TripleStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b2::AttackTask3B2TripleStarter, &attack3b2::CommonAttackTask3B2TripleStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2TripleWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b2::AttackTask3B2TripleWorker, &CompositeUnit3APartOrbitWorker);
XRT_GUEST_ROUTINE(sym::AttackTask3B2ChainStarter, attack3b2::AttackTask3B2ChainStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B2ChainWorker, attack3b2::AttackTask3B2ChainWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2DropStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b2::AttackTask3B2DropStarter, &CompositeUnit3AListedObjectStarter);
// The third character's libraries have a drop worker of their own.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B2DropWorker, &BuildDescriptor::drop_worker,
                        &attack3b2::AttackTask3B2DropWorker, kNotBuilt);

}  // namespace orvane::module
