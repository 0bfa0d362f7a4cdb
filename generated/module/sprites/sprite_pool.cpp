/*
 * Keeps a linear pool of fixed-size sprite commands, plus a sprite sheet table, in physical blocks
 * whose addresses live in module data words. Creation must come first, as it sets the start, next
 * and end words; a reset then only moves next back to start. Release frees both blocks, and
 * creating again replaces any still held.
 */
#include "generated/module/sprites/sprite_pool.h"

#include "generated/module/memory/physical_blocks.h"

#include <cstring>

#include "xrt/base/logging.h"

namespace orvane::module {
namespace {

// A new zeroed block of physical memory in `word`, after freeing the one
// the word held; false when none could be had (the word is then 0).
bool ReplacePhysicalBlock(GuestContext& c, DataSymbol word, uint32_t size) {
  be<uint32_t>& block = Word(c, word);
  // The old block goes before the new one is requested, so after a failure neither exists.
  if (const uint32_t previous = block) PhysicalFree(c, previous);
  block = PhysicalAllocAligned(c, size, kPhysicalAlignment);
  if (block.get() == 0) return false;
  std::memset(HostOf(block), 0, size);
  return true;
}

void FreePhysicalWord(GuestContext& c, DataSymbol word) {
  be<uint32_t>& block = Word(c, word);
  if (const uint32_t previous = block) PhysicalFree(c, previous);
  // Clearing the word keeps a second release, or a later create, from freeing the same block
  // twice.
  block = 0;
}

}  // namespace

void CreateSpritePools(GuestContext& c) {
  if (ReplacePhysicalBlock(c, sym::SpriteSheetTable, kSpriteSheetEntrySize)) {
    Word(c, sym::SpriteSheetCount) = 1;
  } else {
    XRT_LOG_ERROR(GameLog(), "No physical memory for the sprite sheet table");
    Word(c, sym::SpriteSheetCount) = 0;
  }
  const uint32_t capacity = Build().sprite_pool_capacity;
  Word(c, sym::SpritePoolCapacity) = capacity;
  uint32_t size = kSpriteCommandSize * capacity;
  if (!ReplacePhysicalBlock(c, sym::SpritePoolStart, size)) {
    // An empty pool: every submission finds it full.
    XRT_LOG_ERROR(GameLog(), "No physical memory for {} sprite commands", capacity);
    size = 0;
  }
  const uint32_t start = Word(c, sym::SpritePoolStart);
  Word(c, sym::SpritePoolNext) = start;
  // End is exclusive: a capacity of 100 gives start + 5200. After a failed allocation start, next
  // and end are all 0.
  Word(c, sym::SpritePoolEnd) = start + size;
  Word(c, sym::SpritePoolClearedWord) = 0;
  std::memset(HostOf(c.Address(sym::ScratchSpriteCommand)), 0, kSpriteCommandSize);
}

void ReleaseSpritePools(GuestContext& c) {
  FreePhysicalWord(c, sym::SpriteSheetTable);
  FreePhysicalWord(c, sym::SpritePoolStart);
}

void ResetSpritePool(GuestContext& c) {
  // Old commands stay in memory until overwritten.
  Word(c, sym::SpritePoolNext) = Word(c, sym::SpritePoolStart).get();
}

uint32_t InitSpriteCommand(GuestContext&, uint32_t command, int32_t x, int32_t y, int32_t u,
                           int32_t v, int32_t width, int32_t height) {
  // Words 5 and 6 are not written, so they keep what the memory held before.
  const gp<be<uint32_t>> words(command);
  // The cast comes before the shift so that a negative x keeps its bit pattern: -1 becomes
  // 0xFFFF0000, 10 becomes 0x000A0000.
  const uint32_t x_word = static_cast<uint32_t>(x) << 16;
  words[0] = kSpriteCommandHeader;
  words[1] = x_word;
  // The reference point starts equal to the position.
  words[2] = static_cast<uint32_t>(y);
  words[3] = x_word;
  words[4] = static_cast<uint32_t>(y);
  words[7] = static_cast<uint32_t>(u);
  words[8] = static_cast<uint32_t>(v);
  words[9] = static_cast<uint32_t>(width);
  words[10] = static_cast<uint32_t>(height);
  words[11] = 0;
  words[12] = kNeutralSpriteColour;
  return command;
}

XRT_GUEST_ROUTINE(sym::CreateSpritePools, CreateSpritePools);
XRT_GUEST_ROUTINE(sym::ReleaseSpritePools, ReleaseSpritePools);
XRT_GUEST_ROUTINE(sym::ResetSpritePool, ResetSpritePool);
XRT_GUEST_ROUTINE(sym::InitSpriteCommand, InitSpriteCommand);

}  // namespace orvane::module
