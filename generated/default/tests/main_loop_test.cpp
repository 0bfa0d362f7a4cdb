/*
 * Runs the image's main loop and start-up routine with probes and doubles that append words to a
 * log, then compares the log with the expected order. For the loop, the fixture has the image's
 * own constructor build the game application, then puts probes where the loop calls out: the root
 * task, the application's lists and the layer the pacer steps. A test pokes state words, calls Run
 * once, and reads the log and the application's fields afterwards. For start-up, doubles replace
 * the creators and the game routine, so that GameMain's order, arguments and failure path are what
 * is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "generated/default/engine/game_app.h"
#include "generated/default/engine/system_object.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAreArray;

// The handlers run inside the guest call and push to events_, so its final content is the order in
// which the loop reached them.
class MainLoopTest : public MainImageTest {
 protected:
  MainLoopTest() {
    // The class tables are filled before the constructor call below, so that virtual calls made by
    // it or by the loop find an address in the slot.
    SeedTaskModel();
    SeedTable(sym::ApplicationProxy_vtable, {FreeingDestructor()});
    for (auto [proxy, update] : {std::pair{sym::SystemProxyA_vtable, sym::SystemProxyA_Update},
                                 std::pair{sym::SystemProxyB_vtable, sym::SystemProxyB_Update},
                                 std::pair{sym::SystemProxyC_vtable, sym::SystemProxyC_Update}}) {
      // Slot 0 holds the deleting destructor and slot 1 the update, through which the lists reach
      // the singletons of the long test.
      SeedTable(proxy, {Addr(sym::SystemProxy_DeletingDestructor), Addr(update)});
    }
    app_ = HeapAlloc(sizeof(GameApp));
    Call(sym::GameApp_GameApp, app_);
    // The tests look for this 3 at offsets 8 and 12; with the initial 1, a step that was not
    // carried over could pass unnoticed.
    Poke<uint32_t>(app_ + 4, 3);  // a frame step other than the initial 1
    // Three slots, as RootFinishesAfter fills them: 0 delete, 1 update, 2 draw.
    root_ = NewProbe(3, sizeof(Task));
    // The frame pacer paces in software (without a graphics device; the
    // counter moves one frame period at each read, so that no frame waits)
    // and then steps the video set-up's top layer, which logs the pacing.
    const uint32_t draw_context = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(Addr(sym::DrawContextPointer), draw_context);
    const uint32_t setup = Alloc(sizeof(VideoSetup));
    pacer_layer_ = NewProbe(3, sizeof(TaskGroup));
    Poke<uint32_t>(setup + offsetof(VideoSetup, top_layer), pacer_layer_);
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), setup);
    Poke<double>(Addr(sym::FramePeriod), 1.0);
    FakeImport("QueryPerformanceFrequency", [](PPCContext& ctx, uint8_t* base) {
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), kCounterFrequency);
      ctx.r3 = 1;
    });
    FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t* base) {
      // 1000 ticks at 1000 ticks a second make 1.0, the value seeded as the frame period.
      counter_ += kCounterFrequency;
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), counter_);
      ctx.r3 = 1;
    });
    // A test that calls OnPace itself replaces this handler, and the flag check with it.
    OnPace([this] {
      EXPECT_EQ(Peek<uint8_t>(app_ + 30), 1) << "the frame-end flag is set around pacing";
    });
  }
  // Sets what happens while the pacer steps its layer. The log entry is added here, after the
  // given function, so a test can replace the function without losing the entry.
  void OnPace(std::function<void()> pace) {
    OnSlot(pacer_layer_, kTaskSlotUpdate, [this, pace](PPCContext&, uint8_t*) {
      pace();
      events_.push_back("pace");
    });
  }

  // A child of one of the game application's lists that logs its update.
  void AddListChild(uint32_t list_offset, const std::string& name) {
    const uint32_t child = NewProbe(3, sizeof(Task));
    // Linked at the tail, the children of one list are updated in the order they were added.
    LinkAtTail(gp<TaskList>(app_ + list_offset), gp<Task>(child));
    OnSlot(child, 1, [this, name](PPCContext&, uint8_t*) { events_.push_back(name); });
  }
  void AddAllLists() {
    AddListChild(offsetof(GameApp, list_a), "A");
    AddListChild(offsetof(GameApp, list_b), "B");
    AddListChild(offsetof(GameApp, list_c), "C");
    AddListChild(offsetof(GameApp, list_d), "D");
  }
  // The root finishes itself in its `frames`-th update.
  void RootFinishesAfter(int frames) {
    // The count lives in the handler and starts at 0 with each call of this helper; with frames =
    // 1 the first update already sets the finished state, yet the draw of that frame still
    // follows.
    OnSlot(root_, 1, [this, frames, n = 0](PPCContext&, uint8_t*) mutable {
      events_.push_back("update");
      if (++n == frames) Poke<int32_t>(root_ + 8, kTaskFinished);
    });
    OnSlot(root_, 2, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, 0u);
      events_.push_back("draw");
    });
    // The handler logs the deletion and frees nothing, so the root's memory stays readable after
    // the loop.
    OnSlot(root_, 0, [this](PPCContext&, uint8_t*) { events_.push_back("delete"); });
  }
  // The loop goes on while the root is in state 0, so a test must first arrange for it to leave
  // that state, by RootFinishesAfter or by a starting state such as 1.
  void Run() { Call(sym::RunMainLoop, root_); }

  uint32_t app_ = 0;
  uint32_t root_ = 0;
  uint32_t pacer_layer_ = 0;
  static constexpr int64_t kCounterFrequency = 1000;
  int64_t counter_ = 0;
  std::vector<std::string> events_;
};

// One run of the loop: the words poked before it and the log expected after it.
struct FrameCase {
  std::string name;
  // 0 runs. With 1 the root is drawn but not updated or deleted, and the loop ends after that
  // frame.
  int32_t root_state;
  bool hidden;
  bool skip;
  bool video;
  // With 0 list B is updated; with 1 the loop passes it over.
  int32_t list_b_state;
  std::vector<std::string> events;
};

class FrameOrder : public MainLoopTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameOrder, FollowsTheFrameSchedule) {
  const FrameCase& p = GetParam();
  AddAllLists();
  RootFinishesAfter(1);
  Poke<int32_t>(root_ + 8, p.root_state);
  Poke<uint8_t>(root_ + 12, p.hidden ? 1 : 0);
  Poke<uint8_t>(app_ + 29, p.skip ? 1 : 0);
  Poke<int32_t>(app_ + offsetof(GameApp, list_b) + 8, p.list_b_state);
  // A null pointer word leaves no layer to step, so the log has no pacing entry.
  if (!p.video) Poke<uint32_t>(Addr(sym::VideoSetupPointer), 0);
  Run();
  EXPECT_THAT(events_, ElementsAreArray(p.events));
  // One frame uses up the skip flag, and the frame-end flag raised for pacing is down again.
  EXPECT_EQ(Peek<uint8_t>(app_ + 29), 0);
  EXPECT_EQ(Peek<uint8_t>(app_ + 30), 0);
  // The step of 3 seeded at offset 4 arrives as an integer at 8 and as a float at 12.
  EXPECT_EQ(Peek<uint32_t>(app_ + 8), 3u);
  EXPECT_EQ(Peek<float>(app_ + 12), 3.0f);
  EXPECT_EQ(Peek<uint32_t>(app_ + 152), root_);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::LastFrameRoot)), root_) << "kept after the root was deleted";
}

// The plain frame is list B, root update, root draw, list C, deletion if the root finished,
// pacing, list A, list D. A skipped frame keeps just the pacing, A and D; as the root was not
// updated in it, the loop runs a second, full frame, which is why that case logs pacing twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOrder,
    ::testing::Values(
        FrameCase{"RootFinishingInItsUpdateIsDrawnThenDeleted", 0, false, false, true, 0,
                  {"B", "update", "draw", "C", "delete", "pace", "A", "D"}},
        FrameCase{"SkipFlagSkipsOneFramesRootWork", 0, false, true, true, 0,
                  {"pace", "A", "D", "B", "update", "draw", "C", "delete", "pace", "A", "D"}},
        FrameCase{"SuspendedRootIsDrawnOnceAndKept", 1, false, false, true, 0,
                  {"B", "draw", "C", "pace", "A", "D"}},
        FrameCase{"HiddenRootIsNotDrawn", 0, true, false, true, 0,
                  {"B", "update", "C", "delete", "pace", "A", "D"}},
        FrameCase{"NoVideoSetUpNoPacing", 0, false, false, false, 0,
                  {"B", "update", "draw", "C", "delete", "A", "D"}},
        FrameCase{"StoppedListIsSkipped", 0, false, false, true, 1,
                  {"update", "draw", "C", "delete", "pace", "A", "D"}}),
    [](const auto& info) { return info.param.name; });

// 600 frames with the engine singletons' bases in their lists, registered
// in the start-up order: the draw context (B and C), the pad manager (C and
// A), the frame clock (A).
TEST_F(MainLoopTest, SixHundredFramesRunInScheduleOrder) {
  constexpr int kFrames = 600;
  GuestContext c = Guest();
  auto singleton_base = [&](SystemKind kind, const std::string& name) {
    const uint32_t base = NewProbe(2, 16);
    // The probe's table is read before construction and put back in word 0 afterwards, so that
    // slot 1 leads to the logging handler whatever table the constructor wrote there.
    const uint32_t table = ProbeTable(base);
    ConstructSystemObject(c, gp<SystemObject>(base), kind, 1);
    Poke<uint32_t>(base, table);
    OnSlot(base, 1, [this, name](PPCContext&, uint8_t*) { events_.push_back(name); });
  };
  singleton_base(SystemKind::kB, "draw context B");
  singleton_base(SystemKind::kC, "draw context C");
  singleton_base(SystemKind::kC, "pads C");
  singleton_base(SystemKind::kA, "pads A");
  singleton_base(SystemKind::kA, "clock A");
  AddListChild(offsetof(GameApp, list_d), "D");
  RootFinishesAfter(kFrames);
  std::vector<uint32_t> steps;
  OnPace([this] { Poke<uint32_t>(app_ + 4, Peek<uint32_t>(app_ + 4) + 1); });  // the pacer measures the step
  // Replaces the update handler set by RootFinishesAfter to record the step as well; the draw and
  // delete handlers stay.
  OnSlot(root_, 1, [this, &steps, n = 0](PPCContext&, uint8_t*) mutable {
    events_.push_back("update");
    steps.push_back(Peek<uint32_t>(app_ + 8));
    if (++n == kFrames) Poke<int32_t>(root_ + 8, kTaskFinished);
  });
  Run();

  const std::vector<std::string> frame = {"draw context B", "update", "draw", "draw context C",
                                          "pads C", "pace", "pads A", "clock A", "D"};
  std::vector<std::string> expected;
  for (int i = 0; i < kFrames; ++i) {
    expected.insert(expected.end(), frame.begin(), frame.end());
    // The last four entries of a frame are pacing, pads A, clock A and D, so the deletion goes in
    // just before the pacing.
    if (i == kFrames - 1) expected.insert(expected.end() - 4, "delete");
  }
  EXPECT_THAT(events_, ElementsAreArray(expected));
  ASSERT_EQ(steps.size(), size_t(kFrames));
  // The first update sees the seeded 3. Each pacing adds 1 for the following frame, so update 599
  // sees 602.
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(steps[size_t(i)], 3u + uint32_t(i)) << "frame " << i;
  // The float already holds the result of the last pacing, 3 + 600 = 603, one more than the last
  // update saw.
  EXPECT_EQ(Peek<float>(app_ + 12), float(3 + kFrames));
}

// The doubles run in place of the creators and log their names; the game application itself is
// still built by the image's code.
class GameMainTest : public MainImageTest {
 protected:
  GameMainTest() {
    SeedTaskModel();
    SeedTable(sym::ApplicationProxy_vtable, {FreeingDestructor()});
    // Both values are exact in single precision, so the double can compare them for equality after
    // they pass through the request.
    Poke<float>(Addr(sym::VideoRequestFirstFloat), 1.25f);
    Poke<float>(Addr(sym::VideoRequestSecondFloat), 0.5f);
    Poke<uint32_t>(Addr(sym::ViewModeWord), 0x1234);
    RegisterRoutine(ThisImage(), sym::CreateVideoSetup, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t request = uint32_t(ctx.r3);
      EXPECT_EQ(Peek<uint32_t>(request), 1u);
      EXPECT_EQ(Peek<float>(request + 4), 1.25f);
      EXPECT_EQ(Peek<float>(request + 8), 0.5f);
      events_.push_back("video");
    });
    RegisterRoutine(ThisImage(), sym::CreateDrawContext, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, 0x1234u);
      // Checked inside the double, because the log alone does not show when the application was
      // created.
      EXPECT_NE(Peek<uint32_t>(Addr(sym::GameAppPointer)), 0u) << "the game application exists";
      events_.push_back("draw context");
    });
    RegisterRoutine(ThisImage(), sym::CreatePadManager, [this](PPCContext&, uint8_t*) { events_.push_back("pads"); });
    RegisterRoutine(ThisImage(), sym::CreateFrameClock, [this](PPCContext&, uint8_t*) { events_.push_back("clock"); });
    RegisterRoutine(ThisImage(), sym::RunGame, [this](PPCContext&, uint8_t*) { events_.push_back("run"); });
  }
  std::vector<std::string> events_;
};

TEST_F(GameMainTest, CreatesTheSingletonsInOrderThenRunsTheGame) {
  EXPECT_EQ(Call<int32_t>(sym::GameMain), 0);
  EXPECT_THAT(events_, ElementsAreArray({"video", "draw context", "pads", "clock", "run"}));
  // The outer read follows the pointer word to the object, whose first word is its virtual table.
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Addr(sym::GameAppPointer))), Addr(sym::GameApp_vtable));
}

TEST_F(GameMainTest, StopsWithAnErrorWithoutTheGameApplication) {
  // The video double allocates nothing from the guest heap, so the allocation that fails is the
  // game application's. The object must outlive the call, as it governs allocation while it is in
  // scope.
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  EXPECT_NE(Call<int32_t>(sym::GameMain), 0);
  EXPECT_THAT(events_, ElementsAreArray({"video"}));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GameAppPointer)), 0u);
  EXPECT_TRUE(log().Contains("game application")) << "the failure is reported";
}

}  // namespace
}  // namespace orvane::main_image
