/*
 * Starts the program again on Windows. The process's command line is split into wide arguments,
 * converted to UTF-8 only so that KeptArguments can choose among them, and rebuilt from the wide
 * originals for CreateProcessW.
 */
#include <windows.h>
#include <shellapi.h>

#include "src/launcher/launcher_dialog/command_line_quote.h"
#include "src/main/relaunch.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

std::string ToUtf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length includes the terminating null, so 1 means empty text and 0 a failed conversion;
  // both give an empty string.
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// The folder that holds the program, without separators at its end (the
// root keeps its own).
std::wstring ProgramFolder(const std::filesystem::path& exe_path) {
  std::filesystem::path folder = exe_path.parent_path();
  std::wstring text = folder.wstring();
  // For "C:\a.exe" the folder is "C:\" and the root length 3, so the trimming stops before "C:",
  // which would name the drive's current directory instead.
  const size_t root = folder.root_path().wstring().size();
  while (text.size() > root && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return text;
}

}  // namespace

uint32_t RelaunchWithoutSetupFlags(const std::filesystem::path& exe_path, std::string& error) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!split) {
    error = "could not read this process's command line (error " +
            std::to_string(GetLastError()) + ")";
    return 0;
  }
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(ToUtf8(split[i]));
  std::wstring command_line = QuoteCommandLineArgument(exe_path.wstring());
  for (const size_t i : KeptArguments(utf8)) {
    // `utf8` leaves out the program path, so its index 0 is split[1].
    command_line += L" " + QuoteCommandLineArgument(split[i + 1]);
  }
  LocalFree(split);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const std::wstring folder = ProgramFolder(exe_path);
  // CreateProcessW may write into the command line, which is why it gets the string's own mutable
  // buffer.
  if (!CreateProcessW(exe_path.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS, nullptr, folder.c_str(), &startup, &process)) {
    const DWORD code = GetLastError();
    error = "Windows would not start " + xrt::path_to_utf8(exe_path.filename()) + " (error " +
            std::to_string(code) + ")";
    return 0;
  }
  // Closing the handles does not end the new process; its id stays usable for the caller.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

}  // namespace orvane::launcher
