#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "generated/default/engine/named_task.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class NamedTaskTest : public MainImageTest {
 protected:
  NamedTaskTest() {
    SeedTaskModel();
    SeedTable(sym::NamedTask_vtable, {Addr(sym::NamedTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::NamedTask_Draw), Addr(sym::NamedTask_Step)});
    draw_context_ = Alloc(0xA0);
    Poke<uint32_t>(draw_context_ + 0x9C, 0xD7A0);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), draw_context_);
    Poke<uint8_t>(Addr(sym::SpriteBatchClearFlag), 1);
    RegisterRoutine(ThisImage(), sym::DrawTarget_DrawTaskToTexture);
    child_ = NewProbe(3, sizeof(Task));
    owned_ = HeapAlloc(4);
  }
  uint32_t Create(const std::string& name) {
    name_ = NewString(name);
    return Call<uint32_t>(sym::CreateNamedTask, name_, owned_, child_);
  }
  int DrawCalls() {
    int n = 0;
    for (const auto& call : calls()) n += call.address == Addr(sym::DrawTarget_DrawTaskToTexture);
    return n;
  }

  uint32_t draw_context_ = 0;
  uint32_t child_ = 0;
  uint32_t owned_ = 0;
  uint32_t name_ = 0;
};

TEST_F(NamedTaskTest, WrapsItsChildAndConsumesTheName) {
  const std::string name = "a name longer than the inline buffer";
  const uint32_t task = Create(name);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::NamedTask_vtable));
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
  const uint32_t text = Peek<uint32_t>(name_ + 4);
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

TEST_F(NamedTaskTest, FinishesTheFrameAfterItsChildAndStopsDrawingIt) {
  const uint32_t task = Create("scene");
  OnSlot(child_, 1, [this](PPCContext&, uint8_t*) { Poke<int32_t>(child_ + 8, kTaskFinished); });

  Call(sym::NamedTask_Draw, task, 0u);
  ASSERT_EQ(DrawCalls(), 1);
  for (const auto& call : calls()) {
    if (call.address != Addr(sym::DrawTarget_DrawTaskToTexture)) continue;
    EXPECT_EQ(call.r[0], 0xD7A0u);
    EXPECT_EQ(call.r[1], child_);
    EXPECT_EQ(call.r[2], 0u);
    EXPECT_EQ(call.r[3], 1u);
  }

  Call(sym::TaskGroup_Update, task);  // the child finishes and is deleted
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskRunning);
  EXPECT_THAT(SlotsCalledOn(child_), ElementsAre(1, 0));
  ClearCalls();
  Call(sym::NamedTask_Draw, task, 0u);
  EXPECT_EQ(DrawCalls(), 0) << "a deleted child is not drawn";
  Call(sym::TaskGroup_Update, task);
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskFinished);
}

TEST_F(NamedTaskTest, DestructorFreesTheOwnedObjectAndTheName) {
  const uint32_t task = Create("a name longer than the inline buffer");
  const uint32_t text = Peek<uint32_t>(task + 76);
  Call(sym::NamedTask_DeletingDestructor, task, kDeleteObject);
  EXPECT_FALSE(IsLiveBlock(owned_));
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(task));
  EXPECT_THAT(SlotsCalledOn(child_), ElementsAre(0));
}

TEST_F(NamedTaskTest, MissingChildLeavesAnEmptyTaskThatFinishes) {
  name_ = NewString("scene");
  const uint32_t task = Call<uint32_t>(sym::CreateNamedTask, name_, 0u, 0u);
  EXPECT_EQ(Peek<uint32_t>(task + 60), 0u);
  Call(sym::TaskGroup_Update, task);
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskFinished);
}

}  // namespace
}  // namespace orvane::main_image
