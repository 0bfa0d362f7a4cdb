/*
 * Checks a task that wraps one child: how it is created, drawn, updated and destroyed. The fixture
 * lays out in guest memory the vtable, device and draw context that the routines read, and puts
 * handlers in place of the two device routines. Those handlers and the child's draw handler append
 * to the same list, events_, so one comparison shows both what ran and in which order. The tests
 * then call the routines through their symbols and read the outcome from fixed offsets in guest
 * memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/engine/named_task.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NamedTaskTest : public MainImageTest {
 protected:
  NamedTaskTest() {
    SeedTaskModel();
    // The position in this table is the slot number: 0 destroys, 1 updates, 2 draws and 3 steps.
    // The lists expected from SlotsCalledOn use the same numbers for the child.
    SeedTable(sym::NamedTask_vtable, {Addr(sym::NamedTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::NamedTask_Draw), Addr(sym::NamedTask_Step)});
    device_ = Alloc(16);
    const uint32_t draw_target = Alloc(sizeof(DrawTarget));
    Poke<uint32_t>(draw_target + offsetof(DrawTarget, device), device_);
    Poke<uint32_t>(draw_target + offsetof(DrawTarget, render_target), kDefaultSurface);
    const uint32_t draw_context = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(draw_context + offsetof(DrawContext, draw_target), draw_target);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), draw_context);
    Poke<uint8_t>(Addr(sym::SpriteBatchClearFlag), 1);
    // The device's side of drawing into a surface.
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderTarget, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      EXPECT_EQ(ctx.r4, 0u);
      events_.push_back("target " + std::to_string(ctx.r5));
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_Clear, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      events_.push_back("clear");
    });
    child_ = NewProbe(3, sizeof(Task));
    OnSlot(child_, kTaskSlotDraw, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, 0u);
      events_.push_back("draw child");
    });
    owned_ = HeapAlloc(4);
  }
  uint32_t Create(const std::string& name) {
    // The address stays in name_ so that a test can look at the argument string after the call has
    // consumed it.
    name_ = NewString(name);
    return Call<uint32_t>(sym::CreateNamedTask, name_, owned_, child_);
  }
  static constexpr uint32_t kDefaultSurface = 0x4000A000;
  std::vector<std::string> events_;
  uint32_t device_ = 0;
  uint32_t child_ = 0;
  uint32_t owned_ = 0;
  uint32_t name_ = 0;
};

TEST_F(NamedTaskTest, WrapsItsChildAndConsumesTheName) {
  const std::string name = "a name longer than the inline buffer";
  const uint32_t task = Create(name);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::NamedTask_vtable));
  // The name string starts at 72, with its text pointer 4 bytes in, its length 20 in and its
  // capacity 24 in. It ends at 72 + 28 = 100, where the owned pointer follows.
  EXPECT_EQ(ReadString(task + 72), name);
  EXPECT_EQ(Peek<uint32_t>(task + 100), owned_);
  EXPECT_EQ(Peek<uint32_t>(task + 104), child_);
  EXPECT_EQ(Peek<uint32_t>(task + 60), child_) << "the child is in the parallel list";
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CurrentRootGroup)), task);
  EXPECT_EQ(Peek<uint32_t>(name_ + 20), 0u) << "the by-value name is released";
  EXPECT_EQ(Peek<uint32_t>(name_ + 24), kInlineCapacity);
}

TEST_F(NamedTaskTest, FailedAllocationGivesZeroAndStillReleasesTheName) {
  name_ = NewString("a name longer than the inline buffer");
  // Must be read before the call, because releasing the name resets the string. The word is a heap
  // pointer only because the text is too long for the inline buffer.
  const uint32_t text = Peek<uint32_t>(name_ + 4);
  // Starts at a nonzero value so that the zero checked below can only come from the call.
  uint32_t task = 1;
  {
    xrt::testkit::FailingAllocator fail(1);
    task = Call<uint32_t>(sym::CreateNamedTask, name_, owned_, child_);
  }
  EXPECT_EQ(task, 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CurrentRootGroup)), 0u);
  EXPECT_EQ(Peek<uint32_t>(name_ + 24), kInlineCapacity);
  EXPECT_FALSE(IsLiveBlock(text));
}

TEST_F(NamedTaskTest, DrawsItsChildIntoTheDefaultSurfaceClearedByTheBatchFlag) {
  const uint32_t task = Create("scene");
  const std::string target = "target " + std::to_string(kDefaultSurface);
  // The flag decides only the clear: 1 gives three events, 0 gives two, and the target is set
  // before the child draws in both rounds.
  for (const auto& [flag, expected] : std::vector<std::pair<uint8_t, std::vector<std::string>>>{
           {1, {target, "clear", "draw child"}}, {0, {target, "draw child"}}}) {
    SCOPED_TRACE(int(flag));
    Poke<uint8_t>(Addr(sym::SpriteBatchClearFlag), flag);
    events_.clear();
    Call(sym::NamedTask_Draw, task, 0u);
    EXPECT_EQ(events_, expected);
  }
}

TEST_F(NamedTaskTest, FinishesTheFrameAfterItsChildAndStopsDrawingIt) {
  const uint32_t task = Create("scene");
  // The child reports itself finished, in the word at offset 8, from its first update on.
  OnSlot(child_, 1, [this](PPCContext&, uint8_t*) { Poke<int32_t>(child_ + 8, kTaskFinished); });

  Call(sym::NamedTask_Draw, task, 0u);
  EXPECT_THAT(events_, ElementsAre("target " + std::to_string(kDefaultSurface), "clear", "draw child"));

  Call(sym::TaskGroup_Update, task);  // the child finishes and is deleted
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskRunning);
  // Slot 2 comes from the draw above, slot 1 from the update, and slot 0 from the deletion inside
  // that same update.
  EXPECT_THAT(SlotsCalledOn(child_), ElementsAre(2, 1, 0));
  events_.clear();
  Call(sym::NamedTask_Draw, task, 0u);
  EXPECT_THAT(events_, IsEmpty()) << "a deleted child is not drawn";
  // The task needs a second update to finish: the one that removed the last child still left it
  // running.
  Call(sym::TaskGroup_Update, task);
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskFinished);
}

TEST_F(NamedTaskTest, DestructorFreesTheOwnedObjectAndTheName) {
  const uint32_t task = Create("a name longer than the inline buffer");
  // The name at 72 keeps its text pointer 4 bytes in, hence 76. It is read while the task is still
  // alive.
  const uint32_t text = Peek<uint32_t>(task + 76);
  Call(sym::NamedTask_DeletingDestructor, task, kDeleteObject);
  EXPECT_FALSE(IsLiveBlock(owned_));
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(task));
  // The child goes through its own destructor slot, without being updated or drawn on the way.
  EXPECT_THAT(SlotsCalledOn(child_), ElementsAre(0));
}

TEST_F(NamedTaskTest, MissingChildLeavesAnEmptyTaskThatFinishes) {
  name_ = NewString("scene");
  // Neither an owned object nor a child is given. The child list starts out empty, so here a
  // single update is enough to finish.
  const uint32_t task = Call<uint32_t>(sym::CreateNamedTask, name_, 0u, 0u);
  EXPECT_EQ(Peek<uint32_t>(task + 60), 0u);
  Call(sym::TaskGroup_Update, task);
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskFinished);
}

}  // namespace
}  // namespace orvane::main_image
