#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

using CommandDispatcherTest = ModuleTest;

TEST_F(CommandDispatcherTest, AnswersNoCommandOutsideOneToTwentyAndForCommandFour) {
  for (uint32_t command : {0u, 4u, 21u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Command(command, Words({1, 2, 3})), kNoCommand);
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(CommandDispatcherTest, PostsOnlyTheAcceptedSelections) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, 0}, {4, 4}, {5, -1}, {9, -1}, {10, 10}, {14, 14}, {15, -1}, {0xFFFFFFFF, -1}};
  for (auto [value, stored] : cases) {
    SCOPED_TRACE(value);
    SetWord(sym::PendingSelection, 77);
    EXPECT_EQ(Command(19, Words({value})), 0u);
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::PendingSelection)), stored);
  }
}

TEST_F(CommandDispatcherTest, RunStateTwoWaitsForTheHoldByteToClear) {
  EXPECT_EQ(Command(13), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 1u);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes) + 3, 1);
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 1u);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes) + 3, 0);
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 2u);
}

TEST_F(CommandDispatcherTest, TakesTheStartBlockAndAnotherReplacesEveryWord) {
  EXPECT_EQ(Command(1, 0), 0u);
  EXPECT_EQ(WordAt(sym::ModuleDeviceWord), 0u);

  const uint32_t banks = Alloc(kSoundBankRecordsSize);
  for (uint32_t i = 0; i < kSoundBankRecordsSize; i += 4) Poke<uint32_t>(banks + i, 0xB000 + i);
  EXPECT_EQ(Command(1, Words({10, 11, 12, 13, 14, banks, 16, 17})), 0u);
  const std::pair<DataSymbol, uint32_t> stored[] = {
      {sym::ModuleLoaderWord0, 10}, {sym::ModuleDeviceWord, 11}, {sym::ServiceTableAddress, 12},
      {sym::SoundEngineWord, 13},   {sym::SoundLockWord, 14},    {sym::SetModuleTickWord, 16},
      {sym::SoundSystemWord, 17}};
  for (auto [symbol, value] : stored) EXPECT_EQ(WordAt(symbol), value);
  EXPECT_EQ(WordAt(sym::SoundBankRecords, 23), 0xB000u + 92);

  // Without bank records the module keeps its copy.
  EXPECT_EQ(Command(1, Words({20, 21, 22, 23, 24, 0, 26, 27})), 0u);
  EXPECT_EQ(WordAt(sym::ModuleLoaderWord0), 20u);
  EXPECT_EQ(WordAt(sym::SoundSystemWord), 27u);
  EXPECT_EQ(WordAt(sym::SoundBankRecords, 0), 0xB000u);
}

TEST_F(CommandDispatcherTest, ReportsTheAddressesOfTheSharedWords) {
  const std::pair<uint32_t, DataSymbol> cases[] = {
      {6, sym::ModuleTargetTexture}, {7, sym::ModuleTargetSurface}, {8, sym::ModuleStatusBytes}};
  for (auto [command, symbol] : cases) {
    SCOPED_TRACE(command);
    const uint32_t out = Words({0});
    EXPECT_EQ(Command(command, out), 0u);
    EXPECT_EQ(Peek<uint32_t>(out), Addr(symbol));
    // Without a word to write to, nothing is written.
    EXPECT_EQ(Command(command, 0), 0u);
  }
}

TEST_F(CommandDispatcherTest, StoresParameterWords) {
  EXPECT_EQ(Command(9, Words({1, 2, 3, 4, 5, 6, 7, 8})), 0u);
  const DataSymbol callbacks[] = {sym::HostCallbackA, sym::HostCallbackB, sym::HostCallbackC,
                                  sym::HostCallbackD};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(WordAt(callbacks[i], 0), 2 * i + 1);
    EXPECT_EQ(WordAt(callbacks[i], 1), 2 * i + 2);
  }
  EXPECT_EQ(Command(9, 0), 0u);
  EXPECT_EQ(WordAt(sym::HostCallbackD, 1), 8u);

  EXPECT_EQ(Command(10, Words({3})), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 3u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 3u);
  EXPECT_EQ(Command(10, Words({0})), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);

  EXPECT_EQ(Command(11, Words({0xFFFFFFFE})), 0u);
  EXPECT_EQ(WordAt(sym::TickPace), 0xFFFFFFFEu);

  EXPECT_EQ(Command(12), 0u);
  EXPECT_EQ(WordAt(sym::PendingSelection), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::PlayMode), 3u);
  EXPECT_EQ(WordAt(sym::PlayInputMask), 0x8000u);
}

TEST_F(CommandDispatcherTest, HandsThePlayCommandsToTheirHandlers) {
  struct Case {
    uint32_t command;
    uint32_t argument;
    CodeSymbol handler;
    std::vector<uint64_t> received;  // r3, r4
  };
  const uint32_t header = Words({1, 2, 3, 4, 1});
  const uint32_t pair = Words({0x1234, 0x5678});
  const Case cases[] = {
      {15, header, sym::ModuleCommand15Handler, {header, 1}},
      // Without a block there is no selector word: 2 leaves the selection alone.
      {15, 0, sym::ModuleCommand15Handler, {0, 2}},
      {16, Words({9}), sym::ModuleCommand16Handler, {9}},
      {17, pair, sym::ModuleCommand17Handler, {0x1234, 0x5678}},
      {18, pair, sym::ModuleCommand18Handler, {pair}},
      {18, 0, sym::ModuleCommand18Handler, {0}},
      {20, pair, sym::ModuleCommand20Handler, {0x1234, 0x5678}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "command " << c.command << " argument " << c.argument);
    ClearCalls();
    EXPECT_EQ(Command(c.command, c.argument), 0u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].address, Addr(c.handler));
    for (size_t i = 0; i < c.received.size(); ++i) EXPECT_EQ(calls()[0].r[i], c.received[i]);
  }
  // The handlers that read a block's words are not called without one.
  for (uint32_t command : {16u, 17u, 20u}) {
    ClearCalls();
    EXPECT_EQ(Command(command, 0), 0u);
    EXPECT_TRUE(calls().empty());
  }
}

TEST_F(CommandDispatcherTest, MirrorRoutinesMakeTheCommandsStores) {
  Call(sym::SetStartWords, 1u, 2u, 3u);
  EXPECT_EQ(WordAt(sym::ModuleLoaderWord0), 1u);
  EXPECT_EQ(WordAt(sym::ModuleDeviceWord), 2u);
  EXPECT_EQ(WordAt(sym::ServiceTableAddress), 3u);
  Call(sym::SetHostCallbackC, 5u, 6u);
  EXPECT_EQ(WordAt(sym::HostCallbackC, 0), 5u);
  EXPECT_EQ(WordAt(sym::HostCallbackC, 1), 6u);
  SetWord(sym::FrameHoldRelease, 1);
  Call(sym::SetFrameHold, 4u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 4u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetStatusBytesAddress), Addr(sym::ModuleStatusBytes));
  Call(sym::SetSecondFileName, String("stage2.bin"));
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), "stage2.bin");
  // A text longer than the buffer is cut to its 255 characters.
  Call(sym::SetSecondFileName, String(std::string(300, 'x')));
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), std::string(255, 'x'));
}

}  // namespace
}  // namespace orvane::module
