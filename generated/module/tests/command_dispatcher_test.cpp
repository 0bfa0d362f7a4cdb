/*
 * Drives the module's numbered command entry and checks it by the words it leaves in guest memory.
 * Each test builds an argument block with Words or Alloc, passes its address to Command, then
 * reads the results back through WordAt, Peek or FlowStatus. Commands share that memory, so within
 * a test the order of calls matters, and several checks rest on what an earlier command stored.
 * The last test calls the direct setter routines instead and expects stores in the same words.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "generated/module/input/play_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

using CommandDispatcherTest = ModuleTest;

// 0 and 21 are the nearest numbers outside the range, 0xFFFFFFFF would pass an upper check done on
// signed values, and 4 is a gap inside it. A real block is passed, so the answer depends on the
// number and not on an absent argument.
TEST_F(CommandDispatcherTest, AnswersNoCommandOutsideOneToTwentyAndForCommandFour) {
  for (uint32_t command : {0u, 4u, 21u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Command(command, Words({1, 2, 3})), kNoCommand);
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(CommandDispatcherTest, PostsOnlyTheAcceptedSelections) {
  // Each pair is the value sent and the word expected afterwards. The cases sit at the edges of
  // two accepted runs, 0 to 4 and 10 to 14; a refused value such as 5 stores -1 rather than
  // leaving the old selection in place.
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, 0}, {4, 4}, {5, -1}, {9, -1}, {10, 10}, {14, 14}, {15, -1}, {0xFFFFFFFF, -1}};
  for (auto [value, stored] : cases) {
    SCOPED_TRACE(value);
    // 77 is neither an accepted value nor -1, so a command that stored nothing would show.
    SetWord(sym::PendingSelection, 77);
    EXPECT_EQ(Command(19, Words({value})), 0u);
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::PendingSelection)), stored);
  }
}

TEST_F(CommandDispatcherTest, RunStateTwoWaitsForTheHoldByteToClear) {
  EXPECT_EQ(Command(13), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 1u);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes) + 3, 1);
  // The command answers 0 even while held, so only the run state word tells whether it took
  // effect. The test sends it again once the byte is clear.
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 1u);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes) + 3, 0);
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 2u);
}

TEST_F(CommandDispatcherTest, TakesTheStartBlockAndAnotherReplacesEveryWord) {
  // A null block is still answered with 0. The device word is expected to be 0 because nothing in
  // this test has set it yet.
  EXPECT_EQ(Command(1, 0), 0u);
  EXPECT_EQ(WordAt(sym::ModuleDeviceWord), 0u);

  const uint32_t banks = Alloc(kSoundBankRecordsSize);
  // Each word holds 0xB000 plus its own byte offset, so a misplaced copy shows: word 23 lies at
  // offset 92 and must read 0xB05C.
  for (uint32_t i = 0; i < kSoundBankRecordsSize; i += 4) Poke<uint32_t>(banks + i, 0xB000 + i);
  // Seven of the eight words are stored as they are. The sixth is an address, and the records it
  // points at are copied.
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
    // A fresh zeroed word for each command keeps an address written by the previous case from
    // passing this one.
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
    // The eight words fill the four callbacks in order, two to each: for i = 2, HostCallbackC gets
    // 5 and 6.
    EXPECT_EQ(WordAt(callbacks[i], 0), 2 * i + 1);
    EXPECT_EQ(WordAt(callbacks[i], 1), 2 * i + 2);
  }
  // A null block must leave the callbacks alone, so the last word is still the 8 stored above.
  EXPECT_EQ(Command(9, 0), 0u);
  EXPECT_EQ(WordAt(sym::HostCallbackD, 1), 8u);

  EXPECT_EQ(Command(10, Words({3})), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 3u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 3u);
  EXPECT_EQ(Command(10, Words({0})), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 0u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);

  // 0xFFFFFFFE is -2 when read as signed; it must arrive without clamping.
  EXPECT_EQ(Command(11, Words({0xFFFFFFFE})), 0u);
  EXPECT_EQ(WordAt(sym::TickPace), 0xFFFFFFFEu);

  EXPECT_EQ(Command(12), 0u);
  EXPECT_EQ(WordAt(sym::PendingSelection), 0xFFFFFFFFu);
  EXPECT_EQ(FlowStatus().play_mode.get(), 3u);
  // The first player's start press, in the flow status block's word +88.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FlowStatusBlock) + 88), 0x8000u);
}

TEST_F(CommandDispatcherTest, HandsThePlayCommandsToTheirHandlers) {
  // What each handler leaves: the play mode it makes ready (or none), the
  // player whose start it presses (or none), and its own words.
  constexpr uint32_t kUntouched = 0xAAAAAAAA;
  constexpr uint32_t kFirstStart = 0x8000, kSecondStart = 0x80000000;
  struct Case {
    const char* what;
    uint32_t command;
    uint32_t argument;
    uint32_t play_mode;   // kUntouched: no data made ready
    uint32_t input_mask;  // kUntouched: no start pressed
    // 0x0D is 13, the fourth default byte, and shows that the defaults reached the play record's
    // header. 0 shows that they did not.
    uint32_t header_byte_3;
  };
  const uint32_t header = Words({1, 2, 3, 4, 1});
  const uint32_t record = Alloc(kPlayRecordSize);
  Poke<uint32_t>(record, kPlayRecordSize);
  Poke<uint32_t>(record + 4, kPlayRecordTag);
  // Command 17's block carries this word's address second, and the handler writes 1 there.
  const uint32_t result = Words({kUntouched});
  const uint32_t pads = Alloc(kPadBlockSize);
  Poke<uint8_t>(pads + 7, 0x33);  // header byte 4
  Poke<uint8_t>(pads + 6, 0xFF);  // header byte 5 kept
  Poke<uint32_t>(pads + 40, 1);   // the second player's start
  const uint32_t extra = Alloc(kPlayExtraBlockSize);
  Poke<uint32_t>(extra, 0xE0E0E0E0);
  const Case cases[] = {
      {"a header with selector 1", 15, header, 0, kSecondStart, 1},
      // Without a block there is no selector word: 2 leaves the start alone.
      {"the default header", 15, 0, 0, kUntouched, 0x0D},
      {"a play word", 16, Words({9}), 0, kSecondStart, 0x0D},
      {"a play record", 17, Words({record, result}), 1, kFirstStart, 0},
      {"a pad block", 18, pads, 2, kSecondStart, 0x0D},
      {"no pad block", 18, 0, kUntouched, kUntouched, 0},
      {"an extra block", 20, Words({extra, 0x5678}), kUntouched, kUntouched, 0},
      // The handlers that read a block's words are not called without one.
      {"no play word", 16, 0, kUntouched, kUntouched, 0},
      {"no play record", 17, 0, kUntouched, kUntouched, 0},
      {"no extra block", 20, 0, kUntouched, kUntouched, 0},
  };
  // Every row starts from the same refilled state, so no row depends on the one before. kUntouched
  // marks words that were not written, which 0 could not do because 0 is itself an expected play
  // mode.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t defaults[kPlayHeaderSize] = {10, 11, 12, 13};
    std::memcpy(HostOf(Addr(sym::PlayHeaderDefaults)), defaults, sizeof(defaults));
    std::memset(HostOf(Addr(sym::PlayRecord)), 0, kPlayRecordSize);
    FlowStatus().play_mode = kUntouched;
    FlowStatus().play_input_mask = kUntouched;
    for (DataSymbol word : {sym::RecordTagWord, sym::PlayExtraBlockPosted}) {
      SetWord(word, kUntouched);
    }
    Poke<uint32_t>(result, kUntouched);
    Poke<uint32_t>(Addr(sym::PlayExtraBlock), 0);
    EXPECT_EQ(Command(c.command, c.argument), 0u);
    EXPECT_EQ(FlowStatus().play_mode.get(), c.play_mode);
    EXPECT_EQ(FlowStatus().play_input_mask.get(), c.input_mask);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayRecord) + offsetof(PlayRecord, header) + 3),
              c.header_byte_3);
    // Only command 20 with a block may change these three places: the block's contents are copied,
    // its second argument word becomes the tag word, and the posted word becomes 1.
    const bool extra_posted = c.command == 20 && c.argument != 0;
    EXPECT_EQ(WordAt(sym::RecordTagWord), extra_posted ? 0x5678u : kUntouched);
    EXPECT_EQ(WordAt(sym::PlayExtraBlockPosted), extra_posted ? 1u : kUntouched);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::PlayExtraBlock)), extra_posted ? 0xE0E0E0E0u : 0u);
    // The conditional binds last, so 1 is expected only when both tests hold.
    EXPECT_EQ(Peek<uint32_t>(result), c.command == 17 && c.argument != 0 ? 1u : kUntouched);
  }
  // The pad block's header bytes.
  EXPECT_EQ(Command(18, pads), 0u);
  // The defaults array sets four bytes and zeroes the rest, so 0x33 in header byte 4 comes from
  // byte 7 of the pad block. The command is sent again because later rows cleared the record.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayRecord) + offsetof(PlayRecord, header) + 4), 0x33u);
}

TEST_F(CommandDispatcherTest, MirrorRoutinesMakeTheCommandsStores) {
  // These are the first three of the eight words that command 1 takes, stored in the same places.
  Call(sym::SetStartWords, 1u, 2u, 3u);
  EXPECT_EQ(WordAt(sym::ModuleLoaderWord0), 1u);
  EXPECT_EQ(WordAt(sym::ModuleDeviceWord), 2u);
  EXPECT_EQ(WordAt(sym::ServiceTableAddress), 3u);
  Call(sym::SetHostCallbackC, 5u, 6u);
  EXPECT_EQ(WordAt(sym::HostCallbackC, 0), 5u);
  EXPECT_EQ(WordAt(sym::HostCallbackC, 1), 6u);
  // Command 10 gives both hold words its argument, but this routine sets the mode and clears the
  // release word. Starting from 1 makes the clearing visible.
  SetWord(sym::FrameHoldRelease, 1);
  Call(sym::SetFrameHold, 4u);
  EXPECT_EQ(WordAt(sym::FrameHoldMode), 4u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);
  // This returns the address that command 8 writes through its argument.
  EXPECT_EQ(Call<uint32_t>(sym::GetStatusBytesAddress), Addr(sym::ModuleStatusBytes));
  Call(sym::SetSecondFileName, String("stage2.bin"));
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), "stage2.bin");
  // A text longer than the buffer is cut to its 255 characters.
  Call(sym::SetSecondFileName, String(std::string(300, 'x')));
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), std::string(255, 'x'));
}

}  // namespace
}  // namespace orvane::module
