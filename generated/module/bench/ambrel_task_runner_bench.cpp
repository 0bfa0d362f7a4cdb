// One frame of the third character's task runner over 128 objects, each
// with a manager of 30 probe tasks, in the speed mode that runs the pools
// twice, against the same walk written as plain host code over host
// structures. Each probe task counts its runs in its parameter block, so
// that both sides do the same work per task.

#include <benchmark/benchmark.h>

#include <cstring>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

constexpr uint32_t kObjects = 128;
constexpr uint32_t kTasksPerObject = 30;
// Mode 2 and an odd frame counter together give the second pass: RunHostTasks refuses it for
// phases 0 and 1 and for even frames. Nothing here advances the counter between runs, so the work
// per frame stays the same.
constexpr uint32_t kSpeedMode = 2;
constexpr uint32_t kOddFrame = 1;

PPCImageInfo AmbrelImage() {
  // The build is selected before ImageInfo is asked for, so the returned description is read with
  // that build in force.
  SetBuild(kAmbrelRuzareraBuild);
  return ImageInfo();
}

// The probe task: one more run in the first word of its parameter block.
void Probe(PPCContext& ctx, uint8_t* base) {
  // The parameter block's address arrives in r6, the fourth integer argument on PowerPC, matching
  // the fourth parameter of the host's TaskRoutine. The counter is kept big-endian, and r3 carries
  // the result.
  const uint32_t parameters = static_cast<uint32_t>(ctx.r6);
  xrt::StoreBE<uint32_t>(base, parameters, xrt::LoadBE<uint32_t>(base, parameters) + 1);
  ctx.r3 = 1;
}

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    const PPCImageInfo info = ImageInfo();
    GuestContext c = Context();
    // The image's first code address serves as the probe's guest address; the records below store
    // it as their routine, so it has to be registered before the first Run.
    const uint32_t probe = info.code_base;
    space_.code().RegisterFunction(probe, &Probe);
    const uint32_t game = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game;
    *c.Data<be<uint32_t>>(sym::SpeedModeWord) = kSpeedMode;
    *c.Data<be<uint32_t>>(sym::StageFrameCounter) = kOddFrame;
    for (uint32_t i = 0; i < kObjects; ++i) {
      objects_[i] = space_.Alloc(kObjectRecordSize);
      managers_[i] = space_.Alloc(sizeof(TaskManager));
      const gp<TaskManager> manager(managers_[i]);
      // Clearing the whole manager leaves the other pools at state 0 and the routine words null,
      // so only the 30 records filled below have work. Their handles run from 1 to 30.
      std::memset(manager.get(), 0, sizeof(TaskManager));
      for (uint32_t t = 0; t < kTasksPerObject; ++t) {
        TaskRecord& record = manager->pool30[t];
        record.manager = managers_[i];
        record.handle = static_cast<uint16_t>(t + 1);
        record.state = 1;
        record.routine = probe;
      }
    }
  }

  void Run() {
    GuestContext c = Context();
    for (uint32_t i = 0; i < kObjects; ++i) RunTasks(c, objects_[i], gp<TaskManager>(managers_[i]));
  }
  // The counter is a big-endian word, so its low byte is byte 3.
  uint32_t Runs() { return gp<TaskManager>(managers_[0])->pool30[0].parameters[3]; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), AmbrelImage()};
  uint32_t objects_[kObjects] = {};
  uint32_t managers_[kObjects] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostManager;
using TaskRoutine = uint32_t (*)(uint32_t object, HostManager& manager, uint32_t handle, uint8_t* parameters);

// A record with state 0 is an empty slot, which RunPool skips without looking at the routine.
struct HostTaskRecord {
  uint16_t handle = 0;
  uint16_t state = 0;
  TaskRoutine routine = nullptr;
  uint8_t parameters[kTaskParameterSize] = {};
};

struct HostPriorityTask {
  HostPriorityTask* next = nullptr;
  TaskRoutine routine = nullptr;
  uint16_t handle = 0;
  uint16_t state = 0;
  uint8_t parameters[kTaskParameterSize] = {};
};

struct HostManager {
  TaskRoutine frame = nullptr;
  TaskRoutine standalone = nullptr;
  HostTaskRecord pool5[5];
  HostTaskRecord pool30[30];
  HostTaskRecord pool20[20];
  uint16_t priority_count = 0;
  HostPriorityTask* head = nullptr;
  uint32_t tallies[4] = {};
};

struct HostWords {
  uint32_t paused = 0;
  int32_t phase = kSpeedMode;
  uint32_t frame = kOddFrame;
  int32_t mode = 0;
};

// The counter lives in a byte array, so memcpy moves it in and out without an alignment or
// aliasing problem.
uint32_t HostProbe(uint32_t, HostManager&, uint32_t, uint8_t* parameters) {
  uint32_t runs;
  std::memcpy(&runs, parameters, sizeof runs);
  ++runs;
  std::memcpy(parameters, &runs, sizeof runs);
  return 1;
}

void RunPool(uint32_t object, HostManager& manager, HostTaskRecord* pool, uint32_t count, uint32_t& tally) {
  for (uint32_t i = 0; i < count; ++i) {
    // The state is tested when the walk reaches the record, so a routine that changes a later
    // record's state affects the same pass.
    if (pool[i].state == 0) continue;
    pool[i].routine(object, manager, pool[i].handle, pool[i].parameters);
    ++tally;
  }
}

void RunHostPools(uint32_t object, HostManager& manager) {
  // These two optional routines belong to the pass: when set, they run again in the second pass,
  // with handle 0 and no parameter block.
  if (manager.frame) manager.frame(object, manager, 0, nullptr);
  if (manager.standalone) manager.standalone(object, manager, 0, nullptr);
  RunPool(object, manager, manager.pool5, 5, manager.tallies[0]);
  RunPool(object, manager, manager.pool30, 30, manager.tallies[1]);
  RunPool(object, manager, manager.pool20, 20, manager.tallies[2]);
}

// The pause word stops the pools but not the priority list, which runs once per frame even when
// the pools run twice. With phase 2, frame 1 and mode 0 the second pass is taken.
void RunHostTasks(uint32_t object, HostManager& manager, const HostWords& words) {
  if (!words.paused) {
    RunHostPools(object, manager);
    if (words.phase != 0 && words.phase != 1 && (words.frame & 1) != 0 && words.mode != 2) {
      RunHostPools(object, manager);
    }
  }
  if (manager.priority_count == 0) return;
  // The link is read after the entry's routine returns, so an entry must stay valid through its
  // own call.
  for (HostPriorityTask* entry = manager.head; entry; entry = entry->next) {
    if (entry->state) entry->routine(object, manager, entry->handle, entry->parameters);
  }
}

class HostFrame {
 public:
  HostFrame() {
    for (HostManager& manager : managers_) {
      for (uint32_t t = 0; t < kTasksPerObject; ++t) {
        manager.pool30[t] = HostTaskRecord{static_cast<uint16_t>(t + 1), 1, &HostProbe, {}};
      }
    }
  }
  void Run() {
    for (uint32_t i = 0; i < kObjects; ++i) RunHostTasks(i, managers_[i], words_);
  }
  // HostProbe stores in host byte order, so on a little-endian host byte 0 is the low byte: after
  // 300 runs this gives 44.
  uint32_t Runs() const { return managers_[0].pool30[0].parameters[0]; }

 private:
  HostManager managers_[kObjects];
  HostWords words_;
};

void BM_GuestAmbrelTaskRunner(benchmark::State& state) {
  // The static frame is built on the first call and kept, so set-up stays outside the timed loop
  // and the counters carry on between calls.
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Runs());
  }
  // One iteration is 128 * 30 * 2 = 7680 task runs; the factor 2 holds only while the second pass
  // is taken.
  state.SetItemsProcessed(state.iterations() * kObjects * kTasksPerObject * 2);
}
BENCHMARK(BM_GuestAmbrelTaskRunner);

void BM_HostAmbrelTaskRunner(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Runs());
    // The compiler must assume the managers' memory is read here, so it can't drop or merge the
    // counter writes of successive frames.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects * kTasksPerObject * 2);
}
BENCHMARK(BM_HostAmbrelTaskRunner);
ORVANE_BENCH_RATIO("one frame of the third character's task runner over 128 objects, guest code against host code",
                   "BM_GuestAmbrelTaskRunner", "BM_HostAmbrelTaskRunner", 3.0);

}  // namespace
}  // namespace orvane::module
