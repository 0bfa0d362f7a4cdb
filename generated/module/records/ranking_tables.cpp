// The local ranking tables.
//
// Sections:
//   [Tables]      the two tables, their rows and the saved block
//   [Block]       packing the stored table into the saved block and back
//   [Preparing]   the defaults, and the preparation at a game's start
//   [Inserting]   a new entry into a stored row
//   [Accessors]   single fields, reached from module data
//   [Image]       the stored table handed out whole, a working entry's name
//
// The libraries that keep their scores as decimal digits have rows of 105
// bytes and packing, insertion and accessors of their own; those are not
// built yet, so those libraries register nothing at them. The image and
// name routines are the first character's own in every other character's
// module too; its normal style's are not built yet.
#include "generated/module/records/ranking_tables.h"

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/records/record_head.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [Tables] ----

enum class Ranking : uint8_t { kWorking, kStored };

uint32_t TableAddress(const GuestContext& c, Ranking table) {
  return c.Address(table == Ranking::kWorking ? sym::WorkingRankingTable : sym::RankingTable);
}

// Cell 5 x row + place of a table; the callers keep row and place in range.
gp<RankingEntry> Cell(const GuestContext& c, Ranking table, uint32_t row, uint32_t place) {
  return gp<RankingEntry>(TableAddress(c, table) +
                          static_cast<uint32_t>(sizeof(RankingEntry)) * (kRankingPlaces * row + place));
}

gp<RankingTableCells> Stored(const GuestContext& c) {
  return c.Data<RankingTableCells>(sym::RankingTable);
}

// ---- [Block] ----

void UnpackRankingBlock(GuestContext& c, gp<SavedRankingBlock> block) {
  RankingTableCells& table = *Stored(c);
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const RankingRecord& r = block->records[i];
    RankingEntry& e = table.cells[i];
    e.key = r.key.get();
    e.player = r.player;
    e.kind = r.kind;
    e.attributes = r.attributes;
    e.attribute_c = r.attribute_c;
    e.player_byte = r.player_byte;
    e.attribute_d = r.attribute_d;
    std::memcpy(e.name, r.name, sizeof e.name);
  }
}

void PackRankingBlock(GuestContext& c, gp<SavedRankingBlock> block) {
  const RankingTableCells& table = *Stored(c);
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const RankingEntry& e = table.cells[i];
    RankingRecord& r = block->records[i];
    r.zero = 0;
    r.key = e.key.get();
    std::memcpy(r.name, e.name, sizeof r.name);
    r.player = e.player;
    r.kind = e.kind;
    r.attributes = e.attributes;
    r.attribute_c = e.attribute_c;
    r.player_byte = e.player_byte;
    r.attribute_d = e.attribute_d;
  }
}

// Packs the stored table into a block on the stack and copies that into the
// saved block. The stack block starts zeroed, so the reserved bytes of each
// record are saved as 0 rather than as whatever the stack held.
void SaveStoredRankings(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, sizeof(SavedRankingBlock));
  const gp<SavedRankingBlock> block = frame.Alloc<SavedRankingBlock>();
  PackRankingBlock(c, block);
  *c.Data<SavedRankingBlock>(sym::SavedRankingBlock) = *block;
}

// ---- [Preparing] ----

constexpr uint32_t kRowSizes[] = {80, 105};  // by RankingScoreVersion

uint32_t DefaultRow(const GuestContext& c, uint32_t row) { return Word(c, sym::DefaultRankingRows, row); }

void CopyRow(const GuestContext& c, Ranking table, uint32_t row, uint32_t from) {
  const uint32_t size = RankingRowSize();
  std::memmove(HostOf(TableAddress(c, table) + size * row), HostOf(from), size);
}

void ResetWorkingRankings(GuestContext& c) {
  for (uint32_t r = 0; r < kRankingRows; ++r) CopyRow(c, Ranking::kWorking, r, DefaultRow(c, r));
}

// Without a saved block: the default rows into the stored table (and first
// into the working table), packed into the saved block, which then holds
// nothing changed.
template <bool kAlsoWorking>
void SaveDefaultRankings(GuestContext& c) {
  for (uint32_t r = 0; r < kRankingRows; ++r) {
    if (kAlsoWorking) CopyRow(c, Ranking::kWorking, r, DefaultRow(c, r));
    CopyRow(c, Ranking::kStored, r, DefaultRow(c, r));
  }
  SaveStoredRankings(c);
  Word(c, sym::RankingBlockChanged) = 0;
}

void PrepareRankingTables(GuestContext& c) {
  const uint32_t saved = c.Call<uint32_t>(sym::FindSavedRankingBlock);
  if (saved != 0) {
    UnpackRankingBlock(c, gp<SavedRankingBlock>(saved));
    ResetWorkingRankings(c);
  } else {
    SaveDefaultRankings<true>(c);
  }
}

void PrepareStoredRankings(GuestContext& c) {
  const uint32_t saved = c.Call<uint32_t>(sym::FindSavedRankingBlock);
  if (saved != 0) {
    UnpackRankingBlock(c, gp<SavedRankingBlock>(saved));
  } else {
    SaveDefaultRankings<false>(c);
  }
}

// ---- [Inserting] ----

void InsertRankingEntry(GuestContext& c, uint32_t row, gp<RankingEntry> entry) {
  const uint32_t key = entry->key;
  uint32_t place = 0;
  // An equal key keeps its place: the new entry goes after it.
  while (place < kRankingPlaces && Cell(c, Ranking::kStored, row, place)->key >= key) ++place;
  if (place == kRankingPlaces) return;

  for (uint32_t j = kRankingPlaces - 1; j-- > place;) {
    *Cell(c, Ranking::kStored, row, j + 1) = *Cell(c, Ranking::kStored, row, j);
  }
  std::memmove(Cell(c, Ranking::kStored, row, place).get(), entry.get(), sizeof(RankingEntry));

  const uint32_t first = Cell(c, Ranking::kStored, row, place).address() - TableAddress(c, Ranking::kStored);
  std::memcpy(HostOf(RecordBodyMirror(c) + first), Cell(c, Ranking::kStored, row, place).get(),
              (kRankingPlaces - place) * sizeof(RankingEntry));

  SaveStoredRankings(c);
  Word(c, sym::RankingBlockChanged) = 1;
}

// ---- [Accessors] ----

// A field of a byte of the entry: its offset and the bits it holds.
struct ByteField {
  uint32_t offset;
  uint8_t mask;
  uint8_t shift;
};
constexpr ByteField kPlayer{4, 0xFF, 0};
constexpr ByteField kKind{5, 0xFF, 0};
constexpr ByteField kAttributeA{6, 0x0F, 0};
constexpr ByteField kAttributeB{6, 0xF0, 4};
constexpr ByteField kAttributeC{7, 0xFF, 0};
constexpr ByteField kPlayerByte{8, 0xFF, 0};
constexpr ByteField kAttributeD{9, 0xFF, 0};

uint8_t& FieldByte(const GuestContext& c, Ranking table, uint32_t row, uint32_t place, ByteField f) {
  return HostOf(Cell(c, table, row, place).address())[f.offset];
}

// The setters store the value's low bits and keep the byte's other bits.
template <Ranking kTable, ByteField kField>
void SetRankingByte(GuestContext& c, uint32_t row, uint32_t place, uint32_t value) {
  uint8_t& b = FieldByte(c, kTable, row, place, kField);
  b = static_cast<uint8_t>((b & ~kField.mask) | ((value << kField.shift) & kField.mask));
}

template <Ranking kTable, ByteField kField>
uint32_t GetRankingByte(GuestContext& c, uint32_t row, uint32_t place) {
  return (FieldByte(c, kTable, row, place, kField) & kField.mask) >> kField.shift;
}

template <Ranking kTable>
void SetRankingKey(GuestContext& c, uint32_t row, uint32_t place, uint32_t value) {
  Cell(c, kTable, row, place)->key = value;
}

template <Ranking kTable>
uint32_t GetRankingKey(GuestContext& c, uint32_t row, uint32_t place) {
  return Cell(c, kTable, row, place)->key;
}

template <Ranking kTable>
uint32_t GetRankingName(GuestContext& c, uint32_t row, uint32_t place) {
  return Cell(c, kTable, row, place).address() + static_cast<uint32_t>(offsetof(RankingEntry, name));
}

// ---- [Image] ----

void SetStageStateWord(GuestContext& c, uint32_t value) { Word(c, sym::ParticleRingContext) = value; }

uint32_t GetStoredRankingImage(GuestContext& c, gp<be<uint32_t>> size) {
  *size = static_cast<uint32_t>(sizeof(RankingTableCells));
  return TableAddress(c, Ranking::kStored);
}

void SetWorkingRankingName(GuestContext& c, uint32_t row, uint32_t place, uint32_t name) {
  uint8_t* to = Cell(c, Ranking::kWorking, row, place)->name;
  for (uint32_t i = 0; i < 4; ++i) to[i] = *HostOf(name + i);
}

}  // namespace

uint32_t RankingRowSize() { return kRowSizes[static_cast<size_t>(Build().ranking_scores)]; }

#define RANKING_ROUTINE(symbol, ...) \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::ranking_scores, __VA_ARGS__, kNotBuilt)

XRT_GUEST_ROUTINE(sym::ResetWorkingRankings, ResetWorkingRankings);
RANKING_ROUTINE(sym::UnpackRankingBlock, &UnpackRankingBlock);
RANKING_ROUTINE(sym::PackRankingBlock, &PackRankingBlock);
RANKING_ROUTINE(sym::InsertRankingEntry, &InsertRankingEntry);
RANKING_ROUTINE(sym::PrepareRankingTables, &PrepareRankingTables);
RANKING_ROUTINE(sym::PrepareStoredRankings, &PrepareStoredRankings);

// The image and name routines: the same in the other characters' modules,
// whatever their rows.
ORVANE_ROUTINE_VERSIONS(sym::SetStageStateWord, &BuildDescriptor::ranking_image, &SetStageStateWord, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::GetStoredRankingImage, &BuildDescriptor::ranking_image, &GetStoredRankingImage,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SetWorkingRankingName, &BuildDescriptor::ranking_image, &SetWorkingRankingName,
                        kNotBuilt);

// The accessors, in the image's order.
RANKING_ROUTINE(sym::SetWorkingRankingAttributeD, &SetRankingByte<Ranking::kWorking, kAttributeD>);
RANKING_ROUTINE(sym::SetWorkingRankingPlayerByte, &SetRankingByte<Ranking::kWorking, kPlayerByte>);
RANKING_ROUTINE(sym::SetWorkingRankingAttributeC, &SetRankingByte<Ranking::kWorking, kAttributeC>);
RANKING_ROUTINE(sym::SetWorkingRankingAttributeB, &SetRankingByte<Ranking::kWorking, kAttributeB>);
RANKING_ROUTINE(sym::SetWorkingRankingAttributeA, &SetRankingByte<Ranking::kWorking, kAttributeA>);
RANKING_ROUTINE(sym::SetWorkingRankingKind, &SetRankingByte<Ranking::kWorking, kKind>);
RANKING_ROUTINE(sym::SetWorkingRankingPlayer, &SetRankingByte<Ranking::kWorking, kPlayer>);
RANKING_ROUTINE(sym::SetWorkingRankingKey, &SetRankingKey<Ranking::kWorking>);
RANKING_ROUTINE(sym::GetStoredRankingName, &GetRankingName<Ranking::kStored>);
RANKING_ROUTINE(sym::GetWorkingRankingName, &GetRankingName<Ranking::kWorking>);
RANKING_ROUTINE(sym::GetStoredRankingAttributeD, &GetRankingByte<Ranking::kStored, kAttributeD>);
RANKING_ROUTINE(sym::GetWorkingRankingAttributeD, &GetRankingByte<Ranking::kWorking, kAttributeD>);
RANKING_ROUTINE(sym::GetStoredRankingPlayerByte, &GetRankingByte<Ranking::kStored, kPlayerByte>);
RANKING_ROUTINE(sym::GetWorkingRankingPlayerByte, &GetRankingByte<Ranking::kWorking, kPlayerByte>);
RANKING_ROUTINE(sym::GetStoredRankingAttributeC, &GetRankingByte<Ranking::kStored, kAttributeC>);
RANKING_ROUTINE(sym::GetWorkingRankingAttributeC, &GetRankingByte<Ranking::kWorking, kAttributeC>);
RANKING_ROUTINE(sym::GetWorkingRankingAttributeB, &GetRankingByte<Ranking::kWorking, kAttributeB>);
RANKING_ROUTINE(sym::GetStoredRankingAttributeA, &GetRankingByte<Ranking::kStored, kAttributeA>);
RANKING_ROUTINE(sym::GetWorkingRankingAttributeA, &GetRankingByte<Ranking::kWorking, kAttributeA>);
RANKING_ROUTINE(sym::GetStoredRankingKind, &GetRankingByte<Ranking::kStored, kKind>);
RANKING_ROUTINE(sym::GetWorkingRankingKind, &GetRankingByte<Ranking::kWorking, kKind>);
RANKING_ROUTINE(sym::GetStoredRankingPlayer, &GetRankingByte<Ranking::kStored, kPlayer>);
RANKING_ROUTINE(sym::GetWorkingRankingPlayer, &GetRankingByte<Ranking::kWorking, kPlayer>);
RANKING_ROUTINE(sym::GetStoredRankingKey, &GetRankingKey<Ranking::kStored>);
RANKING_ROUTINE(sym::GetWorkingRankingKey, &GetRankingKey<Ranking::kWorking>);

#undef RANKING_ROUTINE

}  // namespace orvane::module
