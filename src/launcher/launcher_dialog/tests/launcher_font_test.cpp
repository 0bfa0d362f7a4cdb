// The launcher's typeface: every build embeds it and loads its seven sizes.

#include "src/launcher/launcher_dialog/launcher_font.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <iterator>
#include <vector>

#include "src/launcher/launcher_dialog/launcher_font_data.h"

namespace orvane::launcher {
namespace {

TEST(LauncherFontTest, TheBuildEmbedsATrueTypeFile) {
  const LauncherFontData data = EmbeddedLauncherFont();
  ASSERT_GT(data.size, 4u);
  // A TrueType file begins with its version, 1.0.
  EXPECT_EQ(std::vector<unsigned char>(data.bytes, data.bytes + 4),
            (std::vector<unsigned char>{0x00, 0x01, 0x00, 0x00}));
}

TEST(LauncherFontTest, TheSizeFollowsTheDisplayHeight) {
  ImFontAtlas atlas;
  LoadLauncherFont(&atlas);
  ASSERT_EQ(atlas.Fonts.Size, static_cast<int>(std::size(kLauncherFontSizes)));
  struct Case {
    float display_height;
    float size;
  };
  // The largest size of at most a 36th of the height; the smallest below.
  const Case cases[] = {{100, 15}, {540, 15}, {720, 18}, {1080, 27}, {2160, 50}};
  for (const Case& c : cases) {
    const ImFont* font = ChooseLauncherFont(c.display_height);
    ASSERT_NE(font, nullptr) << c.display_height;
    EXPECT_EQ(font->LegacySize, c.size) << c.display_height;
  }
  // The fonts belong to this atlas: forget them before it goes.
  LoadLauncherFont(nullptr);
  EXPECT_EQ(ChooseLauncherFont(720), nullptr);
}

}  // namespace
}  // namespace orvane::launcher
