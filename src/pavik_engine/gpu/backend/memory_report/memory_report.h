#pragma once
// The memory report (pavik_memory_report): every N seconds of frames three
// "pavik_gpu" lines: the process's own memory, the GPU's budget with the
// renderer's GPU resources, and the renderer's host-side pools.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pavik::gpu {

struct ProcessMemory {
  uint64_t private_bytes = 0;
  uint64_t resident_bytes = 0;
};
// The process's private and resident bytes; zeros when they can't be read.
ProcessMemory QueryProcessMemory();
// From /proc/self/status: RssAnon (private) and VmRSS (resident), in kB.
ProcessMemory ParseProcStatus(std::string_view status);

// Everything one report prints, in bytes where a size.
struct MemoryFigures {
  ProcessMemory process;
  bool video_valid = false;
  uint64_t local_usage = 0, local_budget = 0, shared_usage = 0, shared_budget = 0;
  uint64_t render_targets = 0, render_target_bytes = 0;
  float resolution_scale = 1.0f;
  uint64_t textures = 0, texture_bytes = 0, resolve_targets = 0, resolve_target_bytes = 0;
  uint64_t memexport_bytes = 0, readback_bytes = 0, upload_bytes = 0;
  uint64_t stream_pool_bytes = 0, stream_used_bytes = 0, streams = 0, index_ranges = 0;
  uint64_t command_buffer_bytes = 0, command_buffers = 0, live_command_buffers = 0;
  uint64_t spare_command_buffer_bytes = 0, spare_command_buffers = 0;
  uint64_t shader_cache_bytes = 0;
  uint64_t pipelines_built = 0, pipelines_prebuilt_unused = 0, pipelines_listed = 0, pipelines_waiting = 0;
};

std::array<std::string, 3> MemoryReportLines(const MemoryFigures& figures);

// Whether a report is due at `now_ns`, with `last_ns` the previous report
// (or the first call); moves `last_ns` on when it is.
bool MemoryReportDue(uint64_t now_ns, double interval_s, uint64_t& last_ns);

class Video;
// The renderer's figures, taken under the device lock of a ready `video`.
void GatherRendererFigures(Video& video, MemoryFigures& figures);

// Once per game frame on the render thread, without the device lock.
void MaybeReportMemory();

}  // namespace pavik::gpu
