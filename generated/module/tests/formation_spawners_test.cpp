/*
 * Runs two formation spawners on tables filled by the fixture and checks what each row turns into.
 * Doubles stand at the two creation routines and copy the creation words during the call, since
 * that one block serves every record. The main double also hands out pool entries in call order,
 * so with an empty pool entry n belongs to row n. The tests compare the copies and the entry words
 * with values worked out from the formulas that filled the rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRingEntries = 128;
constexpr uint32_t kRingEntrySize = 160;
constexpr uint32_t kNumber = 0x4E;
constexpr uint32_t kValue = 0xC0FFEE;

// What a creation routine found in the creation words when it was called.
struct SeenCreation {
  uint32_t kind, number;
  int32_t x, y;
  bool operator==(const SeenCreation&) const = default;
};

struct FormationCase {
  const char* name;
  CodeSymbol routine;
  DataSymbol table;
  uint32_t rows, row_size;
  bool second;  // the second formation's rows and entry words
};

// A ring pool that hands out its 128 entries while fewer are in use, a
// second pool that takes everything, and a sine table whose entries name
// their index.
class FormationTest : public ModuleTest, public ::testing::WithParamInterface<FormationCase> {
 protected:
  FormationTest() {
    // Entry i holds 3 * i + 1, a value no other index has, so a lookup at the wrong angle shows in
    // the products.
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 3 * i + 1, i);
    entries_ = Alloc(kRingEntries * kRingEntrySize);
    point_ = Words({0x00500000, 0x00A00000});
    RegisterRoutine(ThisImage(), sym::StartRingEntry, [this](PPCContext& ctx, uint8_t*) {
      // Logged before the pool is tested, so main_ counts the refused calls too.
      main_.push_back(Seen(ctx));
      ctx.r3 = in_use_ < kRingEntries ? entries_ + kRingEntrySize * in_use_++ : 0;
    });
    RegisterRoutine(ThisImage(), sym::StartCreationRecord,
                    [this](PPCContext& ctx, uint8_t*) { secondary_.push_back(Seen(ctx)); });
    const FormationCase& formation = GetParam();
    for (uint32_t i = 0; i < formation.rows; ++i) {
      const uint32_t row = Addr(formation.table) + i * formation.row_size;
      // A 36-byte row takes the first nine words; the tenth goes into 40-byte rows alone. Row 2,
      // for example, gets offsets 0x20000 and -0x20000, speed 3, angle 32 and count -1.
      const uint32_t words[] = {0x10 + i, 0xABCD0000 + i, i << 16, static_cast<uint32_t>(-static_cast<int32_t>(i << 16)),
                                i + 1, i == 0 ? 0x281u : i * 16, 0x1120 + i, 0x200 + i,
                                static_cast<uint32_t>(Count(i)), 0x1480 + i};
      for (uint32_t w = 0; w < formation.row_size / 4; ++w) Poke<uint32_t>(row + 4 * w, words[w]);
    }
  }

  // Row 0 has two secondary records, rows 1 and 2 none (count 0, -1).
  static int32_t Count(uint32_t row) { return row == 0 ? 2 : row == 1 ? 0 : row == 2 ? -1 : 1; }
  SeenCreation Seen(PPCContext& ctx) {
    // The number must arrive in r4, and the kind both in r3 and in the creation words.
    EXPECT_EQ(ctx.r4, kNumber);
    const CreationWords& words = *gp<CreationWords>(Addr(sym::CreationWords));
    EXPECT_EQ(words.kind.get(), ctx.r3);
    return {words.kind, words.number, words.x, words.y};
  }
  void Spawn() { Call(GetParam().routine, point_, kNumber, kValue); }
  uint32_t Entry(uint32_t n, uint32_t offset) { return Peek<uint32_t>(entries_ + kRingEntrySize * n + offset); }

  uint32_t entries_ = 0, point_ = 0, in_use_ = 0;
  std::vector<SeenCreation> main_, secondary_;
};

TEST_P(FormationTest, EachRowStartsItsMainRecordAndItsSecondaryRecordsAtItsPoint) {
  const FormationCase& formation = GetParam();
  Spawn();
  ASSERT_EQ(main_.size(), formation.rows);
  std::vector<SeenCreation> secondary;
  for (uint32_t i = 0; i < formation.rows; ++i) {
    SCOPED_TRACE(i);
    const SeenCreation at_row{0x10 + i, kNumber, 0x00500000 + static_cast<int32_t>(i << 16),
                          0x00A00000 - static_cast<int32_t>(i << 16)};
    EXPECT_EQ(main_[i], at_row);
    for (int32_t n = 0; n < Count(i); ++n) secondary.push_back({0x200 + i, kNumber, at_row.x, at_row.y});

    const uint32_t speed = i + 1;
    // Angle word 0x281 of row 0 is direction 0x81.
    const uint32_t direction = i == 0 ? 0x81 : i * 16;
    EXPECT_EQ(Entry(i, 104), speed);
    EXPECT_EQ(Entry(i, 108), i == 0 ? 0x281u : i * 16);
    // For row 0, 0x281 & 511 is 129, so the first product is (3 * 129 + 1) * 1 = 388. The second
    // reads 128 entries further on, at 257, and gives 772. Word 108 keeps the angle unmasked.
    EXPECT_EQ(Entry(i, 36), (3 * direction + 1) * speed);
    EXPECT_EQ(Entry(i, 40), (3 * ((direction + 128) & 511) + 1) * speed);
    EXPECT_EQ(Entry(i, 112), 0x1120 + i);
    EXPECT_EQ(Entry(i, 144), kValue);
    EXPECT_EQ(Entry(i, 100), i);
    EXPECT_EQ(Entry(i, 140), formation.second ? 0u : 96u);
    EXPECT_EQ(Entry(i, 148), formation.second ? 0x1480 + i : 0u);
  }
  EXPECT_EQ(secondary_, secondary);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), kNumber);
}

TEST_P(FormationTest, AFullPoolSkipsTheMainRecordsButNotTheSecondaryOnes) {
  // One entry is left, number 127, and row 0 takes it with speed 1. The later rows get 0 back and
  // must still start their secondary records: 2 + 8 = 10 for A, 2 + 19 = 21 for B.
  in_use_ = kRingEntries - 1;
  Spawn();
  EXPECT_EQ(main_.size(), GetParam().rows);
  EXPECT_EQ(Entry(kRingEntries - 1, 104), 1u);
  size_t secondary = 0;
  for (uint32_t i = 0; i < GetParam().rows; ++i) secondary += Count(i) > 0 ? static_cast<size_t>(Count(i)) : 0;
  EXPECT_EQ(secondary_.size(), secondary);
}

const FormationCase kFormations[] = {
    {"A", sym::SpawnFormationA, sym::FormationTableA, 11, 36, false},
    {"B", sym::SpawnFormationB, sym::FormationTableB, 22, 40, true},
};
INSTANTIATE_TEST_SUITE_P(Formations, FormationTest, ::testing::ValuesIn(kFormations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
