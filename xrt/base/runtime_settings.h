#pragma once
// The runtime's own settings, read through these accessors and assigned like
// every setting (command line, environment, settings file, SetFlagByName).
// The logging settings (log_file, log_level, log_verbose) are in logging.h.

#include <cstdint>
#include <string>

#include "xrt/base/setting.h"

namespace xrt::cvar {

// Folders; empty means the application's default.
XRT_DECLARE_SETTING(std::string, game_data_root)
XRT_DECLARE_SETTING(std::string, user_data_root)
XRT_DECLARE_SETTING(std::string, update_data_root)
XRT_DECLARE_SETTING(std::string, cache_root)
XRT_DECLARE_SETTING(std::string, metadata_root)

// Window and presentation.
XRT_DECLARE_SETTING(bool, fullscreen)
XRT_DECLARE_SETTING(int32_t, window_width)
XRT_DECLARE_SETTING(int32_t, window_height)
XRT_DECLARE_SETTING(bool, vsync)
XRT_DECLARE_SETTING(bool, present_vsync)
XRT_DECLARE_SETTING(double, video_mode_refresh_rate)
XRT_DECLARE_SETTING(bool, vblank_per_swap)
XRT_DECLARE_SETTING(bool, present_letterbox)
XRT_DECLARE_SETTING(std::string, present_effect)
XRT_DECLARE_SETTING(double, present_cas_additional_sharpness)
XRT_DECLARE_SETTING(bool, present_dither)

// Input.
XRT_DECLARE_SETTING(bool, mnk_mode)
XRT_DECLARE_SETTING(bool, mnk_mouse_capture)

// Guest C runtime heap, when an image asks for one.
XRT_DECLARE_SETTING(int32_t, xrtcrt_heap_size_mb)

// Key bindings: each binding's key, by key name. The binding registry of the
// user interface reads and assigns them under the binding's name.
XRT_DECLARE_SETTING(std::string, bind_fullscreen)
XRT_DECLARE_SETTING(std::string, bind_debug_overlay)
XRT_DECLARE_SETTING(std::string, bind_console)
XRT_DECLARE_SETTING(std::string, bind_settings)
XRT_DECLARE_SETTING(std::string, bind_achievements)
XRT_DECLARE_SETTING(std::string, bind_launcher)
XRT_DECLARE_SETTING(std::string, bind_title_exit)

}  // namespace xrt::cvar
