// The registry itself: registration, assignment with its checks, queries.

#include "xrt/base/cvar.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <mutex>

#include "xrt/base/cvar_internal.h"
#include "xrt/base/logging.h"
#include "xrt/base/setting.h"

namespace xrt::cvar {
namespace {

// Recursive: a parse or change function may itself query or assign settings.
// Assignments are serialised by it, which also keeps the owners' parse
// functions from running concurrently.
struct Registry {
  std::recursive_mutex mutex;
  // In order of registration. Adding or removing an entry can move the others, so pointers into it
  // don't outlive such a change.
  std::vector<FlagEntry> entries;
};

// Function-local so that registrations during static initialisation find it
// constructed, whatever the order of the translation units.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The registry for lookups and assignments: with the runtime's own settings.
Registry& LookupRegistry() {
  // The static initialiser runs the registration once, at the first lookup. RegisterFlag uses
  // TheRegistry directly, so a registration made from here doesn't enter this initialiser again.
  static const bool runtime_settings = (detail::RegisterRuntimeSettings(), true);
  (void)runtime_settings;
  return TheRegistry();
}

// Names match exactly, including case. Callers hold the registry's mutex for as long as they use
// the pointer.
FlagEntry* Find(Registry& registry, std::string_view name) {
  for (FlagEntry& entry : registry.entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Needs at least one bound: with no minimum, the last line reads the maximum unchecked.
std::string FormatBounds(const FlagEntry& entry) {
  if (entry.min_value && entry.max_value) {
    return fmt::format("{} to {}", *entry.min_value, *entry.max_value);
  }
  if (entry.min_value) return fmt::format("at least {}", *entry.min_value);
  return fmt::format("at most {}", *entry.max_value);
}

// Both limits are themselves allowed values, and a bound that isn't set excludes nothing.
bool OutsideBounds(const FlagEntry& entry, double value) {
  return (entry.min_value && value < *entry.min_value) ||
         (entry.max_value && value > *entry.max_value);
}

void Refuse(std::string_view name, std::string_view text, std::string_view origin,
            std::string_view reason) {
  XRT_LOG_WARN(detail::Logger(), "Setting {}: '{}' from {} refused: {}", name, text, origin,
               reason);
}

}  // namespace

namespace detail {

spdlog::logger* Logger() {
  static const int category = RegisterLogCategory("cvar");
  return GetLoggerRaw(category);
}

// Checks run from the cheapest to the one that needs the value stored: allowed list, validate,
// parse, then bounds. The lock is held throughout, the change function included, so another
// thread's assignment can't come between a value and its notification.
AssignResult Assign(std::string_view name, std::string_view text, std::string_view origin) {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  const FlagEntry* found = Find(registry, name);
  if (!found) return AssignResult::kUnknown;
  // The entry's functions are called on a copy: they may register or remove
  // other settings, which moves the entries.
  const FlagEntry entry = *found;

  // An empty list allows everything. The comparison is on the raw text, so with "true" in the list
  // "True" is refused.
  if (!entry.allowed_values.empty() &&
      std::find(entry.allowed_values.begin(), entry.allowed_values.end(), text) ==
          entry.allowed_values.end()) {
    Refuse(name, text, origin, fmt::format("allowed are {}", fmt::join(entry.allowed_values, ", ")));
    return AssignResult::kRefused;
  }
  if (entry.validate && !entry.validate(text)) {
    Refuse(name, text, origin, "not a valid value");
    return AssignResult::kRefused;
  }
  // Taken before parse overwrites the owner's value, since it is what a failed bounds check
  // restores.
  const std::string previous = entry.format ? entry.format() : std::string();
  if (!entry.parse(text)) {
    Refuse(name, text, origin, "not a valid value");
    return AssignResult::kRefused;
  }
  // Bounds are checked on the value as the setting reads it back, so they
  // hold whatever form of number its parse function accepts.
  if ((entry.min_value || entry.max_value) && entry.format) {
    // With a range of 0 to 10 and the text "50", parse has already stored 50; it reads back as 50,
    // lies outside, and the previous text is parsed again to undo it. A value that doesn't read
    // back as a number isn't bounded.
    std::optional<double> value = ParseDoubleText(entry.format());
    if (value && OutsideBounds(entry, *value)) {
      entry.parse(previous);
      Refuse(name, text, origin, fmt::format("the value must be {}", FormatBounds(entry)));
      return AssignResult::kRefused;
    }
  }
  // Looked up again because the functions called above may have moved or removed the entry;
  // setting the mark on the copy would lose it.
  if (FlagEntry* stored = Find(registry, name)) stored->assigned = true;
  // Comes last, when the value is stored and marked, so a change function that queries the setting
  // sees the new state. It gets the text as assigned, not as formatted.
  if (entry.change) entry.change(text);
  return AssignResult::kAccepted;
}

std::optional<FlagType> TypeOf(std::string_view name) {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  const FlagEntry* entry = Find(registry, name);
  if (!entry) return std::nullopt;
  return entry->type;
}

std::vector<std::string> RegisteredNames() {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<std::string> names;
  names.reserve(registry.entries.size());
  for (const FlagEntry& entry : registry.entries) names.push_back(entry.name);
  return names;
}

}  // namespace detail

std::optional<std::size_t> RegisterFlag(FlagEntry entry) {
  // Assign calls parse without testing it, so an entry lacking one must never get into the
  // registry.
  if (!IsValidName(entry.name) || !entry.parse) {
    XRT_LOG_ERROR(detail::Logger(),
                  "Setting '{}' not registered: it needs a name of letters, digits and '_' and "
                  "a parse function",
                  entry.name);
    return std::nullopt;
  }
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // The first registration keeps the name; the newcomer is dropped and the existing entry stays
  // unchanged.
  if (Find(registry, entry.name)) {
    XRT_LOG_ERROR(detail::Logger(), "Setting '{}' not registered: the name is already taken",
                  entry.name);
    return std::nullopt;
  }
  registry.entries.push_back(std::move(entry));
  // The index holds only until an earlier entry is removed: erasing entry 1 of three turns entry 2
  // into entry 1.
  return registry.entries.size() - 1;
}

bool UnregisterFlag(std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = std::find_if(registry.entries.begin(), registry.entries.end(),
                         [&](const FlagEntry& entry) { return entry.name == name; });
  if (it == registry.entries.end()) return false;
  registry.entries.erase(it);
  return true;
}

// Like the other option makers, returns an edit to be carried out later; nothing changes until
// apply_ runs it on the stored entry.
FlagRegistrar::Option FlagRegistrar::lifecycle(Lifecycle value) {
  return {[value](FlagEntry& entry) { entry.lifecycle = value; }};
}

FlagRegistrar::Option FlagRegistrar::range(double min_value, double max_value) {
  return {[=](FlagEntry& entry) {
    // Sets both ends, so a range made this way is never open on one side.
    entry.min_value = min_value;
    entry.max_value = max_value;
  }};
}

FlagRegistrar::Option FlagRegistrar::allowed(std::vector<std::string> values) {
  return {[values = std::move(values)](FlagEntry& entry) { entry.allowed_values = values; }};
}

FlagRegistrar::Option FlagRegistrar::validate(std::function<bool(std::string_view)> check) {
  return {[check = std::move(check)](FlagEntry& entry) { entry.validate = check; }};
}

FlagRegistrar::Option FlagRegistrar::change(std::function<void(std::string_view)> on_change) {
  return {[on_change = std::move(on_change)](FlagEntry& entry) { entry.change = on_change; }};
}

FlagRegistrar::FlagRegistrar(FlagEntry entry, std::initializer_list<Option> options) {
  // Copied first, because the entry is moved from on the next line. name_ is filled only after
  // success, so a registrar whose name was taken doesn't remove the other owner's entry when it is
  // destroyed.
  std::string name = entry.name;
  if (!RegisterFlag(std::move(entry))) return;
  name_ = std::move(name);
  for (const Option& option : options) apply_(option);
}

FlagRegistrar::~FlagRegistrar() {
  if (registered()) UnregisterFlag(name_);
}

bool FlagRegistrar::apply_(const Option& option) {
  if (!registered()) return false;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Found by name each time, as the entry may have moved since registration or been removed by
  // UnregisterFlag; in the latter case the option has no effect.
  FlagEntry* entry = Find(registry, name_);
  if (!entry) return false;
  option.apply(*entry);
  return true;
}

bool SetFlagByName(std::string_view name, std::string_view text) {
  switch (detail::Assign(name, text, "SetFlagByName")) {
    case detail::AssignResult::kAccepted:
      return true;
    // Assign logs its refusals itself but reports an unknown name only through its result, so the
    // warning is given here.
    case detail::AssignResult::kUnknown:
      XRT_LOG_WARN(detail::Logger(), "SetFlagByName: unknown setting '{}'", name);
      return false;
    case detail::AssignResult::kRefused:
      return false;
  }
  return false;
}

namespace {

// Reads the live value through the setting's format function, under the lock. An unknown name and
// a setting without that function both give nothing, and callers can't tell them apart.
std::optional<std::string> CurrentText(std::string_view name) {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  const FlagEntry* entry = Find(registry, name);
  if (!entry || !entry->format) return std::nullopt;
  return entry->format();
}

}  // namespace

template <>
std::optional<std::string> Query<std::string>(std::string_view name) {
  return CurrentText(name);
}

template <>
std::optional<int32_t> Query<int32_t>(std::string_view name) {
  std::optional<std::string> text = CurrentText(name);
  if (!text) return std::nullopt;
  // The number is parsed back out of the formatted text, so it depends on how the setting writes
  // its value.
  return ParseInt32Text(*text);
}

template <>
std::optional<bool> Query<bool>(std::string_view name) {
  std::optional<std::string> text = CurrentText(name);
  if (!text) return std::nullopt;
  return ParseBoolText(*text);
}

// Needs an accepted assignment as well as a different value: with a default of "4", assigning 4
// gives false and assigning 8 gives true. Without a format function there is nothing to compare,
// and any assigned setting counts.
bool HasNonDefaultValue(std::string_view name) {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  const FlagEntry* entry = Find(registry, name);
  if (!entry || !entry->assigned) return false;
  return !entry->format || entry->format() != entry->default_text;
}

// Stays true when the assigned value equals the default, unlike HasNonDefaultValue.
bool HasAssignedValue(std::string_view name) {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  const FlagEntry* entry = Find(registry, name);
  return entry != nullptr && entry->assigned;
}

std::vector<FlagEntry> GetRegistry() {
  Registry& registry = LookupRegistry();
  std::lock_guard lock(registry.mutex);
  // The copy is made before the lock is released, so callers can walk it while settings come and
  // go; later changes don't show in it.
  return registry.entries;
}

}  // namespace xrt::cvar
