/*
 * Checks the ten-second statistics report and the one-frame trace by feeding them counts and
 * made-up times. The tests pass times to StatsGameFrameAt and ResolveTraceFrameStartAt instead of
 * waiting, then compare the captured log lines. The first frame call opens the period, and a later
 * call at ten seconds or more writes the report. The counters are shared by the whole process, so
 * counts that a report does not take are still there for the next one.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/tests/stats_fixture.h"
#include "xrt/base/logging.h"

namespace drune::pavik_gpu {
namespace {

using testing::kSecond;
using testing::StatsTest;

// A period of synthetic counts, reported at exactly ten seconds.
void CountOnePeriod() {
  CountDraw(true);
  CountDraw(false);
  CountDraw(false);
  // Sizes are chosen to be exact in megabytes: 1.0 and 0.5 add up to 1.5 MB checked, of which the
  // second call's 0.5 MB is the repeat; the first call is the stale one.
  CountStreamCheck(1 << 20, true, false);
  CountStreamCheck(1 << 19, false, true);
  CountStreamMemoHit(2 << 20);
  for (int i = 0; i < 4; i++) CountKick();
  for (int i = 0; i < 5; i++) CountFenceQuery();
  AddStaleFoundLate(7);
  AddTexturesReleasedUnderReserve(8);
  CountBoolSpec(0);
  CountBoolSpec(1);
  CountBoolSpec(2);
  // A kind beyond the named ones counts as a pipeline built, so 2 are expected with the call
  // before.
  CountBoolSpec(5);
  CountTessGrid(12, 40);
  // A hundred are needed for the computed size to show: 100 * 12888 bytes is about 1.2 MB, while
  // one would print as 0.0.
  for (int i = 0; i < 100; i++) CountDrawSource(0);
  CountDrawSource(1);
  CountTextureHash(3 << 20, 0);
  CountTextureHash(1 << 19, 1);
  CountDrawKind(true, true, false, false);
  // One draw with three flags, which shows that the kinds are counted independently; depth-only
  // becomes 2 and the others 1 each.
  CountDrawKind(true, false, true, true);
  CountDepthOnlyDrawnWithoutShader();
  CountDepthWordsViewBind(true);
  CountDepthWordsViewBind(false);
  CountDepthWordsViewBind(false);
  CountDepthFloatTargetBind();
  CountColourResolveDrawn();
  CountResolveSkipped(false);
  CountResolveSkipped(true);
  CountResolveSkipped(true);
  CountLazyDepthWords(0);
  CountLazyDepthWords(1);
  CountLazyDepthWords(2);
  CountUploadRingClean(0);
  CountUploadRingClean(1);
  CountUploadRingClean(1);
  CountUploadRingClean(2);
  CountUploadRingCleanedBytes(5 << 20);
  CountExponentAdjust(-1);
  // Zero falls on the positive side, hence 1 negative and 2 positive below.
  CountExponentAdjust(0);
  CountExponentAdjust(2);
  // All six bits, then bit 0 alone: dword 0 reaches 2, and the joint figure for dwords 1 and 2
  // also reads 2 from this single call.
  CountHeaderVsDevice(0x3F);
  CountHeaderVsDevice(0x01);
  CountDeviceSwizzleDiff(7);
  // The same frame again adds a bind but no frame, so the three calls give 3 binds in 2 frames.
  CountDeviceSwizzleDiff(7);
  CountDeviceSwizzleDiff(8);
  for (int i = 0; i <= 5; i++) CountDepthHandover(i);
  // The mean of 2.0 and 3.0 over two frames is the 2.50 ms in the first line.
  NoteRenderThreadFrameTime(2.0);
  NoteRenderThreadFrameTime(3.0);
}

TEST_F(StatsTest, TheTenSecondReportWritesEveryLineOfItsCounts) {
  StatsGameFrameAt(now_);
  CountOnePeriod();
  // Writes no report but counts as a frame. With the frame at 10 s that makes 2, as the opening
  // call is not counted, and 2 / 10 s is 0.20 fps.
  StatsGameFrameAt(now_ + 4 * kSecond);
  EXPECT_TRUE(Lines("[pavik]").empty()) << "no report before ten seconds";
  StatsGameFrameAt(now_ + 10 * kSecond);

  EXPECT_EQ(Line("[pavik] 10.0 s:"),
            "[pavik] 10.0 s: 2 game frames (0.20 fps), render thread busy 2.50 ms a frame (2 frames), GPU 0.00 ms a "
            "frame (0 frames); 3 draws, SharedConstants reused by 1 (drune_pavik_shared_dedupe); cached streams: 2 "
            "checks of 1.5 MB (1 of them, 0.5 MB, of a copy already checked in the frame; 1 answered by the interval "
            "memo, 2.0 MB not read again; 4 kicks, 5 fence queries), 1 stale caught (drune_pavik_exact_streams), 7 "
            "found stale late; 8 textures released under the reserve (drune_pavik_memory_policy); specialised bools: "
            "1 draws, 1 of them on the generic pipeline while theirs was built, 2 pipelines built "
            "(drune_gpu_bool_spec); tessellation: 40 grid vertices for 12 corners (drune_gpu_tess_grid)");
  EXPECT_EQ(Line("[pavik] draw sources:"),
            "[pavik] draw sources: 100 immediate (a whole device copy each, 1.2 MB), 1 replayed from recorded command "
            "buffers (device deltas)");
  EXPECT_EQ(Line("[pavik] textures without store cards:"),
            "[pavik] textures without store cards: 1 hashes (3.00 MB read), 1 dynamic re-uploads (0.50 MB)");
  // The store-card line and the line for textures without store cards exclude each other, so just
  // one of them can appear.
  EXPECT_TRUE(Lines("[pavik] store cards").empty());
  EXPECT_EQ(Line("[pavik] draw kinds:"),
            "[pavik] draw kinds: 2 depth-only (1 of them without alpha test or alpha to coverage, with a pixel shader; "
            "1 drawn without it, drune_gpu_depth_only), 1 writing nothing, 1 writing part of a target's channels");
  EXPECT_EQ(Line("[pavik] depth resolve words:"),
            "[pavik] depth resolve words: 1 binds through the resolve's own texture (drune_gpu_depth_words_view), 2 "
            "with the copy (made only when resolved since); 1 binds of a depth resolve's float target; 1 colour "
            "resolves drawn (drune_deko3d_draw_resolves); resolves of an unchanged source not done again "
            "(drune_pavik_resolve_skip): 1 colour, 2 depth; depth resolves without their words "
            "(drune_pavik_depth_words_lazy): 1, words written late 1, read stale 1");
  EXPECT_EQ(Line("[pavik] pushed constants"),
            "[pavik] pushed constants (drune_deko3d_push_constants): 0 draws, 0.0 KB of float constants and 0.0 KB of "
            "shared constants pushed");
  // rfind with position 0 tests for a prefix, which leaves the late input figures after it open.
  EXPECT_EQ(Line("[latency] ").rfind("[latency] no frame presented; late input", 0), 0u);
  EXPECT_TRUE(Lines("[display]").empty());
  EXPECT_EQ(Line("[pavik] upload ring:"),
            "[pavik] upload ring: 5.0 MB cleaned (render-thread proposal 23); ranges cleaned by the cleaner thread 2, "
            "by the render thread 1; command lists submitted at a kick 1 (drune_deko3d_kick_submit)");
  EXPECT_EQ(Line("[pavik] exponent adjust:"),
            "[pavik] exponent adjust: 3 texture binds with a fetch exponent adjust (1 negative, 2 positive), which "
            "Pavik does not apply (the sampled values are 2^adjust too large or small)");
  EXPECT_TRUE(Lines("[pavik] skin once").empty());
  EXPECT_TRUE(Lines("[pavik] fur shells").empty());
  EXPECT_EQ(Line("[flash] header vs device"),
            "[flash] header vs device (same data): 2 binds with other fields; by dword: 0 (signs, pitch, tiling) 2, 3 "
            "(swizzle, number format, exponent) 1, 4 (mip levels) 1, 5 (mips) 1, 1/2 2");
  EXPECT_EQ(Line("[flash] device swizzle"),
            "[flash] device swizzle: 3 binds in 2 frames whose texture header's swizzle differed from the device's; "
            "sampled through the device's (drune_pavik_device_swizzle)");
  EXPECT_EQ(Line("[pavik] depth hand-over"),
            "[pavik] depth hand-over (drune_deko3d_depth_handover): 1 resolves not drawn, 1 binds of a target's "
            "image, 1 images taken at a whole clear; 1 drawn after all (1 from a taken image); 1 lost");
  EXPECT_TRUE(Lines("[pavik A/B]").empty());

  // Counting goes on into the next period from zero.
  log_.Clear();
  // Nothing was counted since the last report, so each line that depends on a non-zero total must
  // be gone and the first line must show zeros.
  StatsGameFrameAt(now_ + 20 * kSecond);
  const std::string next_period =
      "[pavik] 10.0 s: 1 game frames (0.10 fps), render thread busy 0.00 ms a frame (0 frames), GPU 0.00 ms a frame "
      "(0 frames); 0 draws, SharedConstants reused by 0";
  EXPECT_EQ(Line("[pavik] 10.0 s:").substr(0, next_period.size()), next_period);
  EXPECT_TRUE(Lines("[flash]").empty());
  EXPECT_TRUE(Lines("[pavik] exponent adjust").empty());
}

TEST_F(StatsTest, StoreCardLinesWaitForTheSnapshotWhileLaterLinesFillIt) {
  // Puts the snapshot back to not taken, the state in which the report leaves out both store-card
  // lines.
  TuningSnapshotState().valid.store(false);
  StatsGameFrameAt(now_);
  CountTextureHash(1 << 20, 0);
  StatsGameFrameAt(now_ + 10 * kSecond);
  EXPECT_TRUE(Lines("[pavik] textures without store cards").empty());
  EXPECT_TRUE(Lines("[pavik] store cards").empty());
  // This line comes later in the same report, and its call to Tuning() fills the snapshot, as the
  // next check confirms; by then the store-card lines have been passed over.
  EXPECT_EQ(Lines("[pavik] pushed constants").size(), 1u) << "the pushed constants fill the snapshot first";
  EXPECT_TRUE(TuningSnapshotState().valid.load());

  log_.Clear();
  StatsGameFrameAt(now_ + 20 * kSecond);
  // The hash counted before the first report appears here, because a line left out does not empty
  // its counters.
  EXPECT_EQ(Line("[pavik] textures without store cards:"),
            "[pavik] textures without store cards: 1 hashes (1.00 MB read), 0 dynamic re-uploads (0.00 MB)")
      << "the count waited for the next report";
}

TEST_F(StatsTest, LinesThatAreNotLoggedKeepTheirCountsForTheNextReport) {
  spdlog::logger* core = xrt::GetLoggerRaw("core");
  // The level belongs to the shared logger, so it is kept and put back after the quiet report;
  // otherwise the later info lines would be missing.
  const spdlog::level::level_enum level = core->level();
  StatsGameFrameAt(now_);
  CountDrawKind(true, false, false, false);
  // Unlike the draw kind above, this count is taken even when the line is not logged, so it is
  // lost.
  CountDraw(true);
  CountExponentAdjust(1);
  core->set_level(spdlog::level::warn);
  StatsGameFrameAt(now_ + 10 * kSecond);
  core->set_level(level);
  EXPECT_EQ(Lines("[pavik] exponent adjust:").size(), 1u) << "a warning still goes through";

  CountDrawKind(true, false, false, false);
  StatsGameFrameAt(now_ + 20 * kSecond);
  // One draw from the quiet period and one from this period make 2. The first 30 characters are
  // enough to show it.
  EXPECT_EQ(Line("[pavik] draw kinds:").substr(0, 30), "[pavik] draw kinds: 2 depth-on");
  EXPECT_NE(Line("[pavik] 10.0 s:").find("; 0 draws,"), std::string::npos) << "the first line's counts went";
}

TEST_F(StatsTest, FurShellsAreReportedOnlyWhileShellsAreSkipped) {
  CountFurShell(true);
  CountFurShell(false);
  // The shells were counted before the period opened; the counters do not depend on it.
  StatsGameFrameAt(now_);
  StatsGameFrameAt(now_ + 10 * kSecond);
  EXPECT_TRUE(Lines("[pavik] fur shells").empty());
  // Raising one of the two settings above 1 is enough to bring the line out, with the counts kept
  // from before.
  Set("drune_pavik_fur_shells", "2");
  StatsGameFrameAt(now_ + 20 * kSecond);
  EXPECT_EQ(Line("[pavik] fur shells"),
            "[pavik] fur shells (drune_pavik_fur_shells 2, portrait 1, not exact): 1 drawn, 1 not drawn");
}

TEST_F(StatsTest, ThePeriodStartsAtTheFirstFrameAtLeastTenSecondsOn) {
  StatsGameFrameAt(now_);
  // One nanosecond short of ten seconds, so there must be no report.
  StatsGameFrameAt(now_ + 9'999'999'999);
  EXPECT_TRUE(Lines("[pavik] ").empty());
  StatsGameFrameAt(now_ + 10'500'000'000);
  // Two frames in 10.5 s give 0.19 fps: the rate uses the real length of the period.
  EXPECT_EQ(Line("[pavik] 10.5 s:").substr(0, 39), "[pavik] 10.5 s: 2 game frames (0.19 fps");
  // The new period began at 10.5 s, so just 9.9 s have passed. Had it begun at 10 s, this frame
  // would already report.
  StatsGameFrameAt(now_ + 20'400'000'000);
  EXPECT_TRUE(Lines("[pavik] 9.9 s:").empty());
  // Reaches exactly 10.0 s and counts the frames at 20.4 and 20.5 s.
  StatsGameFrameAt(now_ + 20'500'000'000);
  EXPECT_EQ(Lines("[pavik] 10.0 s: 2 game frames").size(), 1u);
}

TEST_F(StatsTest, TheTraceCoversOneFrameInThirtySeconds) {
  ResolveTraceFrameStartAt(now_);
  EXPECT_FALSE(TraceActive()) << "off without drune_pavik_diag_resolve_trace";
  Set("drune_pavik_diag_resolve_trace", "true");
  const struct {
    uint64_t at;
    bool active;
  } frames[] = {{now_, true},
                {now_ + 16'000'000, false},
                {now_ + 32'000'000, false},
                {now_ + 29 * kSecond, false},
                {now_ + 30 * kSecond, true},
                {now_ + 30 * kSecond + 16'000'000, false}};
  for (const auto& frame : frames) {
    ResolveTraceFrameStartAt(frame.at);
    EXPECT_EQ(TraceActive(), frame.active) << frame.at;
  }
  // Two traces, each with its start and end line; the idle calls write nothing.
  EXPECT_EQ(Lines("[trace] frame start").size(), 2u);
  EXPECT_EQ(Lines("[trace] frame end").size(), 2u);
}

}  // namespace
}  // namespace drune::pavik_gpu
