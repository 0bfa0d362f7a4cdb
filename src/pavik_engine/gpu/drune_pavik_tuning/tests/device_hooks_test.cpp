/*
 * Tests the hooks around device creation and the rule that decides when the pipeline cache is
 * saved. The device tests run on the statistics fixture, change settings and compare the log lines
 * that result. The rule tests need no device: they pass times and counts in milliseconds to
 * QuietRuleReason, which returns a reason or null and updates the caller's seen count and last
 * save time.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/tests/stats_fixture.h"

namespace drune::pavik_gpu {
namespace {

using testing::StatsTest;

class DeviceHooksTest : public StatsTest {};

TEST_F(DeviceHooksTest, BeforeCreationReportsTheMemorySettings) {
  BeforeDeviceCreated();
  EXPECT_EQ(Line("[pavik] drune_pavik_exact_streams"),
            "[pavik] drune_pavik_exact_streams true; drune_pavik_keep_gpu_written true; drune_pavik_memory_policy "
            "false");
  // Clears the first call's line, so the next comparison can match just the line written with the
  // changed settings.
  log_.Clear();
  Set("drune_pavik_memory_policy", "true");
  Set("drune_pavik_diag_poison_slots", "true");
  BeforeDeviceCreated();
  EXPECT_EQ(Line("[pavik] drune_pavik_exact_streams"),
            "[pavik] drune_pavik_exact_streams true; drune_pavik_keep_gpu_written true (TEST: "
            "drune_pavik_diag_poison_slots); drune_pavik_memory_policy true (textures reserve 192 MB, stream cache "
            "128 MB and 20 s idle, upload trim 900 frames)");
  EXPECT_TRUE(Lines("[pavik] pipeline cache").empty()) << "the cache passes the GPU switch, which is off";
  StatsState& stats = Stats();
  // The flag lies in the shared statistics state, so it is read under that state's lock.
  std::lock_guard<std::mutex> lock(stats.lock);
  EXPECT_FALSE(stats.precise_barriers_copy);
}

TEST_F(DeviceHooksTest, WithoutASaverTheStopAndSavesDoNothing) {
  OnDeviceCreated(nullptr);
  // Notes a change first, so there is something to save and the absence of a saved line comes from
  // the missing saver.
  NotePipelineCacheChange();
  SaveNow("test");
  StopPipelineCacheSaver();
  EXPECT_TRUE(Lines("[pavik] pipeline cache saved").empty());
}

TEST(PipelineCacheKeyTextTest, NamesTheShadersTheCacheWasBuiltFrom) {
  PipelineCacheKeyParts parts;
  parts.entries = 42;
  // The key brings its own leading bar; the expected text shows that it is appended as it stands.
  parts.package_key = "|package 128 00000000DEADBEEF";
  EXPECT_EQ(PipelineCacheKeyText(parts), "pavik|layout 7|spirv 0 0|entries 42|package 128 00000000DEADBEEF");
}

TEST(QuietSaverRuleTest, SavesAfterQuietOrLongCompilingAtMostOnceAMinute) {
  struct Case {
    const char* name;
    SaverCheck check;
    uint64_t seen, last_save_ms;
    const char* reason;
  };
  // Each check holds the change count, the current time and the time of the last change. In the
  // third case 60,000 - 45,000 is exactly 15 s, and a full minute has passed since the save, so
  // both limits are inclusive.
  const Case cases[] = {
      {"nothing built", {5, 200'000, 10'000}, 5, 0, nullptr},
      {"quiet, but within the minute", {6, 59'999, 10'000}, 5, 0, nullptr},
      {"quiet for 15 s", {6, 60'000, 45'000}, 5, 0, "no pipeline built for 15 s"},
      {"building, 4 minutes since the save", {6, 240'000, 235'000}, 5, 0, nullptr},
      {"building, 5 minutes since the save", {6, 300'000, 295'000}, 5, 0, "5 minutes of compiling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t seen = c.seen;
    uint64_t last_save_ms = c.last_save_ms;
    const char* reason = QuietRuleReason(c.check, seen, last_save_ms);
    // EXPECT_STREQ also accepts two null pointers as equal, which covers the cases without a save.
    EXPECT_STREQ(reason, c.reason);
    // Both values move only when a save is due; otherwise the pending change would be forgotten.
    EXPECT_EQ(seen, reason ? c.check.change_count : c.seen);
    EXPECT_EQ(last_save_ms, reason ? c.check.now_ms : c.last_save_ms);
  }
}

TEST(QuietSaverRuleTest, OneBuildEveryTenSecondsSavesAfterFiveMinutes) {
  uint64_t seen = 0;
  uint64_t last_save_ms = 0;
  uint64_t count = 0;
  uint64_t last_change = 0;
  std::vector<std::string> saves;
  for (uint64_t now = 5'000; now <= 320'000; now += 5'000) {
    // A build every 10 s, checked every 5 s, leaves at most 5 s of quiet, so the 15 s rule cannot
    // apply.
    if (now % 10'000 == 0) {
      count++;
      last_change = now;
    }
    if (const char* reason = QuietRuleReason({count, now, last_change}, seen, last_save_ms)) {
      saves.push_back(std::to_string(now) + " " + reason);
    }
  }
  // One save is expected: after 300,000 the remaining 20 s are within the minute.
  EXPECT_EQ(saves, std::vector<std::string>{"300000 5 minutes of compiling"});
}

}  // namespace
}  // namespace drune::pavik_gpu
