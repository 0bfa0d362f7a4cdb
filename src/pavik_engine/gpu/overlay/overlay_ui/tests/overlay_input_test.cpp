// The overlay's window messages: which kinds it takes, the bounded queue,
// and what each message feeds into the overlay's ImGui context.

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace pavik::gpu::overlay {
namespace {

// Both directions are checked, since a filter that let everything through would pass the first
// loop alone.
TEST(OverlayInputTest, TakesTheSixteenKindsOnly) {
  const uint32_t taken[] = {
      message::kMouseMove,   message::kLButtonDown,  message::kLButtonUp,  message::kRButtonDown,
      message::kRButtonUp,   message::kMButtonDown,  message::kMButtonUp,  message::kMouseWheel,
      message::kMouseHWheel, message::kKeyDown,      message::kKeyUp,      message::kChar,
      message::kSysKeyDown,  message::kSysKeyUp,     message::kSetFocus,   message::kKillFocus,
  };
  // A failure prints the kind in decimal, so 0x0203 shows as 515.
  for (uint32_t kind : taken) EXPECT_TRUE(IsOverlayMessage(kind)) << kind;
  // Double clicks, the extra buttons, dead characters, paint, close.
  const uint32_t passed_over[] = {0x0203, 0x0206, 0x0209, 0x020B, 0x020C, 0x0103, 0x000F, 0x0010};
  for (uint32_t kind : passed_over) EXPECT_FALSE(IsOverlayMessage(kind)) << kind;
}

TEST(OverlayInputTest, QueueHoldsAtMost4096Messages) {
  OverlayInputQueue queue;
  // Each message carries its own number in wparam, so the checks after the take can tell order and
  // loss apart.
  for (size_t i = 0; i < OverlayInputQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.Push({message::kChar, i, 0}));
  }
  // The extra message has a number outside 0 to 4095; had the queue accepted it or dropped an old
  // message for it, the front or back check below would show it.
  EXPECT_FALSE(queue.Push({message::kChar, 9999, 0}));

  const std::vector<OverlayInputMessage> taken = queue.TakeAll();
  // The literal 4096 pins the capacity itself, which a comparison with kCapacity would not.
  ASSERT_EQ(taken.size(), 4096u);
  EXPECT_EQ(taken.front().wparam, 0u);
  EXPECT_EQ(taken.back().wparam, 4095u);
  // Taking the messages empties the queue, and the push below shows that the room is free again
  // after a refusal.
  EXPECT_TRUE(queue.TakeAll().empty());
  EXPECT_TRUE(queue.Push({message::kChar, 1, 0}));
}

// The input events one message leaves in a fresh ImGui context's queue.
class FeedTest : public testing::Test {
 protected:
  // CreateContext leaves the new context current only if none was current before. GetIO in the
  // tests therefore means this context as long as each test destroys its own.
  FeedTest() : context_(ImGui::CreateContext()) {}
  ~FeedTest() override { ImGui::DestroyContext(context_); }

  // The result is the live queue and not a copy. No ImGui frame runs here to drain it, so events
  // pile up over several calls, and a later call or a clear changes what an earlier reference
  // shows.
  const ImVector<ImGuiInputEvent>& Feed(const OverlayInputMessage& input) {
    FeedOverlayInput({input}, ImGui::GetIO());
    return context_->InputEventsQueue;
  }

  ImGuiContext* context_;
};

TEST_F(FeedTest, MousePositionsAndWheels) {
  struct Case {
    const char* what;
    OverlayInputMessage input;
    ImGuiInputEventType type;
    float x, y;
  };
  // One wheel step is 120 units, so -240 gives -2 on the vertical axis. The horizontal wheel
  // changes sign: 120 gives -1. The position holds two signed 16-bit halves; read as unsigned, -5
  // would come out as 65531.
  const Case cases[] = {
      {"move, signed halves", {message::kMouseMove, 0, PackMousePosition(-5, 300)}, ImGuiInputEventType_MousePos,
       -5, 300},
      {"wheel -240", {message::kMouseWheel, PackWheelDelta(-240)}, ImGuiInputEventType_MouseWheel, 0, -2},
      {"horizontal wheel 120", {message::kMouseHWheel, PackWheelDelta(120)}, ImGuiInputEventType_MouseWheel, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context_->InputEventsQueue.clear();
    const auto& events = Feed(c.input);
    ASSERT_EQ(events.Size, 1);
    ASSERT_EQ(events[0].Type, c.type);
    // The event's payload is a union, so the type decides which member may be read.
    if (c.type == ImGuiInputEventType_MousePos) {
      EXPECT_EQ(events[0].MousePos.PosX, c.x);
      EXPECT_EQ(events[0].MousePos.PosY, c.y);
    } else {
      EXPECT_EQ(events[0].MouseWheel.WheelX, c.x);
      EXPECT_EQ(events[0].MouseWheel.WheelY, c.y);
    }
  }
}

TEST_F(FeedTest, MouseButtons) {
  // The order carries the expected values: entry i belongs to button i / 2 (0 left, 1 right, 2
  // middle), and even entries are presses. Entry 3 is thus the release of button 1. Each press
  // comes before its release because ImGui drops a button event that changes nothing.
  const uint32_t kinds[] = {message::kLButtonDown, message::kLButtonUp, message::kRButtonDown,
                            message::kRButtonUp,   message::kMButtonDown, message::kMButtonUp};
  std::vector<OverlayInputMessage> messages;
  for (uint32_t kind : kinds) messages.push_back({kind});
  FeedOverlayInput(messages, ImGui::GetIO());
  const auto& events = context_->InputEventsQueue;
  ASSERT_EQ(events.Size, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(events[i].MouseButton.Button, i / 2) << i;
    EXPECT_EQ(events[i].MouseButton.Down, i % 2 == 0) << i;
  }
}

// The key events among the queued input events, modifiers included.
std::vector<std::pair<ImGuiKey, bool>> KeyEvents(const ImVector<ImGuiInputEvent>& events) {
  std::vector<std::pair<ImGuiKey, bool>> keys;
  for (const ImGuiInputEvent& event : events) {
    // ImGui queues modifiers as key events too, under the ImGuiMod_ values, so they pass this
    // filter along with the ordinary keys.
    if (event.Type == ImGuiInputEventType_Key) keys.emplace_back(event.Key.Key, event.Key.Down);
  }
  return keys;
}

TEST_F(FeedTest, KeyMessagesSendTheModifiersFirst) {
  // (ImGui keeps only modifier events that change a modifier's state.)
  const auto keys = KeyEvents(Feed({message::kKeyDown, 'A', 0, true, false, true}));
  // The middle flag of the message, shift, is false and shift is already up, so no event for it
  // stays in the queue.
  const std::vector<std::pair<ImGuiKey, bool>> expected = {
      {ImGuiMod_Ctrl, true}, {ImGuiMod_Alt, true}, {ImGuiKey_A, true}};
  EXPECT_EQ(keys, expected);
}

TEST_F(FeedTest, VirtualKeysMapToImGuiKeys) {
  struct Case {
    uint32_t kind;
    uint64_t virtual_key;
    ImGuiKey key;  // None: no key event besides the modifiers
    bool down;
  };
  const Case cases[] = {
      {message::kKeyDown, vk::kBack, ImGuiKey_Backspace, true},
      {message::kKeyDown, vk::kTab, ImGuiKey_Tab, true},
      {message::kKeyDown, vk::kReturn, ImGuiKey_Enter, true},
      {message::kSysKeyDown, vk::kF1, ImGuiKey_F1, true},
      {message::kSysKeyDown, vk::kF12, ImGuiKey_F12, true},
      {message::kKeyDown, '7', ImGuiKey_7, true},
      {message::kKeyDown, 'Z', ImGuiKey_Z, true},
      {message::kKeyDown, vk::kPrior, ImGuiKey_PageUp, true},
      {message::kKeyDown, vk::kDelete, ImGuiKey_Delete, true},
      {message::kKeyDown, vk::kLeft, ImGuiKey_LeftArrow, true},
      {message::kKeyDown, vk::kF13, ImGuiKey_None, true},
      {message::kKeyDown, 0x10, ImGuiKey_None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.virtual_key);
    // No frame runs, so ImGui's stored key state stays up. Once the queue is cleared, the three
    // modifiers count as changes again, and each case starts with the same three events.
    context_->InputEventsQueue.clear();
    OverlayInputMessage input{c.kind, c.virtual_key, 0, true, true, true};
    auto keys = KeyEvents(Feed(input));
    // This has to stop the test, as the reads and the erase below need three elements.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0].first, ImGuiMod_Ctrl);
    EXPECT_EQ(keys[1].first, ImGuiMod_Shift);
    EXPECT_EQ(keys[2].first, ImGuiMod_Alt);
    keys.erase(keys.begin(), keys.begin() + 3);
    // A key without an ImGui counterpart, such as F13, still sends its modifiers but adds nothing
    // after them.
    if (c.key == ImGuiKey_None) {
      EXPECT_TRUE(keys.empty());
    } else {
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0].first, c.key);
      EXPECT_EQ(keys[0].second, c.down);
    }
  }
}

// The press comes as a plain key message and the release as a system one; both must reach the same
// ImGui key. The second call's result still holds the first call's event, hence the two entries.
TEST_F(FeedTest, KeyUpReleasesTheKey) {
  Feed({message::kKeyDown, vk::kEscape, 0});
  const auto keys = KeyEvents(Feed({message::kSysKeyUp, vk::kEscape, 0}));
  const std::vector<std::pair<ImGuiKey, bool>> expected = {{ImGuiKey_Escape, true}, {ImGuiKey_Escape, false}};
  EXPECT_EQ(keys, expected);
}

TEST_F(FeedTest, CharactersAndFocus) {
  // Neither zero nor a value beyond 16 bits leaves an event. Cut down to 16 bits, 0x10000 would be
  // zero as well.
  EXPECT_EQ(Feed({message::kChar, 0, 0}).Size, 0);
  EXPECT_EQ(Feed({message::kChar, 0x10000, 0}).Size, 0);
  const auto& text = Feed({message::kChar, 0xE9, 0});
  ASSERT_EQ(text.Size, 1);
  EXPECT_EQ(text[0].Type, ImGuiInputEventType_Text);
  EXPECT_EQ(text[0].Text.Char, 0xE9u);

  // This also empties what `text` refers to, so its checks have to come first.
  context_->InputEventsQueue.clear();
  // Focus loss goes first because a fresh context counts as focused: ImGui would drop a leading
  // focus gain as no change, and only one event would remain.
  Feed({message::kKillFocus});
  const auto& focus = Feed({message::kSetFocus});
  ASSERT_EQ(focus.Size, 2);
  EXPECT_FALSE(focus[0].AppFocused.Focused);
  EXPECT_TRUE(focus[1].AppFocused.Focused);
}

}  // namespace
}  // namespace pavik::gpu::overlay
