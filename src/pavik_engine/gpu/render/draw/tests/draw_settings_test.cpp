/*
 * Checks the draw settings through the process-wide cvar registry: their place, default text,
 * lifecycle and category, then how bool and integer texts are taken. Values set in one test are
 * seen by the next, so the tests that change a setting put its default back, and the first test
 * reads live values that depend on this. The serial test at the end counts from the start of the
 * process and needs no earlier call of NextDrawSerial.
 */
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/stream_dump.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

// The table is in registration order, which the registry keeps.
TEST(DrawSettings, DefaultsLifecyclesAndOrder) {
  struct Case {
    const char* name;
    const char* default_text;
    xrt::cvar::Lifecycle lifecycle;
  };
  const Case cases[] = {
      {"drune_pavik_diag_no_stream_convert", "false", xrt::cvar::Lifecycle::kLive},
      {"drune_pavik_diag_stream_dump_vs", "", xrt::cvar::Lifecycle::kLive},
      {"drune_pavik_diag_draw_log_s", "0", xrt::cvar::Lifecycle::kLive},
      {"drune_pavik_diag_blend_skip_exclude", "", xrt::cvar::Lifecycle::kLive},
      {"drune_pavik_chain_reuse", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_chain_reuse_verify", "false", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_inline_line_compare", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_stream_mask", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_texture_defaults_copy", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_fetch_slots_skip", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_fetch_data_unread", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_shared_partial_clear", "true", xrt::cvar::Lifecycle::kStartup},
      {"drune_pavik_lean_diagnostics", "true", xrt::cvar::Lifecycle::kStartup},
  };
  const auto registry = xrt::cvar::GetRegistry();
  size_t previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const xrt::cvar::FlagEntry* found = nullptr;
    size_t position = 0;
    for (size_t i = 0; i < registry.size(); i++) {
      if (registry[i].name == c.name) {
        found = &registry[i];
        position = i;
      }
    }
    ASSERT_NE(found, nullptr);
    // The first row may stand anywhere in the registry, so it has no position to compare with.
    // Each later row must come directly after the one before it: a new setting registered between
    // two of these fails here until it gets a row.
    if (c.name != cases[0].name) {
      EXPECT_EQ(position, previous + 1);
    }
    previous = position;
    EXPECT_EQ(found->default_text, c.default_text);
    EXPECT_EQ(found->lifecycle, c.lifecycle);
    // The category follows from the name: drune_pavik_diag_draw_log_s belongs to "Drune/Pavik",
    // drune_pavik_stream_mask to "Drune/Enhancements".
    EXPECT_EQ(found->category, std::string(c.name).find("_diag_") != std::string::npos ? "Drune/Pavik"
                                                                                          : "Drune/Enhancements");
  }
  EXPECT_TRUE(drune_pavik_shared_partial_clear());
  EXPECT_TRUE(drune_pavik_chain_reuse());
  EXPECT_EQ(drune_pavik_diag_draw_log_s(), 0);
}

TEST(DrawSettings, BoolTexts) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {{"yes", true}, {"1", true}, {"true", true}, {"on", false}, {"TRUE", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A bool setting accepts every text here, and the ones it does not know, such as "on" or
    // "TRUE", turn it off. The integer setting below refuses a bad text instead.
    EXPECT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_chain_reuse_verify", c.text));
    EXPECT_EQ(drune_pavik_chain_reuse_verify(), c.on);
  }
  xrt::cvar::SetFlagByName("drune_pavik_chain_reuse_verify", "false");
}

TEST(DrawSettings, IntegerTextsRejectedKeepTheValue) {
  // The starting value is -5 and not the default 0, so a refused text that reset the setting would
  // be noticed.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_draw_log_s", "-5"));
  EXPECT_EQ(drune_pavik_diag_draw_log_s(), -5);
  // Trailing letters, a number too large for 32 bits, an empty text and a leading plus sign are
  // all refused.
  for (const char* text : {"5s", "99999999999", "", "+5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(xrt::cvar::SetFlagByName("drune_pavik_diag_draw_log_s", text));
    EXPECT_EQ(drune_pavik_diag_draw_log_s(), -5);
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_draw_log_s", "0"));
}

TEST(DrawSettings, EmptyStreamDumpNamesNoShader) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_stream_dump_vs", ""));
  EXPECT_EQ(StreamDumpHash(StreamDumpText()), 0u);
}

// Nothing else in this test program draws, so this is the process's first
// serial.
TEST(DrawSerial, TheFirstIsTwoAndEachNextOneMore) {
  EXPECT_EQ(NextDrawSerial(), 2u);
  EXPECT_EQ(NextDrawSerial(), 3u);
}

}  // namespace
}  // namespace pavik::gpu
