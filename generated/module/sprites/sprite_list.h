#pragma once
// The sprite list pool: hittable entries in 22 lists, each with a chain of
// hit-box nodes, and the control words the list code and the hit-test passes
// share.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSpriteLists = 22;
inline constexpr uint32_t kSpriteListEntrySize = 40;
inline constexpr uint32_t kHitRecordLists = 5;

// What a sprite is drawn with: where on the screen, at which level, and
// which part of its texture.
struct SpriteParameters {
  be<int32_t> x, y, level, u, v, width, height;
};
XRT_CHECK_SIZE(SpriteParameters, 28);

struct SpriteListHead {
  be<uint32_t> count;
  be<uint32_t> first;
  be<uint32_t> last;
};
XRT_CHECK_SIZE(SpriteListHead, 12);

struct SpriteListEntry {
  be<uint32_t> next;
  uint8_t pool_owned_4[4];
  be<uint32_t> active;
  uint8_t pool_owned_12[4];
  be<uint32_t> list;
  uint8_t pool_owned_20[4];
  be<uint32_t> cell_word;  // copied into its nodes' `entry_word` by its owner
  be<uint32_t> first_node;
  be<uint32_t> handler;
  be<uint32_t> handler_argument;
};
XRT_CHECK_OFFSET(SpriteListEntry, cell_word, 24);
XRT_CHECK_OFFSET(SpriteListEntry, first_node, 28);
XRT_CHECK_SIZE(SpriteListEntry, kSpriteListEntrySize);

// The first 100 bytes of a node (the longer nodes carry one word more).
struct SpriteListNode {
  be<uint32_t> next;
  uint8_t pool_owned_4[4];
  be<uint32_t> active;
  be<uint32_t> enabled;
  uint8_t pool_owned_16[4];
  be<uint32_t> flags;
  be<uint32_t> mode;
  be<uint32_t> record_word;
  be<int32_t> high_x, low_x, high_y, low_y;
  be<uint32_t> value;
  // An owner's layout sets the offsets as whole words; the hit tests read
  // their upper halves.
  union {
    be<int16_t> offset_x;
    be<uint32_t> offset_word_x;
  };
  union {
    be<int16_t> offset_y;
    be<uint32_t> offset_word_y;
  };
  be<uint32_t> position;
  be<uint32_t> entry_word;       // the entry's `cell_word`, where its owner copies it
  be<uint32_t> recorded_box[4];  // contact rectangle: bottom, top, right, left (whole pixels)
  be<int32_t> chain_points;      // the scene chains': number of points (group 4: end y)
  be<int32_t> chain_length;      // the scene chains': length, 16.16
  be<uint32_t> accepted;
  uint8_t pool_owned_96[4];
};
XRT_CHECK_OFFSET(SpriteListNode, mode, 24);
XRT_CHECK_OFFSET(SpriteListNode, value, 48);
XRT_CHECK_OFFSET(SpriteListNode, offset_y, 56);
XRT_CHECK_OFFSET(SpriteListNode, position, 60);
XRT_CHECK_OFFSET(SpriteListNode, entry_word, 64);
XRT_CHECK_OFFSET(SpriteListNode, recorded_box, 68);
XRT_CHECK_OFFSET(SpriteListNode, chain_points, 84);
XRT_CHECK_OFFSET(SpriteListNode, accepted, 92);
XRT_CHECK_SIZE(SpriteListNode, 100);

// What the accepted recorded hits of lists 6 to 10 (group 0) and 11 to 15
// (group 1) leave for the collision manager.
struct ListHitGroup {
  be<uint32_t> probe_node[kHitRecordLists];
  be<uint32_t> caller_value[kHitRecordLists];
  be<uint32_t> node_word[kHitRecordLists];
  be<uint32_t> node_value[kHitRecordLists];
};

// The pool's control words.
struct SpriteListControl {
  be<uint32_t> removal_count;
  be<uint32_t> kept[2];  // the pool code's own; a reset keeps them
  be<uint32_t> entries_in_use;
  be<uint32_t> nodes_in_use;
  be<uint32_t> next_free_node;
  be<uint32_t> game_block;
  ListHitGroup hit_records[2];
};
XRT_CHECK_SIZE(SpriteListControl, 188);

inline gp<SpriteListControl> SpriteListWords(const GuestContext& c) {
  return c.Data<SpriteListControl>(sym::SpriteListControl);
}

// Queues an entry for removal: it takes no more hits from now on and leaves
// the lists with the next flush. False (nothing changed) for no entry or a
// full queue.
inline bool QueueSpriteListRemoval(const GuestContext& c, gp<SpriteListEntry> entry) {
  if (!entry) return false;
  const gp<SpriteListControl> pool = SpriteListWords(c);
  const int32_t n = static_cast<int32_t>(pool->removal_count.get());
  // A count outside the list (negative included) queues nothing.
  if (n < 0 || n > static_cast<int32_t>(Build().sprite_list_entries) - 1) return false;
  entry->active = 0;
  pool->removal_count = static_cast<uint32_t>(n + 1);
  Word(c, sym::SpriteRemovalList, static_cast<uint32_t>(n)) = entry.address();
  return true;
}

// Gives an entry back: queued for removal, or, with the queue full, left in
// the lists switched off, so that it never calls its hit routine on a record
// that has gone or been reused.
inline void RetireSpriteListEntry(const GuestContext& c, gp<SpriteListEntry> entry) {
  if (!QueueSpriteListRemoval(c, entry) && entry) entry->active = 0;
}

// The hit flags that the hit tests left in an entry's nodes this frame, all
// nodes' flags together; the nodes' flags are cleared. 0 for no entry.
inline uint32_t TakeEntryHitFlags(gp<SpriteListEntry> entry) {
  uint32_t flags = 0;
  if (!entry) return 0;
  for (gp<SpriteListNode> node(entry->first_node); node; node = gp<SpriteListNode>(node->next)) {
    flags |= node->flags.get();
    node->flags = 0;
  }
  return flags;
}

// Draws sprite `id` of the module's sprite table at (x, y) on `level`
// (sprite_by_id.cpp).
uint32_t DrawSpriteById(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t level);
// Fills, in `frame`, the parameter record that the sprite-by-id routines
// hand to the sprite's texture page for sprite `id` at (x, y) on `level`,
// and gives that page; 0 for an id past the table.
uint32_t FillSpriteParameters(GuestContext& c, StackFrame& frame, uint32_t id, uint32_t x, uint32_t y,
                              uint32_t level, uint32_t* page);

}  // namespace orvane::module
