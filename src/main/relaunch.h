#pragma once
// Starting the program again in a fresh, detached process with this
// process's own arguments, less the setup switches.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::launcher {

// The new process's id, or 0 with the reason in `error`. The new process
// starts in the program's folder.
uint32_t RelaunchWithoutSetupFlags(const std::filesystem::path& exe_path, std::string& error);

// `arguments` (after the program path) without those beginning
// "--orvane_setup", and without the value that follows a bare
// "--orvane_setup_source" unless that value is itself a switch ("--...").
// Works on the UTF-8 forms; the kept indices are returned.
std::vector<size_t> KeptArguments(const std::vector<std::string>& arguments);
std::vector<std::string> WithoutSetupFlags(const std::vector<std::string>& arguments);

}  // namespace orvane::launcher
