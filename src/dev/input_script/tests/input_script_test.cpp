/*
 * Runs input scripts through the public start and stop calls and judges them from outside, by the
 * lines they log and by the button state the input system returns. The base fixture records the
 * log, which is enough for scripts that are rejected or stopped early. The derived fixture also
 * brings up the input system and with it SDL's gamepad support, which a script's thread waits for
 * before it presses anything. Both stop the script in TearDown, so no thread runs on into the next
 * test.
 */
#include "src/dev/input_script/input_script.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xrt/input/input_system.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane::dev {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Only a guard against a script that never ends; a busy host is slow.
constexpr auto kDeadline = 120s;

constexpr const char* kButtonList = " (a b x y start back up down left right lb rb)";

class InputScriptTest : public ::testing::Test {
 protected:
  // Runs also when an assertion has left the test early, and before log_ is destroyed, so the
  // script's thread has ended by the time the recorder goes.
  void TearDown() override { StopInputScript(); }

  std::vector<std::string> ScriptLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log_.lines()) {
      if (line.logger == "core" && line.text.starts_with("orvane_input_script: ")) {
        // The prefix is 21 characters long, so "orvane_input_script: done" comes back as "done"; a
        // changed prefix needs a changed count.
        lines.push_back(line.text.substr(21));
      }
    }
    return lines;
  }
  // Waits until the script has logged its end; false when it does not come.
  bool WaitForDone() const {
    for (const auto deadline = Clock::now() + kDeadline; Clock::now() < deadline;) {
      if (log_.Contains("orvane_input_script: done")) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  xrt::testkit::LogRecorder log_;
};

TEST_F(InputScriptTest, MalformedScriptsAreRejectedWithTheirReasons) {
  struct Case {
    std::string script;
    std::string reason;  // empty: only the does-not-parse line
  };
  const Case cases[] = {
      {"1000:a:0", "bad hold in '1000:a:0'"},
      {"1000:a:-5", "bad hold in '1000:a:-5'"},
      {"1000:a:x", "bad hold in '1000:a:x'"},
      {"1000:a:10 ", "bad hold in '1000:a:10 '"},
      {"500:A", std::string("unknown button 'A'") + kButtonList},
      {"100", std::string("unknown button ''") + kButtonList},
      {"100: a", std::string("unknown button ' a'") + kButtonList},
      {"100:a,200:zz", std::string("unknown button 'zz'") + kButtonList},
      {"x:a", "bad time in 'x:a'"},
      {":a", "bad time in ':a'"},
      {"100 :a", "bad time in '100 :a'"},
      {"abc:Q:0", "bad time in 'abc:Q:0'"},  // the time is checked first
      {"", ""},
      {",,,", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    log_.Clear();
    EXPECT_FALSE(StartInputScript(c.script));
    std::vector<std::string> expected;
    if (!c.reason.empty()) expected.push_back(c.reason);
    expected.push_back("'" + c.script + "' does not parse; off");
    EXPECT_EQ(ScriptLines(), expected);
  }
}

TEST_F(InputScriptTest, AStopBeforeSdlIsUpEndsTheScriptSilently) {
  // SDL's state belongs to the process: once gamepad support is up, the script would not be held
  // in its wait and would log lines.
  if (SDL_WasInit(SDL_INIT_GAMEPAD)) GTEST_SKIP() << "SDL's gamepad support is already up";
  ASSERT_TRUE(StartInputScript("0:a"));
  std::this_thread::sleep_for(30ms);
  StopInputScript();
  EXPECT_TRUE(ScriptLines().empty());
}

// With the runtime's input system up, as in the program.
class InputScriptRunTest : public InputScriptTest {
 protected:
  void SetUp() override {
    // Has to be set before the input system starts SDL; the dummy driver needs no display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    input_ = xrt::input::CreateDefaultInputSystem(false);
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMEPAD)) << SDL_GetError();
  }
  void TearDown() override {
    // This override replaces the base TearDown, so it has to stop the script itself, and does so
    // while the input system still exists.
    StopInputScript();
    input_.reset();
  }

  // User 0's buttons as the game reads them; nothing while unconnected.
  std::optional<uint16_t> Buttons() {
    SDL_UpdateJoysticks();
    xrt::input::X_INPUT_STATE state{};
    if (input_->GetState(0, &state) != xrt::input::kResultSuccess) return std::nullopt;
    return state.gamepad.buttons;
  }

  std::unique_ptr<xrt::input::InputSystem> input_;
};

TEST_F(InputScriptRunTest, TheGameSeesThePressesInScriptOrder) {
  ASSERT_TRUE(StartInputScript("100:a:400,700:b:400,1300:up:400"));
  // Every button word the game reads while a button is down, until the
  // script is done. (A busy host may hide the short gaps between presses;
  // a button left down would show as a word of two buttons.)
  std::vector<uint16_t> pressed;
  std::optional<uint16_t> buttons;
  for (const auto deadline = Clock::now() + kDeadline; Clock::now() < deadline;) {
    // Read before the buttons, so that the reading of the last round is taken after the script has
    // ended; the other order could leave one from before the last release.
    const bool done = log_.Contains("orvane_input_script: done");
    buttons = Buttons();
    // Zero words and repeats of the last word are dropped, so a press of 400 ms polled about every
    // 2 ms still adds one entry.
    if (buttons && *buttons && (pressed.empty() || pressed.back() != *buttons)) {
      pressed.push_back(*buttons);
    }
    if (done) break;
    std::this_thread::sleep_for(2ms);
  }
  using namespace xrt::input;
  EXPECT_EQ(pressed, (std::vector<uint16_t>{kButtonA, kButtonB, kButtonDpadUp}));
  EXPECT_EQ(buttons, 0);
}

TEST_F(InputScriptRunTest, PressesAreLoggedWithTheirTimesAndHolds) {
  struct Case {
    std::string script;
    std::vector<std::string> presses;
  };
  // A missing or empty hold becomes 100, a leading space or plus sign is accepted, and a time
  // below the int range is logged as -2147483648.
  const Case cases[] = {
      {"100:a:50:x", {"100 ms: a down (50 ms)"}},  // a fourth field is ignored
      {",,0:start,", {"0 ms: start down (100 ms)"}},
      {" 20:b:30", {"20 ms: b down (30 ms)"}},
      {"30:rb:", {"30 ms: rb down (100 ms)"}},
      {"-99999999999:lb:+10", {"-2147483648 ms: lb down (10 ms)"}},
      {"150:x:20,0:y:20", {"150 ms: x down (20 ms)", "0 ms: y down (20 ms)"}},  // not sorted
      {"0:back:10,0:down:10,0:left:10,0:right:10",
       {"0 ms: back down (10 ms)", "0 ms: down down (10 ms)", "0 ms: left down (10 ms)",
        "0 ms: right down (10 ms)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    log_.Clear();
    ASSERT_TRUE(StartInputScript(c.script));
    ASSERT_TRUE(WaitForDone());
    StopInputScript();

    const std::vector<std::string> lines = ScriptLines();
    ASSERT_EQ(lines.size(), c.presses.size() + 2);
    EXPECT_TRUE(lines.front().starts_with("virtual gamepad attached (id ")) << lines.front();
    EXPECT_TRUE(lines.front().ends_with("), " + std::to_string(c.presses.size()) + " presses"))
        << lines.front();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.presses);
    EXPECT_EQ(lines.back(), "done");
  }
}

TEST_F(InputScriptRunTest, AStopReleasesTheHeldButtonAndEndsTheScript) {
  // The hold of 600000 ms is ten minutes, longer than kDeadline, so the release has to come from
  // the stop; 0:b waits behind it and must not be logged.
  ASSERT_TRUE(StartInputScript("0:a:600000,0:b"));
  std::optional<uint16_t> buttons;
  // An empty optional differs from kButtonA too, so the loop also waits out the time before the
  // gamepad is connected.
  for (const auto deadline = Clock::now() + kDeadline;
       Clock::now() < deadline && buttons != xrt::input::kButtonA;) {
    buttons = Buttons();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(buttons, xrt::input::kButtonA);

  StopInputScript();
  // An empty optional does not equal 0, so this also requires that user 0 still reads as connected
  // after the stop.
  EXPECT_EQ(Buttons(), 0);
  const std::vector<std::string> lines = ScriptLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "0 ms: a down (600000 ms)");
  EXPECT_EQ(lines[2], "done");
}

}  // namespace
}  // namespace orvane::dev
