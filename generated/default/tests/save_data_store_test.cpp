/*
 * Tests the store that owns six separately allocated settings blocks and gathers them into one
 * save image. The first create call allocates and publishes the store through SaveDataPointer, and
 * a later one resets that same store. Building a save buffer copies live blocks to the image,
 * restoring goes the other way and applies the values, and HasChanges compares the live blocks and
 * the storage device with a snapshot. Other tests cover failed allocations, a missing store and
 * the release of the blocks.
 */
#include <cstring>

#include "generated/default/save/save_data_store.h"
#include "generated/default/tests/save_data_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Where each live block lies in the save image.
struct BlockPlace {
  const char* name;
  uint32_t offset, size;
};
// The blocks lie end to end, each offset being the previous offset plus its size, up to 7260 + 8 =
// 7268. The image's last word starts there and belongs to no block.
constexpr BlockPlace kBlocks[] = {
    {"record block", 0, 5808},    {"option set A", 5808, 16}, {"option set B", 5824, 16},
    {"screen settings", 5840, 1408}, {"sound volumes", 7248, 12}, {"save options", 7260, 8},
};

class SaveDataStoreTest : public SaveDataTest {
 protected:
  SaveDataStoreTest() { StartSoundSystem(); }

  gp<SaveDataStore> Create() { return gp<SaveDataStore>(Call<uint32_t>(sym::CreateOrResetSaveDataStore)); }
  // The published guest address, 0 while no store exists.
  uint32_t Pointer() { return Peek<uint32_t>(Addr(sym::SaveDataPointer)); }
  // The live block that holds image byte `offset`, at that byte.
  uint8_t* LiveByte(gp<SaveDataStore> s, uint32_t offset) {
    // Must list the blocks in the order of kBlocks, as the same index is used for both. Image byte
    // 5830, for example, is byte 6 of option set B.
    const uint32_t blocks[] = {s->block.address(),        s->key_configuration[0].address(),
                               s->key_configuration[1].address(), s->screen_settings.address(),
                               s->sound_levels.address(), s->save_options.address()};
    for (int i = 0; i < 6; ++i) {
      if (offset >= kBlocks[i].offset && offset < kBlocks[i].offset + kBlocks[i].size) {
        return base() + blocks[i] + (offset - kBlocks[i].offset);
      }
    }
    return nullptr;
  }
  // Takes no store and goes through the published pointer, which is why it can be called before
  // one has been created.
  uint32_t HasChanges() { return Call<uint32_t>(sym::SaveDataStore_HasChanges); }
};

TEST_F(SaveDataStoreTest, NewStoreHoldsTheFactoryBlocks) {
  SetVideoMode(1920, 1);
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  EXPECT_EQ(Pointer(), s.address());
  const uint8_t head[8] = {0, 0, 0, 0, 2, 3, 3, 1};
  EXPECT_EQ(std::memcmp(s->block->start_block, head, 8), 0);
  for (const auto& set : s->key_configuration) {
    EXPECT_EQ(set->codes[0].get(), 1u);
    EXPECT_EQ(set->codes[1].get(), 2u);
    EXPECT_EQ(set->codes[2].get(), 8u);
    EXPECT_EQ(set->codes[3].get(), 3u);
  }
  for (const auto& level : s->sound_levels->levels) EXPECT_EQ(level.get(), 100);
  EXPECT_EQ(s->save_options->words[0].get(), 1);
  EXPECT_EQ(s->save_options->words[1].get(), 1);
  const gp<ScreenSettings> settings = s->screen_settings;
  EXPECT_EQ(settings->record.layouts[0].margin_x.get(), 80);
  EXPECT_EQ(settings->record.layouts[2].turns_a.get(), 9) << "each slot has its preset";
  EXPECT_EQ(settings->flag_a.get(), 1);
  EXPECT_EQ(settings->flag_b.get(), 1);
  EXPECT_EQ(settings->origin_x.get(), 80 * kPositionScale) << "applied";
  EXPECT_EQ(Peek<int32_t>(Addr(sym::PresentMode)), 1);
  EXPECT_EQ(s->without_profile.get(), 0u);
  EXPECT_EQ(s->content_present.get(), 0u);
  EXPECT_TRUE(log_.empty()) << "the volumes are not applied at construction";
}

TEST_F(SaveDataStoreTest, SecondCreateResetsInPlaceAndAppliesEverything) {
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  gp<ScreenSettings> settings = s->screen_settings;
  // Makes slot 1 the active layout. The reset restores only the active slot's preset, so the
  // change to slot 5 is expected to survive.
  settings->record.layout_index = 1;
  settings->record.layouts[1].turns_a = 3;
  settings->record.layouts[5].turns_a = 6;
  settings->record.mode_value = 7;
  s->block->start_block[6] = 9;
  s->block->words[2] = 4u;
  s->sound_levels->levels[1] = 20;
  s->save_options->words[0] = 0;
  s->without_profile = 1;
  s->content_present = 3;
  Call(sym::SaveDataStore_TakeCompareImage, s.address());

  // The same address shows that the store was reset where it is; the settings pointer taken above
  // therefore stays valid for the checks.
  EXPECT_EQ(Create().address(), s.address());
  EXPECT_EQ(Pointer(), s.address());
  EXPECT_EQ(settings->record.layouts[1].turns_a.get(), 8) << "the active slot";
  EXPECT_EQ(settings->record.layouts[5].turns_a.get(), 6) << "another slot keeps its contents";
  EXPECT_EQ(settings->record.mode_value.get(), 90);
  EXPECT_EQ(s->block->start_block[5], 3) << "byte 5 follows byte 6";
  EXPECT_EQ(s->block->words[2].get(), 0u);
  EXPECT_EQ(s->sound_levels->levels[1].get(), 100);
  EXPECT_EQ(s->save_options->words[0].get(), 1);
  EXPECT_EQ(s->without_profile.get(), 0u);
  EXPECT_EQ(s->content_present.get(), 0u);
  // Unlike construction, a reset sends the volumes to the sound system, so four calls at the full
  // level of 100 are logged.
  EXPECT_EQ(log_, (std::vector<Logged>{{"g0a", {}, 100 * kLevelScale},
                                       {"g0b", {}, 100 * kLevelScale},
                                       {"g1a", {}, 100 * kLevelScale},
                                       {"g1b", {}, 100 * kLevelScale}}));
  EXPECT_EQ(HasChanges(), 1u) << "a reset clears the comparison image";
}

TEST_F(SaveDataStoreTest, SaveBufferCarriesTheMarkAndTheImageInPlace) {
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  const uint32_t buffer = Alloc(kSaveFileSize);
  // Both targets start with junk, so a byte that the build fails to write cannot pass for a zero
  // or for a fresh copy.
  std::memset(base() + buffer, 0xEE, kSaveFileSize);
  std::memset(s->save_image, 0xDD, kSaveImageSize);
  // A distinct first byte per block.
  for (int i = 0; i < 6; ++i) *LiveByte(s, kBlocks[i].offset) = uint8_t(0x40 + i);

  Call(sym::SaveDataStore_BuildSaveBuffer, s.address(), buffer);
  EXPECT_EQ(Peek<uint32_t>(buffer), 0x09101001u);
  EXPECT_EQ(Peek<uint32_t>(buffer + 4), 0u);
  for (const BlockPlace& b : kBlocks) {
    // The image starts behind an 8-byte head, so the sound volumes at 7248 land at 7256 in the
    // buffer.
    EXPECT_EQ(std::memcmp(base() + buffer + 8 + b.offset, LiveByte(s, b.offset), b.size), 0) << b.name;
  }
  EXPECT_EQ(Peek<uint32_t>(buffer + 8 + 7268), 0u);
  // The image ends at 8 + 7272 = 7280, and the rest of the file has to be cleared.
  for (uint32_t i = 7280; i < kSaveFileSize; ++i) ASSERT_EQ(Peek<uint8_t>(buffer + i), 0) << i;
  EXPECT_EQ(std::memcmp(s->save_image, base() + buffer + 8, kSaveImageSize), 0) << "the save image is refreshed";
}

TEST_F(SaveDataStoreTest, HasChangesSeesEveryBlockAndTheDevice) {
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  SetDevice(0x1234);
  for (const BlockPlace& b : kBlocks) {
    // The first and last byte of each block catch a comparison that starts late or stops one byte
    // early.
    for (const uint32_t at : {b.offset, b.offset + b.size - 1}) {
      Call(sym::SaveDataStore_TakeCompareImage, s.address());
      EXPECT_EQ(s->compare_device.get(), 0x1234u);
      EXPECT_EQ(HasChanges(), 0u) << b.name;
      *LiveByte(s, at) ^= 0x01;
      EXPECT_EQ(HasChanges(), 1u) << b.name << " byte " << at;
      *LiveByte(s, at) ^= 0x01;
      // Flipping the same bit twice restores the byte. The answer returns to 0 because it is
      // worked out on each call and not remembered.
      EXPECT_EQ(HasChanges(), 0u) << b.name;
    }
  }
  s->compare_image[7268] = 5;
  EXPECT_EQ(HasChanges(), 0u) << "the last image word is no block's";
  SetDevice(0x1235);
  EXPECT_EQ(HasChanges(), 1u) << "another device";
  // A hub without its storage-device part has no device.
  DropDevicePart();
  EXPECT_EQ(HasChanges(), 1u) << "no device";
  // A snapshot taken without a device records 0, which then matches the device still being absent.
  Call(sym::SaveDataStore_TakeCompareImage, s.address());
  EXPECT_EQ(s->compare_device.get(), 0u);
  EXPECT_EQ(HasChanges(), 0u);
}

TEST_F(SaveDataStoreTest, RestoreReadsTheImageAfterTheFileHead) {
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  // Starts from a valid image of the live blocks, so the edits below are the only differences that
  // the restore brings in.
  Call(sym::SaveDataStore_CaptureSaveImage, s.address());
  std::vector<uint8_t> image(s->save_image, s->save_image + kSaveImageSize);
  image[6] = 7;                    // record head byte 6
  image[5808] = 0x11;              // option set A
  // Words are big-endian, so + 3 reaches the low byte and stores a plain 2. The edit to byte 5808
  // above hits a high byte instead and turns code 1 into 0x11000001.
  image[5840 + 24 + 3] = 2;        // screen settings: layout index 2
  image[7248 + 3] = 40;            // first sound volume
  image[7260 + 3] = 0;             // save without asking off

  const uint32_t buffer = Alloc(kSaveFileSize);
  std::memset(base() + buffer, 0xAB, 8);  // ignored
  std::memcpy(base() + buffer + 8, image.data(), kSaveImageSize);
  // Drops earlier entries so that the count of four below covers only the volumes applied by the
  // restore.
  log_.clear();
  Call(sym::SaveDataStore_RestoreFromSaveBuffer, s.address(), buffer);
  EXPECT_EQ(std::memcmp(s->save_image, image.data(), kSaveImageSize), 0);
  EXPECT_EQ(s->block->start_block[5], 7) << "applied: byte 5 follows byte 6";
  EXPECT_EQ(s->key_configuration[0]->codes[0].get(), 0x11000001u);
  EXPECT_EQ(s->screen_settings->record.layout_index.get(), 2);
  EXPECT_EQ(s->screen_settings->origin_x.get(), float(s->screen_settings->record.layouts[2].margin_x.get()) * kPositionScale);
  EXPECT_EQ(s->sound_levels->levels[0].get(), 40);
  EXPECT_EQ(s->save_options->words[0].get(), 0);
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[0].value, 40 * kLevelScale);

  // Without a source the current save image is restored.
  s->sound_levels->levels[0] = 90;
  // The save image still holds 40 from the restore above, so the 90 set only in the live block is
  // lost.
  Call(sym::SaveDataStore_RestoreImage, s.address(), 0u);
  EXPECT_EQ(s->sound_levels->levels[0].get(), 40);
}

// Every operation reaches the blocks unchecked, so a store that could not
// make one of its blocks is not kept.
TEST_F(SaveDataStoreTest, StoreMissingABlockIsNotKept) {
  // Seven allocations, the store itself and its six blocks, each made to fail in turn.
  for (uint32_t failing = 1; failing <= 7; ++failing) {
    {
      xrt::testkit::FailingAllocator fail(failing);
      EXPECT_EQ(Create().address(), 0u) << "allocation " << failing;
    }
    // The pointer has to stay 0, or the next round would reset a partly built store instead of
    // creating one.
    EXPECT_EQ(Pointer(), 0u) << "allocation " << failing;
  }
  EXPECT_TRUE(Create());
}

TEST_F(SaveDataStoreTest, StoreOperationsWithoutAStoreDoNothing) {
  EXPECT_EQ(HasChanges(), 0u);
  Call(sym::SaveDataStore_Reset);
  EXPECT_EQ(Pointer(), 0u);
}

TEST_F(SaveDataStoreTest, FreeBlocksReleasesEveryBlock) {
  const gp<SaveDataStore> s = Create();
  ASSERT_TRUE(s);
  // The addresses are noted before the release. Afterwards they serve only for comparison, since
  // the memory behind them is gone while the store itself can still be read.
  const uint32_t blocks[] = {s->block.address(), s->key_configuration[0].address(), s->key_configuration[1].address(),
                             s->screen_settings.address(), s->sound_levels.address(), s->save_options.address()};
  for (const uint32_t b : blocks) EXPECT_TRUE(IsLiveBlock(b));
  Call(sym::SaveDataStore_FreeBlocks, s.address());
  for (const uint32_t b : blocks) EXPECT_FALSE(IsLiveBlock(b));
  EXPECT_EQ(s->block.address(), blocks[0]) << "the pointers stay";
}

}  // namespace
}  // namespace orvane::main_image
