#include "src/main/relaunch.h"

namespace orvane::launcher {

std::vector<std::string> WithoutSetupFlags(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--orvane_setup", 0) == 0) {
      if (argument == "--orvane_setup_source") ++i;  // its value follows
      continue;
    }
    kept.push_back(argument);
  }
  return kept;
}

std::string QuoteWindowsArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& arguments) {
  std::string line = QuoteWindowsArgument(program);
  for (const std::string& argument : arguments) {
    line.push_back(' ');
    line += QuoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace orvane::launcher
