#include "src/dev/input_script/input_script.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_joystick.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "xrt/base/logging.h"

namespace orvane::dev {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int32_t kDefaultHoldMs = 100;
// How often the runner looks at the clock and at the stop flag.
constexpr milliseconds kStep{10};

struct InputScriptEvent {
  int32_t time_ms = 0;
  int32_t hold_ms = kDefaultHoldMs;
  int32_t button = 0;
  std::string button_text;
};

struct ButtonName {
  std::string_view name;
  SDL_GamepadButton button;
};

constexpr ButtonName kButtons[] = {
    {"a", SDL_GAMEPAD_BUTTON_SOUTH},
    {"b", SDL_GAMEPAD_BUTTON_EAST},
    {"x", SDL_GAMEPAD_BUTTON_WEST},
    {"y", SDL_GAMEPAD_BUTTON_NORTH},
    {"back", SDL_GAMEPAD_BUTTON_BACK},
    {"start", SDL_GAMEPAD_BUTTON_START},
    {"lb", SDL_GAMEPAD_BUTTON_LEFT_SHOULDER},
    {"rb", SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER},
    {"up", SDL_GAMEPAD_BUTTON_DPAD_UP},
    {"down", SDL_GAMEPAD_BUTTON_DPAD_DOWN},
    {"left", SDL_GAMEPAD_BUTTON_DPAD_LEFT},
    {"right", SDL_GAMEPAD_BUTTON_DPAD_RIGHT},
};

// The runner: started once by StartInputScript, ended by StopInputScript.
std::atomic<bool> stop_requested{false};
std::thread runner;

using xrt::CoreLog;

// The runs of `text` between `separator`s; a text without one is one run.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> runs;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find(separator, begin);
    runs.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) return runs;
    begin = end + 1;
  }
}

// A decimal number as strtol reads one (leading white space, an optional
// sign), which must take up the whole field; clamped to 32 bits.
std::optional<int32_t> ParseNumber(std::string_view field) {
  const std::string text(field);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || end != text.c_str() + text.size()) return std::nullopt;
  return static_cast<int32_t>(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

std::optional<SDL_GamepadButton> ButtonByName(std::string_view name) {
  for (const ButtonName& button : kButtons) {
    if (button.name == name) return button.button;
  }
  return std::nullopt;
}

// The script's events in script order; nothing (with the reason logged) when
// an entry is malformed or there is no entry at all.
std::optional<std::vector<InputScriptEvent>> Parse(std::string_view script) {
  std::vector<InputScriptEvent> events;
  for (const std::string_view entry : Split(script, ',')) {
    if (entry.empty()) continue;
    std::vector<std::string_view> fields = Split(entry, ':');
    fields.resize(std::max<size_t>(fields.size(), 3));
    const std::string_view time_field = fields[0], button_field = fields[1], hold_field = fields[2];

    const std::optional<int32_t> time = time_field.empty() ? std::nullopt : ParseNumber(time_field);
    if (!time) {
      XRT_LOG_ERROR(CoreLog(), "orvane_input_script: bad time in '{}'", entry);
      return std::nullopt;
    }
    int32_t hold = kDefaultHoldMs;
    if (!hold_field.empty()) {
      const std::optional<int32_t> parsed = ParseNumber(hold_field);
      if (!parsed || *parsed < 1) {
        XRT_LOG_ERROR(CoreLog(), "orvane_input_script: bad hold in '{}'", entry);
        return std::nullopt;
      }
      hold = *parsed;
    }
    const std::optional<SDL_GamepadButton> button = ButtonByName(button_field);
    if (!button) {
      XRT_LOG_ERROR(CoreLog(),
                    "orvane_input_script: unknown button '{}' (a b x y start back up down left "
                    "right lb rb)",
                    button_field);
      return std::nullopt;
    }
    events.push_back({*time, hold, static_cast<int32_t>(*button), std::string(button_field)});
  }
  if (events.empty()) return std::nullopt;
  return events;
}

// Sleeps in steps until `instant`; false as soon as a stop is asked for.
bool WaitUntil(Clock::time_point instant) {
  while (Clock::now() < instant) {
    if (stop_requested.load()) return false;
    std::this_thread::sleep_for(kStep);
  }
  return true;
}

// The virtual gamepad the script presses, as the runtime's input system
// reads a gamepad: every standard button and axis.
SDL_Joystick* AttachVirtualGamepad(SDL_JoystickID* id) {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
  desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
  desc.name = "orvane_input_script";
  *id = SDL_AttachVirtualJoystick(&desc);
  return *id ? SDL_OpenJoystick(*id) : nullptr;
}

void Run(std::vector<InputScriptEvent> events, Clock::time_point start) {
  // SDL is brought up by the runtime's input system, which may come later.
  while (!SDL_WasInit(SDL_INIT_GAMEPAD)) {
    for (int step = 0; step < 5; ++step) {
      if (stop_requested.load()) return;
      std::this_thread::sleep_for(kStep);
    }
  }

  SDL_JoystickID id = 0;
  // Stays attached and open until the process ends, like a connected pad.
  SDL_Joystick* gamepad = AttachVirtualGamepad(&id);
  if (!gamepad) {
    XRT_LOG_ERROR(CoreLog(), "orvane_input_script: no virtual gamepad: {}", SDL_GetError());
    return;
  }
  XRT_LOG_INFO(CoreLog(), "orvane_input_script: virtual gamepad attached (id {}), {} presses", id,
               events.size());

  for (const InputScriptEvent& event : events) {
    if (!WaitUntil(start + milliseconds(event.time_ms))) break;
    XRT_LOG_INFO(CoreLog(), "orvane_input_script: {} ms: {} down ({} ms)", event.time_ms,
                 event.button_text, event.hold_ms);
    const Clock::time_point pressed = Clock::now();
    SDL_SetJoystickVirtualButton(gamepad, event.button, true);
    const bool held = WaitUntil(pressed + milliseconds(event.hold_ms));
    SDL_SetJoystickVirtualButton(gamepad, event.button, false);
    if (!held) break;
  }
  XRT_LOG_INFO(CoreLog(), "orvane_input_script: done");
}

}  // namespace

bool StartInputScript(std::string_view script) {
  std::optional<std::vector<InputScriptEvent>> events = Parse(script);
  if (!events) {
    XRT_LOG_ERROR(CoreLog(), "orvane_input_script: '{}' does not parse; off", script);
    return false;
  }
  stop_requested.store(false);
  runner = std::thread(Run, std::move(*events), Clock::now());
  return true;
}

void StopInputScript() {
  stop_requested.store(true);
  if (runner.joinable()) runner.join();
}

}  // namespace orvane::dev
