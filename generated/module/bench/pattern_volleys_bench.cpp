// One frame of 300 volley-phase tasks of the four-phase attack cycle, 100
// of each variant, ten on each of 30 owners, against the same loop written
// as plain host code over host structures. The tasks start staggered (task
// i runs its set-up on frame i % 64, then its worker), so that in a frame
// some lower their part frames, some count down, some fire volleys and
// bursts and all of them wander. The task services are synthetic on both
// sides: each task's block is fetched by its handle, every started task
// has ended by the next frame, and a move order leaves the owner hovering.
// Both sides must start the same tasks and moves with the same words in the
// same order, and both ask their task services alike: the block by the
// handle on every run, and whether the awaited tasks still run. Every kWindow frames both sides go back to the start.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/args.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kOwners = 30;
constexpr uint32_t kTasksPerOwner = 10;
constexpr uint32_t kTasks = kOwners * kTasksPerOwner;
constexpr int kWindow = 400;
constexpr uint32_t kStartSeed = 0x13572468;
constexpr uint32_t kBlockBytes = 128;

int VariantOf(uint32_t i) { return static_cast<int>(i % 3); }
int StartFrameOf(uint32_t i) { return static_cast<int>(i % 64); }
int32_t DirectionOf(uint32_t i) { return (i / 3) % 2 == 0 ? 1 : -1; }

// A task or move that a frame started: the routine's address and the first
// five words of its block (0 where it had none).
struct Started {
  uint32_t routine;
  std::array<int32_t, 5> words;
  bool operator==(const Started&) const = default;
};

// --- the guest frame -------------------------------------------------------

struct GuestTask {
  uint32_t routine;  // the set-up, then the worker
  uint32_t block;
  bool alive;
};
std::vector<Started> g_guest_starts;
std::array<GuestTask, kTasks> g_guest_tasks;

uint32_t U(PPCContext& ctx, uint8_t* base, unsigned i) {
  return static_cast<uint32_t>(xrt::kit::detail::ReadPosition(ctx, base, i));
}
Started StartedWith(uint32_t routine, uint32_t block) {
  Started s{routine, {}};
  if (block != 0) {
    for (uint32_t k = 0; k < 5; ++k) s.words[k] = gp<be<int32_t>>(block)[k].get();
  }
  return s;
}
void TaskMemory(PPCContext& ctx, uint8_t* base) {
  const GuestTask& t = g_guest_tasks[U(ctx, base, 1) - 1];
  ctx.r3 = t.alive ? t.block : 0;
}
void SetRoutine(PPCContext& ctx, uint8_t* base) { g_guest_tasks[U(ctx, base, 1) - 1].routine = U(ctx, base, 2); }
void Kill(PPCContext& ctx, uint8_t* base) { g_guest_tasks[U(ctx, base, 1) - 1].alive = false; }
void StartTask(PPCContext& ctx, uint8_t* base) {
  g_guest_starts.push_back(StartedWith(U(ctx, base, 1), U(ctx, base, 2)));
  ctx.r3 = 1;
}
void Ended(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::AllocTaskMemory5), &TaskMemory);
    space_.code().RegisterFunction(c.Address(sym::SetTaskRoutine5), &SetRoutine);
    space_.code().RegisterFunction(c.Address(sym::KillTask5), &Kill);
    space_.code().RegisterFunction(c.Address(sym::StartTask20), &StartTask);
    space_.code().RegisterFunction(c.Address(sym::StartTask30), &StartTask);
    space_.code().RegisterFunction(c.Address(sym::InitMainTaskRecord), &StartTask);
    space_.code().RegisterFunction(c.Address(sym::HasRunningTask20), &Ended);
    space_.code().RegisterFunction(c.Address(sym::HasRunningTask30), &Ended);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    game->fire_anywhere = 1;
    for (uint32_t o = 0; o < kOwners; ++o) {
      const gp<ObjectRecord> owner(c.Address(sym::ObjectTable) + o * kObjectRecordSize);
      owner->active = 1;
      const gp<G2CWorkArea> area(space_.Alloc(sizeof(G2CWorkArea)));
      owner->work_address = area.address();
      const gp<TaskManager> manager(space_.Alloc(sizeof(TaskManager)));
      manager->main.routine = c.Address(sym::HoverUnitStep);
      area->task_manager = manager.address();
      owners_[o] = owner.address();
      managers_[o] = manager.address();
    }
    for (uint32_t i = 0; i < kTasks; ++i) {
      blocks_[i] = space_.Alloc(kBlockBytes);
      parameters_[i] = space_.Alloc(80);
      *gp<be<int32_t>>(parameters_[i]) = DirectionOf(i);
    }
    const CodeSymbol setups[3] = {sym::PatternQuadVolleySetup0, sym::PatternQuadVolleySetup1,
                                  sym::PatternQuadVolleySetup2};
    for (int v = 0; v < 3; ++v) setups_[v] = c.Address(setups[v]);
    g_guest_starts.reserve(kTasks * 4);
    Reset();
  }

  void Run() {
    if (frame_ == kWindow) Reset();
    g_guest_starts.clear();
    GuestContext c = Context();
    for (uint32_t i = 0; i < kTasks; ++i) {
      const GuestTask& t = g_guest_tasks[i];
      if (!t.alive || frame_ < StartFrameOf(i)) continue;
      const uint32_t o = i % kOwners;
      c.Call(t.routine, owners_[o], managers_[o], i + 1, parameters_[i]);
    }
    ++frame_;
  }
  const std::vector<Started>& Starts() const { return g_guest_starts; }

 private:
  GuestContext Context() { return space_.Context(); }
  void Reset() {
    for (uint32_t i = 0; i < kTasks; ++i) g_guest_tasks[i] = {setups_[VariantOf(i)], blocks_[i], true};
    *Context().Data<be<uint32_t>>(sym::RandomSeed) = kStartSeed;
    frame_ = 0;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t owners_[kOwners] = {}, managers_[kOwners] = {};
  uint32_t blocks_[kTasks] = {}, parameters_[kTasks] = {};
  uint32_t setups_[3] = {};
  int frame_ = 0;
};

// --- the host frame --------------------------------------------------------

struct HostRow {
  uint32_t volley, burst;
  int32_t series_adjust, level_step, passes, closing_wait, wander_y;
};

struct HostVolley {
  int32_t state, frames;
  uint32_t frame_task, volley_task, burst_task;
  int32_t gap, gap_reload, bits_a, bits_b, left, per_series, c, d, e;
  int32_t delay, delay_reload, bursts_left, per_pass, index;
  int32_t level, passes, flag, wander_direction, wander_phase, wander_delay;
};

struct HostTask {
  HostVolley m;
  bool set_up, alive;
};

class HostFrame {
 public:
  HostFrame() {
    // The routines' addresses, only to name the starts as the guest does.
    const xrt::kit::GuestImage& c = ThisImage();
    const CodeSymbol volleys[3] = {sym::QuadVolleyShot0, sym::QuadVolleyShot1, sym::QuadVolleyShot2};
    const CodeSymbol bursts[3] = {sym::QuadVolleyBurst0, sym::QuadVolleyBurst1, sym::QuadVolleyBurst2};
    const int32_t adjust[3] = {-12, 4, 4}, level_step[3] = {2, 1, 1}, passes[3] = {2, 2, 1};
    const int32_t closing[3] = {48, 32, 64}, wander_y[3] = {294, 274, 274};
    for (int v = 0; v < 3; ++v) {
      rows_[v] = {
          c.Address(volleys[v]), c.Address(bursts[v]), adjust[v], level_step[v], passes[v], closing[v], wander_y[v]};
    }
    frames_down_ = c.Address(sym::PairFramesDown);
    frames_up_ = c.Address(sym::PairFramesUp);
    mover_ = c.Address(sym::MoveUnitToPoint);
    starts_.reserve(kTasks * 4);
    Reset();
  }

  void Run() {
    benchmark::DoNotOptimize(step_);
    benchmark::DoNotOptimize(memory_);
    benchmark::DoNotOptimize(running_);
    if (frame_ == kWindow) Reset();
    starts_.clear();
    for (uint32_t i = 0; i < kTasks; ++i) {
      HostTask& t = tasks_[i];
      if (!t.alive || frame_ < StartFrameOf(i)) continue;
      step_(*this, t, i);
    }
    ++frame_;
  }
  const std::vector<Started>& Starts() const { return starts_; }

 private:
  void Reset() {
    for (HostTask& t : tasks_) t = {{}, false, true};
    seed_ = kStartSeed;
    frame_ = 0;
  }
  uint32_t Advance() { return seed_ = seed_ * 1103515245u + 12345u; }
  int32_t Random(uint32_t n) { return static_cast<int32_t>((Advance() >> 16) % (n + 1)); }
  // A start: logged, and it gets the handle 1.
  uint32_t Start(uint32_t routine, std::array<int32_t, 5> words) {
    starts_.push_back({routine, words});
    return 1;
  }
  // The task services, as plain calls: a task's block by its handle, and
  // whether a started task still runs (none does by the next frame).
  static HostVolley* Memory(HostFrame& f, uint32_t handle) {
    HostTask& t = f.tasks_[handle - 1];
    return t.alive ? &t.m : nullptr;
  }
  static bool Running(HostFrame&, uint32_t) { return false; }

  static void Step(HostFrame& f, HostTask& t, uint32_t i) {
    HostVolley* m = f.memory_(f, i + 1);
    if (m == nullptr) return;
    if (!t.set_up) {
      f.SetUp(*m, VariantOf(i), DirectionOf(i));
      t.set_up = true;
    } else {
      t.alive = f.Volley(*m, VariantOf(i));
    }
  }
  void SetUp(HostVolley& m, int v, int32_t direction) {
    m = {};
    m.gap_reload = 20;
    m.bits_a = static_cast<int32_t>((Advance() >> 16) % 2);
    m.left = m.per_series = 4;
    m.d = 3;
    m.e = 1;
    m.delay = 64;
    m.delay_reload = 8;
    m.bursts_left = m.per_pass = 1;
    m.level = 3;
    m.passes = rows_[v].passes;
    m.wander_direction = direction;
  }
  void Wander(HostVolley& m, int32_t y_base) {
    if (m.wander_phase == 0) {
      m.wander_phase = 1;  // the owner always hovers
      m.wander_delay = 8 + Random(64);
      return;
    }
    if (--m.wander_delay > 0) return;
    const int32_t r = Random(24), s = Random(32);
    const uint32_t x = static_cast<uint32_t>(60 - m.wander_direction * (r + 8)) << 17;
    Start(mover_, {3, static_cast<int32_t>(x), (y_base + s) << 16, 0, 0});
    m.wander_phase = 0;
    m.wander_direction = -m.wander_direction;
  }
  // Every task the loop starts has ended by the time it is asked about.
  bool Volley(HostVolley& m, int v) {
    const HostRow& row = rows_[v];
    Wander(m, row.wander_y);
    switch (m.state) {
      case 0:
        if (--m.frames > 0) break;
        m.volley_task = m.burst_task = 0;
        m.frame_task = Start(frames_down_, {});
        m.state = 1;
        m.frames = 64;
        break;
      case 1:
        if (running_(*this, m.frame_task) || running_(*this, m.burst_task)) break;
        if (m.frames != 0) {
          --m.frames;
          break;
        }
        if (--m.gap >= 0) break;
        m.gap = m.gap_reload;
        if (v == 0) {
          m.volley_task = Start(row.volley, {m.bits_b & 1, m.bits_a & 1, m.c, m.d, m.e});
        } else {
          m.volley_task = Start(row.volley, {m.bits_b & 1, m.bits_a & 1, m.c, 0, 0});
        }
        m.c += 4;
        ++m.bits_a;
        ++m.bits_b;
        if (v == 0) ++m.d;
        if (--m.left > 0) break;
        m.c += row.series_adjust;
        if (v == 0) {
          m.d = 4;
          ++m.e;
        }
        m.frames = 0;
        m.state = 5;
        m.left = m.per_series;
        break;
      case 5:
        if (running_(*this, m.volley_task)) break;
        if (m.frames != 0) {
          --m.frames;
          break;
        }
        if (v == 2) {
          if (--m.delay >= 0) break;
          m.delay = m.delay_reload;
          m.burst_task = Start(row.burst, {m.level, m.flag, m.index, 0, 0});
          ++m.index;
          if (--m.bursts_left > 0) break;
          m.index = 0;
          m.bursts_left = m.per_pass;
        } else {
          m.burst_task = Start(row.burst, {m.level, m.flag, 0, 0, 0});
        }
        m.level = std::min(m.level + row.level_step, 5);
        m.flag = 1;
        m.state = 1;
        m.frames = 32;
        if (--m.passes > 0) break;
        m.frames = row.closing_wait;
        m.state = 11;
        m.frame_task = Start(frames_up_, {});
        break;
      case 11:
        if (running_(*this, m.frame_task)) break;
        if (m.frames != 0) {
          --m.frames;
          break;
        }
        return false;
      default:
        break;
    }
    return true;
  }

  using StepRoutine = void (*)(HostFrame&, HostTask&, uint32_t);
  StepRoutine step_ = &HostFrame::Step;
  HostVolley* (*memory_)(HostFrame&, uint32_t) = &HostFrame::Memory;
  bool (*running_)(HostFrame&, uint32_t) = &HostFrame::Running;
  HostRow rows_[3] = {};
  uint32_t frames_down_ = 0, frames_up_ = 0, mover_ = 0;
  std::array<HostTask, kTasks> tasks_{};
  uint32_t seed_ = 0;
  int frame_ = 0;
  std::vector<Started> starts_;
};

// Both sides make the same starts over a whole window and into the next.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    size_t total = 0;
    for (int f = 0; f < kWindow + 100; ++f) {
      guest.Run();
      host.Run();
      if (guest.Starts() != host.Starts()) return false;
      total += guest.Starts().size();
    }
    return total != 0;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames started different tasks";

void BM_GuestPatternVolleys(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kTasks);
}
BENCHMARK(BM_GuestPatternVolleys);

void BM_HostPatternVolleys(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kTasks);
}
BENCHMARK(BM_HostPatternVolleys);
ORVANE_BENCH_RATIO("one frame of 300 volley-phase tasks, guest code against host code", "BM_GuestPatternVolleys",
                   "BM_HostPatternVolleys", 3.0);

}  // namespace
}  // namespace orvane::module
