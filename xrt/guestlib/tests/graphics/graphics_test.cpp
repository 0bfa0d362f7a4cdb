/*
 * Builds one shared image naming the graphics library's routines, registers them for each fixture
 * and runs them by name on the test's registers and memory.
 */
#include "graphics_test.h"

#include <vector>

#include "xrt/guestlib/graphics/registration.h"

namespace xrt::graphics {

kit::GuestImage& GraphicsTest::RoutineImage() {
  static const std::vector<kit::SymbolInfo> symbols = [] {
    std::vector<kit::SymbolInfo> list;
    for (const crt::CrtRoutine& routine : GraphicsRoutines()) {
      list.push_back(kit::SymbolInfo{routine.name, kit::SymbolKind::kCode, 0, 0});
    }
    return list;
  }();
  static kit::GuestImage image("graphics-test", symbols);
  return image;
}

GraphicsTest::GraphicsTest() { RegisterGraphicsRoutines(RoutineImage()); }

void GraphicsTest::Call(std::string_view name) {
  kit::GuestImage& image = RoutineImage();
  const std::optional<kit::CodeSymbol> symbol = image.FindCode(name);
  // A name the image lacks records a failure and skips the call, without ending the test that made
  // it.
  ASSERT_TRUE(symbol) << name;
  image.RoutineOf (*symbol)(ctx(), base());
}

}  // namespace xrt::graphics
