#pragma once
// Fixture of the graphics library's tests: a fresh guest space and the
// library's routines registered in an image whose map names them all, called
// through their entries as guest code calls them.

#include <string_view>

#include "xrt/kit/guest_image.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::graphics {

class GraphicsTest : public testkit::GuestTest {
 protected:
  GraphicsTest();

  // Calls the routine registered under a map name with the registers as
  // they are set.
  void Call(std::string_view name);

  static kit::GuestImage& RoutineImage();
};

}  // namespace xrt::graphics
