/*
 * Checks the renderer's settings, the accessors that read them and the A/B test that switches one
 * feature off for half of the time. The fixture-based tests start from a reset period and get
 * their settings back afterwards, while the plain ones must leave the process as they found it.
 * The A/B tests run on a simulated clock: a game frame passes in the time, then a render thread
 * frame makes a change of half visible in AbOffTarget. That order within each step decides which
 * frame costs end up in which half.
 */
#include <gtest/gtest.h>

#include <optional>

#include "src/pavik_engine/gpu/drune_pavik_tuning/display_sync.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/pavik_settings.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/tests/stats_fixture.h"

namespace drune::pavik_gpu {
namespace {

using testing::kSecond;
using testing::StatsTest;

// Searches the whole registry and returns a copy of the entry, or nothing when no setting has that
// name, so a missing registration fails its own case.
std::optional<xrt::cvar::FlagEntry> Entry(const std::string& name) {
  for (const xrt::cvar::FlagEntry& entry : xrt::cvar::GetRegistry()) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

TEST(TuningSettingsTest, AreRegisteredWithTheirDefaultsRangesAndLifecycles) {
  struct Case {
    const char* name;
    const char* category;
    const char* default_text;
    // Left empty for settings without a range; an empty optional equals only another empty one, so
    // the comparison below also fails if a range appears where none is listed.
    std::optional<double> min, max;
    xrt::cvar::Lifecycle lifecycle = xrt::cvar::Lifecycle::kLive;
  };
  using L = xrt::cvar::Lifecycle;
  const Case cases[] = {
      {"drune_pavik_blend_skip", "Drune/Enhancements", "false", {}, {}},
      {"drune_pavik_portrait_fur_shells", "Drune/Enhancements", "1", 1, 7},
      {"drune_pavik_fur_shells", "Drune/Enhancements", "1", 1, 4},
      {"drune_pavik_diag_null_ps", "Drune/Diagnostics", "false", {}, {}},
      {"drune_deko3d_compile_priority", "Drune/Enhancements", "62", {}, {}},
      {"drune_pavik_ab_target", "Drune", "0", 0, 19},
      {"drune_pavik_ab_s", "Drune", "4", 1, 60},
      {"drune_pavik_exact_streams", "Drune", "true", {}, {}},
      {"drune_pavik_textures_reserve_mb", "Drune", "192", 0, 16384},
      {"drune_pavik_diag_build_delay_ms", "Drune/Diagnostics", "0", 0, 2000},
      {"drune_pavik_stream_cache_mb", "Drune", "128", 16, 768},
      {"drune_pavik_stream_cache_idle_s", "Drune", "20", 2, 120},
      {"drune_pavik_upload_trim_frames", "Drune", "900", 8, 3600},
      {"drune_pavik_precise_barriers", "Drune/Enhancements", "true", {}, {}},
      {"orvane_pavik_double_buffer", "Orvane/Pavik", "true", {}, {}, L::kStartup},
      {"drune_ring_core", "Orvane/Pavik", "1", -1, 3},
      {"drune_prewarm_threads", "Orvane/Pavik", "1", 1, 3},
      {"drune_cpu_verify", "Orvane/Pavik", "false", {}, {}, L::kStartup},
      {"halvorn_native_nvk_measure", "Orvane/Pavik", "0", 0, 4096},
      {"halvorn_native_set4_differences", "Orvane/Pavik", "true", {}, {}},
      {"drune_display_sync", "Drune/Enhancements", "false", {}, {}},
      {"drune_display_phase_max_us", "Drune/Enhancements", "12000", 0, 16000},
      {"drune_display_phase_us", "Drune/Enhancements", "0", 0, 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<xrt::cvar::FlagEntry> entry = Entry(c.name);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->category, c.category);
    EXPECT_EQ(entry->default_text, c.default_text);
    EXPECT_EQ(entry->min_value, c.min);
    EXPECT_EQ(entry->max_value, c.max);
    EXPECT_EQ(entry->lifecycle, c.lifecycle);
    EXPECT_FALSE(entry->help.empty());
  }
  size_t renderer_settings = 0;
  // The prefix test also counts subcategories such as "Drune/Diagnostics", but not "Orvane/Pavik".
  // The total is a lower bound, so adding a setting does not break it.
  for (const auto& entry : xrt::cvar::GetRegistry()) {
    if (entry.category.rfind("Drune", 0) == 0) renderer_settings++;
  }
  EXPECT_GE(renderer_settings, 72u + 4u);
}

TEST(TuningSettingsTest, EnhancementGateIsOffForEveryKindAndValue) {
  for (int kind : {0, 1, 2, -1}) {
    EXPECT_FALSE(EnhancementGate(kind, true)) << kind;
    EXPECT_FALSE(EnhancementGate(kind, false)) << kind;
  }
}

// Needs the fixture because these tests change settings and AbOffTarget. TearDown restores the
// settings only; AbOffTarget goes back to 0 in the next SetUp.
class TuningAccessorTest : public StatsTest {};

TEST_F(TuningAccessorTest, MemoryPolicyLimitsFollowThePolicy) {
  // With the policy off, the reserve is 0 and the other three hand back the caller's own number.
  EXPECT_EQ(TexturesReserveBytes(), 0u);
  EXPECT_EQ(StreamCacheBytes(768ull << 20), 768ull << 20);
  EXPECT_EQ(StreamCacheIdleLimit(3600), 3600u);
  EXPECT_EQ(UploadTrimFrames(300, 0), 300u);
  Set("drune_pavik_memory_policy", "true");
  EXPECT_EQ(TexturesReserveBytes(), 192ull << 20);
  EXPECT_EQ(StreamCacheBytes(1), 128ull << 20);
  // The caller's 1 is ignored: the default of 20 s comes out as 600, which is 30 for each second.
  EXPECT_EQ(StreamCacheIdleLimit(1), 600u);
  const struct {
    uint32_t divisor;
    uint32_t frames;
  } trims[] = {{0, 900}, {1, 900}, {4, 225}, {5000, 1}};
  // The setting's 900 is divided and the caller's 300 plays no part: 900 / 4 gives 225. A divisor
  // of 0 counts as 1, and 900 / 5000, which would be 0, is raised to 1.
  for (const auto& trim : trims) EXPECT_EQ(UploadTrimFrames(300, trim.divisor), trim.frames) << trim.divisor;
}

TEST_F(TuningAccessorTest, TxqModeAndEagerKicks) {
  EXPECT_EQ(Deko3dTxqMode(), 1);
  Set("drune_deko3d_txq_constants", "false");
  EXPECT_EQ(Deko3dTxqMode(), 0);
  // Verifying wins over the constants switch, which is still off here, so the mode is 2 and not 0.
  Set("drune_deko3d_txq_verify", "true");
  EXPECT_EQ(Deko3dTxqMode(), 2);
  EXPECT_TRUE(Deko3dEagerKicksActive());
  // AbOffTarget holds a single number, so one target at most is off at a time: 18 stops the eager
  // kicks and leaves the record worker running, 14 stops the worker.
  AbOffTarget.store(18);
  EXPECT_FALSE(Deko3dEagerKicksActive());
  EXPECT_TRUE(RecordWorkerActive());
  AbOffTarget.store(14);
  EXPECT_FALSE(RecordWorkerActive());
}

TEST_F(TuningAccessorTest, TheSnapshotIsTakenOnceAndPassesTheSwitches) {
  const TuningSnapshot& snapshot = Tuning();
  ASSERT_TRUE(snapshot.valid);
  EXPECT_TRUE(snapshot.half_pixel_offset);
  EXPECT_TRUE(snapshot.exact_streams);
  EXPECT_FALSE(snapshot.depth_only) << "a GPU enhancement, switched off";
  EXPECT_FALSE(snapshot.shared_dedupe) << "a CPU enhancement, switched off";
  EXPECT_FALSE(snapshot.store_cards) << "the guest code marks no cards";
  // SetUp has already called Tuning(), so this change comes after the snapshot and must not show
  // in it.
  Set("drune_pavik_half_pixel_offset", "false");
  EXPECT_TRUE(Tuning().half_pixel_offset) << "later changes do not reach the snapshot";
}

TEST(DisplaySyncTest, IsAcceptedAndChangesNothing) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_display_sync", "true"));
  EXPECT_TRUE(drune::display_sync::Report().empty());
  drune::display_sync::NotePresent(42);
  // One above the maximum of 16000, so the setting is refused rather than clamped.
  EXPECT_FALSE(xrt::cvar::SetFlagByName("drune_display_phase_us", "16001"));
  // No fixture restores settings here, so the test puts the default back itself.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_display_sync", "false"));
}

// --- the A/B test on a simulated clock ----------------------------------------

class AbTest : public StatsTest {};

TEST_F(AbTest, WithoutATargetNothingSwitches) {
  StatsGameFrameAt(now_);
  // 600 frames of 20 ms make 12 s, longer than both a 4 s half and the 10 s report period, so a
  // switch or a report would have had time to appear.
  for (int i = 1; i <= 600; i++) {
    StatsGameFrameAt(now_ + uint64_t(i) * 20'000'000);
    StatsRenderThreadFrame(2.0);
    EXPECT_EQ(AbOffTarget.load(), 0);
  }
  EXPECT_TRUE(Lines("[pavik A/B]").empty());
}

TEST_F(AbTest, HalvesAlternateOnTheGameClockAndAreReported) {
  Set("drune_pavik_ab_target", "14");
  // The game runs at 50 fps with the record worker and at 40 without.
  StatsGameFrameAt(now_);
  uint64_t t = now_;
  std::vector<std::pair<uint64_t, bool>> switches;  // (time, worker active)
  bool active = RecordWorkerActive();
  while (t < now_ + 10 * kSecond) {
    // Steps of 20 and 25 ms both divide 4 s evenly, so the switches and the report fall exactly on
    // 4, 8 and 10 s.
    t += AbOffTarget.load() == 14 ? 25'000'000 : 20'000'000;
    StatsGameFrameAt(t);
    // The cost is worked out before the call that publishes a switch, so the frame at 4 s passes
    // 2.0 although the off half has begun.
    StatsRenderThreadFrame(AbOffTarget.load() == 14 ? 3.0 : 2.0);
    StatsGpuFrame(4.0);
    if (RecordWorkerActive() != active) {
      active = RecordWorkerActive();
      switches.emplace_back(t - now_, active);
    }
  }
  // The render frame that publishes a switch was built before it, so the
  // off half's first frame still cost what the on half's did.
  const std::vector<std::pair<uint64_t, bool>> expected = {{4 * kSecond, false}, {8 * kSecond, true}};
  EXPECT_EQ(switches, expected);
  // On covers 0 to 4 s and 8 to 10 s, 300 frames in 6 s; off has 160 frames in 4 s. One off frame
  // of 2.0 ms and 159 of 3.0 ms average 2.99.
  EXPECT_EQ(Line("[pavik A/B]"),
            "[pavik A/B] drune_pavik_record_worker (target 14): on 50.00 fps, render thread 2.00 ms a frame, GPU 4.00 "
            "ms a frame (6 s); off 40.00 fps, render thread 2.99 ms a frame, GPU 4.00 ms a frame (4 s)");
}

TEST_F(AbTest, ANewTargetTakesOverAtTheNextFramesAndZeroLeavesTheLastOne) {
  Set("drune_pavik_ab_target", "6");
  StatsGameFrameAt(now_);
  uint64_t t = now_;
  // Carries t on from call to call, so the ends below are points on one timeline whose halves
  // change every 4 s.
  auto run_until = [&](uint64_t end) {
    while (t < end) {
      t += 20'000'000;
      StatsGameFrameAt(t);
      StatsRenderThreadFrame(1.0);
    }
  };
  run_until(now_ + 5 * kSecond);  // into the first off half
  EXPECT_EQ(AbOffTarget.load(), 6);
  Set("drune_pavik_ab_target", "3");
  run_until(now_ + 7 * kSecond);
  EXPECT_EQ(AbOffTarget.load(), 6) << "the half has not changed since";
  run_until(now_ + 9 * kSecond);  // the on half
  EXPECT_EQ(AbOffTarget.load(), 0);
  run_until(now_ + 13 * kSecond);  // the off half of the new target
  EXPECT_EQ(AbOffTarget.load(), 3);
  Set("drune_pavik_ab_target", "0");
  // Passes the changes of half at 16, 20, 24 and 28 s, none of which may publish a value now.
  run_until(now_ + 30 * kSecond);
  EXPECT_EQ(AbOffTarget.load(), 3) << "no target: the last published value stays";
}

TEST_F(AbTest, TargetNamesAndUnknownTargets) {
  EXPECT_EQ(AbTargetName(1), "drune_pavik_precise_barriers");
  EXPECT_EQ(AbTargetName(2), "render thread pin (drune_ring_core)");
  EXPECT_EQ(AbTargetName(10), "none");
  EXPECT_EQ(AbTargetName(19), "none (the GPU-queue late input, removed)");
  EXPECT_EQ(AbTargetName(0), "none");
  EXPECT_EQ(AbTargetName(20), "none");
  StatsState& stats = Stats();
  std::lock_guard<std::mutex> lock(stats.lock);
  // The caller must hold the stats lock, as the name says. No frame has been counted since SetUp,
  // so this also checks that empty halves print as 0.00 instead of dividing by zero.
  EXPECT_EQ(TakeAbReportLocked(stats, 7),
            "[pavik A/B] drune_gpu_bool_spec (target 7): on 0.00 fps, render thread 0.00 ms a frame, GPU 0.00 ms a "
            "frame (0 s); off 0.00 fps, render thread 0.00 ms a frame, GPU 0.00 ms a frame (0 s)");
}

}  // namespace
}  // namespace drune::pavik_gpu
