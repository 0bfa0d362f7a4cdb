#pragma once
// The operations on the screen settings: the derived block recomputed from
// a record, the masked reset of the active slots, the presets, the factory
// fill of all eight slots and the reset of the run-time words. A null
// source record stands for the target's own record.

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

// Reset mask bits of ResetScreenSettingsSlot.
inline constexpr uint32_t kResetLayout = 0x2;
inline constexpr uint32_t kResetStyleBase = 0x4;
inline constexpr uint32_t kResetStyleAdjust = 0x8;
inline constexpr uint32_t kResetHeader = 0x10;
inline constexpr uint32_t kResetFirstItem = 0x20;  // items 1 to 3 on the next bits
// The header, the active layout and both halves of the active style.
inline constexpr uint32_t kResetActiveSlots = kResetLayout | kResetStyleBase | kResetStyleAdjust | kResetHeader;

void ApplyScreenSettings(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source);
void ResetScreenSettingsSlot(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             uint32_t mask);
void ApplyPictureStylePreset(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             int32_t preset);
void ApplyScreenLayoutPreset(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             int32_t preset);
void FillScreenSettingsDefaults(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source);
int32_t VideoModeMarginX(GuestContext& c);
void ResetScreenRunState(GuestContext& c, gp<ScreenSettings> settings);

}  // namespace orvane::main_image
