// One frame of a screen whose second child list holds 200 widgets in their
// appear motion, against the same traversal written as plain host code over
// host structures. Each widget is updated as a task group: its state
// routine runs while its queue is empty (the appear step: the offset moved
// between the hidden and the shown one, the model shown, the display node
// on the offset), then both of its own lists are updated. Before each frame
// every widget is put back at a frame of its motion, so that each frame does
// the same work.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/widgets/widget.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::main_image {
namespace {

constexpr int kWidgets = 200;
constexpr float kNeutral = 0.0f;
constexpr float kRestOffset = 1.0f;
constexpr float kStep = 0.0625f;

// The frame of its motion each widget starts every frame at: never the
// last, so that every widget makes an appear step and stays in Appear.
int32_t StartFrame(int widget) { return widget % 12; }
float HiddenX(int widget) { return -float(widget % 7) * 16.0f; }
float HiddenY(int widget) { return float(widget % 5) * 8.0f; }

// --- the guest screen --------------------------------------------------------

void NoStep(PPCContext&, uint8_t*) {}

class GuestScreen {
 public:
  GuestScreen() {
    GuestContext c = Context();
    *c.Data<be<float>>(sym::WidgetDefaultSize) = 64.0f;
    *c.Data<be<float>>(sym::WidgetNeutral) = kNeutral;
    *c.Data<be<float>>(sym::WidgetRestOffset) = kRestOffset;
    *c.Data<be<float>>(sym::AppearStep) = kStep;

    const auto seed = [&](DataSymbol table, std::initializer_list<uint32_t> slots) {
      uint32_t at = c.Address(table);
      for (const uint32_t slot : slots) {
        *gp<be<uint32_t>>(at) = slot;
        at += 4;
      }
    };
    const uint32_t no_step = space_.code().AllocateProjectCodeAddress();
    space_.code().RegisterFunction(no_step, &NoStep);
    seed(sym::SequenceList_vtable, {0, c.Address(sym::SequenceList_Update), 0});
    seed(sym::ParallelList_vtable, {0, c.Address(sym::ParallelList_Update), 0});
    seed(sym::TaskGroup_vtable, {0, c.Address(sym::TaskGroup_Update), 0, no_step});
    std::vector<uint32_t> widget_slots(kWidgetSlotFinish + 1, no_step);
    widget_slots[kTaskSlotUpdate] = c.Address(sym::TaskGroup_Update);
    widget_slots[kTaskGroupSlotStep] = c.Address(sym::Widget_RunState);
    widget_slots[kWidgetSlotAppear] = c.Address(sym::Widget_Appear);
    uint32_t at = c.Address(sym::Widget_vtable);
    for (const uint32_t slot : widget_slots) {
      *gp<be<uint32_t>>(at) = slot;
      at += 4;
    }

    screen_ = gp<TaskGroup>(Alloc(sizeof(TaskGroup)));
    c.Call(sym::TaskGroup_TaskGroup, screen_);
    // Each widget with its display node, model and model entry, packed one
    // after another as the guest heap packs them.
    constexpr uint32_t kModelSize = 556;
    constexpr uint32_t kPerWidget =
        (sizeof(Widget) + sizeof(DisplayNode) + kModelSize + kNamedItemEntrySize + 15) & ~15u;
    uint32_t next = Alloc(kWidgets * kPerWidget);
    const auto carve = [&next](uint32_t size) {
      const uint32_t at = next;
      next += (size + 15) & ~15u;
      return at;
    };
    for (int i = 0; i < kWidgets; ++i) {
      const gp<Widget> widget(carve(sizeof(Widget)));
      c.Call(sym::Widget_Widget, widget, uint32_t{0}, uint8_t{0});
      widget->hidden_offset = MakePair(HiddenX(i), HiddenY(i));
      widget->display_node = carve(sizeof(DisplayNode));
      const gp<NamedItemEntries> model(carve(kModelSize));
      const uint32_t entry = carve(kNamedItemEntrySize);
      model->first = entry;
      model->end = entry + kNamedItemEntrySize;
      widget->named_item = model.address();
      LinkAtTail(ParallelOf(screen_), widget.at<Task>());
      widgets_.push_back(widget);
    }
  }

  void Run() {
    GuestContext c = Context();
    const uint32_t appear = c.Address(sym::Widget_AppearStub);
    int i = 0;
    for (const gp<Widget> widget : widgets_) {
      widget->state_routine = appear;
      widget->animator_frames = StartFrame(i++);
    }
    c.CallVirtual(screen_, kTaskSlotUpdate);
  }

  // The sum of the display nodes' offsets, so that no write goes unread.
  float Checksum() {
    float sum = 0;
    for (const gp<Widget>& widget : widgets_) sum += DisplayNodeOf(widget)->offset.x.get();
    return sum;
  }

 private:
  static Vec2 MakePair(float x, float y) {
    Vec2 pair;
    pair.x = x;
    pair.y = y;
    return pair;
  }
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<TaskGroup> screen_;
  std::vector<gp<Widget>> widgets_;
};

// --- the same screen in host code ---------------------------------------------

struct HostPair {
  float x, y;
};

struct HostTask {
  virtual ~HostTask() = default;
  virtual void Update() = 0;
  int32_t state = 0;
};

// A list that updates every running child and drops an ended one; a task
// of its own, updated through its class as the guest's lists are.
//
// Each routine the guest side reaches through the dispatcher (the lists'
// updates, the state step, the state routine, the appear slot) is a call
// here too: the host updates its lists as members, whose class the compiler
// knows, and would otherwise fold the empty lists' updates and the state
// step into the widget's update.
struct HostList : HostTask {
  std::vector<HostTask*> children;
  [[gnu::noinline]] void Update() override {
    for (size_t i = 0; i < children.size();) {
      HostTask* child = children[i];
      if (child->state == 0) child->Update();
      if (child->state == 2) {
        children.erase(children.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
  }
};

// The constants the widgets read, as the guest reads them from the image.
struct HostConstants {
  float neutral = kNeutral;
  float rest = kRestOffset;
  float step = kStep;
};
HostConstants g_host_constants;

// The model with its part entries and the display node: records of their
// own that the widget reaches through pointers, as the guest's widget does.
struct HostEntry {
  uint8_t visible = 0;
};
struct HostModel {
  uint8_t hidden = 1;
  std::vector<HostEntry> entries = std::vector<HostEntry>(1);
};

struct HostNode {
  HostPair offset{};
};

struct HostWidget : HostTask {
  using State = void (HostWidget::*)();

  [[gnu::noinline]] void Update() override {
    if (sequence.children.empty()) RunState();
    if (sequence.state == 0) static_cast<HostTask&>(sequence).Update();
    if (parallel.state == 0) static_cast<HostTask&>(parallel).Update();
  }
  [[gnu::noinline]] virtual void RunState() { (this->*state_routine)(); }
  [[gnu::noinline]] void AppearStub() { Appear(); }
  [[gnu::noinline]] void IdleStub() { Idle(); }
  [[gnu::noinline]] virtual void Appear() {
    if (!shown) {
      ShowModel(false);
      state_routine = &HostWidget::IdleStub;
      return;
    }
    const float t = float(frames) * g_host_constants.step;
    offset = {hidden_offset.x + t * (shown_offset.x - hidden_offset.x),
              hidden_offset.y + t * (shown_offset.y - hidden_offset.y)};
    ShowModel(true);
    if (node) node->offset = offset;
    const int32_t frame = frames;
    frames = frame + 1;
    if (frame < 12) return;
    frames = 0;
    state_routine = &HostWidget::IdleStub;
  }
  [[gnu::noinline]] virtual void Idle() {}
  void ShowModel(bool visible) {
    if (!model) return;
    model->hidden = visible ? 0 : 1;
    if (!model->entries.empty()) model->entries.front().visible = visible;
  }

  HostList sequence;
  HostList parallel;
  State state_routine = &HostWidget::AppearStub;
  int32_t frames = 0;
  uint8_t shown = 1;
  HostPair offset{g_host_constants.rest, g_host_constants.rest};
  HostPair hidden_offset{g_host_constants.neutral, g_host_constants.neutral};
  HostPair shown_offset{g_host_constants.rest, g_host_constants.rest};
  HostModel* model = nullptr;
  HostNode* node = nullptr;
};

struct HostScreen : HostTask {
  [[gnu::noinline]] void Update() override {
    if (sequence.children.empty()) Step();
    if (sequence.state == 0) static_cast<HostTask&>(sequence).Update();
    if (parallel.state == 0) static_cast<HostTask&>(parallel).Update();
  }
  [[gnu::noinline]] virtual void Step() {}
  HostList sequence;
  HostList parallel;
};

class HostWidgets {
 public:
  HostWidgets() {
    for (int i = 0; i < kWidgets; ++i) {
      auto widget = std::make_unique<HostWidget>();
      widget->hidden_offset = {HiddenX(i), HiddenY(i)};
      nodes_.push_back(std::make_unique<HostNode>());
      models_.push_back(std::make_unique<HostModel>());
      widget->node = nodes_.back().get();
      widget->model = models_.back().get();
      screen_.parallel.children.push_back(widget.get());
      widgets_.push_back(std::move(widget));
    }
  }

  void Run() {
    for (int i = 0; i < kWidgets; ++i) {
      widgets_[i]->state_routine = &HostWidget::AppearStub;
      widgets_[i]->frames = StartFrame(i);
    }
    HostTask& screen = screen_;
    screen.Update();
  }

  float Checksum() const {
    float sum = 0;
    for (const auto& widget : widgets_) sum += widget->node->offset.x;
    return sum;
  }

 private:
  HostScreen screen_;
  std::vector<std::unique_ptr<HostWidget>> widgets_;
  std::vector<std::unique_ptr<HostNode>> nodes_;
  std::vector<std::unique_ptr<HostModel>> models_;
};

// Whether both sides' first frames leave the display nodes at the same
// offsets; decided once, before either side is timed.
bool SidesAgree() {
  return xrt::testkit::FirstRunsAgree<GuestScreen, HostWidgets>([](auto& side) { return side.Checksum(); });
}
constexpr const char* kDisagreement = "the guest and the host frames leave the display nodes at different offsets";

void BM_GuestWidgetFrame(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  GuestScreen& screen = xrt::testkit::TheSide<GuestScreen>();
  for (auto _ : state) {
    screen.Run();
    benchmark::DoNotOptimize(screen.Checksum());
  }
  state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_GuestWidgetFrame);

void BM_HostWidgetFrame(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  HostWidgets& screen = xrt::testkit::TheSide<HostWidgets>();
  for (auto _ : state) {
    screen.Run();
    benchmark::DoNotOptimize(screen.Checksum());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_HostWidgetFrame);
ORVANE_BENCH_RATIO("one frame of 200 widgets in their appear step, guest code against host code",
                   "BM_GuestWidgetFrame", "BM_HostWidgetFrame", 3.0);

}  // namespace
}  // namespace orvane::main_image
