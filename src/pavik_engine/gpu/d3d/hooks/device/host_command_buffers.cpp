#include "src/pavik_engine/gpu/d3d/hooks/device/host_command_buffers.h"

#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(bool, drune_pavik_chain_reuse_replays, true, "Drune/Enhancements",
                   "Pavik's renderer: draws played back from recorded command buffers reuse the "
                   "previous played-back draw's pipeline state when nothing changed. This game "
                   "records no command buffers, so the setting changes nothing it draws",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

HostCommandBufferStatistics HostCommandBufferStats() { return {}; }

}  // namespace pavik::gpu
