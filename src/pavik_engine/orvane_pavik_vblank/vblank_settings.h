#pragma once
// The vertical-blank thread's settings and the late-input switch that the
// render thread reads. Each accessor gives the setting's current value.

#include <cstdint>

namespace orvane::pavik_vblank {

bool SleepExactFlag();       // orvane_vblank_sleep_exact
bool DisplaySyncFlag();      // orvane_vblank_display_sync (also read by the present path)
int32_t DelayUsValue();      // orvane_vblank_delay_us
bool PhaseAutoFlag();        // orvane_vblank_phase_auto
int32_t PhaseMaxUsValue();   // orvane_vblank_phase_max_us
bool LateInputFlag();        // orvane_late_input (read by the render thread)
bool WaitShownFlag();        // orvane_vblank_wait_shown
uint64_t HandlerDigestValue();  // orvane_vblank_handler_digest (0: none set)

}  // namespace orvane::pavik_vblank
