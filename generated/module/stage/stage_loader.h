#pragma once
// The stage-table loader: the numbered stage tables that name the data
// files a part of the game needs, the 16-slot ring of load requests and the
// groups that keep the textures built from each table.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kStageTables = 35;
inline constexpr uint32_t kLoadRequests = 16;
inline constexpr uint32_t kStageGroupEntries = 600;

// One file of a stage table; a negative file id ends the table.
struct StageFileEntry {
  be<int16_t> kind;        // 0: a texture of the per-file slots; else placed by words A and B
  be<int16_t> file;        // index of the file table
  be<uint32_t> completion; // routine called with the table's number once built; 0 none
  be<uint16_t> word_a;
  be<uint16_t> word_b;
};
XRT_CHECK_OFFSET(StageFileEntry, file, 2);
XRT_CHECK_OFFSET(StageFileEntry, completion, 4);
XRT_CHECK_OFFSET(StageFileEntry, word_b, 10);
XRT_CHECK_SIZE(StageFileEntry, 12);

// What a load request is doing with its current entry.
enum LoadState : uint32_t {
  kLoadStartEntry = 0,
  kLoadDecode = 1,
  kLoadBuild = 2,
  kLoadFinishEntry = 3,
  kLoadAwaitRead = 4,
  kLoadBuilding = 5,
};

struct LoadRequest {
  be<uint32_t> in_use;
  be<uint32_t> serial;       // the handle LoadStageTable returned
  be<uint32_t> state;        // LoadState; a queued read's completion writes it from its thread
  be<uint32_t> queued;       // non-zero: reads go through the archive loader thread
  be<uint32_t> table;
  be<uint32_t> position;     // the current entry of the stage table
  be<int32_t> file;
  be<int32_t> kind;
  be<uint32_t> entry_index;  // entries finished so far
  be<uint32_t> word_a;
  be<uint32_t> word_b;
  be<uint32_t> entries;      // the stage table's first entry
  be<uint32_t> file_block;   // the file as read
  be<uint32_t> image_block;  // the decoded image
};
XRT_CHECK_OFFSET(LoadRequest, state, 8);
XRT_CHECK_OFFSET(LoadRequest, file, 24);
XRT_CHECK_OFFSET(LoadRequest, entry_index, 32);
XRT_CHECK_OFFSET(LoadRequest, entries, 44);
XRT_CHECK_OFFSET(LoadRequest, image_block, 52);
XRT_CHECK_SIZE(LoadRequest, 56);

struct StageGroupEntry {
  be<uint32_t> built;
  be<uint32_t> texture;  // the sprite cache entry of a per-file texture, or 0
  be<uint32_t> unused;
};
XRT_CHECK_SIZE(StageGroupEntry, 12);

// The textures of one stage table: entry i belongs to the table's entry i.
struct StageTableGroup {
  StageGroupEntry entries[kStageGroupEntries];
  be<uint32_t> count;
};
XRT_CHECK_OFFSET(StageTableGroup, count, 7200);
XRT_CHECK_SIZE(StageTableGroup, 7204);

// The file entries of stage table n, as the image's directory gives them;
// null for a table beyond the directory and for one whose directory word is
// 0 (the image holds no description for it), which no routine walks.
gp<const StageFileEntry> StageTableEntries(const GuestContext& c, uint32_t n);
uint32_t LoadStageTable(GuestContext& c, uint32_t n, uint32_t mode);
uint32_t GetLoadProgress(GuestContext& c, uint32_t serial);
uint32_t IsLoadPending(GuestContext& c, uint32_t serial);
void ReleaseStageTable(GuestContext& c, uint32_t n);
// Releases every table from 2 on; tables 0 and 1 stay.
void ReleaseStageTables(GuestContext& c);
void ResetLoader(GuestContext& c);
void AbortLoadRequests(GuestContext& c);
void ReleaseAllStageTables(GuestContext& c);

}  // namespace orvane::module
