#pragma once
// What the event-node screens (the local ranking's text page, page sequence
// and ranking board, the composition screen and the notice texts) share:
// their node found by its key, the words their init fills in it, and the end
// request a screen queues for its own node.

#include <cstdint>

#include "generated/module/events/event_scheduler.h"

namespace orvane::module {

// Physical blocks of the screens are aligned to 16 bytes.
inline constexpr uint32_t kPageBlockAlignment = 16;

// The live node with the key, or null.
inline gp<EventNode> FindPageNode(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

// The data block of the node with the key (0 without a node).
inline uint32_t PageNodeBlock(GuestContext& c, uint32_t key) {
  const gp<EventNode> node = FindPageNode(c, key);
  return node ? node->argument.get() : 0;
}

// Stores the data block in the node; skipped when no node has the key.
inline void SetPageNodeBlock(GuestContext& c, uint32_t key, uint32_t block) {
  if (const gp<EventNode> node = FindPageNode(c, key); node) node->argument = block;
}

// The words an init fills last: the release routine's argument, the release
// routine and the per-frame routine, each written after finding the node
// again (a write without a node is skipped).
inline void InstallPageNode(GuestContext& c, uint32_t key, uint32_t block, uint32_t release, uint32_t frame) {
  if (const gp<EventNode> node = FindPageNode(c, key); node) node->end_argument = block;
  if (const gp<EventNode> node = FindPageNode(c, key); node) node->end_routine = release;
  if (const gp<EventNode> node = FindPageNode(c, key); node) node->routine = frame;
}

// Asks for the end of the node with the key: the scheduler then runs
// `release` with argument 0 unless the node has a release routine of its own.
inline void EndPageNode(GuestContext& c, uint32_t key, uint32_t release) {
  if (EventRequest* request = QueueStop(c, key, release); request) request->argument = 0;
}

// A screen's physical block, or 0. Without a block the screen is not built:
// its node asks for its own end at once and keeps no routines.
inline uint32_t AllocPageBlock(GuestContext& c, uint32_t key, uint32_t size, uint32_t release) {
  const uint32_t block = c.Call<uint32_t>(sym::AllocPhysicalBlock, size, kPageBlockAlignment);
  if (block == 0) EndPageNode(c, key, release);
  return block;
}

}  // namespace orvane::module
