// The play record: the players' input of a run of play as run-length
// entries, its start and end, checkpoints, playback and its extra block. The
// extra block is the saved ranking block: a record carries the ranking it
// was played against, and the block the main image hands over is the one the
// rankings are prepared from.

#include <cstddef>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_words.h"

namespace orvane::module {
namespace {

// Both the current and the previous buttons are cleared, so the first step after a start is
// compared with the empty state that entry 0 stands for.
void ClearButtons(GuestContext& c) {
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadButtons(c, player) = 0;
    PreviousPadButtons(c, player) = 0;
  }
}

// Null start values leave the ones already in the record.
void StartPlayRecording(GuestContext& c, gp<const uint8_t> a, gp<const uint8_t> b) {
  PlayRecord& record = Record(c);
  FlowStatusBlock& status = StatusBytes(c);
  status.record_mode = kRecording;
  ClearButtons(c);
  // Entry 0 is opened with no buttons and a length of 1. The entry count includes this open entry,
  // so RecordFrame can close it at index 0 and put the next one at index 1.
  record.low_buttons[0][0] = 0;
  record.low_buttons[1][0] = 0;
  record.high_buttons[0] = 0;
  record.run_length[0] = 1;
  status.record_entry_count = 1;
  status.record_run_length = 1;
  record.recorded_frames = 0;
  record.added_frames = 0;
  if (a) std::memcpy(record.start_value_a, a.get(), sizeof(record.start_value_a));
  if (b) std::memcpy(record.start_value_b, b.get(), sizeof(record.start_value_b));
}

// Hands over a record only if recording is still on and `info` is given. In every other case it
// just clears the recording words.
void EndPlayRecording(GuestContext& c, gp<const uint8_t> info) {
  FlowStatusBlock& status = StatusBytes(c);
  if (status.record_mode.get() == kRecording && info) {
    PlayRecord& record = Record(c);
    std::memcpy(record.end_record, info.get(), sizeof(record.end_record));
    const uint32_t entries = status.record_entry_count;
    // Close the open entry; a count the record can't hold (0, or a word
    // overwritten past the stream) names no entry to close.
    if (entries >= 1 && entries <= kRecordEntries) {
      // The byte is wide enough because RecordFrame starts a new entry once a run reaches 255.
      record.run_length[entries - 1] = static_cast<uint8_t>(status.record_run_length.get());
    }
    record.recorded_entries = entries;
    // PlayRecordCommand accepts a record by this tag and size. ResetPlayRecord zeroes the tag, so
    // a record that was only reset is refused there.
    record.tag = kPlayRecordTag;
    record.size = kPlayRecordSize;
    const RoutinePair host = Pair(c, sym::HostCallbackA);
    if (host.routine.get()) {
      const uint32_t extra =
          status.ranking_block_changed.get() ? c.Address(sym::PlayExtraBlock) : 0;
      // The host gets its own argument, the record's address, the extra block's address or 0 if it
      // is unchanged, and the tag word.
      c.Call(host.routine.get(), host.argument.get(), c.Address(sym::PlayRecord), extra,
             Word(c, sym::RecordTagWord).get());
    }
  }
  // Has to follow the host call, since it clears the changed word that decides whether the extra
  // block is passed.
  ClearRecordingWords(status);
}

// Entry 0 supplies only its length, as its buttons are the cleared ones. With a length of 3, the
// third input step loads entry 1, which mirrors how recording counted it.
void StartPlayback(GuestContext& c) {
  PlayRecord& record = Record(c);
  FlowStatusBlock& status = StatusBytes(c);
  status.playback_entry_count = record.recorded_entries.get();
  status.record_run_length = record.run_length[0];
  status.record_entry_count = 1;
  status.record_mode = kPlayingBack;
  ClearButtons(c);
}

void AddRecordedFrames(GuestContext& c, int32_t count) {
  // Zero and negative counts are ignored, so the total can't be moved backwards. It is kept apart
  // from the frames RunInputStep counts.
  if (count <= 0 || StatusBytes(c).record_mode.get() != kRecording) return;
  be<uint32_t>& added = Record(c).added_frames;
  added = added.get() + static_cast<uint32_t>(count);
}

// Copies all 8 bytes to the caller's buffer; a null `out` does nothing.
void GetStartValueA(GuestContext& c, gp<uint8_t> out) {
  if (out) std::memcpy(out.get(), Record(c).start_value_a, 8);
}

void GetStartValueB(GuestContext& c, gp<uint8_t> out) {
  if (out) std::memcpy(out.get(), Record(c).start_value_b, 8);
}

// Returns a guest address, 8 bytes into the record, so a caller can work on the header in place.
uint32_t PlayRecordHeaderAddress(GuestContext& c) {
  return c.Address(sym::PlayRecord) + offsetof(PlayRecord, header);
}

// A non-zero `attach` makes EndPlayRecording pass this block to the host. Unlike PlayExtraCommand,
// it doesn't mark the block as posted. A null source leaves the old flag as well as the old block.
void SetPlayExtraBlock(GuestContext& c, gp<const uint8_t> source, uint32_t attach) {
  if (!source) return;
  std::memcpy(HostOf(c.Address(sym::PlayExtraBlock)), source.get(), kPlayExtraBlockSize);
  StatusBytes(c).ranking_block_changed = attach;
}

}  // namespace

// Game code keeps the index below 32.
void NotePlayCheckpoint(GuestContext& c, uint32_t index) {
  const FlowStatusBlock& status = StatusBytes(c);
  if (status.record_mode.get() != kRecording) return;
  // Checkpoints are 8 bytes each from offset 0x4C, so index 3 lands at 0x64.
  PlayCheckpoint& checkpoint =
      gp<PlayCheckpoint>(c.Address(sym::PlayRecord) + offsetof(PlayRecord, checkpoints))[index];
  // The count includes the open entry, and the run length says how far into that entry the
  // recording has come.
  checkpoint.entry_count = status.record_entry_count.get();
  checkpoint.run_length = static_cast<uint16_t>(status.record_run_length.get());
}

// Size, header and the reserved word keep their values; everything else is zeroed. PlaySetUp fills
// the header after this call.
void ResetPlayRecord(GuestContext& c) {
  PlayRecord& record = Record(c);
  record.tag = 0;
  std::memset(record.start_value_a, 0, sizeof(record.start_value_a));
  std::memset(record.start_value_b, 0, sizeof(record.start_value_b));
  std::memset(record.end_record, 0, sizeof(record.end_record));
  record.recorded_frames = 0;
  record.added_frames = 0;
  record.recorded_entries = 0;
  std::memset(record.checkpoints, 0, sizeof(record.checkpoints));
  std::memset(record.low_buttons, 0, sizeof(record.low_buttons));
  std::memset(record.high_buttons, 0, sizeof(record.high_buttons));
  std::memset(record.run_length, 0, sizeof(record.run_length));
}

XRT_GUEST_ROUTINE(sym::ResetPlayRecord, ResetPlayRecord);
XRT_GUEST_ROUTINE(sym::StartPlayRecording, StartPlayRecording);
XRT_GUEST_ROUTINE(sym::EndPlayRecording, EndPlayRecording);
XRT_GUEST_ROUTINE(sym::StartPlayback, StartPlayback);
XRT_GUEST_ROUTINE(sym::MarkPlayCheckpoint, NotePlayCheckpoint);
XRT_GUEST_ROUTINE(sym::AddRecordedFrames, AddRecordedFrames);
XRT_GUEST_ROUTINE(sym::GetStartValueA, GetStartValueA);
XRT_GUEST_ROUTINE(sym::GetStartValueB, GetStartValueB);
XRT_GUEST_ROUTINE(sym::PlayRecordHeaderAddress, PlayRecordHeaderAddress);
XRT_GUEST_ROUTINE(sym::SetPlayExtraBlock, SetPlayExtraBlock);

}  // namespace orvane::module
