#pragma once
// The front end's root object (its address in `FrontEndRootPointer`) as the
// play reaches it: the loaded text tables and the overlay over the game
// picture.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

inline constexpr uint32_t kTextTableSlots = 8;

// A loaded text table. The root object keeps eight from +104, 52 bytes
// apart; only each slot's id and root words are read, and the last slot's
// unused tail lies under the overlay word.
struct TextTableSlot {
  be<uint32_t> id;
  uint8_t owned_4[8];
  be<uint32_t> root;  // the table's root node
};
XRT_CHECK_OFFSET(TextTableSlot, root, 12);
inline constexpr uint32_t kFirstTextTableSlot = 104;
inline constexpr uint32_t kTextTableSlotSize = 52;

// The overlay over the game picture during a play.
struct StageOverlay {
  TaskGroup group;  // the second list holds the loader's step value panel
  uint8_t owned_72[12];
  be<uint32_t> definition_root;  // of the four-part objects drawn over the play
  uint8_t owned_88[16];
  be<uint32_t> item4;  // a named item, 0 until the panel has built its items
  uint8_t owned_108[5];
  uint8_t shown;
  uint8_t owned_114[2];
  uint8_t item4_shown;
};
XRT_CHECK_OFFSET(StageOverlay, definition_root, 84);
XRT_CHECK_OFFSET(StageOverlay, item4, 104);
XRT_CHECK_OFFSET(StageOverlay, shown, 113);
XRT_CHECK_OFFSET(StageOverlay, item4_shown, 116);

struct FrontEndRoot {
  uint8_t owned_0[496];
  be_gp<StageOverlay> stage_overlay;
};
XRT_CHECK_OFFSET(FrontEndRoot, stage_overlay, 496);
XRT_CHECK_SIZE(FrontEndRoot, 500);

inline gp<FrontEndRoot> TheFrontEndRoot(GuestContext& c) {
  return gp<FrontEndRoot>(c.Data<be<uint32_t>>(sym::FrontEndRootPointer)->get());
}
inline gp<StageOverlay> TheStageOverlay(GuestContext& c) { return TheFrontEndRoot(c)->stage_overlay; }

inline gp<TextTableSlot> TextTableSlotOf(gp<FrontEndRoot> root, uint32_t slot) {
  return gp<TextTableSlot>(root.address() + kFirstTextTableSlot + kTextTableSlotSize * slot);
}

// The loaded file of the first slot (0 to 7) whose id is `id`, or 0; the
// file word itself is 0 while that slot's file is not in yet.
inline uint32_t FindTextTableData(gp<FrontEndRoot> table, uint32_t id) {
  for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) {
    if (TextTableSlotOf(table, slot)->id == id) return TextTableSlotOf(table, slot)->root;
  }
  return 0;
}
inline uint32_t TextTableRoot(GuestContext& c, uint32_t id) { return FindTextTableData(TheFrontEndRoot(c), id); }

}  // namespace orvane::main_image
