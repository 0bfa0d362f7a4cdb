/*
 * Checks the lookup from key names to SDL scancodes, and the bindings that tie a setting holding a
 * key name to an action. RegisterBind stores the action, ProcessKeyEvent runs it and returns
 * whether a binding took the key, and UnregisterBind removes it. Bindings and settings live
 * outside the fixture, so what one test leaves behind would reach the next.
 */
#include "xrt/ui/key_bindings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xrt/base/cvar.h"
#include "xrt/base/runtime_settings.h"
#include "xrt/ui/key_names.h"

namespace xrt::ui {
namespace {

TEST(KeyNamesTest, NamesGiveTheirPhysicalKeys) {
  // Letter case doesn't matter ("escape", "a"), but otherwise the whole name has to match: "Esc",
  // the "`" character and a trailing space all give the unknown scancode, as does the empty name.
  // Function keys are bounded too, with F0 and F13 refused.
  const struct {
    const char* name;
    SDL_Scancode scancode;
  } cases[] = {
      {"F11", SDL_SCANCODE_F11},
      {"F3", SDL_SCANCODE_F3},
      {"Backtick", SDL_SCANCODE_GRAVE},
      {"F4", SDL_SCANCODE_F4},
      {"F7", SDL_SCANCODE_F7},
      {"F2", SDL_SCANCODE_F2},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"escape", SDL_SCANCODE_ESCAPE},
      {"F1", SDL_SCANCODE_F1},
      {"F10", SDL_SCANCODE_F10},
      {"F12", SDL_SCANCODE_F12},
      {"a", SDL_SCANCODE_A},
      {"Z", SDL_SCANCODE_Z},
      {"1", SDL_SCANCODE_1},
      {"9", SDL_SCANCODE_9},
      {"0", SDL_SCANCODE_0},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"", SDL_SCANCODE_UNKNOWN},
      {"F13", SDL_SCANCODE_UNKNOWN},
      {"F0", SDL_SCANCODE_UNKNOWN},
      {"Esc", SDL_SCANCODE_UNKNOWN},
      {"`", SDL_SCANCODE_UNKNOWN},
      {"Backtick ", SDL_SCANCODE_UNKNOWN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScancodeFromKeyName(c.name), c.scancode) << "'" << c.name << "'";
  }
}

KeyEvent Key(SDL_Scancode scancode, SDL_Keymod modifiers = SDL_KMOD_NONE, bool repeat = false) {
  KeyEvent event;
  event.scancode = scancode;
  event.modifiers = modifiers;
  event.repeat = repeat;
  return event;
}

class KeyBindingsTest : public ::testing::Test {
 protected:
  // Actions capture the fixture or locals of a test, so they must be gone before the fixture is.
  // This also runs after a failed ASSERT, and for names that were never registered or are already
  // removed, which UnregisterBind has to accept.
  void TearDown() override {
    UnregisterBind("bind_test_action");
    UnregisterBind("bind_console");
  }
  int presses_ = 0;
};

TEST_F(KeyBindingsTest, ABindingKeepsItsKeyAsASettingOfItsName) {
  ASSERT_TRUE(RegisterBind("bind_test_action", "F9", "Test action", [this] { ++presses_; }));
  EXPECT_EQ(cvar::Query<std::string>("bind_test_action"), "F9");
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_F9)));
  EXPECT_EQ(presses_, 1);

  // Writing the setting is enough to move the binding: the old key stops acting and the new one
  // starts, with no second RegisterBind.
  ASSERT_TRUE(cvar::SetFlagByName("bind_test_action", "Backtick"));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F9)));
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_GRAVE)));
  EXPECT_EQ(presses_, 2);

  UnregisterBind("bind_test_action");
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_GRAVE)));
  // RegisterBind created this setting, so removing the binding removes the setting as well.
  EXPECT_EQ(cvar::Query<std::string>("bind_test_action"), std::nullopt);
}

TEST_F(KeyBindingsTest, AnExistingSettingKeepsItsValue) {
  ASSERT_TRUE(cvar::SetFlagByName("bind_console", "F8"));
  // The setting already holds F8, so the "Backtick" given here is only a default and doesn't
  // overwrite it.
  ASSERT_TRUE(
      RegisterBind("bind_console", "Backtick", "Toggle console overlay", [this] { ++presses_; }));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_GRAVE)));
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_F8)));
  UnregisterBind("bind_console");
  // The runtime's setting stays.
  EXPECT_EQ(cvar::Query<std::string>("bind_console"), "F8");
  // The setting outlives both the binding and the test, so the F8 written above must not stay for
  // later tests in the process.
  ASSERT_TRUE(cvar::SetFlagByName("bind_console", "Backtick"));
  EXPECT_EQ(presses_, 1);
}

TEST_F(KeyBindingsTest, OnlyAPlainFirstPressActs) {
  ASSERT_TRUE(RegisterBind("bind_test_action", "F4", "Test action", [this] { ++presses_; }));
  // Alt, Ctrl or the GUI key held down keeps the binding from acting, and so does a key repeat.
  // Shift and Num Lock, tried further down, don't.
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F4, SDL_KMOD_LALT)));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F4, SDL_KMOD_RCTRL)));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F4, SDL_KMOD_LGUI)));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F4, SDL_KMOD_NONE, /*repeat=*/true)));
  EXPECT_EQ(presses_, 0);
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_F4, SDL_KMOD_LSHIFT | SDL_KMOD_NUM)));
  EXPECT_EQ(presses_, 1);
}

TEST_F(KeyBindingsTest, AnActionMayRemoveItsOwnBinding) {
  ASSERT_TRUE(RegisterBind("bind_test_action", "F6", "Test action", [this] {
    ++presses_;
    // Removes the entry while ProcessKeyEvent is still running its action, so the call has to
    // survive losing it. That press still counts as handled; the next one finds nothing.
    UnregisterBind("bind_test_action");
  }));
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_F6)));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F6)));
  EXPECT_EQ(presses_, 1);
}

TEST_F(KeyBindingsTest, RegisteringAgainReplacesTheAction) {
  int other = 0;
  ASSERT_TRUE(RegisterBind("bind_test_action", "F6", "Test action", [this] { ++presses_; }));
  ASSERT_TRUE(RegisterBind("bind_test_action", "F6", "Test action", [&] { ++other; }));
  EXPECT_TRUE(ProcessKeyEvent(Key(SDL_SCANCODE_F6)));
  // The second registration takes the place of the first under the same name, so one press runs
  // one action and not both.
  EXPECT_EQ(presses_, 0);
  EXPECT_EQ(other, 1);
}

TEST_F(KeyBindingsTest, ANameThatCantBeASettingIsRefused) {
  // The space makes the name unusable as a setting. The refusal must leave no half-made binding,
  // hence the F6 press that follows.
  EXPECT_FALSE(RegisterBind("bind test", "F6", "Test action", [this] { ++presses_; }));
  EXPECT_FALSE(ProcessKeyEvent(Key(SDL_SCANCODE_F6)));
}

}  // namespace
}  // namespace xrt::ui
