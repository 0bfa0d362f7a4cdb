/*
 * Writes display lists by hand into a plain block of memory, has the draw list built from them and
 * reads back which quads were kept and in what order. Each quad carries a name in its texture
 * word, which the build passes through to the draw list. Quads whose position word names a layer
 * are sorted ahead of the next visible one, and the others are kept or dropped by where they lie.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/render/draw_list.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class DrawListTest : public ModuleTest {
 protected:
  DrawListTest() {
    SetWord(sym::ModuleDeviceWord, 0xD0);
    Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ModuleRenderLock));
    // Room for 1024 words, or 204 quads of five words; Emit does not check the end.
    list_ = Alloc(4096);
    SetWord(sym::DisplayListStart, list_);
    SetWord(sym::DisplayListWrite, list_);
  }
  void Emit(uint32_t word) {
    const uint32_t write = WordAt(sym::DisplayListWrite);
    Poke<uint32_t>(write, word);
    SetWord(sym::DisplayListWrite, write + 4);
  }
  // A quad whose texture word names it, so the draw list can be read back.
  void Quad(uint32_t name, uint32_t position, uint32_t width = 16, uint32_t height = 16) {
    // Width and height are stored less one, so 16 by 16 becomes 0x000F000F.
    for (uint32_t word : {0x10000000u, name, position, (width - 1) << 16 | (height - 1), 0xFFu}) {
      Emit(word);
    }
  }
  static uint32_t At(int16_t x, int16_t y) {
    // The casts through uint16_t stop a negative y from spreading its sign over x; At(-40, 100) is
    // 0xFFD80064.
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16 | static_cast<uint16_t>(y);
  }
  std::vector<uint32_t> Drawn() {
    Call(sym::BuildDrawList);
    std::vector<uint32_t> names;
    const uint32_t words = WordAt(sym::DrawListLength);
    // A draw list entry is five words, 20 bytes, with the texture word second.
    for (uint32_t i = 0; i < words / 5; ++i) names.push_back(Peek<uint32_t>(Addr(sym::DrawList) + i * 20 + 4));
    return names;
  }

  uint32_t list_ = 0;
};

TEST_F(DrawListTest, KeepsTheQuadsThatReachTheScreen) {
  Quad(1, At(352, 100));
  Quad(2, At(100, 272));
  Quad(3, At(351, 271));
  Quad(4, At(16, 100));  // its right edge at the screen's left
  Quad(5, At(17, 100));
  Quad(6, At(100, 17));
  // It starts left of the screen but ends at -40 + 80 = 40, past the edge at 32, so it stays.
  Quad(7, At(-40, 100), 80, 16);
  EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 5, 6, 7}));
}

TEST_F(DrawListTest, LayerSwitchesGoGroupedInFrontOfTheNextVisibleQuad) {
  Quad(10, 0x1F000000);  // bucket 2 (layer 3)
  Quad(11, 0x1D000000);  // bucket 0
  Quad(12, 0x1D000100);  // bucket 3: b1 = 1
  Quad(13, 0x3E000000);  // bucket 4: b3 >= 32
  Quad(1, At(100, 100));
  Emit(0xC0000001);      // a flag word is skipped
  Quad(14, 0x1E000000);  // bucket 1, with nothing visible after it
  Quad(2, At(400, 100));
  // Written as buckets 2, 0, 3, 4, the switches come out as 0, 2, 3, 4 in front of quad 1. Quad 14
  // is lost because quad 2, the only one after it, lies off the screen.
  EXPECT_EQ(Drawn(), (std::vector<uint32_t>{11, 10, 12, 13, 1}));
  EXPECT_EQ(WordAt(sym::DrawListLength), 25u);
}

TEST_F(DrawListTest, AnUnknownKindEndsTheReading) {
  Quad(1, At(100, 100));
  Emit(0x30000000);
  Quad(2, At(100, 100));
  EXPECT_EQ(Drawn(), (std::vector<uint32_t>{1}));
}

TEST_F(DrawListTest, WithoutADeviceTheOldListStays) {
  Quad(1, At(100, 100));
  ASSERT_EQ(Drawn().size(), 1u);
  SetWord(sym::ModuleDeviceWord, 0);
  // The display list is now empty, so a rebuild would give no names; finding quad 1 shows that
  // none took place.
  SetWord(sym::DisplayListWrite, list_);
  EXPECT_EQ(Drawn(), (std::vector<uint32_t>{1}));
}

TEST(DrawLayerTest, PositionWordsThatSwitchLayers) {
  struct Case {
    uint32_t position;
    uint32_t layer;
  };
  // Top bytes 0x1D to 0x1F start at layer 1; 0x20 more in that byte, or a 1 in bits 8 to 15, moves
  // three layers on, so 0x1F000100 is 3 + 3 = 6. Values outside these ranges give 0, no switch.
  const Case cases[] = {{0x1D000000, 1}, {0x1F000000, 3}, {0x3D000000, 4}, {0x1F000100, 6},
                        {0x1C000000, 0}, {0x1D000200, 0}, {0x5D000000, 0}, {0x40000000, 0}};
  for (const Case& c : cases) EXPECT_EQ(LayerOfPosition(c.position), c.layer) << std::hex << c.position;
}

}  // namespace
}  // namespace orvane::module
