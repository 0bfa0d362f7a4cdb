/*
 * Creates the shared logger and empty image on first use and keeps them from then on.
 */
#include "xrt/guestlib/crt/common.h"

#include "xrt/base/logging.h"

namespace xrt::crt {

spdlog::logger* CrtLog() {
  static spdlog::logger* logger = GetLoggerRaw("crt");
  return logger;
}

kit::GuestImage& CrtImage() {
  static kit::GuestImage image("crt", {});
  return image;
}

}  // namespace xrt::crt
