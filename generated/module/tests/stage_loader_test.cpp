#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "generated/module/archive/archive_records.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/guest/thread_state.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFiles = 8;
constexpr uint32_t kOpenFile = 0x7100;
constexpr uint32_t kTexture = 0x00C00000;  // the sprite cache entries the builders hand out
constexpr uint32_t kFileBytes = 20;
constexpr uint32_t kTable = 5;
constexpr uint32_t kQueued = 1, kImmediate = 0;
constexpr uint32_t kThreadStack = 0x10000;

struct FileEntry {
  int16_t kind;
  int16_t file;
  uint32_t completion = 0;
  uint16_t a = 0, b = 0;
};

// A file table of eight files of 20 bytes (the data file open), stage
// tables built in scratch memory, and doubles at the physical blocks, the
// archive's reads and the sprite cache's builders.
class StageLoaderTest : public ModuleTest {
 protected:
  StageLoaderTest() {
    const uint32_t entries = Alloc(kFiles * sizeof(ArchiveEntry));
    SetWord(sym::ArchiveEntries, entries);
    SetWord(sym::ArchiveEntryCount, kFiles);
    SetWord(sym::ArchiveFile, kOpenFile);
    for (uint32_t f = 0; f < kFiles; ++f) File(f, 0, 1);
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      ++allocations;
      c.r3 = allocations == failing_allocation ? 0 : Alloc(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::QueueArchiveRequest, [this](PPCContext& c, uint8_t*) { c.r3 = queue_result; });
    RegisterRoutine(ThisImage(), sym::ReadArchiveEntry, [this](PPCContext& c, uint8_t*) {
      const auto f = static_cast<uint32_t>(c.r3);
      if (f < contents.size()) std::memcpy(HostOf(static_cast<uint32_t>(c.r4)), contents[f].data(), contents[f].size());
      c.r3 = read_result;
    });
    RegisterRoutine(ThisImage(), sym::LoadSprite, [](PPCContext& c, uint8_t*) { c.r3 = kTexture + c.r5; });
    RegisterRoutine(ThisImage(), sym::LoadSpriteForRecord, [this](PPCContext& c, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(c.r6) + 8, kLoadFinishEntry);
      c.r3 = kTexture + c.r5;
    });
    RegisterRoutine(ThisImage(), sym::LoadSpriteAtForRecord, [this](PPCContext& c, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(c.r7) + 8, kLoadFinishEntry);
    });
    for (CodeSymbol symbol : {sym::FreePhysicalBlock, sym::LoadSpriteAt, sym::ReleaseSprite,
                              sym::RequestArchiveReset}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    completion = NewRoutine();
    contents.resize(kFiles);
  }

  void File(uint32_t f, uint8_t compression, uint8_t scale, uint32_t size = kFileBytes) {
    ArchiveEntry& e = gp<ArchiveEntry>(WordAt(sym::ArchiveEntries))[f];
    e.byte2 = compression;
    e.byte3 = scale;
    e.size = size;
  }
  // Stage table n, ended by a negative file id.
  void Table(uint32_t n, const std::vector<FileEntry>& files) {
    const uint32_t table = Alloc(static_cast<uint32_t>((files.size() + 1) * sizeof(StageFileEntry)));
    gp<StageFileEntry> e(table);
    for (size_t i = 0; i <= files.size(); ++i) {
      const FileEntry f = i < files.size() ? files[i] : FileEntry{0, -1};
      e[i].kind = f.kind;
      e[i].file = f.file;
      e[i].completion = f.completion;
      e[i].word_a = f.a;
      e[i].word_b = f.b;
    }
    SetWord(sym::StageTableDirectory, table, n);
  }
  uint32_t RequestAddress(uint32_t slot) { return Addr(sym::StageTableRunSlots) + slot * sizeof(LoadRequest); }
  LoadRequest& Request(uint32_t slot = 0) { return *gp<LoadRequest>(RequestAddress(slot)); }
  StageTableGroup& Group(uint32_t n) { return gp<StageTableGroup>(Addr(sym::StageTableGroups))[n]; }
  void Process() { Call(sym::ProcessLoadRequests); }
  uint32_t Load(uint32_t n, uint32_t mode) { return Call<uint32_t>(sym::LoadStageTable, n, mode); }
  // A built group entry holding a texture (0 none).
  static void Hold(StageGroupEntry& e, uint32_t texture) {
    e.built = 1;
    e.texture = texture;
  }

  // Calls OnFileRead for a request on a guest thread of its own.
  void CompleteReadOnAnotherThread(uint32_t request) {
    const uint32_t stack = Alloc(kThreadStack);
    const uint32_t tls = Alloc(0x1000);
    std::thread reader([&] {
      xrt::runtime::ThreadState state;
      state.Prepare(stack, kThreadStack, tls, 2);
      xrt::runtime::ThreadState::Bind(&state);
      GuestContext c{state.context(), base(), ThisImage()};
      c.Call(sym::OnFileRead, request);
      xrt::runtime::ThreadState::Bind(nullptr);
    });
    reader.join();
  }

  uint32_t allocations = 0;
  uint32_t failing_allocation = 0;
  uint32_t queue_result = 1;
  uint32_t read_result = 1;
  uint32_t completion = 0;
  std::vector<std::vector<uint8_t>> contents;
};

// A kind-2 stream of three literals.
const std::vector<uint8_t> kCompressed = {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 13, 0x00, 'x', 'y', 'z'};

struct BuildCase {
  const char* name;
  uint32_t mode;
  int16_t entry_kind;
  uint8_t compression;
  CodeSymbol builder;
  bool from_image;   // built from the decoded image, not the file as read
  bool per_file;     // a per-file texture recorded in the group
};

const BuildCase kBuildCases[] = {
    {"ImmediateStoredPerFile", kImmediate, 0, 0, sym::LoadSprite, false, true},
    {"ImmediateStoredPlaced", kImmediate, 1, 0, sym::LoadSpriteAt, false, false},
    {"ImmediateCompressedPerFile", kImmediate, 0, 2, sym::LoadSprite, true, true},
    {"ImmediateCompressedPlaced", kImmediate, 3, 2, sym::LoadSpriteAt, true, false},
    {"QueuedStoredPerFile", kQueued, 0, 0, sym::LoadSpriteForRecord, false, true},
    {"QueuedCompressedPlaced", kQueued, 1, 2, sym::LoadSpriteAtForRecord, true, false},
};

class LoaderBuildTest : public StageLoaderTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(LoaderBuildTest, BuildsTheEntryAndFinishesTheRequest) {
  const BuildCase& b = GetParam();
  File(3, b.compression, 2);
  contents[3] = b.compression ? kCompressed : std::vector<uint8_t>(kFileBytes, 0x55);
  Table(kTable, {{b.entry_kind, 3, completion, 0x1A0, 0x2B8}});
  const uint32_t serial = Load(kTable, b.mode);
  ASSERT_EQ(serial, 1u);
  Process();
  const std::vector<xrt::testkit::RecordedCall> allocs = CallsOf(sym::AllocPhysicalBlock);
  ASSERT_FALSE(allocs.empty());
  EXPECT_EQ(allocs[0].r[0], kFileBytes + 256);
  EXPECT_EQ(allocs[0].r[1], 256u);
  EXPECT_EQ(WordAt(sym::LoadDiagnosticFile), 3u);
  EXPECT_EQ(WordAt(sym::LoadDiagnosticSize), kFileBytes + 256);
  if (b.mode == kQueued) {
    EXPECT_EQ(Request().state.get(), kLoadAwaitRead);
    const auto queued = CallsOf(sym::QueueArchiveRequest);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].r[0], 3u);
    EXPECT_EQ(queued[0].r[1], Request().file_block.get());
    EXPECT_EQ(queued[0].r[2], Addr(sym::OnFileRead));
    EXPECT_EQ(queued[0].r[3], RequestAddress(0));
    Process();  // the read hasn't completed: nothing moves
    EXPECT_TRUE(CallsOf(b.builder).empty());
    std::memcpy(HostOf(Request().file_block), contents[3].data(), contents[3].size());
    Call(sym::OnFileRead, RequestAddress(0));
    Process();
  }
  const uint32_t file_block = static_cast<uint32_t>(
      b.mode == kQueued ? CallsOf(sym::QueueArchiveRequest)[0].r[1] : CallsOf(sym::ReadArchiveEntry)[0].r[1]);
  const auto built = CallsOf(b.builder);
  ASSERT_EQ(built.size(), 1u);
  if (b.from_image) {
    EXPECT_EQ(CallsOf(sym::AllocPhysicalBlock)[1].r[0], 4 * 0x20000u + 0x80);  // scale 2
    const uint32_t image_block = static_cast<uint32_t>(built[0].r[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostOf(image_block)), 3), "xyz");
  } else {
    EXPECT_EQ(built[0].r[0], file_block);
  }
  EXPECT_EQ(built[0].r[1], 2u);  // the scale
  if (b.per_file) {
    EXPECT_EQ(built[0].r[2], 3u);
    EXPECT_EQ(Group(kTable).entries[0].texture.get(), kTexture + 3);
  } else {
    EXPECT_EQ(built[0].r[2], 0x1A0u);
    EXPECT_EQ(built[0].r[3], 0x2B8u);
    EXPECT_EQ(Group(kTable).entries[0].texture.get(), 0u);
  }
  EXPECT_EQ(Group(kTable).entries[0].built.get(), 1u);
  EXPECT_EQ(Group(kTable).count.get(), 1u);
  ASSERT_EQ(CallsTo(completion), 1u);
  for (const auto& call : calls()) {
    if (call.address == completion) {
      EXPECT_EQ(call.r[0], kTable);
    }
  }
  EXPECT_EQ(CallsOf(sym::FreePhysicalBlock).size(), b.from_image ? 2u : 1u);
  EXPECT_EQ(Request().in_use.get(), 0u);
  EXPECT_EQ(Request().file_block.get(), 0u);
  EXPECT_EQ(WordAt(sym::LoadRequestRead), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetLoadProgress, serial), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, serial), 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, LoaderBuildTest, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

TEST_F(StageLoaderTest, AQueuedReadCompletesOnTheArchiveThread) {
  for (const uint8_t compression : {uint8_t{0}, uint8_t{4}}) {
    File(2, compression, 1);
    Table(kTable, {{0, 2}});
    Call(sym::ResetLoader);
    Load(kTable, kQueued);
    Process();
    ASSERT_EQ(Request().state.get(), kLoadAwaitRead);
    CompleteReadOnAnotherThread(RequestAddress(0));
    EXPECT_EQ(Request().state.get(), compression ? kLoadDecode : kLoadBuild);
  }
}

// Each way an entry's file can't be had ends the entry without a texture:
// nothing is built, the completion routine doesn't run, the blocks taken
// are given back and the request goes on in the same pass.
struct FailureCase {
  const char* name;
  uint32_t mode;
  uint8_t compression;
  uint8_t scale;
  uint32_t failing_allocation;
  uint32_t queue_result;
  uint32_t read_result;
  bool file_closed;
  uint32_t freed;
};

const FailureCase kFailureCases[] = {
    {"NoMemoryForTheFile", kImmediate, 0, 1, 1, 1, 1, false, 0},
    {"NoMemoryForTheImage", kImmediate, 2, 1, 2, 1, 1, false, 1},
    {"ScaleTooLargeToSize", kImmediate, 2, 200, 0, 1, 1, false, 1},
    {"ReadFailed", kImmediate, 0, 1, 0, 1, 0, false, 1},
    {"NoDataFileForAnImmediateRead", kImmediate, 0, 1, 0, 1, 1, true, 1},
    {"ReadNeverQueued", kQueued, 0, 1, 0, 0, 1, false, 1},
    {"NoDataFileForAQueuedRead", kQueued, 0, 1, 0, 1, 1, true, 1},
};

class LoaderFailureTest : public StageLoaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailureTest, EndsTheEntryWithoutATexture) {
  const FailureCase& f = GetParam();
  File(1, f.compression, f.scale);
  File(2, 0, 1);
  contents[1] = kCompressed;
  failing_allocation = f.failing_allocation;
  queue_result = f.queue_result;
  read_result = f.read_result;
  if (f.file_closed) SetWord(sym::ArchiveFile, kNoArchiveFile);
  Table(kTable, {{0, 1, completion}});
  Load(kTable, f.mode);
  Process();
  for (CodeSymbol builder : {sym::LoadSprite, sym::LoadSpriteForRecord, sym::LoadSpriteAt, sym::LoadSpriteAtForRecord}) {
    EXPECT_TRUE(CallsOf(builder).empty());
  }
  EXPECT_EQ(CallsTo(completion), 0u);
  EXPECT_EQ(CallsOf(sym::FreePhysicalBlock).size(), f.freed);
  if (f.file_closed) {
    EXPECT_TRUE(CallsOf(sym::ReadArchiveEntry).empty());
    EXPECT_TRUE(CallsOf(sym::QueueArchiveRequest).empty());
  }
  const StageGroupEntry& e = Group(kTable).entries[0];
  EXPECT_EQ(e.built.get(), 1u);
  EXPECT_EQ(e.texture.get(), 0u);
  EXPECT_EQ(Group(kTable).count.get(), 1u);
  EXPECT_EQ(Request().in_use.get(), 0u);
  EXPECT_EQ(Request().entry_index.get(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, LoaderFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(StageLoaderTest, RequestsCompleteInOrderOneAfterTheOther) {
  Table(3, {{0, 1}, {0, 2}});
  Table(4, {{0, 3}});
  const uint32_t first = Load(3, kImmediate);
  const uint32_t second = Load(4, kImmediate);
  EXPECT_EQ(second, first + 1);
  Process();
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, first), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, second), 1u);
  EXPECT_EQ(CallsOf(sym::LoadSprite).size(), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::GetLoadProgress, first), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::GetLoadProgress, second), 0u);
  Process();
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, second), 0u);
  EXPECT_EQ(CallsOf(sym::LoadSprite).size(), 3u);
  EXPECT_EQ(Call<uint32_t>(sym::GetLoadProgress, 77u), 0u);
}

TEST_F(StageLoaderTest, TheWriteIndexWrapsAndTheSerialSkipsZero) {
  Table(kTable, {{0, 1}});
  SetWord(sym::LoadRequestWrite, 15);
  SetWord(sym::LoadRequestRead, 15);
  SetWord(sym::LoadRequestSerial, 0xFFFFFFFF);
  EXPECT_EQ(Load(kTable, kImmediate), 1u);
  EXPECT_EQ(WordAt(sym::LoadRequestWrite), 0u);
  EXPECT_EQ(Request(15).serial.get(), 1u);
  Process();
  EXPECT_EQ(WordAt(sym::LoadRequestRead), 0u);
}

// The ring's state is its two indices and its slots: a request in the slot
// at the read index is worked on, however it came there.
TEST_F(StageLoaderTest, TheRingIsReadFromItsIndicesAndSlots) {
  Table(kTable, {{0, 1}});
  Load(kTable, kImmediate);
  const LoadRequest queued = Request(0);
  Process();
  Call(sym::ReleaseStageTable, kTable);
  // The same request again in slot 5, with the indices around it.
  Request(5) = queued;
  SetWord(sym::LoadRequestRead, 5);
  SetWord(sym::LoadRequestWrite, 6);
  ClearCalls();
  Process();
  EXPECT_EQ(Request(5).in_use.get(), 0u);
  EXPECT_EQ(CallsOf(sym::LoadSprite).size(), 1u);
  EXPECT_EQ(WordAt(sym::LoadRequestRead), 6u);
  // Now the ring is empty: the indices meet over a free slot.
  ClearCalls();
  Process();
  EXPECT_TRUE(CallsOf(sym::AllocPhysicalBlock).empty());
}

// With all sixteen slots in use the read and write indices meet; the slot
// at the read index, in use, tells the ring is full, and its oldest request
// is worked on (a mend: stopping at equal indices would stall the full ring
// for good).
TEST_F(StageLoaderTest, AFullRingIsWorkedOnAndRefusesMore) {
  Table(kTable, {{0, 1}});
  for (uint32_t i = 0; i < kLoadRequests; ++i) EXPECT_EQ(Load(kTable, kImmediate), i + 1);
  EXPECT_EQ(Load(kTable, kImmediate), 0u);
  EXPECT_EQ(WordAt(sym::LoadRequestWrite), WordAt(sym::LoadRequestRead));
  Process();
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, 1u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsLoadPending, 2u), 1u);
  EXPECT_EQ(Load(kTable, kImmediate), 17u);
}

// A table beyond the directory, one whose directory word is 0 (the image
// holds no description for it), and one whose first entry ends it (a
// request would take the end entry for a file and read on past the table)
// are refused.
TEST_F(StageLoaderTest, ATableOutsideTheDirectoryWithoutADescriptionOrEmptyIsNotQueued) {
  constexpr uint32_t kEmptyTable = kTable + 1;
  Table(kEmptyTable, {});
  for (uint32_t n : {kStageTables, kTable, kEmptyTable}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Load(n, kImmediate), 0u);
    EXPECT_EQ(WordAt(sym::LoadRequestWrite), 0u);
    Process();
    EXPECT_TRUE(CallsOf(sym::AllocPhysicalBlock).empty());
  }
}

// A group records at most 600 entries: a longer table ends there.
TEST_F(StageLoaderTest, AGroupTakesAtMostSixHundredEntries) {
  Table(kTable, std::vector<FileEntry>(kStageGroupEntries + 5, FileEntry{0, 1}));
  Load(kTable, kImmediate);
  Process();
  EXPECT_EQ(Request().in_use.get(), 0u);
  EXPECT_EQ(Request().entry_index.get(), kStageGroupEntries);
  EXPECT_EQ(Group(kTable).count.get(), kStageGroupEntries);
  EXPECT_EQ(CallsOf(sym::LoadSprite).size(), kStageGroupEntries);
}

// A table loaded twice without a release: each entry costs a frame and is
// skipped without a new texture or a second completion call.
TEST_F(StageLoaderTest, AnEntryAlreadyBuiltIsSkipped) {
  Table(kTable, {{0, 1, completion}});
  Load(kTable, kImmediate);
  Process();
  ClearCalls();
  Load(kTable, kImmediate);
  Process();
  EXPECT_EQ(Request(1).in_use.get(), 1u);
  EXPECT_EQ(Request(1).state.get(), kLoadBuild);
  EXPECT_TRUE(CallsOf(sym::AllocPhysicalBlock).empty());
  Process();
  EXPECT_EQ(Request(1).in_use.get(), 0u);
  EXPECT_TRUE(CallsOf(sym::LoadSprite).empty());
  EXPECT_EQ(CallsTo(completion), 0u);
  EXPECT_EQ(Group(kTable).count.get(), 1u);
}

TEST_F(StageLoaderTest, ReleaseGivesBackTheGroupsTextures) {
  StageTableGroup& g = Group(kTable);
  Hold(g.entries[0], kTexture + 4);
  Hold(g.entries[1], 0);
  Hold(g.entries[2], kTexture + 6);  // beyond the count: not released
  g.count = 2;
  Call(sym::ReleaseStageTable, kTable);
  const auto released = CallsOf(sym::ReleaseSprite);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].r[0], kTexture + 4);
  EXPECT_EQ(g.entries[0].built.get() + g.entries[0].texture.get() + g.entries[1].built.get(), 0u);
  EXPECT_EQ(g.entries[2].texture.get(), kTexture + 6);
  EXPECT_EQ(g.count.get(), 0u);
  Call(sym::ReleaseStageTable, kTable);
  EXPECT_EQ(CallsOf(sym::ReleaseSprite).size(), 1u);
  Call(sym::ReleaseStageTable, kStageTables);  // outside the directory: nothing
}

struct PairCase {
  uint32_t n, pair;
};

TEST_F(StageLoaderTest, SelectLoadPairTakesTheUnsignedMinimum) {
  for (uint32_t i = 0; i < 16; ++i) SetWord(sym::StagePairTable, 100 + i, i);
  for (const PairCase p : {PairCase{0, 0}, PairCase{3, 3}, PairCase{7, 7}, PairCase{100, 7}, PairCase{0xFFFFFFFF, 7}}) {
    Call(sym::SelectLoadPair, p.n);
    EXPECT_EQ(WordAt(sym::CurrentStagePair, 0), 100 + 2 * p.pair) << p.n;
    EXPECT_EQ(WordAt(sym::CurrentStagePair, 1), 101 + 2 * p.pair) << p.n;
  }
}

TEST_F(StageLoaderTest, ResetAbortAndReleaseAll) {
  Table(kTable, {{0, 1}});
  Load(kTable, kQueued);
  Process();  // waits for its read, holding its file block
  const uint32_t block = Request().file_block;
  Group(1).count = 1;
  Hold(Group(1).entries[0], kTexture + 1);
  Group(2).count = 1;
  Hold(Group(2).entries[0], kTexture + 2);

  Call(sym::ReleaseAllStageTables);
  EXPECT_EQ(CallsOf(sym::RequestArchiveReset).size(), 1u);
  ASSERT_EQ(CallsOf(sym::FreePhysicalBlock).size(), 1u);
  EXPECT_EQ(CallsOf(sym::FreePhysicalBlock)[0].r[0], block);
  EXPECT_EQ(Request().in_use.get() + Request().serial.get() + Request().file_block.get(), 0u);
  EXPECT_EQ(WordAt(sym::LoadRequestWrite) + WordAt(sym::LoadRequestRead) + WordAt(sym::LoadRequestSerial), 0u);
  ASSERT_EQ(CallsOf(sym::ReleaseSprite).size(), 1u);  // tables 0 and 1 stay
  EXPECT_EQ(CallsOf(sym::ReleaseSprite)[0].r[0], kTexture + 2);
  EXPECT_EQ(Group(1).count.get(), 1u);

  Load(kTable, kImmediate);
  SetWord(sym::CurrentStagePair, 1, 0);
  Call(sym::ResetLoader);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 0), 16u);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 1), 7u);
  EXPECT_EQ(Request().in_use.get(), 0u);
  EXPECT_EQ(Group(1).count.get(), 0u);
  EXPECT_EQ(WordAt(sym::LoadRequestWrite) + WordAt(sym::LoadRequestSerial), 0u);
}

}  // namespace
}  // namespace orvane::module
