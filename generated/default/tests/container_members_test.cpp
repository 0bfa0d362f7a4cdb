#include <gtest/gtest.h>

#include "generated/default/image.h"
#include "xrt/guestlib/containers/registration.h"

namespace orvane::main_image {
namespace {

// A misspelt name in either the map or the library's table would leave the
// image's calls of that member without host code.
TEST(ContainerMembers, EveryMemberHasItsSymbolInTheImageAndIsRegistered) {
  GuestImage& image = ThisImage();
  for (const xrt::crt::CrtRoutine& member : xrt::containers::ContainerRoutines()) {
    const std::optional<CodeSymbol> symbol = image.FindCode(member.name);
    ASSERT_TRUE(symbol) << member.name;
    EXPECT_EQ(image.RoutineOf(*symbol), member.entry) << member.name;
  }
}

}  // namespace
}  // namespace orvane::main_image
