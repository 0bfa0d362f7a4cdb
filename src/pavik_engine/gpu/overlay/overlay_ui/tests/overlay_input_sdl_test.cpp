// The SDL events of the game window as the overlay's window messages.

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input_sdl.h"

#include <gtest/gtest.h>

#include <vector>

namespace pavik::gpu::overlay {
namespace {

// An arbitrary nonzero id; the tests only need it to match or differ from the event's window.
constexpr SDL_WindowID kGame = 7;

// Starts from an empty vector on each call, so the size checks count the messages of this one
// event.
std::vector<OverlayInputMessage> Translate(const SDL_Event& event, SDL_Keymod modifiers = SDL_KMOD_NONE,
                                           float density = 1.0f) {
  std::vector<OverlayInputMessage> messages;
  TranslateSdlEvent(event, kGame, modifiers, density, messages);
  return messages;
}

// The event is zeroed first, so the fields a test does not set have known values.
SDL_Event Key(SDL_EventType type, SDL_Keycode key) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = kGame;
  event.key.key = key;
  return event;
}

TEST(OverlayInputSdlTest, KeysBecomeVirtualKeyMessages) {
  struct Case {
    const char* what;
    SDL_EventType type;
    SDL_Keycode key;
    SDL_Keymod modifiers;
    uint32_t kind;
    uint64_t virtual_key;
  };
  // SDL's letter codes are lowercase (SDLK_A is 0x61) while virtual keys are uppercase (0x41). F12
  // and F13 are both here because SDL's codes for them are not consecutive, unlike the virtual
  // keys. The "Alt released" row is the X key going up while right Alt is held.
  const Case cases[] = {
      {"letter", SDL_EVENT_KEY_DOWN, SDLK_A, SDL_KMOD_NONE, message::kKeyDown, 'A'},
      {"digit up", SDL_EVENT_KEY_UP, SDLK_7, SDL_KMOD_NONE, message::kKeyUp, '7'},
      {"F12", SDL_EVENT_KEY_DOWN, SDLK_F12, SDL_KMOD_NONE, message::kKeyDown, vk::kF12},
      {"F13", SDL_EVENT_KEY_DOWN, SDLK_F13, SDL_KMOD_NONE, message::kKeyDown, vk::kF13},
      {"keypad enter", SDL_EVENT_KEY_DOWN, SDLK_KP_ENTER, SDL_KMOD_NONE, message::kKeyDown, vk::kReturn},
      {"page down", SDL_EVENT_KEY_DOWN, SDLK_PAGEDOWN, SDL_KMOD_NONE, message::kKeyDown, vk::kNext},
      {"with Alt: a system key", SDL_EVENT_KEY_DOWN, SDLK_X, SDL_KMOD_LALT, message::kSysKeyDown, 'X'},
      {"Alt released", SDL_EVENT_KEY_UP, SDLK_X, SDL_KMOD_RALT, message::kSysKeyUp, 'X'},
      {"a key without a virtual key", SDL_EVENT_KEY_DOWN, SDLK_VOLUMEUP, SDL_KMOD_NONE, message::kKeyDown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto messages = Translate(Key(c.type, c.key), c.modifiers);
    // Stops the test on a wrong count before messages[0] is read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, c.kind);
    EXPECT_EQ(messages[0].wparam, c.virtual_key);
    // SDL_KMOD_ALT covers both the left and the right key, so either one sets the flag.
    EXPECT_EQ(messages[0].alt, (c.modifiers & SDL_KMOD_ALT) != 0);
  }
}

TEST(OverlayInputSdlTest, ModifiersAreRecorded) {
  // One right-hand and one left-hand modifier show that the side does not matter.
  const auto messages = Translate(Key(SDL_EVENT_KEY_DOWN, SDLK_C), SDL_Keymod(SDL_KMOD_RCTRL | SDL_KMOD_LSHIFT));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].ctrl);
  EXPECT_TRUE(messages[0].shift);
  EXPECT_FALSE(messages[0].alt);
}

TEST(OverlayInputSdlTest, TextBecomesUtf16Characters) {
  SDL_Event event{};
  event.type = SDL_EVENT_TEXT_INPUT;
  event.text.windowID = kGame;
  event.text.text = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, e acute, a character past the 16-bit range
  const auto messages = Translate(event);
  std::vector<uint64_t> units;
  for (const auto& input : messages) {
    EXPECT_EQ(input.message, message::kChar);
    units.push_back(input.wparam);
  }
  // C3 A9 decodes to 0xE9. The last four bytes are U+1F600: less 0x10000 that is 0xF600, whose
  // upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
  EXPECT_EQ(units, (std::vector<uint64_t>{0x61, 0xE9, 0xD83D, 0xDE00}));

  // A broken sequence stands as one replacement character.
  event.text.text = "\xC3x";
  units.clear();
  for (const auto& input : Translate(event)) units.push_back(input.wparam);
  // C3 announces a second byte, but x is not a continuation byte, so it must survive as a
  // character of its own.
  EXPECT_EQ(units, (std::vector<uint64_t>{0xFFFD, 'x'}));
}

TEST(OverlayInputSdlTest, MouseEventsInPixels) {
  SDL_Event motion{};
  motion.type = SDL_EVENT_MOUSE_MOTION;
  motion.motion.windowID = kGame;
  motion.motion.x = 10.5f;
  motion.motion.y = 20.0f;
  // At density 2 the point (10.5, 20) is pixel (21, 40); the half point shows that scaling comes
  // before the conversion to whole pixels.
  auto messages = Translate(motion, SDL_KMOD_NONE, 2.0f);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, message::kMouseMove);
  EXPECT_EQ(messages[0].lparam, PackMousePosition(21, 40));

  SDL_Event button{};
  button.type = SDL_EVENT_MOUSE_BUTTON_UP;
  button.button.windowID = kGame;
  button.button.button = SDL_BUTTON_RIGHT;
  messages = Translate(button);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, message::kRButtonUp);

  // The side buttons have no overlay message, so nothing is produced.
  button.button.button = SDL_BUTTON_X1;
  EXPECT_TRUE(Translate(button).empty());
}

TEST(OverlayInputSdlTest, WheelNotchesBecomeDeltas) {
  SDL_Event wheel{};
  wheel.type = SDL_EVENT_MOUSE_WHEEL;
  wheel.wheel.windowID = kGame;
  // One notch is 120 units: -2 becomes -240 and 0.5 becomes 60. An event with both axes gives two
  // messages, the vertical one first.
  wheel.wheel.y = -2.0f;
  wheel.wheel.x = 0.5f;
  auto messages = Translate(wheel);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, message::kMouseWheel);
  EXPECT_EQ(messages[0].wparam, PackWheelDelta(-240));
  EXPECT_EQ(messages[1].message, message::kMouseHWheel);
  EXPECT_EQ(messages[1].wparam, PackWheelDelta(60));

  // A flipped wheel reports the opposite sign, so -2 now gives 240. The zero x axis must not add a
  // message.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.x = 0.0f;
  messages = Translate(wheel);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].wparam, PackWheelDelta(240));
}

TEST(OverlayInputSdlTest, FocusAndOtherWindows) {
  SDL_Event focus{};
  focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
  focus.window.windowID = kGame;
  auto messages = Translate(focus);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, message::kKillFocus);

  // The same event for another window is dropped.
  focus.window.windowID = kGame + 1;
  EXPECT_TRUE(Translate(focus).empty());
  SDL_Event key = Key(SDL_EVENT_KEY_DOWN, SDLK_A);
  // Window id 0 stands for no window, so such a key is not taken as the game's.
  key.key.windowID = 0;
  EXPECT_TRUE(Translate(key).empty());
  // A quit event belongs to no window and has no overlay message.
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  EXPECT_TRUE(Translate(quit).empty());
}

}  // namespace
}  // namespace pavik::gpu::overlay
