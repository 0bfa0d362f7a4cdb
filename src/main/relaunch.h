#pragma once
// Starting the program again in a fresh, detached process with this
// process's own arguments, less the setup switches.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::launcher {

// The new process's id, or 0 with the reason in `error`.
uint32_t RelaunchWithoutSetupFlags(const std::filesystem::path& exe_path, std::string& error);

// This process's arguments after the program path, as UTF-8.
std::vector<std::string> OwnArguments();

// `arguments` without those beginning "--orvane_setup", and without the
// value that follows a bare "--orvane_setup_source".
std::vector<std::string> WithoutSetupFlags(const std::vector<std::string>& arguments);

// One argument quoted so that the Windows command-line splitter gives it
// back whole: as it is when it has no blank, tab, line end or quote and is
// not empty; otherwise in quotes, with each quote escaped and the
// backslashes before a quote (or the closing quote) doubled.
std::string QuoteWindowsArgument(std::string_view argument);
// The command line of `program` and `arguments`, each quoted.
std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace orvane::launcher
