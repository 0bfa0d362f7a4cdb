#pragma once

#include <string_view>

#include "xrt/testkit/log_recorder.h"

namespace xrt::loader::testing {

// True when an error line refused an image with a reason containing
// `reason`.
inline bool LoggedRefusal(const testkit::LogRecorder& log, std::string_view reason) {
  constexpr std::string_view kPrefix = "XEX image refused: ";
  for (const testkit::LogLine& line : log.lines()) {
    if (line.level == spdlog::level::err && line.text.starts_with(kPrefix) &&
        line.text.find(reason, kPrefix.size()) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace xrt::loader::testing
