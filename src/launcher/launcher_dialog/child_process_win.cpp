/*
 * Joins the program and its arguments into one quoted command line, starts it with CreateProcessW
 * and waits in steps until it exits, the job is cancelled or the time limit passes. Arguments
 * arrive as UTF-8 and are widened first, while paths are already wide. The child inherits this
 * process's environment, so SetProcessVariable has to come before the run it is meant for.
 */
#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "src/launcher/launcher_dialog/child_process.h"
#include "src/launcher/launcher_dialog/command_line_quote.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// `utf8` in UTF-16; empty when it is not valid UTF-8.
std::wstring Wide(const std::string& utf8) {
  // This first call only measures. The length includes no closing null, because the size is passed
  // in; it is 0 for invalid and for empty input alike.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

}  // namespace

int RunChildProcess(const ShaderPrepInput& input, const std::vector<std::string>& arguments,
                    int time_limit_seconds, SetupProgress& progress, std::string& message) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  const std::string program_name = xrt::path_to_utf8(input.program_path.filename());
  std::wstring command_line = QuoteCommandLineArgument(input.program_path.wstring());
  for (const std::string& argument : arguments) {
    command_line += L" " + QuoteCommandLineArgument(Wide(argument));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const std::wstring folder = input.program_path.parent_path().wstring();
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  if (!CreateProcessW(input.program_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    // Fetched first, since a later system call could overwrite it.
    const DWORD error = GetLastError();
    message = "Windows would not start " + program_name + " (error " + std::to_string(error) +
              "). If your antivirus blocked it, allow this folder and try again.";
    return kChildCouldNotStart;
  }
  CloseHandle(process.hThread);
  int result = 0;
  for (;;) {
    // Returns as soon as the child exits, so only a cancel or the limit can go unnoticed for up to
    // 200 ms.
    if (WaitForSingleObject(process.hProcess, kChildWaitStepMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      // Windows exit codes are unsigned 32-bit values: 0xC0000005 comes back as -1073741819.
      result = static_cast<int32_t>(code);
      break;
    }
    const bool cancelled = progress.Cancelled();
    if (cancelled || std::chrono::steady_clock::now() > deadline) {
      TerminateProcess(process.hProcess, 1);
      if (cancelled) {
        result = kChildCancelled;
      } else {
        message = ChildTimedOutMessage(input.program_path, time_limit_seconds);
        result = kChildTimedOut;
      }
      break;
    }
  }
  CloseHandle(process.hProcess);
  return result;
}

// Through the C runtime, which keeps its own copy of the environment and
// hands every change on to the process's, so that both the program's own
// reads and the children it starts see the same variables.
void SetProcessVariable(const char* name, const std::filesystem::path& value) {
  _wputenv_s(Wide(name).c_str(), value.c_str());
}

// For _wputenv_s an empty value means that the variable is deleted.
void RemoveProcessVariable(const char* name) { _wputenv_s(Wide(name).c_str(), L""); }

}  // namespace orvane::launcher
