/*
 * Checks the path of a sprite from a parameter record to the words of the display list. A
 * submitted sprite gets a command in a per-frame pool and a deferred call, and RunDeferredCalls
 * writes the list and rewinds the pool; a built command sits in one scratch place and is emitted
 * directly, whole or split at block edges. Text entries go to the same list, one quad of five
 * words for each visible character. The fixture creates the list and the pools first and remembers
 * where the list starts, so tests read back what was written between that address and the write
 * pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/services/text_queue.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class SpriteCommandTest : public ModuleTest {
 protected:
  explicit SpriteCommandTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build) {
    Call(sym::CreateDisplayList);
    Call(sym::CreateSpritePools);
    // Taken before anything is emitted. A test can set the write pointer back to this address to
    // start with an empty list again.
    start_ = WordAt(sym::DisplayListStart);
  }
  // Sprite `sprite` cached in entry 1, whose block is at (x, y).
  void Cache(uint32_t sprite, uint32_t x, uint32_t y) {
    // The index counts from one, so index 1 belongs to the first pair of position words, words 0
    // and 1.
    SetWord(sym::SpriteCacheIndex, 1, sprite);
    SetWord(sym::SpriteBlockPosition, x, 0);
    SetWord(sym::SpriteBlockPosition, y, 1);
  }
  std::vector<uint32_t> List() {
    std::vector<uint32_t> words;
    for (uint32_t at = start_; at < WordAt(sym::DisplayListWrite); at += 4) words.push_back(Peek<uint32_t>(at));
    return words;
  }
  // A sprite parameter record: x, y, level, u, v, width, height.
  uint32_t Parameters(std::initializer_list<uint32_t> words) { return Words(words); }

  uint32_t start_ = 0;
};

TEST_F(SpriteCommandTest, ASubmittedSpriteIsEmittedAtItsLevelWithTheOrigin) {
  Cache(77, 512, 0);
  const uint32_t command = Call<uint32_t>(sym::SubmitSpriteById, uint16_t{77},
                                          Parameters({10, 20, 3, 4, 8, 16, 16}));
  EXPECT_EQ(command, WordAt(sym::SpritePoolStart));
  EXPECT_EQ(WordAt(sym::SpritePoolNext), command + 52);
  Call(sym::RunDeferredCalls);
  // The words are header, texture position, screen position, size, colour and the end mark added
  // by the run. Block (512, 0) plus (4, 8) gives 516 and 8, the origin of 32 moves (10, 20) to
  // (42, 52), and sizes are stored less one, so 16 becomes 15.
  EXPECT_EQ(List(), (std::vector<uint32_t>{0x11000000, 516u << 16 | 8, 42u << 16 | 52,
                                           15u << 16 | 15, 0x00808080, 0xFFFFFFFF}));
  EXPECT_EQ(WordAt(sym::SpritePoolNext), WordAt(sym::SpritePoolStart));
}

TEST_F(SpriteCommandTest, SpritesWithoutAPictureAreNotSubmitted) {
  EXPECT_EQ(Call<uint32_t>(sym::SubmitSpriteById, uint16_t{5}, Parameters({0, 0, 0, 0, 0, 1, 1})), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SubmitSpriteById, uint16_t{1500}, Parameters({0, 0, 0, 0, 0, 1, 1})), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::BuildSpriteCommandForId, 5u, Parameters({0, 0, 0, 0, 0, 1, 1})), 0u);
  // The sheet's one entry names no cache entry yet.
  EXPECT_EQ(Call<uint32_t>(sym::SubmitSpriteSheetEntry, uint16_t{0}, 0, int16_t{0}, 0u), 0u);
  // The table has one entry, so number 1 is already past its end.
  EXPECT_EQ(Call<uint32_t>(sym::SubmitSpriteSheetEntry, uint16_t{1}, 0, int16_t{0}, 0u), 0u);
  EXPECT_EQ(WordAt(sym::DeferredCallCount), 0u);
}

TEST_F(SpriteCommandTest, TheSheetEntryTakesItsPictureFromItsCacheEntry) {
  Cache(0, 256, 512);
  const uint32_t sheet = WordAt(sym::SpriteSheetTable);
  // The words are cache index, u, v, width and height. Index 1 selects block (256, 512), so the
  // command's texture position becomes 256 + 2 = 258 and 512 + 3 = 515.
  const uint32_t entry[] = {1, 2, 3, 8, 4};
  for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(sheet + i * 4, entry[i]);
  const uint32_t command = Call<uint32_t>(sym::SubmitSpriteSheetEntry, uint16_t{0}, 5, int16_t{6}, 9u);
  ASSERT_NE(command, 0u);
  EXPECT_EQ(Peek<uint32_t>(command + 28), 258u);
  EXPECT_EQ(Peek<uint32_t>(command + 32), 515u);
  EXPECT_EQ(Peek<uint32_t>(command + 36), 8u);
}

TEST_F(SpriteCommandTest, AnchorsModeFieldsAndDirectEmission) {
  const uint32_t command = Call<uint32_t>(sym::BuildSpriteCommand, Parameters({100, 50, 0, 1, 2, 15, 9}));
  EXPECT_EQ(command, Addr(sym::ScratchSpriteCommand));
  Call(sym::SetSpriteAnchor, command, 4u);
  // Anchor 4 centres the 15 x 9 sprite with halves rounded down: 100 - 7 = 93 and 50 - 4 = 46. The
  // x is kept in the upper half of its word, ready to be joined with y.
  EXPECT_EQ(Peek<uint32_t>(command + 4), 93u << 16);
  EXPECT_EQ(Peek<uint32_t>(command + 8), 46u);
  Call(sym::SetSpriteAnchor, command, 8u);
  // Anchor 8 takes off the full size, 100 - 15 = 85 and 50 - 9 = 41. It starts from the position
  // given at the build, not from the one anchor 4 left, so anchors do not add up.
  EXPECT_EQ(Peek<uint32_t>(command + 4), 85u << 16);
  EXPECT_EQ(Peek<uint32_t>(command + 8), 41u);
  Call(sym::SetSpriteAnchor, command, 9u);
  // Anchor 9 is out of range and leaves the position as it was.
  EXPECT_EQ(Peek<uint32_t>(command + 8), 41u);
  Call(sym::SetSpriteAnchor, 0u, 4u);

  Call(sym::SetSpriteModeFields, command, 1u, 2u, 0x1FFu);
  Call(sym::OrSpriteHeaderBits, command, 2u);
  Call(sym::SetSpriteColour, command, 0x11223344u);
  // Of 0x1FF just the low eight bits stay, as 0xFF00, and the header bits 2 land at 2 << 26, which
  // is 0x08000000.
  EXPECT_EQ(Peek<uint32_t>(command), 0x11000000u | 0x02120000u | 0xFF00u | 0x08000000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);
  Call(sym::EmitSpriteCommandAt, command, 1, 2);
  // The given offset (1, 2) takes the place of the origin: 85 + 1 = 86 and 41 + 2 = 43. No end
  // mark follows, since no deferred run took place.
  EXPECT_EQ(List(), (std::vector<uint32_t>{Peek<uint32_t>(command), 1u << 16 | 2, 86u << 16 | 43,
                                           14u << 16 | 8, 0x11223344}));
}

TEST_F(SpriteCommandTest, ACommandInTheCaptureRegionIsCutAtTheBlockEdges) {
  // The texture columns run from 7624 to 7723 and cross the block edge at 7680 after 56; the rows
  // cross 256 after 6. Both cuts together make four pieces of five words.
  const uint32_t command =
      Call<uint32_t>(sym::BuildSpriteCommand, Parameters({40, 250, 0, 7424 + 200, 250, 100, 10}));
  Call(sym::EmitSpriteCommandSplit, command);
  // Pieces: 56 then 44 columns, 6 then 4 rows, without the origin.
  const std::vector<uint32_t> words = List();
  ASSERT_EQ(words.size(), 20u);
  // Each row holds texture position, screen position and size less one. The fourth number is not
  // compared.
  const uint32_t expected[4][4] = {
      {7624u << 16 | 250, 40u << 16 | 250, 55u << 16 | 5, 0},
      {7680u << 16 | 250, 96u << 16 | 250, 43u << 16 | 5, 0},
      {7624u << 16 | 256, 40u << 16 | 256, 55u << 16 | 3, 0},
      {7680u << 16 | 256, 96u << 16 | 256, 43u << 16 | 3, 0},
  };
  for (uint32_t piece = 0; piece < 4; ++piece) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(words[piece * 5 + 1], expected[piece][0]);
    EXPECT_EQ(words[piece * 5 + 2], expected[piece][1]);
    EXPECT_EQ(words[piece * 5 + 3], expected[piece][2]);
  }
  // Outside the region, and a command one row high, draw nothing.
  SetWord(sym::DisplayListWrite, start_);
  Call(sym::EmitSpriteCommandSplit,
       Call<uint32_t>(sym::BuildSpriteCommand, Parameters({40, 20, 0, 100, 0, 10, 10})));
  Call(sym::EmitSpriteCommandSplit,
       Call<uint32_t>(sym::BuildSpriteCommand, Parameters({40, 20, 0, 7424, 0, 10, 1})));
  EXPECT_TRUE(List().empty());
}

TEST_F(SpriteCommandTest, DrawsTextEntriesOneQuadPerCharacter) {
  Call(sym::CreateTextQueue);
  // The upright sheet takes its corner from words 4 and 1, so 'A' lies at 0x300 + 8 and 0x100 + 8.
  // The turned sheet counts its rows back from word 5.
  const uint32_t glyphs[] = {0, 0x100, 0x200, 0, 0x300, 0x600};
  for (uint32_t i = 0; i < 6; ++i) SetWord(sym::GlyphSheetBase, glyphs[i], i);
  Call(sym::SetTextStyle, 0x00445566u);
  EXPECT_EQ(Call<uint32_t>(sym::GetTextStyle), 0x00445566u);
  SetWord(sym::TextTurnedWord, 0);
  Call(sym::QueueDebugText, 10, 20, 0u, String("A B"));
  const uint32_t entry = WordAt(sym::TextQueueBuffer);
  // The low half of the argument picks the entry, so 0x10000 still means entry 0. Drawing clears
  // the entry's first word.
  Call(sym::DrawTextEntry, 0x10000u);
  EXPECT_EQ(Peek<uint32_t>(entry), 0u);
  const std::vector<uint32_t> upright = List();
  ASSERT_EQ(upright.size(), 10u);
  // 'A' is glyph 33: column 33 % 32, row 1 of the 8 x 8 sheet.
  EXPECT_EQ(upright[1], (8u + 768u) << 16 | (0x100u + 8u));
  EXPECT_EQ(upright[2], 42u << 16 | 52u);
  // The space adds no quad but moves the pen by 8, so 'B' stands at 42 + 16 = 58.
  EXPECT_EQ(upright[7], 58u << 16 | 52u);
  EXPECT_EQ(upright[3], 7u << 16 | 7u);
  EXPECT_EQ(upright[4], 0x80445566u);

  SetWord(sym::DisplayListWrite, start_);
  Call(sym::QueueDebugText, 10, 20, 0u, String("A"));
  Call(sym::DrawTextEntryTurned, 0x20000u);
  const std::vector<uint32_t> turned = List();
  ASSERT_EQ(turned.size(), 5u);
  // 16 x 8 glyphs, 16 to a row: glyph 33 is column 1 of row 2.
  EXPECT_EQ(turned[1], (0x600u - 16u) << 16 | 16u);
  // Turning swaps the axes: the text's x with the origin, 10 + 32 = 42, becomes the quad's y.
  EXPECT_EQ(turned[2], 324u << 16 | 42u);
}

class SpritePoolCapacityTest : public SpriteCommandTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpritePoolCapacityTest() : SpriteCommandTest(*GetParam()) {}
};

TEST_P(SpritePoolCapacityTest, ThePoolHoldsTheLibrarysNumberOfSubmissionsAFrame) {
  const uint32_t capacity = GetParam() == &kSelaNormalBuild ? 20'000 : 5'000;
  Cache(1, 0, 0);
  const uint32_t record = Parameters({0, 0, 0, 0, 0, 1, 1});
  for (uint32_t i = 0; i < capacity; ++i) {
    ASSERT_NE(Call<uint32_t>(sym::SubmitSpriteById, uint16_t{1}, record), 0u) << i;
  }
  // The submission after the last free command is refused with 0. Running the deferred calls
  // rewinds the pool, so the next one is accepted again.
  EXPECT_EQ(Call<uint32_t>(sym::SubmitSpriteById, uint16_t{1}, record), 0u);
  Call(sym::RunDeferredCalls);
  EXPECT_NE(Call<uint32_t>(sym::SubmitSpriteById, uint16_t{1}, record), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, SpritePoolCapacityTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
