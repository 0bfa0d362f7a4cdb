// A gameplay module's archive: its header and entry table read through the
// module's system library (the file calls answered here from the input),
// then entries fetched through the loader thread's turns, some of them
// prefetched and kept, a purge, and the close. Promise: an archive that
// opens has its table and every entry inside the file; once open, the
// loader reads only inside the file and writes only inside blocks it was
// given, every request ends with its entry's bytes, and the close gives
// back every block the archive took.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/module_space.h"
#include "generated/module/archive/archive_records.h"
#include "generated/module/system/system_library.h"

namespace {

using namespace orvane::module;

constexpr uint32_t kFile = 0x7100;
constexpr uint32_t kThread = 0x7200;
constexpr uint32_t kEvent = 0x7300;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kFileEntryBytes = 12;
constexpr uint32_t kFetchedEntries = 16;
constexpr uint32_t kBlockArea = 8u << 20;

// The input as the archive file, and the blocks handed out of one guest
// area (physical blocks and request destinations), each remembered until
// it is given back.
struct Block {
  uint32_t address, size;
};
struct State {
  const uint8_t* file = nullptr;
  uint32_t file_size = 0;
  bool open = false;  // reads are checked once the table is in
  uint32_t area = 0, next = 0;
  std::vector<Block> blocks;
  int turns = 0;
} state;

uint32_t TakeBlock(uint32_t size) {
  const uint32_t rounded = (std::max(size, 1u) + 15) & ~15u;
  if (rounded > kBlockArea - state.next) return 0;
  const uint32_t address = state.area + state.next;
  state.next += rounded;
  state.blocks.push_back({address, size});
  return address;
}

bool InsideABlock(uint32_t address, uint32_t size) {
  return std::any_of(state.blocks.begin(), state.blocks.end(), [&](const Block& b) {
    return address >= b.address && uint64_t{address} + size <= uint64_t{b.address} + b.size;
  });
}

using orvane::fuzz::Argument;

void ReadFile(PPCContext& c, uint8_t* base) {
  const uint32_t destination = Argument(c, 1), count = Argument(c, 2), overlapped = Argument(c, 4);
  const uint32_t offset = overlapped ? gp<be<uint32_t>>(overlapped + 8)->get() : 0;
  if (state.open) FUZZ_CHECK(uint64_t{offset} + count <= state.file_size);
  FUZZ_CHECK(InsideABlock(destination, count) || !state.open);
  const uint32_t available = offset < state.file_size ? state.file_size - offset : 0;
  const uint32_t transferred = std::min(count, available);
  std::memcpy(base + destination, state.file + offset, transferred);
  if (overlapped) {
    *gp<be<uint32_t>>(overlapped + 4) = transferred;  // kept for the result query
  } else {
    *gp<be<uint32_t>>(Argument(c, 3)) = transferred;
  }
  c.r3 = 1;
}

void OverlappedResult(PPCContext& c, uint8_t*) {
  *gp<be<uint32_t>>(Argument(c, 2)) = gp<be<uint32_t>>(Argument(c, 1) + 4)->get();
  c.r3 = 1;
}

void PhysicalAlloc(PPCContext& c, uint8_t*) { c.r3 = TakeBlock(Argument(c, 0)); }

void PhysicalFree(PPCContext& c, uint8_t*) {
  const uint32_t address = Argument(c, 0);
  const auto found = std::find_if(state.blocks.begin(), state.blocks.end(),
                                  [&](const Block& b) { return b.address == address; });
  FUZZ_CHECK(found != state.blocks.end());
  state.blocks.erase(found);
}

void LoaderWait(PPCContext& c, uint8_t*) { c.r3 = state.turns-- > 0 ? kWaitTimeout : 0; }

template <uint32_t kValue>
void Returns(PPCContext& c, uint8_t*) {
  c.r3 = kValue;
}

void Nothing(PPCContext&, uint8_t*) {}

void Prepare(xrt::testkit::BenchGuestSpace& space) {
  auto& code = space.code();
  const auto at = [](CodeSymbol symbol) { return ThisImage().Address(symbol); };
  code.RegisterFunction(at(sym::CreateFile), &Returns<kFile>);
  code.RegisterFunction(at(sym::GetFileSize),
                        [](PPCContext& c, uint8_t*) { c.r3 = state.file_size; });
  code.RegisterFunction(at(sym::ReadFile), &ReadFile);
  code.RegisterFunction(at(sym::GetOverlappedResult), &OverlappedResult);
  code.RegisterFunction(at(sym::WaitForSingleObjectEx), &Returns<0>);
  code.RegisterFunction(at(sym::WaitForSingleObject), &LoaderWait);
  code.RegisterFunction(at(sym::CreateEvent), &Returns<kEvent>);
  code.RegisterFunction(at(sym::XPhysicalAlloc), &PhysicalAlloc);
  code.RegisterFunction(at(sym::XPhysicalFree), &PhysicalFree);
  for (CodeSymbol symbol : {sym::CreateThread, sym::XSetThreadProcessor, sym::SetThreadName,
                            sym::SetThreadPriority, sym::ResumeThread}) {
    code.RegisterFunction(at(symbol), &Returns<kThread>);
  }
  for (CodeSymbol symbol : {sym::CloseHandle, sym::SetEvent, sym::RaiseException,
                            sym::__imp__RtlInitializeCriticalSection,
                            sym::__imp__RtlEnterCriticalSection, sym::__imp__RtlLeaveCriticalSection}) {
    code.RegisterFunction(at(symbol), &Nothing);
  }
  state.area = space.Alloc(kBlockArea);
}

uint32_t FileWord(uint32_t offset) {
  const uint8_t* p = state.file + offset;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  xrt::testkit::BenchGuestSpace& space = orvane::fuzz::ModuleSpace(kSelaRuzareraBuild, Prepare);
  state.file = data;
  state.file_size = static_cast<uint32_t>(size);
  state.open = false;
  state.next = 0;
  state.blocks.clear();
  GuestContext c = space.Context();

  if (!c.Call<uint32_t>(sym::OpenArchive)) {
    FUZZ_CHECK(state.blocks.empty());
    return 0;
  }
  const uint32_t count = EntryCount(c);
  FUZZ_CHECK(uint64_t{kHeaderBytes} + uint64_t{count} * kFileEntryBytes <= state.file_size);
  FUZZ_CHECK(FileWord(8) == kHeaderBytes + count * kFileEntryBytes);
  for (uint32_t i = 0; i < count; ++i) {
    const ArchiveEntry& entry = Entries(c)[i];
    FUZZ_CHECK(uint64_t{entry.offset.get()} + entry.size.get() <= state.file_size);
  }
  state.open = true;

  // Every other entry prefetched (every fourth kept for good), then each
  // fetched into a block of its own size.
  const uint32_t fetched = std::min(count, kFetchedEntries);
  struct Fetch {
    uint32_t slot, destination;
  };
  std::vector<Fetch> fetches;
  for (uint32_t i = 0; i < fetched; ++i) {
    if (i % 2) c.Call(sym::PrefetchEntry, i, uint32_t{i % 4 == 1});
    const uint32_t destination = TakeBlock(Entries(c)[i].size.get());
    if (!destination) break;
    const uint32_t slot = c.Call<uint32_t>(sym::QueueArchiveRequest, i, destination, 0u, 0u);
    FUZZ_CHECK(slot != 0);
    fetches.push_back({slot, destination});
  }
  state.turns = static_cast<int>(3 * fetched + 2);
  c.Call(sym::ArchiveLoaderThread);
  for (uint32_t i = 0; i < fetches.size(); ++i) {
    const ArchiveRequest& request = c.Data<ArchiveRequest>(sym::ArchiveRequestRing)[fetches[i].slot];
    FUZZ_CHECK(request.done.get() == 1);
    const ArchiveEntry& entry = Entries(c)[i];
    FUZZ_CHECK(std::memcmp(space.base() + fetches[i].destination, data + entry.offset.get(),
                           entry.size.get()) == 0);
  }

  *c.Data<be<uint32_t>>(sym::ArchivePurgeRequest) = 1;
  state.turns = 1;
  c.Call(sym::ArchiveLoaderThread);
  for (uint32_t i = 0; i < count; ++i) FUZZ_CHECK(Entries(c)[i].keep.get() != kKeptUntilPurge);

  c.Call(sym::CloseArchive);
  for (const Fetch& f : fetches) {
    state.blocks.erase(std::find_if(state.blocks.begin(), state.blocks.end(),
                                    [&](const Block& b) { return b.address == f.destination; }));
  }
  FUZZ_CHECK(state.blocks.empty());
  return 0;
}
