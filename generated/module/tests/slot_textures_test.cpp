#include <gtest/gtest.h>

#include <cstring>

#include "generated/module/render/slot_textures.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class SlotProducerTest : public ModuleTest {
 protected:
  SlotProducerTest() {
    SetWord(sym::ModuleDeviceWord, 0xD0);
    Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ModuleRenderLock));
    pixels_ = Alloc(SlotBlockSize(2));
    std::memset(HostOf(pixels_), 0x5A, SlotBlockSize(2));
  }
  uint32_t Field(uint32_t slot, uint32_t offset) {
    return Peek<uint32_t>(Addr(sym::SlotTextureTable) + slot * 20 + offset);
  }
  uint32_t Queue(uint32_t slot, uint32_t size_class) {
    return Call<uint32_t>(sym::QueueSlotTexture, slot, pixels_, size_class);
  }

  uint32_t pixels_ = 0;
};

TEST_F(SlotProducerTest, APendingBlockIsKeptForItsClassAndReplacedForAnother) {
  ASSERT_EQ(Queue(511, 2), 1u);
  const uint32_t block = Field(511, 8);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(Field(511, 16), 2u);
  EXPECT_EQ(Peek<uint8_t>(block + SlotBlockSize(2) - 1), 0x5Au);
  ASSERT_EQ(Queue(511, 2), 1u);
  EXPECT_EQ(Field(511, 8), block);
  ASSERT_EQ(Queue(511, 1), 1u);
  EXPECT_EQ(Field(511, 16), 1u);
}

TEST_F(SlotProducerTest, OutOfRangeSlotsAndAMissingDeviceAreRefused) {
  EXPECT_EQ(Queue(512, 1), 0u);
  SetWord(sym::ModuleDeviceWord, 0);
  EXPECT_EQ(Queue(0, 1), 0u);
  EXPECT_EQ(Field(0, 8), 0u);
}

TEST_F(SlotProducerTest, AReleaseFreesThePendingBlockAndAsksForTheTexture) {
  ASSERT_EQ(Queue(3, 1), 1u);
  Poke<uint32_t>(Addr(sym::SlotTextureTable) + 3 * 20, 0x7E57);
  Call(sym::ReleaseSlotTexture, 3u);
  EXPECT_EQ(Field(3, 8), 0u);
  EXPECT_EQ(Field(3, 12), 1u);
  // A queued block cancels the request.
  ASSERT_EQ(Queue(3, 1), 1u);
  EXPECT_EQ(Field(3, 12), 0u);
  // An empty slot gets no request.
  Call(sym::ReleaseSlotTexture, 4u);
  EXPECT_EQ(Field(4, 12), 0u);
}

TEST_F(ModuleTest, ASlotGetsATextureOfItsClassAndKeepsOneThatFits) {
  uint32_t next_texture = 0x7000;
  bool fail = false;
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateTexture, [&](PPCContext& c, uint8_t*) {
    c.r3 = fail ? 0 : (next_texture += 0x100);
  });
  RegisterRoutine(ThisImage(), sym::D3DResource_Release);
  auto field = [&](uint32_t slot, uint32_t offset) {
    return Peek<uint32_t>(Addr(sym::SlotTextureTable) + slot * 20 + offset);
  };
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 511u, 1u), 1u);
  EXPECT_EQ(field(511, 0), 0x7100u);
  EXPECT_EQ(field(511, 4), 1u);
  const auto& create = calls().back();
  EXPECT_EQ(create.r[0], 256u);
  EXPECT_EQ(create.r[5], 0x18280143u);
  EXPECT_EQ(create.r[7], 3u);
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 511u, 1u), 1u);
  EXPECT_EQ(CallsTo(Addr(sym::D3DDevice_CreateTexture)), 1u);
  // Another class replaces the texture; a failed creation leaves none.
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 511u, 2u), 1u);
  EXPECT_EQ(CallsTo(Addr(sym::D3DResource_Release)), 1u);
  EXPECT_EQ(calls().back().r[0], 512u);
  fail = true;
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 511u, 1u), 0u);
  EXPECT_EQ(field(511, 0), 0u);
  EXPECT_EQ(field(511, 4), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 512u, 1u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::EnsureSlotTexture, 0u, 3u), 0u);
}

}  // namespace
}  // namespace orvane::module
