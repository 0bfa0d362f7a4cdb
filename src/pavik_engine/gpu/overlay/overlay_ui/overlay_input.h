#pragma once
// The renderer overlay's window input: the sixteen kinds of window message it
// takes, in the game window's own encoding (Win32 message numbers, wparam and
// lparam as the window procedure sees them; the SDL event watch of the other
// platforms produces the same encoding), a bounded queue that the window side
// fills and the overlay tick empties, and the feed of taken messages into the
// overlay's ImGui context.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct ImGuiIO;

namespace pavik::gpu::overlay {

// Window message numbers of the kinds the overlay takes.
namespace message {
constexpr uint32_t kSetFocus = 0x0007;
constexpr uint32_t kKillFocus = 0x0008;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kMButtonDown = 0x0207;
constexpr uint32_t kMButtonUp = 0x0208;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kMouseHWheel = 0x020E;
}  // namespace message

// One wheel notch in the wheel messages' delta.
constexpr int32_t kWheelDelta = 120;

// Virtual-key codes of the keys the overlay maps (the digits and letters are
// their ASCII codes, '0'..'9' and 'A'..'Z').
namespace vk {
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPrior = 0x21;
constexpr uint32_t kNext = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t kF1 = 0x70;
constexpr uint32_t kF12 = 0x7B;
constexpr uint32_t kF13 = 0x7C;
}  // namespace vk

struct OverlayInputMessage {
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  // The modifier keys held when the message arrived.
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// True for the sixteen message kinds the overlay takes.
bool IsOverlayMessage(uint32_t message);

// lparam of a mouse message at client position (x, y): two signed 16-bit
// halves, x low.
uint64_t PackMousePosition(int32_t x, int32_t y);
// wparam of a wheel message: the signed delta in the high 16 bits.
uint64_t PackWheelDelta(int32_t delta);

// Messages waiting for the next overlay tick; at most kCapacity of them, the
// rest are not queued (the window still gets them). Any thread.
class OverlayInputQueue {
 public:
  static constexpr size_t kCapacity = 4096;

  // False when the queue is full and the message was not queued.
  bool Push(const OverlayInputMessage& input);
  // Everything queued so far, in order; the queue is left empty.
  std::vector<OverlayInputMessage> TakeAll();

 private:
  std::mutex mutex_;
  std::vector<OverlayInputMessage> messages_;
};

// Feeds the messages, in order, to `io`'s input events.
void FeedOverlayInput(const std::vector<OverlayInputMessage>& messages, ImGuiIO& io);

}  // namespace pavik::gpu::overlay
