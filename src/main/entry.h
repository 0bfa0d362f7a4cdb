#pragma once
// The program's entry after the platform's part: the settings from the
// arguments and the environment, the UI context, the application's life and
// the order everything is taken down in.

#include <string>
#include <vector>

namespace orvane {

// What the platform does around the UI thread (COM on Windows).
struct PlatformUIThread {
  bool (*initialize)();
  void (*uninitialize)();
};

// `arguments` as UTF-8, the program path first. Returns the exit code.
int RunProgram(const std::vector<std::string>& arguments, const PlatformUIThread& platform);

}  // namespace orvane
