/*
 * Drives the module's play input through its symbols and checks what is left in module memory: the
 * commands that pick a source of input, the step that builds both players' buttons, and the
 * recording and playback of button streams. A typical test sends a command or starts a recording,
 * sets the pad words, runs the input step for some frames, then reads the flow status and the play
 * record. Recording and playback share that one record, so a stream byte poked by a test is what
 * playback reads. The last two tests use the plain module fixture, without the play set-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/module/input/play_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class PlayTest : public ModuleTest {
 protected:
  // The defaults have to be in place before PlaySetUp runs, because the set-up copies them into
  // the header bytes of the record. Byte i holds i + 1, so a later test can tell a byte that kept
  // its default from one that a command wrote.
  PlayTest() {
    const uint8_t defaults[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(HostOf(Addr(sym::PlayHeaderDefaults)), defaults, 16);
    Call(sym::PlaySetUp);
  }
  uint32_t HeaderByte(uint32_t i) { return Peek<uint8_t>(Addr(sym::PlayRecord) + 8 + i); }
  uint32_t Buttons(uint32_t player) { return FlowStatus().pad_buttons[player].buttons.get(); }
  uint32_t RecordWord(uint32_t offset) { return Peek<uint32_t>(Addr(sym::PlayRecord) + offset); }
  // Four streams of 216,000 bytes follow the first 0x14C bytes of the record, so stream 3 starts
  // at 332 + 3 * 216,000 = 648,332 and ends four bytes before the record does, at 864,332. Stream
  // 3 holds the run lengths, stream 0 the low button byte of the first player, and stream 2 the
  // top four button bits of both.
  uint8_t Stream(uint32_t stream, uint32_t entry) {
    return Peek<uint8_t>(Addr(sym::PlayRecord) + 0x14C + stream * 216'000 + entry);
  }
  void SetStream(uint32_t stream, uint32_t entry, uint8_t value) {
    Poke<uint8_t>(Addr(sym::PlayRecord) + 0x14C + stream * 216'000 + entry, value);
  }
  void Pads(uint32_t first, uint32_t second) {
    SetWord(sym::PadWords, first, 0);
    SetWord(sym::PadWords, second, 1);
  }
  void Step(int times = 1) {
    for (int i = 0; i < times; ++i) Call(sym::RunInputStep);
  }
};

TEST_F(PlayTest, TheSetUpClearsThePlayWords) {
  EXPECT_EQ(WordAt(sym::SideMode), 1u);
  EXPECT_EQ(WordAt(sym::PendingSelection), 0xFFFFFFFFu);
  EXPECT_EQ(HeaderByte(0), 1u);
  EXPECT_EQ(HeaderByte(15), 16u);
  EXPECT_EQ(FlowStatus().play_mode.get(), 0u);
  EXPECT_EQ(FlowStatus().record_mode.get(), 0u);
}

TEST_F(PlayTest, TheHeaderCommandsPressStartForTheChosenPlayer) {
  struct Case {
    const char* what;
    uint32_t command;
    std::vector<uint32_t> block;
    uint32_t mask;                // expected input mask
    uint32_t selection;           // expected PendingSelection
    uint32_t byte7, byte8;        // expected header bytes
  };
  // Word 4 of the block selects the player for command 15, word 0 for command 16. The first
  // player's press is 0x8000 and the second's is the same bit in the upper half, 0x80000000.
  // Command 15 takes only 0 and 1 and leaves the mask alone for 2, while command 16 treats 7 as
  // the second player.
  const Case cases[] = {
      {"15, selector 0", 15, {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0}, 0x8000,
       0xFFFFFFFF, 0x22, 0},
      {"15, selector 1", 15, {0x11111111, 0x22222222, 0x33333333, 0x44444444, 1}, 0x80000000,
       0xFFFFFFFF, 0x22, 0},
      {"15, selector 2 leaves both", 15, {0, 0, 0, 0, 2}, 0x1234, 3, 0, 0},
      {"16 with 0", 16, {0}, 0x8000, 0xFFFFFFFF, 0, 1},
      {"16 with 7", 16, {7}, 0x80000000, 0xFFFFFFFF, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three words start from values no command would write here, so a mask still at 0x1234 and
    // a selection still at 3 prove that selector 2 touched neither. The play mode goes to 0 in
    // each case.
    FlowStatus().play_input_mask = 0x1234;
    SetWord(sym::PendingSelection, 3);
    FlowStatus().play_mode = 9;
    const uint32_t block = Alloc(static_cast<uint32_t>(c.block.size() * 4));
    for (size_t i = 0; i < c.block.size(); ++i) Poke<uint32_t>(block + i * 4, c.block[i]);
    EXPECT_EQ(Command(c.command, block), 0u);
    EXPECT_EQ(FlowStatus().play_input_mask.get(), c.mask);
    EXPECT_EQ(WordAt(sym::PendingSelection), c.selection);
    EXPECT_EQ(HeaderByte(7), c.byte7);
    EXPECT_EQ(HeaderByte(8), c.byte8);
    EXPECT_EQ(WordAt(sym::PlayDataReady), 1u);
    EXPECT_EQ(FlowStatus().play_mode.get(), 0u);
  }
}

TEST_F(PlayTest, ARecordIsTakenOnlyWithItsSizeAndTag) {
  // The result word starts at 7, so the 0 read below was written by the refusal and isn't just
  // untouched memory.
  const uint32_t result = Words({7});
  // The size is right and the tag is one too high, so the tag alone causes the refusal.
  const uint32_t bad = Words({864'336, 0x09092401});
  EXPECT_EQ(Command(17, Words({bad, result})), 0u);
  EXPECT_EQ(Peek<uint32_t>(result), 0u);
  EXPECT_EQ(FlowStatus().play_mode.get(), 0u);

  const uint32_t record = Alloc(864'336);
  Poke<uint32_t>(record, 864'336);
  Poke<uint32_t>(record + 4, 0x09092400);
  // The last byte of the record is marked to show that the copy covers all 864,336 bytes.
  Poke<uint8_t>(record + 864'335, 0xAB);
  EXPECT_EQ(Command(17, Words({record, result})), 0u);
  EXPECT_EQ(Peek<uint32_t>(result), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayRecord) + 864'335), 0xABu);
  EXPECT_EQ(FlowStatus().play_mode.get(), 1u);
  EXPECT_EQ(FlowStatus().play_input_mask.get(), 0x8000u);

  // Its own record passes without a copy; no result word is fine.
  FlowStatus().play_mode = 0;
  // The copy made above left a valid size and tag in the module's own record, so this call depends
  // on the one before it.
  EXPECT_EQ(Command(17, Words({Addr(sym::PlayRecord), 0})), 0u);
  EXPECT_EQ(FlowStatus().play_mode.get(), 1u);
}

TEST_F(PlayTest, APadBlockSetsTheHeaderBytesItGives) {
  // Bytes 6 and 7 (none given: 0xFF) and the player word at 40 (second).
  const uint32_t address = Words({0, 0x0000FFFF, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(Command(18, address), 0u);
  EXPECT_EQ(HeaderByte(4), 5u);
  EXPECT_EQ(HeaderByte(5), 6u);
  EXPECT_EQ(HeaderByte(7), 0u);
  EXPECT_EQ(FlowStatus().play_mode.get(), 2u);
  EXPECT_EQ(FlowStatus().play_input_mask.get(), 0x80000000u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::PadBlock) + 40), 1u);

  // The two bytes cross over on the way: byte 7 of the block goes to header byte 4, and byte 6 to
  // header byte 5.
  Poke<uint16_t>(address + 6, 0x2A3B);  // byte 6 = 0x2A, byte 7 = 0x3B
  EXPECT_EQ(Command(18, address), 0u);
  EXPECT_EQ(HeaderByte(4), 0x3Bu);
  EXPECT_EQ(HeaderByte(5), 0x2Au);
}

TEST_F(PlayTest, TheExtraBlockAndTheTag) {
  const uint32_t extra = Alloc(720);
  Poke<uint8_t>(extra + 719, 5);
  FlowStatus().ranking_block_changed = 1;
  EXPECT_EQ(Command(20, Words({extra, 0})), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayExtraBlock) + 719), 5u);
  EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::TakePlayExtraBlockPosted), 1u);
  // Taking the posted flag also clears it, so a second call answers 0 until another block is
  // posted.
  EXPECT_EQ(Call<uint32_t>(sym::TakePlayExtraBlockPosted), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::PlayExtraBlockIfAny), Addr(sym::PlayExtraBlock));
  // A zero address posts no block and still sets the tag, so the two words of command 20 work
  // independently.
  EXPECT_EQ(Command(20, Words({0, 0x77})), 0u);
  EXPECT_EQ(WordAt(sym::RecordTagWord), 0x77u);
  // Clearing this one byte is enough for the block to count as absent, and the query then answers
  // 0 instead of the address.
  Poke<uint8_t>(Addr(sym::PlayExtraBlock) + 719, 0);
  EXPECT_EQ(Call<uint32_t>(sym::PlayExtraBlockIfAny), 0u);
}

TEST_F(PlayTest, TheLiveStepMixesPadsSideWordsAndTheStartPressOnce) {
  Pads(0x11000001, 0x08);
  Poke<uint16_t>(Addr(sym::SidePadWordA), 0x0100);
  Poke<uint16_t>(Addr(sym::SidePadWordB), 0x0200);
  Poke<uint8_t>(Addr(sym::PadSideByte), 0x14);
  EXPECT_EQ(Command(15, Words({0, 0, 0, 0, 1})), 0u);
  Step();
  // Pad bit 0x01 becomes button 0x0010 and side word A adds 0x0100. The top byte of the pad word,
  // 0x11, goes to the status byte and not to the buttons.
  EXPECT_EQ(Buttons(0), 0x0110u);
  // The first 0x8000 comes from pad bit 0x08 and the second from the start press of command 15.
  // They are the same bit, so the press shows up alone only by its absence in the next step.
  EXPECT_EQ(Buttons(1), 0x8000u | 0x0200u | 0x8000u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayerStatusBytes)), 0x11u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleFlagByte)), 0x14u);
  // The buttons and, after the step, the previous buttons are the halves
  // +108, +112 and +124, +128 of the block that command 8 reports.
  const uint32_t reported = Alloc(4);
  EXPECT_EQ(Command(8, reported), 0u);
  const uint32_t status = Peek<uint32_t>(reported);
  EXPECT_EQ(Peek<uint16_t>(status + 108), 0x0110u);
  EXPECT_EQ(Peek<uint16_t>(status + 112), 0x8200u);
  EXPECT_EQ(Peek<uint16_t>(status + 124), 0x0110u);
  EXPECT_EQ(Peek<uint16_t>(status + 128), 0x8200u);
  Pads(0, 0);
  Step();
  EXPECT_EQ(Buttons(1), 0x0200u);  // the press lasted one frame

  // The swapped view gives each player the other side word and bit pairs.
  SetWord(sym::SideMode, 2);
  Step();
  EXPECT_EQ(Buttons(0), 0x0200u);
  EXPECT_EQ(Buttons(1), 0x0100u);
  // In pairs of bits 0x14 is 00 01 01 00. Swapping the two bits inside each pair gives 00 10 10
  // 00, which is 0x28.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleFlagByte)), 0x28u);
}

TEST_F(PlayTest, RecordingMakesRunsOfAtMost255Frames) {
  // Starting a recording opens entry 0 with a run of 1 before any step. After 300 steps the runs
  // add up to 301: a full entry of 255 and an open one of 46, while the frame count at 0x40 is
  // 300.
  Call(sym::StartPlayRecording, 0u, 0u);
  Step(300);
  EXPECT_EQ(Stream(3, 0), 255u);
  EXPECT_EQ(FlowStatus().record_entry_count.get(), 2u);
  EXPECT_EQ(FlowStatus().record_run_length.get(), 46u);
  EXPECT_EQ(RecordWord(0x40), 300u);

  // A change every frame makes one entry per frame.
  Pads(0x40, 0);
  Step();
  Pads(0x200 | 0x08, 0x04);
  Step();
  // An entry's run length reaches stream 3 only when the entry closes, so the 46 appears after the
  // buttons have changed.
  EXPECT_EQ(Stream(3, 1), 46u);
  EXPECT_EQ(Stream(0, 2), 0x01u);
  EXPECT_EQ(Stream(3, 2), 1u);
  EXPECT_EQ(Stream(0, 3), 0x00u);
  EXPECT_EQ(Stream(2, 3), 0x49u);  // second player 0x4000, first 0x9000
  EXPECT_EQ(FlowStatus().record_entry_count.get(), 4u);
}

TEST_F(PlayTest, EndingARecordingHandsItToTheMainImage) {
  const uint32_t host = NewRoutine();
  SetWord(sym::HostCallbackA, host, 0);
  SetWord(sym::HostCallbackA, 0xC0DE, 1);
  SetWord(sym::RecordTagWord, 0x55);
  FlowStatus().ranking_block_changed = 1;
  Call(sym::StartPlayRecording, 0u, 0u);
  Call(sym::EndPlayRecording, Alloc(24));
  EXPECT_EQ(RecordWord(0x48), 1u);
  // Ending the recording closes the open entry at index count - 1, here entry 0 with its starting
  // run of 1.
  EXPECT_EQ(Stream(3, 0), 1u);
  EXPECT_EQ(RecordWord(0), 864'336u);
  EXPECT_EQ(RecordWord(4), 0x09092400u);
  ASSERT_EQ(CallsTo(host), 1u);
  for (const auto& call : calls()) {
    if (call.address != host) continue;
    // The second word of the callback pair is passed back as the first argument, ahead of the
    // record, the extra block and the tag.
    EXPECT_EQ(call.r[0], 0xC0DEu);
    EXPECT_EQ(call.r[1], Addr(sym::PlayRecord));
    EXPECT_EQ(call.r[2], Addr(sym::PlayExtraBlock));
    EXPECT_EQ(call.r[3], 0x55u);
  }
  EXPECT_EQ(FlowStatus().record_mode.get(), 0u);
  EXPECT_EQ(FlowStatus().ranking_block_changed.get(), 0u);

  // Outside a recording nothing is written and nobody is told.
  Poke<uint32_t>(Addr(sym::PlayRecord) + 0x48, 9);
  Call(sym::EndPlayRecording, Alloc(24));
  EXPECT_EQ(RecordWord(0x48), 9u);
  EXPECT_EQ(CallsTo(host), 1u);
}

// An entry count the stream can't hold closes no entry: nothing is written
// before the stream or past its end, and the recording still ends.
TEST_F(PlayTest, EndingARecordingWithAnEntryCountOutsideTheStreamClosesNoEntry) {
  for (uint32_t entries : {0u, kRecordEntries + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(entries);
    Call(sym::StartPlayRecording, 0u, 0u);
    FlowStatus().record_entry_count = entries;
    FlowStatus().record_run_length = 7;
    const uint32_t stream = Addr(sym::PlayRecord) + offsetof(PlayRecord, run_length);
    // These bytes lie on both sides of the run lengths. A close at index count - 1 would hit the
    // first for a count of 0 and the second for kRecordEntries + 1.
    Poke<uint8_t>(stream - 1, 0xAB);
    Poke<uint8_t>(stream + kRecordEntries, 0xCD);
    Call(sym::EndPlayRecording, Alloc(24));
    EXPECT_EQ(Peek<uint8_t>(stream - 1), 0xAB);
    EXPECT_EQ(Peek<uint8_t>(stream + kRecordEntries), 0xCD);
    EXPECT_EQ(RecordWord(0x48), entries);
    EXPECT_EQ(FlowStatus().record_mode.get(), 0u);
  }
}

TEST_F(PlayTest, PlaybackHoldsEachEntryForItsRunAndEndsAfterTheLast) {
  SetStream(3, 0, 3);
  SetStream(0, 1, 0x01);
  SetStream(2, 1, 0x21);
  SetStream(3, 1, 5);
  Poke<uint32_t>(Addr(sym::PlayRecord) + 0x48, 2);
  Call(sym::StartPlayback);
  Pads(0x08, 0);
  Step(2);
  EXPECT_EQ(Buttons(0), 0u);
  EXPECT_EQ(FlowStatus().record_mode.get(), 4u);
  // The first entry counts as running from the start, so its run of 3 is over after two steps and
  // the third loads entry 1. As that is the last entry, playback mode ends in the same step and
  // the run of 5 isn't waited out. The byte 0x21 gives 0x1000 to the first player and 0x2000 to
  // the second.
  Step();
  EXPECT_EQ(Buttons(0), 0x1001u);
  EXPECT_EQ(Buttons(1), 0x2000u);
  EXPECT_EQ(FlowStatus().record_mode.get(), 0u);
  Step();
  EXPECT_EQ(Buttons(0), 0x8000u);  // live again
}

TEST_F(PlayTest, PlaybackOfARecordClaimingTooManyEntriesStopsAtTheStreamsEnd) {
  Poke<uint32_t>(Addr(sym::PlayRecord) + 0x48, 0xFFFFFFFF);
  Call(sym::StartPlayback);
  FlowStatus().record_entry_count = 216'000;
  // A run length of 1 makes the next step ask for a new entry, which is where the claimed count
  // has to give way to the stream's size.
  FlowStatus().record_run_length = 1;
  Step();
  EXPECT_EQ(FlowStatus().record_mode.get(), 0u);
  EXPECT_EQ(FlowStatus().record_entry_count.get(), 216'000u);
}

TEST_F(PlayTest, CheckpointsAndAddedFramesCountOnlyWhileRecording) {
  Call(sym::AddRecordedFrames, 4);
  Call(sym::MarkPlayCheckpoint, 3u);
  EXPECT_EQ(RecordWord(0x44), 0u);
  EXPECT_EQ(RecordWord(0x4C + 3 * 8), 0u);
  Call(sym::StartPlayRecording, 0u, 0u);
  Step(10);
  Call(sym::AddRecordedFrames, 4);
  Call(sym::AddRecordedFrames, 0);
  Call(sym::AddRecordedFrames, -2);
  Call(sym::MarkPlayCheckpoint, 3u);
  EXPECT_EQ(RecordWord(0x44), 4u);
  EXPECT_EQ(RecordWord(0x4C + 3 * 8), 1u);
  // A checkpoint is an eight-byte slot that holds the entry count and then the current run length:
  // 1 from the start plus 10 steps gives 11. Of the added frames only the positive 4 was counted.
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::PlayRecord) + 0x4C + 3 * 8 + 4), 11u);
}

TEST_F(PlayTest, StartValuesAreKeptWhenNoneAreGiven) {
  const uint32_t a = Words({0x01020304, 0x05060708});
  Call(sym::StartPlayRecording, a, 0u);
  // A zero address means no value was given, so the second start leaves the eight bytes stored by
  // the first.
  Call(sym::StartPlayRecording, 0u, 0u);
  const uint32_t out = Alloc(8);
  Call(sym::GetStartValueA, out);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0x05060708u);
  EXPECT_EQ(Call<uint32_t>(sym::PlayRecordHeaderAddress), Addr(sym::PlayRecord) + 8);
}

TEST_F(ModuleTest, ConvertsPadWordsToTheModuleButtons) {
  struct Case {
    uint32_t pad;
    uint32_t buttons;
    uint8_t status;
  };
  // The twelve low pad bits give the twelve buttons of 0xF0FF, bits 12 to 15 give none, and the
  // top byte is stored as the status of the player named by the argument.
  const Case cases[] = {
      {0x7F000001, 0x0010, 0x7F}, {0x00000FFF, 0xF0FF, 0}, {0x0000F000, 0, 0},
      {0x00000004, 0x4000, 0},    {0x00000100, 0x2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    SetWord(sym::PadWords, c.pad, 1);
    EXPECT_EQ(Call<uint32_t>(sym::ConvertPadWord, 1u), c.buttons);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayerStatusBytes) + 1), c.status);
  }
}

TEST_F(ModuleTest, TheAccessorsSwapSidesAndTakeTheirWords) {
  Poke<uint8_t>(Addr(sym::PadSideByte), 0x14);
  Poke<uint16_t>(Addr(sym::SidePadWordA), 0xA);
  Poke<uint16_t>(Addr(sym::SidePadWordB), 0xB);
  SetWord(sym::SideMode, 1);
  EXPECT_EQ(Call<uint32_t>(sym::GetPadSideByte), 0x14u);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstSideWord), 0xAu);
  SetWord(sym::SideMode, 2);
  EXPECT_EQ(Call<uint32_t>(sym::GetPadSideByte), 0x28u);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstSideWord), 0xBu);
  EXPECT_EQ(Call<uint32_t>(sym::GetSecondSideWord), 0xAu);
  Call(sym::ResetSideInput);
  EXPECT_EQ(WordAt(sym::SideMode), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstSideWord), 0u);

  // The call returns the selection now stored, and a refused value stores none, 0xFFFFFFFF. The
  // accepted values aren't one plain range up to 14, since 5 is refused too.
  for (uint32_t v : {5u, 15u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Call<uint32_t>(sym::SetPendingSelection, v), 0xFFFFFFFFu) << v;
  }
  EXPECT_EQ(Call<uint32_t>(sym::SetPendingSelection, 14u), 14u);
  EXPECT_EQ(Call<uint32_t>(sym::TakePendingSelection), 14u);
  EXPECT_EQ(Call<uint32_t>(sym::TakePendingSelection), 0xFFFFFFFFu);
  SetWord(sym::ModuleRunState, 2);
  EXPECT_EQ(Call<uint32_t>(sym::TakeModuleRunState), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::TakeModuleRunState), 0u);

  // Without a pad routine the pad words are zeroed.
  SetWord(sym::PadWords, 5, 0);
  Call(sym::QueryPadWords);
  EXPECT_EQ(WordAt(sym::PadWords), 0u);
}

}  // namespace
}  // namespace orvane::module
