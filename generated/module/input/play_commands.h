#pragma once
// The play commands the main image sends (15 to 18 and 20), the play
// set-up at the worker's start and the input step of each frame.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void PlayHeaderCommand(GuestContext& c, gp<const uint8_t> header, uint32_t selector);
void PlayWordCommand(GuestContext& c, uint32_t value);
void PlayRecordCommand(GuestContext& c, gp<const be<uint32_t>> record, gp<be<uint32_t>> result);
void PadBlockCommand(GuestContext& c, gp<const uint8_t> block);
void PlayExtraCommand(GuestContext& c, gp<const uint8_t> extra, uint32_t tag);
void PlaySetUp(GuestContext& c);
void RunInputStep(GuestContext& c);

}  // namespace orvane::module
