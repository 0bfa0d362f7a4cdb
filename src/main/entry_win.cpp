/*
 * Turns the Windows command line into UTF-8 arguments and runs the program with COM set up on the
 * UI thread.
 */
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "src/main/entry.h"

namespace {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!split) return arguments;
  for (int i = 0; i < count; ++i) {
    const wchar_t* wide = split[i];
    if (*wide == L'\0') {
      arguments.emplace_back();
      continue;
    }
    // The length counts the terminating zero, so "ab" gives 3 and a string of 2; the second call's
    // zero lands on the string's own terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    arguments.push_back(std::move(utf8));
  }
  // The split array is one block that the caller has to free.
  LocalFree(split);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return orvane::RunProgram(
      CommandLineArguments(),
      {[] { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); },
       [] { CoUninitialize(); }});
}
