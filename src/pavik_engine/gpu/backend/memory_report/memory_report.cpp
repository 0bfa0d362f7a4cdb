/*
 * Collects memory figures from the process, the GPU and the renderer's pools and logs them as
 * three lines at a set interval. MaybeReportMemory drives it: it checks the time, reads the
 * command buffer statistics, then takes the video's mutex and has GatherRendererFigures fill in
 * the rest of one MemoryFigures. MemoryReportLines turns that struct into text and reads no other
 * state, so the formatting can be tested by itself. The time check and the parsing of the process
 * status are separate functions for the same use.
 */
#include "src/pavik_engine/gpu/backend/memory_report/memory_report.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/host_command_buffers.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_path.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "xrt/base/setting.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#endif

namespace pavik::gpu {

XRT_DEFINE_SETTING(double, pavik_memory_report, 30.0, "Cogwork/Debug",
                   "Seconds between memory reports in the log (process, GPU and the renderer's pools); 0 turns them "
                   "off.")

namespace {

double Mb(uint64_t bytes) { return double(bytes) / 1048576.0; }

// Walks the text line by line and takes the first line that starts with `key`. The key includes
// its colon, so it cannot match a longer field name. A missing key gives 0.
uint64_t StatusKilobytes(std::string_view status, std::string_view key) {
  while (!status.empty()) {
    const size_t end = status.find('\n');
    const std::string_view line = status.substr(0, end);
    if (line.substr(0, key.size()) == key) {
      const size_t digits = line.find_first_of("0123456789");
      uint64_t value = 0;
      // Parsing stops at the first character that is no digit, so "VmRSS:\t  524288 kB" gives
      // 524288. If the number does not fit, from_chars leaves `value` at 0.
      if (digits != std::string_view::npos) std::from_chars(line.data() + digits, line.data() + line.size(), value);
      return value;
    }
    if (end == std::string_view::npos) break;
    status.remove_prefix(end + 1);
  }
  return 0;
}

}  // namespace

// The fields count in units of 1024 bytes, so 262144 kB becomes 268435456 bytes, which Mb shows as
// 256.
ProcessMemory ParseProcStatus(std::string_view status) {
  return {StatusKilobytes(status, "RssAnon:") * 1024, StatusKilobytes(status, "VmRSS:") * 1024};
}

ProcessMemory QueryProcessMemory() {
#if defined(_WIN32)
  // PrivateUsage exists only in the extended structure. The call takes a pointer to the basic one,
  // and the size passed along tells it that the longer layout is there to fill.
  PROCESS_MEMORY_COUNTERS_EX counters{};
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof(counters))) {
    return {};
  }
  return {uint64_t(counters.PrivateUsage), uint64_t(counters.WorkingSetSize)};
#else
  std::ifstream in("/proc/self/status");
  if (!in) return {};
  // Reads to the end of the stream, since files under /proc give their size as 0 and a buffer
  // cannot be sized from it.
  const std::string status{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseProcStatus(status);
#endif
}

// Arguments are matched to the placeholders by position, so a new figure has to go into the text
// and the argument list at the same place. Without valid video memory figures the first line says
// "n/a" but still prints the four numbers. The scale's {:.3g} drops trailing zeros: 1.5 prints as
// "x1.5" and 2 as "x2".
std::array<std::string, 3> MemoryReportLines(const MemoryFigures& f) {
  return {
      fmt::format("Memory: process {:.0f} MB private, {:.0f} MB resident; GPU {} (local {:.0f}/{:.0f} MB, shared "
                  "{:.0f}/{:.0f} MB)",
                  Mb(f.process.private_bytes), Mb(f.process.resident_bytes), f.video_valid ? "used/budget" : "n/a",
                  Mb(f.local_usage), Mb(f.local_budget), Mb(f.shared_usage), Mb(f.shared_budget)),
      fmt::format("Memory: GPU: {} render targets {:.0f} MB (x{:.3g} scale), {} textures {:.0f} MB (of which {} "
                  "resolve targets {:.0f} MB), memexport {:.0f} MB",
                  f.render_targets, Mb(f.render_target_bytes), f.resolution_scale, f.textures, Mb(f.texture_bytes),
                  f.resolve_targets, Mb(f.resolve_target_bytes), Mb(f.memexport_bytes)),
      fmt::format("Memory: host: upload rings {:.0f} MB, stream cache {:.0f} MB in a {:.0f} MB pool ({} streams, {} "
                  "index ranges), memexport readback {:.0f} MB, command buffers {:.0f} MB in {} ({} live) + {:.0f} MB "
                  "in {} spare, shader cache {:.0f} MB, pipelines {} built + {} prebuilt unused (of {} listed, {} "
                  "waiting for their shaders)",
                  Mb(f.upload_bytes), Mb(f.stream_used_bytes), Mb(f.stream_pool_bytes), f.streams, f.index_ranges,
                  Mb(f.readback_bytes), Mb(f.command_buffer_bytes), f.command_buffers, f.live_command_buffers,
                  Mb(f.spare_command_buffer_bytes), f.spare_command_buffers, Mb(f.shader_cache_bytes),
                  f.pipelines_built, f.pipelines_prebuilt_unused, f.pipelines_listed, f.pipelines_waiting),
  };
}

// An interval of 0 or less returns before `last_ns` is touched. The difference is unsigned, so
// `now_ns` must not be earlier than `last_ns`. With a 30 s interval and a last report at 0, 29 s
// is not due and 30 s is.
bool MemoryReportDue(uint64_t now_ns, double interval_s, uint64_t& last_ns) {
  if (interval_s <= 0 || double(now_ns - last_ns) / 1e9 < interval_s) return false;
  // Counts on from the present time, not from the missed due time, so one long pause leads to one
  // report and not to several in a row.
  last_ns = now_ns;
  return true;
}

// Leaves the command buffer figures alone; MaybeReportMemory sets those. The per-slot sums further
// down are added to what `f` holds, so the caller must pass a fresh MemoryFigures or the sizes
// would count twice.
void GatherRendererFigures(Video& video, MemoryFigures& f) {
  f.process = QueryProcessMemory();
  const VideoMemoryInfo memory = QueryVideoMemory(video.device.get());
  f.video_valid = memory.valid;
  f.local_usage = memory.localUsage;
  f.local_budget = memory.localBudget;
  f.shared_usage = memory.nonLocalUsage;
  f.shared_budget = memory.nonLocalBudget;
  SurfaceMemory(f.render_targets, f.render_target_bytes);
  f.resolution_scale = ResolutionScaleFor(LatchedResolutionIndex()).factor();
  const TextureMemoryFigures textures = TextureMemory();
  f.textures = textures.count;
  f.texture_bytes = textures.bytes;
  f.resolve_targets = textures.resolveCount;
  f.resolve_target_bytes = textures.resolveBytes;
  StreamCacheFigures streams;
  StreamCacheMemory(streams);
  f.stream_pool_bytes = streams.chunkBytes;
  f.stream_used_bytes = streams.cachedBytes;
  f.streams = streams.cachedStreams;
  f.index_ranges = streams.indexRanges;
  PipelineMemoryCounts pipelines;
  PipelineMemoryStats(pipelines);
  f.pipelines_built = pipelines.built;
  f.pipelines_prebuilt_unused = pipelines.prebuiltUnused;
  f.pipelines_listed = pipelines.listed;
  f.pipelines_waiting = pipelines.waiting;
  // Each frame in flight has its own draw-path buffers: the memory-export
  // buffer with its scratch copy, the exported streams converted to vertex
  // layout and the fetch data make up its memexport figure; the export's
  // readback buffer and the upload ring are host memory.
  const DrawPathState& draw = video.drawPath;
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    f.memexport_bytes += draw.exportBuffers[slot].capacity + draw.scratchBuffers[slot].capacity +
                         draw.convertBuffers[slot].capacity + draw.fetchBuffers[slot].capacity;
    f.readback_bytes += draw.readbackBuffers[slot].capacity;
    f.upload_bytes += video.uploadRings[slot].Size();
  }
  f.shader_cache_bytes = ShaderCacheDecompressedBytes();
}

void MaybeReportMemory() {
  // Set on the first call, so the first report comes a full interval after that call and not at
  // once.
  static uint64_t last_report = orvane::pavik_vblank::MonotonicNanoseconds();
  // A due report moves last_report on right here. If the video then turns out not to be ready,
  // that report is dropped and the next try comes an interval later.
  if (!MemoryReportDue(orvane::pavik_vblank::MonotonicNanoseconds(), pavik_memory_report(), last_report)) return;
  MemoryFigures f;
  // These figures are read before the video's mutex is taken below; the rest is gathered while it
  // is held.
  const HostCommandBufferStatistics buffers = HostCommandBufferStats();
  f.command_buffer_bytes = buffers.recorded_bytes;
  f.command_buffers = buffers.recorded_buffers;
  f.spare_command_buffer_bytes = buffers.spare_bytes;
  f.spare_command_buffers = buffers.spare_buffers;
  f.live_command_buffers = buffers.live_buffers;

  Video& video = Video::Get();
  // Held until the function returns, through the gathering and the logging. A std::mutex is not
  // recursive, so the calling thread must not hold it already.
  std::lock_guard<std::mutex> lock(video.mutex);
  if (!video.ready) return;
  GatherRendererFigures(video, f);
  // Spares the formatting of the three lines when the logger would discard them at info level.
  if (!GpuLogger()->should_log(spdlog::level::info)) return;
  for (const std::string& line : MemoryReportLines(f)) PAVIK_LOG_INFO("{}", line);
}

}  // namespace pavik::gpu
