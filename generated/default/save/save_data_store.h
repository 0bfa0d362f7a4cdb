#pragma once
// The save data store: the live blocks of everything the game saves, the
// save image the save file carries and the comparison image that tells
// whether anything changed since the last save or load.

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

using SaveDataStore = SaveDataObject;

// The save file: the format mark, a zero word, the save image, zero fill.
inline constexpr uint32_t kSaveFileSize = 8192;
inline constexpr uint32_t kSaveFileMark = 0x09101001;
inline constexpr uint32_t kSaveImageOffset = 8;

// The record block's parts that its factory reset selects.
inline constexpr uint32_t kRecordHead = 0x1;
inline constexpr uint32_t kRecordEntries = 0x2;
inline constexpr uint32_t kRecordWords = 0x4;

gp<SaveDataStore> CreateOrResetSaveDataStore(GuestContext& c);
void TakeCompareImage(GuestContext& c, gp<SaveDataStore> store);
uint32_t HasSaveDataChanges(GuestContext& c);
void BuildSaveBuffer(GuestContext& c, gp<SaveDataStore> store, gp<uint8_t> buffer);
void RestoreFromSaveBuffer(GuestContext& c, gp<SaveDataStore> store, gp<uint8_t> buffer);
void FreeSaveDataBlocks(GuestContext& c, gp<SaveDataStore> store);

}  // namespace orvane::main_image
