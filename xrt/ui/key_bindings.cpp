/*
 * Keeps the process's bindings in one list and matches key presses against it. A binding does not
 * store its key: ProcessKeyEvent reads the setting of the binding's name at each press, so a
 * changed setting acts from the next press on. A mutex guards the list, and shared ownership keeps
 * a binding alive while its action runs, even when that action unregisters it.
 */
#include "xrt/ui/key_bindings.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "xrt/base/setting.h"
#include "xrt/ui/key_names.h"
#include "xrt/ui/ui_log.h"

namespace xrt::ui {
namespace {

struct Binding {
  std::string name;
  std::function<void()> action;
  // The key's setting when the binding registered it.
  std::unique_ptr<cvar::Setting<std::string>> own_setting;
};

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Binding>> bindings;
};

// Built at the first call, so it is ready even for a caller that runs during static
// initialisation.
Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

// Only warns: the binding stays registered, and it starts to work once its setting names a known
// key. An empty value gives no warning.
void WarnOnUnknownKey(std::string_view name) {
  const std::optional<std::string> key = cvar::Query<std::string>(name);
  if (key && !key->empty() && ScancodeFromKeyName(*key) == SDL_SCANCODE_UNKNOWN) {
    XRT_LOG_WARN(UILog(), "Key binding {}: '{}' is not a key name; the binding has no key", name,
                 *key);
  }
}

}  // namespace

bool RegisterBind(std::string_view name, std::string_view default_key, std::string_view description,
                  std::function<void()> action) {
  // Keeps a name from being in the list twice. The earlier binding is gone even when this call
  // then returns false.
  UnregisterBind(name);
  auto binding = std::make_shared<Binding>();
  binding->name = std::string(name);
  binding->action = std::move(action);
  if (!cvar::Query<std::string>(name)) {
    binding->own_setting = std::make_unique<cvar::Setting<std::string>>(
        name, std::string(default_key), "Bindings", description);
    // Whether the registration took is learned by looking the setting up again.
    if (!cvar::Query<std::string>(name)) {
      XRT_LOG_ERROR(UILog(), "Key binding '{}' can't be registered as a setting", name);
      return false;
    }
  }
  WarnOnUnknownKey(name);
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  registry.bindings.push_back(std::move(binding));
  return true;
}

void UnregisterBind(std::string_view name) {
  std::shared_ptr<Binding> removed;
  Registry& registry = GetRegistry();
  {
    std::lock_guard lock(registry.mutex);
    auto it = std::find_if(registry.bindings.begin(), registry.bindings.end(),
                           [&](const auto& binding) { return binding->name == name; });
    if (it == registry.bindings.end()) return;
    removed = std::move(*it);
    registry.bindings.erase(it);
  }
  // The binding's own setting goes with it, outside the lock.
}

bool ProcessKeyEvent(const KeyEvent& event) {
  // An unknown scancode must stop here: ScancodeFromKeyName gives the same value for a name it
  // does not know, so such an event would match every binding with a misspelled key.
  if (event.repeat || event.scancode == SDL_SCANCODE_UNKNOWN) return false;
  // Shift and the lock keys are not in the mask, so F11 still acts with Shift held or Caps Lock
  // on.
  if (event.modifiers & (SDL_KMOD_CTRL | SDL_KMOD_ALT | SDL_KMOD_GUI)) return false;
  std::vector<std::shared_ptr<Binding>> matching;
  {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& binding : registry.bindings) {
      const std::optional<std::string> key = cvar::Query<std::string>(binding->name);
      if (key && ScancodeFromKeyName(*key) == event.scancode) matching.push_back(binding);
    }
  }
  // Actions run without the lock: they may register or remove bindings.
  for (const auto& binding : matching) {
    if (binding->action) binding->action();
  }
  // A binding without an action counts too, so its key is still reported as handled.
  return !matching.empty();
}

}  // namespace xrt::ui
