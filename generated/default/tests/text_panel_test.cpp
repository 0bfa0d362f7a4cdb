/*
 * Builds a text panel in emulated guest memory, calls its guest routines by symbol and compares
 * the words they leave behind. The fixture first writes the font's table entry, the scale factors
 * and the panel's routine table, because construction and building read them. A panel then goes
 * through construction, switching, building and destruction, with its address kept in a member
 * that the helpers share. Allocation failures are forced in small scopes, so the checks after them
 * run with a working heap again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/tests/container_test.h"
#include "generated/default/widgets/text_label.h"
#include "generated/default/widgets/text_panel.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected twice: in the panel's font table word after construction, and as the root given to the
// sprite code during the build.
constexpr uint32_t kPanelFontRoot = 0x4E000;
constexpr float kPanelFontScale = 3.0f;
// The build should use the product of the two font values, 0.5 * 3.0 = 1.5. That differs from both
// factors, so leaving one out shows up.
constexpr float kPanelFontFactor = 0.5f;
constexpr float kPanelSizeFactor = 2.0f;
// Any value other than the waiting state would do here; it shows that switching on replaces the
// waiting state alone.
constexpr uint32_t kOtherState = 0xC0DE0077;

class TextPanelTest : public ContainerTest {
 protected:
  // Table slot 2 carries id 1, so the panel has to search by id: taking the id as a slot index
  // would miss this entry.
  TextPanelTest() {
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * 2 + offsetof(TextTableSlot, id), 1);
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * 2 + offsetof(TextTableSlot, file), kPanelFontRoot);
    Poke<float>(Addr(sym::TextPanel_FontScale), kPanelFontScale);
    Poke<float>(Addr(sym::TextPanel_FontSizeFactor), kPanelFontFactor);
    Poke<float>(Addr(sym::TextPanel_SizeFactor), kPanelSizeFactor);
    PokeText(sym::TextPanel_Name, "Notice");
    // The ninth entry records the pair that r4 points to, which is how the build test sees the
    // size the panel hands on. The order matters because virtual calls pick an entry by index.
    SeedTable(sym::TextPanel_vtable, {Addr(sym::TextPanel_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::TaskGroup_Draw), NewRoutine(), NewRoutine(), NewRoutine(),
                                      NewRoutine(), NewRoutine(), NewRoutine([this](PPCContext& ctx, uint8_t*) {
                                        size_ = PairOf(ctx.r4);
                                      })});
  }

  // The constructor consumes its string argument, so each panel needs a new one. Afterwards the
  // argument's capacity word is back at the inline value.
  uint32_t NewPanel(const std::string& text) {
    panel_ = HeapAlloc(sizeof(TextPanel));
    const uint32_t s = NewString(text);
    EXPECT_EQ(Call<uint32_t>(sym::TextPanel_TextPanel, panel_, s), panel_);
    EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity) << "the by-value text is released";
    return panel_;
  }
  uint32_t Blocker() { return Peek<uint32_t>(panel_ + offsetof(Widget, hide_animator)); }
  uint8_t Active() { return Peek<uint8_t>(panel_ + offsetof(Widget, shown)); }
  void SetActive(int32_t on) { Call(sym::TextPanel_SetActive, panel_, on); }

  uint32_t panel_ = 0;
  std::pair<float, float> size_;
};

// The text is too long for inline storage, so the panel must hold it in a block of its own after
// the argument has been released.
TEST_F(TextPanelTest, ConstructionKeepsTheTextAndStartsInactive) {
  NewPanel("a notice text longer than the buffer");
  EXPECT_EQ(Peek<uint32_t>(panel_), Addr(sym::TextPanel_vtable));
  EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(Widget, first)), 0u);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(panel_ + offsetof(Widget, name)), "Notice");
  EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(TextPanel, font_table)), kPanelFontRoot);
  EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(TextPanel, label)), 0u);
  EXPECT_EQ(ReadString(panel_ + offsetof(TextPanel, text)), "a notice text longer than the buffer");
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(TextPanel, origin_x)), 200);
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(TextPanel, origin_y)), 100);
}

TEST_F(TextPanelTest, SwitchingKeepsOneBlockerWhileInactive) {
  NewPanel("n");
  const uint32_t waiting = Addr(sym::Widget_WaitForActivationState);
  SetActive(0);
  EXPECT_EQ(Blocker(), 0u) << "never active: no blocker";

  // Switching on moves the panel to its running state from this waiting state, so the state has to
  // be in place before the call.
  Poke<uint32_t>(panel_ + offsetof(Widget, state_routine), waiting);
  SetActive(1);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(Widget, state_routine)), Addr(sym::Widget_RunningState));

  // The second call finds the panel already inactive and must not add another blocker.
  SetActive(0);
  SetActive(0);
  const uint32_t blocker = Blocker();
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Peek<uint32_t>(blocker + offsetof(WidgetGroup, owner)), panel_);
  EXPECT_THAT(ListChildren(panel_ + 44), ElementsAre(blocker)) << "one blocker, in the second child list";

  Poke<uint32_t>(panel_ + offsetof(Widget, state_routine), kOtherState);
  SetActive(1);
  EXPECT_EQ(Blocker(), 0u);
  EXPECT_EQ(Peek<int32_t>(blocker + offsetof(Task, state)), kTaskFinished) << "deleted at the end of the frame";
  EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(Widget, state_routine)), kOtherState);
  SetActive(1);
  EXPECT_EQ(Active(), 1);
}

TEST_F(TextPanelTest, ABlockerTheHeapHasNoRoomForIsLeftOut) {
  NewPanel("n");
  SetActive(1);
  {
    // Just the blocker's allocation is meant to fail. The panel still goes inactive, with neither
    // a pointer nor a list entry for the blocker.
    xrt::testkit::FailingAllocator fail(1);
    SetActive(0);
  }
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Blocker(), 0u);
  EXPECT_THAT(ListChildren(panel_ + 44), IsEmpty());
}

TEST_F(TextPanelTest, BuildShowsTheTextInItsColourAtTheOrigin) {
  struct Case {
    const char* name;
    std::string text;
    std::pair<float, float> size;
  };
  // The measured size is doubled by the size factor: 20 * 2 gives 40 each way for "AB". The same
  // pair is expected as the label's position.
  for (const Case& test : {Case{"a text", "AB", {20.0f * kPanelSizeFactor, 20.0f * kPanelSizeFactor}},
                           Case{"an empty text", "", {0.0f, 0.0f}}}) {
    SCOPED_TRACE(test.name);
    NewPanel(test.text);
    Call(sym::TextPanel_Build, panel_);
    EXPECT_EQ(sprite_root_, kPanelFontRoot);
    EXPECT_EQ(sprite_scale_, kPanelFontFactor * kPanelFontScale);
    const uint32_t font = Peek<uint32_t>(panel_ + offsetof(TextPanel, font));
    const uint32_t label = Peek<uint32_t>(panel_ + offsetof(TextPanel, label));
    EXPECT_EQ(Peek<uint32_t>(font + 8), 0xFF6040FFu);
    EXPECT_EQ(Peek<uint32_t>(label + offsetof(TextLabel, font)), font);
    EXPECT_EQ(size_, test.size);
    EXPECT_EQ(PeekVec(label + offsetof(TextLabel, position)), test.size);
    EXPECT_EQ(Narrow(ReadWideString(label + offsetof(TextLabel, text))), test.text);
    EXPECT_EQ(Peek<uint8_t>(label + offsetof(Task, hidden)), 0);
    const uint32_t layer = Peek<uint32_t>(panel_ + offsetof(Widget, display_node));
    EXPECT_THAT(ListChildren(layer), ElementsAre(label));
    // The layer carries the negated origin, so 200 and 100 become -200 and -100 in both of its
    // vectors.
    EXPECT_EQ(PeekVec(layer + 28), std::pair(-200.0f, -100.0f));
    EXPECT_EQ(PeekVec(layer + 36), std::pair(-200.0f, -100.0f));
  }
}

// The label first, then its font.
TEST_F(TextPanelTest, WithoutRoomForItsLabelThePanelShowsNoText) {
  for (const uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    NewPanel("AB");
    {
      // The argument picks the allocation that fails. When the font is the one refused, the label
      // made before it must go too, leaving both words zero.
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::TextPanel_Build, panel_);
    }
    EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(TextPanel, label)), 0u);
    EXPECT_EQ(Peek<uint32_t>(panel_ + offsetof(TextPanel, font)), 0u);
    const uint32_t layer = Peek<uint32_t>(panel_ + offsetof(Widget, display_node));
    EXPECT_THAT(ListChildren(layer), IsEmpty());
    EXPECT_EQ(PeekVec(layer + 28), std::pair(-200.0f, -100.0f));
  }
}

TEST_F(TextPanelTest, DestructionReleasesTheText) {
  // Both flag values run the destructor and free the text; with 1 the panel's own block is freed
  // as well.
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    NewPanel("a notice text longer than the buffer");
    const uint32_t text = Peek<uint32_t>(panel_ + offsetof(TextPanel, text) + 4);
    EXPECT_EQ(Call<uint32_t>(sym::TextPanel_DeletingDestructor, panel_, flags), panel_);
    EXPECT_FALSE(IsLiveBlock(text));
    EXPECT_THAT(events_, ElementsAre("widget destructor"));
    EXPECT_EQ(IsLiveBlock(panel_), flags == 0);
    // The match above expects exactly one event, so the first pass must not leave its entry for
    // the second.
    events_.clear();
  }
}

}  // namespace
}  // namespace orvane::main_image
