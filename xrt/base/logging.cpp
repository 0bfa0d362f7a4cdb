#include "xrt/base/logging.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace xrt {
namespace {

struct Category {
  std::string name;
  std::shared_ptr<spdlog::logger> logger;
};

struct Registry {
  std::mutex mutex;
  std::deque<Category> categories;  // stable addresses; ids are indices
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

spdlog::logger* LoggerOf(Category& category) {
  if (!category.logger) {
    category.logger = spdlog::get(category.name);
    if (!category.logger) {
      // Until logging is configured, a category writes where the default
      // logger writes.
      auto sinks = spdlog::default_logger()->sinks();
      category.logger = std::make_shared<spdlog::logger>(category.name, sinks.begin(), sinks.end());
      category.logger->set_level(spdlog::default_logger()->level());
      spdlog::register_logger(category.logger);
    }
  }
  return category.logger.get();
}

}  // namespace

int RegisterLogCategory(std::string_view name) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  for (size_t i = 0; i < registry.categories.size(); ++i) {
    if (registry.categories[i].name == name) return static_cast<int>(i);
  }
  registry.categories.push_back(Category{std::string(name), nullptr});
  return static_cast<int>(registry.categories.size() - 1);
}

spdlog::logger* GetLoggerRaw(int category) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  if (category < 0 || static_cast<size_t>(category) >= registry.categories.size()) {
    return spdlog::default_logger_raw();
  }
  return LoggerOf(registry.categories[static_cast<size_t>(category)]);
}

spdlog::logger* GetLoggerRaw(std::string_view name) { return GetLoggerRaw(RegisterLogCategory(name)); }

}  // namespace xrt
