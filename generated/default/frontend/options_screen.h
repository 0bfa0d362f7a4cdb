#pragma once
// The options screen: a menu container whose rows are the game options
// (each with its list of choices), the command rows (clear the current
// mode's records, restore the defaults, save and close) and spacers, over a
// working copy of the settings record that it writes back when it closes.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/widgets/container_widget.h"
#include "generated/default/widgets/text_panel.h"

namespace orvane::main_image {

struct OptionsScreen {
  ContainerWidget container;
  be<int32_t> clear_answer;   // written by the clear-records question
  SaveDataBlock settings;     // the working copy of the settings record
  be<uint32_t> context;       // the module loader: its mode number
  be<uint32_t> result_target; // receives the 16 option bytes on closing, may be 0
  be_gp<TextPanel> notice_panel;
  uint8_t at_defaults;        // 1 while the option bytes hold the defaults
  uint8_t pad6181[3];
};
XRT_CHECK_OFFSET(OptionsScreen, clear_answer, 356);
XRT_CHECK_OFFSET(OptionsScreen, settings, 360);
XRT_CHECK_OFFSET(OptionsScreen, context, 6168);
XRT_CHECK_OFFSET(OptionsScreen, result_target, 6172);
XRT_CHECK_OFFSET(OptionsScreen, notice_panel, 6176);
XRT_CHECK_OFFSET(OptionsScreen, at_defaults, 6180);
XRT_CHECK_SIZE(OptionsScreen, 6184);

// Option ids 0 to 5 have a byte in the option header; the command rows.
inline constexpr int32_t kOptionCount = 6;
inline constexpr int32_t kOptionClearRecords = 6;
inline constexpr int32_t kOptionRestoreDefaults = 7;
inline constexpr int32_t kOptionSaveAndClose = 8;

// The screen's own virtual operation after the container's: the address of
// an option's header byte.
inline constexpr uint32_t kOptionsSlotOptionValueAddress = 24;

gp<OptionsScreen> OptionsScreenConstructor(GuestContext& c, gp<OptionsScreen> screen, uint32_t context,
                                           uint32_t result_target);
void LoadOptionValues(GuestContext& c, gp<OptionsScreen> screen);

}  // namespace orvane::main_image
