/*
 * Checks that one notice routine queues its line at every call, that another does so by the stage
 * frame counter, and that the start routine hands an entry over to the latter.
 */
#include <gtest/gtest.h>

#include "generated/module/tests/composition_fixture.h"

namespace orvane::module {
namespace {

using NoticeTextTest = CompositionTest;

TEST_F(NoticeTextTest, TheFixedNoticeQueuesTheLineEveryCall) {
  Call(sym::DrawFixedNotice);
  ASSERT_EQ(queued_.size(), 1u);
  EXPECT_EQ(queued_[0].x, 0);
  EXPECT_EQ(queued_[0].y, 232);
  EXPECT_EQ(queued_[0].layer, 250u);
  EXPECT_EQ(queued_[0].text, Addr(sym::NoticeText));
}

TEST_F(NoticeTextTest, TheBlinkingNoticeShowsSixteenFramesAndSkipsSixteen) {
  // Bit 4 of the counter decides: 15 is 0x0F and shows, 16 is 0x10 and hides, 32 is 0x20 and shows
  // again. The last row has bit 4 set too.
  const struct {
    uint32_t frame;
    bool shown;
  } cases[] = {{0, true}, {15, true}, {16, false}, {31, false}, {32, true}, {0x7FFFFFF0, false}};
  for (const auto& k : cases) {
    Forget();
    SetWord(sym::StageFrameCounter, k.frame);
    Call(sym::DrawBlinkingNotice);
    EXPECT_EQ(queued_.size(), k.shown ? 1u : 0u) << k.frame;
  }
}

TEST_F(NoticeTextTest, TheStartClearsTheFlagsAndTurnsOnlyItsOwnEntry) {
  for (uint32_t i = 0; i < 2; ++i) SetWord(sym::NoticeFlagBytes, 0x01020304, i);
  // A routine other than zero shows that the start replaces what was there.
  Node().routine = 0x1234;
  Call(sym::StartBlinkingNotice, kKey);
  EXPECT_EQ(WordAt(sym::NoticeFlagBytes, 0), 0u);
  EXPECT_EQ(WordAt(sym::NoticeFlagBytes, 1), 0u);
  EXPECT_EQ(Node().routine.get(), Addr(sym::DrawBlinkingNotice));
  EXPECT_EQ(OtherNode().routine.get(), 0u);
  EXPECT_TRUE(queued_.empty());

  // Without an entry of its id only the flags are cleared.
  SetWord(sym::NoticeFlagBytes, 0xFFFFFFFF, 1);
  Node().routine = 0x1234;
  Call(sym::StartBlinkingNotice, 99u);
  EXPECT_EQ(WordAt(sym::NoticeFlagBytes, 1), 0u);
  EXPECT_EQ(Node().routine.get(), 0x1234u);
  EXPECT_EQ(OtherNode().routine.get(), 0u);
}

}  // namespace
}  // namespace orvane::module
