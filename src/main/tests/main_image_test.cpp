#include "src/main/main_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/image.h"
#include "src/main/tests/temp_folder.h"
#include "src/main/title_exit.h"
#include "xrt/runtime/runtime.h"
#include "xrt/testkit/xex_builder.h"

namespace orvane {
namespace {

// A runtime set up with the program's description of default.xex, with a
// default.xex at the main image's place in its game data folder.
class MainImageStartTest : public ::testing::Test {
 protected:
  std::unique_ptr<xrt::Runtime> StartRuntime() {
    xrt::testkit::XexSpec spec;
    spec.image_base = main_image::kImageBase;
    spec.image_size = main_image::kImageSize;
    spec.entry_point = main_image::kCodeBase;
    spec.base_file.assign(0x1000, 0);
    const std::vector<uint8_t> bytes = xrt::testkit::BuildXex(spec).bytes;
    folder_.Write("game/default.xex", std::string(bytes.begin(), bytes.end()));

    auto runtime = std::make_unique<xrt::Runtime>(folder_.path() / "game", folder_.path() / "user",
                                                  "", "", "");
    xrt::RuntimeConfig config;
    config.main_image_code = &main_image::ThisImage();
    EXPECT_EQ(runtime->Setup(MainImageInfo(), std::move(config)), 0u);
    EXPECT_EQ(runtime->LoadXexImage("game:\\default.xex"), 0u);
    return runtime;
  }

  testing::TempFolder folder_;
};

TEST_F(MainImageStartTest, UnplacedRoutinesAndTheStartUpAreReachableAfterLoading) {
  // Two runtimes in turn, as a start-up that shows the launcher first has.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const std::unique_ptr<xrt::Runtime> runtime = StartRuntime();
    xrt::kit::GuestImage& image = main_image::ThisImage();
    ASSERT_TRUE(image.bound());
    for (const char* name : {"memcpy", "operator_new", "abort"}) {
      SCOPED_TRACE(name);
      const std::optional<xrt::kit::CodeSymbol> symbol = image.FindCode(name);
      ASSERT_TRUE(symbol.has_value());
      ASSERT_NE(image.RoutineOf(*symbol), nullptr);
      const uint32_t address = image.Address(*symbol);
      ASSERT_NE(address, 0u);
      EXPECT_EQ(runtime->code_space()->Find(address), image.RoutineOf(*symbol));
    }
    // The image file's entry point runs the C runtime's start-up.
    const std::optional<xrt::kit::CodeSymbol> startup = image.FindCode("mainCRTStartup");
    ASSERT_TRUE(startup.has_value());
    ASSERT_NE(image.RoutineOf(*startup), nullptr);
    EXPECT_EQ(runtime->code_space()->Find(main_image::kCodeBase), image.RoutineOf(*startup));
    // The program's own routine stays in place of the game's.
    EXPECT_EQ(runtime->code_space()->Find(kTitleScreenStateAddress), &TitleScreenExitHook);
  }
  EXPECT_FALSE(main_image::ThisImage().bound());
}

}  // namespace
}  // namespace orvane
