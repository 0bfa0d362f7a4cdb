#pragma once
// The save container: every saved entry of the player in one file. The
// file starts with a table of 99 (offset, length) pairs; the entries'
// bytes follow in index order. An entry is a save record stored without
// the last four bytes of its used body.

#include <cstdint>

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr int32_t kSaveEntries = 99;
inline constexpr uint32_t kEntryTableSize = 8 * kSaveEntries;  // 792
inline constexpr uint32_t kSaveFormatVersion = 0x09100800;

// Results of the container operations.
inline constexpr uint32_t kContainerDone = 0;
inline constexpr uint32_t kContainerBadIndex = 1;
inline constexpr uint32_t kContainerNoSource = 2;  // no source or destination, or nothing to store
inline constexpr uint32_t kContainerEmptyEntry = 3;
inline constexpr uint32_t kContainerUnusable = 4;  // no data block, a rejected entry, too short
inline constexpr uint32_t kContainerNoMemory = 5;

// An entry's length: 0 empty, -1 rejected when the file was loaded.
inline constexpr int32_t kRejectedEntry = -1;

struct SaveEntrySpan {
  be<uint32_t> offset;  // from the start of the file
  be<int32_t> length;
};
XRT_CHECK_SIZE(SaveEntrySpan, 8);

struct SaveContainer {
  be<uint32_t> data;  // new[] block, owned; starts with the entry table
  be<uint32_t> data_size;
};
XRT_CHECK_SIZE(SaveContainer, 8);

// What the slot lists show of an entry.
struct SaveSummary {
  be<uint32_t> body_length;  // 104 plus the compressed payload; kExpandedBodyLength once expanded
  be<uint32_t> body_version;
  be<uint32_t> tag;  // the game's own check word
  uint8_t gamer_name[16];
  uint8_t unused_28[4];
  be<uint64_t> xuid;
  uint8_t saved_at[16];  // the local time (eight 16-bit words)
  uint8_t game_words[48];
};
XRT_CHECK_OFFSET(SaveSummary, gamer_name, 12);
XRT_CHECK_OFFSET(SaveSummary, xuid, 32);
XRT_CHECK_OFFSET(SaveSummary, saved_at, 40);
XRT_CHECK_OFFSET(SaveSummary, game_words, 56);
XRT_CHECK_SIZE(SaveSummary, 104);

// The payload expands to the rest of the body.
inline constexpr uint32_t kUnpackedPayloadSize = 864336;
struct SaveBody {
  SaveSummary summary;
  uint8_t payload[kUnpackedPayloadSize];
};
XRT_CHECK_SIZE(SaveBody, 864440);
inline constexpr uint32_t kExpandedBodyLength = sizeof(SaveBody);

struct SaveRecord {
  be<uint32_t> record_version;
  be<uint32_t> reserved;
  SaveBody body;
};
XRT_CHECK_OFFSET(SaveRecord, body, 8);
XRT_CHECK_SIZE(SaveRecord, 864448);
inline constexpr uint32_t kSaveRecordSize = sizeof(SaveRecord);

// The bytes an entry takes for a body of `body_length`: the header and the
// body without its last four used bytes.
inline constexpr uint32_t kEntryOverBody = 4;

gp<SaveContainer> TheSaveContainer(GuestContext& c);

gp<SaveContainer> ConstructSaveContainer(GuestContext& c, gp<SaveContainer> container);
void DestroySaveContainer(GuestContext& c, gp<SaveContainer> container);
uint32_t LoadSaveContainer(GuestContext& c, gp<uint8_t> image, int32_t image_size);
int32_t GetSaveEntrySize(GuestContext& c, int32_t index);
uint32_t CopySaveEntry(GuestContext& c, int32_t index, gp<uint8_t> dst, int32_t n);
uint32_t StoreSaveEntry(GuestContext& c, int32_t index, gp<uint8_t> src, int32_t n);
uint32_t DeleteSaveEntry(GuestContext& c, int32_t index);
gp<SaveBody> InitSaveBody(GuestContext& c, gp<SaveBody> body);
void FillSaveRecord(GuestContext& c, gp<SaveRecord> record, gp<SaveBody> body);
void CopySaveSummary(GuestContext& c, gp<SaveRecord> record, gp<uint8_t> dst);
void CopySaveBody(GuestContext& c, gp<SaveRecord> record, gp<uint8_t> dst);

}  // namespace orvane::main_image
