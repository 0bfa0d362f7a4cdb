#include "src/pavik_engine/gpu/d3d/hooks/device/host_command_buffers.h"

#include "xrt/base/setting.h"

namespace pavik::gpu {

// Two readings of the command-buffer replay: the draw path's account has a
// replay that, with this setting on, gives each replayed draw a draw serial
// and the chunks changed since the previous replayed draw; the command
// buffers' own account has the game record none, so that there is no replay
// and nothing reads the setting. The command buffers' own account holds: the
// setting is registered and parsed, and no draw takes a serial from a replay.
XRT_DEFINE_SETTING(bool, drune_pavik_chain_reuse_replays, true, "Drune/Enhancements",
                   "Pavik's renderer: draws played back from recorded command buffers reuse the "
                   "previous played-back draw's pipeline state when nothing changed. This game "
                   "records no command buffers, so the setting changes nothing it draws",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

HostCommandBufferStatistics HostCommandBufferStats() { return {}; }

}  // namespace pavik::gpu
