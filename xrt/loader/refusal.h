#pragma once
// Every refusal of an image is one error line on the "core" log, worded so a
// user can tell what is wrong with the file, and a status for the caller.

#include <fmt/format.h>

#include "xrt/base/logging.h"

// Logs "XEX image refused: <message>" and yields `status`.
#define XRT_LOADER_REFUSE(status, ...)                                                   \
  (XRT_LOG_ERROR(::xrt::GetLoggerRaw("core"), "XEX image refused: {}", fmt::format(__VA_ARGS__)), \
   (status))
