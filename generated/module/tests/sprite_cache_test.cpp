/*
 * Checks how the module's sprite cache hands out entries and what that does to the slot textures.
 * The constructor lays out the 500 block positions and one picture buffer; a test then loads or
 * releases sprites through module calls and reads the outcome from guest memory, in the cache
 * entries and in the slots' pending_block and release_request words. Loading queues a picture for
 * the slot at the entry's block, and releasing withdraws it and asks for the texture back, so the
 * release test loads first and fills the slots with textures.
 */
#include <gtest/gtest.h>

#include "generated/module/render/slot_textures.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class SpriteCacheTest : public ModuleTest {
 protected:
  SpriteCacheTest() {
    // The slot textures the cache queues its pictures for.
    SetWord(sym::ModuleDeviceWord, 0xD0);
    Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ModuleRenderLock));
    // Entry k sits at block (k % 32, k / 32).
    for (uint32_t k = 0; k < 500; ++k) {
      Poke<uint32_t>(Addr(sym::SpriteBlockPosition) + k * 8, (k % 32) * 256);
      Poke<uint32_t>(Addr(sym::SpriteBlockPosition) + k * 8 + 4, (k / 32) * 256);
    }
    pixels_ = Alloc(16 + SlotBlockSize(2));
    // A known word right after the 16-byte header lets a test tell that a queued address points at
    // the picture itself.
    Poke<uint32_t>(pixels_ + 16, 0x12345678);
  }
  uint32_t Entry(uint32_t k) { return Addr(sym::SpriteCacheEntry) + k * 8; }
  uint32_t Load(uint32_t sprite) { return Call<uint32_t>(sym::LoadSprite, pixels_, 1u, sprite); }
  // Slots whose entry has `field` set: a picture queued for upload
  // (pending_block), a texture to release at the next upload pass
  // (release_request).
  std::vector<uint32_t> SlotsWith(be<uint32_t> SlotTextureEntry::*field) {
    // Slots are gathered in rising order, so a test can compare the whole list and a slot set by
    // mistake shows up as an extra element.
    std::vector<uint32_t> slots;
    GuestContext c = Guest();
    for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) {
      if ((SlotEntry(c, slot).*field).get()) slots.push_back(slot);
    }
    return slots;
  }
  std::vector<uint32_t> QueuedSlots() { return SlotsWith(&SlotTextureEntry::pending_block); }
  std::vector<uint32_t> ReleasedSlots() { return SlotsWith(&SlotTextureEntry::release_request); }
  // Every slot with a texture, as after uploads.
  void GiveEverySlotATexture() {
    GuestContext c = Guest();
    for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) SlotEntry(c, slot).texture = 0x7000 + slot;
  }

  uint32_t pixels_ = 0;
};

TEST_F(SpriteCacheTest, ASpriteIsLoadedOnceIntoTheFirstFreeEntry) {
  EXPECT_EQ(Load(7), Entry(0));
  EXPECT_EQ(Load(9), Entry(1));
  EXPECT_EQ(Load(7), Entry(0));
  EXPECT_EQ(QueuedSlots(), (std::vector<uint32_t>{0, 1}));
  // The picture starts after its 16-byte header.
  GuestContext c = Guest();
  EXPECT_EQ(Peek<uint32_t>(SlotEntry(c, 0).pending_block.get()), 0x12345678u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1)), 0x80000000u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 4), 9u);
  // The index is the entry number plus one: entry 1 gives 2, and 0 is left to mean not cached.
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 9u), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 1500u), 0u);
}

TEST_F(SpriteCacheTest, AReleasedSpriteIsLoadedAgainIntoANewEntry) {
  Load(7);
  GiveEverySlotATexture();
  // The release clears the record's first word, which is why the same record is refused the second
  // time.
  const uint32_t record = Words({1, 7, 0});
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, record), 1u);
  EXPECT_EQ(ReleasedSlots(), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(QueuedSlots().empty());
  EXPECT_EQ(Peek<uint32_t>(record), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, record), 0u);
  // Entry 0 is not handed out again while its texture still waits for release, so the sprite moves
  // on to entry 1.
  EXPECT_EQ(Load(7), Entry(1));
}

TEST_F(SpriteCacheTest, AFullCacheLoadsNothingAndRecordsAreMarkedAnyway) {
  // 0x80000000 is the word a loaded entry carries, so this leaves no entry free.
  for (uint32_t k = 0; k < 500; ++k) Poke<uint32_t>(Entry(k), 0x80000000);
  const uint32_t record = Words({0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::LoadSpriteForRecord, pixels_, 1u, 3u, record), 0u);
  EXPECT_EQ(Peek<uint32_t>(record + 8), 3u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 3u), 0u);
  EXPECT_TRUE(QueuedSlots().empty());
}

TEST_F(SpriteCacheTest, IdsBeyondTheIndexAreNotServed) {
  GiveEverySlotATexture();
  EXPECT_EQ(Load(1500), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, Words({1, 0xFFFFFFFF, 0})), 0u);
  EXPECT_TRUE(QueuedSlots().empty());
  EXPECT_TRUE(ReleasedSlots().empty());
}

TEST_F(SpriteCacheTest, PositionsMapToBlockSlots) {
  const uint32_t record = Words({0, 0, 0});
  Call(sym::LoadSpriteAtForRecord, pixels_, 2u, 512u, 768u, record);
  Call(sym::LoadSpriteAt, 0u, 2u, 0u, 0u);  // no pixels: nothing
  // Block column 512 / 256 = 2 and row 768 / 256 = 3 give slot 3 * 32 + 2 = 98.
  EXPECT_EQ(QueuedSlots(), (std::vector<uint32_t>{98}));
  EXPECT_EQ(Peek<uint32_t>(record + 8), 3u);

  const uint32_t out = Words({0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteBlockPosition, 0u, out, out + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), 0u);
  // Index 34 means entry 33, at column 1 and row 1, hence 256; index 0 names no entry and leaves
  // the output alone.
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteBlockPosition, 34u, out, out + 4), 256u);
  EXPECT_EQ(Peek<uint32_t>(out), 256u);
  GiveEverySlotATexture();
  Call(sym::ReleaseAllTextureBlocks);
  EXPECT_EQ(ReleasedSlots().size(), 512u);
}

}  // namespace
}  // namespace orvane::module
