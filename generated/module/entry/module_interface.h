#pragma once
// The module's interface to the main image: the command dispatcher's words
// and records, and the worker routines that the commands run.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// What ModuleEntry answers for command 4 and for numbers outside 1 to 20.
inline constexpr uint32_t kNoCommand = 0xFFFFFFFF;
inline constexpr uint32_t kCommandCount = 20;

inline constexpr int32_t kNoSelection = -1;

// The worker's events by index.
inline constexpr uint32_t kWorkerEventCount = 8;
inline constexpr uint32_t kFrameDoneEvent = 0;
inline constexpr uint32_t kFrameGoEvent = 3;
inline constexpr uint32_t kWorkerQuitEvent = 4;

// The worker runs on this hardware thread.
inline constexpr uint32_t kWorkerHardwareThread = 1;

// The eight words command 1 receives.
struct ModuleStartBlock {
  be<uint32_t> drawing_word;
  be<uint32_t> device;
  be<uint32_t> service_table;
  be<uint32_t> sound_engine;
  be<uint32_t> sound_lock;
  be<uint32_t> bank_records;
  be<uint32_t> tick_installer;
  be<uint32_t> sound_system;
};
XRT_CHECK_OFFSET(ModuleStartBlock, bank_records, 20);
XRT_CHECK_SIZE(ModuleStartBlock, 32);

inline constexpr uint32_t kSoundBankRecordsSize = 96;

// A main-image routine with the word the module passes as its first
// argument (the host callbacks), or a module routine with its argument (the
// frame hooks).
struct RoutinePair {
  be<uint32_t> routine;
  be<uint32_t> argument;
};
XRT_CHECK_SIZE(RoutinePair, 8);

// A player's 16-bit pad buttons in the upper half of a word of the flow
// status block.
struct StatusPadHalf {
  be<uint16_t> buttons;
  uint8_t unused[2];
};
XRT_CHECK_SIZE(StatusPadHalf, 4);

// The flow status block the main image reads (command 8 hands over its
// address): the status bytes, the frame-count query, then the game flow's
// words, among them the play record's counters of a recording or playback,
// the start press of the frame and the players' buttons of the frame. The
// module words between them (the flow's request words, the host callbacks)
// have symbols of their own.
struct FlowStatusBlock {
  uint8_t started;         // 0
  uint8_t values[2];       // 1, 2: the low bytes of the players' continue-wait words
  uint8_t hold;            // 3: set as a segment changes or the flow resets
  uint8_t pair[2];         // 4, 5: the attract mode and the demo counter (0 outside the demo)
  uint8_t bytes[4];        // 6 to 9: the flow mode, the segment number, the stage advance
                           // byte (how far a composite's fight has come; the reset and a
                           // segment's start or restart clear it), the course index
  uint8_t stage_byte;      // 10: the low byte of the difficulty level
  uint8_t unused;          // 11
  be<uint32_t> x[2];       // 12, 16: the ship x each player slot's step publishes
  be<uint32_t> y[2];       // 20, 24: and its y
  // The frame-count query (the slowdown routine word): the guest address of
  // the routine the worker's hand-over asks how many video frames the coming
  // game frame takes, 0 = none. The start command's steps name it as a
  // module word of their own, with no address; the frame pacing reads it as
  // the word at +28 of this block, whose address the main image is handed,
  // and its installer returns that word's address. Both readings are served
  // by the one word here, just past the status bytes.
  be<uint32_t> frame_count_query;
  // Frames until the worker clears the hold byte (0 = not counting); 90
  // as a segment transition ends.
  be<uint32_t> transition_countdown;
  uint8_t flow_owned_36[12];
  // The play record's mode (0 off, 2 recording, 4 playing back; 2 also
  // enables the segment records and the result report), the frames of the
  // entry being recorded or left to play, the entries in use (while
  // playing, the next entry to load) and the entries of the record played.
  be<uint32_t> record_mode;
  be<uint32_t> record_run_length;
  be<uint32_t> record_entry_count;
  be<uint32_t> playback_entry_count;
  // How play was started (0 to 3, by commands 12 and 15 to 18): the play
  // kind that flow mode 1 takes.
  be<uint32_t> play_mode;
  uint8_t flow_owned_68[8];
  // The ranking block's changed word: 1 once the saved ranking block was
  // rewritten, and then the play extra block goes with a finished record.
  be<uint32_t> ranking_block_changed;
  uint8_t flow_owned_80[8];
  // Buttons pressed for one frame (commands 12 and 15 to 18 set 0x8000 for
  // the first player or 0x80000000 for the second): the next input step ORs
  // the low half into the first player's buttons and the high half into the
  // second's, then clears the word. The play set-up clears it with the two
  // host callbacks that follow it as one run of 20 bytes.
  be<uint32_t> play_input_mask;
  uint8_t flow_owned_92[16];
  // The players' buttons of the frame (first, then second) and those of
  // the frame before.
  StatusPadHalf pad_buttons[2];
  uint8_t flow_owned_116[8];
  StatusPadHalf previous_pad_buttons[2];
};
XRT_CHECK_OFFSET(FlowStatusBlock, hold, 3);
XRT_CHECK_OFFSET(FlowStatusBlock, stage_byte, 10);
XRT_CHECK_OFFSET(FlowStatusBlock, x, 12);
XRT_CHECK_OFFSET(FlowStatusBlock, y, 20);
XRT_CHECK_OFFSET(FlowStatusBlock, frame_count_query, 28);
XRT_CHECK_OFFSET(FlowStatusBlock, transition_countdown, 32);
XRT_CHECK_OFFSET(FlowStatusBlock, record_mode, 48);
XRT_CHECK_OFFSET(FlowStatusBlock, record_run_length, 52);
XRT_CHECK_OFFSET(FlowStatusBlock, record_entry_count, 56);
XRT_CHECK_OFFSET(FlowStatusBlock, playback_entry_count, 60);
XRT_CHECK_OFFSET(FlowStatusBlock, play_mode, 64);
XRT_CHECK_OFFSET(FlowStatusBlock, ranking_block_changed, 76);
XRT_CHECK_OFFSET(FlowStatusBlock, play_input_mask, 88);
XRT_CHECK_OFFSET(FlowStatusBlock, pad_buttons, 108);
XRT_CHECK_OFFSET(FlowStatusBlock, previous_pad_buttons, 124);
XRT_CHECK_SIZE(FlowStatusBlock, 132);
// The status bytes that the worker's start clears.
inline constexpr uint32_t kStatusBytes = 28;

// The record that the frame-count query receives.
struct FrameLoadRecord {
  be<uint32_t> other_quads;     // area cost of quads of other sizes
  be<uint32_t> quads_128;       // cost of 128 x 128 quads
  be<uint32_t> quads_256;       // cost of 256 x 256 quads
  be<uint32_t> cell_cost;
  be<uint32_t> cells;
};
XRT_CHECK_SIZE(FrameLoadRecord, 20);

inline RoutinePair& Pair(const GuestContext& c, DataSymbol symbol) {
  return *gp<RoutinePair>(c.Address(symbol));
}
inline FlowStatusBlock& StatusBytes(const GuestContext& c) {
  return *c.Data<FlowStatusBlock>(sym::FlowStatusBlock);
}

// An entry of the one-shot events' key table, one per event number.
struct OneShotKey {
  be<uint32_t> key;    // 0: the event fires as soon as it is armed
  be<uint32_t> armed;  // waiting for the key (SignalKeyedEvents)
};
XRT_CHECK_SIZE(OneShotKey, 8);
inline gp<OneShotKey> OneShotKeys(const GuestContext& c) { return c.Data<OneShotKey>(sym::OneShotKeys); }

// Copies the NUL-terminated text at `source` into a 256-byte text buffer,
// at most 255 characters and always terminated.
void CopyText(gp<char> destination, gp<const char> source);

// Command 2's steps and command 3's (module_worker.cpp, one_shot_events.cpp).
void ModuleCommand2Prepare(GuestContext& c, gp<const char> root_path);
void StartModuleWorker(GuestContext& c);
void SignalWorkerFrame(GuestContext& c);
void StopModuleWorker(GuestContext& c);
void ReleaseModuleResources(GuestContext& c);
void StopModule(GuestContext& c);
// Installs the frame-count query; returns the address of its word.
uint32_t InstallFrameCountQuery(GuestContext& c);
void SetModuleFileName(GuestContext& c);
void ClearModuleState(GuestContext& c);
void SignalOneShotEvent(GuestContext& c, uint32_t event);
void ResetPlayWords(GuestContext& c);
// A byte value as two decimal digits (one_shot_events.cpp).
uint32_t ToBcd(GuestContext& c, uint32_t value);

// The worker's side of the handshake, the naming of a thread for the
// debugger and the frame-load estimate (module_worker.cpp, frame_tick.cpp).
void HandOverFrame(GuestContext& c, int32_t frames);
void SetThreadName(GuestContext& c, uint32_t thread_id, uint32_t name);
void EstimateFrameLoad(GuestContext& c, gp<FrameLoadRecord> record);
uint32_t StampFrameTick(GuestContext& c, uint32_t phase);

// The physical-block list (physical_blocks.cpp).
uint32_t AllocPhysicalBlock(GuestContext& c, uint32_t size, uint32_t alignment);
void FreePhysicalBlock(GuestContext& c, uint32_t block);
void ReleasePhysicalBlockList(GuestContext& c);

}  // namespace orvane::module
