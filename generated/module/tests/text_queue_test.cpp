/*
 * Checks the debug text queue, the press counter and the local-time stamp through the words and
 * calls they leave behind. Queuing a text fills a free buffer entry and adds a deferred call
 * carrying the entry's index, so the queue tests read both places. The press tests feed pad states
 * poll by poll, because a press counts only against the state before it, and record the calls to a
 * handler and a host callback.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/services/text_queue.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class TextQueueTest : public ModuleTest {
 protected:
  TextQueueTest() {
    Call(sym::CreateTextQueue);
    queue_ = WordAt(sym::TextQueueBuffer);
  }
  uint32_t Entry(uint32_t index) { return queue_ + index * sizeof(TextEntry); }
  // The text follows the style word, x and y, 4 bytes each.
  std::string EntryText(uint32_t index) {
    return reinterpret_cast<const char*>(HostOf(Entry(index) + 12));
  }
  size_t Queued() { return WordAt(sym::DeferredCallCount); }
  // The deferred call queued n-th: (routine, argument, level).
  std::vector<uint32_t> Deferred(uint32_t n) {
    // A node holds next, routine and argument. Its level is not stored in it, so the 512 lists are
    // searched, two words per level with the head in the first. A node on no list gives an empty
    // vector.
    const uint32_t node = Addr(sym::DeferredCallNodes) + n * 12;
    for (uint32_t level = 0; level < 512; ++level) {
      for (uint32_t at = WordAt(sym::DeferredCallLevels, level * 2); at; at = Peek<uint32_t>(at)) {
        if (at == node) return {Peek<uint32_t>(node + 4), Peek<uint32_t>(node + 8), level};
      }
    }
    return {};
  }

  uint32_t queue_ = 0;
};

TEST_F(TextQueueTest, QueuesATextWithItsDrawingAtItsLevel) {
  ASSERT_NE(queue_, 0u);
  EXPECT_EQ(WordAt(sym::TextTurnedWord), 1u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  Poke<uint32_t>(Addr(sym::TextOptionByte), 2);
  // The level keeps its low 9 bits: 0x12345 & 0x1FF = 0x145. The argument has the option in its
  // upper half and the entry index in the lower, so 2 and 0 give 0x20000.
  Call(sym::QueueDebugText, 10, 20, 0x12345u, String("SCORE"));
  EXPECT_EQ(Peek<uint32_t>(Entry(0)), 0x80808080u);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 4), 10u);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 8), 20u);
  EXPECT_EQ(EntryText(0), "SCORE");
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(Deferred(0), (std::vector<uint32_t>{Addr(sym::DrawTextEntryTurned), 0x20000, 0x145}));

  // Upright texts go to the other routine; the next free entry is taken.
  SetWord(sym::TextTurnedWord, 0);
  Call(sym::QueueDebugText, 0, 0, 3u, String("TIME"));
  EXPECT_EQ(Deferred(1), (std::vector<uint32_t>{Addr(sym::DrawTextEntry), 0x20001, 3}));
  EXPECT_EQ(EntryText(1), "TIME");
}

// The cut text takes entry 0, so the loop from 1 fills the rest. The dropped text's x of 99 would
// show in the check over the entries.
TEST_F(TextQueueTest, LongTextsAreCutAndAFullQueueDropsTheText) {
  Call(sym::QueueDebugText, 0, 0, 0u, String(std::string(45, 'x')));
  EXPECT_EQ(EntryText(0), std::string(39, 'x'));
  for (uint32_t i = 1; i < kTextEntryCount; ++i) Call(sym::QueueDebugText, 0, 0, 0u, String("a"));
  Call(sym::QueueDebugText, 99, 99, 0u, String("dropped"));
  EXPECT_EQ(Queued(), kTextEntryCount);
  for (uint32_t i = 0; i < kTextEntryCount; ++i) EXPECT_EQ(Peek<uint32_t>(Entry(i) + 4), 0u);

  // A freed entry is used again.
  Poke<uint32_t>(Entry(7), 0);
  // A zero first word marks an entry free, so this text goes to entry 7.
  Call(sym::QueueDebugText, 0, 0, 0u, String("again"));
  EXPECT_EQ(EntryText(7), "again");
}

TEST_F(TextQueueTest, WithoutAQueueTextsAreDropped) {
  SetWord(sym::TextQueueBuffer, 0);
  Call(sym::QueueDebugText, 0, 0, 0u, String("nothing"));
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(TextQueueTest, FormatsANumberToAWidthFromTheImageTemplate) {
  SetText(sym::NumberFormatText, "%%0%dd");
  // The template is formatted first: width 5 turns it into "%05d", which then prints 42. The width
  // 0x105 acts as 5.
  Call(sym::QueueFormattedText, 1, 2, 0u, 42u, 0x105u);
  EXPECT_EQ(EntryText(0), "00042");
}

class PressCounterTest : public ModuleTest {
 protected:
  // The reset has to come first, as it puts the empty routine into the handler word. The host
  // callback is two words, a routine and the context passed as its first argument.
  PressCounterTest() {
    Call(sym::ResetPressCounter);
    handler_ = NewRoutine();
    SetWord(sym::PressHandler, handler_);
    host_ = NewRoutine();
    SetWord(sym::HostCallbackD, host_, 0);
    SetWord(sym::HostCallbackD, 0xC0DE, 1);
  }
  void Poll(uint16_t first, uint16_t second) {
    FlowStatus().pad_buttons[0].buttons = first;
    FlowStatus().pad_buttons[1].buttons = second;
    Call(sym::PollPressButtons);
  }
  std::vector<uint64_t> HandlerPlayers() {
    std::vector<uint64_t> players;
    for (const auto& call : calls()) {
      if (call.address == handler_) players.push_back(call.r[0]);
    }
    return players;
  }

  uint32_t handler_ = 0;
  uint32_t host_ = 0;
};

// When both players press in the same poll, only the first player's press counts; the second has
// to let go and press again.
TEST_F(PressCounterTest, CountsNewPressesOnlyAndTheFirstPlayerFirst) {
  Poll(0x4000, 0);
  Poll(0x4000, 0);       // held: no new press
  Poll(0, 0);
  Poll(0x4000, 0x4000);  // both at once: the first player's
  Poll(0x4000, 0);       // the second let go, the first holds
  Poll(0x4000, 0x4000);  // the second anew
  EXPECT_EQ(HandlerPlayers(), (std::vector<uint64_t>{0, 0, 1}));
  EXPECT_EQ(Call<uint32_t>(sym::GetPressCount), 3u);

  SetWord(sym::PressEnabled, 0);
  Poll(0, 0);
  Poll(0x4000, 0);
  EXPECT_EQ(WordAt(sym::PressCount), 3u);
}

TEST_F(PressCounterTest, StopsAtNineAndEveryUseIsToldToTheMainImage) {
  // At 9 a press is neither counted nor passed to the handler.
  SetWord(sym::PressCount, 9);
  Poll(0x4000, 0);
  EXPECT_EQ(WordAt(sym::PressCount), 9u);
  EXPECT_TRUE(HandlerPlayers().empty());

  SetWord(sym::PressCount, 1);
  // The result is the count left: 1 goes to 0, and a use at 0 stays there. The host gets the
  // player as a flag, so 5 arrives as 1.
  EXPECT_EQ(Call<uint32_t>(sym::UsePress, 5u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::UsePress, 0u), 0u);  // at 0 still told
  Call(sym::NotifyPress, 1u);
  // A player's presence is told as a use, and uses no press.
  SetWord(sym::PressCount, 2);
  Call(sym::NotifyPlayerPresence, 2u);
  Call(sym::NotifyPlayerPresence, 0u);
  EXPECT_EQ(WordAt(sym::PressCount), 2u);
  ASSERT_EQ(CallsTo(host_), 5u);
  // (context, player flag, used)
  std::vector<std::vector<uint64_t>> told;
  for (const auto& call : calls()) {
    if (call.address == host_) told.push_back({call.r[0], call.r[1], call.r[2]});
  }
  EXPECT_EQ(told, (std::vector<std::vector<uint64_t>>{
                      {0xC0DE, 1, 1}, {0xC0DE, 0, 1}, {0xC0DE, 1, 0}, {0xC0DE, 1, 1}, {0xC0DE, 0, 1}}));

  const uint32_t out = Words({0, 0});
  SetWord(sym::PressCount, 4);
  Call(sym::ReadPressState, out, out + 4);
  EXPECT_EQ(Peek<uint32_t>(out), 1u);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 4u);
  // Both output pointers may be 0.
  Call(sym::ReadPressState, 0u, 0u);
}

// A reset also removes an installed sound handler, so installing has to come after it.
TEST_F(PressCounterTest, TheResetAndTheSoundHandler) {
  Call(sym::InstallPressHandler);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::PressSoundRoutine));
  SetWord(sym::PressCount, 5);
  SetWord(sym::PressAux, 5);
  Call(sym::ResetPressCounter);
  EXPECT_EQ(WordAt(sym::PressCount), 0u);
  EXPECT_EQ(WordAt(sym::PressAux), 0u);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::EmptyRoutine));
  EXPECT_EQ(WordAt(sym::PressEnabled), 1u);
}

// The replaced time source gives year, month, weekday, day, hour, minute, second and millisecond.
// The stamp runs from second to year, two decimal digits a byte: 15 becomes 0x15 and 2011 becomes
// 0x11. Milliseconds are left out.
TEST_F(ModuleTest, StampsTheLocalTimeAsBcd) {
  RegisterRoutine(ThisImage(), sym::GetLocalTime, [this](PPCContext& c, uint8_t*) {
    const uint16_t fields[] = {2011, 3, 2, 15, 13, 5, 7, 250};
    for (uint32_t i = 0; i < 8; ++i) Poke<uint16_t>(static_cast<uint32_t>(c.r3) + i * 2, fields[i]);
  });
  const uint32_t out = Alloc(8);
  Call(sym::StampLocalTime, out);
  const uint8_t expected[] = {0x07, 0x05, 0x13, 0x02, 0x15, 0x03, 0x11};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Peek<uint8_t>(out + i), expected[i]) << i;
}

// The real clock varies, so only ranges are checked.
TEST_F(ModuleTest, ReadsTheClockThroughTheKernel) {
  const uint32_t out = Alloc(16);
  Call(sym::GetLocalTime, out);
  EXPECT_GE(Peek<uint16_t>(out), 2000u);
  EXPECT_LT(Peek<uint16_t>(out + 4), 7u);  // day of the week
}

}  // namespace
}  // namespace orvane::module
