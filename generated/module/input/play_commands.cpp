// The commands through which the main image starts and feeds a run of play,
// the play set-up at the worker's start, and the per-frame input step that
// makes the frame's buttons and records or plays them back.

#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_commands.h"
#include "generated/module/input/play_words.h"

namespace orvane::module {
namespace {

// The input mask holds both players' words: the low half is the first player's and the high half
// the second's. Both start values are bit 15 of their half.
constexpr uint32_t kFirstPlayerStart = 0x8000;
constexpr uint32_t kSecondPlayerStart = 0x80000000;
constexpr uint32_t kPlayRecordMode = 1;
constexpr uint32_t kPadBlockMode = 2;
// A pad block byte with this value leaves the default header byte in place.
constexpr uint32_t kNoHeaderValue = 0xFF;

uint8_t* Header(const GuestContext& c) { return Record(c).header; }

void UseDefaultHeader(GuestContext& c) {
  std::memcpy(Header(c), HostOf(c.Address(sym::PlayHeaderDefaults)), kPlayHeaderSize);
}

// The start button for one player, pressed for the next frame.
void PressStart(GuestContext& c, bool second_player) {
  // A selection still waiting is dropped, so the start press isn't followed by an older choice.
  Word(c, sym::PendingSelection) = static_cast<uint32_t>(kNoSelection);
  // LiveButtons merges this mask into the buttons and RunInputStep then clears it, so the press
  // lasts for one step.
  StatusBytes(c).play_input_mask = second_player ? kSecondPlayerStart : kFirstPlayerStart;
}

// The attract flow takes the ready word as its option request: the play
// header's bytes become the launch options.
void DataReady(GuestContext& c, uint32_t mode) {
  Word(c, sym::PlayDataReady) = 1;
  StatusBytes(c).play_mode = mode;
}

}  // namespace

// A null header selects the defaults. Selector 0 presses start for the first player and 1 for the
// second; any other value posts the header without a press.
void PlayHeaderCommand(GuestContext& c, gp<const uint8_t> header, uint32_t selector) {
  if (header) {
    std::memcpy(Header(c), header.get(), kPlayHeaderSize);
  } else {
    UseDefaultHeader(c);
  }
  // Written after the copy, so it overrides whatever the caller's header had in byte 8.
  Header(c)[8] = 0;
  DataReady(c, 0);
  if (selector < 2) PressStart(c, selector == 1);
}

// Zero presses start for the first player, any other value for the second.
void PlayWordCommand(GuestContext& c, uint32_t value) {
  UseDefaultHeader(c);
  Header(c)[8] = 1;
  Header(c)[7] = 0;
  DataReady(c, 0);
  PressStart(c, value != 0);
}

// A null record, or one with the wrong tag or size, changes no play state and reports 0 through
// `result`, which may itself be null.
void PlayRecordCommand(GuestContext& c, gp<const be<uint32_t>> record, gp<be<uint32_t>> result) {
  uint32_t ok = 0;
  if (record && record[1].get() == kPlayRecordTag && record[0].get() == kPlayRecordSize) {
    // The caller may pass the module's own record. Copying it onto itself would break memcpy's
    // rule against overlapping ranges.
    if (record.address() != c.Address(sym::PlayRecord)) {
      std::memcpy(&Record(c), record.get(), kPlayRecordSize);
    }
    DataReady(c, kPlayRecordMode);
    ok = 1;
    PressStart(c, false);
  }
  if (result) *result = ok;
}

void PadBlockCommand(GuestContext& c, gp<const uint8_t> block) {
  if (!block) return;
  std::memcpy(HostOf(c.Address(sym::PadBlock)), block.get(), kPadBlockSize);
  UseDefaultHeader(c);
  Header(c)[8] = 0;
  Header(c)[7] = 0;
  // The two bytes cross over: block byte 7 goes to header byte 4 and block byte 6 to header byte
  // 5. This must follow UseDefaultHeader, which would overwrite them.
  if (block[7] != kNoHeaderValue) Header(c)[4] = block[7];
  if (block[6] != kNoHeaderValue) Header(c)[5] = block[6];
  DataReady(c, kPadBlockMode);
  // Offset 40 is the last word of the 44-byte block. Non-zero presses start for the second player.
  PressStart(c, gp<const be<uint32_t>>(block.address() + 40)->get() != 0);
}

// Block and tag are independent: a null `extra` can still set the tag, and a zero tag keeps the
// earlier one.
void PlayExtraCommand(GuestContext& c, gp<const uint8_t> extra, uint32_t tag) {
  if (extra) {
    std::memcpy(HostOf(c.Address(sym::PlayExtraBlock)), extra.get(), kPlayExtraBlockSize);
    // EndPlayRecording hands the block to the host only when this word is set, so a block that
    // just arrived isn't sent back as changed.
    StatusBytes(c).ranking_block_changed = 0;
    Word(c, sym::PlayExtraBlockPosted) = 1;
  }
  if (tag) Word(c, sym::RecordTagWord) = tag;
}

void PlaySetUp(GuestContext& c) {
  Word(c, sym::SideMode) = 1;
  Byte(c, sym::PadSideByte) = 0;
  Byte(c, sym::ModuleFlagByte) = 0;
  Byte(c, sym::ModuleFlagLeadByte) = 0;
  Half(c, sym::SidePadWordA, 0) = 0;
  Half(c, sym::SidePadWordB, 0) = 0;
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadButtons(c, player) = 0;
    Byte(c, sym::PlayerStatusBytes, player) = 0;
  }
  Word(c, sym::PlaySpareWord) = 0;
  StatusBytes(c).play_input_mask = 0;
  // Until the host routines are set again, QueryPadWords reports empty pads and EndPlayRecording
  // makes no call.
  Pair(c, sym::HostCallbackA) = RoutinePair{};
  Pair(c, sym::HostCallbackC) = RoutinePair{};

  ResetPlayRecord(c);
  Word(c, sym::ModuleRunState) = 0;
  // ResetPlayRecord leaves the header bytes alone, so they are filled here.
  UseDefaultHeader(c);

  std::memset(HostOf(c.Address(sym::PlayExtraBlock)), 0, kPlayExtraBlockSize);
  StatusBytes(c).ranking_block_changed = 0;
  Word(c, sym::PlayExtraBlockPosted) = 0;
  Word(c, sym::RecordTagWord) = 0;
  std::memset(HostOf(c.Address(sym::PadBlock)), 0, kPadBlockSize);

  Word(c, sym::PendingSelection) = static_cast<uint32_t>(kNoSelection);
  Word(c, sym::PlayDataReady) = 0;
  StatusBytes(c).record_mode = kRecordOff;
  StatusBytes(c).play_mode = 0;
}

namespace {

// The frame's buttons from the pads, the side input and the start press.
uint8_t LiveButtons(GuestContext& c) {
  // The conversion also refreshes each player's status byte, which is why playback has to zero
  // those bytes itself.
  const uint32_t first = ConvertPadWord(c, 0);
  const uint32_t second = ConvertPadWord(c, 1);
  const bool swapped = Word(c, sym::SideMode).get() == kSwappedSides;
  const uint32_t first_side = Half(c, swapped ? sym::SidePadWordB : sym::SidePadWordA, 0);
  const uint32_t second_side = Half(c, swapped ? sym::SidePadWordA : sym::SidePadWordB, 0);
  const uint8_t flags = static_cast<uint8_t>(SideByteSeen(c));
  const uint32_t mask = StatusBytes(c).play_input_mask;
  // The cast keeps the low half of the mask for the first player; the shift below brings down the
  // second player's half.
  PadButtons(c, 0) = static_cast<uint16_t>(first | first_side | mask);
  PadButtons(c, 1) = static_cast<uint16_t>(second | second_side | mask >> 16);
  Byte(c, sym::ModuleFlagByte) = flags;
  return flags;
}

void KeepAsPrevious(GuestContext& c, uint8_t flags) {
  Byte(c, sym::PreviousFlagByte) = flags;
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PreviousPadButtons(c, player) = PadButtons(c, player).get();
  }
}

void RecordFrame(GuestContext& c) {
  PlayRecord& record = Record(c);
  be<uint32_t>& run = StatusBytes(c).record_run_length;
  be<uint32_t>& entries = StatusBytes(c).record_entry_count;
  // The entry at `entries - 1` is still open, and its length lives in `run` until it closes. A
  // button state held for 300 frames becomes one entry of 255 and one of 45.
  const uint16_t b0 = PadButtons(c, 0);
  const uint16_t b1 = PadButtons(c, 1);
  if (b0 == PreviousPadButtons(c, 0).get() &&
      b1 == PreviousPadButtons(c, 1).get() && run.get() < kLongestRun) {
    run = run.get() + 1;
    return;
  }
  // The index relies on StartPlayRecording having set the entry count to 1.
  record.run_length[entries.get() - 1] = static_cast<uint8_t>(run.get());
  // When the streams are full, the last entry has just been closed and recording stops without
  // writing past the end.
  if (entries.get() >= kRecordEntries) {
    StatusBytes(c).record_mode = kRecordOff;
  } else {
    const uint32_t e = entries;
    record.low_buttons[0][e] = static_cast<uint8_t>(b0);
    record.low_buttons[1][e] = static_cast<uint8_t>(b1);
    // Buttons 0x8001 and 0x2010 store low bytes 0x01 and 0x10 and the shared byte 0x28, the second
    // player's nibble on top. Bits 8 to 11 aren't kept.
    record.high_buttons[e] = static_cast<uint8_t>((b1 >> 12) << 4 | b0 >> 12);
    entries = e + 1;
  }
  run = 1;
}

// A record handed over by the main image may claim more entries than its
// streams hold; playback ends at the end of the streams.
void PlayFrame(GuestContext& c) {
  const PlayRecord& record = Record(c);
  be<uint32_t>& run = StatusBytes(c).record_run_length;
  // An entry loaded with length 3 stands for that frame and two more; the next step finds 1 left
  // and loads the following entry. In between, PadButtons simply keeps its value.
  const uint32_t left = run;
  run = left - 1;
  if (left != 1) return;
  const uint32_t e = StatusBytes(c).record_entry_count;
  if (e >= kRecordEntries) {
    StatusBytes(c).record_mode = kRecordOff;
    return;
  }
  const uint8_t high = record.high_buttons[e];
  PadButtons(c, 0) = static_cast<uint16_t>(record.low_buttons[0][e] | (high & 0x0F) << 12);
  PadButtons(c, 1) = static_cast<uint16_t>(record.low_buttons[1][e] | (high >> 4) << 12);
  run = record.run_length[e];
  StatusBytes(c).record_entry_count = e + 1;
  // Loading the last entry already switches playback off, so the next step reads the live pads.
  if (e + 1 >= StatusBytes(c).playback_entry_count.get()) StatusBytes(c).record_mode = kRecordOff;
}

}  // namespace

void RunInputStep(GuestContext& c) {
  // The mode is read once, so a frame on which RecordFrame or PlayFrame switches it off is still
  // finished under the old mode.
  const uint32_t mode = StatusBytes(c).record_mode;
  uint8_t flags;
  if (mode == kPlayingBack) {
    // Playback skips ConvertPadWord, so live status bytes would otherwise remain beside recorded
    // buttons.
    Byte(c, sym::PlayerStatusBytes, 0) = 0;
    Byte(c, sym::PlayerStatusBytes, 1) = 0;
    flags = Byte(c, sym::ModuleFlagByte);
  } else {
    flags = LiveButtons(c);
  }
  // Must come after LiveButtons has used the mask. During playback a waiting start press is
  // discarded here.
  StatusBytes(c).play_input_mask = 0;
  if (mode == kRecording) {
    RecordFrame(c);
    be<uint32_t>& frames = Record(c).recorded_frames;
    frames = frames.get() + 1;
  } else if (mode == kPlayingBack) {
    PlayFrame(c);
  }
  // Must come last, because RecordFrame compares the new buttons with those of the frame before.
  KeepAsPrevious(c, flags);
}

XRT_GUEST_ROUTINE(sym::ModuleCommand15Handler, PlayHeaderCommand);
XRT_GUEST_ROUTINE(sym::ModuleCommand16Handler, PlayWordCommand);
XRT_GUEST_ROUTINE(sym::ModuleCommand17Handler, PlayRecordCommand);
XRT_GUEST_ROUTINE(sym::ModuleCommand18Handler, PadBlockCommand);
XRT_GUEST_ROUTINE(sym::ModuleCommand20Handler, PlayExtraCommand);
XRT_GUEST_ROUTINE(sym::PlaySetUp, PlaySetUp);
XRT_GUEST_ROUTINE(sym::RunInputStep, RunInputStep);

}  // namespace orvane::module
