#pragma once
// The launch options: the bytes of module data that say how the game flow
// starts a play. The debug menu's settings screens edit bytes 12 to 27, its
// reset puts bytes 13 to 27 back to their defaults and its save keeps all
// 28.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct LaunchOptions {
  uint8_t options_owned_0[10];
  // The two signed settings the debug menu's value-adjust page edits.
  int8_t adjust_a, adjust_b;
  uint8_t title_option;  // copied to the ranking's third category as the title starts;
                         // non-zero, the extend settings' screen shows course 2 too
  uint8_t options_owned_13;
  uint8_t start_kind;         // kStartAtPlay: play starts directly, skipping mode 1
  uint8_t continues_allowed;  // non-zero: the continue countdown runs
  uint8_t stage_options[3];   // set on the debug menu's first settings screen
  uint8_t join_prompt_hold;   // non-zero: the join prompt is not drawn; cleared by the flow's reset
  uint8_t player_state;       // copied to the game block's player-state byte
  // A player record's set-up: the extend setting of courses 0, 1 and 2, the
  // starting stock, whether the controls keep button 0x40 (non-zero), and
  // the special stock at the start of a game and after a respawn.
  uint8_t extend_setting[3];
  uint8_t start_stock;
  uint8_t keeps_button_40;
  uint8_t start_special;
  uint8_t respawn_special;
};
XRT_CHECK_OFFSET(LaunchOptions, adjust_a, 10);
XRT_CHECK_OFFSET(LaunchOptions, title_option, 12);
XRT_CHECK_OFFSET(LaunchOptions, start_kind, 14);
XRT_CHECK_OFFSET(LaunchOptions, continues_allowed, 15);
XRT_CHECK_OFFSET(LaunchOptions, stage_options, 16);
XRT_CHECK_OFFSET(LaunchOptions, join_prompt_hold, 19);
XRT_CHECK_OFFSET(LaunchOptions, player_state, 20);
XRT_CHECK_OFFSET(LaunchOptions, extend_setting, 21);
XRT_CHECK_OFFSET(LaunchOptions, start_stock, 24);
XRT_CHECK_OFFSET(LaunchOptions, respawn_special, 27);
XRT_CHECK_SIZE(LaunchOptions, 28);

// The options from the player-state byte on, which the game flow compares
// with the launch pattern as play begins.
inline constexpr uint32_t kLaunchPatternOffset = 20;
inline constexpr uint32_t kLaunchPatternBytes = 8;

inline constexpr uint8_t kStartAtPlay = 18;

inline LaunchOptions& Launch(const GuestContext& c) { return *c.Data<LaunchOptions>(sym::LaunchOptions); }

}  // namespace orvane::module
