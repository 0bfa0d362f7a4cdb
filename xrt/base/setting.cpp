#include "xrt/base/setting.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace xrt::cvar {

bool ParseBoolText(std::string_view text) { return text == "1" || text == "yes" || text == "true"; }

std::string FormatBoolText(bool value) { return value ? "true" : "false"; }

std::optional<int32_t> ParseInt32Text(std::string_view text) {
  // from_chars takes a '-' but no '+' or blanks, which is the form wanted.
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string FormatInt32Text(int32_t value) { return fmt::format("{}", value); }

std::optional<double> ParseDoubleText(std::string_view text) {
  // from_chars, unlike strtod, does not depend on the C locale's decimal point.
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatDoubleText(double value) { return fmt::format("{}", value); }

}  // namespace xrt::cvar
