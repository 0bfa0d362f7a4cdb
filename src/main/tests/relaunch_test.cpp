#include "src/main/relaunch.h"

#include <gtest/gtest.h>

namespace orvane::launcher {
namespace {

TEST(RelaunchTest, SetupSwitchesAndTheSourceValueAreLeftOut) {
  const std::vector<std::string> arguments = {
      "--orvane_setup=true", "--log_level=debug", "--orvane_setup_source", "D:\\q.iso",
      "--orvane_setup_settings=1", "--orvane_renderer=pavik", "--orvane_setup_source=x"};
  EXPECT_EQ(WithoutSetupFlags(arguments),
            (std::vector<std::string>{"--log_level=debug", "--orvane_renderer=pavik"}));
  EXPECT_EQ(WithoutSetupFlags({"--orvane_setup_source"}), std::vector<std::string>{});
}

TEST(RelaunchTest, WindowsQuotingKeepsEveryArgumentWhole) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"C:\\Program Files\\Orvane\\", "\"C:\\Program Files\\Orvane\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\\\\"quote", "\"back\\\\\\\\\\\"quote\""},
      {"C:\\no\\spaces", "C:\\no\\spaces"},
      {"tab\there", "\"tab\there\""},
      {"--game_data_root=D:\\My Games\\Q", "\"--game_data_root=D:\\My Games\\Q\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteWindowsArgument(c.argument), c.quoted) << c.argument;
  EXPECT_EQ(WindowsCommandLine("C:\\Games\\orvane.exe", {"--a=1", "b c"}),
            "C:\\Games\\orvane.exe --a=1 \"b c\"");
}

}  // namespace
}  // namespace orvane::launcher
