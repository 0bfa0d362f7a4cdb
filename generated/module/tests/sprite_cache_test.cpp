#include <gtest/gtest.h>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class SpriteCacheTest : public ModuleTest {
 protected:
  SpriteCacheTest() {
    RegisterRoutine(ThisImage(), sym::QueueSlotTexture);
    // Entry k sits at block (k % 32, k / 32).
    for (uint32_t k = 0; k < 500; ++k) {
      Poke<uint32_t>(Addr(sym::SpriteBlockPosition) + k * 8, (k % 32) * 256);
      Poke<uint32_t>(Addr(sym::SpriteBlockPosition) + k * 8 + 4, (k / 32) * 256);
    }
    pixels_ = Alloc(32);
  }
  uint32_t Entry(uint32_t k) { return Addr(sym::SpriteCacheEntry) + k * 8; }
  uint32_t Load(uint32_t sprite) { return Call<uint32_t>(sym::LoadSprite, pixels_, 1u, sprite); }
  // Slots the loads and releases went to.
  std::vector<uint64_t> Slots(CodeSymbol producer) {
    std::vector<uint64_t> slots;
    for (const auto& call : calls()) {
      if (call.address == Addr(producer)) slots.push_back(call.r[0]);
    }
    return slots;
  }

  uint32_t pixels_ = 0;
};

TEST_F(SpriteCacheTest, ASpriteIsLoadedOnceIntoTheFirstFreeEntry) {
  EXPECT_EQ(Load(7), Entry(0));
  EXPECT_EQ(Load(9), Entry(1));
  EXPECT_EQ(Load(7), Entry(0));
  EXPECT_EQ(Slots(sym::QueueSlotTexture), (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(calls()[0].r[1], pixels_ + 16);
  EXPECT_EQ(Peek<uint32_t>(Entry(1)), 0x80000000u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 4), 9u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 9u), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 1500u), 0u);
}

TEST_F(SpriteCacheTest, AReleasedSpriteIsLoadedAgainIntoANewEntry) {
  Load(7);
  const uint32_t record = Words({1, 7, 0});
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, record), 1u);
  EXPECT_EQ(Slots(sym::ReleaseSlotTexture), (std::vector<uint64_t>{0}));
  EXPECT_EQ(Peek<uint32_t>(record), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, record), 0u);
  EXPECT_EQ(Load(7), Entry(1));
}

TEST_F(SpriteCacheTest, AFullCacheLoadsNothingAndRecordsAreMarkedAnyway) {
  for (uint32_t k = 0; k < 500; ++k) Poke<uint32_t>(Entry(k), 0x80000000);
  const uint32_t record = Words({0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::LoadSpriteForRecord, pixels_, 1u, 3u, record), 0u);
  EXPECT_EQ(Peek<uint32_t>(record + 8), 3u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteCacheIndex, 3u), 0u);
  EXPECT_TRUE(Slots(sym::QueueSlotTexture).empty());
}

TEST_F(SpriteCacheTest, IdsBeyondTheIndexAreNotServed) {
  EXPECT_EQ(Load(1500), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseSprite, Words({1, 0xFFFFFFFF, 0})), 0u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(SpriteCacheTest, PositionsMapToBlockSlots) {
  const uint32_t record = Words({0, 0, 0});
  Call(sym::LoadSpriteAtForRecord, pixels_, 2u, 512u, 768u, record);
  Call(sym::LoadSpriteAt, 0u, 2u, 0u, 0u);  // no pixels: nothing
  EXPECT_EQ(Slots(sym::QueueSlotTexture), (std::vector<uint64_t>{98}));
  EXPECT_EQ(Peek<uint32_t>(record + 8), 3u);

  const uint32_t out = Words({0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteBlockPosition, 0u, out, out + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteBlockPosition, 34u, out, out + 4), 256u);
  EXPECT_EQ(Peek<uint32_t>(out), 256u);
  Call(sym::ReleaseAllTextureBlocks);
  EXPECT_EQ(Slots(sym::ReleaseSlotTexture).size(), 512u);
}

}  // namespace
}  // namespace orvane::module
