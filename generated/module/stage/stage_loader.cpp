// The stage-table loader: a stage table is queued as a load request, and
// once a frame the oldest request is taken through its files one at a time
// (read, decoded when compressed, built into a texture, recorded in the
// table's group, its completion routine called). Also the release of a
// table's textures, the queries on a request and the loader's reset and
// abort.
//
// A queued read completes on the archive loader thread, which writes only
// the request's state word while the request waits for it; that word is
// read and written atomically. Everything else runs on the worker thread.
//
// An entry whose file can't be had (no memory for it or its image, an image
// too large to size, a read that failed or was never queued) is ended
// without a texture: it counts as done, so the request goes on and the
// group's release passes over it.

#include "generated/module/stage/stage_loader.h"

#include <algorithm>
#include <cstring>

#include "generated/module/archive/archive_records.h"
#include "generated/module/archive/file_decoders.h"
#include "xrt/base/logging.h"
#include "xrt/kit/atomic_word.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFileSlack = 256;
constexpr uint32_t kBlockAlignment = 256;
constexpr uint64_t kImageUnit = 0x20000;  // bytes of an image of scale 1
constexpr uint64_t kImageSlack = 0x80;
constexpr uint32_t kPairs = 8;
constexpr uint32_t kDefaultPair[2] = {16, 7};
constexpr uint32_t kFirstReleasedTable = 2;  // tables 0 and 1 stay

gp<LoadRequest> RequestAt(const GuestContext& c, uint32_t slot) {
  return gp<LoadRequest>(c.Address(sym::StageTableRunSlots) +
                         (slot % kLoadRequests) * sizeof(LoadRequest));
}

StageTableGroup& Group(const GuestContext& c, uint32_t n) {
  return c.Data<StageTableGroup>(sym::StageTableGroups)[n];
}

gp<StageFileEntry> EntryOf(gp<LoadRequest> r) {
  return gp<StageFileEntry>(r->entries.get() + r->position.get() * sizeof(StageFileEntry));
}

gp<be<uint32_t>> StateWord(gp<LoadRequest> r) {
  return gp<be<uint32_t>>(r.address() + offsetof(LoadRequest, state));
}
uint32_t State(gp<LoadRequest> r) { return LoadWord(StateWord(r)); }
void SetState(gp<LoadRequest> r, uint32_t state) { StoreWord(StateWord(r), state); }

// The file's numbers from the file table: its compression kind, its scale
// (1 for 0 or an id beyond the table) and its size.
uint32_t FileKind(GuestContext& c, int32_t file) {
  return c.Call<uint32_t>(sym::EntryByte2, static_cast<uint32_t>(file));
}
uint32_t FileScale(GuestContext& c, int32_t file) {
  return c.Call<uint32_t>(sym::EntryByte3OrOne, static_cast<uint32_t>(file));
}
uint32_t FileSize(GuestContext& c, int32_t file) {
  return c.Call<uint32_t>(sym::EntrySizeOrDefault, static_cast<uint32_t>(file));
}

void LoadEntryWords(gp<LoadRequest> r) {
  const StageFileEntry& e = *EntryOf(r);
  r->file = e.file.get();
  r->kind = e.kind.get();
  r->word_a = e.word_a.get();
  r->word_b = e.word_b.get();
}

void FreeBlocks(GuestContext& c, gp<LoadRequest> r) {
  if (const uint32_t block = r->file_block) c.Call(sym::FreePhysicalBlock, block);
  r->file_block = 0;
  if (const uint32_t block = r->image_block) c.Call(sym::FreePhysicalBlock, block);
  r->image_block = 0;
}

// Moves the request to its next entry; false when the table has ended (a
// negative file id, or the last entry a group can record) and the request
// is done.
bool NextEntry(GuestContext& c, gp<LoadRequest> r) {
  r->entry_index = r->entry_index.get() + 1;
  FreeBlocks(c, r);
  r->position = r->position.get() + 1;
  LoadEntryWords(r);
  if (r->file.get() < 0 || r->entry_index.get() >= kStageGroupEntries) {
    r->in_use = 0;
    be<uint32_t>& read = Word(c, sym::LoadRequestRead);
    read = (read.get() + 1) % kLoadRequests;
    SetState(r, kLoadStartEntry);
    return false;
  }
  SetState(r, kLoadStartEntry);
  return true;
}

// The entry is done: the completion routine runs once, for an entry built
// now.
bool FinishEntry(GuestContext& c, gp<LoadRequest> r, StageGroupEntry& e) {
  if (!e.built.get()) {
    if (const uint32_t completion = EntryOf(r)->completion) c.Call(completion, r->table.get());
    e.built = 1;
  }
  return NextEntry(c, r);
}

bool EndEntryWithoutTexture(GuestContext& c, gp<LoadRequest> r, StageGroupEntry& e,
                            StageTableGroup& g) {
  if (!e.built.get()) {
    e.built = 1;
    e.texture = 0;
    g.count = g.count.get() + 1;
  }
  return NextEntry(c, r);
}

bool DataFileOpen(const GuestContext& c) {
  return Word(c, sym::ArchiveFile).get() != kNoArchiveFile;
}

// The image of scale s takes s * s * 128 KB (and 128 bytes); a scale whose
// image can't be sized in 32 bits is refused (0).
uint32_t ImageBytes(uint32_t scale) {
  const uint64_t bytes = uint64_t{scale} * scale * kImageUnit + kImageSlack;
  return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

// The decoder of the file's kind expands the file block into a new image
// block; false when there is no memory for the image.
bool DecodeFile(GuestContext& c, gp<LoadRequest> r) {
  const uint32_t bytes = ImageBytes(FileScale(c, r->file));
  const uint32_t image = bytes ? c.Call<uint32_t>(sym::AllocPhysicalBlock, bytes, kBlockAlignment) : 0;
  r->image_block = image;
  if (!image) return false;
  const uint32_t input = r->file_block;
  const uint32_t length = FileSize(c, r->file);
  switch (FileKind(c, r->file)) {
    case kFileLzRing: DecodeLzRing(c, image, input, length, bytes); break;
    case kFileLzFlags: DecodeLzFlags(c, image, input, length, bytes); break;
    case kFileZzWindow: DecodeZzWindow(c, image, input, length, bytes); break;
    case kFileZzHistory: DecodeZzHistory(c, image, input, length, bytes); break;
    default: break;
  }
  return true;
}

// Builds the entry's texture: a placed one by words A and B, or one of the
// per-file slots. The queued mode's builders mark the request built.
void BuildEntry(GuestContext& c, gp<LoadRequest> r, StageGroupEntry& e,
                StageTableGroup& g) {
  SetState(r, kLoadBuilding);
  if (e.built.get()) return;
  const uint32_t image = FileKind(c, r->file) != kFileStored ? r->image_block.get() : r->file_block.get();
  const uint32_t scale = FileScale(c, r->file);
  const uint32_t file = static_cast<uint32_t>(r->file.get());
  if (r->queued.get()) {
    if (r->kind.get() != 0) {
      c.Call(sym::LoadSpriteAtForRecord, image, scale, r->word_a.get(), r->word_b.get(), r);
      e.texture = 0;
    } else {
      e.texture = c.Call<uint32_t>(sym::LoadSpriteForRecord, image, scale, file, r);
    }
  } else if (r->kind.get() != 0) {
    c.Call(sym::LoadSpriteAt, image, scale, r->word_a.get(), r->word_b.get());
    e.texture = 0;
  } else {
    e.texture = c.Call<uint32_t>(sym::LoadSprite, image, scale, file);
  }
  g.count = g.count.get() + 1;
}

void OnFileRead(GuestContext& c, gp<LoadRequest> r);

// Starts the entry: its file block, then its read. True when the request
// can go on in this pass.
bool StartEntry(GuestContext& c, gp<LoadRequest> r, StageGroupEntry& e,
                StageTableGroup& g) {
  if (e.built.get()) {
    SetState(r, kLoadBuild);
    return false;
  }
  const int32_t file = r->file;
  const uint64_t bytes = uint64_t{FileSize(c, file)} + kFileSlack;
  Word(c, sym::LoadDiagnosticFile) = static_cast<uint32_t>(file);
  Word(c, sym::LoadDiagnosticSize) = static_cast<uint32_t>(bytes);
  const uint32_t block =
      bytes > UINT32_MAX ? 0
                         : c.Call<uint32_t>(sym::AllocPhysicalBlock, static_cast<uint32_t>(bytes),
                                            kBlockAlignment);
  r->file_block = block;
  SetState(r, kLoadAwaitRead);
  if (!block) return EndEntryWithoutTexture(c, r, e, g);

  if (r->queued.get()) {
    // A read the archive thread doesn't take would never complete.
    const bool queued =
        DataFileOpen(c) && c.Call<uint32_t>(sym::QueueArchiveRequest, file, block,
                                            c.Address(sym::OnFileRead), r) != 0;
    return queued ? false : EndEntryWithoutTexture(c, r, e, g);
  }
  const bool read = DataFileOpen(c) &&
                    c.Call<uint32_t>(sym::ReadArchiveEntry, static_cast<uint32_t>(file), block) != 0;
  // A read that didn't happen leaves the block unread: rather than decode
  // or build a texture from it, the entry ends without one.
  if (!read) return EndEntryWithoutTexture(c, r, e, g);
  OnFileRead(c, r);
  if (FileKind(c, file) != kFileStored) SetState(r, kLoadDecode);
  return true;
}

// --------------------------------------------------------------------------

void ProcessLoadRequests(GuestContext& c) {
  // The loader stops when the read and write indices are equal or the slot
  // at the read index is not in use. The indices are also equal when all
  // sixteen slots are in use, and stopping there would leave the full ring
  // unworked for good (no request finishes, and no new one is taken). So an
  // in-use slot at the read index is worked on even where the indices meet:
  // with equal indices that slot is free exactly when the ring is empty,
  // since a request frees its slot as it moves the read index on.
  const gp<LoadRequest> r = RequestAt(c, Word(c, sym::LoadRequestRead));
  if (!r->in_use.get()) return;
  for (;;) {
    StageTableGroup& g = Group(c, r->table);
    StageGroupEntry& e = g.entries[r->entry_index.get()];
    bool go_on = false;
    switch (State(r)) {
      case kLoadStartEntry:
        go_on = StartEntry(c, r, e, g);
        break;
      case kLoadDecode:
        if (!DecodeFile(c, r)) {
          go_on = EndEntryWithoutTexture(c, r, e, g);
          break;
        }
        [[fallthrough]];
      case kLoadBuild:
        BuildEntry(c, r, e, g);
        [[fallthrough]];
      case kLoadFinishEntry:
        go_on = FinishEntry(c, r, e);
        break;
      default:  // waiting for the read, or building
        break;
    }
    if (!go_on) return;
  }
}

void OnFileRead(GuestContext& c, gp<LoadRequest> r) {
  const int32_t file = r->file;
  const bool compressed = file >= 0 && static_cast<uint32_t>(file) < EntryCount(c) &&
                          FileKind(c, file) != kFileStored;
  SetState(r, compressed ? kLoadDecode : kLoadBuild);
}

void MarkRequestBuilt(GuestContext& c, gp<LoadRequest> r) {
  (void)c;
  SetState(r, kLoadFinishEntry);
}

void SelectLoadPair(GuestContext& c, uint32_t n) {
  const uint32_t pair = std::min(n, kPairs - 1);
  Word(c, sym::CurrentStagePair, 0) = Word(c, sym::StagePairTable, 2 * pair).get();
  Word(c, sym::CurrentStagePair, 1) = Word(c, sym::StagePairTable, 2 * pair + 1).get();
}

}  // namespace

void ReleaseStageTables(GuestContext& c) {
  for (uint32_t n = kFirstReleasedTable; n < kStageTables; ++n) ReleaseStageTable(c, n);
}

void ResetLoader(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::StageTableRunSlots)), 0, kLoadRequests * sizeof(LoadRequest));
  std::memset(HostOf(c.Address(sym::StageTableGroups)), 0, kStageTables * sizeof(StageTableGroup));
  Word(c, sym::CurrentStagePair, 0) = kDefaultPair[0];
  Word(c, sym::CurrentStagePair, 1) = kDefaultPair[1];
  Word(c, sym::LoadRequestRead) = 0;
  Word(c, sym::LoadRequestWrite) = 0;
  Word(c, sym::LoadRequestSerial) = 0;
  ReleaseStageTables(c);
}

void AbortLoadRequests(GuestContext& c) {
  c.Call(sym::RequestArchiveReset);
  for (uint32_t slot = 0; slot < kLoadRequests; ++slot) {
    const gp<LoadRequest> r = RequestAt(c, slot);
    FreeBlocks(c, r);
    r->in_use = 0;
  }
  std::memset(HostOf(c.Address(sym::StageTableRunSlots)), 0, kLoadRequests * sizeof(LoadRequest));
  Word(c, sym::LoadRequestSerial) = 0;
  Word(c, sym::LoadRequestRead) = 0;
  Word(c, sym::LoadRequestWrite) = 0;
}

void ReleaseAllStageTables(GuestContext& c) {
  AbortLoadRequests(c);
  ReleaseStageTables(c);
}

gp<const StageFileEntry> StageTableEntries(const GuestContext& c, uint32_t n) {
  if (n >= kStageTables) return gp<const StageFileEntry>(0);
  return gp<const StageFileEntry>(Word(c, sym::StageTableDirectory, n).get());
}

// Only a table the directory describes is queued, and only one with an
// entry before its end: a request starts on its first entry, which for an
// empty table is the end entry, taken for a file, and the request would
// read on past the table.
uint32_t LoadStageTable(GuestContext& c, uint32_t n, uint32_t mode) {
  const uint32_t w = Word(c, sym::LoadRequestWrite).get() % kLoadRequests;
  const gp<LoadRequest> r = RequestAt(c, w);
  const gp<const StageFileEntry> entries = StageTableEntries(c, n);
  if (r->in_use.get() || !entries) return 0;
  if (entries->file.get() < 0) {
    XRT_LOG_WARN(GameLog(), "Stage table {} has no entries; nothing of it is loaded", n);
    return 0;
  }
  be<uint32_t>& counter = Word(c, sym::LoadRequestSerial);
  const uint32_t serial = counter.get() + 1 == 0 ? 1 : counter.get() + 1;
  counter = serial;
  r->table = n;
  r->queued = mode;
  r->serial = serial;
  r->in_use = 1;
  SetState(r, kLoadStartEntry);
  r->position = 0;
  r->entry_index = 0;
  r->entries = entries.address();
  LoadEntryWords(r);
  Word(c, sym::LoadRequestWrite) = (w + 1) % kLoadRequests;
  return serial;
}

// Every slot is looked at, in use or not: a finished request reports its
// last count until its slot is reused.
uint32_t GetLoadProgress(GuestContext& c, uint32_t serial) {
  for (uint32_t slot = 0; slot < kLoadRequests; ++slot) {
    const gp<LoadRequest> r = RequestAt(c, slot);
    if (r->serial.get() == serial) return r->entry_index;
  }
  return 0;
}

uint32_t IsLoadPending(GuestContext& c, uint32_t serial) {
  for (uint32_t slot = 0; slot < kLoadRequests; ++slot) {
    const gp<LoadRequest> r = RequestAt(c, slot);
    if (r->in_use.get() && r->serial.get() == serial) return 1;
  }
  return 0;
}

// Only a group of the directory is released.
void ReleaseStageTable(GuestContext& c, uint32_t n) {
  if (n >= kStageTables) return;
  StageTableGroup& g = Group(c, n);
  const uint32_t count = std::min(g.count.get(), kStageGroupEntries);
  for (uint32_t i = 0; i < count; ++i) {
    StageGroupEntry& e = g.entries[i];
    if (const uint32_t texture = e.texture) c.Call(sym::ReleaseSprite, texture);
    e.texture = 0;
    e.built = 0;
  }
  g.count = 0;
}

XRT_GUEST_ROUTINE(sym::LoadStageTable, LoadStageTable);
XRT_GUEST_ROUTINE(sym::ProcessLoadRequests, ProcessLoadRequests);
XRT_GUEST_ROUTINE(sym::OnFileRead, OnFileRead);
XRT_GUEST_ROUTINE(sym::MarkRequestBuilt, MarkRequestBuilt);
XRT_GUEST_ROUTINE(sym::GetLoadProgress, GetLoadProgress);
XRT_GUEST_ROUTINE(sym::IsLoadPending, IsLoadPending);
XRT_GUEST_ROUTINE(sym::ReleaseStageTable, ReleaseStageTable);
XRT_GUEST_ROUTINE(sym::SelectLoadPair, SelectLoadPair);
XRT_GUEST_ROUTINE(sym::ResetLoader, ResetLoader);
XRT_GUEST_ROUTINE(sym::AbortLoadRequests, AbortLoadRequests);
XRT_GUEST_ROUTINE(sym::ReleaseAllStageTables, ReleaseAllStageTables);

}  // namespace orvane::module
