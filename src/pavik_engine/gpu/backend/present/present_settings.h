#pragma once
// The presentation's settings, and the settings of other units that it reads
// by name (a setting that is not registered reads as its default).

#include <string>

#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DECLARE_SETTING(bool, pavik_vsync)
XRT_DECLARE_SETTING(bool, orvane_fill_crop)
XRT_DECLARE_SETTING(bool, drune_pavik_game_gamma)
XRT_DECLARE_SETTING(std::string, drune_pavik_diag_show_texture)
XRT_DECLARE_SETTING(double, drune_pavik_diag_show_gamma)
XRT_DECLARE_SETTING(bool, drune_pavik_capture_raw)

// The guest address in drune_pavik_diag_show_texture, read once as
// hexadecimal (an optional "0x"); 0 when empty or not a number.
uint32_t ShowTextureAddress();
uint32_t ParseShowTextureAddress(const std::string& text);

}  // namespace pavik::gpu
