#include <windows.h>

#include <chrono>
#include <cwctype>

#include "src/launcher/launcher_dialog/child_process.h"
#include "src/launcher/launcher_dialog/command_line_quote.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// False when `utf8` is not valid UTF-8.
bool StrictWide(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return true;
}

bool SameNameIgnoringCase(std::wstring_view entry, const std::wstring& name) {
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
  }
  return true;
}

// This process's environment with the overrides, as a block for the child
// alone.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  std::wstring block;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
      const std::wstring_view text(entry);
      bool replaced = false;
      for (const auto& [name, value] : overrides) replaced |= SameNameIgnoringCase(text, name);
      if (!replaced) block.append(text).push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : overrides) block.append(name + L"=" + value).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

int RunChildProcess(const ShaderPrepInput& input, const std::vector<std::string>& arguments,
                    const ChildEnvironment& environment, int time_limit_seconds,
                    SetupProgress& progress, std::string& message) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  const std::string program_name = xrt::path_to_utf8(input.program_path.filename());
  std::wstring command_line = QuoteCommandLineArgument(input.program_path.wstring());
  for (const std::string& argument : arguments) {
    std::wstring wide;
    // An argument that doesn't convert would reach the child empty, and a
    // child without its tool switch runs the whole game: it isn't started.
    if (!StrictWide(argument, wide)) {
      message = "an argument for " + program_name + " is not valid UTF-8";
      return kChildCouldNotStart;
    }
    command_line += L" " + QuoteCommandLineArgument(wide);
  }
  std::vector<std::pair<std::wstring, std::wstring>> overrides;
  for (const auto& [name, value] : environment) {
    std::wstring wide_name, wide_value;
    if (!StrictWide(name, wide_name) || !StrictWide(value, wide_value)) {
      message = "an environment variable for " + program_name + " is not valid UTF-8";
      return kChildCouldNotStart;
    }
    overrides.emplace_back(std::move(wide_name), std::move(wide_value));
  }
  std::wstring block = EnvironmentBlock(overrides);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const std::wstring folder = input.program_path.parent_path().wstring();
  if (!CreateProcessW(input.program_path.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(),
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    message = "Windows would not start " + program_name + " (error " +
              std::to_string(GetLastError()) +
              "). If your antivirus blocked it, allow this folder and try again.";
    return kChildCouldNotStart;
  }
  CloseHandle(process.hThread);
  int result = 0;
  for (;;) {
    if (WaitForSingleObject(process.hProcess, kChildWaitStepMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      result = static_cast<int32_t>(code);
      break;
    }
    const bool cancelled = progress.Cancelled();
    if (cancelled || std::chrono::steady_clock::now() > deadline) {
      TerminateProcess(process.hProcess, 1);
      // Gone before anything touches the files it had open.
      WaitForSingleObject(process.hProcess, INFINITE);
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

}  // namespace orvane::launcher
