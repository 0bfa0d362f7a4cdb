#pragma once
// A player input set: four player input records fed from the pad manager's
// words at the end of every frame (record n from controller port n, the
// first two of them). It is a task in its creator's list and a list-A
// system object.

#include "generated/default/engine/system_object.h"
#include "generated/default/input/player_input.h"

namespace orvane::main_image {

inline constexpr uint32_t kInputSetRecords = 4;
// The task table's slot that gives record n of a set.
inline constexpr uint32_t kInputSetSlotRecord = 4;

struct PlayerInputSet {
  Task task;
  SystemObject system;  // list A: the per-frame update
  be<uint32_t> word28;
  uint8_t byte32;
  uint8_t mark;
  uint8_t flags34[4];  // set to 1
  uint8_t pad38[2];
  be_gp<PlayerInput> records;  // kInputSetRecords records, or 0
  be<uint32_t> active_count;   // records updated per frame
  uint8_t settling;            // 1 until the end of the first update
  uint8_t pad49[3];
};
XRT_CHECK_OFFSET(PlayerInputSet, system, 16);
XRT_CHECK_OFFSET(PlayerInputSet, word28, 28);
XRT_CHECK_OFFSET(PlayerInputSet, byte32, 32);
XRT_CHECK_OFFSET(PlayerInputSet, mark, 33);
XRT_CHECK_OFFSET(PlayerInputSet, flags34, 34);
XRT_CHECK_OFFSET(PlayerInputSet, records, 40);
XRT_CHECK_OFFSET(PlayerInputSet, active_count, 44);
XRT_CHECK_OFFSET(PlayerInputSet, settling, 48);
XRT_CHECK_SIZE(PlayerInputSet, 52);

// The records' block: the element count, four bytes, then the records.
inline constexpr uint32_t kInputRecordsBlockSize = 8 + kInputSetRecords * sizeof(PlayerInput);

gp<PlayerInputSet> PlayerInputSetConstructor(GuestContext& c, gp<PlayerInputSet> set);

}  // namespace orvane::main_image
