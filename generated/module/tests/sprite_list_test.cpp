/*
 * Checks sprites drawn by table id and the registry of hit entries, once for each build in the
 * table below. A test writes guest memory through the fixture, calls a routine by its symbol and
 * reads back the result and the words it changed. Two doubles end the drawing paths: one copies
 * the parameter record and returns a prepared command, the other returns a fixed number. Limits
 * come from the build's row, so the same bodies probe the last valid index and the first one past
 * it.
 */
#include "generated/module/sprites/hit_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct SpriteRow {
  const BuildDescriptor* build;
  uint32_t entries;    // sprite table entries
  uint32_t list_size;  // sprite list entries
};
// Only the Sela normal build has a list of 10000; that size also selects the larger node in the
// reset test.
const SpriteRow kSpriteRows[] = {
    {&kSelaRuzareraBuild, 49589, 3000},   {&kSelaNormalBuild, 49589, 10000},
    {&kTamoRuzareraBuild, 49589, 3000},   {&kTamoNormalBuild, 49589, 3000},
    {&kAmbrelRuzareraBuild, 49796, 3000}, {&kAmbrelNormalBuild, 49796, 3000},
    {&kVostikRuzareraBuild, 49587, 3000}, {&kVostikNormalBuild, 49587, 3000},
};

// A sprite submission double that returns a command with the parameter
// record's values stored as the sprite code stores them.
class SpriteByIdTest : public ModuleTest, public ::testing::WithParamInterface<SpriteRow> {
 protected:
  SpriteByIdTest() : ModuleTest(*GetParam().build) {
    command_ = Alloc(52);
    RegisterRoutine(ThisImage(), sym::SubmitSpriteById, [this](PPCContext& c, uint8_t*) {
      const auto record = static_cast<uint32_t>(c.r4);
      // The record is copied during the call, because the tests look at it only after the drawing
      // routine has returned.
      for (uint32_t i = 0; i < 7; ++i) last_record_[i] = Peek<uint32_t>(record + 4 * i);
      Poke<uint32_t>(command_ + 12, last_record_[0] << 16);
      Poke<uint32_t>(command_ + 16, last_record_[1] << 16);
      Poke<uint32_t>(command_ + 36, last_record_[5]);
      Poke<uint32_t>(command_ + 40, last_record_[6] << 16);
      c.r3 = refuse_ ? 0 : command_;
    });
    RegisterRoutine(ThisImage(), sym::BuildSpriteCommandForId,
                    [](PPCContext& c, uint8_t*) { c.r3 = 0x1234; });
  }
  void Entry(uint32_t id, uint16_t sprite, uint8_t v, uint8_t u, uint16_t height, uint16_t width) {
    // Entries lie 10 bytes apart, so id 4 starts at byte 40. The last two bytes of an entry keep
    // what they held.
    const uint32_t e = Addr(sym::SpriteTable) + 10 * id;
    Poke<uint16_t>(e, sprite);
    Poke<uint8_t>(e + 2, v);
    Poke<uint8_t>(e + 3, u);
    Poke<uint16_t>(e + 4, height);
    Poke<uint16_t>(e + 6, width);
  }

  uint32_t command_ = 0;
  uint32_t last_record_[7] = {};
  bool refuse_ = false;
};

TEST_P(SpriteByIdTest, DrawsIdsBelowTheTablesEnd) {
  // With 49589 entries, id 49588 still draws and id 49589 gives 0 from both drawing routines.
  const uint32_t last = GetParam().entries - 1;
  Entry(last, 77, 3, 10, 7, 7);
  EXPECT_EQ(Call<uint32_t>(sym::DrawSpriteById, last, 0x10000u, 0x20000u, 5u), command_);
  EXPECT_EQ(calls().back().r[0], 77u);
  EXPECT_EQ(Call<uint32_t>(sym::DrawSpriteById, last + 1, 0u, 0u, 5u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::DrawSpriteByIdB, last + 1, 0u, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::DrawSpriteByIdB, last, 0u, 0u), 0x1234u);
}

TEST_P(SpriteByIdTest, FillsTheRecordCrosswiseAndCentresTheCommand) {
  Entry(4, 1, 3, 10, 7, 7);
  // x 2.0, y -1.5.
  Call<uint32_t>(sym::DrawSpriteById, 4u, 0x20000u, 0xFFFE8000u, 9u);
  // The y of -1.5 is 0xFFFE8000 in 16.16; its high half 0xFFFE arrives without sign extension as
  // 65534. It fills the first word and x the second.
  EXPECT_EQ(last_record_[0], 65534u);
  EXPECT_EQ(last_record_[1], 2u);
  EXPECT_EQ(last_record_[2], 9u);
  EXPECT_EQ(last_record_[3], 256u - 10 - 7);
  EXPECT_EQ(last_record_[4], 3u);
  // Width 7 moves x by 3 units, height 7 moves y by 3.
  EXPECT_EQ(Peek<uint32_t>(command_ + 4), (65534u << 16) - (3u << 16));
  // 7 << 15 is 3.5 in 16.16, so this word keeps the half that the whole-unit shift above drops:
  // 2.0 - 3.5 gives -1.5, wrapped to 32 bits.
  EXPECT_EQ(Peek<uint32_t>(command_ + 8), (2u << 16) - (7u << 15));
  refuse_ = true;
  // Cleared first, so that centring done in spite of a refused command would leave a non-zero word
  // here.
  Poke<uint32_t>(command_ + 4, 0);
  EXPECT_EQ(Call<uint32_t>(sym::DrawSpriteById, 4u, 0u, 0u, 0u), 0u);
  EXPECT_EQ(Peek<uint32_t>(command_ + 4), 0u);
}

TEST_P(SpriteByIdTest, QueuesEntriesUntilTheRemovalListIsFull) {
  const uint32_t entry = Alloc(40);
  Poke<uint32_t>(entry + 8, 1);
  // Leaves exactly one free slot, so the first call fills the last index and the second finds the
  // list full.
  SetWord(sym::HitRemovalCount, GetParam().list_size - 1);
  EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, entry), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, GetParam().list_size - 1), entry);
  // Set again because the successful call cleared it; a refused entry must keep this word.
  Poke<uint32_t>(entry + 8, 1);
  EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, entry), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, 0u), 0u);
}

TEST_P(SpriteByIdTest, ResetEmptiesThePoolButKeepsTheCountsNeighbours) {
  const uint32_t size = GetParam().list_size;
  const uint32_t node_size = size == 10000 ? 104 : 100;
  // Marks the last word of each table, so a reset that stops short is noticed. With 3000 nodes of
  // 100 bytes that word is at offset 299996.
  Poke<uint32_t>(Addr(sym::HitShapeTable) + size * node_size - 4, 5);
  Poke<uint32_t>(Addr(sym::HitEntryTable) + size * 40 - 4, 5);
  Poke<uint32_t>(Addr(sym::HitGroupHeads) + 260, 5);
  SetWord(sym::HitRemovalCount, 3);
  SetWord(sym::SideRecordPointers, 7);
  SetWord(sym::HitShapeCount, 9);
  SetWord(sym::DeferredSlotValuesSide1, 9, 4);
  SetWord(sym::GameBlockPointer, 0x4000);
  Call(sym::ResetHitRegistry);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitShapeTable) + size * node_size - 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitEntryTable) + size * 40 - 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitGroupHeads) + 260), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  EXPECT_EQ(WordAt(sym::HitShapeCount), 0u);
  EXPECT_EQ(WordAt(sym::DeferredSlotValuesSide1, 4), 0u);
  EXPECT_EQ(WordAt(sym::SideRecordPointers), 7u);
  // The pass's block is the module's own, whatever the frame step keeps.
  EXPECT_EQ(WordAt(sym::HitGameBlockPointer), Addr(sym::PlayerBlock));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, SpriteByIdTest, ::testing::ValuesIn(kSpriteRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
