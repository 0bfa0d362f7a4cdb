#pragma once
// The translation's environment switches: a switch is on unless its variable
// is set to a value that begins with the character 0.

#include <cstdlib>

namespace orvane::shader_recompiler {

inline bool EnvSwitchOn(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || value[0] != '0';
}

}  // namespace orvane::shader_recompiler
