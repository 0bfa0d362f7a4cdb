#include "xrt/guest/imports.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "xrt/base/logging.h"
#include "xrt/base/per_thread.h"
#include "xrt/guest/code_space.h"

namespace xrt::runtime {
namespace {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using SharedImport = std::shared_ptr<const ImportFunction>;

struct ImportTable {
  std::shared_mutex mutex;
  std::unordered_map<std::string, SharedImport, NameHash, std::equal_to<>> functions;
  // Counts the registrations, so that a thread's cache of looked-up
  // exports knows when it is out of date.
  std::atomic<uint64_t> generation{1};
};

ImportTable& Table() {
  static ImportTable table;
  return table;
}

SharedImport Find(std::string_view name) {
  ImportTable& table = Table();
  std::shared_lock lock(table.mutex);
  const auto it = table.functions.find(name);
  return it != table.functions.end() ? it->second : nullptr;
}

// Each thread keeps the exports it called last, in a slot chosen by where
// the name lies: guest code names its exports by literals, so one call site
// finds its slot again, and a name equal to the slot's takes its function
// without the table's lock and look-up. A registration empties every
// thread's cache (the generation moves on); the caller holds the function
// it got, so one replaced while a call runs lives until that call returns.
class ThreadImportCache {
 public:
  SharedImport Lookup(std::string_view name) {
    ImportTable& table = Table();
    const uint64_t generation = table.generation.load(std::memory_order_acquire);
    if (generation != generation_) {
      for (Entry& entry : entries_) entry = {};
      generation_ = generation;
    }
    Entry& entry = entries_[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % kEntries];
    if (entry.function && entry.name == name) return entry.function;
    SharedImport function = Find(name);
    if (function) entry = {std::string(name), function};
    return function;
  }

 private:
  struct Entry {
    std::string name;
    SharedImport function;
  };
  static constexpr size_t kEntries = 64;
  uint64_t generation_ = 0;
  Entry entries_[kEntries];
};

}  // namespace

ImportFunction RegisterImport(std::string_view name, ImportFunction function) {
  ImportTable& table = Table();
  std::unique_lock lock(table.mutex);
  ImportFunction previous;
  auto it = table.functions.find(name);
  if (it != table.functions.end()) {
    previous = *it->second;
    table.functions.erase(it);
  }
  if (function) table.functions.emplace(std::string(name), std::make_shared<const ImportFunction>(std::move(function)));
  table.generation.fetch_add(1, std::memory_order_release);
  return previous;
}

void CallImport(std::string_view name, PPCContext& ctx, uint8_t* base) {
  const SharedImport function = base::PerThread<ThreadImportCache>().Lookup(name);
  if (!function) {
    XRT_LOG_CRITICAL(GetLoggerRaw("cpu"),
                     "Guest code called the system export {}, which the runtime doesn't "
                     "provide; stopping the guest thread",
                     name);
    throw GuestThreadStop{0};
  }
  (*function)(ctx, base);
}

}  // namespace xrt::runtime
