// One collision pass over 1,000 player shots (side 0's bodies) and 200
// enemies (group 0), registered through the registry, against the same pass
// written as plain host code over host structures. Every handler keeps its
// shape active, so every pass does the same work. Before the runs the
// reports of one pass of each side are compared (the same handlers told the
// same kinds and values in the same order), or the benchmarks report an
// error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/told_handlers.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kShots = 1000, kEnemies = 200;
constexpr uint32_t kShotGroup = 4, kEnemyGroup = 0;
// Half sizes of the square boxes. A shot and an enemy meet when their centres are at most 10 apart
// on both axes, touching edges included.
constexpr int32_t kShotHalf = 2, kEnemyHalf = 8;

struct Placement {
  int32_t x, y, half;
  uint32_t value;
};
// Fixed arithmetic spreads the shots over a 240 by 320 field, the same on each side and in each
// run. The pattern repeats after 960 shots, so the last 40 lie on top of the first 40. Values run
// from 1 to 5.
Placement ShotAt(uint32_t i) {
  return {static_cast<int32_t>(i * 7 % 240), static_cast<int32_t>(i * 13 % 320), kShotHalf, 1 + i % 5};
}
// The values 100 to 299 are unique and clear of the shots' 1 to 5, so a recorded value shows which
// enemy a shot was told about.
Placement EnemyAt(uint32_t i) {
  return {static_cast<int32_t>(i * 37 % 240), static_cast<int32_t>(i * 53 % 320), kEnemyHalf, 100 + i};
}


// --- the guest pass ----------------------------------------------------------

class GuestPass {
 public:
  GuestPass() {
    GuestContext c = space_.Context();
    // The guest stores handlers as code addresses, so the recorder is registered at one, the base
    // of the image's code, and all entries share it. The context number tells them apart.
    const uint32_t handler = ImageInfo().code_base;
    space_.code().RegisterFunction(handler, &bench::RecordingGuestHandler);
    // Side 0 plays alone.
    space_.code().RegisterFunction(c.Address(sym::EventTableLookupB), [](PPCContext& ctx, uint8_t* base) {
      // Compares the argument with side 0's record before r3 is overwritten with the answer, 1 for
      // that record and 0 for anything else.
      const uint32_t side0 = Word(GuestContext{ctx, base, ThisImage()}, sym::SideRecordPointers, 0);
      ctx.r3 = static_cast<uint32_t>(ctx.r3) == side0 ? 1 : 0;
    });
    Word(c, sym::GameBlockPointer) = c.Address(sym::PlayerBlock);
    Word(c, sym::SideThresholdTable) = 0x7FFFFFFF;
    c.Call(sym::ResetHitRegistry);
    // Contexts are 0 to 999 for shots and 1000 to 1199 for enemies. HostPass numbers its entries
    // in the same way and order, which the comparison of the two recordings depends on.
    for (uint32_t i = 0; i < kShots; ++i) Add(c, kShotGroup, ShotAt(i), handler, i);
    for (uint32_t i = 0; i < kEnemies; ++i) Add(c, kEnemyGroup, EnemyAt(i), handler, kShots + i);
  }
  void Run() {
    GuestContext c = space_.Context();
    c.Call(sym::RunCollisionPass);
  }

 private:
  static void Add(GuestContext& c, uint32_t group, const Placement& p, uint32_t handler, uint32_t context) {
    const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, group));
    const gp<HitShapeParams> params(c.Call<uint32_t>(sym::GetHitShapeParams, entry.address(), 0u));
    // Positions are 16.16 fixed point, so 7 becomes 0x70000, while the extents below are stored as
    // plain whole numbers.
    params->offset_word_x = static_cast<uint32_t>(p.x) << 16;
    params->offset_word_y = static_cast<uint32_t>(p.y) << 16;
    params->extent_right = params->extent_left = params->extent_down = params->extent_up = p.half;
    params->value = p.value;
    c.Call(sym::SetHitHandler, entry.address(), handler, context);
    // Enabling comes last, once the entry has its box, value and handler.
    c.Call(sym::SetHitEntryEnabled, entry.address(), 1u);
  }
  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
};

// --- the same pass in host code ------------------------------------------------

struct HostShape {
  int32_t x, y, half;
  uint32_t value, tag = 0, flags = 0;
  bool enabled = true, active = true;
  uint32_t contact_flags = 0;
  int32_t Right() const { return x + half; }
  int32_t Left() const { return x - half; }
  int32_t Bottom() const { return y + half; }
  int32_t Top() const { return y - half; }
};
struct HostEntry {
  bool enabled = true;
  HostShape shape;
  uint32_t context;
};
struct HostReport {
  uint32_t kind, value, side_record, other_entry;
  int32_t other_top;
  uint32_t tag;
};

// The return value decides whether the told shape stays active: 0 would switch it off for the rest
// of this pass and for later ones, as Run never sets active again.
uint32_t HostHandler(const HostReport& report, HostShape&, uint32_t context) {
  bench::RecordTold(context, report.kind, report.value);
  return 1;
}

class HostPass {
 public:
  HostPass() {
    for (uint32_t i = 0; i < kShots; ++i) shots_.push_back(Make(ShotAt(i), i));
    for (uint32_t i = 0; i < kEnemies; ++i) enemies_.push_back(Make(EnemyAt(i), kShots + i));
  }
  void Run() {
    statistics_[0] = Count(enemies_);
    statistics_[1] = Count(shots_);
    // Enemies form the outer loop and shots the inner one, up to 200,000 pairs a pass. Swapping
    // the loops would find the same hits but report them in another order.
    for (HostEntry& enemy : enemies_) {
      if (!enemy.enabled || !enemy.shape.enabled) continue;
      HostShape& a = enemy.shape;
      for (HostEntry& shot : shots_) {
        if (!shot.enabled) continue;
        HostShape& b = shot.shape;
        // Tested for each shot, since the handler call for an earlier shot may have switched this
        // enemy off, which ends its turn.
        if (!a.active) break;
        if (!b.enabled || !b.active) continue;
        // The comparisons include equality, so touching boxes count. A shot at x = 10 reaches to
        // 12 and an enemy at x = 20 begins at 12, which overlaps on that axis.
        if (!(a.Top() <= b.Bottom() && b.Top() <= a.Bottom() && b.Left() <= a.Right() && a.Left() <= b.Right())) {
          continue;
        }
        b.contact_flags |= 8;
        a.contact_flags |= 2;
        // Both reports are filled in before either handler runs, so a handler that changes its
        // shape can't alter what the other one is told.
        const HostReport to_body{8, a.value, 0, enemy.context, a.Top(), b.tag};
        const HostReport to_attacker{2, b.value, side_record_, 0, 0, 0};
        // The enemy hears of the shot's value first, then the shot of the enemy's. The shot is
        // told even if the enemy's handler has just returned 0, and this order must match the
        // guest's.
        if (HostHandler(to_attacker, a, enemy.context) == 0) a.active = false;
        if (HostHandler(to_body, b, shot.context) == 0) b.active = false;
      }
    }
  }

 private:
  static HostEntry Make(const Placement& p, uint32_t context) {
    return HostEntry{true, HostShape{p.x, p.y, p.half, p.value}, context};
  }
  static uint32_t Count(const std::vector<HostEntry>& entries) {
    uint32_t n = 0;
    // Counts entries whose own flag and whose shape's flag are both set. Shapes that are enabled
    // but no longer active are still included.
    for (const HostEntry& e : entries) n += e.enabled && e.shape.enabled;
    return n;
  }
  std::vector<HostEntry> shots_, enemies_;
  uint32_t statistics_[2] = {};
  uint32_t side_record_ = 1;
};

bool SidesAgree() { return bench::HandlersToldAlike<GuestPass, HostPass>(); }

constexpr const char* kDisagreement = "the guest and host passes disagree";

void BM_GuestCollisionPass(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestPass>(state, SidesAgree, kDisagreement, kShots + kEnemies);
}
BENCHMARK(BM_GuestCollisionPass);

void BM_HostCollisionPass(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostPass>(state, SidesAgree, kDisagreement, kShots + kEnemies);
}
BENCHMARK(BM_HostCollisionPass);
ORVANE_BENCH_RATIO("one collision pass over 1,000 shot and 200 enemy entries, guest code against host code",
                   "BM_GuestCollisionPass", "BM_HostCollisionPass", 3.0);

}  // namespace
}  // namespace orvane::module
