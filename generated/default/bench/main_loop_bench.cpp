// One frame of the main loop over 200 tasks spread over the game
// application's four lists, against the same traversal written as plain
// host code over host structures. Every task is an empty parallel list, so
// that both sides run the same list code for each of them.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "generated/default/engine/game_app.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::main_image {
namespace {

// Builds the same population twice, 200 childless tasks dealt in turn over four lists, once in
// guest memory and once as C++ objects, and times one pass of the main loop over each. The guest
// side calls the game's own loop routine on structures set up in its constructor, while the host
// side walks intrusive linked lists through virtual calls. On both sides a suspended, hidden root
// ends the loop after a single pass, so one Run is one frame. The frame objects are built once and
// reused, which works because a pass leaves the host lists as it found them.
constexpr int kTasks = 200;
constexpr int kLists = 4;

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    // The two slots are filled by hand: the word at offset 4 is the update entry and the word at
    // offset 8 the draw entry. They must be in place before the first Run, as the lists and tasks
    // constructed below take this table.
    const uint32_t table = c.Address(sym::ParallelList_vtable);
    xrt::StoreBE<uint32_t>(c.base, table + 4, c.Address(sym::ParallelList_Update));
    xrt::StoreBE<uint32_t>(c.base, table + 8, c.Address(sym::TaskList_DrawChildren));

    app_ = gp<GameApp>(Alloc(sizeof(GameApp)));
    *c.Data<be<uint32_t>>(sym::GameAppPointer) = app_.address();
    const size_t lists[kLists] = {offsetof(GameApp, list_a), offsetof(GameApp, list_b), offsetof(GameApp, list_c),
                                  offsetof(GameApp, list_d)};
    for (size_t offset : lists) ConstructList(c, ListAt(app_, offset), sym::ParallelList_vtable);
    // Packed as the guest heap packs them.
    const uint32_t tasks = Alloc(kTasks * 32);
    // Task i goes to list i % 4, giving 50 tasks to each list, the same dealing as in HostFrame.
    for (int i = 0; i < kTasks; ++i) {
      const gp<TaskList> task(tasks + 32 * uint32_t(i));
      ConstructList(c, task, sym::ParallelList_vtable);
      LinkAtTail(ListAt(app_, lists[i % kLists]), task.at<Task>());
    }
    // A suspended, hidden root: the loop runs one frame and stops.
    root_ = gp<Task>(Alloc(sizeof(Task)));
    root_->state = kTaskSuspended;
    root_->hidden = 1;
  }
  void Run() {
    GuestContext c = Context();
    c.Call(sym::RunMainLoop, root_);
  }
  uint32_t FrameStep() const { return app_->latched_frame_step; }

 private:
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<GameApp> app_;
  gp<Task> root_;
};

// --- the same frame in host code ------------------------------------------

struct HostTask {
  virtual ~HostTask() = default;
  virtual void Update() {}
  virtual void Draw(uint32_t) {}
  HostTask* next = nullptr;
  int32_t state = kTaskRunning;
  uint8_t hidden = 0;
  uint8_t finish_when_empty = 0;
};

// An intrusive singly linked list that is itself a task, so lists can nest. tail_link holds the
// address of the pointer that ends the chain: &head while empty, otherwise the last task's next.
// As it can point into the object itself, a list must not be copied or moved once built.
struct HostList : HostTask {
  HostTask* head = nullptr;
  HostTask** tail_link = &head;

  void Append(HostTask* task) {
    *tail_link = task;
    tail_link = &task->next;
    task->next = nullptr;
  }
  void Update() override {
    HostTask** link = &head;
    HostTask* current = *link;
    // link is the address of the pointer that led to current, so removal needs no special case for
    // the head. The state is read again after Update, so a task that finishes during its own
    // update is unlinked and deleted in the same pass.
    while (current) {
      if (current->state == kTaskRunning) current->Update();
      if (current->state == kTaskFinished) {
        *link = current->next;
        delete current;
        current = *link;
      } else {
        link = &current->next;
        current = *link;
      }
    }
    // Removing the last task would leave tail_link inside deleted memory. With A, B and C linked
    // and C finished, link ends at B's next, and the following Append attaches there.
    tail_link = link;
    if (finish_when_empty && !head) state = kTaskFinished;
  }
};

struct HostApp {
  uint32_t frame_step = 1;
  uint32_t latched_frame_step = 0;
  float frame_step_float = 0;
  uint8_t skip_frame = 0;
  uint8_t frame_end = 0;
  HostList lists[kLists];  // A, B, C, D
  HostTask* root = nullptr;
  HostTask* last_frame_root = nullptr;
};

void UpdateIfRunning(HostList& list) {
  if (list.state == kTaskRunning) list.Update();
}

void RunHostLoop(HostApp& app, HostTask* root) {
  app.root = root;
  app.latched_frame_step = app.frame_step;
  // The order is B, root, C, then A and D. A set skip_frame drops the first three for one pass
  // only; A and D still run.
  do {
    if (app.skip_frame) {
      app.skip_frame = 0;
    } else {
      UpdateIfRunning(app.lists[1]);
      if (root->state == kTaskRunning) root->Update();
      if (!root->hidden) root->Draw(0);
      UpdateIfRunning(app.lists[2]);
    }
    if (root->state == kTaskFinished) {
      delete root;
      root = nullptr;
    }
    app.frame_end = 1;
    app.frame_end = 0;
    app.latched_frame_step = app.frame_step;
    app.frame_step_float = static_cast<float>(static_cast<double>(app.frame_step));
    app.last_frame_root = app.root;
    UpdateIfRunning(app.lists[0]);
    UpdateIfRunning(app.lists[3]);
  } while (root && root->state == kTaskRunning);
}

class HostFrame {
 public:
  HostFrame() {
    // tasks_ owns the tasks and the lists only link them. finish_when_empty stays 0, so no task
    // finishes and Update never deletes one that a unique_ptr holds.
    for (int i = 0; i < kTasks; ++i) {
      tasks_.push_back(std::make_unique<HostList>());
      app_.lists[i % kLists].Append(tasks_.back().get());
    }
    // Suspended rather than finished matters: root_ is a member, and the loop deletes a finished
    // root.
    root_.state = kTaskSuspended;
    root_.hidden = 1;
  }
  void Run() { RunHostLoop(app_, &root_); }
  uint32_t FrameStep() const { return app_.latched_frame_step; }

 private:
  HostApp app_;
  std::vector<std::unique_ptr<HostList>> tasks_;
  HostTask root_;
};

void BM_GuestMainLoopFrame(benchmark::State& state) {
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.FrameStep());
  }
  // Counting tasks rather than frames makes the reported rate one per task.
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_GuestMainLoopFrame);

void BM_HostMainLoopFrame(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.FrameStep());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_HostMainLoopFrame);
ORVANE_BENCH_RATIO("one main-loop frame over 200 tasks, guest code against host code", "BM_GuestMainLoopFrame",
                   "BM_HostMainLoopFrame", 1.5);

}  // namespace
}  // namespace orvane::main_image
