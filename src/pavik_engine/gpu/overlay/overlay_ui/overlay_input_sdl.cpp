/*
 * Turns SDL events into the Win32-style messages that the overlay queue carries. TranslateSdlEvent
 * drops events for other windows, then appends to the caller's vector without clearing it. One
 * event can give no message, one, or several: text gives one per UTF-16 unit and a wheel event up
 * to one per axis. The helpers map keys, buttons, coordinates and text. Modifier state and pixel
 * density come from the caller, so the translation keeps no state between events.
 */
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input_sdl.h"

#include <cmath>
#include <cstring>

namespace pavik::gpu::overlay {
namespace {

// The overlay's key table has no entry for these three codes; their messages matter for the
// modifier flags they carry.
constexpr uint32_t kVirtualShift = 0x10;
constexpr uint32_t kVirtualControl = 0x11;
constexpr uint32_t kVirtualMenu = 0x12;

// SDL's letter keycodes are lower-case ASCII, so SDLK_A (0x61) becomes 'A' (0x41). F1 to F12 and
// F13 to F24 are two separate runs in SDL and need a range each. A key without a mapping gives 0.
uint32_t VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<uint32_t>(key - SDLK_0);
  if (key >= SDLK_A && key <= SDLK_Z) return 'A' + static_cast<uint32_t>(key - SDLK_A);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + static_cast<uint32_t>(key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return vk::kF13 + static_cast<uint32_t>(key - SDLK_F13);
  switch (key) {
    case SDLK_BACKSPACE: return vk::kBack;
    case SDLK_TAB: return vk::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::kReturn;
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_PAGEUP: return vk::kPrior;
    case SDLK_PAGEDOWN: return vk::kNext;
    case SDLK_END: return vk::kEnd;
    case SDLK_HOME: return vk::kHome;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_UP: return vk::kUp;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_INSERT: return vk::kInsert;
    case SDLK_DELETE: return vk::kDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVirtualShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVirtualControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVirtualMenu;
    default: return 0;
  }
}

// Floor rather than truncation, so a position just outside the left or top edge stays negative:
// -0.5 becomes -1, not 0.
int32_t Pixels(float points, float density) { return static_cast<int32_t>(std::floor(points * density)); }

// Half a notch becomes 60. Movement below half a delta unit rounds to 0, and the caller then sends
// nothing.
int32_t WheelDelta(float notches) { return static_cast<int32_t>(std::lround(notches * kWheelDelta)); }

// The window an input event is for; 0 for other events.
SDL_WindowID WindowOf(const SDL_Event& event) {
  // SDL_Event is a union, so the type decides which member's windowID may be read.
  switch (event.type) {
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
    case SDL_EVENT_WINDOW_FOCUS_LOST: return event.window.windowID;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: return event.key.windowID;
    case SDL_EVENT_TEXT_INPUT: return event.text.windowID;
    case SDL_EVENT_MOUSE_MOTION: return event.motion.windowID;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: return event.button.windowID;
    case SDL_EVENT_MOUSE_WHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

uint32_t ButtonMessage(uint8_t button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT: return down ? message::kLButtonDown : message::kLButtonUp;
    case SDL_BUTTON_RIGHT: return down ? message::kRButtonDown : message::kRButtonUp;
    case SDL_BUTTON_MIDDLE: return down ? message::kMButtonDown : message::kMButtonUp;
    // Other buttons, such as the side buttons, have no message; the caller skips them on 0.
    default: return 0;
  }
}

// The code point of the UTF-8 sequence at `text` (U+FFFD for a broken one)
// and its length.
uint32_t DecodeUtf8(const unsigned char* text, const unsigned char* end, size_t& length) {
  // Needs at least one byte before `end`. For E2 82 AC the lead leaves 2, the next byte makes it
  // 0x82 and the last 0x20AC, with length 3.
  const unsigned char lead = text[0];
  size_t count = 0;
  uint32_t code_point = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    count = 1;
    code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 2;
    code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 3;
    code_point = lead & 0x07;
  } else {
    // A byte that cannot start a sequence is consumed alone, so the caller's loop always moves
    // forward.
    length = 1;
    return 0xFFFD;
  }
  // The length grows only with accepted bytes. A broken sequence thus ends before the offending
  // byte, which is decoded afresh: E2 41 gives U+FFFD and then 'A'.
  length = 1;
  for (size_t i = 1; i <= count; ++i) {
    if (text + i >= end || (text[i] & 0xC0) != 0x80) return 0xFFFD;
    code_point = (code_point << 6) | (text[i] & 0x3F);
    length = i + 1;
  }
  // A four-byte sequence has room for values up to 0x1FFFFF, beyond the last Unicode code point.
  return code_point <= 0x10FFFF ? code_point : 0xFFFD;
}

// `base` is a copy that brings the modifier flags along; only its message and wparam change here.
void AppendText(const char* text, OverlayInputMessage base, std::vector<OverlayInputMessage>& messages) {
  if (!text) return;
  const auto* next = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = next + std::strlen(text);
  base.message = message::kChar;
  while (next < end) {
    size_t length = 0;
    const uint32_t code_point = DecodeUtf8(next, end, length);
    next += length;
    if (code_point >= 0x10000) {
      // Splits into a surrogate pair, high half first, as the receiver expects: U+1F600 has offset
      // 0xF600 and gives 0xD83D, then 0xDE00.
      const uint32_t offset = code_point - 0x10000;
      base.wparam = 0xD800 + (offset >> 10);
      messages.push_back(base);
      base.wparam = 0xDC00 + (offset & 0x3FF);
    } else {
      base.wparam = code_point;
    }
    messages.push_back(base);
  }
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event, SDL_WindowID window, SDL_Keymod modifiers,
                       float pixel_density, std::vector<OverlayInputMessage>& messages) {
  // The test for 0 keeps events without a window from matching when `window` itself is 0.
  if (WindowOf(event) == 0 || WindowOf(event) != window) return;
  // A zero or negative density, or NaN, falls back to one pixel per point; zero is what SDL
  // reports when the query fails.
  const float density = pixel_density > 0.0f ? pixel_density : 1.0f;
  OverlayInputMessage input;
  input.ctrl = (modifiers & SDL_KMOD_CTRL) != 0;
  input.shift = (modifiers & SDL_KMOD_SHIFT) != 0;
  input.alt = (modifiers & SDL_KMOD_ALT) != 0;
  switch (event.type) {
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      input.message = event.type == SDL_EVENT_WINDOW_FOCUS_GAINED ? message::kSetFocus
                                                                   : message::kKillFocus;
      messages.push_back(input);
      break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: {
      const bool down = event.type == SDL_EVENT_KEY_DOWN;
      // Follows Win32, where keys pressed with Alt held arrive as system key messages.
      if (input.alt) {
        input.message = down ? message::kSysKeyDown : message::kSysKeyUp;
      } else {
        input.message = down ? message::kKeyDown : message::kKeyUp;
      }
      // An unmapped key is still sent with code 0, so its modifier flags reach the overlay.
      input.wparam = VirtualKeyOf(event.key.key);
      messages.push_back(input);
      break;
    }
    case SDL_EVENT_TEXT_INPUT: AppendText(event.text.text, input, messages); break;
    case SDL_EVENT_MOUSE_MOTION:
      input.message = message::kMouseMove;
      input.lparam = PackMousePosition(Pixels(event.motion.x, density), Pixels(event.motion.y, density));
      messages.push_back(input);
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      input.message = ButtonMessage(event.button.button, event.type == SDL_EVENT_MOUSE_BUTTON_DOWN);
      if (input.message == 0) break;
      input.lparam = PackMousePosition(Pixels(event.button.x, density), Pixels(event.button.y, density));
      messages.push_back(input);
      break;
    case SDL_EVENT_MOUSE_WHEEL: {
      // SDL reports a flipped wheel with both axes negated; this turns them back.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.lparam = PackMousePosition(Pixels(event.wheel.mouse_x, density),
                                       Pixels(event.wheel.mouse_y, density));
      // The axes are handled separately, so a diagonal scroll gives two messages, the vertical one
      // first.
      if (const int32_t vertical = WheelDelta(event.wheel.y * sign); vertical != 0) {
        input.message = message::kMouseWheel;
        input.wparam = PackWheelDelta(vertical);
        messages.push_back(input);
      }
      if (const int32_t horizontal = WheelDelta(event.wheel.x * sign); horizontal != 0) {
        input.message = message::kMouseHWheel;
        input.wparam = PackWheelDelta(horizontal);
        messages.push_back(input);
      }
      break;
    }
    default: break;
  }
}

}  // namespace pavik::gpu::overlay
