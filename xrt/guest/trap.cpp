#include "xrt/guest/trap.h"

#include <algorithm>
#include <string_view>

#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"

void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type) {
  static spdlog::logger* logger = xrt::GetLoggerRaw("cpu");
  switch (type) {
    case 0:
    case 22:
      XRT_LOG_WARN(logger, "tw/td trap hit (type {})", type);
      break;
    case 20:
    case 26: {
      // A debug print: the text at r3, its length in the low 16 bits of r4.
      const auto address = static_cast<uint32_t>(ctx.r3);
      // Never read past the end of the guest space or from its guard page.
      const uint64_t length =
          std::min<uint64_t>(static_cast<uint16_t>(ctx.r4), 0x100000000ull - address);
      if (address >= xrt::memory::kLowGuard) {
        const char* text =
            reinterpret_cast<const char*>(xrt::memory::TranslateVirtual(base, address));
        XRT_LOG_DEBUG(logger, "{}", std::string_view(text, length));
      }
      break;
    }
    case 25:
      break;
    default:
      XRT_LOG_WARN(logger, "Unknown trap type {}", type);
      break;
  }
}
