/*
 * Calls StopSlot0AndFlagEntries in the library of each table row and checks what it stops, clears
 * and flags. A row carries what differs by library: where the entry count lies, and whether word
 * +144 of the game block is raised. The fixture supplies the game block, the tests fill entries,
 * and the result is read back from the entries and the shared blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct StopRow {
  const BuildDescriptor* build;
  uint32_t count_offset;
  bool raises_144;
};
const StopRow kStopRows[] = {
    {&kSelaRuzareraBuild, 3956, false},   {&kSelaNormalBuild, 3952, true},
    {&kTamoRuzareraBuild, 3956, false},   {&kTamoNormalBuild, 3956, false},
    {&kAmbrelRuzareraBuild, 3956, false}, {&kAmbrelNormalBuild, 3956, false},
    {&kVostikRuzareraBuild, 3952, false}, {&kVostikNormalBuild, 3952, false},
};

class StopAndFlagTest : public ModuleTest, public ::testing::WithParamInterface<StopRow> {
 protected:
  StopAndFlagTest() : ModuleTest(*GetParam().build) {
    game_block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_block_);
    RegisterRoutine(ThisImage(), sym::StopSoundInSlot);
  }
  // Entries are 152 bytes apart, with the live byte at +0 and the flag word at +136.
  uint32_t Entry(uint32_t i) { return Addr(sym::RoutineEntryTable) + 152 * i; }
  uint32_t game_block_ = 0;
};

TEST_P(StopAndFlagTest, StopsSlotZeroAndFlagsTheLiveEntriesUpToTheCount) {
  SetWord(sym::SharedStateRecord, 1, 34);
  Poke<uint32_t>(Addr(sym::PlayerBlock) + 128, 5);  // the input switch, at the fixed block
  Poke<uint32_t>(Addr(sym::RoutineEntryTable) + GetParam().count_offset, 3);
  // Entry 1 is dead inside the count and entry 3 is live outside it, so each condition is tested
  // by itself.
  for (uint32_t i : {0u, 2u, 3u}) Poke<uint8_t>(Entry(i), 1);
  EXPECT_EQ(Call<uint32_t>(sym::StopSlot0AndFlagEntries), 1u);
  ASSERT_EQ(CallsTo(Addr(sym::StopSoundInSlot)), 1u);
  EXPECT_EQ(calls()[0].r[0], 0u);
  EXPECT_EQ(WordAt(sym::SharedStateRecord, 34), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::PlayerBlock) + 128), 0u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 124), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 136), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 136), 0u);  // not live
  EXPECT_EQ(Peek<uint32_t>(Entry(2) + 136), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(3) + 136), 0u);  // beyond the count
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 144), GetParam().raises_144 ? 1u : 0u);
}

TEST_P(StopAndFlagTest, ACountBeyondTheTableStopsAtItsEnd) {
  Poke<uint32_t>(Addr(sym::RoutineEntryTable) + GetParam().count_offset, 1000);
  // 152 * 26 = 3952, the lowest count_offset, so entry 25 is the last that fits before the count
  // word.
  Poke<uint8_t>(Entry(25), 1);
  Call<uint32_t>(sym::StopSlot0AndFlagEntries);
  EXPECT_EQ(Peek<uint32_t>(Entry(25) + 136), 1u);
}

// gtest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, StopAndFlagTest, ::testing::ValuesIn(kStopRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
