#pragma once
// One run of the program as a child process: an argument vector (no shell),
// this process's environment, a time limit and the job's cancel flag. The
// child is always waited for before this returns.

#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/setup_progress.h"
#include "src/launcher/launcher_dialog/shader_preparation.h"

namespace orvane::launcher {

inline constexpr int kChildCouldNotStart = -1;
inline constexpr int kChildTimedOut = -2;
inline constexpr int kChildCancelled = -3;
// How often a running child is looked at (exit, cancel flag, time limit).
inline constexpr int kChildWaitStepMs = 200;

// The child's exit code when it ended by itself; kChildCouldNotStart,
// kChildTimedOut (stopped at the limit) or kChildCancelled (stopped for the
// cancel flag) otherwise. `message` is set for the first two only.
// `arguments` are UTF-8.
int RunChildProcess(const ShaderPrepInput& input, const std::vector<std::string>& arguments,
                    int time_limit_seconds, SetupProgress& progress, std::string& message);

// Sets the variable `name` of this process's environment, which the child
// runs inherit, to `value`; RemoveProcessVariable deletes it.
void SetProcessVariable(const char* name, const std::filesystem::path& value);
void RemoveProcessVariable(const char* name);

// The message of a child that outlived its limit.
std::string ChildTimedOutMessage(const std::filesystem::path& program, int time_limit_seconds);

}  // namespace orvane::launcher
