#include "src/pavik_engine/gpu/drune_pavik_tuning/display_sync.h"

#include "xrt/base/setting.h"

namespace drune::display_sync {

using xrt::cvar::FlagRegistrar;

// The first setting's help is a note on why the release is off, with the
// dates of the test runs behind it; those dates are known nowhere, so the
// note names the runs without them.
XRT_DEFINE_SETTING(bool, drune_display_sync, false, "Drune/Enhancements",
                   "Display-locked frame release, off by default: a thread follows the display's vertical-sync "
                   "event, the frame limiter releases each frame at a refresh plus a phase, a frame that ends late "
                   "is released at once, and a \"[display]\" line every 10 s gives the present-to-display and "
                   "input-to-display times. Off after test runs in which the vertical-blank thread's own lock to the "
                   "display did better; this build leaves the game's frames to that lock.")
XRT_DEFINE_SETTING(bool, drune_display_phase_auto, true, "Drune/Enhancements",
                   "drune_display_sync: the phase found by measurement: as late after the refresh as the frames' "
                   "images still reach the display at the refresh they reached before (0.25 ms later every 90 "
                   "frames in time, 2 ms earlier at one that is not, and no later than that for a minute)")
XRT_DEFINE_SETTING(int32_t, drune_display_phase_max_us, 12000, "Drune/Enhancements",
                   "drune_display_phase_auto: the latest it puts the release after the refresh (microseconds)",
                   FlagRegistrar::range(0, 16000))
XRT_DEFINE_SETTING(int32_t, drune_display_phase_us, 0, "Drune/Enhancements",
                   "drune_display_sync with drune_display_phase_auto off: the release this long after the refresh "
                   "(microseconds)",
                   FlagRegistrar::range(0, 16000))

// The Direct3D interception's account has this record, with display
// synchronisation on, the frame's present and input timing for the refresh
// report; this unit's own account, which specifies it, has it do nothing,
// since the display-locked release is not built. The unit's account holds.
void NotePresent(uint64_t) {}

std::string Report() { return {}; }

}  // namespace drune::display_sync
