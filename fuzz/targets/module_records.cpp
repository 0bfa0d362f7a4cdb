// A gameplay module's stored records, as a save hands them back, in the
// first character's normal library (decimal-digit rankings, the stored data
// steps carried, which copy the head and the body together in place of the
// record exchange buffer's stream): the saved ranking block unpacked into
// the stored table and new entries inserted into it, and the stored-data
// check and transfers run over the live header and body. The input, zero
// padded to the first three parts' sizes, is
//
//   the saved ranking block (720 bytes), the stored header and body (32 and
//   630), an offset and a count (two big-endian halfwords) for a write into
//   the stored image, then entries to insert (a row byte and a 21-byte
//   entry, its digits units first).
//
// Promise: every unpacked score is eleven decimal digits and its fields are
// the record's; after an insertion the saved block is the stored table
// packed; every physical block the stored data takes is given back once,
// with nothing written past its end.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/module_space.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/records/ranking_tables.h"

namespace {

using namespace orvane::module;

constexpr uint32_t kBlockBytes = sizeof(SavedRankingBlock);
constexpr uint32_t kStoredHeaderBytes = 32, kStoredBodyBytes = 630;
constexpr uint32_t kWriteBytes = 4, kEntryBytes = 1 + sizeof(DigitRankingEntry);
constexpr uint32_t kPrefixBytes = kBlockBytes + kStoredHeaderBytes + kStoredBodyBytes + kWriteBytes;
constexpr uint32_t kLargestInput = kPrefixBytes + 64 * kEntryBytes;
constexpr uint32_t kCheckCalls = 64, kCheckRecordBytes = 64;
constexpr uint32_t kBlockArea = 1u << 20;

struct State {
  // Guest memory of the target's own: the stage's check record, the source
  // of a write and an entry to insert.
  uint32_t record = 0, source = 0, entry = 0;
} state;

uint8_t* Host(uint32_t address) { return gp<uint8_t>(address).get(); }

void Nothing(PPCContext&, uint8_t*) {}

void Prepare(xrt::testkit::BenchGuestSpace& space) {
  auto& code = space.code();
  const auto at = [](CodeSymbol symbol) { return ThisImage().Address(symbol); };
  for (CodeSymbol symbol : {sym::InitStoredDefaults, sym::CopyStageParams}) {
    code.RegisterFunction(at(symbol), &Nothing);
  }
  orvane::fuzz::DoublePhysicalBlocks(space, kBlockArea);
  state.record = space.Alloc(kCheckRecordBytes);
  state.source = space.Alloc(0x10000);
  state.entry = space.Alloc(sizeof(DigitRankingEntry));
}

// The score an entry's digits (most significant first) stand for, read from
// the units up as the saved block keeps it.
uint64_t SavedNumber(const DigitRankingEntry& e) {
  uint64_t number = 0;
  for (uint32_t k = kRankingDigits; k-- > 0;) number = number * 10 + e.digits[k];
  return number;
}

bool SameFields(const DigitRankingEntry& e, const DigitRankingRecord& r) {
  return e.player == r.player && e.kind == r.kind && e.attributes == r.attributes &&
         e.attribute_c == r.attribute_c && e.player_byte == r.player_byte && e.attribute_d == r.attribute_d &&
         std::memcmp(e.name, r.name, sizeof e.name) == 0;
}

uint32_t Half(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kLargestInput) return 0;
  xrt::testkit::BenchGuestSpace& space = orvane::fuzz::ModuleSpace(kSelaNormalBuild, Prepare);
  std::vector<uint8_t> input(data, data + size);
  if (input.size() < kPrefixBytes) input.resize(kPrefixBytes, 0);
  const uint8_t* at = input.data();
  orvane::fuzz::PhysicalBlocks().Clear();
  GuestContext c = space.Context();

  // The saved block, unpacked as a preparation unpacks it when one is kept.
  const gp<SavedRankingBlock> block = c.Data<SavedRankingBlock>(sym::SavedRankingBlock);
  std::memcpy(block.get(), at, kBlockBytes);
  at += kBlockBytes;
  const gp<DigitRankingTableCells> stored = c.Data<DigitRankingTableCells>(sym::RankingTable);
  if (const uint32_t saved = c.Call<uint32_t>(sym::FindSavedRankingBlock); saved != 0) {
    c.Call(sym::UnpackRankingBlock, saved);
    const auto* records = reinterpret_cast<const DigitRankingRecord*>(block.get());
    for (uint32_t i = 0; i < kRankingCells; ++i) {
      const DigitRankingEntry& e = stored->cells[i];
      FUZZ_CHECK(std::all_of(e.digits, e.digits + kRankingDigits, [](uint8_t d) { return d < 10; }));
      FUZZ_CHECK(SavedNumber(e) == records[i].number.get() % 100000000000ull);
      FUZZ_CHECK(SameFields(e, records[i]));
    }
  }

  // The stored data over the live header and body: the check, a load and a
  // write of the input's count of bytes at its offset.
  std::memcpy(Host(c.Address(sym::StoredHeader)), at, kStoredHeaderBytes);
  std::memcpy(Host(c.Address(sym::StoredBody)), at + kStoredHeaderBytes, kStoredBodyBytes);
  at += kStoredHeaderBytes + kStoredBodyBytes;
  std::memset(Host(state.record), 0, kCheckRecordBytes);
  for (uint32_t calls = 0; c.Call<uint32_t>(sym::RunStoredDataCheck, state.record) != 0;) {
    FUZZ_CHECK(++calls <= kCheckCalls);
  }
  c.Call(sym::LoadStoredBody);
  c.Call(sym::WriteStoredBytes, state.source, Half(at), Half(at + 2));
  at += kWriteBytes;
  FUZZ_CHECK(orvane::fuzz::PhysicalBlocks().empty());

  // New entries into the stored rows (the game's own entries: their digits
  // are decimal).
  const uint32_t entry = state.entry;
  for (const uint8_t* end = input.data() + input.size(); end - at >= kEntryBytes; at += kEntryBytes) {
    std::memcpy(Host(entry), at + 1, sizeof(DigitRankingEntry));
    for (uint32_t k = 0; k < kRankingDigits; ++k) Host(entry)[k] %= 10;
    StatusBytes(c).ranking_block_changed = 0;
    c.Call(sym::InsertRankingEntry, uint32_t{at[0]} % kRankingRows, entry);
    if (StatusBytes(c).ranking_block_changed.get() == 0) continue;
    const auto* records = reinterpret_cast<const DigitRankingRecord*>(block.get());
    for (uint32_t i = 0; i < kRankingCells; ++i) {
      FUZZ_CHECK(records[i].number.get() == SavedNumber(stored->cells[i]));
      FUZZ_CHECK(SameFields(stored->cells[i], records[i]));
    }
  }
  return 0;
}
