#include "src/pavik_engine/gpu/backend/present/swap_frame.h"

#include <mutex>

#include "src/pavik_engine/gpu/backend/memory_report/memory_report.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/display_sync.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_view_source.h"
#include "xrt/video/latency.h"

namespace pavik::gpu {

void RunSwapFrame(uint32_t front_buffer, uint64_t serial) {
  Video& video = Video::Get();
  PresentSource source;
  {
    std::lock_guard lock(video.mutex);
    source = TextureViewForAddress(front_buffer);
    if (source.texture != nullptr) video.lastFrontBuffer = front_buffer;
    AdvanceTextureFrame();
    AdvanceStreamCacheFrameLocked();
    LatchResolutionScaleLocked();
  }
  MaybeReportMemory();
  SetNextFrameLatencyId(serial);
  Present(source.texture != nullptr ? &source : nullptr);
  // After the present the draw path would take a per-frame timing note
  // under the device mutex; nothing in the system says what that note
  // holds or who reads it, so there is no such step and no lock for it.
  xrt::latency::NotePresented(serial);
  drune::display_sync::NotePresent(serial);
}

}  // namespace pavik::gpu
