// One frame of 300 wing-and-turret sub-tasks (the common build's fan,
// sweep, converge and turret-burst workers), 30 for each of ten units, on a
// task double, against the same loop written as plain host code over host
// structures. The task calls, the bullet pool and the aim are host doubles
// on the guest side and plain code on the host side; both sides must queue
// the same requests in the same order and draw the same seeds.
//
// The tasks are started and run into their firing phases once; every
// kWindow frames both sides go back to that set-up, so no task ends while
// it is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// Keeps the same running bullet-pattern tasks twice, once as guest code working in guest memory
// and once as HostFrame's structs, and steps both a frame at a time. In a guest frame the live
// tasks' routines are called, and their bullets pass through PoolAlloc and PoolCopy into
// g_guest_shots; the host loop pushes its own through Shot. The tasks of a side share one random
// seed, so both sides have to visit units and tasks in the same order and draw at the same points.
// Each Run leaves one frame's shots and the seed behind, and SidesAgree steps both sides together
// and compares these.
constexpr uint32_t kManagers = 10;  // units, each with 30 sub-tasks
constexpr uint32_t kTasksPerManager = 30;
// Counting the starter's frame as the first, the fan and sweep sprays begin on frame 18 and the
// aimed volleys on frame 66. The turret bursts begin on frame 194, inside the window.
constexpr int kWarmUp = 100;  // frames until both the sprays and the aimed volleys run
constexpr int kWindow = 300;  // frames before both sides go back to the set-up
constexpr uint32_t kSeed = 0x1234567;

enum class Task : uint8_t { kFan, kSweep, kConverge, kTurret };
// Thirty tasks dealt out in turn give each unit 8 fans, 8 sweeps, 7 converges and 7 turrets.
Task TaskOf(uint32_t i) { return static_cast<Task>(i % 4); }

// The unit's points, different per manager (16.16).
int32_t Px(uint32_t m, int32_t x) { return static_cast<int32_t>((x + 2 * static_cast<int32_t>(m)) * 0x10000); }
int32_t Py(uint32_t m, int32_t y) { return static_cast<int32_t>((y + 3 * static_cast<int32_t>(m)) * 0x10000); }
struct PointSet {
  int32_t x, y, wing_ax, wing_ay, wing_bx, wing_by, turret_ax, turret_ay, turret_bx, turret_by;
  int32_t spiral_ax, spiral_ay, spiral_bx, spiral_by;
};
// Both sides take their points from here. Unit 3, for example, has its own point at (106, 59),
// stored as 106 * 0x10000 and 59 * 0x10000.
PointSet PointsOf(uint32_t m) {
  return {Px(m, 100), Py(m, 50),  Px(m, 60),  Py(m, 70),  Px(m, 140), Py(m, 72), Px(m, 80),
          Py(m, 90),  Px(m, 120), Py(m, 94),  Px(m, 90),  Py(m, 60),  Px(m, 110), Py(m, 62)};
}

// Stands in for aiming on both sides, so a difference in shots can't come from the aim. It depends
// on the position alone and stays within 0 to 511: the point (100, 102) gives 300 + 102 = 402.
uint32_t HostAim(int32_t x, int32_t y) { return static_cast<uint32_t>(3 * (x >> 16) + (y >> 16)) & 511; }

struct ShotMade {
  int32_t kind, x, y, speed, angle, count, spacing, extra;
  bool operator==(const ShotMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

constexpr uint32_t kPoolEntries = 64;
// The doubles are plain functions without an object to reach, so their state is global. A second
// GuestFrame would take over the pool and the tasks of the first.
std::vector<ShotMade> g_guest_shots;
uint32_t g_pool = 0, g_pool_next = 0;

// Hands out the 64 entries in a ring, so a request has to be copied before 64 more are allocated.
// Every field that PoolCopy reads is set here, which keeps a reused entry from showing values of
// its previous shot.
void PoolAlloc(PPCContext& ctx, uint8_t* base) {
  const uint32_t r = g_pool + sizeof(BulletRequest) * (g_pool_next++ % kPoolEntries);
  auto* e = reinterpret_cast<BulletRequest*>(base + r);
  e->state = 1;
  e->kind = static_cast<uint8_t>(ctx.r3);
  e->x = static_cast<int32_t>(ctx.r4);
  e->y = static_cast<int32_t>(ctx.r5);
  e->speed = static_cast<int16_t>(ctx.r6);
  e->direction = static_cast<uint16_t>(ctx.r7);
  e->layer_offset = 0;
  e->fan_count = 1;
  e->fan_spacing = 0;
  ctx.r3 = r;
}
void PoolCopy(PPCContext& ctx, uint8_t* base) {
  const auto* e = reinterpret_cast<const BulletRequest*>(base + static_cast<uint32_t>(ctx.r3));
  // Count and spacing matter just for state 2. For other states both are recorded as 0, which is
  // what the default arguments of HostFrame::Shot give, although PoolAlloc starts the count at 1.
  const bool fan = e->state == 2;
  g_guest_shots.push_back({e->kind, e->x.get(), e->y.get(), e->speed.get(), e->direction.get(),
                           fan ? e->fan_count.get() : 0, fan ? e->fan_spacing.get() : 0, e->layer_offset.get()});
  ctx.r3 = 1;
}
void AimDouble(PPCContext& ctx, uint8_t*) {
  ctx.r3 = HostAim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5));
}

// The task double: handle h (1 to 300) owns block h - 1 of a guest array;
// its routine and whether it runs are host words.
constexpr uint32_t kTasks = kManagers * kTasksPerManager;
constexpr uint32_t kBlockSize = 128;
struct TaskDouble {
  uint32_t blocks = 0;
  uint32_t routine[kTasks] = {};
  bool alive[kTasks] = {};
};
TaskDouble g_tasks;
// Answers 0 for a dead task or a handle out of range. Handle 0 wraps to the largest unsigned
// number when 1 is subtracted, so the same comparison catches it.
void TaskMemory(PPCContext& ctx, uint8_t*) {
  const uint32_t h = static_cast<uint32_t>(ctx.r4) - 1;
  ctx.r3 = h < kTasks && g_tasks.alive[h] ? g_tasks.blocks + kBlockSize * h : 0;
}
// Expects a handle from 1 to kTasks, as Frame passes them. The new routine is first called in the
// next frame, because Frame has already read the old one for this call.
void TaskRoutine(PPCContext& ctx, uint8_t*) {
  g_tasks.routine[static_cast<uint32_t>(ctx.r4) - 1] = static_cast<uint32_t>(ctx.r5);
  ctx.r3 = 1;
}
void TaskKill(PPCContext& ctx, uint8_t*) {
  g_tasks.alive[static_cast<uint32_t>(ctx.r4) - 1] = false;
  ctx.r3 = 1;
}

CodeSymbol StarterOf(Task t) {
  switch (t) {
    case Task::kFan:
      return sym::FanBarrageStarter;
    case Task::kSweep:
      return sym::SweepBarrageStarter;
    case Task::kConverge:
      return sym::ConvergeBarrageStarter;
    default:
      return sym::TurretBurstStarter;
  }
}

PPCImageInfo NormalBuildImage() {
  // The build has to be set before the image is asked for. This runs while space_ is initialized,
  // so the addresses the constructor looks up afterwards are those of this build.
  SetBuild(kSelaNormalBuild);
  return ImageInfo();
}

class GuestFrame {
 public:
  // Registers the doubles, lays out units and tasks, runs the warm-up and saves the result. The
  // doubles have to be in place before the first Frame, and Save has to come last, since Restore
  // goes back to exactly what it copied.
  GuestFrame() {
    GuestContext c = Context();
    g_pool = space_.Alloc(sizeof(BulletRequest) * kPoolEntries);
    space_.code().RegisterFunction(c.Address(sym::AllocBullet), &PoolAlloc);
    space_.code().RegisterFunction(c.Address(sym::CopyBulletTemplate), &PoolCopy);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &AimDouble);
    // The part animations the barrages start are not timed here.
    space_.code().RegisterFunction(c.Address(sym::StartTask20), &bench::ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AllocTaskMemory30), &TaskMemory);
    space_.code().RegisterFunction(c.Address(sym::SetTaskRoutine30), &TaskRoutine);
    space_.code().RegisterFunction(c.Address(sym::KillTask30), &TaskKill);
    g_tasks.blocks = space_.Alloc(kBlockSize * kTasks);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    *c.Data<be<uint32_t>>(sym::RandomSeed) = kSeed;
    for (uint32_t m = 0; m < kManagers; ++m) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + m * kObjectRecordSize);
      o->active = 1;
      const uint32_t work = space_.Alloc(kWorkSize);
      o->work_address = work;
      works_[m] = work;
      const PointSet p = PointsOf(m);
      // Writes a point as two big-endian words, x at the offset and y four bytes on. The offsets
      // are where the guest tasks look for their points, and the host reads the same values from
      // PointSet.
      const auto put = [&](uint32_t offset, int32_t x, int32_t y) {
        *gp<be<int32_t>>(work + offset) = x;
        *gp<be<int32_t>>(work + offset + 4) = y;
      };
      put(8, p.x, p.y);
      put(10120, p.turret_ax, p.turret_ay);
      put(10128, p.turret_bx, p.turret_by);
      put(10152, p.wing_ax, p.wing_ay);
      put(10160, p.wing_bx, p.wing_by);
      put(10192, p.spiral_ax, p.spiral_ay);
      put(10200, p.spiral_bx, p.spiral_by);
      objects_[m] = o.address();
      for (uint32_t i = 0; i < kTasksPerManager; ++i) {
        const uint32_t h = m * kTasksPerManager + i;
        g_tasks.routine[h] = c.Address(StarterOf(TaskOf(i)));
        g_tasks.alive[h] = true;
      }
    }
    for (int f = 0; f < kWarmUp; ++f) Frame();
    for (uint32_t h = 0; h < kTasks; ++h) {
      // Frame skips dead tasks, so a task lost in the warm-up would make the timed frames shorter
      // without any other sign.
      if (!g_tasks.alive[h]) throw std::runtime_error("a sub-task ended before it was timed");
    }
    Save();
  }

  void Run() {
    // The 301st call goes back before it runs its frame, so a window is 300 frames from the saved
    // state. HostFrame::Run counts the same way, which keeps the two sides on the same frame.
    if (frame_ == kWindow) Restore();
    g_guest_shots.clear();
    Frame();
    ++frame_;
  }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }
  uint32_t SeedWord() { return Context().Data<be<uint32_t>>(sym::RandomSeed)->get(); }

 private:
  // Has to reach past the last point written, the one at offset 10200, which ends at 10208.
  static constexpr uint32_t kWorkSize = 10272;
  GuestContext Context() { return space_.Context(); }
  // Goes through the tasks unit by unit, the order HostFrame::Frame follows. A task receives its
  // object's address, the unit number and its handle, which is h + 1 so that 0 is no task.
  void Frame() {
    GuestContext c = Context();
    for (uint32_t m = 0; m < kManagers; ++m) {
      for (uint32_t i = 0; i < kTasksPerManager; ++i) {
        const uint32_t h = m * kTasksPerManager + i;
        if (g_tasks.alive[h]) c.Call(g_tasks.routine[h], objects_[m], m, h + 1, 0u);
      }
    }
  }
  struct Region {
    uint32_t address, size;
    std::vector<uint8_t> bytes;
  };
  // Copies the task blocks, the seed and the object records, plus the host-side routines and alive
  // flags. Other guest memory keeps its changes over a Restore, so any further state that steers
  // the tasks has to be added to this list.
  void Save() {
    GuestContext c = Context();
    regions_.push_back({g_tasks.blocks, kBlockSize * kTasks, {}});
    regions_.push_back({c.Address(sym::RandomSeed), 4, {}});
    for (uint32_t m = 0; m < kManagers; ++m) regions_.push_back({objects_[m], kObjectRecordSize, {}});
    for (Region& r : regions_) {
      r.bytes.resize(r.size);
      std::memcpy(r.bytes.data(), space_.base() + r.address, r.size);
    }
    saved_tasks_ = g_tasks;
  }
  void Restore() {
    for (const Region& r : regions_) std::memcpy(space_.base() + r.address, r.bytes.data(), r.size);
    g_tasks = saved_tasks_;
    frame_ = 0;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), NormalBuildImage()};
  uint32_t objects_[kManagers] = {}, works_[kManagers] = {};
  std::vector<Region> regions_;
  TaskDouble saved_tasks_;
  int frame_ = 0;
};

// --- the host frame --------------------------------------------------------

struct HostFan {
  int32_t aimed, reload, volleys_left, volleys, shortening, further, aim, angle_a, angle_b, sway_step, sway_count;
  int32_t aimed_speed, spacing, spray, spray_speed, reset_seen, phase, swaying, breathing, breath_step, breath_count;
};
struct HostSweep {
  int32_t aimed, reload, volleys_left, volleys, shortening, further, aim, single_a, second_a, fan_a, single_b;
  int32_t second_b, fan_b, drift_step, drift_count, aimed_speed, offset, second_spacing, fan_spacing, volley;
  int32_t volley_speed, reset_seen, phase, drifting;
};
struct HostConverge {
  int32_t aimed, reload, volleys_left, volleys, shortening, further, aim, angle_a, angle_b, aimed_speed, wing;
  int32_t wing_speed, reset_seen, phase, tracking;
};
struct HostTurret {
  int32_t burst, pause_cut, burst_reload, volleys_left, turret_volleys, closing_volleys, bursts_left, bursts;
  int32_t waves_left, turret_a, turret_b, turret_speed, spiral, spiral_a, spiral_b, spiral_step, pairs;
  int32_t closing_speed, next_closing_speed, closing_count, next_closing_count;
};
// The task field tells which union member is in use, and Start fills that member. HostFrame saves
// and restores whole units with memcpy, so these structs have to stay trivially copyable; a vector
// in one of them would break that.
struct HostTask {
  Task task;
  bool alive;
  union {
    HostFan fan;
    HostSweep sweep;
    HostConverge converge;
    HostTurret turret;
  };
};
struct HostUnit {
  PointSet p;
  uint32_t target;
  HostTask tasks[kTasksPerManager];
};

class HostFrame {
 public:
  HostFrame() {
    seed_ = kSeed;
    for (uint32_t m = 0; m < kManagers; ++m) {
      units_[m].p = PointsOf(m);
      units_[m].target = 0;
      for (uint32_t i = 0; i < kTasksPerManager; ++i) {
        HostTask& t = units_[m].tasks[i];
        t.task = TaskOf(i);
        t.alive = false;
      }
    }
    // The first frame runs the starters in pool order, then the workers.
    for (uint32_t m = 0; m < kManagers; ++m) {
      // Each start draws once for its phase or pair count, so the tasks have to start in the
      // guest's order to get the same values.
      for (HostTask& t : units_[m].tasks) Start(units_[m], t);
    }
    // Counts from 1 because the starts above used up the first of the 100 frames, as they do on
    // the guest side.
    for (int f = 1; f < kWarmUp; ++f) Frame();
    std::memcpy(saved_units_, units_, sizeof(units_));
    saved_seed_ = seed_;
  }

  void Run() {
    if (frame_ == kWindow) {
      std::memcpy(units_, saved_units_, sizeof(units_));
      seed_ = saved_seed_;
      frame_ = 0;
    }
    shots_.clear();
    Frame();
    ++frame_;
  }
  const std::vector<ShotMade>& Shots() const { return shots_; }
  uint32_t SeedWord() const { return seed_; }

 private:
  // Moves the seed on and takes its upper 16 bits modulo m. A draw whose result hardly matters
  // still can't be dropped or moved, since later draws of other tasks follow from it.
  int32_t Draw(uint32_t m) {
    seed_ = NextSeed(seed_);
    return static_cast<int32_t>((seed_ >> 16) % m);
  }
  void Shot(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t count = 0, int32_t spacing = 0,
            int32_t extra = 0) {
    // Narrows speed and angle as the guest's 16-bit request fields do. An angle of -8 is recorded
    // as 65528 on both sides.
    shots_.push_back({kind, x, y, static_cast<int16_t>(speed), angle & 0xFFFF, count, spacing, extra});
  }
  void Frame() {
    for (HostUnit& u : units_) {
      for (HostTask& t : u.tasks) {
        if (!t.alive) continue;
        switch (t.task) {
          case Task::kFan:
            Fan(u, t);
            break;
          case Task::kSweep:
            Sweep(u, t);
            break;
          case Task::kConverge:
            Converge(u, t);
            break;
          default:
            Turret(u, t);
        }
      }
    }
  }
  void Start(HostUnit& u, HostTask& t) {
    t.alive = true;
    switch (t.task) {
      case Task::kFan:
        t.fan = {64, 32, 7, 7, 6, 0, 0, 232, 280, 0, 0, -25, 160, 16, -40, 0, Draw(2), 0, 0, 0, 0};
        // Switches between 0 and 1; unsigned 0 - 1 still has its lowest bit set, so 0 becomes 1.
        u.target = (u.target - 1) & 1;
        break;
      case Task::kSweep:
        t.sweep = {64, 32, 7, 7, 4, 0, 0, 264, 224, 232, 248, 288, 280, 0, 0, -25, 128, 192, 256, 16, -20, 0, Draw(2),
                   0};
        u.target = (u.target - 1) & 1;
        break;
      case Task::kConverge:
        t.converge = {64, 18, 9, 9, 3, 0, 0, 384, 128, -12, 16, -30, 0, Draw(2), 0};
        u.target = (u.target - 1) & 1;
        break;
      default:
        t.turret = {192, 0, 2, 2, 2, 7, 4, 4, 2, 0, 0, 0, 64, 0, 512, 3, Draw(2), 15, 0, 7, 7};
    }
  }
  // Called after an aimed volley, where volleys = 7 makes cycles of eight. The first cycle ends
  // use up shortening, each cutting the reload by 2 and changing the speed; further then allows
  // cycles without change, and after those the task dies. A fan with shortening 6 and further 0
  // lasts 7 cycles, its reload going from 32 down to 20.
  template <typename B>
  void CycleEnd(HostTask& t, B& b, int32_t speed_step, int32_t& speed) {
    if (--b.volleys_left >= 0) return;
    if (--b.shortening >= 0) {
      b.reload -= 2;
      speed += speed_step;
      b.volleys_left = b.volleys;
    } else if (--b.further >= 0) {
      b.volleys_left = b.volleys;
    } else {
      t.alive = false;
    }
  }
  // Runs two separate clocks: a spray from both wings every second frame, and below it the aimed
  // volley from a point 52 pixels under the unit's own. The return between them skips just the
  // aimed part.
  void Fan(HostUnit& u, HostTask& t) {
    HostFan& b = t.fan;
    const PointSet& p = u.p;
    const int32_t px = p.x, py = p.y + (52 << 16);
    if (--b.spray < 0) {
      b.spray = 1;
      // The eight pairs open ever wider around the wing's angle. At spacing 160 the widening is
      // 96, so the pairs get spacings 168, 264 and so on up to 840.
      const int32_t widening = b.spacing / 2 + 16, speed = b.spray_speed + 20;
      for (int32_t i = 0; i < 8; ++i) Shot(35, p.wing_ax, p.wing_ay, speed, b.angle_a, 2, b.spacing + i * widening + 8);
      for (int32_t i = 0; i < 8; ++i) Shot(35, p.wing_bx, p.wing_by, speed, b.angle_b, 2, b.spacing + i * widening + 8);
      if (b.spray_speed <= 5) b.spray_speed += 2;
      if (b.breathing != 0) {
        if (--b.breath_count < 0) {
          b.breath_count = 1;
          b.spacing += b.breath_step;
          if (b.spacing <= 0) {
            b.breath_count = 2;
            b.breath_step = 1;
          } else if (b.spacing >= 28) {
            b.breath_count = 2;
            b.breath_step = -1;
          }
        }
      } else if (b.spacing != 0) {
        b.spacing -= 2;
        if (b.spacing <= 10) {
          b.swaying = 1;
          b.sway_count = 48;
          b.sway_step = Draw(2) == 1 ? -1 : 1;
          b.breathing = 1;
          b.breath_count = 0;
          b.breath_step = 1;
        }
      }
      if (b.swaying != 0 && --b.sway_count < 0) {
        b.sway_count = 3;
        b.angle_a -= b.sway_step;
        b.angle_b -= b.sway_step;
        // A positive step lowers both angles, which keeps them 48 apart, so testing angle_a is
        // enough. It turns round at 176 and 288, each 56 steps from the start at 232.
        if ((b.sway_step > 0 && b.angle_a <= 176) || (b.sway_step <= 0 && b.angle_a >= 288)) {
          b.sway_count = 32;
          b.sway_step = -b.sway_step;
        }
      }
      if (b.reset_seen != 0) {
        b.reset_seen = 0;
        b.breathing = 0;
        b.angle_a = 232;
        b.angle_b = 280;
        b.spacing = 160;
      }
    }
    if (--b.aimed >= 0) return;
    b.aimed = b.reload;
    b.aim = static_cast<int32_t>(HostAim(px, py));
    // The start value is 0 or 1 by draw, so the first volley is phase 1 or 2. Phases 0 and 1 use
    // fixed angles, 2 and 3 aim 8 to either side, and phase 0 makes no draw below.
    const int32_t phase = ++b.phase & 3;
    if (phase >= 2) {
      Shot(46, px, py, b.aimed_speed - 8, phase == 3 ? b.aim - 8 : b.aim + 8, 11, 10, 1);
    } else {
      const int32_t angle = phase == 1 ? 246 : 266;
      Shot(51, px, py, b.aimed_speed - 10, angle, 11, 7, 1);
      Shot(51, px, py, b.aimed_speed - 11, angle, 12, 7, 1);
    }
    if (phase != 0) {
      const int32_t angle = b.aim + Draw(16) - 8;
      Shot(18, px, py, -21, angle, 0, 0, 2);
      Shot(18, px, py, -17, angle, 2, 8, 2);
      Shot(18, px, py, -13, angle, 0, 0, 2);
    }
    CycleEnd(t, b, 1, b.aimed_speed);
  }
  void Sweep(HostUnit& u, HostTask& t) {
    HostSweep& b = t.sweep;
    const PointSet& p = u.p;
    const int32_t px = p.x, py = p.y + (52 << 16);
    if (--b.volley < 0) {
      b.volley = 1;
      const int32_t s = b.volley_speed;
      Shot(18, p.wing_ax, p.wing_ay, s + 20, b.fan_a, 2, b.fan_spacing + 152);
      Shot(19, p.wing_ax, p.wing_ay, s + 10, b.second_a, 2, b.second_spacing + 64);
      Shot(18, p.wing_ax, p.wing_ay, s, b.single_a + b.offset);
      Shot(18, p.wing_bx, p.wing_by, s + 20, b.fan_b, 2, b.fan_spacing + 152);
      Shot(19, p.wing_bx, p.wing_by, s + 10, b.second_b, 2, b.second_spacing + 64);
      Shot(18, p.wing_bx, p.wing_by, s, b.single_b - b.offset);
      if (s <= 25) b.volley_speed += 2;
      if (b.offset != 0) b.offset -= 4;
      // While this spacing is closing, each volley sets the drift count back to 48 and draws a new
      // direction. It takes 32 volleys from 192 to 0, so 32 draws are made and the last one
      // decides.
      if (b.second_spacing != 0) {
        b.second_spacing -= 6;
        b.drifting = 1;
        b.drift_count = 48;
        b.drift_step = Draw(2) == 1 ? -1 : 1;
      }
      if (b.fan_spacing != 0) b.fan_spacing -= 8;
      if (b.drifting != 0 && --b.drift_count < 0) {
        const int32_t d = b.drift_step;
        b.drift_count = 5;
        // The wings move as mirror images: each pair of a and b angles keeps adding up to 512, as
        // 224 and 288 do at the start. Changing one sign here would break that.
        b.single_a -= d;
        b.fan_a -= d;
        b.second_b -= d;
        b.second_a += d;
        b.single_b += d;
        b.fan_b += d;
        if ((d > 0 && b.second_a >= 248) || (d <= 0 && b.second_a <= 200)) {
          b.drift_count = 48;
          b.drift_step = -d;
        }
      }
      b.reset_seen = 0;
    }
    if (--b.aimed >= 0) return;
    b.aimed = b.reload;
    b.aim = static_cast<int32_t>(HostAim(px, py));
    const int32_t phase = ++b.phase & 3;
    static constexpr int32_t kShift[] = {266, 246, 8, -8};
    Shot(46, px, py, b.aimed_speed - 10, phase >= 2 ? b.aim + kShift[phase] : kShift[phase], 5, phase >= 2 ? 10 : 3,
         1);
    if (phase != 0) Shot(51, px, py, -21, b.aim + Draw(16) - 8, 0, 0, 2);
    CycleEnd(t, b, 3, b.aimed_speed);
  }
  void Converge(HostUnit& u, HostTask& t) {
    HostConverge& b = t.converge;
    const PointSet& p = u.p;
    const int32_t px = p.x, py = p.y + (52 << 16);
    if (--b.wing < 0) {
      b.wing = 3;
      Shot(19, p.wing_ax, p.wing_ay, b.wing_speed - 16, b.angle_a);
      Shot(19, p.wing_bx, p.wing_by, b.wing_speed - 16, b.angle_b);
      if (b.wing_speed <= 45) b.wing_speed += 2;
      if (b.tracking != 0) {
        // The wing angles start at 384 and 128 and meet at 256 after 32 shots. From then on both
        // wings share one angle, which is turned towards the aim after the shots, so a shot uses
        // the angle of the step before.
        b.angle_a = static_cast<int32_t>(TurnAngle(HostAim(px, py), static_cast<uint32_t>(b.angle_a), 1));
        b.angle_b = b.angle_a;
      } else {
        b.angle_a -= 4;
        b.angle_b += 4;
        if (b.angle_a <= 256) {
          b.angle_a = b.angle_b = 256;
          b.tracking = 1;
        }
      }
      b.reset_seen = 0;
    }
    if (--b.aimed >= 0) return;
    b.aimed = b.reload;
    b.aim = static_cast<int32_t>(HostAim(px, py));
    const int32_t phase = ++b.phase & 3;
    // Drawn in every aimed volley, also in phase 0, and before the draw for the extra shot.
    // Swapping the two would change the seeds' use and so the shots.
    const int32_t spacing = Draw(3) == 0 ? 10 : 3;
    static constexpr int32_t kShift[] = {266, 246, 10, -10};
    Shot(46, px, py, b.aimed_speed - 26, phase >= 2 ? b.aim + kShift[phase] : kShift[phase], phase >= 2 ? 5 : 4,
         spacing);
    if (phase != 0) Shot(51, px, py, -53, b.aim + Draw(16) - 8, 0, 0, 1);
    CycleEnd(t, b, 4, b.aimed_speed);
  }
  void Turret(HostUnit& u, HostTask& t) {
    HostTurret& b = t.turret;
    const PointSet& p = u.p;
    if (--b.spiral < 0) {
      b.spiral = 3;
      const bool first = (++b.pairs & 1) != 0;
      const int32_t x = first ? p.spiral_ax : p.spiral_bx, y = first ? p.spiral_ay : p.spiral_by;
      const int32_t a = first ? b.spiral_a : b.spiral_b;
      // The lowered speed is not taken back between the two opposite shots. For a = 200 both get
      // -30, although 456 lies outside the range; for a = 100 the first gets -10 and the second,
      // at 356, gets -30.
      int32_t v = 6;
      if (a >= 128 && a <= 384) v = -14;
      Shot(46, x, y, v - 16, a);
      const int32_t o = (a - 256) & 511;
      if (o >= 128 && o <= 384) v = -14;
      Shot(46, x, y, v - 16, o);
      b.spiral_a = (b.spiral_a + b.spiral_step) & 511;
      b.spiral_b = (b.spiral_b - b.spiral_step) & 511;
    }
    if (--b.burst >= 0) return;
    b.burst = b.burst_reload;
    const uint32_t aim_a = HostAim(p.turret_ax, p.turret_ay), aim_b = HostAim(p.turret_bx, p.turret_by);
    // The first volley of a burst takes the aim as it is, and the following ones turn from the
    // held angle with a step of 2, so a burst trails its target.
    if (b.volleys_left == b.turret_volleys) {
      b.turret_a = static_cast<int32_t>(aim_a);
      b.turret_b = static_cast<int32_t>(aim_b);
    } else {
      b.turret_a = static_cast<int32_t>(TurnAngle(aim_a, static_cast<uint32_t>(b.turret_a), 2));
      b.turret_b = static_cast<int32_t>(TurnAngle(aim_b, static_cast<uint32_t>(b.turret_b), 2));
    }
    if (b.bursts_left == 0) {
      const int32_t px = p.x, py = p.y + (52 << 16);
      Shot(19, px, py, b.closing_speed - 16, static_cast<int32_t>(HostAim(px, py)), b.closing_count, 8);
      b.closing_speed = std::min(b.closing_speed + 6, 80);
      b.closing_count = std::min(b.closing_count + 2, 15);
    } else {
      // A row holds kind, amount taken off the speed, spacing, and x and y offset; x is mirrored
      // for turret b. The first burst has bursts_left 4, so turret b fires row 2: in unit 0 from
      // (112, 72) at speed -26.
      static constexpr int32_t kFans[3][5] = {{19, 16, 12, -15, 8}, {18, 21, 14, -5, -8}, {18, 26, 16, 8, -22}};
      const bool a = (b.bursts_left & 1) != 0;
      const int32_t* f = kFans[b.volleys_left % 3];
      const int32_t dx = a ? f[3] : -f[3];
      Shot(f[0], (a ? p.turret_ax : p.turret_bx) + dx * 0x10000, (a ? p.turret_ay : p.turret_by) + f[4] * 0x10000,
           b.turret_speed - f[1], a ? b.turret_a : b.turret_b, 7, f[2]);
    }
    if (--b.volleys_left >= 0) return;
    // Picks what follows a finished burst: another turret burst, the closing salvo at 0, or below
    // 0 a new wave or the end. With waves_left at 2 there are three waves, of 4, 5 and 6 bursts.
    const int32_t n = --b.bursts_left;
    if (n > 0) {
      b.burst_reload = 2;
      b.burst = 80 - b.pause_cut;
      b.volleys_left = b.turret_volleys;
    } else if (n == 0) {
      b.burst_reload = 24;
      b.burst = 88 - b.pause_cut;
      b.volleys_left = b.closing_volleys;
      b.closing_volleys += 2;
    } else if (--b.waves_left < 0) {
      t.alive = false;
    } else {
      u.target = (u.target - 1) & 1;
      b.burst = 160;
      b.burst_reload = 2;
      b.bursts_left = ++b.bursts;
      b.volleys_left = b.turret_volleys;
      b.pause_cut += 12;
      b.turret_speed += 6;
      b.next_closing_speed = std::min(b.next_closing_speed + 5, 80);
      // The closing speed and count climb during a salvo, so the next_ fields keep the values a
      // wave starts from. The count starts at 7, then 9, and is held to 15.
      b.closing_speed = b.next_closing_speed;
      b.next_closing_count = std::min(b.next_closing_count + 2, 15);
      b.closing_count = b.next_closing_count;
    }
  }

  HostUnit units_[kManagers];
  HostUnit saved_units_[kManagers];
  uint32_t seed_ = 0, saved_seed_ = 0;
  int frame_ = 0;
  std::vector<ShotMade> shots_;
};

// Expects both sides to stand on the same frame when it is first called. The answer is kept, so a
// mismatch holds for both benchmarks, and a run that made no shots at all counts as a
// disagreement.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    // A whole window and the first frames after going back.
    size_t made = 0;
    for (int f = 0; f < kWindow + 5; ++f) {
      guest.Run();
      host.Run();
      if (guest.Shots() != host.Shots() || guest.SeedWord() != host.SeedWord()) return false;
      made += guest.Shots().size();
    }
    return made != 0;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames queued different requests or drew different seeds";

void BM_GuestWingTurretTasks(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kManagers * kTasksPerManager);
}
BENCHMARK(BM_GuestWingTurretTasks);

void BM_HostWingTurretTasks(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kManagers * kTasksPerManager);
}
BENCHMARK(BM_HostWingTurretTasks);
// The names in the strings have to follow the two benchmark functions if those are renamed.
ORVANE_BENCH_RATIO("one frame of 300 wing-and-turret sub-tasks, guest code against host code",
                   "BM_GuestWingTurretTasks", "BM_HostWingTurretTasks", 3.0);

}  // namespace
}  // namespace orvane::module
