// Settings from the command line and from the environment.

#include <fmt/format.h>

#include "xrt/base/cvar.h"
#include "xrt/base/cvar_internal.h"
#include "xrt/base/logging.h"
#include "xrt/base/platform.h"

namespace xrt::cvar {
namespace {

constexpr std::string_view kCommandLine = "the command line";

// "--name..." with a name: the text after the dashes, else nothing.
std::optional<std::string_view> OptionBody(std::string_view argument) {
  if (argument.size() < 3 || argument.substr(0, 2) != "--" || argument[2] == '=') {
    return std::nullopt;
  }
  return argument.substr(2);
}

void AssignFromCommandLine(std::string_view name, std::string_view text) {
  if (detail::Assign(name, text, kCommandLine) == detail::AssignResult::kUnknown) {
    XRT_LOG_WARN(detail::Logger(), "Command line: unknown setting --{}; ignored", name);
  }
}

}  // namespace

std::vector<std::string> Init(int argc, const char* const* argv) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    const std::optional<std::string_view> body = OptionBody(argument);
    if (!body) {
      positional.emplace_back(argument);
      continue;
    }
    if (const size_t equals = body->find('='); equals != std::string_view::npos) {
      AssignFromCommandLine(body->substr(0, equals), body->substr(equals + 1));
      continue;
    }
    const std::string_view name = *body;
    const std::optional<FlagType> type = detail::TypeOf(name);
    if (!type) {
      XRT_LOG_WARN(detail::Logger(), "Command line: unknown setting --{}; ignored", name);
    } else if (*type == FlagType::kBool) {
      AssignFromCommandLine(name, "true");
    } else if (i + 1 < argc && argv[i + 1] && !OptionBody(argv[i + 1])) {
      AssignFromCommandLine(name, argv[++i]);
    } else {
      XRT_LOG_WARN(detail::Logger(), "Command line: --{} needs a value (--{}=value); ignored",
                   name, name);
    }
  }
  return positional;
}

void ApplyEnvironment() {
  for (const std::string& name : detail::RegisteredNames()) {
    std::string variable = "XRT_";
    for (char c : name) variable += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (std::optional<std::string> value = platform::EnvironmentValue(variable)) {
      detail::Assign(name, *value, fmt::format("the environment variable {}", variable));
    }
  }
}

}  // namespace xrt::cvar
