// One frame of 200 boss-pattern tasks on the countdown frame, 25 in each of
// eight bosses' 30-record pools, against the same loop written as plain
// host code over host structures. Every boss runs the same mix of the four
// patterns that repeat until asked to stop (the centre shot, the aimed
// pair, the rotating stream and the turning stream), started together and
// then staggered: each task's delay differs, and every third task is in
// the middle of a volley. The bullet service and the aim are recording
// doubles on the guest side and plain calls on the host side; both sides
// must make the same shots in the same order. Both walk their pools the
// same way: each running record's task finds its record by its handle.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/guest/memory.h"
#include "xrt/kit/args.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBosses = 8;
constexpr uint32_t kTasksPerBoss = 25;
constexpr uint32_t kTasks = kBosses * kTasksPerBoss;

enum class Pattern : uint8_t { kCentre, kPair, kRotating, kTurning };
// With 25 tasks to a boss, t runs from 0 to 24, so each boss has seven centre shots and six of
// each other pattern.
Pattern PatternOf(uint32_t t) { return static_cast<Pattern>(t % 4); }
CodeSymbol StarterOf(Pattern p) {
  switch (p) {
    case Pattern::kCentre:
      return sym::CenterAimedShotStarter;
    case Pattern::kPair:
      return sym::TwinMuzzleAimedPairStarter;
    case Pattern::kRotating:
      return sym::RotatingCenterShotStarter;
    default:
      return sym::TurningTwinStreamStarter;
  }
}
constexpr int32_t kTurningVolleys = 3;

// The set-up both sides start from: each boss's reference point, and each
// task's delay, whether it is mid-volley, and the turning streams' parity.
int32_t PointX(uint32_t m) { return static_cast<int32_t>(100 + 10 * m) << 16; }
// Coordinates are 16.16 fixed point: boss 2 stands at x 120, y 206, both shifted up 16 bits.
int32_t PointY(uint32_t m) { return static_cast<int32_t>(200 + 3 * m) << 16; }
int32_t DelayOf(uint32_t i) { return static_cast<int32_t>(i % 37); }
bool MidVolley(uint32_t i) { return i % 3 == 1; }
int32_t ParityOf(uint32_t i) { return static_cast<int32_t>(i & 1); }

// The aim both sides give.
int32_t HostAim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }

// The defaulted equality compares all eight values, so comparing two vectors of these checks the
// arguments and the order of the shots together.
struct ShotMade {
  int32_t kind, x, y, term, direction, a, b, extra;
  bool operator==(const ShotMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

std::vector<ShotMade> g_guest_shots;

int32_t R(PPCContext& ctx, uint8_t* base, unsigned i) {
  return static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, base, i));
}
// The list it appends to is a global because a registered routine receives only the context and
// the memory base. Position 0 of the call is not recorded.
void RecordBullet(PPCContext& ctx, uint8_t* b) {
  g_guest_shots.push_back(
      {R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5), R(ctx, b, 6), R(ctx, b, 7), R(ctx, b, 8)});
}
// The coordinates arrive in r4 and r5 and the angle goes back in r3, the PowerPC return register.
void Aim(PPCContext& ctx, uint8_t*) {
  ctx.r3 = static_cast<uint32_t>(HostAim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
}

class GuestFrame {
 public:
  // The doubles are registered before any guest code runs. Records, work areas and managers come
  // next, then one frame for the starters, and only then the stagger, which writes into memory the
  // tasks must already have.
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &RecordBullet);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &Aim);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    game->fire_anywhere = 1;
    // One parameter block serves all the tasks of all the bosses. Its first word must equal the
    // volley count the host side starts with.
    const uint32_t parameters = space_.Alloc(80);
    *gp<be<int32_t>>(parameters) = kTurningVolleys;
    *gp<be<int32_t>>(parameters + 4) = 1;
    for (uint32_t m = 0; m < kBosses; ++m) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + m * kObjectRecordSize);
      o->active = 1;
      const gp<G2CWorkArea> area(space_.Alloc(sizeof(G2CWorkArea)));
      o->work_address = area.address();
      area->attack_origin()[0] = PointX(m);
      area->attack_origin()[1] = PointY(m);
      objects_[m] = o.address();
      managers_[m] = c.Call<uint32_t>(sym::InitTaskManager, o.address(), 0u);
      for (uint32_t t = 0; t < kTasksPerBoss; ++t) {
        c.Call<uint32_t>(sym::StartTask30, managers_[m], c.Address(StarterOf(PatternOf(t))), parameters);
      }
    }
    Frame();  // the starters
    for (uint32_t m = 0; m < kBosses; ++m) {
      const gp<TaskManager> manager(managers_[m]);
      // Here t counts running records, not slots. PatternOf(t) is right only while the running
      // records stand in the order the tasks were started.
      uint32_t t = 0;
      for (const TaskRecord& r : manager->pool30) {
        if (r.state.get() == 0) continue;
        if (r.memory.address.get() == 0) throw std::runtime_error("a pattern did not start");
        const uint32_t i = m * kTasksPerBoss + t;
        const gp<BossPatternHead> head(r.memory.address.get());
        head->frame.wait = DelayOf(i);
        // Refilling steps_left puts the task inside a volley, as left = shots does in HostFrame.
        if (MidVolley(i)) head->frame.steps_left = head->frame.steps.get();
        if (PatternOf(t) == Pattern::kTurning) *gp<be<int32_t>>(r.memory.address.get() + 56) = ParityOf(i);
        ++t;
      }
      if (t != kTasksPerBoss) throw std::runtime_error("a pattern did not start");
    }
  }

  void Run() {
    g_guest_shots.clear();
    Frame();
  }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }

 private:
  GuestContext Context() { return space_.Context(); }
  // Bosses run in index order, and the host walks its pools in the same order; otherwise the two
  // shot lists could not be compared element by element.
  void Frame() {
    GuestContext c = Context();
    for (uint32_t m = 0; m < kBosses; ++m) c.Call(sym::RunTasks, objects_[m], managers_[m]);
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kBosses] = {}, managers_[kBosses] = {};
};

// --- the host frame --------------------------------------------------------

struct HostTask {
  Pattern pattern;
  uint32_t boss;
  // wait counts down only while left is 0, and countdown only while left is not. pause and period
  // are the values they are reloaded with.
  int32_t wait, pause, countdown, period, left, shots;
  int32_t heading, kind, term;
  int32_t volleys_left, volleys, parity;
};

// Turns by at most step along the shorter way round a circle of 512. From 500 towards 10 the
// difference is -490 & 511 = 22, under 256, so step 1 gives 501. A difference of exactly 256 turns
// downwards.
int32_t HostTurn(int32_t target, int32_t current, int32_t step) {
  const int32_t d = (target - current) & 511;
  if (d == 0) return current;
  if (d < 256) return (d <= step ? target : current + step) & 511;
  return (512 - d <= step ? target : current - step) & 511;
}

void HostShot(std::vector<ShotMade>& shots, const ShotMade& s) { shots.push_back(s); }
using HostShotRoutine = void (*)(std::vector<ShotMade>&, const ShotMade&);

// The host pool: like the guest's, each running record holds a handle, and
// a task finds its record by its handle, once a frame and again for the
// stop word at a volley's end.
struct HostRecord {
  uint16_t handle = 0, state = 0, stop = 0;
  HostTask* task = nullptr;
};
struct HostPool {
  HostRecord records[30];
  // A linear search, so handle 25 is found only after passing 24 other records. A record with
  // state 0 never matches, whatever its handle.
  HostRecord* Find(uint16_t handle) {
    for (HostRecord& r : records) {
      if (r.state != 0 && r.handle == handle) return &r;
    }
    return nullptr;
  }
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t m = 0; m < kBosses; ++m) {
      for (uint32_t t = 0; t < kTasksPerBoss; ++t) {
        const uint32_t i = m * kTasksPerBoss + t;
        HostTask& k = tasks_[i];
        k = {};
        k.pattern = PatternOf(t);
        k.boss = m;
        // Only the turning stream turns on from this value. The pair and the rotating stream
        // replace it with the aim at a volley's first shot, and the centre shot doesn't read it.
        k.heading = 256;
        // These settings must equal what the guest starters set up, or SidesAgree fails.
        switch (k.pattern) {
          case Pattern::kCentre:
            k.pause = 32, k.period = 8, k.shots = 3, k.kind = 59, k.term = -12;
            break;
          case Pattern::kPair:
            k.pause = 16, k.period = 4, k.shots = 3, k.kind = 19, k.term = 0;
            break;
          case Pattern::kRotating:
            k.pause = 32, k.period = 8, k.shots = 2, k.kind = 59, k.term = -12;
            break;
          default:
            k.pause = 64, k.period = 4, k.shots = 4, k.kind = 61, k.term = -8;
            k.volleys_left = k.volleys = kTurningVolleys;
            k.parity = ParityOf(i);
            break;
        }
        k.wait = DelayOf(i);
        // countdown is still 0, so such a task fires on the first frame. Its staggered wait is
        // kept and runs after the volley.
        if (MidVolley(i)) k.left = k.shots;
        // Handles run from 1 to 25, leaving five records idle. The record points into this
        // object's own tasks_ array, so a copied or moved HostFrame would still point at the old
        // one.
        pools_[m].records[t] = {static_cast<uint16_t>(t + 1), 1, 0, &k};
      }
    }
    // A task makes at most two shots a frame, so 400 places are enough and no timed frame
    // reallocates.
    shots_.reserve(kTasks * 2);
  }

  void Run() {
    // Hiding both pointers' values from the optimiser keeps the shot and step calls indirect, so
    // they can't be inlined into the loop.
    benchmark::DoNotOptimize(shot_);
    benchmark::DoNotOptimize(step_);
    shots_.clear();
    for (HostPool& pool : pools_) {
      for (const HostRecord& r : pool.records) {
        if (r.state != 0) step_(*this, pool, r.handle);
      }
    }
  }
  const std::vector<ShotMade>& Shots() const { return shots_; }

 private:
  static void Step(HostFrame& frame, HostPool& pool, uint16_t handle) {
    HostRecord* r = pool.Find(handle);
    if (r == nullptr) return;
    frame.Step(pool, handle, *r->task);
  }
  void Step(HostPool& pool, uint16_t handle, HostTask& k) {
    const int32_t ax = PointX(k.boss), ay = PointY(k.boss);
    if (k.left == 0) {
      // The test is for below zero, so a wait of 32 lasts 33 frames. The last of them only opens
      // the volley; no shot is made until a later frame.
      if (--k.wait < 0) {
        k.wait = k.pause;
        k.left = k.shots;
        if (k.pattern == Pattern::kTurning) k.term = -8;
      }
      return;
    }
    if (--k.countdown >= 0) return;
    // A period of 8 puts shots 9 frames apart. The value left after a volley's last shot also
    // delays the next volley's first one.
    k.countdown = k.period;
    // Must be read before left is decremented below.
    const bool first = k.left == k.shots;
    switch (k.pattern) {
      case Pattern::kCentre: {
        // For boss 0, y is 200 - 72 = 128, and the aim is 3 * 100 + 128 = 428. This pattern aims
        // afresh at each shot.
        const int32_t y = ay - (72 << 16);
        shot_(shots_, {k.kind, ax, y, k.term, HostAim(ax, y), 7, 16, 0});
        break;
      }
      case Pattern::kPair: {
        const int32_t y = ay + (41 << 16);
        // Aimed once a volley from the middle, so both muzzles share one heading and later shots
        // don't follow the target.
        if (first) k.heading = HostAim(ax, y);
        shot_(shots_, {k.kind, ax + (45 << 16), y, k.term, k.heading, 5, 48, 0});
        shot_(shots_, {k.kind, ax - (45 << 16), y, k.term, k.heading, 5, 24, 0});
        break;
      }
      case Pattern::kRotating: {
        const int32_t y = ay - (24 << 16);
        if (first) k.heading = HostAim(ax, y);
        shot_(shots_, {k.kind, ax, y, k.term, k.heading, 16, 32, 0});
        // The sum is not masked to 511: boss 1 aims at 509 and its second shot carries 525, which
        // the guest must match as it stands.
        k.heading += 16;
        break;
      }
      default: {
        // One unit of turn per shot: boss 0 aims at 500, so the heading goes from 256 to 257 and
        // the two streams leave at 313 and 201.
        k.heading = HostTurn(HostAim(ax, ay), k.heading, 1);
        const int32_t ways = 4 + (k.parity & 1);
        shot_(shots_, {k.kind, ax - (30 << 16), ay, k.term, k.heading + 56, ways, 24, -1});
        shot_(shots_, {k.kind, ax + (30 << 16), ay, k.term, k.heading - 56, ways, 24, -1});
        break;
      }
    }
    if (--k.left >= 1) return;
    if (k.pattern == Pattern::kTurning) {
      // Stretches the gap before the next volley from 5 frames to 9. As left is refilled at once,
      // volleys within a set follow without the long wait.
      k.countdown += 4;
      ++k.parity;
      k.left = k.shots;
      if (const HostRecord* r = pool.Find(handle); r != nullptr && r->stop != 0) return;
      // Sets grow by one volley each time: 3, then 4, up to 8. Clearing left sends the task into
      // its wait between sets.
      if (--k.volleys_left < 1) {
        k.left = 0;
        k.volleys = std::min(k.volleys + 1, 8);
        k.volleys_left = k.volleys;
      }
      return;
    }
    k.left = 0;
    // Carried from volley to volley and not reset: -12, -10, -8 and so on.
    if (k.pattern == Pattern::kRotating) k.term += 2;
    if (const HostRecord* r = pool.Find(handle); r != nullptr && r->stop != 0) return;
  }

  using StepRoutine = void (*)(HostFrame&, HostPool&, uint16_t);
  // Step is overloaded; the pointer's type picks the static one.
  StepRoutine step_ = &HostFrame::Step;
  HostPool pools_[kBosses];
  HostShotRoutine shot_ = &HostShot;
  HostTask tasks_[kTasks];
  std::vector<ShotMade> shots_;
};

// Both sides' first frames from the set-up, and a later one, agree.
bool SidesAgree() {
  // The static result means the comparison runs once and both benchmarks share it. The two sides
  // advance together, and each of the 120 frames is compared.
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    for (int f = 0; f < 120; ++f) {
      guest.Run();
      host.Run();
      if (guest.Shots() != host.Shots()) return false;
      // Two empty lists would compare equal, so the first frame must hold shots; the mid-volley
      // tasks fire in it.
      if (f == 0 && guest.Shots().empty()) return false;
    }
    return true;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames made different shots";

void BM_GuestBossPatterns(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kTasks);
}
BENCHMARK(BM_GuestBossPatterns);

void BM_HostBossPatterns(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kTasks);
}
BENCHMARK(BM_HostBossPatterns);
// The strings repeat the names of the benchmark functions above, so renaming one means changing
// its string too.
ORVANE_BENCH_RATIO("one frame of 200 boss-pattern tasks, guest code against host code", "BM_GuestBossPatterns",
                   "BM_HostBossPatterns", 3.0);

}  // namespace
}  // namespace orvane::module
