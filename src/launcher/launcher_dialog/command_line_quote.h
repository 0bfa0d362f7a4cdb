#pragma once
// Quoting for a Windows command line, so that the system's splitter gives
// each argument back whole.

#include <string>
#include <string_view>

namespace orvane::launcher {

// Always in quotes; a quote inside is escaped, and the backslashes before a
// quote or before the closing quote are doubled.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);

}  // namespace orvane::launcher
