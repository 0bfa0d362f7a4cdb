/*
 * Drives the input exports with SDL virtual gamepads and checks the button state, the connection
 * codes and the notifications about pads. One input system is shared by the tests of
 * InputExportTest, while each test attaches its own pads, which go away with the VirtualPad
 * object. NoInputTest runs the same state calls on a fixture without an input system.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "xrt/input/input_system.h"
#include "xrt/testkit/virtual_pad.h"
#include "xrt/xam/notifications.h"
#include "xrt/xam/tests/xam_fixture.h"

namespace xrt::system::xam::testing {
namespace {

constexpr uint32_t kNotConnected = 0x48F;

using testkit::VirtualPad;

std::unique_ptr<input::InputSystem> MakeInput() {
  // The dummy driver needs no display. The hint has to be set before SDL starts its video part.
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
  return input::CreateDefaultInputSystem(false);
}

class InputExportTest : public XamTest {
 protected:
  // gtest runs SetUpTestSuite before it constructs the first fixture, so the pointer is read after
  // the system exists.
  InputExportTest() : XamTest(input_.get()) {}

  // One input system for the suite: SDL's gamepad support starts once.
  static inline std::unique_ptr<input::InputSystem> input_;
  static void SetUpTestSuite() { input_ = MakeInput(); }
  static void TearDownTestSuite() { input_.reset(); }
};

TEST_F(InputExportTest, StateOfAConnectedPadAndTheOthers) {
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pad.Press(SDL_GAMEPAD_BUTTON_EAST);
  const uint32_t state = Alloc(16);
  for (const char* call : {"XInputGetState", "XamInputGetState"}) {
    // Clears the buttons, so the second call can't pass on what the first one wrote.
    Poke<uint16_t>(state + 4, 0);
    EXPECT_EQ(Call(call, {0, state}), 0u) << call;
    EXPECT_EQ(Peek<uint8_t>(state + 4), 0x20u) << call;  // B, big-endian 0x2000
    EXPECT_EQ(Peek<uint8_t>(state + 5), 0x00u) << call;
    EXPECT_EQ(Call(call, {1, state}), kNotConnected) << call;
    // Index 4 lies past the four users and gets the same code as an empty slot.
    EXPECT_EQ(Call(call, {4, state}), kNotConnected) << call;
  }
  EXPECT_NE(Call("XInputGetKeystrokeEx", {0, 2, Alloc(8)}), 0u);
}

TEST_F(InputExportTest, PadsComingAndGoingAreNotified) {
  const uint32_t listener = Call("XNotifyCreateListener", {kNotifyAreaSystem});
  const uint32_t id = Alloc(4);
  const uint32_t mask = Alloc(4);
  // Whatever the first look finds is news.
  Call("XNotifyGetNext", {listener, kNotifyInputDevicesChanged, id, mask});
  // The pads haven't changed since the look above, so there is nothing to report.
  EXPECT_EQ(Call("XNotifyGetNext", {listener, kNotifyInputDevicesChanged, id, mask}), 0u);
  {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    ASSERT_EQ(Call("XNotifyGetNext", {listener, kNotifyInputDevicesChanged, id, mask}), 1u);
    EXPECT_EQ(Peek<uint32_t>(id), kNotifyInputDevicesChanged);
    // The parameter has one bit per connected pad: user 0 alone gives 1, and no pad gives 0.
    EXPECT_EQ(Peek<uint32_t>(mask), 1u);
    EXPECT_EQ(Call("XNotifyGetNext", {listener, kNotifyInputDevicesChanged, id, mask}), 0u);
  }
  // The pad was detached at the closing brace, which counts as a change too.
  ASSERT_EQ(Call("XNotifyGetNext", {listener, kNotifyInputDevicesChanged, id, mask}), 1u);
  EXPECT_EQ(Peek<uint32_t>(mask), 0u);
  // Reads for other notifications don't look at the pads.
  VirtualPad again;
  // A pad has just been attached, yet asking for another id returns nothing.
  EXPECT_EQ(Call("XNotifyGetNext", {listener, kNotifySystemUi, id, mask}), 0u);
}

using NoInputTest = XamTest;

TEST_F(NoInputTest, EveryUserIsNotConnected) {
  const uint32_t state = Alloc(16);
  for (uint32_t user = 0; user < 4; ++user) {
    EXPECT_EQ(Call("XInputGetState", {user, state}), kNotConnected);
    EXPECT_EQ(Call("XamInputGetState", {user, state}), kNotConnected);
  }
}

TEST_F(NoInputTest, VideoModeIsTheKernelsRecord) {
  const uint32_t mode = Alloc(48);
  Call("XGetVideoMode", {mode});
  EXPECT_EQ(Peek<uint32_t>(mode), 1280u);
  EXPECT_EQ(Peek<uint32_t>(mode + 4), 720u);
  EXPECT_EQ(Peek<uint32_t>(mode + 12), 1u);
}

}  // namespace
}  // namespace xrt::system::xam::testing
