/*
 * Checks the creation, replacement and release of the sprite pool and the sheet table, and the
 * initial words of a single command. Creation and release are called directly with a guest
 * context, while the command set-up goes through its guest symbol. The results are read from the
 * global words that hold the pool's start, end, next position and capacity, and doubles for the
 * physical memory calls record what is freed or make allocation fail.
 */
#include "generated/module/sprites/sprite_pool.h"

#include <gtest/gtest.h>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The module fixture stands a double at ReleaseSpritePools; these tests call
// the pool's routines directly.
class SpritePoolTest : public ModuleTest {
 protected:
  // The default build lets the plain tests construct the fixture without arguments; the
  // parameterized class passes its own.
  explicit SpritePoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {}
  void Create() {
    GuestContext c = Guest();
    CreateSpritePools(c);
  }
  void Release() {
    GuestContext c = Guest();
    ReleaseSpritePools(c);
  }
};

struct SpriteLimitRow {
  const BuildDescriptor* build;
  uint32_t capacity;
};

class SpritePoolBuildTest : public SpritePoolTest,
                            public ::testing::WithParamInterface<SpriteLimitRow> {
 protected:
  SpritePoolBuildTest() : SpritePoolTest(*GetParam().build) {}
};

TEST_P(SpritePoolBuildTest, HoldsTheLibrarysNumberOfCommands) {
  // A stale value, so that the zero expected below must come from Create.
  SetWord(sym::SpritePoolClearedWord, 0x1234);
  Create();
  const uint32_t capacity = GetParam().capacity;
  const uint32_t start = WordAt(sym::SpritePoolStart);
  ASSERT_NE(start, 0u);
  EXPECT_EQ(WordAt(sym::SpritePoolCapacity), capacity);
  // The end is exclusive: 5000 commands fill the bytes from start up to start + 5000 *
  // kSpriteCommandSize.
  EXPECT_EQ(WordAt(sym::SpritePoolEnd), start + kSpriteCommandSize * capacity);
  EXPECT_EQ(WordAt(sym::SpritePoolNext), start);
  EXPECT_EQ(WordAt(sym::SpritePoolClearedWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(start + kSpriteCommandSize * capacity - 4), 0u);
  EXPECT_EQ(WordAt(sym::SpriteSheetCount), 1u);
  EXPECT_NE(WordAt(sym::SpriteSheetTable), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, SpritePoolBuildTest,
    ::testing::Values(SpriteLimitRow{&kSelaRuzareraBuild, 5000}, SpriteLimitRow{&kSelaNormalBuild, 20000},
                      SpriteLimitRow{&kTamoRuzareraBuild, 5000}, SpriteLimitRow{&kTamoNormalBuild, 5000},
                      SpriteLimitRow{&kAmbrelRuzareraBuild, 5000},
                      SpriteLimitRow{&kAmbrelNormalBuild, 5000},
                      SpriteLimitRow{&kVostikRuzareraBuild, 5000},
                      SpriteLimitRow{&kVostikNormalBuild, 5000}),
    [](const auto& info) { return std::string(info.param.build->library); });

TEST_F(SpritePoolTest, CreatingAgainReplacesThePoolsAndReleaseFreesThem) {
  std::vector<uint32_t> freed;
  RegisterRoutine(ThisImage(), sym::XPhysicalFree,
                  [&](PPCContext& c, uint8_t*) { freed.push_back(static_cast<uint32_t>(c.r3)); });
  Create();
  const uint32_t table = WordAt(sym::SpriteSheetTable);
  const uint32_t pool = WordAt(sym::SpritePoolStart);
  // Dirties the first table, so the zero read after the second Create shows that the new table
  // starts cleared.
  Poke<uint32_t>(table, 7);
  Create();
  // The second Create releases the old memory itself, the table before the pool.
  EXPECT_EQ(freed, (std::vector<uint32_t>{table, pool}));
  EXPECT_EQ(Peek<uint32_t>(WordAt(sym::SpriteSheetTable)), 0u);

  freed.clear();
  const uint32_t new_table = WordAt(sym::SpriteSheetTable);
  const uint32_t new_pool = WordAt(sym::SpritePoolStart);
  Release();
  // Releasing twice must free nothing more, which works because the first call sets both pointers
  // to zero.
  Release();
  EXPECT_EQ(freed, (std::vector<uint32_t>{new_table, new_pool}));
  EXPECT_EQ(WordAt(sym::SpriteSheetTable), 0u);
  EXPECT_EQ(WordAt(sym::SpritePoolStart), 0u);
}

TEST_F(SpritePoolTest, WithoutPhysicalMemoryThePoolIsEmptyAndFull) {
  RegisterRoutine(ThisImage(), sym::XPhysicalAlloc, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Create();
  EXPECT_EQ(WordAt(sym::SpritePoolStart), 0u);
  EXPECT_EQ(WordAt(sym::SpritePoolEnd), 0u);
  // Next equal to end is the full condition, so a failed allocation leaves no room for a command
  // and needs no state of its own.
  EXPECT_EQ(WordAt(sym::SpritePoolNext), WordAt(sym::SpritePoolEnd));
  EXPECT_EQ(WordAt(sym::SpriteSheetCount), 0u);
}

TEST_F(SpritePoolTest, InitialisesACommandAtTheDrawingPosition) {
  const uint32_t command = Alloc(kSpriteCommandSize);
  EXPECT_EQ(Call<uint32_t>(sym::InitSpriteCommand, command, 12, -3, 64, 128, 16, 8), command);
  // The first coordinate is stored shifted to 16.16 and the second as the plain value -3, and both
  // appear twice. The four numbers 64, 128, 16 and 8 follow from word 7 on.
  const uint32_t expected[] = {0x11000000, 12u << 16, 0xFFFFFFFD, 12u << 16, 0xFFFFFFFD, 0, 0,
                               64, 128, 16, 8, 0, 0x00808080};
  for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(Peek<uint32_t>(command + 4 * i), expected[i]) << i;
}

}  // namespace
}  // namespace orvane::module
