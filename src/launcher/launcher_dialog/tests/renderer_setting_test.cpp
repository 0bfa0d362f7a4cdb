// The renderer line of orvane.ini.

#include "src/launcher/launcher_dialog/renderer_setting.h"

#include <gtest/gtest.h>

#include "launcher_fixture.h"

namespace orvane::launcher::testing {
namespace {

// Checks how the launcher sets or drops the renderer line in the text of its ini, and how that
// text reaches the disk. The first test drives WithRendererLine as plain text in, plain text out,
// one row per rule. The tests after it call WriteRendererSetting on files in the fixture's folder,
// covering success, a link at the temporary name, an unreadable source and a blocked temporary
// file. On failure the call returns false, fills the error text and leaves what stood at the ini's
// name.
TEST(RendererLineTest, OnlyTopLevelRendererLinesChange) {
  struct Case {
    const char* what;
    std::string text;
    bool pavik;
    std::string expected;
  };
  // The new line takes the line end of the text: "# settings\r\n" gives CR LF, empty text gives
  // LF. A last line without an end gains one, so "keep = 1" comes out as "keep = 1\n", yet empty
  // text stays empty when no line is added.
  const Case cases[] = {
      {"the old line goes, the new one comes first",
       "orvane_renderer = default\n[Display]\nfullscreen = true\n", true,
       "orvane_renderer = pavik\n[Display]\nfullscreen = true\n"},
      {"the default renderer has no line", "orvane_renderer = pavik\n[Display]\nvsync = 1\n",
       false, "[Display]\nvsync = 1\n"},
      {"CR LF stays CR LF", "# settings\r\n[Display]\r\nvsync = 1\r\n", true,
       "orvane_renderer = pavik\r\n# settings\r\n[Display]\r\nvsync = 1\r\n"},
      {"blanks around the key", "  orvane_renderer=pavik  \nkeep = 1", false, "keep = 1\n"},
      {"inside a section it stays", "[Graphics]\norvane_renderer = default\n", false,
       "[Graphics]\norvane_renderer = default\n"},
      {"a longer key stays", "orvane_renderer_x = 1\n", false, "orvane_renderer_x = 1\n"},
      // The start unquotes keys, so a quoted key is the renderer line too.
      {"a quoted key goes", "'orvane_renderer'=''=\n\"orvane_renderer\" = x\nkeep = 1\n", false,
       "keep = 1\n"},
      {"a comment holding the line stays", "# orvane_renderer = pavik\n", false,
       "# orvane_renderer = pavik\n"},
      {"blank lines and their bytes stay", "\n  \t\n[A]\n", false, "\n  \t\n[A]\n"},
      {"nothing gives nothing", "", false, ""},
      {"nothing with pavik", "", true, "orvane_renderer = pavik\n"},
      {"one byte is not CR LF", "\r", false, "\n"},
      // The settings reader skips a byte-order mark before the first line.
      {"a marked file's first line goes", "\xEF\xBB\xBForvane_renderer = pavik\nkeep = 1\n", false,
       "\xEF\xBB\xBFkeep = 1\n"},
      {"the mark stays first", "\xEF\xBB\xBF[A]\r\n", true, "\xEF\xBB\xBForvane_renderer = pavik\r\n[A]\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithRendererLine(c.text, c.pavik), c.expected) << c.what;
}

using RendererSettingTest = LauncherTest;

TEST_F(RendererSettingTest, ReplacesTheFileThroughATemporaryOne) {
  Put("orvane.ini", "[Display]\r\nvsync = 1\r\n");
  std::string error;
  ASSERT_TRUE(WriteRendererSetting(Path("orvane.ini"), true, error)) << error;
  EXPECT_EQ(Get("orvane.ini"), "orvane_renderer = pavik\r\n[Display]\r\nvsync = 1\r\n");
  // Success must leave no temporary file beside the ini.
  EXPECT_FALSE(std::filesystem::exists(Path("orvane.ini.tmp")));
  // A missing file counts as empty.
  ASSERT_TRUE(WriteRendererSetting(Path("new.ini"), true, error)) << error;
  EXPECT_EQ(Get("new.ini"), "orvane_renderer = pavik\n");
}

// A link already standing at the temporary name must not stop the write.
TEST_F(RendererSettingTest, ALinkAtTheTemporaryNameIsWrittenThrough) {
  Put("orvane.ini", "keep = 1\n");
  Put("elsewhere.txt", "old");
  if (!Link("orvane.ini.tmp", Path("elsewhere.txt"))) GTEST_SKIP() << "no symbolic links here";
  std::string error;
  ASSERT_TRUE(WriteRendererSetting(Path("orvane.ini"), true, error)) << error;
  EXPECT_EQ(Get("orvane.ini"), "orvane_renderer = pavik\nkeep = 1\n");
}

TEST_F(RendererSettingTest, AFileThatCannotBeReadIsLeftAsItIs) {
  // A folder where the file should be: it exists but cannot be read.
  std::filesystem::create_directories(Path("orvane.ini/inside"));
  std::string error;
  // An unreadable ini must not be taken for a missing one, which would count as empty and be
  // replaced.
  EXPECT_FALSE(WriteRendererSetting(Path("orvane.ini"), true, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(Path("orvane.ini/inside")));
  EXPECT_FALSE(std::filesystem::exists(Path("orvane.ini.tmp")));
}

TEST_F(RendererSettingTest, ATemporaryFileThatCannotBeWrittenLeavesTheFile) {
  Put("orvane.ini", "keep = 1\n");
  // The folder has a child, so neither opening it as a file nor a plain remove can clear the name.
  std::filesystem::create_directories(Path("orvane.ini.tmp/inside"));
  std::string error;
  EXPECT_FALSE(WriteRendererSetting(Path("orvane.ini"), true, error));
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;
  EXPECT_EQ(Get("orvane.ini"), "keep = 1\n");
}

}  // namespace
}  // namespace orvane::launcher::testing
