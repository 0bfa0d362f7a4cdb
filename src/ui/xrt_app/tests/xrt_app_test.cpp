#include "src/ui/xrt_app/xrt_app.h"

#include <gtest/gtest.h>

namespace xrt {
namespace {

TEST(XrtAppTest, EntryImagePathDropsTheDeviceAndTurnsBackslashes) {
  struct Case {
    const char* guest;
    const char* host;
  };
  const Case cases[] = {
      {"game:\\default.xex", "/games/q/default.xex"},
      {"d:\\media\\module\\a.xex", "/games/q/media/module/a.xex"},
      {"media\\b.xex", "/games/q/media/b.xex"},
      {"GAME:\\default.xex", "/games/q/GAME:/default.xex"},
      {"game:", "/games/q/game:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostEntryImagePath("/games/q", c.guest).generic_string(), c.host) << c.guest;
  }
}

TEST(XrtAppTest, StartupHintNamesTheBindingKeys) {
  EXPECT_EQ(StartupHintText("F4", "F11", "Backtick"),
            "F4 - Settings  |  F11 - Fullscreen  |  ` - Debug Console");
  EXPECT_EQ(StartupHintText("F4", "F11", "F12"),
            "F4 - Settings  |  F11 - Fullscreen  |  F12 - Debug Console");
}

TEST(XrtAppTest, PositionalArgumentsPairWithDeclaredNamesOnly) {
  EXPECT_TRUE(ui::PairPositionalOptions({}, {"a", "b"}).empty());
  const auto options = ui::PairPositionalOptions({"target", "mode", "extra"}, {"x.xex", "fast"});
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options.at("target"), "x.xex");
  EXPECT_EQ(options.at("mode"), "fast");
  EXPECT_EQ(ui::PairPositionalOptions({"a", "a"}, {"1", "2"}).at("a"), "2");
}

}  // namespace
}  // namespace xrt
