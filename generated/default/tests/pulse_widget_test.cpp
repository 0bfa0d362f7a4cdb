// The pulse widget: construction, its build, the colour of each phase with
// the clamp and the byte wrap, the phase cycle and the picture that follows
// the widget.

#include <gtest/gtest.h>

#include "generated/default/tests/widget_layer_test.h"
#include "generated/default/widgets/pulse_widget.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// 128 x 75/32 = 300, which wraps to 44.
constexpr float kColourFactor = 2.34375f;
// A quarter is exact in binary, so four additions reach 1.0 without rounding error and the tests
// can compare progress with EXPECT_EQ.
constexpr float kPulseStepValue = 0.25f;
// The first colour at full strength: 32, 128, 80, 128 scaled.
constexpr uint32_t kFullA = 0x4B2CBB2C;

// Puts the widget's constants and vtable into image memory and swaps the recolouring routine for a
// recorder, so a step's colour can be read from colours_ as a plain word.
class PulseWidgetTest : public WidgetLayerTest {
 protected:
  PulseWidgetTest() {
    Poke<float>(Addr(sym::PulseWidth), 40.0f);
    Poke<float>(Addr(sym::PulseHeight), 10.0f);
    Poke<float>(Addr(sym::PulseStep), kPulseStepValue);
    Poke<float>(Addr(sym::PulseColourFactor), kColourFactor);
    PokeText(sym::PulseWidget_Name, "pulsewg");
    // The pulse's own table gets the first 24 slots of the fixture's widget table, so virtual
    // calls on a pulse reach the same targets as on a plain widget. The construction test can
    // still tell the two tables apart by address.
    for (uint32_t slot = 0; slot < 24; ++slot) {
      Poke<uint32_t>(Addr(sym::PulseWidget_vtable) + 4 * slot, Peek<uint32_t>(widget_table_ + 4 * slot));
    }
    RegisterRoutine(ThisImage(), sym::SetColourRecursive, [this](PPCContext& ctx, uint8_t*) {
      colours_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
  }
  uint32_t NewPulse() {
    // The constructor works in place on a block the caller supplies.
    const uint32_t pulse = HeapAlloc(sizeof(PulseWidget));
    Call(sym::PulseWidget_PulseWidget, pulse);
    return pulse;
  }
  // A pulse with a picture, at the given point of its cycle.
  uint32_t NewBuiltPulse(int32_t phase, float progress) {
    // Build is not called here. GivePicture supplies the picture, and phase and progress are
    // written after it so that they are what the next step sees.
    const uint32_t pulse = NewPulse();
    GivePicture(pulse);
    Poke<int32_t>(pulse + offsetof(PulseWidget, phase), phase);
    Poke<float>(pulse + offsetof(PulseWidget, progress), progress);
    return pulse;
  }
  int32_t Phase(uint32_t pulse) { return Peek<int32_t>(pulse + offsetof(PulseWidget, phase)); }
  float Progress(uint32_t pulse) { return Peek<float>(pulse + offsetof(PulseWidget, progress)); }

  std::vector<std::pair<uint32_t, uint32_t>> colours_;  // entry list, colour word
};

TEST_F(PulseWidgetTest, ConstructionGivesAHiddenWidgetOfThePulseSize) {
  const uint32_t pulse = NewPulse();
  EXPECT_EQ(Peek<uint32_t>(pulse), Addr(sym::PulseWidget_vtable));
  EXPECT_EQ(Peek<uint8_t>(pulse + offsetof(Widget, shown)), 0);
  EXPECT_EQ(Peek<uint32_t>(pulse + offsetof(Widget, first)), 0u);
  // The seven letters of "pulsewg" give the 7.
  EXPECT_EQ(Peek<int32_t>(pulse + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(pulse + offsetof(Widget, name)), "pulsewg");
  EXPECT_EQ(PeekVec(pulse + offsetof(Widget, size)), (Floats{40.0f, 10.0f}));
  EXPECT_EQ(State(pulse), Addr(sym::Widget_LoadDefinitionStub));
}

TEST_F(PulseWidgetTest, TheBuildStartsTheCycleAndAStepWithoutAModelSetsNoColour) {
  const uint32_t pulse = NewPulse();
  // Values away from the start are planted first; otherwise a build that left both fields alone
  // would pass.
  Poke<int32_t>(pulse + offsetof(PulseWidget, phase), 3);
  Poke<float>(pulse + offsetof(PulseWidget, progress), 0.5f);
  Call(sym::PulseWidget_Build, pulse);  // no definition: a picture without a model
  EXPECT_EQ(Phase(pulse), 0);
  EXPECT_EQ(Progress(pulse), kNeutral);
  EXPECT_EQ(State(pulse), Addr(sym::Widget_AppearStub));
  // Without a model only the recolouring is skipped. Progress still advances by one step, so the
  // cycle does not stall.
  Call(sym::PulseWidget_Step, pulse);
  EXPECT_TRUE(colours_.empty());
  EXPECT_EQ(Progress(pulse), kPulseStepValue);
}

TEST_F(PulseWidgetTest, EachPhaseFadesItsColourAndTheBytesWrap) {
  struct Case {
    std::string name;
    int32_t phase;
    float progress;
    uint32_t colour;
    int32_t next_phase;
    float next_progress;
  };
  // The colour uses the progress from before the step, clamped to 1, and fractions are cut off. At
  // half strength 128 gives 300 x 0.5 = 150 = 0x96. Overshot at 1.1 it is clamped and gives 300,
  // which wraps to 44 = 0x2C; unclamped it would be 330 and wrap to 74. Phase 7 takes the first
  // colour and goes on to phase 0.
  for (const Case& test : {
           Case{"first colour in, start", 0, 0.0f, 0, 0, 0.25f},
           Case{"first colour in, full", 0, 1.0f, kFullA, 1, kNeutral},
           Case{"first colour out, start", 1, 0.0f, kFullA, 1, 0.25f},
           Case{"first colour out, end", 1, 1.0f, 0, 2, kNeutral},
           Case{"second colour in, half", 2, 0.5f, 0x96003896, 2, 0.75f},
           Case{"second colour in, overshot", 2, 1.1f, 0x2C00702C, 3, kNeutral},
           Case{"second colour out, end", 3, 1.0f, 0, 0, kNeutral},
           Case{"a phase outside the table", 7, 1.0f, kFullA, 0, kNeutral},
       }) {
    SCOPED_TRACE(test.name);
    colours_.clear();
    const uint32_t pulse = NewBuiltPulse(test.phase, test.progress);
    Call(sym::PulseWidget_Step, pulse);
    ASSERT_EQ(colours_.size(), 1u);
    EXPECT_EQ(colours_[0].first, Model(pulse) + kModelEntryList);
    EXPECT_EQ(colours_[0].second, test.colour);
    EXPECT_EQ(Phase(pulse), test.next_phase);
    EXPECT_EQ(Progress(pulse), test.next_progress);
  }
}

TEST_F(PulseWidgetTest, ThePhasesCycleInOrder) {
  const uint32_t pulse = NewBuiltPulse(0, kNeutral);
  std::vector<int32_t> phases;
  // Each phase takes five steps, at 0, 0.25, 0.5, 0.75 and 1.0, and the phase changes in the
  // fifth. Twenty steps close the cycle and the last one shows phase 0 going on.
  for (int step = 0; step < 21; ++step) {
    Call(sym::PulseWidget_Step, pulse);
    phases.push_back(Phase(pulse));
  }
  EXPECT_EQ(phases, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0}));
}

TEST_F(PulseWidgetTest, ThePictureFollowsTheWidgetAtTheNextStep) {
  const uint32_t pulse = NewBuiltPulse(0, kNeutral);
  Call(sym::Widget_SetPosition, pulse, ByValue<Vec2>{MakeVec2(12.0f, 34.0f)});
  SetPair(pulse + offsetof(Widget, offset), 2.0f, 3.0f);
  // Setting the position changes the widget alone; the node keeps its old place until a step
  // copies it.
  EXPECT_EQ(PeekVec(Node(pulse) + offsetof(DisplayNode, position)), (Floats{0.0f, 0.0f}));
  Call(sym::PulseWidget_Step, pulse);
  EXPECT_EQ(PeekVec(Node(pulse) + offsetof(DisplayNode, position)), (Floats{12.0f, 34.0f}));
  EXPECT_EQ(PeekVec(Node(pulse) + offsetof(DisplayNode, second_position)), (Floats{12.0f, 34.0f}));
  // The offset arrives in its own field and is not added to the position, which stays at 12, 34.
  EXPECT_EQ(PeekVec(Node(pulse) + offsetof(DisplayNode, offset)), (Floats{2.0f, 3.0f}));
}

}  // namespace
}  // namespace orvane::main_image
