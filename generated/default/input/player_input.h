#pragma once
// A player's input record: the logical bits of the latest and the previous
// update, an auto-repeat that turns a held button into presses at a steady
// rate, remap tables from raw to logical bits, and copies of the latest
// sample's per-source values. Game code reads it between two updates; its
// player input set updates it once per frame.

#include "generated/default/engine/task_group.h"
#include "xrt/guestlib/containers/tree.h"

namespace orvane::main_image {

inline constexpr uint32_t kInputSources = 4;

// Remaps single bits (keys 1 << n, n from 0 to 23) to sets of bits: the
// guest library's ordered map from u32 to u32.
using RemapTable = xrt::containers::GuestTree;
inline constexpr xrt::containers::TreeShape kRemapTableShape{sizeof(uint32_t)};
static_assert(kRemapTableShape.node_size() == 24);

struct PlayerInput {
  be<uint32_t> vtable;
  be<uint32_t> word4;
  be<uint32_t> current;   // logical bits of the latest update
  be<uint32_t> previous;  // the current bits before it
  be<uint32_t> repeat_mask;  // bits that auto-repeat; 0 for none
  RemapTable final_table;    // applied to the union of the sources' bits
  RemapTable source_tables[kInputSources];
  uint8_t source_present[kInputSources];
  be<uint32_t> source_bits[kInputSources];
  be<uint32_t> previous_source_bits[kInputSources];
  be<uint32_t> repeat_delay;     // updates from a press to its first repeat
  be<uint32_t> repeat_interval;  // updates between repeats
  be<uint32_t> repeat_countdown;
  Vec2 analog;
  uint8_t cleared;
  uint8_t pad237[3];
  be<float> floats[4];
  Vec2 pair_a[kInputSources];
  Vec2 pair_b[kInputSources];
  uint8_t unused320[176];
  be<uint32_t> frame_countdown;  // counts down once per update while non-zero
  uint8_t one_update;            // cleared after every update
  uint8_t pad501[11];
  uint8_t source_enabled[kInputSources];
  uint8_t pad516[4];
};
XRT_CHECK_OFFSET(PlayerInput, current, 8);
XRT_CHECK_OFFSET(PlayerInput, previous, 12);
XRT_CHECK_OFFSET(PlayerInput, repeat_mask, 16);
XRT_CHECK_OFFSET(PlayerInput, final_table, 20);
XRT_CHECK_OFFSET(PlayerInput, source_tables, 52);
XRT_CHECK_OFFSET(PlayerInput, source_present, 180);
XRT_CHECK_OFFSET(PlayerInput, source_bits, 184);
XRT_CHECK_OFFSET(PlayerInput, previous_source_bits, 200);
XRT_CHECK_OFFSET(PlayerInput, repeat_delay, 216);
XRT_CHECK_OFFSET(PlayerInput, repeat_interval, 220);
XRT_CHECK_OFFSET(PlayerInput, repeat_countdown, 224);
XRT_CHECK_OFFSET(PlayerInput, analog, 228);
XRT_CHECK_OFFSET(PlayerInput, cleared, 236);
XRT_CHECK_OFFSET(PlayerInput, floats, 240);
XRT_CHECK_OFFSET(PlayerInput, pair_a, 256);
XRT_CHECK_OFFSET(PlayerInput, pair_b, 288);
XRT_CHECK_OFFSET(PlayerInput, frame_countdown, 496);
XRT_CHECK_OFFSET(PlayerInput, one_update, 500);
XRT_CHECK_OFFSET(PlayerInput, source_enabled, 512);
XRT_CHECK_SIZE(PlayerInput, 520);

// One update's input, built by the sampler.
struct InputSample {
  be<uint32_t> combined;
  Vec2 analog;
  uint8_t present[kInputSources];
  be<uint32_t> source_bits[kInputSources];
  uint8_t unused32[192];
  Vec2 pair_a[kInputSources];
  Vec2 pair_b[kInputSources];
};
XRT_CHECK_OFFSET(InputSample, analog, 4);
XRT_CHECK_OFFSET(InputSample, present, 12);
XRT_CHECK_OFFSET(InputSample, source_bits, 16);
XRT_CHECK_OFFSET(InputSample, pair_a, 224);
XRT_CHECK_OFFSET(InputSample, pair_b, 256);
XRT_CHECK_SIZE(InputSample, 288);

// Puts a record's repeat settings back when it is destroyed.
struct RepeatRestoreTask {
  Task task;
  be_gp<PlayerInput> record;
  be<uint32_t> repeat_mask;
  be<uint32_t> repeat_delay;
  be<uint32_t> repeat_interval;
};
XRT_CHECK_OFFSET(RepeatRestoreTask, record, 16);
XRT_CHECK_OFFSET(RepeatRestoreTask, repeat_interval, 28);
XRT_CHECK_SIZE(RepeatRestoreTask, 32);

inline gp<RemapTable> FinalTableOf(gp<PlayerInput> record) {
  return record.at<RemapTable>(offsetof(PlayerInput, final_table));
}
inline gp<RemapTable> SourceTableOf(gp<PlayerInput> record, uint32_t source) {
  return record.at<RemapTable>(int32_t(offsetof(PlayerInput, source_tables) + source * sizeof(RemapTable)));
}

void PlayerInputConstructor(GuestContext& c, gp<PlayerInput> record);
gp<PlayerInput> DeletePlayerInput(GuestContext& c, gp<PlayerInput> record, uint32_t flags);
void UpdatePlayerInput(GuestContext& c, gp<PlayerInput> record, gp<InputSample> sample);
// The one-update flag and the frame countdown, stepped after an update.
void TickPlayerInput(gp<PlayerInput> record);
uint32_t ApplyRemapTable(gp<RemapTable> table, uint32_t bits);

}  // namespace orvane::main_image
