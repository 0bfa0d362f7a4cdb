#pragma once

#include <cstdint>
#include <string>

namespace orvane::launcher {

// Decimal digits with "," between groups of three, counted from the right
// (170,459,136); used in the launcher's size messages.
std::string FormatThousands(uint64_t value);

}  // namespace orvane::launcher
