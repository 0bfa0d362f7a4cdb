/*
 * Defines the settings of the vertical-blank thread and of the late input, and hands them out
 * through plain accessors. The accessors read the setting on each call and cache nothing, so how
 * soon a change counts depends on when the caller asks. The handler digest is kept as text: the
 * same parser checks it when it is set and converts it when it is read, so the two can't disagree
 * on what is valid.
 */
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xrt/base/setting.h"

namespace orvane::pavik_vblank {

using xrt::cvar::FlagRegistrar;

namespace {

// A 64-bit value in hexadecimal digits: 1 to 16 of them, either case, no
// prefix.
std::optional<uint64_t> ParseDigest(std::string_view text) {
  // Sixteen digits fill 64 bits exactly, so the length limit also rules out overflow.
  if (text.empty() || text.size() > 16) {
    return std::nullopt;
  }
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  // Parsing must use up the whole text: \"0x1F\" stops at the x after reading 0 and is refused, as
  // is \"12 \" with its trailing space.
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

bool IsDigestText(std::string_view text) { return ParseDigest(text).has_value(); }

}  // namespace

// The pacer's timer loop reads this on each pass, so a change counts from the next sleep.
XRT_DEFINE_SETTING(bool, orvane_vblank_sleep_exact, true, "Orvane",
                   "Native renderer: the vblank thread sleeps until the exact next vblank instead of 1 ms steps")
XRT_DEFINE_SETTING(bool, orvane_vblank_display_sync, true, "Orvane",
                   "The game's vertical blank follows the display's own refresh (Vulkan: when the presents are "
                   "shown, VK_KHR_present_wait) instead of a 60 Hz timer of its own (input lag, judder); false = "
                   "the timer")
XRT_DEFINE_SETTING(int32_t, orvane_vblank_delay_us, 0, "Orvane",
                   "With orvane_vblank_display_sync and orvane_vblank_phase_auto off: the game's vertical blank "
                   "comes this many microseconds after the display's refresh (0 = at the refresh)",
                   FlagRegistrar::range(0, 12000))
XRT_DEFINE_SETTING(bool, orvane_vblank_phase_auto, true, "Orvane",
                   "With orvane_vblank_display_sync: find the latest guest vblank after the display's refresh at "
                   "which the image is still finished for the next refresh (less input lag); false = "
                   "orvane_vblank_delay_us")
XRT_DEFINE_SETTING(int32_t, orvane_vblank_phase_max_us, 9000, "Orvane",
                   "orvane_vblank_phase_auto: the latest it may put the guest's vblank after the refresh",
                   FlagRegistrar::range(0, 14000))
XRT_DEFINE_SETTING(bool, orvane_vblank_wait_shown, true, "Orvane",
                   "With orvane_vblank_display_sync on a display of one refresh a game frame (60 Hz): the guest "
                   "vblank waits (at most a frame) until the newest image is on screen, so no image stays queued "
                   "behind another (a frame more input lag)")
XRT_DEFINE_SETTING(std::string, orvane_vblank_handler_digest, "0", "Orvane",
                   "The hash of the game's Direct3D vertical-blank handler code (16 hexadecimal digits, as "
                   "the log gives them) that the vblank thread raises the game's vertical blank for: with "
                   "another handler it raises none. 0 = none set: it raises the vertical blank whatever the "
                   "handler and logs the handler's hash once. Read when the thread starts",
                   FlagRegistrar::validate(&IsDigestText), FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, orvane_late_input, true, "Orvane",
                   "Input lag: the game reads its controllers as late as its frame allows (its first read after "
                   "each Swap waits by the time the frame can spare); false = right after the Swap")
// Registered so that settings files and command lines that carry it are
// accepted; this platform does not pin the thread.
XRT_DEFINE_SETTING(int32_t, orvane_pavik_vblank_core, 2, "Orvane/Pavik",
                   "Pavik's renderer on the Switch: the vblank thread at the render thread's priority (0x2C), "
                   "pinned to this core (-1 = as created: the default priority and core)",
                   FlagRegistrar::range(-1, 2))

bool SleepExactFlag() { return orvane_vblank_sleep_exact(); }
// The pacer asks once, before it picks a mode, so a change leaves a running loop in the mode it
// has.
bool DisplaySyncFlag() { return orvane_vblank_display_sync(); }
// Read on entry to the locked mode, and only with the phase search off.
int32_t DelayUsValue() { return orvane_vblank_delay_us(); }
// Read once on entry to the locked mode; it decides whether the delay is searched for or fixed.
bool PhaseAutoFlag() { return orvane_vblank_phase_auto(); }
// Read on entry to the locked mode and again when the hold after a late image ends; in between, a
// change has no effect on the search.
int32_t PhaseMaxUsValue() { return orvane_vblank_phase_max_us(); }
bool LateInputFlag() { return orvane_late_input(); }
// Counts only when the game's vertical blank comes at every refresh; the pacer reads it once, on
// entry.
bool WaitShownFlag() { return orvane_vblank_wait_shown(); }
// Text that doesn't parse gives 0, the same as none set.
uint64_t HandlerDigestValue() { return ParseDigest(orvane_vblank_handler_digest()).value_or(0); }

}  // namespace orvane::pavik_vblank
