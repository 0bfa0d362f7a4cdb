#pragma once
// A pair of sprite entries attached to an object record: the entries follow
// a position pair of the owner's work area at two offsets mirrored in x, and
// the owner keeps their serials to take them off again.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// The block an attachment is made from (copied into the entry).
struct ObjectAttachmentBlock {
  be<uint32_t> kind;
  be<uint32_t> position;  // the x, y pair the entry follows
  be<int32_t> offset_x, offset_y;
  be<int32_t> depth_a, depth_b;
  be<uint32_t> word;  // the word its emissions' direction adds
  be<uint32_t> direction;
  uint8_t unused_32[4];
};
XRT_CHECK_SIZE(ObjectAttachmentBlock, 36);

// The directions of the pair's first and second entry.
inline constexpr uint32_t kAttachmentPairDirections[2] = {232, 280};

// Attaches the pair at (-dx, dy) and (dx, dy) from `position`, at the
// object's draw order, and stores the serials (0 for an entry the object had
// no room for).
inline void AttachEntryPair(GuestContext& c, uint32_t object, uint32_t kind, uint32_t position, int32_t dx, int32_t dy,
                            uint32_t word, be<uint32_t>* serials) {
  const int32_t depth = BaseDrawOrder(gp<ObjectRecord>(object));
  for (uint32_t i = 0; i < 2; ++i) {
    StackFrame frame(c.ctx, c.base, sizeof(ObjectAttachmentBlock));
    const gp<ObjectAttachmentBlock> block = frame.Alloc<ObjectAttachmentBlock>();
    block->kind = kind;
    block->position = position;
    block->offset_x = i == 0 ? -dx : dx;
    block->offset_y = dy;
    block->depth_a = depth;
    block->depth_b = depth;
    block->word = word;
    block->direction = kAttachmentPairDirections[i];
    serials[i] = c.Call<uint32_t>(sym::AttachObjectEntry, object, block.address());
  }
}

// Takes off the entries of the pair's serials that are set; the serials
// stay as they are.
inline void DetachEntryPair(GuestContext& c, uint32_t object, const be<uint32_t>* serials) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (serials[i].get() != 0) c.Call(sym::DetachObjectEntry, object, serials[i].get());
  }
}

}  // namespace orvane::module
