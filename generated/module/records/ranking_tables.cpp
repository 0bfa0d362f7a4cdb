// The local ranking tables.
//
// Sections:
//   [Tables]      the two tables, their rows and the saved block
//   [Block]       packing the stored table into the saved block and back
//   [Preparing]   the defaults, and the preparation at a game's start
//   [Inserting]   a new entry into a stored row
//   [Accessors]   single fields, reached from module data
//   [Image]       the stored table handed out whole, a working entry's name
//   [Digit scores] the tables of the libraries whose scores are decimal digits
//
// The libraries that keep their scores as decimal digits have rows of 105
// bytes and packing, accessors, a name setter and (the first character's
// normal module) an insertion of their own; their preparations run the same
// steps over their own packing. The third character's modules insert with a
// routine of their own, not built yet, so they register nothing there. The
// image routines are the first character's own in every other character's
// module too; its normal style hands out its whole digit table.
#include "generated/module/records/ranking_tables.h"

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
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

// Packing and unpacking of a saved block, by the form of the table's entries.
using BlockRoutine = void (*)(GuestContext&, gp<SavedRankingBlock>);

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
template <BlockRoutine kPack>
void SaveStoredRankings(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, sizeof(SavedRankingBlock));
  const gp<SavedRankingBlock> block = frame.Alloc<SavedRankingBlock>();
  kPack(c, block);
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
template <bool kAlsoWorking, BlockRoutine kPack>
void SaveDefaultRankings(GuestContext& c) {
  for (uint32_t r = 0; r < kRankingRows; ++r) {
    if (kAlsoWorking) CopyRow(c, Ranking::kWorking, r, DefaultRow(c, r));
    CopyRow(c, Ranking::kStored, r, DefaultRow(c, r));
  }
  SaveStoredRankings<kPack>(c);
  StatusBytes(c).ranking_block_changed = 0;
}

template <BlockRoutine kUnpack, BlockRoutine kPack>
void PrepareRankingTables(GuestContext& c) {
  const uint32_t saved = c.Call<uint32_t>(sym::FindSavedRankingBlock);
  if (saved != 0) {
    kUnpack(c, gp<SavedRankingBlock>(saved));
    ResetWorkingRankings(c);
  } else {
    SaveDefaultRankings<true, kPack>(c);
  }
}

template <BlockRoutine kUnpack, BlockRoutine kPack>
void PrepareStoredRankings(GuestContext& c) {
  const uint32_t saved = c.Call<uint32_t>(sym::FindSavedRankingBlock);
  if (saved != 0) {
    kUnpack(c, gp<SavedRankingBlock>(saved));
  } else {
    SaveDefaultRankings<false, kPack>(c);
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

  SaveStoredRankings<&PackRankingBlock>(c);
  StatusBytes(c).ranking_block_changed = 1;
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

// The size written is that of the table's cells: 480 bytes of word keys, or
// 630 bytes of digit entries. The image routine is described as one routine
// for every module, handing out 480 bytes, while the digit-score modules lay
// their table out in rows of 105 bytes; read that way, the third character's
// modules would hand out the first 480 bytes of a 630-byte table, and a
// ranking kept through the image would lose the last rows. The table's own
// layout decides what its image is: the size follows the rows.
template <typename Cells>
uint32_t GetStoredRankingImage(GuestContext& c, gp<be<uint32_t>> size) {
  *size = static_cast<uint32_t>(sizeof(Cells));
  return TableAddress(c, Ranking::kStored);
}

void SetWorkingRankingName(GuestContext& c, uint32_t row, uint32_t place, uint32_t name) {
  uint8_t* to = Cell(c, Ranking::kWorking, row, place)->name;
  for (uint32_t i = 0; i < 4; ++i) to[i] = *HostOf(name + i);
}

// ---- [Digit scores] ----
//
// The libraries that keep their scores as eleven decimal digits: 21-byte
// entries whose digits stand most significant first, while the digit arrays
// the routines exchange with their callers hold the units first; every move
// between the two reverses the order. The saved block keeps each score as
// the number whose digits are the entry's read from the units up, the form
// the existing saves of these libraries hold.

gp<DigitRankingEntry> DigitCell(const GuestContext& c, Ranking table, uint32_t row, uint32_t place) {
  return gp<DigitRankingEntry>(TableAddress(c, table) +
                               static_cast<uint32_t>(sizeof(DigitRankingEntry)) * (kRankingPlaces * row + place));
}

gp<DigitRankingTableCells> DigitStored(const GuestContext& c) {
  return c.Data<DigitRankingTableCells>(sym::RankingTable);
}

void UnpackDigitRankingBlock(GuestContext& c, gp<SavedRankingBlock> block) {
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const gp<DigitRankingRecord> r(block.address() + i * static_cast<uint32_t>(sizeof(DigitRankingRecord)));
    const uint32_t entry = DigitStored(c).address() + i * static_cast<uint32_t>(sizeof(DigitRankingEntry));
    // Only the eleven lowest decimal digits of the number come back.
    c.Call(sym::WideScoreToDigits, entry, r->number.get());
    DigitRankingEntry& e = *gp<DigitRankingEntry>(entry);
    e.player = r->player;
    e.kind = r->kind;
    e.attributes = r->attributes;
    e.attribute_c = r->attribute_c;
    e.player_byte = r->player_byte;
    e.attribute_d = r->attribute_d;
    std::memcpy(e.name, r->name, sizeof e.name);
  }
}

void PackDigitRankingBlock(GuestContext& c, gp<SavedRankingBlock> block) {
  const DigitRankingTableCells& table = *DigitStored(c);
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const DigitRankingEntry& e = table.cells[i];
    DigitRankingRecord& r = *gp<DigitRankingRecord>(block.address() +
                                                    i * static_cast<uint32_t>(sizeof(DigitRankingRecord)));
    uint64_t number = 0;
    for (uint32_t k = kRankingDigits; k-- > 0;) number = number * 10 + e.digits[k];
    r.number = number;
    std::memcpy(r.name, e.name, sizeof r.name);
    r.player = e.player;
    r.kind = e.kind;
    r.attributes = e.attributes;
    r.attribute_c = e.attribute_c;
    r.player_byte = e.player_byte;
    r.attribute_d = e.attribute_d;
  }
}

// The digits of an entry turned round into an array of the units first, or
// back.
void ReverseDigits(uint8_t* to, const uint8_t* from) {
  for (uint32_t i = 0; i < kRankingDigits; ++i) to[kRankingDigits - 1 - i] = from[i];
}

void InsertDigitRankingEntry(GuestContext& c, uint32_t row, uint32_t entry) {
  StackFrame frame(c.ctx, c.base, 16);
  const gp<uint8_t> stored = frame.Alloc<uint8_t>(16);

  // An equal score keeps its place: the new entry goes below it.
  uint32_t place = 0;
  for (; place < kRankingPlaces; ++place) {
    ReverseDigits(stored.get(), DigitCell(c, Ranking::kStored, row, place)->digits);
    if (static_cast<int32_t>(c.Call<uint32_t>(sym::CompareScoreDigits, stored.address(), entry)) < 0) break;
  }
  if (place == kRankingPlaces) return;

  for (uint32_t j = kRankingPlaces - 1; j-- > place;) {
    *DigitCell(c, Ranking::kStored, row, j + 1) = *DigitCell(c, Ranking::kStored, row, j);
  }
  DigitRankingEntry& e = *DigitCell(c, Ranking::kStored, row, place);
  std::memmove(&e, HostOf(entry), sizeof(DigitRankingEntry));
  uint8_t units_first[kRankingDigits];
  std::memcpy(units_first, HostOf(entry), kRankingDigits);
  ReverseDigits(e.digits, units_first);

  SaveStoredRankings<&PackDigitRankingBlock>(c);
  StatusBytes(c).ranking_block_changed = 1;
}

uint8_t& DigitFieldByte(const GuestContext& c, Ranking table, uint32_t row, uint32_t place, ByteField f) {
  // The fields lie 7 bytes further on than in a word-key entry.
  constexpr uint32_t kShift = offsetof(DigitRankingEntry, player) - offsetof(RankingEntry, player);
  return HostOf(DigitCell(c, table, row, place).address())[f.offset + kShift];
}

template <Ranking kTable, ByteField kField>
void SetDigitRankingByte(GuestContext& c, uint32_t row, uint32_t place, uint32_t value) {
  uint8_t& b = DigitFieldByte(c, kTable, row, place, kField);
  b = static_cast<uint8_t>((b & ~kField.mask) | ((value << kField.shift) & kField.mask));
}

template <Ranking kTable, ByteField kField>
uint32_t GetDigitRankingByte(GuestContext& c, uint32_t row, uint32_t place) {
  return (DigitFieldByte(c, kTable, row, place, kField) & kField.mask) >> kField.shift;
}

// The score setter takes an array of the units first and stores it turned
// round; the getters hand it back the same way.
template <Ranking kTable>
void SetDigitRankingScore(GuestContext& c, uint32_t row, uint32_t place, uint32_t digits) {
  uint8_t from[kRankingDigits];
  std::memcpy(from, HostOf(digits), kRankingDigits);
  ReverseDigits(DigitCell(c, kTable, row, place)->digits, from);
}

template <Ranking kTable>
void GetDigitRankingScore(GuestContext& c, uint32_t row, uint32_t place, uint32_t digits) {
  uint8_t to[kRankingDigits];
  ReverseDigits(to, DigitCell(c, kTable, row, place)->digits);
  std::memcpy(HostOf(digits), to, kRankingDigits);
}

template <Ranking kTable>
uint32_t GetDigitRankingName(GuestContext& c, uint32_t row, uint32_t place) {
  return DigitCell(c, kTable, row, place).address() + static_cast<uint32_t>(offsetof(DigitRankingEntry, name));
}

void SetWorkingDigitRankingName(GuestContext& c, uint32_t row, uint32_t place, uint32_t name) {
  uint8_t* to = DigitCell(c, Ranking::kWorking, row, place)->name;
  for (uint32_t i = 0; i < 4; ++i) to[i] = *HostOf(name + i);
}

}  // namespace

uint32_t RankingRowSize() { return kRowSizes[static_cast<size_t>(Build().ranking_scores)]; }

// The routines that both kinds of table have: the word-key version and the
// digit version.
#define BOTH_RANKING_ROUTINE(symbol, ...) \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::ranking_scores, __VA_ARGS__)

XRT_GUEST_ROUTINE(sym::ResetWorkingRankings, ResetWorkingRankings);
BOTH_RANKING_ROUTINE(sym::UnpackRankingBlock, &UnpackRankingBlock, &UnpackDigitRankingBlock);
BOTH_RANKING_ROUTINE(sym::PackRankingBlock, &PackRankingBlock, &PackDigitRankingBlock);
// The third character's digit tables insert with a routine of their own.
ORVANE_ROUTINE_VERSIONS(sym::InsertRankingEntry, &BuildDescriptor::best_score_routines, &InsertRankingEntry,
                        &InsertDigitRankingEntry, kNotBuilt);
BOTH_RANKING_ROUTINE(sym::PrepareRankingTables, &PrepareRankingTables<&UnpackRankingBlock, &PackRankingBlock>,
                     &PrepareRankingTables<&UnpackDigitRankingBlock, &PackDigitRankingBlock>);
BOTH_RANKING_ROUTINE(sym::PrepareStoredRankings, &PrepareStoredRankings<&UnpackRankingBlock, &PackRankingBlock>,
                     &PrepareStoredRankings<&UnpackDigitRankingBlock, &PackDigitRankingBlock>);

// Every module has the stage state word and its setter. The table image and
// the name setter follow the entry's layout.
XRT_GUEST_ROUTINE(sym::SetStageStateWord, SetStageStateWord);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingImage, &GetStoredRankingImage<RankingTableCells>,
                     &GetStoredRankingImage<DigitRankingTableCells>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingName, &SetWorkingRankingName, &SetWorkingDigitRankingName);

// The accessors, in the image's order.
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingAttributeD,
                     &SetRankingByte<Ranking::kWorking, kAttributeD>, &SetDigitRankingByte<Ranking::kWorking, kAttributeD>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingPlayerByte,
                     &SetRankingByte<Ranking::kWorking, kPlayerByte>, &SetDigitRankingByte<Ranking::kWorking, kPlayerByte>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingAttributeC,
                     &SetRankingByte<Ranking::kWorking, kAttributeC>, &SetDigitRankingByte<Ranking::kWorking, kAttributeC>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingAttributeB,
                     &SetRankingByte<Ranking::kWorking, kAttributeB>, &SetDigitRankingByte<Ranking::kWorking, kAttributeB>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingAttributeA,
                     &SetRankingByte<Ranking::kWorking, kAttributeA>, &SetDigitRankingByte<Ranking::kWorking, kAttributeA>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingKind,
                     &SetRankingByte<Ranking::kWorking, kKind>, &SetDigitRankingByte<Ranking::kWorking, kKind>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingPlayer,
                     &SetRankingByte<Ranking::kWorking, kPlayer>, &SetDigitRankingByte<Ranking::kWorking, kPlayer>);
BOTH_RANKING_ROUTINE(sym::SetWorkingRankingKey,
                     &SetRankingKey<Ranking::kWorking>, &SetDigitRankingScore<Ranking::kWorking>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingName,
                     &GetRankingName<Ranking::kStored>, &GetDigitRankingName<Ranking::kStored>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingName,
                     &GetRankingName<Ranking::kWorking>, &GetDigitRankingName<Ranking::kWorking>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingAttributeD,
                     &GetRankingByte<Ranking::kStored, kAttributeD>, &GetDigitRankingByte<Ranking::kStored, kAttributeD>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingAttributeD,
                     &GetRankingByte<Ranking::kWorking, kAttributeD>, &GetDigitRankingByte<Ranking::kWorking, kAttributeD>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingPlayerByte,
                     &GetRankingByte<Ranking::kStored, kPlayerByte>, &GetDigitRankingByte<Ranking::kStored, kPlayerByte>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingPlayerByte,
                     &GetRankingByte<Ranking::kWorking, kPlayerByte>, &GetDigitRankingByte<Ranking::kWorking, kPlayerByte>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingAttributeC,
                     &GetRankingByte<Ranking::kStored, kAttributeC>, &GetDigitRankingByte<Ranking::kStored, kAttributeC>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingAttributeC,
                     &GetRankingByte<Ranking::kWorking, kAttributeC>, &GetDigitRankingByte<Ranking::kWorking, kAttributeC>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingAttributeB,
                     &GetRankingByte<Ranking::kWorking, kAttributeB>, &GetDigitRankingByte<Ranking::kWorking, kAttributeB>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingAttributeA,
                     &GetRankingByte<Ranking::kStored, kAttributeA>, &GetDigitRankingByte<Ranking::kStored, kAttributeA>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingAttributeA,
                     &GetRankingByte<Ranking::kWorking, kAttributeA>, &GetDigitRankingByte<Ranking::kWorking, kAttributeA>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingKind,
                     &GetRankingByte<Ranking::kStored, kKind>, &GetDigitRankingByte<Ranking::kStored, kKind>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingKind,
                     &GetRankingByte<Ranking::kWorking, kKind>, &GetDigitRankingByte<Ranking::kWorking, kKind>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingPlayer,
                     &GetRankingByte<Ranking::kStored, kPlayer>, &GetDigitRankingByte<Ranking::kStored, kPlayer>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingPlayer,
                     &GetRankingByte<Ranking::kWorking, kPlayer>, &GetDigitRankingByte<Ranking::kWorking, kPlayer>);
BOTH_RANKING_ROUTINE(sym::GetStoredRankingKey,
                     &GetRankingKey<Ranking::kStored>, &GetDigitRankingScore<Ranking::kStored>);
BOTH_RANKING_ROUTINE(sym::GetWorkingRankingKey,
                     &GetRankingKey<Ranking::kWorking>, &GetDigitRankingScore<Ranking::kWorking>);

#undef BOTH_RANKING_ROUTINE

}  // namespace orvane::module
