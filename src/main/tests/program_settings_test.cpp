#include "src/main/program_settings.h"

#include <gtest/gtest.h>

#include "src/main/renderer_choice.h"
#include "xrt/base/cvar.h"

namespace orvane {
namespace {

TEST(ProgramSettingsTest, BooleanSwitchesTakeOnlyTheirThreeWords) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true},     {"yes", true},  {"true", true}, {"TRUE", false},
      {"on", false},   {"", false},    {" 1", false},  {"false", false},
  };
  for (const auto& [text, expected] : cases) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_setup", text));
    EXPECT_EQ(orvane_setup(), expected) << text;
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_setup", "false"));
}

TEST(ProgramSettingsTest, IntegerSwitchReadsTheLeadingDigits) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t value;
  };
  const Case cases[] = {
      {"15s", true, 15},           {"-3", true, -3},
      {"", false, 0},              {"abc", false, 0},
      {"-", false, 0},             {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
  };
  for (const Case& c : cases) {
    int32_t value = 20;
    EXPECT_EQ(ParseSwitchInt(c.text, value), c.accepted) << c.text;
    EXPECT_EQ(value, c.accepted ? c.value : 20) << c.text;
  }
}

TEST(ProgramSettingsTest, DefaultsAndTextsAsRegistered) {
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_setup_fresh_process"), "false");
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_pavik_capture_after_s"), "20");
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_pavik_stamp"), "");
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_input_script", " 100:a "));
  EXPECT_EQ(orvane_input_script(), " 100:a ");
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_input_script", ""));
  // The registry keeps the capture delay within its range.
  EXPECT_FALSE(xrt::cvar::SetFlagByName("orvane_pavik_capture_after_s", "601"));
  EXPECT_EQ(orvane_pavik_capture_after_s(), 20);
}

TEST(ProgramSettingsTest, EachShaderToolSwitchAsksForAToolMode) {
  EXPECT_FALSE(ShaderToolModeAsked());
  const std::pair<const char*, bool> cases[] = {
      {"orvane_pavik_stamp", true},          {"orvane_pavik_translate", true},
      {"orvane_pavik_dump_shaders", true},   {"orvane_pavik_translate_out", false},
      {"orvane_pavik_capture_path", false},  {"orvane_setup_source", false},
  };
  for (const auto& [name, asks] : cases) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, "folder"));
    EXPECT_EQ(ShaderToolModeAsked(), asks) << name;
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, ""));
  }
}

TEST(RendererChoiceTest, AnswerIsFixedByTheFirstQuestion) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "default"));
  EXPECT_EQ(renderer_is_pavik_cache.load(), 0);
  EXPECT_FALSE(RendererIsPavik());
  EXPECT_EQ(renderer_is_pavik_cache.load(), -1);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "pavik"));
  EXPECT_TRUE(ComputeRendererIsPavik());
  EXPECT_FALSE(RendererIsPavik());
  EXPECT_FALSE(xrt::cvar::SetFlagByName("orvane_renderer", "Pavik"));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "default"));
  EXPECT_FALSE(ComputeRendererIsPavik());
}

}  // namespace
}  // namespace orvane
