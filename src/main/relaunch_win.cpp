#include <windows.h>
#include <shellapi.h>

#include "src/main/relaunch.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

std::string ToUtf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring ToWide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<size_t>(length - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  return wide;
}

}  // namespace

std::vector<std::string> OwnArguments() {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!split) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(split[i]));
  LocalFree(split);
  return arguments;
}

uint32_t RelaunchWithoutSetupFlags(const std::filesystem::path& exe_path, std::string& error) {
  const std::string program = xrt::path_to_utf8(exe_path);
  std::wstring command_line = ToWide(WindowsCommandLine(program, WithoutSetupFlags(OwnArguments())));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe_path.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &process)) {
    error = "Windows would not start " + program + " (error " + std::to_string(GetLastError()) + ")";
    return 0;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

}  // namespace orvane::launcher
