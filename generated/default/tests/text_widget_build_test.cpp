// The text widget's build: the delay, the size and the main label from the
// measured text, the prompt labels of each input kind, and a build without
// room for its labels or fonts.

#include <gtest/gtest.h>

#include <optional>

#include "generated/default/tests/widget_classes_test.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr float kIndent = -0.25f;
constexpr float kMinimumWidth = 100.0f;

using Floats = std::pair<float, float>;

// Adds to the widget fixture what a build needs: prompt keys in the image, their texts, a font
// table entry and readers for the resulting labels.
class TextWidgetBuildTest : public WidgetClassesTest {
 protected:
  TextWidgetBuildTest() {
    UseTextWidgetBuild();
    // The build passes its size through this slot, so it must lead to Widget_SetSize for the size
    // field to change and the tests to read it back.
    Poke<uint32_t>(text_table_ + 4 * kWidgetSlotSetSize, Addr(sym::Widget_SetSize));
    Poke<float>(Addr(sym::WidgetIndentFactor), kIndent);
    Poke<float>(Addr(sym::TextWidget_MinimumWidth), kMinimumWidth);
    for (const auto& [symbol, text] : std::initializer_list<std::pair<DataSymbol, const char*>>{
             {sym::TextWidget_AcceptPromptKey, "ok"},      {sym::TextWidget_AcceptPromptSection, "prompts"},
             {sym::TextWidget_BackPromptKey, "back"},      {sym::TextWidget_BackPromptSection, "prompts"},
             {sym::TextWidget_FirstPromptKey, "yes"},      {sym::TextWidget_FirstPromptSection, "prompts"},
             {sym::TextWidget_SecondPromptKey, "no"},      {sym::TextWidget_SecondPromptSection, "prompts"}}) {
      PokeText(symbol, text);
    }
    // Lookups go by section and key, so these pairs must match the strings poked above.
    texts_[{"prompts", "ok"}] = "A ok";
    texts_[{"prompts", "back"}] = "B bk";
    texts_[{"prompts", "yes"}] = "A aa";
    texts_[{"prompts", "no"}] = "B b";
    SetTextTable(1, kCommonTextTableId, kCommonDefinition);
  }

  std::vector<uint32_t> NodeChildren(uint32_t widget) { return ListChildren(Node(widget)); }
  Floats LabelPosition(uint32_t label) { return PeekVec(label + offsetof(TextLabel, position)); }
  std::u16string LabelText(uint32_t label) { return ReadWideString(label + offsetof(TextLabel, text)); }
};

TEST_F(TextWidgetBuildTest, ADelayPostponesTheBuildByThatManyUpdates) {
  struct Case {
    int32_t delay;
    std::vector<int32_t> counted;  // the delay after each waiting update
    int32_t after;
  };
  // A delay of 3 takes three waiting updates, leaving 2, 1 and 0, and the fourth call builds. Zero
  // and -2 build on the first call, and -2 stays as it is, since only a positive delay is counted
  // down.
  for (const Case& test : {Case{3, {2, 1, 0}, 0}, Case{0, {}, 0}, Case{-2, {}, -2}}) {
    SCOPED_TRACE(test.delay);
    const uint32_t widget = NewTextWidget("aa", 1, 0, test.delay);
    SetState(widget, sym::Widget_BuildStub);
    for (const int32_t left : test.counted) {
      Call(sym::TextWidget_Build, widget);
      EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, build_delay)), left);
      EXPECT_EQ(State(widget), Addr(sym::Widget_BuildStub));
      EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, main_label)), 0u);
    }
    Call(sym::TextWidget_Build, widget);
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
    EXPECT_NE(Peek<uint32_t>(widget + offsetof(TextWidget, main_label)), 0u);
    EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, build_delay)), test.after);
  }
}

TEST_F(TextWidgetBuildTest, TheTextSizesTheWidgetAndPlacesTheMainLabel) {
  struct Case {
    std::string name;
    uint32_t kind;
    std::string text;
    size_t prompts;
  };
  for (const Case& test : {Case{"no input", 1, "aa", 0}, Case{"kind 0", 0, "aaaaaaaaaaaaaa", 0},
                           Case{"accept", 2, "aa", 1}, Case{"back", 3, "aaaaaaaaaaaaaa", 1},
                           Case{"question", 4, "aa\naa", 2}, Case{"kind 5", 5, "aa", 0}}) {
    SCOPED_TRACE(test.name);
    // The log runs on from case to case, so it is emptied for the font count below to cover this
    // widget alone.
    fonts_made_.clear();
    const uint32_t widget = NewTextWidget(test.text, test.kind);
    Call(sym::TextWidget_Build, widget);

    const auto [w, h] = Measure(test.text);
    const bool buttons = test.kind >= 2 && test.kind <= 4;
    // The expected values are worked out step by step in float, since EXPECT_EQ on floats needs
    // the same rounding.
    float height = h + kLineFactor * kLineHeight;
    if (buttons) height = height + kLineHeight;
    float y = kTextCentre * height + kLineHeight;
    // With buttons the height grows by two lines, but y is taken after the first and before the
    // second. Adding both lines beforehand would move the label by kTextCentre * kLineHeight.
    if (buttons) {
      height = height + kLineHeight;
      y = y - kValueAnchor * kLineHeight;
    }
    // Text measuring 60 would give a widget 100 wide, and text measuring 140 one 140 wide. Only
    // the box is clamped: the label's x further down uses the measured w.
    const float width = w < kMinimumWidth ? kMinimumWidth : w;
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), (Floats{width, height}));
    EXPECT_EQ(Peek<float>(widget + offsetof(TextWidget, font_scale)), kDefaultSize);

    const uint32_t label = Peek<uint32_t>(widget + offsetof(TextWidget, main_label));
    ASSERT_NE(label, 0u);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, font)), Peek<uint32_t>(label + offsetof(TextLabel, font)));
    EXPECT_EQ(LabelPosition(label), (Floats{kTextCentre * w, y}));
    EXPECT_EQ(LabelText(label), std::u16string(test.text.begin(), test.text.end()));
    EXPECT_EQ(Peek<uint8_t>(label + offsetof(Task, hidden)), 0);
    const std::vector<uint32_t> drawn = NodeChildren(widget);
    ASSERT_EQ(drawn.size(), 1 + test.prompts);
    EXPECT_EQ(drawn[0], label);
    // Each label gets a font of its own, so the question case makes three: the main label's and
    // two for its prompts.
    EXPECT_EQ(fonts_made_.size(), 1 + test.prompts);
    for (const auto& [definition, scale] : fonts_made_) {
      EXPECT_EQ(definition, kCommonDefinition);
      EXPECT_EQ(scale, kDisplayScale * kDefaultSize);
    }
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, prompt_label)) != 0, test.prompts >= 1);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, second_prompt_label)) != 0, test.prompts >= 2);
  }
}

TEST_F(TextWidgetBuildTest, PromptLabelsSitOnTheLineTheStoredHeightGives) {
  struct Prompt {
    std::u16string text;
    float x;
  };
  struct Case {
    std::string name;
    uint32_t kind;
    std::vector<Prompt> prompts;
  };
  const float ok = Measure("A ok").first;
  const float bk = Measure("B bk").first;
  const float yes = Measure("A aa").first;
  const float no = Measure("B b").first;
  // A lone prompt's x is kTextCentre times its width. A question spreads two: the first at -0.25 *
  // (kMetricG + its width), the second at kMetricG plus kNeutral times its width.
  for (const Case& test : {
           Case{"accept", 2, {{u"A ok", kTextCentre * ok}}},
           Case{"back", 3, {{u"B bk", kTextCentre * bk}}},
           Case{"question", 4, {{u"A aa", kIndent * kMetricG + kIndent * yes}, {u"B b", no * kNeutral + kMetricG}}},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewTextWidget("aa", test.kind);
    Call(sym::TextWidget_Build, widget);
    const float stored_height = Peek<float>(widget + offsetof(Widget, size) + 4);
    // The product is formed in double and rounded to float once at the end; rounding it earlier
    // could change the last bit and fail the exact comparison below.
    const float line = float(double(stored_height) * double(kValueAnchor) - double(kLineHeight));
    const std::vector<uint32_t> drawn = NodeChildren(widget);
    ASSERT_EQ(drawn.size(), 1 + test.prompts.size());
    const uint32_t first = Peek<uint32_t>(widget + offsetof(TextWidget, prompt_label));
    const uint32_t second = Peek<uint32_t>(widget + offsetof(TextWidget, second_prompt_label));
    const std::vector<uint32_t> labels = test.prompts.size() == 2 ? std::vector{first, second} : std::vector{first};
    for (size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[1 + i], labels[i]);
      EXPECT_EQ(LabelText(labels[i]), test.prompts[i].text);
      EXPECT_EQ(LabelPosition(labels[i]), (Floats{test.prompts[i].x, line}));
      EXPECT_EQ(Peek<uint8_t>(labels[i] + offsetof(Task, hidden)), 0);
      EXPECT_NE(Peek<uint32_t>(labels[i] + offsetof(TextLabel, font)),
                Peek<uint32_t>(widget + offsetof(TextWidget, font)));
    }
  }
}

TEST_F(TextWidgetBuildTest, AMissingPromptTextStillGivesAnEmptyLabel) {
  // With no texts left the lookup of the accept prompt fails, yet the build still links a label
  // with empty text: two children, the main label and the prompt.
  texts_.clear();
  const uint32_t widget = NewTextWidget("aa", 2);
  Call(sym::TextWidget_Build, widget);
  const uint32_t prompt = Peek<uint32_t>(widget + offsetof(TextWidget, prompt_label));
  ASSERT_NE(prompt, 0u);
  EXPECT_EQ(LabelText(prompt), u"");
  EXPECT_EQ(NodeChildren(widget).size(), 2u);
}

// Allocations of a question's build: the visual list, the position node,
// the main label and its font, then each prompt's label and font.
TEST_F(TextWidgetBuildTest, ALabelOrFontWithoutRoomIsLeftOutWithWhatNeedsIt) {
  struct Case {
    std::string name;
    // Counted from 1 in the order listed above, so a new allocation inside the build shifts the
    // numbers of those after it.
    uint32_t failing;
    bool main;
    bool first;
    bool second;
  };
  // Losing a label and losing its font come out the same. A failure at the main label or its font
  // also costs both prompts, while a failed prompt leaves the other prompt in place.
  for (const Case& test : {Case{"main label", 3, false, false, false}, Case{"main font", 4, false, false, false},
                           Case{"first prompt's label", 5, true, false, true},
                           Case{"first prompt's font", 6, true, false, true},
                           Case{"second prompt's label", 7, true, true, false},
                           Case{"second prompt's font", 8, true, true, false}}) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewTextWidget("aa", 4);
    const Floats size_before = PeekVec(widget + offsetof(Widget, size));
    {
      // Created after the widget, so the count starts with the build, and gone at the end of the
      // block, before the checks run.
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::TextWidget_Build, widget);
    }
    // The state moves on even after a failure, so a lost allocation does not hold the widget in
    // its build state.
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
    const uint32_t main = Peek<uint32_t>(widget + offsetof(TextWidget, main_label));
    EXPECT_EQ(main != 0, test.main);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, prompt_label)) != 0, test.first);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, second_prompt_label)) != 0, test.second);
    EXPECT_EQ(NodeChildren(widget).size(), size_t(test.main) + test.first + test.second);
    // A build that loses the main label also leaves the font at 0 and the size as it was before
    // the call.
    if (!test.main) {
      EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, font)), 0u);
      EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), size_before);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
