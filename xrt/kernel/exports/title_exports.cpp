// The title's system settings and its end.

#include "xrt/base/logging.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"

namespace xrt::kernel::exports {
namespace {

constexpr uint32_t kStatusBufferTooSmall = 0xC0000023;

// The console settings a title reads, with the values of an English-language
// console.
struct ConfigSetting {
  uint16_t category;
  uint16_t setting;
  uint32_t value;  // stored as a 32-bit word
};
constexpr uint16_t kUserCategory = 3;
constexpr uint16_t kUserLanguage = 9;
constexpr uint32_t kLanguageEnglish = 1;
constexpr ConfigSetting kSettings[] = {
    {kUserCategory, kUserLanguage, kLanguageEnglish},
};

// ExGetXConfigSetting(category, setting, buffer, buffer size, required size
// out) -> status
void ExGetXConfigSetting(PPCContext& ctx, uint8_t* base) {
  const auto category = static_cast<uint16_t>(Arg(ctx, base, 0));
  const auto setting = static_cast<uint16_t>(Arg(ctx, base, 1));
  const uint32_t buffer = Arg(ctx, base, 2);
  const uint32_t buffer_size = Arg(ctx, base, 3);
  const uint32_t required_out = Arg(ctx, base, 4);
  for (const ConfigSetting& s : kSettings) {
    if (s.category != category || s.setting != setting) continue;
    StoreIf<uint16_t>(base, required_out, 4);
    if (!buffer || buffer_size < 4) return Return(ctx, kStatusBufferTooSmall);
    StoreBE<uint32_t>(base, buffer, s.value);
    return Return(ctx, kStatusSuccess);
  }
  XRT_LOG_WARN(GetLoggerRaw("kernel"),
               "The guest asked for console setting {}/{}, which is not kept", category, setting);
  Return(ctx, kStatusInvalidParameter);
}

// ExRegisterTitleTerminateNotification(registration, register or remove).
// Ending the title stops its guest threads and then the process, so no
// guest routine runs at the end and the registration is not kept.
void ExRegisterTitleTerminateNotification(PPCContext&, uint8_t*) {}

const Export kTitleExports[] = {
    {"ExGetXConfigSetting", &ExGetXConfigSetting},
    {"ExRegisterTitleTerminateNotification", &ExRegisterTitleTerminateNotification},
};

}  // namespace

void RegisterTitleExports() { RegisterAll(kTitleExports); }

}  // namespace xrt::kernel::exports
