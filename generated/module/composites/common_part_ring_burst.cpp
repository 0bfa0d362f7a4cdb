// The common build's part ring of a composite enemy of unit group 3: it
// watches the enemy's two parts and, whenever a part's phase counter is in
// the last 16 counts of its 512-count cycle, throws a ring of bullet pairs
// from a circle round the part, flying inward at first (negative speeds).
// A part that fired rests for one frame. The ring ignores the no-fire
// word. The base build throws a smaller ring while the player-state byte is
// clear; this never looks.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_part_ring_burst {

struct PartRingBlock {
  be<uint32_t> fired[2];  // one flag a part: set for the frame after a ring
  uint8_t unused_8[52];
};
XRT_CHECK_SIZE(PartRingBlock, 60);

// A part record of the owner's work area, from +7052, 84 bytes apart.
struct RingPart {
  be<int32_t> phase;
  uint8_t unused_4[8];
  be<int32_t> x, y;
  uint8_t unused_20[64];
};
XRT_CHECK_OFFSET(RingPart, x, 12);
XRT_CHECK_SIZE(RingPart, 84);
constexpr uint32_t kRingParts = 7052;

constexpr int32_t kPhaseStep = 16, kPhaseSteps = 32;
constexpr int32_t kLastPhaseStep = kPhaseSteps - 1;
constexpr int32_t kRingKind = 37;
constexpr int32_t kCentreRise = 0x100000;
constexpr int32_t kRingRadius = 320;  // times the sine
constexpr int32_t kFirstSpeed = -30, kSecondSpeed = -35;
// Each bullet is placed as the fifth firing variant places it with the
// words 2 and 0xFFFF.
constexpr uint16_t kSpeedSteps = 2;
constexpr int16_t kSpeedIncrement = -1;

void RingBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t direction) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletRequest> e =
      AttachedPoolShot(c, {kRingKind, x, y, speed, direction}, OwnerTemplate(frame, owner.address()));
  if (!e) return;
  e->state = 2;
  e->speed_steps = kSpeedSteps;
  e->speed_increment = kSpeedIncrement;
}

void ThrowRing(GuestContext& c, gp<ObjectRecord> owner, const RingPart& part) {
  const CommonAttackTaskWords& w = CommonAttackWords();
  const int32_t start = static_cast<int32_t>(SharedRandomHalf(c));
  const int32_t cy = SubWrap(part.y.get(), kCentreRise);
  for (int32_t k = 0; k < w.part_ring_pairs; ++k) {
    const int32_t a = AddWrap(start, MulWrap(w.part_ring_step, k));
    const uint32_t q = static_cast<uint32_t>(a) & kAngleMask;
    const int32_t x = AddWrap(part.x.get(), MulWrap(kRingRadius, Sine(c, q)));
    const int32_t y = AddWrap(cy, MulWrap(kRingRadius, Sine(c, q + 128)));
    RingBullet(c, owner, x, y, kFirstSpeed, a);
    RingBullet(c, owner, x, y, kSecondSpeed, AddWrap(a, w.part_ring_pair_turn));
  }
}

}  // namespace common_part_ring_burst
}  // namespace

using namespace common_part_ring_burst;

uint32_t PartRingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<PartRingBlock>(run, [&](gp<PartRingBlock> b) -> uint32_t {
    const gp<RingPart> parts(owner->work_address.get() + kRingParts);
    for (uint32_t i = 0; i < 2; ++i) {
      if (b->fired[i].get() != 0) {
        b->fired[i] = 0;
        continue;
      }
      // A negative counter gives a remainder of 0 or less: no ring.
      const int32_t q = parts[i].phase.get() / kPhaseStep;
      if (q % kPhaseSteps != kLastPhaseStep) continue;
      ThrowRing(c, owner, parts[i]);
      b->fired[i] = 1;
    }
    return 1;
  });
}

}  // namespace orvane::module
