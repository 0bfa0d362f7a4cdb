// G2C's object-spawning attacks. The sweep spawn releases one burst of five
// objects of type 199 (four with the byte clear) whose directions step
// across 256, toward the side the body is not on, then ends. The alternate
// spawn releases eight objects of type 198 at the body with a flag that
// alternates, each sooner after the last, then ends. The ring burst fires
// rings of objects of type 195 around the aim with rings of single bullets
// around a swaying base angle; each burst has twice the shots of the last,
// and the task ends after its bursts. A frame that ends a task still
// returns 1. The common build's copy of the ring burst's starter installs
// that build's own ring worker.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace g2c_object_attacks {

// ---- sweep spawn ------------------------------------------------------------------

constexpr uint32_t kSweepSpawnType = 199;
// The body's x from which the sweep steps up (+20) rather than down.
constexpr int32_t kSweepRightHalf = 0x780000;
constexpr int32_t kSweepStep = 20;

struct SweepSpawnInit {
  be<int32_t> unset_0[3];
  be<uint32_t> owner;     // +12
  be<int32_t> direction;  // +16
  be<int32_t> step;       // +20
  be<int32_t> unset_24[5];
};
XRT_CHECK_OFFSET(SweepSpawnInit, owner, 12);
XRT_CHECK_SIZE(SweepSpawnInit, kSpawnParameterBytes);

uint32_t G2CSweepSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartQuietSubTask<G2CSweepSpawnBlock>(
      c, owner, manager, handle, sym::G2CSweepSpawn, [&](G2CSweepSpawnBlock& b) {
        StartG2CSchedule(
            b.counters,
            {.wait = 0, .pause = 16, .step_countdown = 0, .step_interval = 8, .steps = PlayerStateSet(c) ? 5 : 4});
        b.unused_28 = 1;
        b.direction = 256;
        b.cleared_44 = 0;
        b.unused_56 = 0;
      });
}

uint32_t G2CSweepSpawn(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CSweepSpawnBlock>(run, [&](gp<G2CSweepSpawnBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          const int32_t step = G2CWorkAreaOf(owner.address())->x.get() >= kSweepRightHalf ? kSweepStep : -kSweepStep;
          b->step = step;
          b->direction = (128 - step) * 2;
        },
        [&] {
          StartG2CListedObject<SweepSpawnInit>(c, kSweepSpawnType, 0, 0, [&](SweepSpawnInit& init) {
            init.owner = owner.address();
            init.direction = b->direction.get();
            init.step = b->step.get();
          });
          b->direction = AddWrap(b->direction.get(), b->step.get());
        });
    if (burst_done) {
      n.steps_left = 0;
      b->cleared_44 = 0;
      run.End();
    }
    return 1;
  });
}

// ---- alternate spawn --------------------------------------------------------------

constexpr uint32_t kAlternateSpawnType = 198;

struct AlternateSpawnInit {
  be<int32_t> unset_0[3];
  be<uint32_t> owner;  // +12
  be<int32_t> flag;    // +16
  be<int32_t> unset_20[6];
};
XRT_CHECK_OFFSET(AlternateSpawnInit, flag, 16);
XRT_CHECK_SIZE(AlternateSpawnInit, kSpawnParameterBytes);

uint32_t G2CAlternateSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CAlternateSpawnBlock>(
      c, owner, manager, handle, sym::G2CAlternateSpawn, [&](G2CAlternateSpawnBlock& b) {
        G2CSchedule& n = b.counters;
        b.unused_4 = 0;
        // The first series is loaded at once: no wait before it.
        StartG2CSchedule(n, {.wait = 16, .pause = 12, .step_countdown = 4, .step_interval = 96, .steps = 64});
        n.steps_left = 8;
        b.unused_36[0] = 1;
        b.unused_36[1] = 256;
        b.unused_36[2] = 0;
        b.unused_52 = 0;
        b.kept_0 = parameters[0].get();
        b.flag = parameters[1].get() != 0 ? 1 : -1;
      });
}

uint32_t G2CAlternateSpawn(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CAlternateSpawnBlock>(run, [&](gp<G2CAlternateSpawnBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool series_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          // Each spawn comes sooner after the last, down to every 33rd
          // frame (every 49th with the byte clear).
          const int32_t interval = n.step_interval.get();
          n.step_interval = PlayerStateSet(c) ? std::max(SubWrap(interval, 8), 32) : std::max(SubWrap(interval, 4), 48);
          const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
          StartG2CListedObject<AlternateSpawnInit>(c, kAlternateSpawnType, area->x, area->y,
                                                   [&](AlternateSpawnInit& init) {
                                                     init.owner = owner.address();
                                                     init.flag = b->flag.get() & 1;
                                                   });
          b->flag = AddWrap(b->flag.get(), 1);
        });
    if (series_done) run.End();
    return 1;
  });
}

// ---- ring burst -------------------------------------------------------------------

constexpr uint32_t kRingObjectType = 195;
constexpr int32_t kRingRise = 0x480000;
constexpr int32_t kRingSway = 15;  // the base angle's sway: 15 sine units in 1024

// One shot's area in the worker's frame: the objects' init block in its
// first 44 bytes, and, with the owner and the template flag written over
// it, the template of the ring's bullets (so the bullets carry the init
// block's words). It is 72 bytes and zeroed, so the template holds nothing
// from before the shot.
struct RingShotArea {
  be<uint32_t> template_owner;  // +0: written before each bullet
  be<uint16_t> word_4;
  be<uint16_t> template_flag;  // +6: 0 before each bullet
  be<int32_t> unset_8;
  be<int32_t> word_12;    // 0
  be<int32_t> direction;  // +16: of the object
  be<int32_t> value_20;   // +20: drawn each shot
  be<int32_t> unset_24;
  be<uint32_t> owner;  // +28
  uint8_t template_rest[40];
};
XRT_CHECK_OFFSET(RingShotArea, template_flag, 6);
XRT_CHECK_OFFSET(RingShotArea, owner, 28);
XRT_CHECK_OFFSET(RingShotArea, template_rest, kSpawnParameterBytes - 12);
XRT_CHECK_SIZE(RingShotArea, sizeof(BulletTemplate));

int32_t RingDraw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// The base build's starter and the common build's copy, which never reads
// the player-state byte, stores the words of a set byte and switches to that
// build's own ring burst worker (at the same symbol).
template <bool Common>
uint32_t G2CRingBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CRingBurstBlock>(c, owner, manager, handle, sym::G2CRingBurst, [&](G2CRingBurstBlock& b) {
    G2CSchedule& n = b.counters;
    StartG2CSchedule(n, {.wait = 0, .pause = 64, .step_countdown = 0, .step_interval = 8, .steps = 10});
    const int32_t sign = SubTaskRandomBit(c) == 1 ? -1 : 1;
    b.unused_28 = 0;
    b.unused_52 = 0;
    b.kind = 19;
    b.speed = -8;
    b.raised_56 = 2;
    b.bursts_left = parameters[0].get();
    b.bursts = parameters[0].get();
    b.unused_40 = 256;
    b.sign_60 = sign;
    // The sway's phase is left as the task memory held it: the ring's
    // orientation starts wherever the last task left that word.
    if (!Common && !PlayerStateSet(c)) {
      n.pause = 80;
      n.step_interval = 32;
      n.steps = 5;
      b.speed = -30;
    }
  });
}

// One bullet of the ring, taken from the pool and given the shot's area as
// its template.
void FireRingBullet(GuestContext& c, gp<ObjectRecord> owner, const G2CRingBurstBlock& b, gp<RingShotArea> area,
                    int32_t x, int32_t y, int32_t angle) {
  area->template_owner = owner.address();
  area->template_flag = 0;
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(b.kind.get()) & 0xFF, x, y,
                                          static_cast<int32_t>(static_cast<int16_t>(b.speed.get())),
                                          static_cast<uint32_t>(angle) & 0xFFFF);
  if (!entry) return;
  const gp<BulletRequest> request(entry);
  request->has_template = 1;
  c.Call(sym::memcpy, entry + static_cast<uint32_t>(offsetof(BulletRequest, bullet_template)), area.address(),
         static_cast<uint32_t>(sizeof(RingShotArea)));
  request->layer_offset = -1;  // the tag 0xFFFF
}

// One shot: a ring of objects around the aim, each off by a draw, then the
// ring of bullets around the swaying base angle.
void FireRing(GuestContext& c, gp<ObjectRecord> owner, const G2CRingBurstBlock& b, int32_t base) {
  const G2COrigin o = G2CAttackOrigin(owner);
  const int32_t x = o.x, y = SubWrap(o.y, kRingRise);
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  RingDraw(c, 16);  // drawn and not used
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(RingShotArea));
  const gp<RingShotArea> area = frame.Alloc<RingShotArea>();
  area->word_12 = 0;
  area->owner = owner.address();
  const bool players = PlayerStateSet(c);
  const int32_t count = players ? 16 : 4, step = players ? 32 : 128;
  area->value_20 = players ? AddWrap(RingDraw(c, 24), 48) : AddWrap(RingDraw(c, 8), 24);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = RingDraw(c, 16);
    area->direction = AddWrap(AddWrap(aim, i * step), 2 * (r - 8));
    c.Call(sym::StartListedObject, kRingObjectType, x, y, area.address());
  }
  // The bullets follow the firing family's rule for single bullets.
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  if (!FiresAtHeight(players, y)) return;
  for (int32_t i = 0; i < count; ++i) FireRingBullet(c, owner, b, area, x, y, AddWrap(base, i * step));
}

uint32_t G2CRingBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CRingBurstBlock>(run, [&](gp<G2CRingBurstBlock> b) -> uint32_t {
    // The sway moves on every frame, waiting or not.
    b->phase = AddWrap(b->phase.get(), 4);
    const int32_t base = 256 + (MulWrap(kRingSway, Sine(c, static_cast<uint32_t>(b->phase.get()))) >> 10);
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); }, [&] { FireRing(c, owner, *b, base); });
    if (!burst_done) return 1;

    // The next burst: twice the shots, faster bullets.
    n.steps_left = 0;
    n.steps = MulWrap(n.steps.get(), 2);
    b->speed = PlayerStateSet(c) ? std::min(AddWrap(b->speed.get(), 16), 30) : std::min(AddWrap(b->speed.get(), 2), 15);
    b->raised_56 = std::min(AddWrap(b->raised_56.get(), 1), 4);
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    if (b->bursts_left.get() <= 0) run.End();
    return 1;
  });
}

}  // namespace g2c_object_attacks
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CSweepSpawnStarter, g2c_object_attacks::G2CSweepSpawnStarter);
XRT_GUEST_ROUTINE(sym::G2CSweepSpawn, g2c_object_attacks::G2CSweepSpawn);
XRT_GUEST_ROUTINE(sym::G2CAlternateSpawnStarter, g2c_object_attacks::G2CAlternateSpawnStarter);
XRT_GUEST_ROUTINE(sym::G2CAlternateSpawn, g2c_object_attacks::G2CAlternateSpawn);
ORVANE_ROUTINE_VERSIONS(sym::G2CRingBurstStarter, &BuildDescriptor::common_attack_tasks,
                        &g2c_object_attacks::G2CRingBurstStarter<false>, &g2c_object_attacks::G2CRingBurstStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CRingBurst, &BuildDescriptor::common_attack_tasks, &g2c_object_attacks::G2CRingBurst,
                        &RingBurstTask);

}  // namespace orvane::module
