/*
 * Moves window input from the thread that receives it to the overlay's ImGui context. The window
 * side can test a message with IsOverlayMessage, build its parameters with the Pack functions and
 * Push it. The overlay side empties the queue with TakeAll and passes the batch to
 * FeedOverlayInput, which unpacks the same bit layout. The queue's mutex covers only the message
 * list; feeding ImGui happens outside it.
 */
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input.h"

#include <imgui.h>

namespace pavik::gpu::overlay {
namespace {

// The cast to int16_t brings the sign back: 0xFFFB becomes -5, a position left of the client area.
int16_t LowHalf(uint64_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t HighHalf(uint64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// The range cases rely on ImGui numbering its digits, letters and function keys consecutively.
// Letters are upper-case codes only: 0x70 is F1 here, not a lower-case 'p'. Keys outside the table
// give ImGuiKey_None.
ImGuiKey KeyOfVirtualKey(uint64_t virtual_key) {
  if (virtual_key >= '0' && virtual_key <= '9') {
    return static_cast<ImGuiKey>(ImGuiKey_0 + static_cast<int>(virtual_key - '0'));
  }
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    return static_cast<ImGuiKey>(ImGuiKey_A + static_cast<int>(virtual_key - 'A'));
  }
  if (virtual_key >= vk::kF1 && virtual_key <= vk::kF12) {
    return static_cast<ImGuiKey>(ImGuiKey_F1 + static_cast<int>(virtual_key - vk::kF1));
  }
  switch (virtual_key) {
    case vk::kBack: return ImGuiKey_Backspace;
    case vk::kTab: return ImGuiKey_Tab;
    case vk::kReturn: return ImGuiKey_Enter;
    case vk::kEscape: return ImGuiKey_Escape;
    case vk::kSpace: return ImGuiKey_Space;
    case vk::kPrior: return ImGuiKey_PageUp;
    case vk::kNext: return ImGuiKey_PageDown;
    case vk::kEnd: return ImGuiKey_End;
    case vk::kHome: return ImGuiKey_Home;
    case vk::kLeft: return ImGuiKey_LeftArrow;
    case vk::kUp: return ImGuiKey_UpArrow;
    case vk::kRight: return ImGuiKey_RightArrow;
    case vk::kDown: return ImGuiKey_DownArrow;
    case vk::kInsert: return ImGuiKey_Insert;
    case vk::kDelete: return ImGuiKey_Delete;
    default: return ImGuiKey_None;
  }
}

void FeedOne(const OverlayInputMessage& input, ImGuiIO& io) {
  switch (input.message) {
    case message::kMouseMove:
      io.AddMousePosEvent(LowHalf(input.lparam), HighHalf(input.lparam));
      break;
    case message::kLButtonDown: io.AddMouseButtonEvent(ImGuiMouseButton_Left, true); break;
    case message::kLButtonUp: io.AddMouseButtonEvent(ImGuiMouseButton_Left, false); break;
    case message::kRButtonDown: io.AddMouseButtonEvent(ImGuiMouseButton_Right, true); break;
    case message::kRButtonUp: io.AddMouseButtonEvent(ImGuiMouseButton_Right, false); break;
    case message::kMButtonDown: io.AddMouseButtonEvent(ImGuiMouseButton_Middle, true); break;
    case message::kMButtonUp: io.AddMouseButtonEvent(ImGuiMouseButton_Middle, false); break;
    case message::kMouseWheel:
      // Divides as float, so part of a notch survives: a delta of 60 scrolls by 0.5.
      io.AddMouseWheelEvent(0.0f, static_cast<float>(HighHalf(input.wparam)) / kWheelDelta);
      break;
    case message::kMouseHWheel:
      // The sign is turned because a positive delta means right in the window message but left in
      // ImGui: 120 becomes -1.
      io.AddMouseWheelEvent(static_cast<float>(HighHalf(input.wparam)) / -kWheelDelta, 0.0f);
      break;
    case message::kKeyDown:
    case message::kKeyUp:
    case message::kSysKeyDown:
    case message::kSysKeyUp: {
      // Modifiers go in before the key, so a shortcut such as Ctrl+C finds Ctrl already down. They
      // are sent even when the key itself has no mapping, which is how pressing Shift alone gets
      // through.
      io.AddKeyEvent(ImGuiMod_Ctrl, input.ctrl);
      io.AddKeyEvent(ImGuiMod_Shift, input.shift);
      io.AddKeyEvent(ImGuiMod_Alt, input.alt);
      const ImGuiKey key = KeyOfVirtualKey(input.wparam);
      if (key != ImGuiKey_None) {
        io.AddKeyEvent(key, input.message == message::kKeyDown ||
                                input.message == message::kSysKeyDown);
      }
      break;
    }
    case message::kChar:
      // Each message carries one UTF-16 unit. A character above U+FFFF comes as two messages,
      // which ImGui joins.
      if (input.wparam >= 1 && input.wparam <= 0xFFFF) {
        io.AddInputCharacterUTF16(static_cast<ImWchar16>(input.wparam));
      }
      break;
    case message::kSetFocus: io.AddFocusEvent(true); break;
    case message::kKillFocus: io.AddFocusEvent(false); break;
    default: break;
  }
}

}  // namespace

// Lists the same kinds as the switch in FeedOne; a new kind needs a case in both.
bool IsOverlayMessage(uint32_t kind) {
  switch (kind) {
    case message::kSetFocus:
    case message::kKillFocus:
    case message::kKeyDown:
    case message::kKeyUp:
    case message::kChar:
    case message::kSysKeyDown:
    case message::kSysKeyUp:
    case message::kMouseMove:
    case message::kLButtonDown:
    case message::kLButtonUp:
    case message::kRButtonDown:
    case message::kRButtonUp:
    case message::kMButtonDown:
    case message::kMButtonUp:
    case message::kMouseWheel:
    case message::kMouseHWheel: return true;
    default: return false;
  }
}

// Narrowing to 16 bits before widening keeps a negative x from spilling into y's half: (-5, 10)
// packs to 0x000AFFFB. Coordinates outside the int16_t range wrap.
uint64_t PackMousePosition(int32_t x, int32_t y) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

// A delta of -120 packs to 0xFF880000, and HighHalf reads it back as -120.
uint64_t PackWheelDelta(int32_t delta) {
  return static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16;
}

bool OverlayInputQueue::Push(const OverlayInputMessage& input) {
  const std::lock_guard lock(mutex_);
  // When full, the newest message is the one refused; those already waiting keep their place.
  if (messages_.size() >= kCapacity) return false;
  messages_.push_back(input);
  return true;
}

std::vector<OverlayInputMessage> OverlayInputQueue::TakeAll() {
  std::vector<OverlayInputMessage> taken;
  const std::lock_guard lock(mutex_);
  // Swapping hands over the whole list without copying messages, so a pushing thread is held up
  // only briefly.
  taken.swap(messages_);
  return taken;
}

// Order matters: a click lands at the position set by the mouse move before it.
void FeedOverlayInput(const std::vector<OverlayInputMessage>& messages, ImGuiIO& io) {
  for (const OverlayInputMessage& input : messages) FeedOne(input, io);
}

}  // namespace pavik::gpu::overlay
