#include "xrt/guest/imports.h"

#include <map>
#include <shared_mutex>
#include <string>

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"

namespace xrt::runtime {
namespace {

struct ImportTable {
  std::shared_mutex mutex;
  std::map<std::string, ImportFunction, std::less<>> functions;
};

ImportTable& Table() {
  static ImportTable table;
  return table;
}

}  // namespace

ImportFunction RegisterImport(std::string_view name, ImportFunction function) {
  ImportTable& table = Table();
  std::unique_lock lock(table.mutex);
  ImportFunction previous;
  auto it = table.functions.find(name);
  if (it != table.functions.end()) {
    previous = std::move(it->second);
    table.functions.erase(it);
  }
  if (function) table.functions.emplace(std::string(name), std::move(function));
  return previous;
}

void CallImport(std::string_view name, PPCContext& ctx, uint8_t* base) {
  ImportFunction function;
  {
    ImportTable& table = Table();
    std::shared_lock lock(table.mutex);
    auto it = table.functions.find(name);
    if (it != table.functions.end()) function = it->second;
  }
  if (!function) {
    XRT_LOG_CRITICAL(GetLoggerRaw("cpu"),
                     "Guest code called the system export {}, which the runtime doesn't "
                     "provide; stopping the guest thread",
                     name);
    throw GuestThreadStop{0};
  }
  function(ctx, base);
}

}  // namespace xrt::runtime
