// The widget's own slide-out: thirteen offsets from the shown towards the
// hidden one, the content list's texts hidden on the first step only, and
// the state of slot 17 after the last.

#include <gtest/gtest.h>

#include "generated/default/tests/widget_classes_test.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

class SlideOutStepTest : public WidgetClassesTest {
 protected:
  uint32_t NewSlidingWidget(uint32_t content_list) {
    const uint32_t widget = NewWidget();
    GivePicture(widget);
    SetPair(widget + offsetof(Widget, shown_offset), 10.0f, 20.0f);
    SetPair(widget + offsetof(Widget, hidden_offset), -30.0f, 4.0f);
    Poke<uint32_t>(widget + offsetof(Widget, content_list), content_list);
    SetState(widget, sym::Widget_SlideOutStep);
    return widget;
  }
  static Floats OffsetAt(int32_t frame) {
    const float t = float(frame) * kStep;
    return {10.0f - t * (10.0f - -30.0f), 20.0f - t * (20.0f - 4.0f)};
  }
};

TEST_F(SlideOutStepTest, ThirteenOffsetsThenTheStateOfSlot17) {
  struct Case {
    std::string name;
    int32_t start;
    int steps;
  };
  for (const Case& test : {Case{"from the start", 0, 13}, Case{"from frame 5", 5, 8}}) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewSlidingWidget(0);
    Poke<int32_t>(widget + offsetof(Widget, animator_frames), test.start);
    for (int step = 0; step < test.steps; ++step) {
      ASSERT_EQ(State(widget), Addr(sym::Widget_SlideOutStep)) << step;
      Call(sym::Widget_SlideOutStep, widget);
      EXPECT_EQ(Offset(widget), OffsetAt(test.start + step)) << step;
      EXPECT_EQ(NodeOffset(widget), OffsetAt(test.start + step)) << step;
    }
    EXPECT_EQ(State(widget), Addr(sym::CompositeWidget_ChildState));
    EXPECT_EQ(Frame(widget), 0);
    // The model is left as it was: what follows decides.
    EXPECT_EQ(ModelHidden(widget), 1);
  }
}

TEST_F(SlideOutStepTest, TheContentListsTextsSlideOutOnTheFirstStepOnly) {
  const uint32_t list = NewListWidget();
  Poke<uint8_t>(list + offsetof(Widget, shown), 1);
  const uint32_t widget = NewSlidingWidget(list);
  Call(sym::Widget_SlideOutStep, widget);
  const uint32_t hide = HideTask(list);
  EXPECT_NE(hide, 0u);
  EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 0);
  // Shown again by its owner, the list is left alone by the later steps.
  Poke<uint8_t>(list + offsetof(Widget, shown), 1);
  for (int step = 1; step < 13; ++step) Call(sym::Widget_SlideOutStep, widget);
  EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 1);
  EXPECT_EQ(HideTask(list), hide);
}

}  // namespace
}  // namespace orvane::main_image
