// The player input record: its construction and destruction (one record or
// the array of a player input set), the per-frame update with its
// auto-repeat, the remap tables and the small queries game code makes.

#include "generated/default/input/player_input.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"

namespace orvane::main_image {
namespace {

// Bits 24 to 31 never reach the result of a table that holds anything.
inline constexpr uint32_t kRemappedBits = 24;
// Bit 12, the one HeldBit12 tests.
inline constexpr uint32_t kPointerButton = 0x1000;
// A deleting destructor's flag: the record is the first of an array.
inline constexpr uint32_t kDeleteArray = 2;
// An array's element count stands this many bytes before its first record.
inline constexpr int32_t kArrayCookie = 8;

void ConstructRemapTable(GuestContext& c, gp<RemapTable> table) {
  xrt::containers::ConstructTree(c, kImageHeap, table, kRemapTableShape);
}
void DestroyRemapTable(GuestContext& c, gp<RemapTable> table) {
  xrt::containers::DestroyTree(c, kImageHeap, table, kRemapTableShape);
}

// The tables go in the reverse of the constructor's order: sources from last to first, then the
// final table.
void PlayerInputDestructor(GuestContext& c, gp<PlayerInput> record) {
  record->vtable = c.Address(sym::PlayerInput_vtable);
  for (uint32_t s = kInputSources; s-- > 0;) DestroyRemapTable(c, SourceTableOf(record, s));
  DestroyRemapTable(c, FinalTableOf(record));
}

// Counts down while any masked bit is held and refills with the delay once none is. With delay 3
// and interval 2, a button held from update 1 is cleared at updates 3, 5 and 7, so Pressed reports
// it at 1, 4, 6 and 8. An interval of 1 would clear it at every update after the delay, so a
// repeat shows only from 2 up.
void UpdateRepeat(gp<PlayerInput> record) {
  const uint32_t mask = record->repeat_mask;
  if (mask == 0) return;
  if ((record->current & mask) == 0) {
    record->repeat_countdown = record->repeat_delay.get();
    return;
  }
  // One countdown serves every masked bit; at 0 they all read as released
  // for one update, which makes the next update report them pressed again.
  record->repeat_countdown = record->repeat_countdown - 1;
  if (record->repeat_countdown != 0) return;
  record->current = record->current & ~mask;
  record->repeat_countdown = record->repeat_interval.get();
}

// Filling the countdown with the delay makes a button that is already held wait the full delay
// first.
void SetRepeat(GuestContext&, gp<PlayerInput> record, uint32_t mask, uint32_t delay, uint32_t interval) {
  record->repeat_mask = mask;
  record->repeat_delay = delay;
  record->repeat_countdown = delay;
  record->repeat_interval = interval;
}

// Bits down now and up at the last update: current 0x5, previous 0x1 and mask 0xF give 0x4. A bit
// that UpdateRepeat cleared last time counts as up.
uint32_t Pressed(GuestContext&, gp<PlayerInput> record, uint32_t mask) {
  return record->current & ~record->previous & mask;
}

uint32_t HeldBit12(GuestContext&, gp<PlayerInput> record) { return record->current & kPointerButton; }

void GetAnalog(GuestContext&, Hidden<Vec2> result, gp<PlayerInput> record) { *result.destination = record->analog; }

void Tick(GuestContext&, gp<PlayerInput> record) { TickPlayerInput(record); }

uint32_t ApplyRemap(GuestContext&, gp<RemapTable> table, uint32_t bits) { return ApplyRemapTable(table, bits); }

// Destroying the task puts its saved repeat settings back, with the countdown restarted at the
// full delay, so the record must outlive the task.
void RepeatRestoreTaskDestructor(GuestContext& c, gp<RepeatRestoreTask> task) {
  const gp<PlayerInput> record = task->record;
  record->repeat_mask = task->repeat_mask.get();
  record->repeat_delay = task->repeat_delay.get();
  record->repeat_countdown = task->repeat_delay.get();
  record->repeat_interval = task->repeat_interval.get();
  task->task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

// A zero repeat mask leaves auto-repeat off. The delay, interval and countdown are not set here;
// UpdateRepeat returns before reading them while the mask is 0.
void PlayerInputConstructor(GuestContext& c, gp<PlayerInput> record) {
  record->vtable = c.Address(sym::PlayerInput_vtable);
  record->current = 0;
  record->previous = 0;
  record->repeat_mask = 0;
  ConstructRemapTable(c, FinalTableOf(record));
  for (uint32_t s = 0; s < kInputSources; ++s) ConstructRemapTable(c, SourceTableOf(record, s));
  record->cleared = 0;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  for (be<float>& value : record->floats) value = zero;
  for (uint32_t s = 0; s < kInputSources; ++s) {
    record->pair_a[s].x = zero;
    record->pair_a[s].y = zero;
    record->pair_b[s].x = zero;
    record->pair_b[s].y = zero;
  }
  record->frame_countdown = 0;
  record->one_update = 0;
  for (uint32_t s = 0; s < kInputSources; ++s) {
    record->source_bits[s] = 0;
    record->previous_source_bits[s] = 0;
    record->source_enabled[s] = 1;
  }
}

// For an array, the allocation starts at the element count, 8 bytes before the first record, so
// that address is the one freed: a record at 0x1008 belongs to a block at 0x1000. Records are
// destroyed from last to first, and the count is read before the block goes.
gp<PlayerInput> DeletePlayerInput(GuestContext& c, gp<PlayerInput> record, uint32_t flags) {
  if (flags & kDeleteArray) {
    const gp<be<uint32_t>> block = record.at<be<uint32_t>>(-kArrayCookie);
    for (uint32_t i = *block; i-- > 0;) PlayerInputDestructor(c, record + int32_t(i));
    if (flags & kDeleteObject) GuestDeleteArray(c, block.address());
    return record;
  }
  PlayerInputDestructor(c, record);
  if (flags & kDeleteObject) GuestDelete(c, record.address());
  return record;
}

// The old words are saved before the new sample overwrites them. UpdateRepeat comes last because
// it edits the new current word; the bits it clears become part of previous at the next update.
// The words kept for each source are not touched by the repeat.
void UpdatePlayerInput(GuestContext&, gp<PlayerInput> record, gp<InputSample> sample) {
  record->previous = record->current.get();
  record->current = sample->combined.get();
  record->analog = sample->analog;
  for (uint32_t s = 0; s < kInputSources; ++s) {
    record->previous_source_bits[s] = record->source_bits[s].get();
    record->source_present[s] = sample->present[s];
    record->source_bits[s] = sample->source_bits[s].get();
    record->pair_a[s] = sample->pair_a[s];
    record->pair_b[s] = sample->pair_b[s];
  }
  UpdateRepeat(record);
}

// A set one_update lasts until the next tick, and the countdown stops at 0 instead of wrapping.
void TickPlayerInput(gp<PlayerInput> record) {
  if (record->one_update) record->one_update = 0;
  if (record->frame_countdown != 0) record->frame_countdown = record->frame_countdown - 1;
}

// An empty table returns the word whole, bits 24 to 31 included. Otherwise each low bit is looked
// up by its mask, not its index, and the values are combined: with the single entry 0x1 to 0x10,
// the word 0x01000003 gives 0x10 | 0x2 = 0x12, and bit 24 is dropped.
uint32_t ApplyRemapTable(gp<RemapTable> table, uint32_t bits) {
  if (table->count == 0) return bits;
  uint32_t result = 0;
  for (uint32_t n = 0; n < kRemappedBits; ++n) {
    const uint32_t bit = 1u << n;
    if ((bits & bit) == 0) continue;
    // A bit the table does not name passes through.
    const gp<xrt::containers::TreeNode> node = xrt::containers::FindInTree(table, kRemapTableShape, bit);
    result |= node ? xrt::containers::ValueOf<be<uint32_t>>(node)->get() : bit;
  }
  return result;
}

XRT_GUEST_ROUTINE(sym::PlayerInput_PlayerInput, PlayerInputConstructor);
XRT_GUEST_ROUTINE(sym::PlayerInput_Destructor, PlayerInputDestructor);
XRT_GUEST_ROUTINE(sym::PlayerInput_DeletingDestructor, DeletePlayerInput);
XRT_GUEST_ROUTINE(sym::PlayerInput_Update, UpdatePlayerInput);
// Both update symbols share one body.
XRT_GUEST_ROUTINE(sym::PlayerInput_Update2, UpdatePlayerInput);
XRT_GUEST_ROUTINE(sym::PlayerInput_SetRepeat, SetRepeat);
XRT_GUEST_ROUTINE(sym::PlayerInput_Pressed, Pressed);
XRT_GUEST_ROUTINE(sym::PlayerInput_HeldBit12, HeldBit12);
XRT_GUEST_ROUTINE(sym::PlayerInput_GetAnalog, GetAnalog);
XRT_GUEST_ROUTINE(sym::PlayerInput_Tick, Tick);
XRT_GUEST_ROUTINE(sym::RemapTable_Apply, ApplyRemap);
XRT_GUEST_ROUTINE(sym::RepeatRestoreTask_Destructor, RepeatRestoreTaskDestructor);

}  // namespace orvane::main_image
