#include <gtest/gtest.h>

#include <vector>

#include "generated/module/render/display_list.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class DisplayListTest : public ModuleTest {
 protected:
  DisplayListTest() {
    Call(sym::CreateDisplayList);
    start_ = WordAt(sym::DisplayListStart);
    // A deferred routine that writes its argument into the list.
    writer_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      AppendDisplayWords(c, {static_cast<uint32_t>(ctx.r3)});
    });
  }
  std::vector<uint32_t> List() {
    std::vector<uint32_t> words;
    for (uint32_t at = start_; at < WordAt(sym::DisplayListWrite); at += 4) {
      words.push_back(Peek<uint32_t>(at));
    }
    return words;
  }
  void Queue(uint32_t argument, uint32_t level) {
    Call(sym::QueueDeferredCall, writer_, argument, level);
  }

  uint32_t start_ = 0;
  uint32_t writer_ = 0;
};

TEST_F(DisplayListTest, DeferredCallsRunLevelByLevelInQueueOrder) {
  ASSERT_NE(start_, 0u);
  Queue(51, 5);
  Queue(21, 2);
  Queue(52, 5);
  Queue(11, 513);  // level 1
  Queue(53, 5);
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(List(), (std::vector<uint32_t>{11, 21, 51, 52, 53, 0xFFFFFFFF}));
  EXPECT_EQ(WordAt(sym::DeferredCallCount), 0u);

  // The levels are empty again: an empty frame is one end word.
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(List(), (std::vector<uint32_t>{0xFFFFFFFF}));
}

TEST_F(DisplayListTest, AFullPoolDropsCallsUntilTheFrameEnds) {
  SetWord(sym::DeferredCallCount, kDeferredCallCapacity - 1);
  Queue(1, 0);
  Queue(2, 0);
  EXPECT_EQ(WordAt(sym::DeferredCallCount), kDeferredCallCapacity);
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(List(), (std::vector<uint32_t>{1, 0xFFFFFFFF}));
  Queue(3, 0);
  EXPECT_EQ(WordAt(sym::DeferredCallCount), 1u);
}

TEST_F(DisplayListTest, TheRunResetsTheSpritePoolAndFlagsAndEndsAreAppended) {
  SetWord(sym::SpritePoolStart, 0x1000);
  SetWord(sym::SpritePoolNext, 0x1340);
  Call(sym::EmitDisplayFlag, 7u);
  Call(sym::EmitDisplayFlag, 0u);
  Call(sym::EmitDisplayEnd);
  EXPECT_EQ(List(), (std::vector<uint32_t>{0xC0000001, 0xC0000000, 0xFFFFFFFF}));
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(WordAt(sym::SpritePoolNext), 0x1000u);
  Call(sym::ResetDisplayList);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), start_);
  EXPECT_EQ(Peek<uint32_t>(start_), 0xFFFFFFFFu);
}

TEST_F(DisplayListTest, ACommandThatWouldOverrunTheBufferIsDropped) {
  SetWord(sym::DisplayListWrite, start_ + kDisplayListBytes - 24);
  GuestContext c = Guest();
  AppendDisplayWords(c, {1, 2, 3, 4, 5});
  EXPECT_EQ(WordAt(sym::DisplayListWrite), start_ + kDisplayListBytes - 4);
  AppendDisplayWords(c, {1, 2, 3, 4, 5});
  EXPECT_EQ(WordAt(sym::DisplayListWrite), start_ + kDisplayListBytes - 4);

  // A frame whose routines fill the list up to its last word still ends
  // with the end word, in that last word of the 0xA0000 bytes.
  const uint32_t filler = NewRoutine([this](PPCContext&, uint8_t*) {
    GuestContext g = Guest();
    for (uint32_t before = 0; before != WordAt(sym::DisplayListWrite);) {
      before = WordAt(sym::DisplayListWrite);
      AppendDisplayWords(g, {7});
    }
  });
  Call(sym::QueueDeferredCall, filler, 0u, 0u);
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(Peek<uint32_t>(start_ + 0xA0000 - 8), 7u);
  EXPECT_EQ(Peek<uint32_t>(start_ + 0xA0000 - 4), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), start_ + 0xA0000);
}

TEST_F(DisplayListTest, ReleasingTwiceFreesOnce) {
  Call(sym::ReleaseDisplayList);
  EXPECT_EQ(WordAt(sym::DisplayListStart), 0u);
  Call(sym::ReleaseDisplayList);
  EXPECT_EQ(WordAt(sym::DisplayListStart), 0u);
  // Nothing is written without a list: not by appending, nor by a reset
  // or a frame's run, which leave the write position at 0.
  GuestContext c = Guest();
  SetWord(sym::DisplayListWrite, 0);
  AppendDisplayWords(c, {1});
  EXPECT_EQ(WordAt(sym::DisplayListWrite), 0u);
  SetWord(sym::DisplayListWrite, start_);
  Call(sym::ResetDisplayList);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), 0u);
  Queue(5, 0);
  Call(sym::RunDeferredCalls);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), 0u);
  EXPECT_EQ(WordAt(sym::DeferredCallCount), 0u);
}

TEST_F(DisplayListTest, FinishingAFrameHandsItOverAndClearsTheTallies) {
  // One tick short of the pace: the hand-over makes no handshake.
  SetWord(sym::TickPace, 2);
  SetWord(sym::FrameHookA, Addr(sym::EmptyRoutine));
  SetWord(sym::FrameTallies, 9, 18);
  // A device to build the draw list for, and a stale length it replaces.
  SetWord(sym::ModuleDeviceWord, 0xD0);
  Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ModuleRenderLock));
  SetWord(sym::DrawListLength, 99);
  Call(sym::EmitDisplayEnd);
  Call(sym::FinishFrame, 1);
  EXPECT_EQ(WordAt(sym::DrawListLength), 0u);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), start_);
  EXPECT_EQ(WordAt(sym::FrameTallies, 18), 0u);

  const uint32_t origin = Alloc(4);
  Call(sym::GetDrawOrigin, origin, origin + 2);
  EXPECT_EQ(Peek<uint16_t>(origin), 32u);
  EXPECT_EQ(Peek<uint16_t>(origin + 2), 32u);
  Call(sym::InstallFrameHookA);
  EXPECT_EQ(WordAt(sym::FrameHookA), Addr(sym::FrameHookRoutineA));
}

TEST_F(ModuleTest, ADisplayListBufferStartsWithItsEndWord) {
  Call(sym::AllocDisplayListBuffer);
  const uint32_t list = WordAt(sym::DisplayListStart);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), list);
  EXPECT_EQ(Peek<uint32_t>(list), 0xFFFFFFFFu);

  // Without memory for another buffer the list stays as it was.
  RegisterRoutine(ThisImage(), sym::XPhysicalAlloc, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Call(sym::AllocDisplayListBuffer);
  EXPECT_EQ(WordAt(sym::DisplayListStart), list);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), list);
}

}  // namespace
}  // namespace orvane::module
