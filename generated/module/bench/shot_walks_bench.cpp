// One frame of the ten shot units' slot walks with every slot of every pool
// in use, as the shot driver runs them, against the same walks written as
// plain host code over host structures. Every slot flies: its routine moves
// it by its velocity and keeps it, so every frame does the same work. Before
// the runs one frame of each side is compared (the same positions), or the
// benchmarks report an error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/players/shot_units.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// Times ten walks over full shot pools, where each slot calls its own movement routine and stays
// in use. GuestWalks fills the guest pools through ShotGroupOf and calls the routines listed here;
// HostWalks builds vectors from the same shapes and does the walk itself. Both number the slots in
// one running count over units, groups and slots, which gives a slot the same start on either
// side. Positions lists x in that same order, so the two results can be compared element by
// element before timing.
const CodeSymbol kWalks[] = {sym::WalkSpreadShots,       sym::WalkGunShots,          sym::WalkPulledShots,
                             sym::WalkAimedGunShots,     sym::WalkSpreadingShots,    sym::WalkFusedCarrierShots,
                             sym::WalkReleasedShots,     sym::WalkReleasingShots,    sym::WalkShotFragments,
                             sym::WalkFragmentingShots};
// Must name the same units as kWalks. The pools of both sides are filled from this list, but the
// guest calls come from kWalks, so a unit present in one list alone would leave the two sides
// doing different work.
std::vector<ShotUnitShape> Shapes() {
  return {kSpreadShotShape,   kGunShotShape,      kPulledShotShape,    kAimedGunShotShape,
          SpreadingShotShape(40), kFusedCarrierShotShape, kReleasedShotShape, kReleasingShotShape,
          kShotFragmentShape, kFragmentingShotShape};
}

int32_t StartX(uint32_t i) { return static_cast<int32_t>(i % 200) << 16; }
// Seven speeds from -0x6000 to 0x6000 in steps of 0x2000, with 0 at i % 7 == 3. The vertical speed
// is taken at n + 3, so no slot has both speeds zero: slot 0 has vx = -0x6000 and vy = 0, slot 3
// has vx = 0 and vy = 0x6000.
int32_t StartV(uint32_t i) { return static_cast<int32_t>(i % 7) * 0x2000 - 0x6000; }

// The flight of every slot: one step by its velocity, kept.
void GuestFlight(PPCContext& ctx, uint8_t* base) {
  // The slot's address arrives in r3, and the same register carries the answer back, so the slot
  // has to be read out before the 1 that keeps the shot is written.
  const gp<ShotSlot> slot(static_cast<uint32_t>(ctx.r3));
  (void)base;
  // Positions are not bounded or reset between frames. At 0x6000 a frame a coordinate passes the
  // 32-bit limit after some 87,000 frames, where a plain signed addition would be undefined.
  slot->x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = AddWrap(slot->y.get(), slot->vy.get());
  ctx.r3 = 1;
}

// --- the guest frame -------------------------------------------------------

class GuestWalks {
 public:
  GuestWalks() {
    GuestContext c = space_.Context();
    const uint32_t flight = ImageInfo().code_base;
    space_.code().RegisterFunction(flight, &GuestFlight);
    uint32_t n = 0;
    for (const ShotUnitShape& shape : Shapes()) {
      for (uint32_t g = 0; g < shape.groups; ++g) {
        const ShotGroup group = ShotGroupOf(c, shape, g);
        // The counts have to match the slots filled below; the host walk skips a group whose
        // in_use is 0. All the shots are credited to member 0.
        group.in_use() = static_cast<int32_t>(shape.slots);
        group.live(0) = static_cast<int32_t>(shape.slots);
        for (uint32_t i = 0; i < shape.slots; ++i, ++n) {
          const gp<ShotSlot> slot = group.slot(i);
          slot->state = kShotFlying;
          slot->x = StartX(n);
          slot->vx = StartV(n);
          slot->vy = StartV(n + 3);
          slot->routine = flight;
        }
      }
    }
  }
  void Run() {
    GuestContext c = space_.Context();
    for (CodeSymbol walk : kWalks) c.Call(walk);
  }
  std::vector<int32_t> Positions() {
    GuestContext c = space_.Context();
    std::vector<int32_t> positions;
    for (const ShotUnitShape& shape : Shapes()) {
      for (uint32_t g = 0; g < shape.groups; ++g) {
        for (uint32_t i = 0; i < shape.slots; ++i) positions.push_back(ShotGroupOf(c, shape, g).slot(i)->x);
      }
    }
    return positions;
  }

 private:
  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
};

// --- the same frame in host code ------------------------------------------

struct HostShot;
using HostRoutine = uint32_t (*)(HostShot&);
// The routine is held per slot, so the host walk pays for an indirect call per shot as the guest
// does.
struct HostShot {
  int8_t state = 0;
  uint8_t member = 0;
  int32_t x = 0, y = 0, vx = 0, vy = 0;
  uint32_t body = 0;
  HostRoutine routine = nullptr;
};
struct HostGroup {
  std::vector<int32_t> live;
  std::vector<HostShot> slots;
  int32_t in_use = 0;
};
struct HostUnit {
  bool double_step = false, bodies = false;
  std::vector<HostGroup> groups;
};

uint32_t HostFlight(HostShot& shot) {
  shot.x = AddWrap(shot.x, shot.vx);
  shot.y = AddWrap(shot.y, shot.vy);
  return 1;
}

class HostWalks {
 public:
  HostWalks() {
    uint32_t n = 0;
    for (const ShotUnitShape& shape : Shapes()) {
      HostUnit unit;
      unit.double_step = shape.walk == ShotWalk::kDoubleStep;
      unit.bodies = shape.bodies;
      unit.groups.resize(shape.groups);
      for (HostGroup& group : unit.groups) {
        // One counter per member; a shot's member indexes this vector and must stay below
        // shape.members.
        group.live.assign(shape.members, 0);
        group.live[0] = static_cast<int32_t>(shape.slots);
        group.in_use = static_cast<int32_t>(shape.slots);
        group.slots.resize(shape.slots);
        for (HostShot& shot : group.slots) {
          shot.state = kShotFlying;
          shot.x = StartX(n);
          shot.vx = StartV(n);
          shot.vy = StartV(n + 3);
          shot.routine = &HostFlight;
          ++n;
        }
      }
      units_.push_back(std::move(unit));
    }
  }
  void Run() {
    for (HostUnit& unit : units_) {
      for (HostGroup& group : unit.groups) {
        if (group.in_use == 0) continue;
        for (HostShot& shot : group.slots) {
          if (shot.state == kShotFree) continue;
          // In a double-step unit a shot that is not yet flying moves twice in a frame. The first
          // result is ignored and the second call decides whether the shot stays. The slots here
          // start as kShotFlying, so the test is made but the extra call is not.
          if (unit.double_step && shot.state < kShotFlying) shot.routine(shot);
          if (shot.routine(shot) != 0) continue;
          // Frees the slot and keeps the counts in step: in_use is the number of slots not free,
          // and the live counters add up to it. HostFlight returns 1, so these runs do not get
          // here.
          shot.state = kShotFree;
          if (unit.bodies && shot.body != 0) released_.push_back(shot.body);
          --group.live[shot.member];
          --group.in_use;
        }
      }
    }
  }
  std::vector<int32_t> Positions() const {
    std::vector<int32_t> positions;
    for (const HostUnit& unit : units_) {
      for (const HostGroup& group : unit.groups) {
        // Only x is collected, as on the guest side; y moves but is not part of the comparison.
        for (const HostShot& shot : group.slots) positions.push_back(shot.x);
      }
    }
    return positions;
  }

 private:
  std::vector<HostUnit> units_;
  std::vector<uint32_t> released_;
};

constexpr const char* kDisagreement = "the guest and host walks disagree";
// Follows the size of kWalks, so adding a walk there changes the count given to both timings.
constexpr auto kWalkCount = static_cast<int64_t>(std::size(kWalks));

void BM_GuestShotWalks(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestWalks>(state, xrt::testkit::PositionsAgree<GuestWalks, HostWalks>, kDisagreement, kWalkCount);
}
BENCHMARK(BM_GuestShotWalks);

void BM_HostShotWalks(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostWalks>(state, xrt::testkit::PositionsAgree<GuestWalks, HostWalks>, kDisagreement, kWalkCount);
}
BENCHMARK(BM_HostShotWalks);
ORVANE_BENCH_RATIO("one frame of the ten shot units' slot walks, every slot in use, guest code against host code",
                   "BM_GuestShotWalks", "BM_HostShotWalks", 3.0);

}  // namespace
}  // namespace orvane::module
