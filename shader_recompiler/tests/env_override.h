/*
 * The earlier value is copied before the change, and a variable that did not exist is removed
 * again at the end.
 */
#pragma once
// Sets an environment variable for the life of the object and restores it.

#include <cstdlib>
#include <optional>
#include <string>

namespace orvane::shader_recompiler::testing {

class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~EnvOverride() { Set(old_ ? old_->c_str() : nullptr); }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    // An empty string removes the variable here, so null and "" have the same effect, unlike in
    // the other branch.
    _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace orvane::shader_recompiler::testing
