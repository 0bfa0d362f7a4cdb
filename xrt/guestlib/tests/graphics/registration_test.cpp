#include "xrt/guestlib/graphics/registration.h"

#include <gtest/gtest.h>

#include "graphics_test.h"

namespace xrt::graphics {
namespace {

// A module image's map: the tiling copy only, and a data word under a name
// the library also has.
const kit::SymbolInfo kModuleLikeSymbols[] = {
    {"XGTileSurface", kit::SymbolKind::kCode, 0, 0},
    {"D3DXMatrixScaling", kit::SymbolKind::kData, 0x82002000, 64},
    {"GameMain", kit::SymbolKind::kCode, 0x82003000, 0},
};

TEST_F(GraphicsTest, RegistersOnlyTheRoutinesTheMapNames) {
  static kit::GuestImage image("graphics-registration", kModuleLikeSymbols);
  EXPECT_EQ(RegisterGraphicsRoutines(image), 1u) << "XGTileSurface; the data word is not a routine";
  EXPECT_NE(image.RoutineOf(*image.FindCode("XGTileSurface")), nullptr);
  EXPECT_FALSE(image.FindCode("D3DXMatrixScaling"));
}

}  // namespace
}  // namespace xrt::graphics
