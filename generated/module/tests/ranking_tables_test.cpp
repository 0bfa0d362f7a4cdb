#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "generated/module/records/ranking_tables.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kTableBytes = 480, kBlockBytes = 720, kMirrorOffset = 28;

// The ranking tables on synthetic memory: six default rows whose bytes come
// from a seeded generator, and helpers to read and fill the tables.
class RankingTablesTest : public ModuleTest {
 protected:
  explicit RankingTablesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t r = 0; r < kRankingRows; ++r) {
      default_rows_[r] = Alloc(128);
      Fill(default_rows_[r], 128);
      SetWord(sym::DefaultRankingRows, default_rows_[r], r);
    }
  }
  uint32_t Working() { return Addr(sym::WorkingRankingTable); }
  uint32_t Stored() { return Addr(sym::RankingTable); }
  uint32_t Mirror() { return Addr(sym::RecordExchangeBuffer) + kMirrorOffset; }
  uint32_t Block() { return Addr(sym::SavedRankingBlock); }
  uint32_t Changed() { return FlowStatus().ranking_block_changed.get(); }

  Bytes Read(uint32_t address, uint32_t size) {
    const uint8_t* p = HostOf(address);
    return Bytes(p, p + size);
  }
  void Fill(uint32_t address, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) Poke<uint8_t>(address + i, static_cast<uint8_t>(random_()));
  }
  void Set(uint32_t address, uint32_t size, uint8_t value) { std::memset(HostOf(address), value, size); }

  // An entry at `address` with `key` and seeded bytes after it.
  void PutEntry(uint32_t address, uint32_t key) {
    Fill(address, 16);
    Poke<uint32_t>(address, key);
  }
  uint32_t KeyAt(uint32_t table, uint32_t row, uint32_t place) {
    return Peek<uint32_t>(table + 80 * row + 16 * place);
  }

  // The record a packed cell must hold, from an entry's 16 bytes.
  static std::array<uint8_t, 18> Packed(const Bytes& e) {
    return {0, 0, 0, 0, e[0], e[1], e[2], e[3], e[10], e[11], e[12], e[13], e[4], e[5], e[6], e[7], e[8], e[9]};
  }
  std::array<uint8_t, 18> RecordAt(uint32_t block, uint32_t cell) {
    std::array<uint8_t, 18> r{};
    std::memcpy(r.data(), HostOf(block + 24 * cell), r.size());
    return r;
  }

  std::mt19937 random_{0x5EED2701u};
  std::array<uint32_t, kRankingRows> default_rows_{};
};

TEST_F(RankingTablesTest, InsertionKeepsEqualKeysAheadAndRefreshesTheMirrorFromItsPlace) {
  struct Case {
    uint32_t row, key;
    int place;  // -1: not placed
    std::array<uint32_t, 5> keys;
  };
  const std::vector<Case> cases = {
      {2, 500, 3, {900, 700, 500, 500, 300}},  // after the equal key; 100 is dropped
      {2, 99, -1, {900, 700, 500, 300, 100}},  // below every key
      {5, 100, -1, {900, 700, 500, 300, 100}},  // equal to the last: never displaces it
      {5, 150, 4, {900, 700, 500, 300, 150}},
      {0, 0xF0000000, 0, {0xF0000000, 900, 700, 500, 300}},  // unsigned compare
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    const uint32_t row = Stored() + 80 * k.row;
    const uint32_t keys[] = {900, 700, 500, 300, 100};
    for (uint32_t p = 0; p < 5; ++p) PutEntry(row + 16 * p, keys[p]);
    Set(Mirror(), kTableBytes, 0xEE);
    Set(Block(), kBlockBytes, 0x11);
    FlowStatus().ranking_block_changed = 7;
    const uint32_t entry = Alloc(16);
    PutEntry(entry, k.key);
    const Bytes before = Read(row, 80), added = Read(entry, 16);

    Call(sym::InsertRankingEntry, k.row, entry);

    for (uint32_t p = 0; p < 5; ++p) EXPECT_EQ(KeyAt(Stored(), k.row, p), k.keys[p]) << p;
    if (k.place < 0) {
      EXPECT_EQ(Read(row, 80), before);
      EXPECT_EQ(Read(Mirror(), kTableBytes), Bytes(kTableBytes, 0xEE));
      EXPECT_EQ(Read(Block(), kBlockBytes), Bytes(kBlockBytes, 0x11));
      EXPECT_EQ(Changed(), 7u);
      continue;
    }
    const uint32_t place = static_cast<uint32_t>(k.place);
    // Whole entries move: the places before stay, the new entry's 16 bytes
    // stand at its place and the ones after it are shifted down by one.
    EXPECT_EQ(Read(row, 16 * place), Bytes(before.begin(), before.begin() + 16 * place));
    EXPECT_EQ(Read(row + 16 * place, 16), added);
    EXPECT_EQ(Read(row + 16 * (place + 1), 16 * (4 - place)),
              Bytes(before.begin() + 16 * place, before.begin() + 64));
    // The mirror holds exactly the changed cells.
    const uint32_t first = 80 * k.row + 16 * place;
    Bytes mirror(kTableBytes, 0xEE);
    std::memcpy(mirror.data() + first, HostOf(Stored() + first), 80 * (k.row + 1) - first);
    EXPECT_EQ(Read(Mirror(), kTableBytes), mirror);
    // The saved block is the stored table packed.
    for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
      EXPECT_EQ(RecordAt(Block(), cell), Packed(Read(Stored() + 16 * cell, 16))) << cell;
    }
    EXPECT_EQ(Changed(), 1u);
  }
}

TEST_F(RankingTablesTest, PackingMovesTheFieldsAndLeavesTheReservedBytes) {
  Fill(Stored(), kTableBytes);
  const uint32_t buffer = Alloc(kBlockBytes);
  Set(buffer, kBlockBytes, 0xAB);
  Call(sym::PackRankingBlock, buffer);
  for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(RecordAt(buffer, cell), Packed(Read(Stored() + 16 * cell, 16)));
    EXPECT_EQ(Read(buffer + 24 * cell + 18, 6), Bytes(6, 0xAB));
  }

  // Unpacking ignores the first words and the reserved bytes and leaves
  // bytes +14 and +15 of the entries: the table comes back as it was.
  const Bytes table = Read(Stored(), kTableBytes);
  for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
    Fill(buffer + 24 * cell, 4);
    Fill(buffer + 24 * cell + 18, 6);
  }
  Set(Stored(), kTableBytes, 0);
  for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
    std::memcpy(HostOf(Stored() + 16 * cell + 14), table.data() + 16 * cell + 14, 2);
  }
  Call(sym::UnpackRankingBlock, buffer);
  EXPECT_EQ(Read(Stored(), kTableBytes), table);
}

TEST_F(RankingTablesTest, PreparingWithAnEmptyBlockSavesTheDefaultsAndFindsThemNextTime) {
  // Whatever the stack held never reaches the saved block.
  Set(static_cast<uint32_t>(ctx().r1) - 0x1000, 0x1000, 0xCD);
  FlowStatus().ranking_block_changed = 7;
  Call(sym::PrepareRankingTables);

  for (uint32_t r = 0; r < kRankingRows; ++r) {
    const Bytes defaults = Read(default_rows_[r], 80);
    EXPECT_EQ(Read(Working() + 80 * r, 80), defaults) << r;
    EXPECT_EQ(Read(Stored() + 80 * r, 80), defaults) << r;
  }
  for (uint32_t cell = 0; cell < kRankingCells; ++cell) {
    EXPECT_EQ(RecordAt(Block(), cell), Packed(Read(Stored() + 16 * cell, 16))) << cell;
    EXPECT_EQ(Read(Block() + 24 * cell + 18, 6), Bytes(6, 0)) << cell;
  }
  EXPECT_EQ(Changed(), 0u);

  // The block is saved now: the next preparation unpacks it and resets the
  // working table only.
  Poke<uint32_t>(Block() + 4, 0x12345678);
  Set(Working(), kTableBytes, 0x77);
  FlowStatus().ranking_block_changed = 7;
  Call(sym::PrepareRankingTables);
  EXPECT_EQ(KeyAt(Stored(), 0, 0), 0x12345678u);
  EXPECT_EQ(Read(Working(), 80), Read(default_rows_[0], 80));
  EXPECT_EQ(Changed(), 7u);
}

TEST_F(RankingTablesTest, PreparingTheStoredTableAloneLeavesTheWorkingTable) {
  struct Case {
    const char* name;
    bool saved;
  };
  for (const Case& k : {Case{"empty block", false}, Case{"saved block", true}}) {
    SCOPED_TRACE(k.name);
    Set(Block(), kBlockBytes, 0);
    if (k.saved) Poke<uint32_t>(Block() + 24 * 29 + 4, 0xBEEF);
    Set(Working(), kTableBytes, 0x77);
    FlowStatus().ranking_block_changed = 7;
    Call(sym::PrepareStoredRankings);
    EXPECT_EQ(Read(Working(), kTableBytes), Bytes(kTableBytes, 0x77));
    if (k.saved) {
      EXPECT_EQ(KeyAt(Stored(), 5, 4), 0xBEEFu);
      EXPECT_EQ(Changed(), 7u);
    } else {
      EXPECT_EQ(Read(Stored() + 400, 80), Read(default_rows_[5], 80));
      EXPECT_EQ(RecordAt(Block(), 29), Packed(Read(Stored() + 464, 16)));
      EXPECT_EQ(Changed(), 0u);
    }
  }
}

TEST_F(RankingTablesTest, ASavedBlockIsFoundByAnyOfItsBytes) {
  EXPECT_EQ(Call<uint32_t>(sym::FindSavedRankingBlock), 0u);
  for (uint32_t offset : {0u, 18u, 719u}) {
    SCOPED_TRACE(offset);
    Set(Block(), kBlockBytes, 0);
    Poke<uint8_t>(Block() + offset, 1);
    EXPECT_EQ(Call<uint32_t>(sym::FindSavedRankingBlock), Block());
  }
  // Only the last byte set: the block counts as saved and is unpacked, the
  // reserved byte itself being read by nobody.
  Fill(Stored(), kTableBytes);
  Call(sym::PrepareRankingTables);
  EXPECT_EQ(KeyAt(Stored(), 5, 4), 0u);
  EXPECT_EQ(Read(Block(), kBlockBytes - 1), Bytes(kBlockBytes - 1, 0));
}

// The block the main image hands over with command 20 is the saved ranking
// block itself: the next preparation unpacks it, and the stage start's test
// finds it there.
TEST_F(RankingTablesTest, TheBlockHandedOverByCommand20IsTheSavedRanking) {
  const uint32_t handed = Alloc(kBlockBytes);
  Poke<uint32_t>(handed + 24 * 7 + 4, 0xC0DE2000);
  EXPECT_EQ(Command(20, Words({handed, 0})), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::FindSavedRankingBlock), Block());
  Call(sym::PrepareRankingTables);
  EXPECT_EQ(KeyAt(Stored(), 1, 2), 0xC0DE2000u);
  EXPECT_EQ(Read(Working(), 80), Read(default_rows_[0], 80));
}

// A block the main image hands over becomes the saved block, and its changed
// word takes the value handed with it; no block changes neither.
TEST_F(RankingTablesTest, AReceivedRankingIsTheSavedBlockWithItsChangedWord) {
  const uint32_t handed = Alloc(kBlockBytes);
  Fill(handed, kBlockBytes);
  Fill(Block(), kBlockBytes);
  const Bytes before = Read(Block(), kBlockBytes);
  FlowStatus().ranking_block_changed = 7;
  Call(sym::ReceiveSavedRanking, 0u, 1u);
  EXPECT_EQ(Read(Block(), kBlockBytes), before);
  EXPECT_EQ(Changed(), 7u);
  for (uint32_t changed : {1u, 0u}) {
    SCOPED_TRACE(changed);
    Call(sym::ReceiveSavedRanking, handed, changed);
    EXPECT_EQ(Read(Block(), kBlockBytes), Read(handed, kBlockBytes));
    EXPECT_EQ(Changed(), changed);
  }
}

// The accessors: row 2, place 3 (cell 13) of the working or stored table.
struct Accessor {
  CodeSymbol symbol;
  bool stored;
  uint32_t offset;
  uint8_t mask;  // the bits of the byte the field holds; 0: the key word
  bool setter;
};
constexpr uint8_t kKeyWord = 0;
const Accessor kAccessors[] = {
    {sym::SetWorkingRankingAttributeD, false, 9, 0xFF, true},
    {sym::SetWorkingRankingPlayerByte, false, 8, 0xFF, true},
    {sym::SetWorkingRankingAttributeC, false, 7, 0xFF, true},
    {sym::SetWorkingRankingAttributeB, false, 6, 0xF0, true},
    {sym::SetWorkingRankingAttributeA, false, 6, 0x0F, true},
    {sym::SetWorkingRankingKind, false, 5, 0xFF, true},
    {sym::SetWorkingRankingPlayer, false, 4, 0xFF, true},
    {sym::SetWorkingRankingKey, false, 0, kKeyWord, true},
    {sym::GetStoredRankingAttributeD, true, 9, 0xFF, false},
    {sym::GetWorkingRankingAttributeD, false, 9, 0xFF, false},
    {sym::GetStoredRankingPlayerByte, true, 8, 0xFF, false},
    {sym::GetWorkingRankingPlayerByte, false, 8, 0xFF, false},
    {sym::GetStoredRankingAttributeC, true, 7, 0xFF, false},
    {sym::GetWorkingRankingAttributeC, false, 7, 0xFF, false},
    {sym::GetWorkingRankingAttributeB, false, 6, 0xF0, false},
    {sym::GetStoredRankingAttributeA, true, 6, 0x0F, false},
    {sym::GetWorkingRankingAttributeA, false, 6, 0x0F, false},
    {sym::GetStoredRankingKind, true, 5, 0xFF, false},
    {sym::GetWorkingRankingKind, false, 5, 0xFF, false},
    {sym::GetStoredRankingPlayer, true, 4, 0xFF, false},
    {sym::GetWorkingRankingPlayer, false, 4, 0xFF, false},
    {sym::GetStoredRankingKey, true, 0, kKeyWord, false},
    {sym::GetWorkingRankingKey, false, 0, kKeyWord, false},
};

TEST_F(RankingTablesTest, AccessorsReachOneFieldOfOneCell) {
  constexpr uint32_t kRow = 2, kPlace = 3, kCell = 13;
  for (const Accessor& a : kAccessors) {
    SCOPED_TRACE(ThisImage().Address(a.symbol));
    Fill(Working(), kTableBytes);
    Fill(Stored(), kTableBytes);
    const uint32_t table = a.stored ? Stored() : Working();
    const uint32_t field = table + 16 * kCell + a.offset;
    Bytes expected = Read(table, kTableBytes);
    const Bytes other = Read(a.stored ? Working() : Stored(), kTableBytes);

    if (a.setter) {
      // The value's low bits only; r3 comes back as it went in.
      const uint32_t value = a.mask == kKeyWord ? 0xCAFEF00Du : 0x31Fu;
      EXPECT_EQ(Call<uint32_t>(a.symbol, kRow, kPlace, value), kRow);
      if (a.mask == kKeyWord) {
        expected[16 * kCell] = 0xCA, expected[16 * kCell + 1] = 0xFE;
        expected[16 * kCell + 2] = 0xF0, expected[16 * kCell + 3] = 0x0D;
      } else {
        const uint8_t bits = a.mask == 0xF0 ? 0xF0 : static_cast<uint8_t>(0x1F & a.mask);
        uint8_t& b = expected[16 * kCell + a.offset];
        b = static_cast<uint8_t>((b & ~a.mask) | bits);
      }
      EXPECT_EQ(Read(table, kTableBytes), expected);
    } else {
      const uint32_t want = a.mask == kKeyWord ? Peek<uint32_t>(field)
                            : a.mask == 0xF0   ? Peek<uint8_t>(field) >> 4
                                               : Peek<uint8_t>(field) & a.mask;
      EXPECT_EQ(Call<uint32_t>(a.symbol, kRow, kPlace), want);
      EXPECT_EQ(Read(table, kTableBytes), expected);
    }
    EXPECT_EQ(Read(a.stored ? Working() : Stored(), kTableBytes), other);
  }
}

TEST_F(RankingTablesTest, NameAccessorsAndTheImageHandOutAddresses) {
  EXPECT_EQ(Call<uint32_t>(sym::GetStoredRankingName, 5u, 4u), Stored() + 474);
  EXPECT_EQ(Call<uint32_t>(sym::GetWorkingRankingName, 0u, 1u), Working() + 26);

  // The size word is written before the address comes back, for an empty
  // table too.
  const uint32_t size = Alloc(4);
  EXPECT_EQ(Call<uint32_t>(sym::GetStoredRankingImage, size), Stored());
  EXPECT_EQ(Peek<uint32_t>(size), 480u);
  EXPECT_EQ(Read(Stored(), kTableBytes), Bytes(kTableBytes, 0));
}

TEST_F(RankingTablesTest, TheNameSetterWritesFourBytesOfOneWorkingEntry) {
  Fill(Working(), kTableBytes);
  Bytes expected = Read(Working(), kTableBytes);
  const uint32_t name = String("ABCD");
  Call(sym::SetWorkingRankingName, 5u, 4u, name);
  std::memcpy(expected.data() + 474, "ABCD", 4);
  EXPECT_EQ(Read(Working(), kTableBytes), expected);
}

TEST_F(RankingTablesTest, TheStageStateWordTakesItsValue) {
  Call(sym::SetStageStateWord, 0x884F67C8u);
  EXPECT_EQ(WordAt(sym::ParticleRingContext), 0x884F67C8u);
}

// Per library: the row size of the default copy, which libraries have the
// word-key packing, insertion and accessors, and the size the table image
// gives (the digit-score modules hand out their whole digit table).
struct RankingBuildRow {
  const BuildDescriptor* build;
  uint32_t row_size;
  bool word_keys;
  uint32_t image_size;
};
const RankingBuildRow kRankingBuildRows[] = {
    {&kSelaRuzareraBuild, 80, true, 480},     {&kSelaNormalBuild, 105, false, 630},
    {&kTamoRuzareraBuild, 80, true, 480},     {&kTamoNormalBuild, 80, true, 480},
    {&kAmbrelRuzareraBuild, 105, false, 630}, {&kAmbrelNormalBuild, 105, false, 630},
    {&kVostikRuzareraBuild, 80, true, 480},   {&kVostikNormalBuild, 80, true, 480},
};

class RankingTablesBuildTest : public RankingTablesTest,
                               public ::testing::WithParamInterface<RankingBuildRow> {
 protected:
  RankingTablesBuildTest() : RankingTablesTest(*GetParam().build) {}
};

TEST_P(RankingTablesBuildTest, ResetsTheWorkingRowsAtTheLibrarysRowSize) {
  const uint32_t size = GetParam().row_size;
  Set(Working(), 6 * 105 + 16, 0x77);
  Call(sym::ResetWorkingRankings);
  for (uint32_t r = 0; r < kRankingRows; ++r) {
    EXPECT_EQ(Read(Working() + size * r, size), Read(default_rows_[r], size)) << r;
  }
  EXPECT_EQ(Read(Working() + 6 * size, 16), Bytes(16, 0x77));
}

TEST_P(RankingTablesBuildTest, TheTableImageGivesTheLibrarysTableSize) {
  const uint32_t size = Alloc(4);
  EXPECT_EQ(Call<uint32_t>(sym::GetStoredRankingImage, size), Stored());
  EXPECT_EQ(Peek<uint32_t>(size), GetParam().image_size);
}

TEST_P(RankingTablesBuildTest, RegistersTheRankingRoutinesOnlyWhereTheyAreBuilt) {
  // The digit tables' packing, preparations and accessors are tested with
  // those tables.
  std::vector<CodeSymbol> both = {sym::UnpackRankingBlock, sym::PackRankingBlock, sym::SetWorkingRankingName,
                                  sym::PrepareRankingTables, sym::PrepareStoredRankings, sym::GetStoredRankingImage};
  for (const Accessor& a : kAccessors) both.push_back(a.symbol);
  for (CodeSymbol routine : both) EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::InsertRankingEntry) != nullptr,
            GetParam().word_keys || GetParam().build->best_score_routines == BestScoreRoutines::kDigitScores);
  for (CodeSymbol routine : {sym::ResetWorkingRankings, sym::FindSavedRankingBlock, sym::SetStageStateWord}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, RankingTablesBuildTest, ::testing::ValuesIn(kRankingBuildRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
