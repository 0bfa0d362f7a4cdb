/*
 * Registers the "ui" log category on the first call and returns its logger on every call.
 */
#include "xrt/ui/ui_log.h"

namespace xrt::ui {

spdlog::logger* UILog() {
  static const LogCategoryId category = RegisterLogCategory("ui");
  return GetLoggerRaw(category);
}

}  // namespace xrt::ui
