/*
 * Tests how settings travel to and from a real file in a temporary folder, and how category log
 * levels are read from the same file. The fixture registers one setting of each kind; a test
 * writes a file or assigns values, saves or loads, and then compares values, file text or captured
 * log messages. Since registration lasts as long as the Setting object, each test starts with
 * fresh settings at their defaults.
 */
#include <gtest/gtest.h>

#include "xrt/base/cvar.h"
#include "xrt/base/logging.h"
#include "xrt/base/setting.h"
#include "xrt/base/tests/test_support.h"

namespace xrt::cvar {
namespace {

// A settings file with one setting of each kind.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Repeats the defaults given to the members below, as texts; the two lists must agree. Tests
  // call it before loading, so that a value found afterwards must have come from the file.
  void ResetToDefaults() {
    SetFlagByName("test_file_text", "default");
    SetFlagByName("test_file_bool", "false");
    SetFlagByName("test_file_int", "20");
    SetFlagByName("test_file_double", "60");
  }

  Setting<std::string> text_{"test_file_text", "default", "Test", "text"};
  Setting<bool> flag_{"test_file_bool", false, "Test", "bool"};
  Setting<int32_t> integer_{"test_file_int", 20, "Test", "int"};
  Setting<double> number_{"test_file_double", 60.0, "Test", "double"};
  test::TempDir dir_;
  // Built from dir_, so it has to be declared after it: members are initialised in the order of
  // declaration.
  const std::filesystem::path file_ = dir_ / "settings.toml";
};

TEST_F(ConfigFileTest, SaveAndLoadRestoreEveryKindOfValue) {
  // Holds what a careless writer would lose: blanks at both ends, quotes, backslashes, both
  // comment characters, a line break, a tab and a two-byte UTF-8 character.
  const std::string tricky = " say \"hi\" \\ C:\\Games; # not a comment\n\ttab \xC3\xA9 ";
  SetFlagByName("test_file_text", tricky);
  SetFlagByName("test_file_bool", "true");
  SetFlagByName("test_file_int", "-5");
  SetFlagByName("test_file_double", "59.94");
  ASSERT_TRUE(SaveConfig(file_));
  // The temporary file must have been moved over the target, not left beside it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.toml.tmp"));

  ResetToDefaults();
  ASSERT_TRUE(LoadConfig(file_));
  EXPECT_EQ(text_.value(), tricky);
  EXPECT_TRUE(flag_.value());
  EXPECT_EQ(integer_.value(), -5);
  // Exact comparison is right for this double, because the written text is the shortest one that
  // reads back as the same value.
  EXPECT_EQ(number_.value(), 59.94);

  // A second save of the same values gives the same file.
  const std::string first = test::ReadText(file_);
  ASSERT_TRUE(SaveConfig(file_));
  EXPECT_EQ(test::ReadText(file_), first);
}

TEST_F(ConfigFileTest, SaveReplacesOnlyTheRegisteredSettingsLines) {
  // Only the top-level lines of test_file_int and test_file_text may go. The unknown name, the
  // dotted name and the comment stay, and so does the test_file_int inside [log_levels], which
  // belongs to that table. The line ends change from CRLF to LF.
  test::WriteText(file_,
                  "# my notes\r\n"
                  "test_file_int = 7\r\n"
                  "plugin_setting = \"kept\"\r\n"
                  "display.vsync = false\r\n"
                  "test_file_switch = true\r\n"
                  "test_file_text = old ; replaced\r\n"
                  "\r\n"
                  "\r\n"
                  "[log_levels]\r\n"
                  "core = \"debug\"\r\n"
                  "test_file_int = 3\r\n");
  // Registered only within this test. Its value is false while the file says true, and the file's
  // line must survive: saving leaves a start-up setting's line alone.
  Setting<bool> start_switch("test_file_switch", false, "Test", "a start-up switch",
                             {FlagRegistrar::lifecycle(Lifecycle::kStartup)});
  ResetToDefaults();
  SetFlagByName("test_file_int", "9");
  ASSERT_TRUE(SaveConfig(file_));
  // The expected file is built around the serialised text instead of spelling it out, so other
  // settings registered in the test program do not break the comparison. The assertion makes sure
  // that the new value 9 is really in it.
  const std::string serialized = SerializeToTOML();
  ASSERT_NE(serialized.find("test_file_int = 9\n"), std::string::npos) << serialized;
  const std::string saved = test::ReadText(file_);
  EXPECT_EQ(saved,
            "# my notes\n"
            "plugin_setting = \"kept\"\n"
            "display.vsync = false\n"
            "test_file_switch = true\n" +
                serialized +
                "\n"
                "[log_levels]\n"
                "core = \"debug\"\n"
                "test_file_int = 3\n");
  EXPECT_EQ(ParseCategoryLevelsFromConfig(file_).at("core"), "debug");

  // Saving again changes nothing.
  ASSERT_TRUE(SaveConfig(file_));
  // Would fail if each save added another blank line or a second copy of the settings.
  EXPECT_EQ(test::ReadText(file_), saved);
}

TEST_F(ConfigFileTest, FailedSaveLeavesThePreviousFileAsItWas) {
  test::WriteText(file_, "test_file_int = 7\n");
  // The temporary file cannot be created where a folder of its name stands.
  std::filesystem::create_directory(dir_ / "settings.toml.tmp");
  // Differs from the 7 in the file, so a save that wrote to the target in spite of the failure
  // would show.
  SetFlagByName("test_file_int", "9");
  test::CapturedLog log("cvar");
  EXPECT_FALSE(SaveConfig(file_));
  EXPECT_EQ(test::ReadText(file_), "test_file_int = 7\n");
  EXPECT_TRUE(log.Contains("Settings save: cannot create"));
}

TEST_F(ConfigFileTest, LoadReadsTopLevelLinesInTomlAndIniForms) {
  struct Case {
    const char* file;
    const char* setting;
    const char* expected;
  };
  // Each case is a whole file, the setting to look at and its expected text. "5s" leaves the
  // integer at 20 because the parser wants the whole text to be a number, whereas "on" is a valid
  // boolean text meaning false. Of two lines for one name the later wins. A lone "[" ends the top
  // level just as a proper header does, so "after" is not taken and "before" remains.
  const Case cases[] = {
      {"test_file_text = \"quoted # and ; kept\" # comment\n", "test_file_text",
       "quoted # and ; kept"},
      {"test_file_text = 'D:\\Games\\Saves'\n", "test_file_text", "D:\\Games\\Saves"},
      {"test_file_text = pavik\n", "test_file_text", "pavik"},
      {"test_file_text = pavik ; chosen in the launcher\n", "test_file_text", "pavik"},
      {"test_file_text = false#off\n", "test_file_text", "false"},
      {"  test_file_text=spaced out  \r\n", "test_file_text", "spaced out"},
      {"test_file_text =\n", "test_file_text", ""},
      {"test_file_text = first\ntest_file_text = second\n", "test_file_text", "second"},
      {"test_file_int = 42\n", "test_file_int", "42"},
      {"test_file_int = 5s\n", "test_file_int", "20"},
      {"test_file_double = 60.000000\n", "test_file_double", "60"},
      {"test_file_double = 0.5\n", "test_file_double", "0.5"},
      {"test_file_bool = true\n", "test_file_bool", "true"},
      {"test_file_bool = yes\n", "test_file_bool", "true"},
      {"test_file_bool = on\n", "test_file_bool", "false"},
      // Comments, tables and table entries hold no settings.
      {"# test_file_text = commented\n", "test_file_text", "default"},
      {"; test_file_text = commented\n", "test_file_text", "default"},
      {"[Display]\ntest_file_text = in a section\n", "test_file_text", "default"},
      {"[]\ntest_file_text = after an empty header\n", "test_file_text", "default"},
      {"display.test_file_text = dotted\n", "test_file_text", "default"},
      {"test_file_text = [1, 2]\n", "test_file_text", "default"},
      // Damaged or unusual files.
      {"test_file_text = before\n[\ntest_file_text = after\n", "test_file_text", "before"},
      {"test_file_text = before\n[[[\n", "test_file_text", "before"},
      {"\xEF\xBB\xBFtest_file_text = after a byte-order mark\n", "test_file_text",
       "after a byte-order mark"},
      {"test_file_text = no line end", "test_file_text", "no line end"},
  };
  for (const Case& c : cases) {
    // Without this, a case that expects the default would see the value left by the case before
    // it.
    ResetToDefaults();
    test::WriteText(file_, c.file);
    // Even a damaged file or a refused value counts as loaded; what could be used has been
    // applied.
    EXPECT_TRUE(LoadConfig(file_)) << c.file;
    // Query gives the value as text, so one comparison serves every kind: 60.000000 comes back as
    // "60".
    EXPECT_EQ(Query(std::string(c.setting)), c.expected) << c.file;
  }
}

TEST_F(ConfigFileTest, LoadTakesAHandWrittenIniWithItsManagedBlockAndSections) {
  // The unknown name stands on the fifth line, which is the number the warning must carry; comment
  // lines count as well.
  test::WriteText(file_,
                  "test_file_text = pavik\r\n"
                  "# Quillomenta Orvane (recompiled) PC settings\r\n"
                  "# --- overlay settings (saved in-game by F4; managed block) ---\r\n"
                  "test_file_int = 30\r\n"
                  "test_file_unknown = 1\r\n"
                  "# --- end overlay settings ---\r\n"
                  "\r\n"
                  "[Display]\r\n"
                  "resolution = 1920x1080\r\n"
                  "test_file_bool = true\r\n"
                  "[Storage]\r\n"
                  "user_data_path =\r\n");
  ResetToDefaults();
  test::CapturedLog log("cvar");
  ASSERT_TRUE(LoadConfig(file_));
  EXPECT_EQ(text_.value(), "pavik");
  EXPECT_EQ(integer_.value(), 30);
  EXPECT_FALSE(flag_.value()) << "a section line is not a setting";
  EXPECT_TRUE(log.Contains(":5: unknown setting 'test_file_unknown'; ignored"));
  // Entries inside a table are passed over silently, unlike an unknown name at the top level.
  EXPECT_FALSE(log.Contains("resolution"));
}

TEST_F(ConfigFileTest, MissingFileIsReported) {
  test::CapturedLog log("cvar");
  EXPECT_FALSE(LoadConfig(dir_ / "absent.toml"));
  EXPECT_TRUE(log.Contains("absent.toml cannot be read"));
}

TEST_F(ConfigFileTest, CategoryLevelsComeFromTheLogLevelsTable) {
  // The table's name matches in any case. The core level in [Display] must not leak in, nor the
  // audio level after the table has ended. The array given for cpu is no level word and is
  // dropped, and the comment after warn is cut off, which leaves two entries.
  test::WriteText(file_,
                  "log_level = \"warn\"\n"
                  "[Display]\n"
                  "core = trace\n"
                  "[Log_Levels]\n"
                  "core = \"debug\"\n"
                  "pavik_gpu = warn ; noisy\n"
                  "cpu = [1]\n"
                  "[other]\n"
                  "audio = error\n");
  const std::map<std::string, std::string> expected = {{"core", "debug"}, {"pavik_gpu", "warn"}};
  EXPECT_EQ(ParseCategoryLevelsFromConfig(file_), expected);
  EXPECT_TRUE(ParseCategoryLevelsFromConfig(dir_ / "absent.toml").empty());
}

}  // namespace
}  // namespace xrt::cvar
