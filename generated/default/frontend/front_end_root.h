#pragma once
// The front end's root object (its address in `FrontEndRoot`) as the play's
// widgets reach it: the loaded text tables and the overlay over the game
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

struct StageOverlay {
  TaskGroup group;
  uint8_t owned_72[12];
  be<uint32_t> definition_root;  // of the four-part objects drawn over the play
};
XRT_CHECK_OFFSET(StageOverlay, definition_root, 84);

struct FrontEndRootWords {
  uint8_t owned_0[496];
  be_gp<StageOverlay> stage_overlay;
};
XRT_CHECK_OFFSET(FrontEndRootWords, stage_overlay, 496);

inline gp<FrontEndRootWords> TheFrontEndRoot(GuestContext& c) {
  return gp<FrontEndRootWords>(c.Data<be<uint32_t>>(sym::FrontEndRoot)->get());
}

inline gp<TextTableSlot> TextTableSlotOf(gp<FrontEndRootWords> root, uint32_t slot) {
  return gp<TextTableSlot>(root.address() + kFirstTextTableSlot + kTextTableSlotSize * slot);
}

// The root of the first text table (slot 0 to 7) whose id is `id`, or 0.
inline uint32_t TextTableRoot(GuestContext& c, uint32_t id) {
  const gp<FrontEndRootWords> root = TheFrontEndRoot(c);
  for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) {
    if (TextTableSlotOf(root, slot)->id == id) return TextTableSlotOf(root, slot)->root;
  }
  return 0;
}

}  // namespace orvane::main_image
