#pragma once
// Name patterns of directory listings: '*' stands for any run of characters
// (also none), '?' for exactly one; everything else matches itself without
// regard to the case of ASCII letters. An empty pattern matches every name.

#include <string_view>

namespace xrt::vfs {

bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace xrt::vfs
