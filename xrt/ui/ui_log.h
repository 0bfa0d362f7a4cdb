#pragma once
// The log category of the user interface.

#include "xrt/base/logging.h"

namespace xrt::ui {

spdlog::logger* UILog();

}  // namespace xrt::ui
