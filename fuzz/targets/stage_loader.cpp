// A gameplay module's stage tables loaded as a phase of the game loads
// them: the phase dispatched, its requests processed frame by frame (each
// queued read completed on the next frame, as the archive loader thread
// completes it), the phase watched until it has loaded, then released, and
// every table and request given up as the game ends. The input is
//
//   the phase (a byte), the file table's count (a byte, at most 32) and its
//   files (compression kind, scale, and a big-endian 16-bit size each), then
//   stage-table entries of 12 bytes (kind, file id, completion, words A
//   and B) split into tables at each negative file id.
//
// A stage table has no length of its own: it ends at a negative file id.
// So each table the target hands the loader is bounded by its data, an end
// entry after its last, in memory guarded behind it; an entry's completion
// routine (an address of the game's code) is the target's own. Promise: the
// loader reads each table only inside it and reads no file for its end
// entry; every physical block it takes is given back once, with nothing
// written past its end; every texture it builds is released once; the
// phase ends loaded within its frames.

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/guard_region.h"
#include "fuzz/module_space.h"
#include "generated/module/archive/archive_records.h"
#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_loader.h"

namespace {

using namespace orvane::module;

constexpr uint32_t kMostFiles = 32;
constexpr uint32_t kFileBytes = 4;
constexpr uint32_t kTableArea = 0x10000;
constexpr uint32_t kGuardBytes = 0x1000;
constexpr uint32_t kBlockArea = 32u << 20;
constexpr uint32_t kOpenFile = 0x7100;
constexpr uint32_t kFirstTexture = 0x00C00000;
constexpr int kMostFrames = 8 * kStageGroupEntries;  // each table's entries a frame each, and more

struct QueuedRead {
  uint32_t file, block, request;
};
struct State {
  uint32_t tables = 0;  // kTableArea bytes, then the guard
  uint32_t end = 0;     // of the tables placed
  uint32_t files = 0;   // the file table
  std::vector<QueuedRead> reads;
  std::set<uint32_t> textures;  // built and not yet released
  uint32_t next_texture = 0;
  uint32_t completion = 0, phase_done = 0;
  int phase_calls = 0;
} state;

uint8_t* Host(uint32_t address) { return gp<uint8_t>(address).get(); }
using orvane::fuzz::Argument;

// A file's bytes as the archive reads them: its size of a pattern, into a
// block of the loader's that must hold them.
void ReadInto(uint32_t file, uint32_t block) {
  const uint32_t size = file < kMostFiles ? gp<ArchiveEntry>(state.files)[file].size.get() : 0;
  FUZZ_CHECK(size <= orvane::fuzz::PhysicalBlocks().SizeOf(block));
  for (uint32_t i = 0; i < size; ++i) Host(block)[i] = static_cast<uint8_t>(i * 7 + file);
}

void ReadEntry(PPCContext& c, uint8_t*) {
  ReadInto(Argument(c, 0), Argument(c, 1));
  c.r3 = 1;
}

// A read is queued for the request's entry: one of its table's files,
// never the end entry, and inside the tables.
void QueueRead(PPCContext& c, uint8_t*) {
  orvane::fuzz::PhysicalBlocks().SizeOf(Argument(c, 1));  // a block handed out
  const LoadRequest& r = *gp<LoadRequest>(Argument(c, 3));
  const uint32_t entry = r.entries.get() + r.position.get() * uint32_t(sizeof(StageFileEntry));
  FUZZ_CHECK(entry >= state.tables && entry + sizeof(StageFileEntry) <= state.end);
  FUZZ_CHECK(gp<StageFileEntry>(entry)->file.get() >= 0 && int32_t(Argument(c, 0)) >= 0);
  state.reads.push_back({Argument(c, 0), Argument(c, 1), Argument(c, 3)});
  c.r3 = 1;
}

uint32_t NewTexture() {
  const uint32_t texture = kFirstTexture + 16 * state.next_texture++;
  state.textures.insert(texture);
  return texture;
}

// The builders of the queued mode mark the request built.
void LoadSpriteForRecord(PPCContext& c, uint8_t*) {
  *gp<be<uint32_t>>(Argument(c, 3) + offsetof(LoadRequest, state)) = kLoadFinishEntry;
  c.r3 = NewTexture();
}
void LoadSpriteAtForRecord(PPCContext& c, uint8_t*) {
  *gp<be<uint32_t>>(Argument(c, 4) + offsetof(LoadRequest, state)) = kLoadFinishEntry;
}
void LoadSprite(PPCContext& c, uint8_t*) { c.r3 = NewTexture(); }

void ReleaseSprite(PPCContext& c, uint8_t*) { FUZZ_CHECK(state.textures.erase(Argument(c, 0)) == 1); }

void Nothing(PPCContext&, uint8_t*) {}

void Prepare(xrt::testkit::BenchGuestSpace& space) {
  auto& code = space.code();
  const auto at = [](CodeSymbol symbol) { return ThisImage().Address(symbol); };
  code.RegisterFunction(at(sym::ReadArchiveEntry), &ReadEntry);
  code.RegisterFunction(at(sym::QueueArchiveRequest), &QueueRead);
  code.RegisterFunction(at(sym::LoadSprite), &LoadSprite);
  code.RegisterFunction(at(sym::LoadSpriteForRecord), &LoadSpriteForRecord);
  code.RegisterFunction(at(sym::LoadSpriteAtForRecord), &LoadSpriteAtForRecord);
  code.RegisterFunction(at(sym::ReleaseSprite), &ReleaseSprite);
  for (CodeSymbol symbol : {sym::LoadSpriteAt, sym::RequestArchiveReset, sym::RequestArchivePurge,
                            sym::PrefetchEntry}) {
    code.RegisterFunction(at(symbol), &Nothing);
  }
  state.completion = code.AllocateProjectCodeAddress();
  code.RegisterFunction(state.completion, [](PPCContext&, uint8_t*) {});
  state.phase_done = code.AllocateProjectCodeAddress();
  code.RegisterFunction(state.phase_done, [](PPCContext&, uint8_t*) { ++state.phase_calls; });
  state.tables = space.Alloc(kTableArea + kGuardBytes);
  state.files = space.Alloc(kMostFiles * sizeof(ArchiveEntry));
  orvane::fuzz::DoublePhysicalBlocks(space, kBlockArea);
}

// The input's entries as stage tables in the table area, each ended by an
// entry of file -1, and the directory's words naming them in turn; the end
// of what was written (the guard starts there).
uint32_t PlaceTables(GuestContext& c, const uint8_t* data, size_t size) {
  const uint32_t most = kTableArea / sizeof(StageFileEntry) - 1;
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size / sizeof(StageFileEntry), most));
  const gp<StageFileEntry> entries(state.tables);
  std::vector<uint32_t> starts{state.tables};
  for (uint32_t i = 0; i < count; ++i) {
    StageFileEntry& e = entries[i];
    std::memcpy(&e, data + i * sizeof(StageFileEntry), sizeof(StageFileEntry));
    if (e.completion.get() != 0) e.completion = state.completion;
    if (e.file.get() < 0 && i + 1 < count) starts.push_back(state.tables + (i + 1) * uint32_t(sizeof(StageFileEntry)));
  }
  StageFileEntry& end = entries[count];
  std::memset(&end, 0, sizeof end);
  end.file = -1;
  for (uint32_t n = 0; n < kStageTables; ++n) Word(c, sym::StageTableDirectory, n) = starts[n % starts.size()];
  return state.tables + (count + 1) * uint32_t(sizeof(StageFileEntry));
}

// A frame of the loader: the reads queued last frame complete, the oldest
// request goes on, the phase's load is watched.
void Frame(GuestContext& c) {
  const std::vector<QueuedRead> reads = std::move(state.reads);
  state.reads.clear();
  for (const QueuedRead& r : reads) {
    ReadInto(r.file, r.block);
    c.Call(sym::OnFileRead, r.request);
  }
  c.Call(sym::ProcessLoadRequests);
  c.Call(sym::UpdatePhaseLoad);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  xrt::testkit::BenchGuestSpace& space = orvane::fuzz::ModuleSpace(kSelaRuzareraBuild, Prepare);
  GuestContext c = space.Context();
  const uint32_t phase = data[0] % 16;
  const uint32_t files = std::min<uint32_t>(data[1], kMostFiles);
  if (size < 2 + size_t{files} * kFileBytes) return 0;
  orvane::fuzz::PhysicalBlocks().Clear();
  state.reads.clear();
  state.textures.clear();
  state.next_texture = 0;
  state.phase_calls = 0;

  std::memset(Host(state.files), 0, kMostFiles * sizeof(ArchiveEntry));
  for (uint32_t f = 0; f < files; ++f) {
    const uint8_t* p = data + 2 + f * kFileBytes;
    ArchiveEntry& e = gp<ArchiveEntry>(state.files)[f];
    e.byte2 = p[0];
    e.byte3 = p[1];
    e.size = uint32_t(p[2]) << 8 | p[3];
  }
  Word(c, sym::ArchiveEntries) = state.files;
  Word(c, sym::ArchiveEntryCount) = files;
  Word(c, sym::ArchiveFile) = kOpenFile;
  const size_t tables_at = 2 + size_t{files} * kFileBytes;
  state.end = PlaceTables(c, data + tables_at, size - tables_at);
  const orvane::fuzz::GuardRegion guard(Host(state.end), state.tables + kTableArea + kGuardBytes - state.end);

  c.Call(sym::ResetLoader);
  Word(c, sym::LastPrefetchedPhase) = ~0u;
  c.Call(sym::DispatchStagePhase, phase, state.phase_done, 1u);
  int frame = 0;
  for (; frame < kMostFrames && c.Call<uint32_t>(sym::GetPhaseLoadProgress) != 99999; ++frame) Frame(c);
  FUZZ_CHECK(frame < kMostFrames);
  FUZZ_CHECK(state.phase_calls == 1);
  FUZZ_CHECK(Word(c, sym::LoadRequestRead).get() == Word(c, sym::LoadRequestWrite).get());
  FUZZ_CHECK(orvane::fuzz::PhysicalBlocks().empty());

  c.Call(sym::DispatchStagePhaseB);
  c.Call(sym::ReleaseAllStageTables);
  FUZZ_CHECK(state.textures.empty());
  return 0;
}
