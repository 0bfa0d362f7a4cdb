/*
 * Exercises the input system end to end: input goes in as SDL virtual gamepads or pushed SDL
 * events, and comes out through GetState as the record a guest would read. The fixture owns one
 * input system per test, and Get is the step that makes pending input visible, so the tests change
 * something first and then read. Some checks compare raw bytes, which pins the offsets and the
 * big-endian order, and others compare fields. The keyboard fixture adds an SDL window, because
 * key events count only for the window attached to the input system.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "xrt/input/input_system.h"
#include "xrt/testkit/virtual_pad.h"

namespace xrt::input {
namespace {

using testkit::VirtualPad;

struct Read {
  uint32_t result;
  X_INPUT_STATE state;
  // The record's bytes as the guest sees them.
  std::vector<uint8_t> Bytes(size_t offset, size_t count) const {
    const auto* raw = reinterpret_cast<const uint8_t*>(&state);
    return {raw + offset, raw + offset + count};
  }
};

class InputSystemTest : public ::testing::Test {
 protected:
  // The record starts zeroed, so a test never compares leftovers from an earlier read.
  Read Get(InputSystem& input, uint32_t user) {
    Read read{};
    read.result = input.GetState(user, &read.state);
    return read;
  }
  Read Get(uint32_t user) { return Get(*input_, user); }

  void SetUp() override {
    // SDL reads this hint when its video part starts, so it has to be set before anything can
    // start it. The dummy driver lets the tests run without a display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    input_ = CreateDefaultInputSystem(false);
  }
  void TearDown() override { input_.reset(); }

  std::unique_ptr<InputSystem> input_;
};

TEST_F(InputSystemTest, UsersWithoutControllerAreNotConnected) {
  // User 4 is the first index past the four users, and 0xFFFFFFFF stands for a wildly large one.
  // Both must give the same result as an empty user. User 0 is empty as well, because this fixture
  // creates the system without the keyboard.
  for (uint32_t user : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
    Read read = Get(user);
    EXPECT_EQ(read.result, kResultDeviceNotConnected) << user;
  }
}

struct ButtonCase {
  SDL_GamepadButton button;
  std::vector<uint8_t> bytes;  // the big-endian button word
};

TEST_F(InputSystemTest, GamepadButtonsGiveTheConsoleBitsBigEndian) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  const ButtonCase cases[] = {
      {SDL_GAMEPAD_BUTTON_DPAD_UP, {0x00, 0x01}},
      {SDL_GAMEPAD_BUTTON_DPAD_DOWN, {0x00, 0x02}},
      {SDL_GAMEPAD_BUTTON_DPAD_LEFT, {0x00, 0x04}},
      {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, {0x00, 0x08}},
      {SDL_GAMEPAD_BUTTON_START, {0x00, 0x10}},
      {SDL_GAMEPAD_BUTTON_BACK, {0x00, 0x20}},
      {SDL_GAMEPAD_BUTTON_LEFT_STICK, {0x00, 0x40}},
      {SDL_GAMEPAD_BUTTON_RIGHT_STICK, {0x00, 0x80}},
      {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, {0x01, 0x00}},
      {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, {0x02, 0x00}},
      {SDL_GAMEPAD_BUTTON_SOUTH, {0x10, 0x00}},
      {SDL_GAMEPAD_BUTTON_EAST, {0x20, 0x00}},
      {SDL_GAMEPAD_BUTTON_WEST, {0x40, 0x00}},
      {SDL_GAMEPAD_BUTTON_NORTH, {0x80, 0x00}},
      {SDL_GAMEPAD_BUTTON_GUIDE, {0x00, 0x00}},
  };
  // Each button is released before the next is pressed, so a read shows one button's bits alone.
  // South, for example, is 0x1000 and reads as the bytes 10 00. Guide must set no bit at all, yet
  // the read still succeeds.
  for (const ButtonCase& c : cases) {
    pad.Press(c.button);
    Read read = Get(0);
    ASSERT_EQ(read.result, kResultSuccess);
    // The button word follows the four-byte packet number, hence offset 4.
    EXPECT_EQ(read.Bytes(4, 2), c.bytes) << "SDL button " << c.button;
    pad.Press(c.button, false);
  }
  // Buttons held together are combined: 0x1000 | 0x0004 gives 0x1004.
  pad.Press(SDL_GAMEPAD_BUTTON_SOUTH);
  pad.Press(SDL_GAMEPAD_BUTTON_DPAD_LEFT);
  EXPECT_EQ(Get(0).state.gamepad.buttons, kButtonA | kButtonDpadLeft);
}

struct AxisCase {
  SDL_GamepadAxis axis;
  // The raw value given to the virtual pad. A trigger at rest is -32768 here, not 0.
  int16_t value;
  size_t offset;               // in the state record
  std::vector<uint8_t> bytes;  // what the guest reads there
};

// The vertical axes change sign on the way, since SDL counts down as positive: 0x1234 becomes
// -0x1234, which is 0xEDCC. Negating -32768 would give 32768, which doesn't fit 16 bits, so 32767
// (7F FF) is expected. The horizontal axes pass through unchanged.
TEST_F(InputSystemTest, TriggersAndSticksInTheConsoleRanges) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  const AxisCase cases[] = {
      // Triggers: released, fully pressed.
      {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768, 6, {0}},
      {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767, 6, {255}},
      {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767, 7, {255}},
      // Sticks, big-endian signed; up is positive.
      {SDL_GAMEPAD_AXIS_LEFTX, 0x1234, 8, {0x12, 0x34}},
      {SDL_GAMEPAD_AXIS_LEFTX, -32768, 8, {0x80, 0x00}},
      {SDL_GAMEPAD_AXIS_LEFTY, -0x1234, 10, {0x12, 0x34}},
      {SDL_GAMEPAD_AXIS_LEFTY, 0x1234, 10, {0xED, 0xCC}},
      {SDL_GAMEPAD_AXIS_LEFTY, -32768, 10, {0x7F, 0xFF}},
      {SDL_GAMEPAD_AXIS_RIGHTX, 32767, 12, {0x7F, 0xFF}},
      {SDL_GAMEPAD_AXIS_RIGHTY, 32767, 14, {0x80, 0x01}},
  };
  // Axes keep their position from one case to the next, so each case checks just the bytes at its
  // own offset.
  for (const AxisCase& c : cases) {
    pad.Move(c.axis, c.value);
    Read read = Get(0);
    ASSERT_EQ(read.result, kResultSuccess);
    EXPECT_EQ(read.Bytes(c.offset, c.bytes.size()), c.bytes) << "axis " << c.axis << " = " << c.value;
  }
  // A trigger half way is about half of 255.
  pad.Move(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0);
  // 0 is the middle of -32768..32767 and scales to about 127.5, so the tolerance accepts either
  // rounding.
  EXPECT_NEAR(Get(0).state.gamepad.left_trigger, 128, 1);
}

TEST_F(InputSystemTest, PacketNumberChangesExactlyWhenTheStateDoes) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  // Only equality is compared, so the size of the step between packet numbers is left open.
  // Repeated reads without new input must not advance it.
  const uint32_t first = Get(0).state.packet_number;
  EXPECT_EQ(Get(0).state.packet_number, first);
  pad.Press(SDL_GAMEPAD_BUTTON_SOUTH);
  const uint32_t pressed = Get(0).state.packet_number;
  EXPECT_NE(pressed, first);
  EXPECT_EQ(Get(0).state.packet_number, pressed);
  pad.Move(SDL_GAMEPAD_AXIS_RIGHTX, 1000);
  EXPECT_NE(Get(0).state.packet_number, pressed);
}

TEST_F(InputSystemTest, ActiveCallbackGatesTheInputButKeepsTheUserConnected) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  bool active = true;
  // The callback refers to the local variable, so changing that variable takes effect at the next
  // read without setting the callback again.
  input_->SetActiveCallback([&] { return active; });
  pad.Press(SDL_GAMEPAD_BUTTON_EAST);
  pad.Move(SDL_GAMEPAD_AXIS_LEFTX, 20000);
  Read live = Get(0);
  EXPECT_EQ(live.state.gamepad.buttons, kButtonB);

  active = false;
  Read gated = Get(0);
  EXPECT_EQ(gated.result, kResultSuccess);
  // Twelve bytes from offset 4 cover the buttons, both triggers and both sticks. The packet number
  // before them is left out because it has to change.
  EXPECT_EQ(gated.Bytes(4, 12), std::vector<uint8_t>(12, 0));
  EXPECT_NE(gated.state.packet_number, live.state.packet_number);

  // The pad was held throughout and sends nothing new here, so gating must hide the input and not
  // discard it.
  active = true;
  EXPECT_EQ(Get(0).state.gamepad.buttons, kButtonB);
  EXPECT_EQ(Get(0).state.gamepad.thumb_lx, 20000);
}

TEST_F(InputSystemTest, GamepadsTakeTheLowestFreeUserAndKeepIt) {
  VirtualPad first, second;
  ASSERT_TRUE(first.ok() && second.ok()) << SDL_GetError();
  // A different button on each pad shows which pad a user number belongs to.
  second.Press(SDL_GAMEPAD_BUTTON_NORTH);
  EXPECT_EQ(Get(0).state.gamepad.buttons, 0);
  EXPECT_EQ(Get(1).state.gamepad.buttons, kButtonY);
  EXPECT_EQ(Get(2).result, kResultDeviceNotConnected);

  // Unplugging the first leaves the second where it was...
  first.Detach();
  EXPECT_EQ(Get(0).result, kResultDeviceNotConnected);
  EXPECT_EQ(Get(1).state.gamepad.buttons, kButtonY);
  // ...and the next one plugged in takes the free user.
  VirtualPad third;
  ASSERT_TRUE(third.ok());
  third.Press(SDL_GAMEPAD_BUTTON_START);
  EXPECT_EQ(Get(0).state.gamepad.buttons, kButtonStart);
  EXPECT_EQ(Get(1).state.gamepad.buttons, kButtonY);
}

TEST_F(InputSystemTest, AFifthGamepadWaitsForAFreeUser) {
  std::vector<std::unique_ptr<VirtualPad>> pads;
  for (int i = 0; i < 5; ++i) {
    pads.push_back(std::make_unique<VirtualPad>());
    ASSERT_TRUE(pads.back()->ok());
  }
  // Pressed while the fifth pad has no user. The press must show up once user 2 becomes free,
  // although no further event follows.
  pads[4]->Press(SDL_GAMEPAD_BUTTON_BACK);
  for (uint32_t user = 0; user < 4; ++user) {
    EXPECT_EQ(Get(user).result, kResultSuccess);
    EXPECT_EQ(Get(user).state.gamepad.buttons, 0) << user;
  }
  pads[2]->Detach();
  EXPECT_EQ(Get(2).state.gamepad.buttons, kButtonBack);
}

class KeyboardInputTest : public InputSystemTest {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    window_ = SDL_CreateWindow("input test", 64, 64, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    input_ = CreateDefaultInputSystem(true);
    input_->AttachSdlWindow(window_);
  }
  void TearDown() override {
    // The input system goes first, while the window it is attached to still exists. Flushing the
    // queue keeps unread key events from reaching the next test.
    input_.reset();
    SDL_DestroyWindow(window_);
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Only queues the event; the next Get has to pick it up. Window 0 means the fixture's own
  // window.
  void Key(SDL_Scancode key, bool down, SDL_WindowID window = 0) {
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = window ? window : SDL_GetWindowID(window_);
    event.key.scancode = key;
    event.key.down = down;
    SDL_PushEvent(&event);
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(KeyboardInputTest, KeyboardIsUserZeroAndAlwaysConnected) {
  Read idle = Get(0);
  EXPECT_EQ(idle.result, kResultSuccess);
  EXPECT_EQ(idle.Bytes(4, 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(Get(1).result, kResultDeviceNotConnected);

  Key(SDL_SCANCODE_Z, true);
  Key(SDL_SCANCODE_W, true);
  Key(SDL_SCANCODE_1, true);
  Read held = Get(0);
  EXPECT_EQ(held.state.gamepad.buttons, kButtonA);
  EXPECT_EQ(held.state.gamepad.thumb_ly, 32767);
  EXPECT_EQ(held.state.gamepad.left_trigger, 255);
  EXPECT_NE(held.state.packet_number, idle.state.packet_number);

  // Only Z is released, so the stick must stay where W holds it.
  Key(SDL_SCANCODE_Z, false);
  EXPECT_EQ(Get(0).state.gamepad.buttons, 0);
  EXPECT_EQ(Get(0).state.gamepad.thumb_ly, 32767);
}

TEST_F(KeyboardInputTest, KeysOfOtherWindowsDoNotCount) {
  // This ID differs from the attached window's. Otherwise X would press B.
  Key(SDL_SCANCODE_X, true, SDL_GetWindowID(window_) + 100);
  EXPECT_EQ(Get(0).state.gamepad.buttons, 0);
}

TEST_F(KeyboardInputTest, LosingFocusReleasesHeldKeys) {
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(Get(0).state.gamepad.buttons, kButtonStart);
  // No key-up is sent for Return, so the loss of focus alone has to clear it.
  SDL_Event event{};
  event.type = SDL_EVENT_WINDOW_FOCUS_LOST;
  event.window.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&event);
  EXPECT_EQ(Get(0).state.gamepad.buttons, 0);
}

TEST_F(KeyboardInputTest, KeyboardAndGamepadBothDriveUserZero) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok());
  pad.Press(SDL_GAMEPAD_BUTTON_EAST);
  pad.Move(SDL_GAMEPAD_AXIS_LEFTX, 1000);
  Key(SDL_SCANCODE_C, true);
  Key(SDL_SCANCODE_A, true);
  Read read = Get(0);
  EXPECT_EQ(read.state.gamepad.buttons, kButtonB | kButtonX);
  // The result is the key's full deflection, not the sum with the pad's 1000, which would be
  // -31767.
  EXPECT_EQ(read.state.gamepad.thumb_lx, -32767);
  // The pad shares user 0 with the keyboard and doesn't move on to user 1.
  EXPECT_EQ(Get(1).result, kResultDeviceNotConnected);
}

}  // namespace
}  // namespace xrt::input
