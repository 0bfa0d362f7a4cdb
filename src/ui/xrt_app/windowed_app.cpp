/*
 * Pairs names with arguments by position up to the shorter list; for a repeated name,
 * insert_or_assign keeps the last argument.
 */
#include "src/ui/xrt_app/windowed_app.h"

namespace xrt::ui {

std::map<std::string, std::string> PairPositionalOptions(const std::vector<std::string>& names,
                                                         const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> options;
  for (size_t i = 0; i < names.size() && i < arguments.size(); ++i) {
    options.insert_or_assign(names[i], arguments[i]);
  }
  return options;
}

}  // namespace xrt::ui
