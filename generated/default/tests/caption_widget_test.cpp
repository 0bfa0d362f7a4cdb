// The caption widget: construction, its build, the layout from the
// measured caption, and captions that show and hide it.

#include <gtest/gtest.h>

#include <optional>

#include "generated/default/tests/widget_classes_test.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// The two offsets differ, so a layout that swapped x and y would not pass.
constexpr float kBaseX = 5.0f;
constexpr float kBaseY = 7.0f;

class CaptionWidgetTest : public WidgetClassesTest {
 protected:
  CaptionWidgetTest() {
    SetTextTable(4, kCommonTextTableId, kCommonDefinition);
    // The caption's table starts as a copy of the 24 slots of the plain widget table. The class's
    // own entries must be written after this loop, or the copy would overwrite them.
    for (uint32_t slot = 0; slot < 24; ++slot) {
      Poke<uint32_t>(Addr(sym::CaptionWidget_vtable) + 4 * slot, Peek<uint32_t>(widget_table_ + 4 * slot));
    }
    Poke<uint32_t>(Addr(sym::CaptionWidget_vtable), Addr(sym::CaptionWidget_DeletingDestructor));
    Poke<uint32_t>(Addr(sym::CaptionWidget_vtable) + 4 * kWidgetSlotBuild, Addr(sym::CaptionWidget_Build));
    Poke<uint32_t>(Addr(sym::CaptionWidget_vtable) + 4 * kWidgetSlotSetSize, Addr(sym::Widget_SetSize));
    PokeText(sym::CaptionWidget_Name, "Captn");
  }

  // The constructor takes over the string argument and empties it, so each call needs a new
  // string. The widget is linked into the parent list but not built, and has no label yet.
  uint32_t NewCaption(const std::string& text) {
    const uint32_t widget = HeapAlloc(sizeof(CaptionWidget));
    Call(sym::CaptionWidget_CaptionWidget, widget, NewString(text));
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(widget));
    return widget;
  }
  // Built with a base offset, resting hidden in Idle as its first updates
  // leave it.
  uint32_t NewBuiltCaption(const std::string& text) {
    const uint32_t widget = NewCaption(text);
    // The offset has to be set before the build, which places the node by it; the constructor
    // leaves only the neutral pair there.
    SetPair(widget + offsetof(CaptionWidget, base_offset), kBaseX, kBaseY);
    Call(sym::CaptionWidget_Build, widget);
    SetState(widget, sym::Widget_IdleStub);
    return widget;
  }
  // Gives 0 before the build, and also after a build that could not allocate the label or its
  // font.
  uint32_t Label(uint32_t widget) { return Peek<uint32_t>(widget + offsetof(CaptionWidget, label)); }
  void SetCaption(uint32_t widget, const std::string& text) {
    Call(sym::CaptionWidget_SetText, widget, NewString(text));
  }
  // The pair argument is the byte offset of two adjacent floats within the widget's node.
  Floats NodePair(uint32_t widget, size_t pair) { return PeekVec(Node(widget) + uint32_t(pair)); }

  struct Layout {
    Floats size;
    Floats pen;
    Floats node;
  };
  // Expected placement for a caption, worked out from the measured text. The size loses one
  // default size in height, and the pen takes the same fraction of width and height. The node's y
  // uses the constant line height, not the measured height, so extra lines do not move the node.
  Layout LayoutFor(const std::string& text) {
    const auto [w, h] = Measure(text);
    const float width = w;
    return {{w, h - kDefaultSize},
            {w * kTextCentre, h * kTextCentre},
            {width * kTextCentre + kBaseX, kLineHeight * kLineFactor + kBaseY}};
  }
};

TEST_F(CaptionWidgetTest, ANewCaptionWidgetIsHiddenWithACopyOfItsText) {
  // The text is too long for the string's inline storage, so it has a heap block whose release can
  // be checked at the end.
  const uint32_t argument = NewString("a caption of the heap's length");
  // Read before the constructor call, which empties the argument and frees this buffer.
  const uint32_t argument_text = Peek<uint32_t>(argument + offsetof(GuestString, buffer));
  const uint32_t widget = HeapAlloc(sizeof(CaptionWidget));
  Call(sym::CaptionWidget_CaptionWidget, widget, argument);
  EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::CaptionWidget_vtable));
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 0);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, first)), 0u);
  EXPECT_EQ(State(widget), Addr(sym::Widget_LoadDefinitionStub));
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(widget + offsetof(Widget, name)), "Captn");
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(CaptionWidget, text_definition)), kCommonDefinition);
  EXPECT_EQ(Label(widget), 0u);
  EXPECT_EQ(ReadString(widget + offsetof(CaptionWidget, caption)), "a caption of the heap's length");
  EXPECT_EQ(PeekVec(widget + offsetof(CaptionWidget, base_offset)), (Floats{kNeutral, kNeutral}));
  EXPECT_EQ(Peek<uint32_t>(argument + offsetof(GuestString, size)), 0u);
  EXPECT_FALSE(IsLiveBlock(argument_text));
}

TEST_F(CaptionWidgetTest, TheBuildLaysOutTheCaptionAndPlacesTheNodeByTheBaseOffset) {
  // One line, two lines of different width, and an empty caption, which still gets a label and a
  // layout.
  for (const std::string& text : {std::string("ab"), std::string("ab\naaa"), std::string("")}) {
    SCOPED_TRACE(text);
    // The record of fonts grows across rows, so it is emptied to let the count below cover this
    // build alone.
    fonts_made_.clear();
    const uint32_t widget = NewBuiltCaption(text);
    ASSERT_EQ(fonts_made_.size(), 1u);
    EXPECT_EQ(fonts_made_[0], (std::pair{kCommonDefinition, kRestOffset}));
    const uint32_t label = Label(widget);
    ASSERT_NE(label, 0u);
    // The widget and its label refer to one font, which fits the single font counted above.
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(CaptionWidget, font)),
              Peek<uint32_t>(label + offsetof(TextLabel, font)));
    EXPECT_EQ(ListChildren(Node(widget)), std::vector<uint32_t>{label});
    const Layout layout = LayoutFor(text);
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), layout.size);
    EXPECT_EQ(PeekVec(label + offsetof(TextLabel, position)), layout.pen);
    // Widening character by character is enough here because the texts are plain ASCII.
    EXPECT_EQ(ReadWideString(label + offsetof(TextLabel, text)), std::u16string(text.begin(), text.end()));
    EXPECT_EQ(Peek<uint8_t>(label + offsetof(Task, hidden)), 0);
    for (const size_t pair : {offsetof(DisplayNode, position), offsetof(DisplayNode, second_position)}) {
      // After the build the node depends on the base offset and the default size alone, so the
      // result is the same for all three texts. The placement by text width comes only when a
      // caption is set.
      EXPECT_EQ(NodePair(widget, pair), (Floats{kBaseX, kBaseY + kDefaultSize}));
    }
  }
}

TEST_F(CaptionWidgetTest, ACaptionShowsTheWidgetLaidOutForItsText) {
  for (const std::string& text : {std::string("aa"), std::string("aa\nb\nab")}) {
    SCOPED_TRACE(text);
    // Built with an empty caption, so the size, pen and node checked below can only come from the
    // caption set next.
    const uint32_t widget = NewBuiltCaption("");
    SetCaption(widget, text);
    EXPECT_EQ(ReadString(widget + offsetof(CaptionWidget, caption)), text);
    const Layout layout = LayoutFor(text);
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), layout.size);
    EXPECT_EQ(PeekVec(Label(widget) + offsetof(TextLabel, position)), layout.pen);
    for (const size_t pair : {offsetof(DisplayNode, position), offsetof(DisplayNode, second_position)}) {
      EXPECT_EQ(NodePair(widget, pair), layout.node);
    }
    EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 1);
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
  }
}

TEST_F(CaptionWidgetTest, AnEmptyCaptionSlidesTheWidgetOutOnceAndKeepsTheLastText) {
  const uint32_t widget = NewBuiltCaption("");
  SetCaption(widget, "ab");
  // Setting a caption moved the widget to its appear state; it is put back to rest so that the
  // empty caption meets a shown, idle widget.
  SetState(widget, sym::Widget_IdleStub);
  const Floats size = PeekVec(widget + offsetof(Widget, size));
  SetCaption(widget, "");
  const uint32_t hide = HideTask(widget);
  ASSERT_NE(hide, 0u);
  // A second empty caption must keep the hide task already under way, not start another beside it.
  SetCaption(widget, "");
  EXPECT_EQ(HideTask(widget), hide);
  size_t hide_tasks = 0;
  // Each comparison adds 0 or 1, so the sum tells how often the hide task is linked in the
  // widget's parallel list.
  for (const uint32_t child : ListChildren(widget + offsetof(TaskGroup, parallel))) hide_tasks += child == hide;
  EXPECT_EQ(hide_tasks, 1u);
  EXPECT_EQ(ReadString(widget + offsetof(CaptionWidget, caption)), "ab");
  EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), size);
  EXPECT_EQ(ReadWideString(Label(widget) + offsetof(TextLabel, text)), u"ab");

  // A new caption during the slide out cancels it: the hide task is marked finished, the widget
  // lets go of it, and the widget appears again.
  SetCaption(widget, "aa");
  EXPECT_EQ(Peek<int32_t>(hide + offsetof(Task, state)), kTaskFinished);
  EXPECT_EQ(HideTask(widget), 0u);
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 1);
  EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
}

// Allocations of the build: the visual list, the position node, the label
// and its font.
TEST_F(CaptionWidgetTest, WithoutRoomForItsLabelOrFontTheWidgetStillTakesCaptions) {
  // Failing the third allocation denies the label itself. Failing the fourth lets the label's
  // block be made but not its font. Both must end alike, with neither a label nor a font kept.
  for (const uint32_t failing : {3u, 4u}) {
    SCOPED_TRACE(failing);
    const uint32_t widget = NewCaption("ab");
    SetPair(widget + offsetof(CaptionWidget, base_offset), kBaseX, kBaseY);
    {
      // The inner scope ends the failures with the build, so the caption set afterwards has a
      // working allocator.
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::CaptionWidget_Build, widget);
    }
    EXPECT_EQ(Label(widget), 0u);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(CaptionWidget, font)), 0u);
    EXPECT_TRUE(ListChildren(Node(widget)).empty());
    // The node is placed even though it has no label to carry.
    EXPECT_EQ(NodePair(widget, offsetof(DisplayNode, position)), (Floats{kBaseX, kBaseY + kDefaultSize}));
    SetState(widget, sym::Widget_IdleStub);
    // There is no label to lay out now, yet the text must still be stored and the widget must
    // still appear.
    SetCaption(widget, "aa");
    EXPECT_EQ(ReadString(widget + offsetof(CaptionWidget, caption)), "aa");
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
  }
}

}  // namespace
}  // namespace orvane::main_image
