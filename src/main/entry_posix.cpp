#include "src/main/entry.h"

int main(int argc, char** argv) {
  // The arguments come as the system's bytes, which are UTF-8 here.
  const std::vector<std::string> arguments(argv, argv + argc);
  return orvane::RunProgram(arguments, {[] { return true; }, [] {}});
}
