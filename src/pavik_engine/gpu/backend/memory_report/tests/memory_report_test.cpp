/*
 * Tests the memory report's parts one at a time: parsing the process status, formatting the lines,
 * gathering the renderer's figures and timing the reports. Parsing, formatting and timing run on
 * plain values passed in. The gathering test needs a Video of its own and changes the global
 * resolution setting, which it has to put back for the tests that run after it.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/backend/memory_report/memory_report.h"

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

// The fields stand in the opposite order to the one they are asked for, with VmPeak and RssFile as
// near matches around them. 262144 kB is 256 MB and 524288 kB is 512 MB; text without either field
// gives zeros.
TEST(MemoryReportTest, ProcessMemoryComesFromTheStatusFile) {
  const ProcessMemory memory = ParseProcStatus(
      "Name:\torvane\nVmPeak:\t 9000000 kB\nVmRSS:\t  524288 kB\nRssAnon:\t  262144 kB\nRssFile:\t 1000 kB\n");
  EXPECT_EQ(memory.private_bytes, 256ull << 20);
  EXPECT_EQ(memory.resident_bytes, 512ull << 20);
  const ProcessMemory none = ParseProcStatus("Name:\torvane\n");
  EXPECT_EQ(none.private_bytes, 0u);
  EXPECT_EQ(none.resident_bytes, 0u);
#if !defined(_WIN32)
  // Reads the running process itself, whose resident size cannot be 0 if the status was read and
  // parsed.
  EXPECT_GT(QueryProcessMemory().resident_bytes, 0u);
#endif
}

// Sizes are whole multiples of 1 MB (1 << 20 bytes), so the rounding to no decimals cannot blur
// the comparison. A figure added to the report needs a value here and its place in the expected
// text.
TEST(MemoryReportTest, TheThreeLinesCarryEveryFigure) {
  MemoryFigures f;
  f.process = {300ull << 20, 200ull << 20};
  f.video_valid = true;
  f.local_usage = 1000ull << 20;
  f.local_budget = 7000ull << 20;
  f.shared_usage = 10ull << 20;
  f.shared_budget = 16000ull << 20;
  f.render_targets = 12;
  f.render_target_bytes = 90ull << 20;
  f.resolution_scale = 1.5f;
  f.textures = 345;
  f.texture_bytes = 210ull << 20;
  f.resolve_targets = 6;
  f.resolve_target_bytes = 20ull << 20;
  f.memexport_bytes = 4ull << 20;
  f.upload_bytes = 64ull << 20;
  f.stream_used_bytes = 30ull << 20;
  f.stream_pool_bytes = 48ull << 20;
  f.streams = 900;
  f.index_ranges = 120;
  f.readback_bytes = 1ull << 20;
  f.command_buffer_bytes = 2ull << 20;
  f.command_buffers = 3;
  f.live_command_buffers = 5;
  f.spare_command_buffer_bytes = 1ull << 20;
  f.spare_command_buffers = 2;
  f.shader_cache_bytes = 17ull << 20;
  f.pipelines_built = 400;
  f.pipelines_prebuilt_unused = 50;
  f.pipelines_listed = 600;
  f.pipelines_waiting = 7;
  const auto lines = MemoryReportLines(f);
  EXPECT_EQ(lines[0],
            "Memory: process 300 MB private, 200 MB resident; GPU used/budget (local 1000/7000 MB, shared 10/16000 MB)");
  EXPECT_EQ(lines[1],
            "Memory: GPU: 12 render targets 90 MB (x1.5 scale), 345 textures 210 MB (of which 6 resolve targets 20 "
            "MB), memexport 4 MB");
  EXPECT_EQ(lines[2],
            "Memory: host: upload rings 64 MB, stream cache 30 MB in a 48 MB pool (900 streams, 120 index ranges), "
            "memexport readback 1 MB, command buffers 2 MB in 3 (5 live) + 1 MB in 2 spare, shader cache 17 MB, "
            "pipelines 400 built + 50 prebuilt unused (of 600 listed, 7 waiting for their shaders)");
  // Only the word after "GPU" changes; the 59 characters compared end just inside the bracket that
  // follows it.
  f.video_valid = false;
  EXPECT_EQ(MemoryReportLines(f)[0].substr(0, 59), "Memory: process 300 MB private, 200 MB resident; GPU n/a (l");
}

// The draw path's buffers of both frames in flight: four of each frame on
// the GPU (export, scratch, converted streams, fetch data), the readback in
// host memory; and the latched resolution scale.
TEST(MemoryReportTest, TheFramesBuffersAndTheScaleAreGathered) {
  Video video;
  DrawPathState& draw = video.drawPath;
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    // The shift by `slot` makes the two frames differ, 1 and 2 MB here and 3 and 6 MB for the
    // readback, so reading one slot twice would give a wrong sum.
    draw.exportBuffers[slot].capacity = (1ull << 20) << slot;
    draw.scratchBuffers[slot].capacity = 2ull << 20;
    draw.convertBuffers[slot].capacity = 4ull << 20;
    draw.fetchBuffers[slot].capacity = 8ull << 20;
    draw.readbackBuffers[slot].capacity = (3ull << 20) << slot;
  }
  // The old value is kept because the setting is shared by the whole test process. Gathering uses
  // the latched index, so each change of the setting is followed by a latch.
  const std::string resolution = *xrt::cvar::Query("pavik_resolution");
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "1080p"));
  LatchResolutionScaleLocked();
  MemoryFigures f;
  GatherRendererFigures(video, f);
  // Restored ahead of the checks, so a failed expectation cannot leave 1080p behind for later
  // tests.
  xrt::cvar::SetFlagByName("pavik_resolution", resolution);
  LatchResolutionScaleLocked();
  // Export 1 + 2, scratch 2 + 2, converted 4 + 4 and fetch 8 + 8 make 31 MB. The 9 MB of readback
  // must not be in it, as they have a figure of their own.
  EXPECT_EQ(f.memexport_bytes, (1ull + 2 + 2 + 4 + 4 + 8 + 8 + 2) << 20);
  EXPECT_EQ(f.readback_bytes, 9ull << 20);
  EXPECT_FLOAT_EQ(f.resolution_scale, 1.5f);
  EXPECT_EQ(MemoryReportLines(f)[1].substr(0, 48), "Memory: GPU: 0 render targets 0 MB (x1.5 scale),");
}

// The second case sits exactly on the interval and is due. With an interval of 0 or -5 even 1000 s
// brings no report.
TEST(MemoryReportTest, ReportsComeAtTheIntervalAndNeverWhenOff) {
  const uint64_t s = 1'000'000'000;
  struct Case {
    double interval;
    uint64_t now;
    bool due;
    uint64_t last_after;
  };
  const Case cases[] = {
      {30, 29 * s, false, 0}, {30, 30 * s, true, 30 * s}, {0, 1000 * s, false, 0}, {-5, 1000 * s, false, 0},
  };
  for (const Case& c : cases) {
    uint64_t last = 0;
    EXPECT_EQ(MemoryReportDue(c.now, c.interval, last), c.due) << c.interval << " " << c.now;
    // A refused report must leave the last time at 0; moving it on every call would keep a report
    // from ever coming due.
    EXPECT_EQ(last, c.last_after);
  }
}

}  // namespace
}  // namespace pavik::gpu
