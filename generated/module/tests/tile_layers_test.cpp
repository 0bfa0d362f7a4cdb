/*
 * Checks how tile layers are created, looked up, drawn and released. The constructor builds the
 * display list and then the layers, so each test starts with both. Cells are found through the
 * module's own lookup and written in place, and drawing is judged by the words that land in the
 * display list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class TileLayerTest : public ModuleTest {
 protected:
  TileLayerTest() {
    Call(sym::CreateDisplayList);
    Call(sym::CreateTileLayers);
  }
  uint32_t Cell(uint16_t layer, uint32_t column, uint32_t row) {
    return Call<uint32_t>(sym::GetTileCell, layer, column, row);
  }
  // The quads the layer writes: five words each.
  std::vector<uint32_t> Draw(uint16_t layer, uint16_t shift) {
    // Rewinding the write pointer makes the result hold this call's words alone; a layer that
    // writes nothing gives an empty vector.
    const uint32_t start = WordAt(sym::DisplayListStart);
    SetWord(sym::DisplayListWrite, start);
    Call(sym::DrawTileLayer, layer, shift, 0x00808080u);
    std::vector<uint32_t> words;
    for (uint32_t at = start; at < WordAt(sym::DisplayListWrite); at += 4) words.push_back(Peek<uint32_t>(at));
    return words;
  }
};

TEST_F(TileLayerTest, CreatesFourLayersWithTheirOrigins) {
  ASSERT_NE(WordAt(sym::TileLayerTable), 0u);
  EXPECT_EQ(WordAt(sym::TileLayerCount), 4u);
  EXPECT_EQ(WordAt(sym::TileLayerOrigin, 1), 3840u);
  EXPECT_EQ(WordAt(sym::TileLayerOrigin, 7), 3072u);
  // Columns and rows wrap at 64: 70 - 64 = 6 and 65 - 64 = 1.
  EXPECT_EQ(Cell(1, 70, 65), Cell(1, 6, 1));
  EXPECT_EQ(Cell(4, 0, 0), 0u);
  Call(sym::SetTileLayerOrigin, uint16_t{4}, 1u, 1u);
  EXPECT_EQ(WordAt(sym::TileLayerOrigin, 7), 3072u);
}

TEST_F(TileLayerTest, DrawsTheVisibleCellsFromTheScrollPosition) {
  // Scroll x 32, y 0: the first column is 0, the first row 63.
  Call(sym::SetTileLayerScroll, uint16_t{0}, 32u, 0u);
  Call(sym::SetTileLayerOrigin, uint16_t{0}, 0u, 0xF00u);
  Poke<uint32_t>(Cell(0, 0, 63), 0x80000021);
  Poke<uint32_t>(Cell(0, 1, 63), 0x40000000);  // flags only: not drawn
  Poke<uint32_t>(Cell(0, 10, 7), 0x5);
  Poke<uint32_t>(Cell(0, 11, 0), 0x5);         // beyond the 11 columns
  const std::vector<uint32_t> words = Draw(0, 0);
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[0], 0x19000000u);
  EXPECT_EQ(words[1], 0x80000F21u);
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(words[3], 0x001F001Fu);
  EXPECT_EQ(words[4], 0x00808080u);
  // Column 10 gives 10 x 32 = 320; row 7 comes eight rows after row 63, which gives 8 x 32 = 256.
  EXPECT_EQ(words[7], (320u << 16) | 256u);

  // Scroll x 0 starts one column to the left, and the shift moves the pixels.
  Call(sym::SetTileLayerScroll, uint16_t{0}, 0u, 0u);
  const std::vector<uint32_t> shifted = Draw(0, 37);
  // Column 0 now sits at 32 and the shift adds 37 mod 32 = 5; column 10 has moved out of the 11
  // columns, leaving one quad.
  ASSERT_EQ(shifted.size(), 5u);
  EXPECT_EQ(shifted[2], (5u + 32u) << 16);
}

TEST_F(TileLayerTest, ReleasedLayersDrawNothing) {
  Call(sym::ReleaseTileLayers);
  EXPECT_EQ(WordAt(sym::TileLayerTable), 0u);
  EXPECT_TRUE(Draw(0, 0).empty());
  EXPECT_EQ(Cell(0, 0, 0), 0u);
}

}  // namespace
}  // namespace orvane::module
