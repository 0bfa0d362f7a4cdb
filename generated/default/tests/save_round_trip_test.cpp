/*
 * Compares the raw bytes of the live save blocks before a write and after a load, so a field lost
 * or misplaced on the way shows up as a mismatch. The fixture provides what the applied settings
 * act on: a sound system, a sprite batch and named volume variables. Both snapshot helpers look
 * the store up anew through Store(), because the test frees the first store between the write and
 * the load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/save/save_flows.h"
#include "generated/default/tests/save_flow_test.h"

namespace orvane::main_image {
namespace {

// The save round trip: changed blocks of a reset store go through the
// write flow into the save file on a fake device; a fresh store takes them
// back through the load flow.
class SaveRoundTripTest : public SaveFlowTest {
 protected:
  SaveRoundTripTest() {
    StartSoundSystem();
    Poke<uint32_t>(Addr(sym::SpriteBatchPointer), Alloc(16));  // a sprite batch runs
    // One engine variable per volume group.
    for (uint32_t g = 0; g < 3; ++g) {
      const uint32_t list = Alloc(8);
      Poke<uint32_t>(list, String("volume" + std::to_string(g)));
      Poke<uint32_t>(Addr(sym::SoundVariableGroups) + 4 * g, list);
    }
  }

  // The live blocks in save image order.
  std::vector<uint8_t> LiveBlocks() {
    const gp<SaveDataStore> store = Store();
    std::vector<uint8_t> bytes;
    const auto add = [&](uint32_t address, uint32_t size) {
      bytes.insert(bytes.end(), base() + address, base() + address + size);
    };
    add(store->block.address(), sizeof(SaveDataBlock));
    add(store->key_configuration[0].address(), sizeof(KeyConfiguration));
    add(store->key_configuration[1].address(), sizeof(KeyConfiguration));
    // Only the record part of the screen settings is compared here; the values derived from it are
    // checked apart, through DerivedSettings().
    add(store->screen_settings.address(), sizeof(ScreenSettingsRecord));
    add(store->sound_levels.address(), sizeof(SoundLevels));
    add(store->save_options.address(), sizeof(SaveOptions));
    return bytes;
  }
  // The derived values the sprite batch reads.
  std::vector<uint8_t> DerivedSettings() {
    const uint32_t settings = Store()->screen_settings.address();
    return {base() + settings + offsetof(ScreenSettings, offset_x), base() + settings + sizeof(ScreenSettings)};
  }
};

TEST_F(SaveRoundTripTest, TheBlocksComeBackFromTheSaveFile) {
  Call(sym::CreateOrResetSaveDataStore);
  const gp<SaveDataStore> first = Store();
  first->block->start_block[7] = 0x5A;
  first->block->entries[3][100] = 0x33;
  first->block->words[7] = 0x01020304;
  first->key_configuration[1]->codes[2] = 9;
  ScreenSettingsRecord& record = first->screen_settings->record;
  record.mode_index = 2;
  record.mode_value = 45;
  record.layout_index = 3;
  record.layouts[3].turns_a = 9;
  record.layouts[3].offset_x = -120;
  record.style_index = 5;
  record.styles[5].w[4] = 7;  // a tint
  // Gives 20, 50 and 80: distinct levels, so a mix-up between groups would show in the log.
  for (int g = 0; g < 3; ++g) first->sound_levels->levels[g] = 20 + 30 * g;
  // Must run before the snapshots, so that the derived values match the edited record.
  Call(sym::ApplyScreenSettings, first->screen_settings.address(), uint32_t{0});
  const std::vector<uint8_t> saved_blocks = LiveBlocks();
  const std::vector<uint8_t> derived = DerivedSettings();

  const uint32_t write_status = Alloc(4), write = HeapAlloc(sizeof(SaveWriteTask));
  Call(sym::SaveWriteTask_SaveWriteTask, write, write_status, uint8_t{0});
  EXPECT_LE(RunToEnd(write), 400);
  EXPECT_EQ(Peek<int32_t>(write_status), kContentDone);
  ASSERT_EQ(written_.size(), kSaveFileSize);
  EXPECT_EQ(written_[0] << 24 | written_[1] << 16 | written_[2] << 8 | written_[3], int(kSaveFileMark));

  // A fresh store in the place of the first one.
  Call(sym::SaveDataStore_FreeBlocks, first.address());
  // The blocks are freed first, while the store still holds their addresses. The pointer is then
  // cleared so that the next call creates a store instead of resetting the deleted one.
  Call(sym::operator_delete, first.address());
  Poke<uint32_t>(Addr(sym::SaveDataPointer), 0);
  Call(sym::CreateOrResetSaveDataStore);
  // Without this difference the comparison after the load would prove nothing.
  ASSERT_NE(LiveBlocks(), saved_blocks);
  // Drops what was logged so far, leaving just the calls made from the load on.
  log_.clear();

  const uint32_t load_status = Alloc(4), load = HeapAlloc(sizeof(SaveLoadTask));
  Call(sym::SaveLoadTask_SaveLoadTask, load, load_status);
  EXPECT_LE(RunToEnd(load), 400);
  EXPECT_EQ(Peek<int32_t>(load_status), kContentDone);
  EXPECT_EQ(LiveBlocks(), saved_blocks);
  EXPECT_EQ(Call<uint32_t>(sym::SaveDataStore_HasChanges), 0u);
  EXPECT_EQ(DerivedSettings(), derived);
  // Loading also applies the settings: mode_index 2 with value 45 is logged as 3 and 45, and group
  // 1's level 50 as 50 * kLevelScale.
  EXPECT_EQ(log_, (std::vector<Logged>{{"mode", {3, 45}},
                                       {"volume0", {}, 20 * kLevelScale},
                                       {"volume1", {}, 50 * kLevelScale},
                                       {"volume2", {}, 80 * kLevelScale}}));
}

}  // namespace
}  // namespace orvane::main_image
