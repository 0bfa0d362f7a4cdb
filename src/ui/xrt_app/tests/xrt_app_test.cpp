/*
 * Checks the application's helpers that need no window: mapping a guest image path to the host,
 * choosing folders from settings, the startup hint, and pairing positional arguments.
 */
#include "src/ui/xrt_app/xrt_app.h"

#include <gtest/gtest.h>

namespace xrt {
namespace {

TEST(XrtAppTest, EntryImagePathDropsTheDeviceAndTurnsBackslashes) {
  struct Case {
    const char* guest;
    const char* host;
  };
  // The device goes only when a backslash follows it: \"game:\" alone is kept as a name. The match
  // on game: is case-sensitive, so GAME: stays in the path too.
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

TEST(XrtAppTest, FolderSettingsAreUtf8AndDefaultBelowTheUserFolder) {
  // UTF-8 text as a path, whatever the host's narrow code page.
  const auto utf8 = [](std::string_view text) {
    // Building from char8_t makes the path take the bytes as UTF-8; from plain char the host would
    // choose the encoding.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
  };
  const char* const names[] = {"game_data_root", "user_data_root", "update_data_root", "cache_root",
                               "metadata_root"};
  const auto clear = [&] {
    // An assertion that fails here leaves only the lambda, not the test.
    for (const char* name : names) ASSERT_TRUE(cvar::SetFlagByName(name, ""));
  };
  // The settings are shared by the whole process, so values left by others would spoil the
  // defaults checked next.
  clear();

  PathConfig defaults = FolderSettings("Orvane", "/opt/orvane", "/home/p");
  EXPECT_EQ(defaults.game_data_root, std::filesystem::path());
  EXPECT_EQ(defaults.user_data_root, std::filesystem::path("/home/p") / "Orvane");
  // With no cache folder set, it follows the user folder.
  EXPECT_EQ(defaults.cache_root, std::filesystem::path("/home/p") / "Orvane" / "cache");
  EXPECT_EQ(defaults.config_path, std::filesystem::path("/opt/orvane") / "Orvane.ini");

  for (const char* name : names) {
    // The escape \\xA4 ends at the n, which is no hexadecimal digit, so the text stays as meant.
    ASSERT_TRUE(cvar::SetFlagByName(name, std::string("/d/Spielst\xC3\xA4nde/") + name));
  }
  PathConfig chosen = FolderSettings("Orvane", "/opt/orvane", "/home/p");
  // Reset before the checks; chosen already holds its own paths.
  clear();
  EXPECT_EQ(chosen.game_data_root, utf8("/d/Spielst\xC3\xA4nde/game_data_root"));
  EXPECT_EQ(chosen.user_data_root, utf8("/d/Spielst\xC3\xA4nde/user_data_root"));
  EXPECT_EQ(chosen.update_data_root, utf8("/d/Spielst\xC3\xA4nde/update_data_root"));
  EXPECT_EQ(chosen.cache_root, utf8("/d/Spielst\xC3\xA4nde/cache_root"));
  EXPECT_EQ(chosen.metadata_root, utf8("/d/Spielst\xC3\xA4nde/metadata_root"));
}

TEST(XrtAppTest, StartupHintNamesTheBindingKeys) {
  // The key name Backtick is shown as its character, while other names appear as given.
  EXPECT_EQ(StartupHintText("F4", "F11", "Backtick"),
            "F4 - Settings  |  F11 - Fullscreen  |  ` - Debug Console");
  EXPECT_EQ(StartupHintText("F4", "F11", "F12"),
            "F4 - Settings  |  F11 - Fullscreen  |  F12 - Debug Console");
}

TEST(XrtAppTest, PositionalArgumentsPairWithDeclaredNamesOnly) {
  EXPECT_TRUE(ui::PairPositionalOptions({}, {"a", "b"}).empty());
  const auto options = ui::PairPositionalOptions({"target", "mode", "extra"}, {"x.xex", "fast"});
  // The third name has no argument and gets no entry, not an empty one.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options.at("target"), "x.xex");
  EXPECT_EQ(options.at("mode"), "fast");
  // For a repeated name the later argument wins.
  EXPECT_EQ(ui::PairPositionalOptions({"a", "a"}, {"1", "2"}).at("a"), "2");
}

}  // namespace
}  // namespace xrt
