// The sprite texture cache: sprite ids mapped to the 500 cache entries, each
// of which owns a fixed position in the texture page, whose 256 x 256 block
// is one slot of the slot textures.

#include "generated/module/sprites/sprite_cache.h"

#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCacheEntries = kSpriteCacheEntries;
// The search for a free entry tests only for nonzero, so any nonzero word marks an entry as taken.
constexpr uint32_t kEntryTaken = 0x80000000;
constexpr uint32_t kPixelHeader = 16;
constexpr uint32_t kLoadHandled = 3;

struct SpriteCacheEntry {
  be<uint32_t> taken;
  be<uint32_t> sprite;
};
XRT_CHECK_SIZE(SpriteCacheEntry, 8);

struct SpriteBlockPosition {
  be<uint32_t> x;
  be<uint32_t> y;
};
XRT_CHECK_SIZE(SpriteBlockPosition, 8);

struct LoadRecord {
  be<uint32_t> loaded;
  be<uint32_t> sprite;
  be<uint32_t> state;
};
XRT_CHECK_OFFSET(LoadRecord, state, 8);

// An index word is the entry number plus one, with 0 for a sprite that is not cached. There is no
// range check here: callers compare the id with kSpriteIds first.
be<uint32_t>& IndexOf(const GuestContext& c, uint32_t sprite) {
  return c.Data<be<uint32_t>>(sym::SpriteCacheIndex)[sprite];
}

SpriteCacheEntry& Entry(const GuestContext& c, uint32_t k) {
  return c.Data<SpriteCacheEntry>(sym::SpriteCacheEntry)[k];
}

// Takes the entry number counted from 0, so a value from the index needs 1 taken off first.
const SpriteBlockPosition& Position(const GuestContext& c, uint32_t k) {
  return c.Data<SpriteBlockPosition>(sym::SpriteBlockPosition)[k];
}

// Slots run along the page in rows of 32 blocks. For x 512 and y 256, x >> 5 is 16, the OR gives
// 272, and 272 >> 3 is slot 34: row 1, column 2. The mask clears the bits of y that the column
// number takes.
uint32_t BlockSlot(uint32_t x, uint32_t y) { return ((y & 0xFFFFFF07) | (x >> 5)) >> 3; }

// The pixel data starts behind a 16-byte header, which is skipped here.
void LoadIntoSlot(GuestContext& c, uint32_t pixels, uint32_t size, uint32_t x, uint32_t y) {
  QueueSlotTexture(c, BlockSlot(x, y), pixels + kPixelHeader, size);
}

uint32_t GetSpriteCacheIndex(GuestContext& c, uint32_t sprite) {
  return sprite < kSpriteIds ? IndexOf(c, sprite).get() : 0;
}

// Takes the 1-based number that GetSpriteCacheIndex gives. For 0, x and y are not written. The
// result is the y word itself, so an entry in the row at y 0 also gives 0.
uint32_t GetSpriteBlockPosition(GuestContext& c, uint32_t entry, gp<be<uint32_t>> x,
                                gp<be<uint32_t>> y) {
  if (entry == 0) return 0;
  const SpriteBlockPosition& position = Position(c, entry - 1);
  *x = position.x.get();
  *y = position.y.get();
  return position.y;
}

// Sprite ids come from game data: an id beyond the index, or an index word
// naming no entry, is not served.
uint32_t LoadSprite(GuestContext& c, uint32_t pixels, uint32_t size, uint32_t sprite) {
  if (sprite >= kSpriteIds) return 0;
  // A sprite already in the index keeps its entry, and the pixels passed in are not queued again.
  if (const uint32_t cached = IndexOf(c, sprite)) {
    return cached <= kCacheEntries ? c.Address(sym::SpriteCacheEntry) + (cached - 1) * 8 : 0;
  }
  uint32_t k = 0;
  while (k < kCacheEntries && Entry(c, k).taken.get() != 0) ++k;
  // With all 500 entries taken the load fails with 0; no other sprite is pushed out to make room.
  if (k == kCacheEntries) return 0;
  Entry(c, k).taken = kEntryTaken;
  Entry(c, k).sprite = sprite;
  IndexOf(c, sprite) = k + 1;
  // Without pixels the entry is still claimed and its address returned, only no texture is queued.
  if (pixels) LoadIntoSlot(c, pixels, size, Position(c, k).x, Position(c, k).y);
  return c.Address(sym::SpriteCacheEntry) + k * 8;
}

// The state is set to handled even when no entry was found, so only a result of 0 tells that the
// sprite was not placed.
uint32_t LoadSpriteForRecord(GuestContext& c, uint32_t pixels, uint32_t size, uint32_t sprite,
                             gp<LoadRecord> record) {
  const uint32_t entry = LoadSprite(c, pixels, size, sprite);
  record->state = kLoadHandled;
  return entry;
}

// Goes past the index and the entries: the picture lands in the slot, but a lookup by sprite id
// does not find it there.
void LoadSpriteAt(GuestContext& c, uint32_t pixels, uint32_t size, uint32_t x, uint32_t y) {
  if (pixels) LoadIntoSlot(c, pixels, size, x, y);
}

void LoadSpriteAtForRecord(GuestContext& c, uint32_t pixels, uint32_t size, uint32_t x,
                           uint32_t y, gp<LoadRecord> record) {
  LoadSpriteAt(c, pixels, size, x, y);
  record->state = kLoadHandled;
}

// The index word leads to the block position and so to the slot to release. A result of 0 means
// the sprite had no usable index word, and the record's loaded word is then unchanged.
uint32_t ReleaseSprite(GuestContext& c, gp<LoadRecord> record) {
  const uint32_t sprite = record->sprite;
  if (sprite >= kSpriteIds) return 0;
  const uint32_t n = IndexOf(c, sprite);
  if (n == 0 || n > kCacheEntries) return 0;
  ReleaseSlotTexture(c, BlockSlot(Position(c, n - 1).x, Position(c, n - 1).y));
  IndexOf(c, sprite) = 0;
  record->loaded = 0;
  return 1;
}

// Works on the slot textures alone, by slot number; the index and the entries are not touched.
void ReleaseAllTextureBlocks(GuestContext& c) {
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) ReleaseSlotTexture(c, slot);
}

}  // namespace

// The range check comes before the table read: entry 500 reads the last position, number 499. On
// false the caller's position is left unwritten.
bool CacheEntryPosition(const GuestContext& c, uint32_t entry, BlockPosition& position) {
  if (entry == 0 || entry > kCacheEntries) return false;
  position = {Position(c, entry - 1).x, Position(c, entry - 1).y};
  return true;
}

// The id is checked first so that the index is not read past its end; an uncached sprite has index
// word 0, which CacheEntryPosition turns down.
bool CachedSpritePosition(const GuestContext& c, uint32_t sprite, BlockPosition& position) {
  return sprite < kSpriteIds && CacheEntryPosition(c, IndexOf(c, sprite), position);
}

XRT_GUEST_ROUTINE(sym::GetSpriteCacheIndex, GetSpriteCacheIndex);
XRT_GUEST_ROUTINE(sym::GetSpriteBlockPosition, GetSpriteBlockPosition);
XRT_GUEST_ROUTINE(sym::LoadSprite, LoadSprite);
XRT_GUEST_ROUTINE(sym::LoadSpriteForRecord, LoadSpriteForRecord);
XRT_GUEST_ROUTINE(sym::LoadSpriteAt, LoadSpriteAt);
XRT_GUEST_ROUTINE(sym::LoadSpriteAtForRecord, LoadSpriteAtForRecord);
XRT_GUEST_ROUTINE(sym::ReleaseSprite, ReleaseSprite);
XRT_GUEST_ROUTINE(sym::ReleaseAllTextureBlocks, ReleaseAllTextureBlocks);

}  // namespace orvane::module
