/*
 * Defines the presentation's settings and turns the diagnostic texture setting from text into a
 * guest address. The present path reads vsync and the crop as it works on each frame, while the
 * address is parsed once and kept.
 */
#include "src/pavik_engine/gpu/backend/present/present_settings.h"

#include <charconv>
#include <string_view>

namespace pavik::gpu {

XRT_DEFINE_SETTING(bool, pavik_vsync, false, "Cogwork/Graphics",
                   "Show each frame at the display's refresh: no tearing, and the game runs at the refresh "
                   "rate (frame_cap then only limits below it). Off shows frames at once, with tearing.")
XRT_DEFINE_SETTING(bool, orvane_fill_crop, false, "Cogwork/Graphics",
                   "On a screen narrower than 16:9 (16:10, 4:3): on, the picture fills the height and up to "
                   "15 % of its width is trimmed from the sides, which hold only the wallpaper (bars past "
                   "that); off, the whole picture with letterbox bars. The top and bottom are never trimmed. "
                   "Never stretched.")
XRT_DEFINE_SETTING(bool, drune_pavik_game_gamma, true, "Drune/Pavik",
                   "Apply the gamma ramp the game loads to the output, as the console's own display does. "
                   "Off keeps the renderer's output as before.")
XRT_DEFINE_SETTING(std::string, drune_pavik_diag_show_texture, "", "Drune/Pavik",
                   "Diagnostic: show the host texture of this guest texture header (hex address, as the "
                   "[trace] resolve lines name them) instead of the frame, on screen and in captures")
XRT_DEFINE_SETTING(double, drune_pavik_diag_show_gamma, 1.0, "Drune/Pavik",
                   "Diagnostic: drune_pavik_diag_show_texture's exponent (depth near 1 shows with 64 or so)")
XRT_DEFINE_SETTING(bool, drune_pavik_capture_raw, false, "Drune/Pavik",
                   "Test: frame captures copy the game's frame texture itself instead of the scanned-out "
                   "picture (deko3d builds, 4-byte formats)")

uint32_t ParseShowTextureAddress(const std::string& text) {
  std::string_view digits = text;
  // std::from_chars takes no "0x" prefix in base 16, so it is removed first. A bare "0x" is left
  // as it is; parsing then stops at the x and the result is 0.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  uint32_t address = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
  // The whole text must be consumed: "0x1A2B" gives 6699, while "12G4" stops at the G and gives 0.
  // Empty text and values over 32 bits, such as "1FFFFFFFF", also give 0.
  return error == std::errc() && end == digits.data() + digits.size() ? address : 0;
}

uint32_t ShowTextureAddress() {
  // Parsed at the first call, so a later change of the setting has no effect until the program
  // restarts.
  static const uint32_t address = ParseShowTextureAddress(drune_pavik_diag_show_texture());
  return address;
}

}  // namespace pavik::gpu
