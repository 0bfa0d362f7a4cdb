// The row codes: the two quarter-turn words of every layout, folded through
// the four-entry code table. For the active layout the live angle pairs are
// re-derived from a folded code only once the pair has settled, so that a
// turn still under way on the display is never cut short.

#include <cmath>

#include "generated/default/frontend/settings_screens.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kRowCodes = 4;

int32_t FoldRowCode(GuestContext& c, int32_t code) {
  // A saved code may be negative; it folds by its remainder 0 to 3, so the
  // table is never read outside its four words.
  const int32_t remainder = (code % kRowCodes + kRowCodes) % kRowCodes;
  return c.Data<be<int32_t>>(sym::Settings_RowCodeTable)[uint32_t(remainder)];
}

float DeriveAngle(GuestContext& c, int32_t code) {
  return FusedMulAdd(float(code), ImageFloat(c, sym::Settings_RowScale), ImageFloat(c, sym::Settings_RowOffset));
}

bool Settled(GuestContext& c, float from, float to) {
  // A NaN difference is not below the threshold.
  return std::fabs(Single(double(to) - double(from))) < ImageFloat(c, sym::Settings_RowThreshold);
}

}  // namespace

template <SettingsClass K>
gp<ContainerScreen> SyncRowCodes(GuestContext& c, gp<ContainerScreen> screen) {
  const gp<ScreenSettings> live = LiveScreenSettings(c);
  for (int32_t r = 0; r < kScreenSettingsSlots; ++r) {
    // H's record is read again for every row.
    const gp<ScreenSettingsRecord> s = SettingsOf<K>(screen);
    ScreenLayout& row = s->layouts[r];
    if (s->layout_index != r) {
      row.turns_a = FoldRowCode(c, row.turns_a);
      row.turns_b = FoldRowCode(c, row.turns_b);
      continue;
    }

    if (Settled(c, live->angle_a, live->angle_a_now)) {
      const int32_t code = FoldRowCode(c, row.turns_a);
      row.turns_a = code;
      const float angle = DeriveAngle(c, code);
      live->angle_a = angle;
      live->angle_a_now = angle;
      ReadItemValues<K>(c, screen);
    }

    if (Settled(c, live->angle_b, live->angle_b_now)) {
      const int32_t code = FoldRowCode(c, row.turns_b);
      row.turns_b = code;
      live->angle_b = DeriveAngle(c, code);
      live->angle_b_now = live->angle_b;
      const float aspect = ImageFloat(c, code % 2 == 0 ? sym::Settings_KEven : sym::Settings_KOdd);
      live->aspect_b = aspect;
      live->aspect_b_now = aspect;
      ReadItemValues<K>(c, screen);
    }
  }
  return screen;
}

template gp<ContainerScreen> SyncRowCodes<SettingsClass::kA>(GuestContext&, gp<ContainerScreen>);
template gp<ContainerScreen> SyncRowCodes<SettingsClass::kB>(GuestContext&, gp<ContainerScreen>);
template gp<ContainerScreen> SyncRowCodes<SettingsClass::kH>(GuestContext&, gp<ContainerScreen>);

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenA_SyncRowCodes, SyncRowCodes<SettingsClass::kA>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenB_SyncRowCodes, SyncRowCodes<SettingsClass::kB>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenH_SyncRowCodes, SyncRowCodes<SettingsClass::kH>);

}  // namespace orvane::main_image
