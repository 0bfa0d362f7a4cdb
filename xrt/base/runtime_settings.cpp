/*
 * Defines the runtime's settings for storage, display, input, the guest heap and key bindings,
 * each with its default, help text and any limits. Every definition yields a function-local static
 * Setting that holds the value and its registration, plus an accessor that reads it. Static
 * initialisation touches each one, so they are normally registered before main; an earlier use
 * from another file creates the setting at that moment instead. Nothing here acts on a value: code
 * that calls the accessors gives it its effect.
 */
#include "xrt/base/runtime_settings.h"

#include "xrt/base/cvar_internal.h"
#include "xrt/base/logging.h"

namespace xrt::cvar {
namespace {

// Functions rather than constants: a setting may be created during another
// file's static initialisation, before constants of this file exist.
FlagRegistrar::Option AfterRestart() { return FlagRegistrar::lifecycle(Lifecycle::kRestart); }

}  // namespace

// The identifier itself becomes the setting's registered name, so renaming one also changes the
// name under which it is assigned. The default shown is both the starting value and, formatted,
// the entry's default text. An empty folder default is returned as it is; the reader has to put
// the real folder in its place. Assigned text goes through the parser of the type: "1280px" is
// refused for window_width because the whole text must be a number, whereas "on" is accepted for
// fullscreen and means false.
XRT_DEFINE_SETTING(std::string, game_data_root, "", "Storage",
                   "Folder of the game's data (default.xex and the files beside it)", AfterRestart())
XRT_DEFINE_SETTING(std::string, user_data_root, "", "Storage",
                   "Folder of saves and profiles; empty: the application's folder in the user's "
                   "data folder",
                   AfterRestart())
XRT_DEFINE_SETTING(std::string, update_data_root, "", "Storage",
                   "Folder of a title update's data; empty: none", AfterRestart())
XRT_DEFINE_SETTING(std::string, cache_root, "", "Storage",
                   "Folder of caches; empty: \"cache\" in the user data folder", AfterRestart())
XRT_DEFINE_SETTING(std::string, metadata_root, "", "Storage",
                   "Folder of title metadata; empty: none", AfterRestart())

XRT_DEFINE_SETTING(bool, fullscreen, false, "Display", "Show the game in full screen")
XRT_DEFINE_SETTING(int32_t, window_width, 1280, "Display", "Width of the window in pixels",
                   FlagRegistrar::range(640, 8192), AfterRestart())
XRT_DEFINE_SETTING(int32_t, window_height, 720, "Display", "Height of the window in pixels",
                   FlagRegistrar::range(480, 8192), AfterRestart())
XRT_DEFINE_SETTING(bool, vsync, true, "Display",
                   "Pace the game at the video mode's refresh rate (video_mode_refresh_rate)")
XRT_DEFINE_SETTING(bool, present_vsync, true, "Display",
                   "Present the window in step with the monitor (no tearing)")
XRT_DEFINE_SETTING(double, video_mode_refresh_rate, 60.0, "Display",
                   "Refresh rate of the video mode the game sees, in Hz",
                   FlagRegistrar::range(24, 240), AfterRestart())
XRT_DEFINE_SETTING(bool, vblank_per_swap, false, "Display",
                   "Raise one vertical blank per presented frame of the game instead of on the "
                   "video mode's timer")
XRT_DEFINE_SETTING(bool, present_letterbox, true, "Display",
                   "Keep the game's aspect ratio, with bars where the window's differs")
XRT_DEFINE_SETTING(std::string, present_effect, "bilinear", "Display",
                   "Scaling of the game's picture to the window: bilinear, cas, fsr, fsr2 or fsr3",
                   FlagRegistrar::allowed({"bilinear", "cas", "fsr", "fsr2", "fsr3"}))
XRT_DEFINE_SETTING(double, present_cas_additional_sharpness, 0.0, "Display",
                   "Extra sharpening of the cas effect, 0 to 1", FlagRegistrar::range(0, 1))
XRT_DEFINE_SETTING(bool, present_dither, false, "Display",
                   "Dither the picture to hide colour banding")

XRT_DEFINE_SETTING(bool, mnk_mode, false, "Input",
                   "Mouse and keyboard play as the first controller")
XRT_DEFINE_SETTING(bool, mnk_mouse_capture, true, "Input",
                   "With mnk_mode, keep the mouse pointer inside the window")

XRT_DEFINE_SETTING(int32_t, xrtcrt_heap_size_mb, 256, "Kernel",
                   "Size of the guest C runtime heap in MB, for images that ask for one",
                   FlagRegistrar::range(1, 2048), AfterRestart())

XRT_DEFINE_SETTING(std::string, bind_fullscreen, "F11", "Bindings", "Toggle fullscreen")
XRT_DEFINE_SETTING(std::string, bind_debug_overlay, "F3", "Bindings", "Toggle debug overlay")
XRT_DEFINE_SETTING(std::string, bind_console, "Backtick", "Bindings", "Toggle console overlay")
XRT_DEFINE_SETTING(std::string, bind_settings, "F4", "Bindings", "Toggle settings overlay")
XRT_DEFINE_SETTING(std::string, bind_achievements, "F7", "Bindings", "Toggle achievements overlay")
XRT_DEFINE_SETTING(std::string, bind_launcher, "F2", "Bindings",
                   "Open the settings screen (renderer, display, DLC)")
XRT_DEFINE_SETTING(std::string, bind_title_exit, "Escape", "Bindings",
                   "Exit the game from the title screen")

void detail::RegisterRuntimeSettings() {
  // The fold calls the listed functions from left to right, and each call creates its setting if
  // that has not happened yet; calling again does no harm, as the statics exist once. The
  // references matter too: a linker takes an object file from a static library only when something
  // refers to it, so a call to this function brings in this file's definitions and those of the
  // three logging settings, which are not defined here.
  auto create = [](auto&... setting) { (setting(), ...); };
  create(log_file_setting, log_level_setting, log_verbose_setting, game_data_root_setting,
         user_data_root_setting, update_data_root_setting, cache_root_setting,
         metadata_root_setting, fullscreen_setting, window_width_setting, window_height_setting,
         vsync_setting, present_vsync_setting, video_mode_refresh_rate_setting,
         vblank_per_swap_setting, present_letterbox_setting, present_effect_setting,
         present_cas_additional_sharpness_setting, present_dither_setting, mnk_mode_setting,
         mnk_mouse_capture_setting, xrtcrt_heap_size_mb_setting, bind_fullscreen_setting,
         bind_debug_overlay_setting, bind_console_setting, bind_settings_setting,
         bind_achievements_setting, bind_launcher_setting, bind_title_exit_setting);
}

}  // namespace xrt::cvar
