// The part animation tasks of unit C's picture that throw particles while
// they step: the burst step throws the scatter burst from its part at the
// last frame, the spark step throws sparks on its first frames and the
// spray step sprays particles every second run, turning with the frame.
// The scatter burst and the spray are one scatter of particles about a
// point. Every draw advances the module's one seed.
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace step_particles {

constexpr PartStepRule kBurstRule{1, +1, 23, 23, PartStepRule::kStateUnchanged, false};
constexpr PartStepRule kSparkRule{1, +1, 11, 11, PartStepRule::kStateUnchanged, false};
constexpr PartStepRule kSprayRule{1, +1, 31, 31, 3, false};

constexpr int32_t kBurstRise = 0x100000;  // the burst starts 16.0 above the part
constexpr int32_t kSparkLastFrame = 5;
constexpr uint32_t kParticleKind = 4;
constexpr int32_t kSparkLayer = 9;
constexpr uint32_t kSparkCount = 8;
constexpr uint32_t kSparkStyle = 8;
constexpr int32_t kScatterLayer = 5;

struct SprayStepBlock {
  be<uint32_t> unused_0;
  be<uint32_t> part;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> spray_countdown;
  be<int32_t> spray_period;
  be<int32_t> spray_side;  // +1 or -1
};
XRT_CHECK_SIZE(SprayStepBlock, 28);

uint32_t DrawSeed(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Eight sparks fanned downward (headings 128 to 384) at the point.
void PartSparkBurst(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  const int32_t layer = BaseDrawOrder(owner) + kSparkLayer;
  CreationWords& args = Creation(c);
  args.x = x;
  args.y = y;
  args.number = static_cast<uint32_t>(layer);
  args.kind = kParticleKind;
  args.extra = kSparkStyle;
  for (uint32_t n = 0; n < kSparkCount; ++n) {
    const uint32_t heading = DrawSeed(c) % 257 + 128;
    args.value = heading;
    c.Call<uint32_t>(sym::NewParticleB, kParticleKind, layer, heading, kSparkStyle);
  }
}

// Particles of the styles from `first_style` up to `end_style`, scattered up
// to 16 pixels about the point and turned from `heading` by a draw; the
// spray turns by -16 to +16, the scatter burst by -16 to +15.
struct ParticleScatter {
  uint32_t first_style, end_style;
  bool masked_turn;  // the turn is (draw AND 31) - 16, else (draw mod 33) - 16
};
constexpr ParticleScatter kSprayScatter{16, 20, false};
constexpr ParticleScatter kBurstScatter{16, 46, true};

void ScatterParticles(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, uint32_t heading,
                      const ParticleScatter& scatter) {
  const int32_t layer = BaseDrawOrder(owner) + kScatterLayer;
  CreationWords& args = Creation(c);
  args.kind = kParticleKind;
  args.number = static_cast<uint32_t>(layer);
  for (uint32_t style = scatter.first_style; style < scatter.end_style; ++style) {
    args.extra = style;
    const int32_t r1 = static_cast<int32_t>(DrawSeed(c) % 33);
    const int32_t r2 = static_cast<int32_t>(DrawSeed(c) % 33);
    const uint32_t r3 = DrawSeed(c);
    args.x = AddWrap(x, MulWrap(r1 - 16, 0x10000));
    args.y = AddWrap(y, MulWrap(r2 - 16, 0x10000));
    const uint32_t h = heading + (scatter.masked_turn ? r3 & 31 : r3 % 33) - 16;
    args.value = h;
    c.Call<uint32_t>(sym::NewParticleB, kParticleKind, layer, h, style);
  }
}

// Four particles of styles 16 to 19 about the point.
void PartSprayBurst(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, uint32_t base) {
  ScatterParticles(c, owner, x, y, base, kSprayScatter);
}

// Thirty particles of styles 16 to 45 about the point.
void PartScatterBurst(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, uint32_t heading) {
  ScatterParticles(c, owner, x, y, heading, kBurstScatter);
}

uint32_t PartStepBurstRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return RunPartStep<PartStepSideBlock>(TaskRun(c, owner, manager, handle), kBurstRule, kNoStepWork,
                                        [&](const PartStepSideBlock& b, const UnitPartRecord& part) {
                                          const uint32_t heading = static_cast<uint32_t>(256 - 48 * b.side.get());
                                          PartScatterBurst(c, gp<ObjectRecord>(owner), part.pos_x.get(),
                                                           SubWrap(part.pos_y.get(), kBurstRise), heading);
                                        });
}

// The sparks come on every run of the first frames, whatever the countdown.
uint32_t PartStepSparkRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return RunPartStep<PartStepBlock>(
      TaskRun(c, owner, manager, handle), kSparkRule,
      [&](const PartStepBlock&, const UnitPartRecord& part) {
        if (part.anim_frame.get() > kSparkLastFrame) return;
        PartSparkBurst(c, gp<ObjectRecord>(owner), part.pos_x.get(), part.pos_y.get());
      },
      kNoStepWork);
}

// The spray turns with the frame before this run's step.
uint32_t PartStepSprayRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return RunPartStep<SprayStepBlock>(
      TaskRun(c, owner, manager, handle), kSprayRule,
      [&](SprayStepBlock& b, const UnitPartRecord& part) {
        if (!IntervalStepPastZero(b.spray_countdown, b.spray_period)) return;
        const int32_t turn = MulWrap(b.spray_side.get(), AddWrap(part.anim_frame.get(), 32));
        const uint32_t base = (static_cast<uint32_t>(turn) & 127) * 4;
        PartSprayBurst(c, gp<ObjectRecord>(owner), part.pos_x.get(), part.pos_y.get(), base);
      },
      kNoStepWork);
}

// Every starter restarts a part at rest from frame 0 and raises it.
constexpr PartStepStart StartAt(uint32_t part) { return {part, 0, 0, 1, 1, 1}; }

// Without task memory for its block a starter ends its own task and leaves
// the part as it was.
template <uint32_t Part, int32_t Side>
uint32_t PartStepBurstStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<PartStepSideBlock>(run, sym::PartStepBurstRun, [&](gp<PartStepSideBlock> b) {
    ClaimStepPart(run, b, StartAt(Part));
    b->side = Side;
  });
}

uint32_t PartStepSparkStarter1(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<PartStepBlock>(run, sym::PartStepSparkRun,
                                    [&](gp<PartStepBlock> b) { ClaimStepPart(run, b, StartAt(1)); });
}

template <uint32_t Part, int32_t Side>
uint32_t PartStepSprayStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<SprayStepBlock>(run, sym::PartStepSprayRun, [&](gp<SprayStepBlock> b) {
    ClaimStepPart(run, b, StartAt(Part));
    b->spray_countdown = 1;
    b->spray_period = 1;
    b->spray_side = Side;
  });
}

XRT_GUEST_ROUTINE(sym::PartSparkBurst, PartSparkBurst);
XRT_GUEST_ROUTINE(sym::PartSprayBurst, PartSprayBurst);
XRT_GUEST_ROUTINE(sym::PartScatterBurst, PartScatterBurst);
XRT_GUEST_ROUTINE(sym::PartStepBurstRun, PartStepBurstRun);
XRT_GUEST_ROUTINE(sym::PartStepSparkRun, PartStepSparkRun);
XRT_GUEST_ROUTINE(sym::PartStepSprayRun, PartStepSprayRun);
XRT_GUEST_ROUTINE(sym::PartStepBurstStarter32, (PartStepBurstStarter<32, +1>));
XRT_GUEST_ROUTINE(sym::PartStepBurstStarter31, (PartStepBurstStarter<31, -1>));
XRT_GUEST_ROUTINE(sym::PartStepSparkStarter1, PartStepSparkStarter1);
XRT_GUEST_ROUTINE(sym::PartStepSprayStarter19, (PartStepSprayStarter<19, +1>));
XRT_GUEST_ROUTINE(sym::PartStepSprayStarter18, (PartStepSprayStarter<18, -1>));
XRT_GUEST_ROUTINE(sym::PartStepSprayStarter17, (PartStepSprayStarter<17, +1>));
XRT_GUEST_ROUTINE(sym::PartStepSprayStarter16, (PartStepSprayStarter<16, -1>));

}  // namespace step_particles
}  // namespace
}  // namespace orvane::module
