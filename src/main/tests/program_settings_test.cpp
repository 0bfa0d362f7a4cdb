/*
 * Checks the program's switches through the process-wide cvar registry: how each is registered,
 * which texts it takes or refuses, and what its accessor then returns. The registry outlives a
 * single test, so a test that changes a switch puts the default back before it ends, and others
 * count on finding it there. The renderer test also needs to be the first in the process to ask
 * for the renderer, because that answer stays fixed from then on.
 */
#include "src/main/program_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "src/main/renderer_choice.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "xrt/base/cvar.h"

namespace orvane {
namespace {

TEST(ProgramSettingsTest, SwitchesAsTheRegistryHoldsThem) {
  using xrt::cvar::FlagType;
  struct Row {
    const char* name;
    FlagType type;
    const char* default_text;
  };
  // The default is compared twice below: as registered text and through format(), so a switch left
  // changed by an earlier test fails here too.
  const Row rows[] = {
      {"orvane_setup", FlagType::kBool, "false"},
      {"orvane_setup_fresh_process", FlagType::kBool, "false"},
      {"orvane_setup_source", FlagType::kString, ""},
      {"orvane_setup_settings", FlagType::kBool, "false"},
      {"orvane_input_script", FlagType::kString, ""},
      {"orvane_pavik_capture_path", FlagType::kString, ""},
      {"orvane_pavik_capture_after_s", FlagType::kInt32, "20"},
      {"orvane_pavik_dump_shaders", FlagType::kString, ""},
      {"orvane_pavik_stamp", FlagType::kString, ""},
      {"orvane_pavik_translate", FlagType::kString, ""},
      {"orvane_pavik_translate_out", FlagType::kString, ""},
      {"orvane_pavik_translate_common", FlagType::kString, ""},
      {"orvane_pavik_translate_hlsl", FlagType::kString, ""},
      {"orvane_pavik_dxcompiler", FlagType::kString, ""},
      {"orvane_renderer", FlagType::kString, "default"},
  };
  // Held in a named vector because the iterators found below point into it.
  const std::vector<xrt::cvar::FlagEntry> registry = xrt::cvar::GetRegistry();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto entry = std::find_if(registry.begin(), registry.end(),
                                    [&](const xrt::cvar::FlagEntry& e) { return e.name == row.name; });
    // An assertion, not an expectation: the lines after it dereference the entry, which must not
    // be end().
    ASSERT_NE(entry, registry.end());
    EXPECT_EQ(entry->type, row.type);
    EXPECT_EQ(entry->category, "Orvane");
    EXPECT_EQ(entry->default_text, row.default_text);
    EXPECT_EQ(entry->format(), row.default_text);
    EXPECT_EQ(entry->lifecycle, xrt::cvar::Lifecycle::kStartup);
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses. The renderer is the one row that must not count as a program switch.
    EXPECT_EQ(IsProgramSwitch(row.name), row.name != std::string_view("orvane_renderer"));
  }
}

TEST(ProgramSettingsTest, BooleanSwitchesTakeOnlyTheirThreeWords) {
  // Words match exactly. Other texts are still accepted by the registry but mean false: "TRUE",
  // coming right after "true", must turn the switch off, not leave it on.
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
  // Reading stops at the first character that is no digit, so "15s" gives 15, but at least one
  // digit is needed, so "-" is refused. A number outside int32_t is refused, not clamped:
  // 2147483648 is one too many, -2147483648 just fits.
  const Case cases[] = {
      {"15s", true, 15},           {"-3", true, -3},
      {"", false, 0},              {"abc", false, 0},
      {"-", false, 0},             {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
  };
  for (const Case& c : cases) {
    // Starts at 20 so that a refused text can be seen to leave the value alone; the 0 in the
    // refused rows is not compared.
    int32_t value = 20;
    EXPECT_EQ(ParseSwitchInt(c.text, value), c.accepted) << c.text;
    EXPECT_EQ(value, c.accepted ? c.value : 20) << c.text;
  }
}

TEST(ProgramSettingsTest, CaptureDelayReadsTheLeadingDigitsWithinItsRange) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t value;
  };
  // The range is 1 to 600 with both ends allowed; 0 and 601 lie just outside.
  const Case cases[] = {
      {"15s", true, 15}, {"600", true, 600}, {"1", true, 1},    {"0", false, 20},
      {"601", false, 20}, {"-3", false, 20}, {"abc", false, 20}, {"", false, 20},
  };
  for (const Case& c : cases) {
    // Back to 20 before each row, or the refused "0" would leave the 1 of the row before it.
    ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_pavik_capture_after_s", "20"));
    EXPECT_EQ(xrt::cvar::SetFlagByName("orvane_pavik_capture_after_s", c.text), c.accepted) << c.text;
    EXPECT_EQ(orvane_pavik_capture_after_s(), c.value) << c.text;
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_pavik_capture_after_s", "20"));
}

TEST(ProgramSettingsTest, DefaultsAndTextsAsRegistered) {
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_setup_fresh_process"), "false");
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_pavik_capture_after_s"), "20");
  EXPECT_EQ(xrt::cvar::Query<std::string>("orvane_pavik_stamp"), "");
  // The text is kept as given, with the spaces at both ends.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_input_script", " 100:a "));
  EXPECT_EQ(orvane_input_script(), " 100:a ");
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_input_script", ""));
  // The registry keeps the capture delay within its range.
  EXPECT_FALSE(xrt::cvar::SetFlagByName("orvane_pavik_capture_after_s", "601"));
  EXPECT_EQ(orvane_pavik_capture_after_s(), 20);
}

TEST(ProgramSettingsTest, EachShaderToolSwitchAsksForAToolMode) {
  EXPECT_FALSE(ShaderToolModeAsked());
  // Only the stamp, translate and dump folders ask for a mode. An output path alone asks for
  // nothing.
  const std::pair<const char*, bool> cases[] = {
      {"orvane_pavik_stamp", true},          {"orvane_pavik_translate", true},
      {"orvane_pavik_dump_shaders", true},   {"orvane_pavik_translate_out", false},
      {"orvane_pavik_capture_path", false},  {"orvane_setup_source", false},
  };
  for (const auto& [name, asks] : cases) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, "folder"));
    EXPECT_EQ(ShaderToolModeAsked(), asks) << name;
    // Cleared before the next row, or a switch that asks for a mode would spoil the rows expecting
    // false.
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, ""));
  }
}

TEST(RendererChoiceTest, AnswerIsFixedByTheFirstQuestion) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "default"));
  // 0 stands for a question not asked yet and -1 for the answer no.
  EXPECT_EQ(pavik::gpu::renderer_is_pavik_cache.load(), 0);
  EXPECT_FALSE(RendererIsPavik());
  EXPECT_EQ(pavik::gpu::renderer_is_pavik_cache.load(), -1);
  // A later question stores the fixed answer again.
  pavik::gpu::renderer_is_pavik_cache.store(0);
  EXPECT_FALSE(RendererIsPavik());
  EXPECT_EQ(pavik::gpu::renderer_is_pavik_cache.load(), -1);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "pavik"));
  // The compute function reads the setting afresh and so sees "pavik", while the other keeps its
  // first answer.
  EXPECT_TRUE(ComputeRendererIsPavik());
  EXPECT_FALSE(RendererIsPavik());
  EXPECT_FALSE(xrt::cvar::SetFlagByName("orvane_renderer", "Pavik"));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_renderer", "default"));
  EXPECT_FALSE(ComputeRendererIsPavik());
}

}  // namespace
}  // namespace orvane
