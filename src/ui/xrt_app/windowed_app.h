#pragma once
// The base of an application on the UI context: its name, its positional
// options and the two calls the program's entry makes.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/ui/windowed_app_context.h"

namespace xrt::ui {

class WindowedApp {
 public:
  virtual ~WindowedApp() = default;
  WindowedApp(const WindowedApp&) = delete;
  WindowedApp& operator=(const WindowedApp&) = delete;

  // Everything before the message loop; false ends the program with exit
  // code 1.
  virtual bool OnInitialize() = 0;
  // After the message loop.
  virtual void OnDestroy() {}

  WindowedAppContext& app_context() const { return app_context_; }
  const std::string& name() const { return name_; }
  const std::string& usage() const { return usage_; }

  // Names that the entry pairs with the positional arguments, in order.
  const std::vector<std::string>& positional_option_names() const {
    return positional_option_names_;
  }
  const std::map<std::string, std::string>& positional_options() const {
    return positional_options_;
  }
  void set_positional_options(std::map<std::string, std::string> options) {
    positional_options_ = std::move(options);
  }

 protected:
  WindowedApp(WindowedAppContext& app_context, std::string_view name, std::string_view usage)
      : app_context_(app_context), name_(name), usage_(usage) {}

  WindowedAppContext& app_context_;
  std::string name_;
  std::string usage_;
  std::vector<std::string> positional_option_names_;
  std::map<std::string, std::string> positional_options_;
};

// Pairs positional arguments with option names: name i takes argument i
// while both lists have an i; the rest of either is ignored.
std::map<std::string, std::string> PairPositionalOptions(const std::vector<std::string>& names,
                                                         const std::vector<std::string>& arguments);

}  // namespace xrt::ui
