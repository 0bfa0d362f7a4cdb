/*
 * Filters the setup switches out of an argument list. KeptArguments decides by index, so a caller
 * can pick the same arguments from a list in another encoding, and WithoutSetupFlags copies the
 * strings at those indices.
 */
#include "src/main/relaunch.h"

#include <string_view>

namespace orvane::launcher {

std::vector<size_t> KeptArguments(const std::vector<std::string>& arguments) {
  constexpr std::string_view kSetupPrefix = "--orvane_setup";
  constexpr std::string_view kSourceSwitch = "--orvane_setup_source";
  std::vector<size_t> kept;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.substr(0, kSetupPrefix.size()) != kSetupPrefix) {
      kept.push_back(i);
      continue;
    }
    const bool takes_value = argument.find('=') == std::string_view::npos &&
                             argument.substr(0, kSourceSwitch.size()) == kSourceSwitch;
    // {"--orvane_setup_source", "disc.iso", "--x"} keeps only index 2, while with "--x" directly
    // after the switch nothing extra is skipped.
    if (takes_value && i + 1 < arguments.size() &&
        std::string_view(arguments[i + 1]).substr(0, 2) != "--") {
      ++i;  // the source's value
    }
  }
  return kept;
}

std::vector<std::string> WithoutSetupFlags(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  for (const size_t i : KeptArguments(arguments)) kept.push_back(arguments[i]);
  return kept;
}

}  // namespace orvane::launcher
