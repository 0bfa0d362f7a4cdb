/*
 * Checks that an error message box gives up at once when neither an X11 nor a Wayland display is
 * named in the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "xrt/ui/message_box.h"

namespace xrt {
namespace {

// Takes a variable out of the environment for the life of the object.
class UnsetVariable {
 public:
  explicit UnsetVariable(const char* name) : name_(name) {
    // Copied into a string, because the pointer from getenv may not outlast the unsetenv below.
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~UnsetVariable() {
    // A variable that wasn't set before stays unset.
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }
  UnsetVariable(const UnsetVariable&) = delete;
  UnsetVariable& operator=(const UnsetVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(MessageBoxTest, WithoutADisplayNothingWaitsForAClick) {
  UnsetVariable display("DISPLAY");
  UnsetVariable wayland("WAYLAND_DISPLAY");
  EXPECT_FALSE(ui::HasDisplayForMessageBox());
  EXPECT_FALSE(
      ShowSimpleMessageBox(SimpleMessageBoxType::kError, "--game_data_root was not provided."));
}

}  // namespace
}  // namespace xrt
