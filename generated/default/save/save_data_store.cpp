// The save data store and its save file image.
//
//   Blocks   factory values of the record block, option sets, sound
//            volumes and save options; the screen settings object
//   Store    CreateOrResetSaveDataStore, construction, Reset,
//            ResetToDefaults, ApplyAll, FreeBlocks
//   Images   CaptureSaveImage, RestoreImage, RestoreFromSaveBuffer,
//            BuildSaveBuffer, TakeCompareImage, HasChanges

#include "generated/default/save/save_data_store.h"

#include <array>
#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/save/screen_settings_operations.h"
#include "generated/default/sound/front_end_sound.h"

namespace orvane::main_image {
namespace {

// The parts of the save image, in image order. Each live block is copied
// byte for byte.
constexpr uint32_t kRecordBlockSize = sizeof(SaveDataBlock);
// The sizes come from sizeof, so a field added to one of these blocks changes the saved layout and
// moves every part behind it. The size check below then stops the build.
constexpr uint32_t kOptionSetSize = sizeof(KeyConfiguration);
constexpr uint32_t kSoundVolumesSize = sizeof(SoundLevels);
constexpr uint32_t kSaveOptionsSize = sizeof(SaveOptions);
constexpr uint32_t kRecordHeadSize = kStartBlockSize;
constexpr uint32_t kRecordWordsOffset = offsetof(SaveDataBlock, words);
// The six parts plus four bytes must fill the image exactly. A part that grew without
// kSaveImageSize growing too would let the copies run past the end of the image.
static_assert(kRecordBlockSize + 2 * kOptionSetSize + sizeof(ScreenSettingsRecord) + kSoundVolumesSize +
                      kSaveOptionsSize + 4 ==
                  kSaveImageSize,
              "the save image ends with one zero word");

// A guest address and a byte count. An address of 0 marks a block that was not made.
struct ImagePart {
  uint32_t address;
  uint32_t size;
};

// The live blocks in image order; the last image word is no block's.
std::array<ImagePart, 6> LiveBlocks(gp<SaveDataStore> store) {
  // Writing, restoring, comparing and freeing all walk this one list, so its order is the file
  // layout: swapping two rows would load old saves into the wrong blocks. The screen settings row
  // takes the object's own address but only the record's size, so it relies on the record lying at
  // the start of ScreenSettings. The flags and run state behind it are not saved.
  return {{
      {store->block.address(), kRecordBlockSize},
      {store->key_configuration[0].address(), kOptionSetSize},
      {store->key_configuration[1].address(), kOptionSetSize},
      {store->screen_settings.address(), uint32_t(sizeof(ScreenSettingsRecord))},
      {store->sound_levels.address(), kSoundVolumesSize},
      {store->save_options.address(), kSaveOptionsSize},
  }};
}

// Serves both the save image and the compare image, so the two share one layout. `image` must have
// room for kSaveImageSize bytes.
void WriteImage(gp<SaveDataStore> store, uint8_t* image) {
  // The blocks overwrite everything except the last word, which stays zero from here.
  std::memset(image, 0, kSaveImageSize);
  for (const ImagePart& part : LiveBlocks(store)) {
    std::memcpy(image, HostOf(part.address), part.size);
    image += part.size;
  }
}

// ---------------------------------------------------------------------------
// Blocks

void ResetRecordBlock(GuestContext&, gp<SaveDataBlock> block, gp<SaveDataBlock> target, uint32_t parts) {
  // With a target, the factory values go there and the block itself stays untouched. The other
  // reset functions here choose the same way.
  const gp<SaveDataBlock> b = target ? target : block;
  // `parts` is a mask, so one call can reset the head, the entries and the words in any
  // combination.
  if (parts & kRecordHead) {
    std::memset(b->start_block, 0, kRecordHeadSize);
    constexpr uint8_t kFactoryHead[4] = {2, 3, 3, 1};
    // Bytes 4 to 7 become 2, 3, 3, 1. Bytes 5 and 6 are equal, so CopyRecordHeadByte leaves a
    // factory head as it is.
    std::memcpy(b->start_block + 4, kFactoryHead, sizeof(kFactoryHead));
  }
  if (parts & kRecordEntries) std::memset(b->entries, 0, sizeof(b->entries));
  if (parts & kRecordWords) std::memset(b->words, 0, sizeof(b->words));
}

// Byte 5 of the head follows byte 6.
void CopyRecordHeadByte(GuestContext&, gp<SaveDataBlock> block, gp<SaveDataBlock> target) {
  const gp<SaveDataBlock> b = target ? target : block;
  b->start_block[5] = b->start_block[6];
}

void ResetOptionSet(GuestContext&, gp<KeyConfiguration> set, gp<KeyConfiguration> target) {
  const gp<KeyConfiguration> s = target ? target : set;
  constexpr int32_t kFactory[4] = {1, 2, 8, 3};
  for (int i = 0; i < 4; ++i) s->codes[i] = uint32_t(kFactory[i]);
}

void ResetSoundVolumes(GuestContext&, gp<SoundLevels> volumes, gp<SoundLevels> target) {
  const gp<SoundLevels> v = target ? target : volumes;
  for (auto& level : v->levels) level = 100;
}

void ResetSaveOptions(GuestContext&, gp<SaveOptions> options, gp<SaveOptions> target) {
  const gp<SaveOptions> o = target ? target : options;
  o->words[0] = 1;
  o->words[1] = 1;
}

void ConstructScreenSettings(GuestContext& c, gp<ScreenSettings> settings) {
  // The record is saved and compared byte for byte, so bytes that the defaults might not set,
  // padding included, need a known value first.
  std::memset(&settings->record, 0, sizeof(ScreenSettingsRecord));
  FillScreenSettingsDefaults(c, settings, gp<ScreenSettingsRecord>());
  settings->flag_a = 1;
  settings->flag_b = 1;
  ResetScreenRunState(c, settings);
  ApplyScreenSettings(c, settings, gp<ScreenSettingsRecord>());
}

// ---------------------------------------------------------------------------
// Store

gp<SaveDataStore> TheStore(GuestContext& c) { return TheSaveData(c); }

// Writes the live blocks only. The save image and the compare image keep their contents, and
// ResetSaveDataStore follows this with ApplyAll.
void ResetToDefaults(GuestContext& c, gp<SaveDataStore> store) {
  ResetRecordBlock(c, store->block, gp<SaveDataBlock>(), kRecordHead | kRecordEntries | kRecordWords);
  ResetOptionSet(c, store->key_configuration[0], gp<KeyConfiguration>());
  ResetOptionSet(c, store->key_configuration[1], gp<KeyConfiguration>());
  ResetScreenSettingsSlot(c, store->screen_settings, gp<ScreenSettingsRecord>(), kResetActiveSlots);
  ResetSoundVolumes(c, store->sound_levels, gp<SoundLevels>());
  ResetSaveOptions(c, store->save_options, gp<SaveOptions>());
}

// Runs after the live blocks were replaced as a whole, by a reset or a restore. The option sets
// and the save options have no step here.
void ApplyAll(GuestContext& c, gp<SaveDataStore> store) {
  CopyRecordHeadByte(c, store->block, gp<SaveDataBlock>());
  ApplyScreenSettings(c, store->screen_settings, gp<ScreenSettingsRecord>());
  ApplySoundVolumes(c, store->sound_levels, gp<SoundLevels>());
}

void CaptureSaveImage(GuestContext&, gp<SaveDataStore> store) { WriteImage(store, store->save_image); }

void RestoreImage(GuestContext& c, gp<SaveDataStore> store, gp<uint8_t> source) {
  // Without a source, the image already in the store is restored, which is the one from the last
  // capture or restore.
  if (source) std::memcpy(store->save_image, source.get(), kSaveImageSize);
  const uint8_t* image = store->save_image;
  for (const ImagePart& part : LiveBlocks(store)) {
    std::memcpy(HostOf(part.address), image, part.size);
    image += part.size;
  }
  // Must come after the copies, since it works on the new values. It can also change them: a
  // restored head with byte 5 = 2 and byte 6 = 1 ends with 1 in both, while the save image still
  // holds the 2.
  ApplyAll(c, store);
}

}  // namespace

// Fills the blocks but does not publish the store; CreateOrResetSaveDataStore does that once every
// block is there. The sound volumes are set here without being applied, unlike in
// ResetSaveDataStore.
gp<SaveDataStore> ConstructSaveDataStore(GuestContext& c, gp<SaveDataStore> store) {
  std::memset(store->save_image, 0, kSaveImageSize);
  std::memset(store->compare_image, 0, kSaveImageSize);
  store->compare_device = 0;

  if (const gp<SaveDataBlock> block = GuestNew<SaveDataBlock>(c, kRecordBlockSize)) {
    ResetRecordBlock(c, block, gp<SaveDataBlock>(), kRecordHead | kRecordEntries | kRecordWords);
    store->block = block;
  }
  for (auto& set : store->key_configuration) {
    if (const gp<KeyConfiguration> made = GuestNew<KeyConfiguration>(c, kOptionSetSize)) {
      ResetOptionSet(c, made, gp<KeyConfiguration>());
      set = made;
    }
  }
  if (const gp<ScreenSettings> settings = GuestNew<ScreenSettings>(c, sizeof(ScreenSettings))) {
    ConstructScreenSettings(c, settings);
    store->screen_settings = settings;
  }
  if (const gp<SoundLevels> volumes = GuestNew<SoundLevels>(c, kSoundVolumesSize)) {
    ResetSoundVolumes(c, volumes, gp<SoundLevels>());
    store->sound_levels = volumes;
  }
  if (const gp<SaveOptions> options = GuestNew<SaveOptions>(c, kSaveOptionsSize)) {
    ResetSaveOptions(c, options, gp<SaveOptions>());
    store->save_options = options;
  }
  store->without_profile = 0;
  store->content_present = 0;
  return store;
}

void ResetSaveDataStore(GuestContext& c) {
  const gp<SaveDataStore> store = TheStore(c);
  // A store that could not be made (the pointer stays 0) has nothing to
  // reset.
  if (!store) return;
  // A zero image differs from the factory head, so HasSaveDataChanges gives 1 after a reset until
  // TakeCompareImage runs.
  std::memset(store->compare_image, 0, kSaveImageSize);
  store->compare_device = 0;
  ResetToDefaults(c, store);
  ApplyAll(c, store);
  store->without_profile = 0;
  store->content_present = 0;
}

// Frees the blocks but neither the store nor its pointers to them, so the blocks must not be used
// through it afterwards.
void FreeSaveDataBlocks(GuestContext& c, gp<SaveDataStore> store) {
  for (const ImagePart& part : LiveBlocks(store)) {
    if (part.address) GuestDelete(c, part.address);
  }
}

// Every operation on the store reaches its blocks without a check, so a
// store that could not make all of them is given up as a whole: the
// pointer stays 0, as for a store that could not be allocated.
gp<SaveDataStore> CreateOrResetSaveDataStore(GuestContext& c) {
  const gp<be<uint32_t>> pointer = c.Data<be<uint32_t>>(sym::SaveDataPointer);
  // A second call keeps the store and its blocks at their addresses and only resets the values.
  if (pointer->get() != 0) {
    ResetSaveDataStore(c);
    return TheStore(c);
  }
  const gp<SaveDataStore> store = GuestNew<SaveDataStore>(c, sizeof(SaveDataStore));
  if (!store) return store;
  ConstructSaveDataStore(c, store);
  for (const ImagePart& part : LiveBlocks(store)) {
    if (part.address == 0) {
      // The blocks go first, because their addresses are read from the store.
      FreeSaveDataBlocks(c, store);
      GuestDelete(c, store.address());
      return gp<SaveDataStore>();
    }
  }
  *pointer = store.address();
  return store;
}

void RestoreFromSaveBuffer(GuestContext& c, gp<SaveDataStore> store, gp<uint8_t> buffer) {
  RestoreImage(c, store, gp<uint8_t>(buffer.address() + kSaveImageOffset));
}

// Sets the state that HasSaveDataChanges measures against. The save image is not touched.
void TakeCompareImage(GuestContext& c, gp<SaveDataStore> store) {
  WriteImage(store, store->compare_image);
  store->compare_device = CurrentStorageDevice(c);
}

// Block by block in image order, the last image word left out, then the
// storage device.
uint32_t HasSaveDataChanges(GuestContext& c) {
  const gp<SaveDataStore> store = TheStore(c);
  // Without a store nothing counts as changed.
  if (!store) return 0;
  const uint8_t* image = store->compare_image;
  for (const ImagePart& part : LiveBlocks(store)) {
    if (std::memcmp(HostOf(part.address), image, part.size) != 0) return 1;
    image += part.size;
  }
  // Equal data on another storage device still counts as a change.
  return CurrentStorageDevice(c) != store->compare_device ? 1 : 0;
}

void BuildSaveBuffer(GuestContext& c, gp<SaveDataStore> store, gp<uint8_t> buffer) {
  // Needs room for kSaveFileSize bytes. Clearing first leaves zeros wherever neither the mark nor
  // the image is written.
  std::memset(buffer.get(), 0, kSaveFileSize);
  *buffer.at<be<uint32_t>>() = kSaveFileMark;
  // Refreshes the store's own save image as well, so a later RestoreImage without a source returns
  // to the state saved here.
  CaptureSaveImage(c, store);
  std::memcpy(buffer.get() + kSaveImageOffset, store->save_image, kSaveImageSize);
}

XRT_GUEST_ROUTINE(sym::CreateOrResetSaveDataStore, CreateOrResetSaveDataStore);
XRT_GUEST_ROUTINE(sym::SaveDataStore_SaveDataStore, ConstructSaveDataStore);
XRT_GUEST_ROUTINE(sym::ScreenSettings_ScreenSettings, ConstructScreenSettings);
XRT_GUEST_ROUTINE(sym::SaveDataStore_Reset, ResetSaveDataStore);
XRT_GUEST_ROUTINE(sym::SaveDataStore_ResetToDefaults, ResetToDefaults);
XRT_GUEST_ROUTINE(sym::SaveDataStore_ApplyAll, ApplyAll);
XRT_GUEST_ROUTINE(sym::SaveDataStore_RestoreImage, RestoreImage);
XRT_GUEST_ROUTINE(sym::SaveDataStore_RestoreFromSaveBuffer, RestoreFromSaveBuffer);
XRT_GUEST_ROUTINE(sym::SaveDataStore_CaptureSaveImage, CaptureSaveImage);
XRT_GUEST_ROUTINE(sym::SaveDataStore_TakeCompareImage, TakeCompareImage);
XRT_GUEST_ROUTINE(sym::SaveDataStore_HasChanges, HasSaveDataChanges);
XRT_GUEST_ROUTINE(sym::SaveDataStore_BuildSaveBuffer, BuildSaveBuffer);
XRT_GUEST_ROUTINE(sym::SaveDataStore_FreeBlocks, FreeSaveDataBlocks);
XRT_GUEST_ROUTINE(sym::GameRecordBlock_Reset, ResetRecordBlock);
XRT_GUEST_ROUTINE(sym::GameRecordBlock_CopyHeadByte, CopyRecordHeadByte);
XRT_GUEST_ROUTINE(sym::GameOptionSet_Reset, ResetOptionSet);
XRT_GUEST_ROUTINE(sym::SoundVolumes_Reset, ResetSoundVolumes);
XRT_GUEST_ROUTINE(sym::SaveOptions_Reset, ResetSaveOptions);

}  // namespace orvane::main_image
