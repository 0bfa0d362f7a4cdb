// One frame of ten seven-part-slot units, each with 20 running salvo tasks
// (their shots held back by a long countdown, so every frame does the same
// work): the units' task managers and updates, against the same loop
// written as plain host code over host structures.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "generated/module/bench/first_build.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

constexpr uint32_t kUnits = 10;
constexpr uint32_t kTasksPerUnit = 20;
constexpr int32_t kLongWait = 0x40000000;  // a countdown that never runs out here
constexpr int32_t kBodyHealth = 40000;

// The salvo task's block words the worker reads.
struct HeldSalvo {
  // The fields fill the 56 bytes that the constructor requests for a block: state at byte 0,
  // countdown at 16, period at 20, and padding from 24 to 55. A field that changes size has to be
  // balanced in the padding, or the later offsets move.
  be<int32_t> state;
  uint8_t unused_4[12];
  be<int32_t> countdown;
  be<int32_t> period;
  uint8_t unused_24[32];
};

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = space_.Alloc(4096);
    for (uint32_t u = 0; u < kUnits; ++u) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + kObjectRecordSize * u);
      o->active = 1;
      o->work_address = space_.Alloc(PartSlotUnitWork::Size());
      const gp<PartSlotUnitWork> w = PartSlotUnitOf(o);
      w->owner = o.address();
      w->gauge_total = kBodyHealth;
      for (PartSlot& slot : w->slots) {
        slot.health = kBodyHealth;
        // The low mark is 10000 against a health of 40000, so the colour change in the host update
        // is not taken.
        slot.low_health = kBodyHealth / 4;
      }
      // The manager has to exist before the tasks, since both the start and the block allocation
      // below take its address.
      const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::PartSlotUnitMaster));
      w->task_manager = manager;
      for (uint32_t t = 0; t < kTasksPerUnit; ++t) {
        const uint32_t handle = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::MuzzleSalvoWorker), 0u);
        const gp<HeldSalvo> b(c.Call<uint32_t>(sym::AllocTaskMemory20, manager, handle, 56u));
        // State 1 is the one in which the host worker counts down; in any other it returns at once
        // and the frame would do less work.
        b->state = 1;
        b->countdown = kLongWait;
        b->period = 4;
      }
      owners_[u] = o;
    }
  }

  void Run() {
    GuestContext c = Context();
    for (const gp<ObjectRecord> o : owners_) {
      c.Call(sym::RunTasks, o, o->task_manager.get());
      c.Call(sym::PartSlotUnitUpdate, o);
    }
  }
  int32_t Gauge() { return Context().Data<GaugeBlock>(sym::GaugeBlock)->values[0].get(); }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  gp<ObjectRecord> owners_[kUnits];
};

// --- the same frame in host code ------------------------------------------

// The host loop keeps the guest's shape: a manager's three pools walked in
// order, each running task reached through its routine pointer, the worker
// finding its block by its handle, the master and the update called through
// pointers.
struct HostBlock {
  // These defaults repeat the words the guest constructor writes into its blocks. Change both
  // together, or the two sides do different work.
  int32_t state = 1, countdown = kLongWait, period = 4;
};
struct HostTaskRecord {
  uint16_t handle = 0, state = 0;
  uint32_t (*routine)(struct HostUnit&, uint32_t) = nullptr;
  HostBlock* block = nullptr;
};
struct HostSlot {
  int32_t health = kBodyHealth, low_health = kBodyHealth / 4;
  uint32_t colour = 0, linked = 0, destroyed = 0;
};
struct HostUnit {
  // The first two pools stay empty but are still scanned, as part of the cost being compared. The
  // third holds exactly kTasksPerUnit records, so a larger task count would write past its end.
  HostTaskRecord pool5[5], pool30[30], pool20[20];
  HostBlock blocks[kTasksPerUnit];
  HostSlot slots[7];
  int32_t gauge_total = kBodyHealth, y = 0;
  uint32_t halted = 0, damage_lock = 0, strongest = 0;
};

// The search is linear and skips records in state 0. With handles 1 to 20 stored in order, the 20
// workers of a unit look at 1 + 2 + ... + 20 = 210 records a frame.
HostBlock* HostTaskBlock(HostUnit& u, uint32_t handle) {
  for (HostTaskRecord& r : u.pool20) {
    if (r.state != 0 && r.handle == handle) return r.block;
  }
  return nullptr;
}

uint32_t HostSalvoWorker(HostUnit& u, uint32_t handle) {
  HostBlock* b = HostTaskBlock(u, handle);
  if (b == nullptr || b->state != 1) return 1;
  // The test lets zero count as waiting: a countdown of 4 goes 3, 2, 1, 0 and runs out on the
  // fifth call, when it is at -1.
  if (--b->countdown >= 0) return 1;
  b->countdown = b->period;
  return 1;
}

void HostMaster(HostUnit& u, uint32_t& removals) {
  if (u.damage_lock != 0 && u.y > 0x3200000) ++removals;
}

void HostUpdate(HostUnit& u, uint32_t tick, int32_t* gauge) {
  if (u.halted == 0) {
    u.strongest = 0;
    for (HostSlot& s : u.slots) {
      s.colour = kPartColour;
      // The mask passes two ticks in sixteen, such as 0 and 1 or 16 and 17. HostFrame keeps its
      // tick at 0, so here the health test alone decides.
      if (s.health < s.low_health && (tick & 0xE) == 0 && (s.linked != 0 || s.destroyed == 0)) {
        s.colour = kLowHealthColour;
      }
    }
  }
  gauge[0] = u.gauge_total;
  gauge[1] = u.slots[0].health > 0 ? u.slots[0].health : 0;
}

class HostFrame {
 public:
  HostFrame() {
    for (HostUnit& u : units_) {
      for (uint32_t t = 0; t < kTasksPerUnit; ++t) {
        // Handles start at 1, so they differ from the 0 of an unused record. The block pointers
        // lead into this same object, so a copied HostFrame would still work on the blocks of its
        // source.
        u.pool20[t] = {static_cast<uint16_t>(t + 1), 1, &HostSalvoWorker, &u.blocks[t]};
      }
    }
  }
  void Run() {
    for (HostUnit& u : units_) {
      master_(u, removals_);
      // The pools decay to plain pointers in this list, so their lengths have to be recovered by
      // comparing addresses.
      for (auto* pool : {&u.pool5[0], &u.pool30[0]}) {
        const uint32_t n = pool == &u.pool5[0] ? 5 : 30;
        for (uint32_t i = 0; i < n; ++i) {
          if (pool[i].state != 0) pool[i].routine(u, pool[i].handle);
        }
      }
      for (HostTaskRecord& r : u.pool20) {
        if (r.state != 0) r.routine(u, r.handle);
      }
      update_(u, tick_, gauge_);
    }
  }
  int32_t Gauge() const { return gauge_[1]; }

 private:
  HostUnit units_[kUnits];
  // Volatile makes the compiler reload the pointer for each call, which keeps the call indirect
  // and stops it from being inlined.
  void (*volatile master_)(HostUnit&, uint32_t&) = &HostMaster;
  void (*volatile update_)(HostUnit&, uint32_t, int32_t*) = &HostUpdate;
  uint32_t tick_ = 0, removals_ = 0;
  int32_t gauge_[2] = {};
};

void BM_GuestPartSlotUnits(benchmark::State& state) {
  // The benchmark library may enter this function several times while it settles the iteration
  // count; the static frame is built once and its set-up stays outside the timed loop.
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Gauge());
  }
  // One iteration counts as 10 * 20 = 200 items, so the reported rate is per task.
  state.SetItemsProcessed(state.iterations() * kUnits * kTasksPerUnit);
}
BENCHMARK(BM_GuestPartSlotUnits);

void BM_HostPartSlotUnits(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Gauge());
    // This makes the compiler treat the frame's writes as observed, so it cannot drop or postpone
    // them past the iteration.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits * kTasksPerUnit);
}
BENCHMARK(BM_HostPartSlotUnits);
ORVANE_BENCH_RATIO("one frame of ten seven-part-slot units with 20 tasks each, guest code against host code",
                   "BM_GuestPartSlotUnits", "BM_HostPartSlotUnits", 3.0);

}  // namespace
}  // namespace orvane::module
