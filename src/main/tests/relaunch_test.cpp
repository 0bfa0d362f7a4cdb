#include "src/main/relaunch.h"

#include <gtest/gtest.h>

namespace orvane::launcher {
namespace {

TEST(RelaunchTest, SetupSwitchesAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"only the program", {}, {}},
      {"the source and its value", {"--orvane_setup_source", "D:\\q.iso", "--a=1"}, {"--a=1"}},
      {"a joined source keeps the next argument",
       {"--orvane_setup_source=D:\\q.iso", "word"},
       {"word"}},
      {"a switch after the source is not its value",
       {"--orvane_setup_source", "--log_level=debug"},
       {"--log_level=debug"}},
      {"the source last", {"--b", "--orvane_setup_source"}, {"--b"}},
      {"setup takes no value", {"--orvane_setup", "word"}, {"word"}},
      {"every setup prefix",
       {"--orvane_setup=true", "--orvane_setup_settings=1", "--orvane_setup_fresh_process",
        "--orvane_renderer=pavik"},
       {"--orvane_renderer=pavik"}},
      {"letter case counts", {"--ORVANE_SETUP", "--Orvane_setup_source"},
       {"--ORVANE_SETUP", "--Orvane_setup_source"}},
      {"a short value is a value", {"--orvane_setup_source", "x", "--c"}, {"--c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutSetupFlags(c.arguments), c.kept) << c.what;
}

}  // namespace
}  // namespace orvane::launcher
