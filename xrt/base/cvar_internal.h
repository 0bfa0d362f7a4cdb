#pragma once
// What the registry's sources (command line, environment, files) share with
// the registry itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include "xrt/base/cvar.h"

namespace xrt::cvar::detail {

enum class AssignResult { kAccepted, kUnknown, kRefused };

// Assigns a setting. `origin` names where the text came from in the message
// that a refusal logs ("the command line", "settings.toml:12").
AssignResult Assign(std::string_view name, std::string_view text, std::string_view origin);

// The type of a registered setting, or nothing.
std::optional<FlagType> TypeOf(std::string_view name);

std::vector<std::string> RegisteredNames();

// The registry's log category.
spdlog::logger* Logger();

// Creates the runtime's own settings (runtime_settings.cpp, logging.cpp).
// They register during static initialisation anyway; the registry also calls
// this before every lookup so that they exist even when it is used earlier,
// and so that the linker never leaves them out of a program.
void RegisterRuntimeSettings();

}  // namespace xrt::cvar::detail
