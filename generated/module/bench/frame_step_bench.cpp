// One module frame step over 128 live objects, each running 30 tasks,
// against the same walk written as plain host code over host structures.
// Every routine (script step, update, second update, draw, task) does
// nothing, so that both sides measure the step and the task tick themselves.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "generated/module/bench/first_build.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// Fills the manager's pool of 30 completely; a larger number would write past HostManager::pool30.
constexpr uint32_t kTasksPerObject = 30;

void Empty(PPCContext&, uint8_t*) {}
// A result of 1 lets the step go on with the object. The host's loop skips an object whose script
// returns 0, which would leave nothing to measure.
void KeepsObject(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    // Reads the build that is in force. space_ is initialised before this body runs, and its
    // initialiser selects the first library's build, so the addresses below belong to that build.
    const PPCImageInfo info = ImageInfo();
    // The neighbours the step calls, and one empty routine for the objects
    // and their tasks at the start of the code range.
    GuestContext c = Context();
    // Serves as a guest function address: the records store it as a routine, and a call to it
    // lands in Empty.
    const uint32_t empty = info.code_base;
    space_.code().RegisterFunction(empty, &Empty);
    space_.code().RegisterFunction(c.Address(sym::RunCallbackSlotD), &Empty);
    space_.code().RegisterFunction(c.Address(sym::ScriptInterpreter), &KeepsObject);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = Alloc(4096);

    // Ten managers of 30 tasks each, shared out over the 128 objects.
    uint32_t managers[kTaskManagerCount];
    for (uint32_t m = 0; m < kTaskManagerCount; ++m) {
      // The first ten object records are used to set up the managers; the loop below then hands
      // the managers out to all the objects.
      managers[m] = InitTaskManager(c, c.Address(sym::ObjectTable) + m * kObjectRecordSize, 0);
      for (uint32_t t = 0; t < kTasksPerObject; ++t) {
        c.Call(sym::StartTask30, managers[m], empty, 0u);
      }
    }
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      const gp<ObjectRecord> object(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      object->active = 1;
      object->started = 1;
      object->update = empty;
      object->draw = empty;
      object->second_update = empty;
      // With 128 objects and ten managers, the first eight managers serve 13 objects each and the
      // last two serve 12. A manager's tasks run once for each object that holds it.
      object->task_manager = managers[i % kTaskManagerCount];
    }
  }

  void Run() {
    GuestContext c = Context();
    RunFrameStep(c);
  }
  // Reading the tally gives the timing loop a result that depends on the step having run.
  uint32_t Stepped() {
    GuestContext c = Context();
    return Word(c, sym::FrameTallies, kSteppedObjectTally);
  }

 private:
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
};

// --- the same frame in host code ------------------------------------------

struct HostObject;
struct HostManager;
using ObjectRoutine = void (*)(HostObject&);
using ScriptRoutine = int (*)(HostObject&);
using TaskRoutine = void (*)(HostObject&, HostManager&, uint32_t handle, uint8_t* parameters);

// A state of 0 marks a record that RunPool passes over, so its routine may then be null.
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
  TaskRoutine owner = nullptr;
  TaskRoutine main = nullptr;
  HostTaskRecord pool5[5];
  HostTaskRecord pool30[30];
  HostTaskRecord pool20[20];
  uint16_t priority_count = 0;
  HostPriorityTask* head = nullptr;
  uint32_t tallies[4] = {};
};

struct HostObject {
  uint32_t active = 0;
  uint32_t started = 0;
  // Nonzero stops the second update and the drawing, but not the update itself.
  uint32_t removal = 0;
  HostObject* target = nullptr;
  ObjectRoutine update = nullptr;
  ObjectRoutine draw = nullptr;
  ObjectRoutine second_update = nullptr;
  ScriptRoutine script = nullptr;
  HostManager* tasks = nullptr;
  uint32_t sprite_count_a = 0;
  uint32_t sprite_count_b = 0;
};

void HostEmpty(HostObject&) {}
void HostEmptyTask(HostObject&, HostManager&, uint32_t, uint8_t*) {}
int HostKeeps(HostObject&) { return 1; }

// Walks the whole pool, as records in use need not be next to each other. The tally goes up only
// for routines that were called.
void RunPool(HostObject& object, HostManager& manager, HostTaskRecord* pool, uint32_t count,
             uint32_t& tally) {
  for (uint32_t i = 0; i < count; ++i) {
    if (pool[i].state == 0) continue;
    pool[i].routine(object, manager, pool[i].handle, pool[i].parameters);
    ++tally;
  }
}

// A pause holds back the owner, the main routine and the three pools; the priority tasks still
// run.
void RunHostTasks(HostObject& object, HostManager& manager, bool paused) {
  if (!paused) {
    if (manager.owner) manager.owner(object, manager, 0, nullptr);
    if (manager.main) manager.main(object, manager, 0, nullptr);
    RunPool(object, manager, manager.pool5, 5, manager.tallies[0]);
    RunPool(object, manager, manager.pool30, 30, manager.tallies[1]);
    RunPool(object, manager, manager.pool20, 20, manager.tallies[2]);
  }
  if (manager.priority_count == 0) return;
  // The link is read after the entry's routine returns, so a routine must not free its own entry.
  for (HostPriorityTask* entry = manager.head; entry; entry = entry->next) {
    if (entry->state) entry->routine(object, manager, entry->handle, entry->parameters);
  }
}

class HostFrame {
 public:
  HostFrame() {
    for (HostManager& manager : managers_) {
      for (uint32_t t = 0; t < kTasksPerObject; ++t) {
        // Handles start at 1, which keeps them apart from the default of 0, and the state of 1 is
        // what makes RunPool call the task.
        manager.pool30[t] = HostTaskRecord{static_cast<uint16_t>(t + 1), 1, &HostEmptyTask, {}};
      }
    }
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      HostObject& object = objects_[i];
      object.active = 1;
      object.started = 1;
      object.update = &HostEmpty;
      object.draw = &HostEmpty;
      object.second_update = &HostEmpty;
      object.script = &HostKeeps;
      object.tasks = &managers_[i % kTaskManagerCount];
    }
  }

  // Follows the order script, tasks, update, second update, draw. A zero from the script ends the
  // object's turn before any of the others and leaves it out of the count.
  void Run() {
    stepped_ = 0;
    for (HostObject& object : objects_) {
      if (!object.active) continue;
      object.target = nullptr;
      if (!object.target) object.target = &player_;
      if (object.script(object) == 0) continue;
      if (object.tasks) RunHostTasks(object, *object.tasks, paused_);
      if (object.update) object.update(object);
      // removal is tested again after each step, so an update that sets it suppresses both later
      // routines in the same frame.
      if (object.second_update && !object.removal) object.second_update(object);
      if (object.draw && !object.removal) object.draw(object);
      ++stepped_;
    }
  }
  uint32_t Stepped() const { return stepped_; }

 private:
  HostObject objects_[kObjectCount];
  HostManager managers_[kTaskManagerCount];
  HostObject player_;
  bool paused_ = false;
  uint32_t stepped_ = 0;
};

void BM_GuestModuleFrameStep(benchmark::State& state) {
  // Static, so the set-up is done once even when the benchmark library calls this function several
  // times to settle on an iteration count.
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Stepped());
  }
  // Items are task calls, 128 * 30 = 3840 for each frame, so the reported rate is tasks per second
  // and not frames.
  state.SetItemsProcessed(state.iterations() * kObjectCount * kTasksPerObject);
}
BENCHMARK(BM_GuestModuleFrameStep);

void BM_HostModuleFrameStep(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Stepped());
    // Makes the compiler treat memory as read and changed, so the frame's stores cannot be dropped
    // or carried over between iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjectCount * kTasksPerObject);
}
BENCHMARK(BM_HostModuleFrameStep);
ORVANE_BENCH_RATIO("one module frame step, guest code against host code", "BM_GuestModuleFrameStep",
                   "BM_HostModuleFrameStep", 1.25);

}  // namespace
}  // namespace orvane::module
