#pragma once
// The module's input words and the play record: the players' buttons of the
// frame, the side input, the play words the main image drives a run of play
// through, and the record of a run's input.

#include <cstdint>

#include "generated/module/entry/module_interface.h"
#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kPlayerCount = 2;

// The play record's mode, the flow status block's word +48.
inline constexpr uint32_t kRecordOff = 0;
inline constexpr uint32_t kRecording = 2;
inline constexpr uint32_t kPlayingBack = 4;

// SideMode 2 is the swapped view: the side words and the pairs of side bits
// go to the other player.
inline constexpr uint32_t kSwappedSides = 2;

inline constexpr uint32_t kPlayHeaderSize = 16;
inline constexpr uint32_t kPlayExtraBlockSize = 720;
inline constexpr uint32_t kPadBlockSize = 44;

// The play record: a header and four parallel streams of run-length entries.
inline constexpr uint32_t kRecordEntries = 216'000;
inline constexpr uint32_t kPlayRecordSize = 0x000D3050;
inline constexpr uint32_t kPlayRecordTag = 0x09092400;
inline constexpr uint32_t kCheckpointCount = 32;
inline constexpr uint32_t kLongestRun = 255;

struct PlayCheckpoint {
  be<uint32_t> entry_count;
  be<uint16_t> run_length;
  uint8_t unused[2];
};
XRT_CHECK_SIZE(PlayCheckpoint, 8);

struct PlayRecord {
  be<uint32_t> size;
  be<uint32_t> tag;
  uint8_t header[kPlayHeaderSize];
  uint8_t start_value_a[8];
  uint8_t start_value_b[8];
  uint8_t end_record[24];
  be<uint32_t> recorded_frames;
  be<uint32_t> added_frames;
  be<uint32_t> recorded_entries;
  PlayCheckpoint checkpoints[kCheckpointCount];
  uint8_t low_buttons[2][kRecordEntries];  // bits 0-7 of each player's buttons
  uint8_t high_buttons[kRecordEntries];    // bits 12-15: first player's low nibble
  uint8_t run_length[kRecordEntries];
  be<uint32_t> reserved;
};
XRT_CHECK_OFFSET(PlayRecord, header, 0x008);
XRT_CHECK_OFFSET(PlayRecord, start_value_a, 0x018);
XRT_CHECK_OFFSET(PlayRecord, end_record, 0x028);
XRT_CHECK_OFFSET(PlayRecord, recorded_frames, 0x040);
XRT_CHECK_OFFSET(PlayRecord, added_frames, 0x044);
XRT_CHECK_OFFSET(PlayRecord, recorded_entries, 0x048);
XRT_CHECK_OFFSET(PlayRecord, checkpoints, 0x04C);
XRT_CHECK_OFFSET(PlayRecord, low_buttons, 0x14C);
XRT_CHECK_OFFSET(PlayRecord, high_buttons, 0x698CC);
XRT_CHECK_OFFSET(PlayRecord, run_length, 0x9E48C);
XRT_CHECK_OFFSET(PlayRecord, reserved, 0xD304C);
XRT_CHECK_SIZE(PlayRecord, kPlayRecordSize);

inline PlayRecord& Record(const GuestContext& c) { return *c.Data<PlayRecord>(sym::PlayRecord); }

// The two players' 16-bit words of a pair (the side words).
inline be<uint16_t>& Half(const GuestContext& c, DataSymbol pair, uint32_t player) {
  return c.Data<be<uint16_t>>(pair)[player];
}
// A player's buttons of the frame and of the frame before, in the flow
// status block.
inline be<uint16_t>& PadButtons(const GuestContext& c, uint32_t player) {
  return StatusBytes(c).pad_buttons[player].buttons;
}
inline be<uint16_t>& PreviousPadButtons(const GuestContext& c, uint32_t player) {
  return StatusBytes(c).previous_pad_buttons[player].buttons;
}
// The flow status block's recording words that the end of a recording, a
// segment transition and a restart of play clear together: the play
// record's mode and its two counters, the play mode and the ranking block's
// changed word.
inline void ClearRecordingWords(FlowStatusBlock& status) {
  status.record_mode = kRecordOff;
  status.record_run_length = 0;
  status.record_entry_count = 0;
  status.play_mode = 0;
  status.ranking_block_changed = 0;
}
inline uint8_t& Byte(const GuestContext& c, DataSymbol symbol, uint32_t index = 0) {
  return c.Data<uint8_t>(symbol)[index];
}

// The selections the main image may post: 0 to 4 and 10 to 14.
inline constexpr bool IsSelection(uint32_t value) {
  return value <= 4 || (value >= 10 && value <= 14);
}

// The input routines the play code shares (input_accessors.cpp,
// play_record.cpp).
uint32_t ConvertPadWord(GuestContext& c, uint32_t player);
// PadSideByte as the first player sees it: with SideMode 2, bits 2 and 3 and
// bits 4 and 5 exchanged.
uint32_t SideByteSeen(const GuestContext& c);
void ResetPlayRecord(GuestContext& c);
// While recording, checkpoint n of the play record := the entry count and
// the low half of the run length, which together name the frame reached:
// the checkpoint routine's work, which stage and object code also does
// inline at its own checkpoints.
void NotePlayCheckpoint(GuestContext& c, uint32_t index);

}  // namespace orvane::module
