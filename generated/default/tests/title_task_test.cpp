// The title scene: its build, the fade-in's 61 steps, the blinking label,
// the start press with its sound slot and fast blink, the wrapped title
// screen state, and the sign-in and storage checks that close it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/scene/title_task.h"
#include "generated/default/tests/game_flow_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// 0.5 x 4 gives the 2 grey levels of each step. Powers of two keep the products exact, so the
// tests can compare without a tolerance.
constexpr float kTitleFadeStep = 0.5f;
constexpr float kTitleGreyScale = 4.0f;  // grey level 2n at step n
constexpr float kTitleExtentFactor = 0.5f;

class TitleTaskTest : public GameFlowTest {
 protected:
  // The factors go into guest memory before anything is built. Those of the two labels differ, so
  // a swap would show in the label positions.
  TitleTaskTest() {
    Poke<float>(Addr(sym::PanelFadeStep), kTitleFadeStep);
    Poke<float>(Addr(sym::TitleGreyScale), kTitleGreyScale);
    Poke<float>(Addr(sym::TitlePeriodicView), 0.25f);
    Poke<float>(Addr(sym::TitleExtentFactor), kTitleExtentFactor);
    Poke<float>(Addr(sym::TitleLabel1LineFactor), 2.0f);
    Poke<float>(Addr(sym::TitleLabel2LineFactor), 3.0f);
    Poke<float>(Addr(sym::ItemLayerDepth), 0.5f);
    table_ = NewLoadedTextTable();
    task_ = HeapAlloc(sizeof(TitleTask));
    Call(sym::TitleTask_TitleTask, task_);
  }
  uint32_t Word(size_t field) { return Peek<uint32_t>(task_ + field); }
  uint32_t Label(uint32_t i) { return Word(offsetof(TitleTask, labels) + 4 * i); }
  uint8_t Hidden(uint32_t task) { return Peek<uint8_t>(task + offsetof(Task, hidden)); }
  // The buttons stay down until the next call, so a test has to let go of them with Press(0).
  void Press(uint32_t buttons) {
    Poke<uint32_t>(input_ + offsetof(InputMapping, pads) + sizeof(PadEntry) * kAllPads +
                       offsetof(PadEntry, pressed),
                   buttons);
  }
  // The labels as the end of the fade-in leaves them.
  void ShowLabels() {
    // Needed by tests that jump straight to the title screen state, because the build leaves both
    // labels hidden.
    Poke<uint8_t>(Label(0) + offsetof(Task, hidden), 0);
    Poke<uint8_t>(Label(1) + offsetof(Task, hidden), 0);
  }
  void Build() {
    SetStateRoutine(task_, sym::TitleTask_BuildState);
    Call(sym::TitleTask_BuildState, task_);
  }
  // Runs one update of the task with nothing in its first list.
  void Step() { Update(task_); }
  static uint32_t Grey(uint32_t n) {
    // For n = 60, g is 120 (0x78) and the colour 0x78787880. The low byte is 0x80 at every step,
    // and g fits its byte up to n = 127.
    const uint32_t g = 2 * n;
    return g << 24 | g << 16 | g << 8 | 0x80;
  }

  uint32_t table_ = 0;
  uint32_t task_ = 0;
};

TEST_F(TitleTaskTest, ANewTitleLoadsItsDefinitionFirst) {
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::TitleTask_vtable));
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_LoadState));
  for (size_t field : {offsetof(TitleTask, definition), offsetof(TitleTask, labels), offsetof(TitleTask, labels) + 4}) {
    EXPECT_EQ(Word(field), 0u);
  }
  file_request_class_ = TaskClass(false);
  Step();
  const auto submit = Arguments(sym::FileRequestQueue_Submit).at(0);
  EXPECT_EQ(submit.at(2), task_ + offsetof(TitleTask, definition));
  EXPECT_THAT(std::vector<uint32_t>(submit.begin() + 3, submit.begin() + 7), ElementsAre(0u, 1u, 0u, 0x800000u));
  Step();
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_BuildState));
  EXPECT_EQ(CallCount(sym::NamedItem_NamedItem), 0u) << "nothing is built while the file is read";
}

TEST_F(TitleTaskTest, TheBuildHangsThePictureAndTheHiddenLabelsUnderTheItemLayer) {
  // Set by hand because the file load is skipped here. The build has to pass this word on to
  // BuildObjectsFromDefinition.
  Poke<uint32_t>(task_ + offsetof(TitleTask, definition), 0x7E00DEF0);
  Build();
  EXPECT_EQ(Peek<float>(Addr(sym::PublishedEasedPeriodicValue)), 0.0f);
  EXPECT_EQ(Peek<float>(Addr(sym::PublishedEasedPlainValue)), 1.0f);
  // They are the values that the backdrop cross-fade publishes.
  EXPECT_EQ(Peek<float>(Addr(sym::BackdropPeriodicValue)), 0.0f);
  EXPECT_EQ(Peek<float>(Addr(sym::BackdropPlainValue)), 1.0f);
  EXPECT_EQ(Peek<float>(screen_state_ + offsetof(ScreenSettings, angle_b)), 0.25f);
  EXPECT_EQ(Peek<float>(screen_state_ + offsetof(ScreenSettings, angle_b_now)), 0.25f);
  EXPECT_EQ(Peek<float>(screen_state_ + offsetof(ScreenSettings, aspect_b)), 1.0f);
  EXPECT_EQ(Peek<float>(screen_state_ + offsetof(ScreenSettings, aspect_b_now)), 1.0f);

  const uint32_t item_list = Word(offsetof(TitleTask, item_list));
  const uint32_t layer = Word(offsetof(TitleTask, item_layer));
  const uint32_t item = Word(offsetof(TitleTask, title_item));
  // The chain is followed down from the title's second list: item list, layer, then the objects,
  // the title item and the two labels, in exactly this order.
  EXPECT_THAT(Children(Second(task_)), ElementsAre(item_list));
  EXPECT_THAT(Children(item_list), ElementsAre(layer));
  EXPECT_THAT(Children(layer), ElementsAre(Word(offsetof(TitleTask, objects)), item, Label(0), Label(1)));
  EXPECT_EQ(Hidden(item), 1);
  EXPECT_EQ(Hidden(Label(0)), 1);
  EXPECT_EQ(Hidden(Label(1)), 1);
  const auto objects = Arguments(sym::BuildObjectsFromDefinition).at(0);
  EXPECT_EQ(objects.at(0), Word(offsetof(TitleTask, objects)));
  EXPECT_EQ(objects.at(1), 0x7E00DEF0u) << "the loaded definition";
  const auto block = Arguments(sym::ReadParameterBlock).at(0);
  EXPECT_EQ(block.at(0), item + offsetof(NamedItem, layout)) << "the item's node";
  EXPECT_EQ(block.at(1), Addr(sym::TitleItemParameters));
  EXPECT_EQ(block.at(2), 0u);
  EXPECT_EQ(Arguments(sym::NamedItem_NamedItem).at(0).at(1), Word(offsetof(TitleTask, objects)));

  // Fonts from the files of ids 1 and 3; each label placed by its measured
  // text (extent 100 x 20, font height 10).
  const auto fonts = Arguments(sym::CreateSpriteFromDefinition);
  EXPECT_EQ(fonts.at(0).at(1), 0x7101u);
  EXPECT_EQ(fonts.at(1).at(1), 0x7103u);
  ASSERT_EQ(label_positions_.size(), 2u);
  // The x is half the text width, 0.5 x 100 = 50. The y is the label's line factor times the font
  // height plus half the text height: 20 + 10 = 30 for the first label, 30 + 10 = 40 for the
  // second.
  EXPECT_THAT(label_positions_[0], ElementsAre(50.0f, 2.0f * 10.0f + 0.5f * 20.0f));
  EXPECT_THAT(label_positions_[1], ElementsAre(50.0f, 3.0f * 10.0f + 0.5f * 20.0f));

  EXPECT_EQ(Word(offsetof(TitleTask, fade_step)), 0u);
  EXPECT_EQ(Word(offsetof(TitleTask, blink_period)), 20u);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FadeInState));
}

TEST_F(TitleTaskTest, ABuildWithoutMemoryLeavesOutWhatItCouldNotMake) {
  {
    // The inner block limits the failing allocator to the build, so that it is gone when the steps
    // below run.
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Build();
  }
  EXPECT_TRUE(Children(Second(task_)).empty());
  EXPECT_EQ(CallCount(sym::NamedItem_NamedItem), 0u);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FadeInState));
  // The fade's length must not depend on the picture: with no item to colour and no labels to
  // show, it still takes 61 steps and then changes state.
  for (int i = 0; i < 61; ++i) Step();
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleScreenState)) << "the fade runs without a picture";
}

TEST_F(TitleTaskTest, TheFadeInTakesSixtyOneSteps) {
  Build();
  const uint32_t item = Word(offsetof(TitleTask, title_item));
  Step();
  EXPECT_EQ(Hidden(item), 0) << "the first step shows the title item";
  // Together with the step above this makes 60 updates, n = 0 to 59, so the fade still runs and
  // the labels are hidden. The 61st update writes level 120, shows the labels and changes state.
  for (int n = 1; n < 60; ++n) Step();
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FadeInState));
  EXPECT_EQ(Hidden(Label(0)), 1);
  Step();
  ASSERT_EQ(colours_.size(), 61u);
  for (uint32_t n = 0; n <= 60; ++n) EXPECT_EQ(colours_[n], Grey(n)) << n;
  EXPECT_EQ(colours_[0], 0x00000080u);
  EXPECT_EQ(Hidden(Label(0)), 0);
  EXPECT_EQ(Hidden(Label(1)), 0);
  EXPECT_EQ(CallCount(sym::ResetModuleParameterStore), 1u);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleScreenState));
}

TEST_F(TitleTaskTest, AStartButtonEndsTheFadeInThatStep) {
  for (uint32_t buttons : {0x1u, 0x8u}) {
    SCOPED_TRACE(buttons);
    colours_.clear();
    Build();
    Step();
    Step();
    // The press comes before the third step, which then jumps from level 2 to the final 120
    // instead of writing 4, and shows the labels and changes state as the normal end does.
    Press(buttons);
    Step();
    // If the button stayed down, the next round's fade would end on its first step.
    Press(0);
    EXPECT_THAT(colours_, ElementsAre(Grey(0), Grey(1), Grey(60)));
    EXPECT_EQ(Hidden(Label(0)), 0);
    EXPECT_EQ(Hidden(Label(1)), 0);
    EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleScreenState));
  }
}

TEST_F(TitleTaskTest, OtherButtonsLeaveTheFadeInRunning) {
  Build();
  Step();
  // 0xF6 holds every bit of the low byte except 0x1 and 0x8, the two that end the fade.
  Press(0x6 | 0xF0);
  Step();
  Press(0);
  EXPECT_THAT(colours_, ElementsAre(Grey(0), Grey(1)));
  EXPECT_EQ(Hidden(Label(0)), 1);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FadeInState));
}

// A hub without its pad part: no controller presses start, and the fade-in
// runs on.
TEST_F(TitleTaskTest, WithoutAPadPartTheFadeInRunsOn) {
  Build();
  Step();
  // The button goes down before the part is dropped, so the fade would end here if the pad entry
  // were still read.
  Press(0x1);
  DropInputMapping();
  Step();
  EXPECT_THAT(colours_, ElementsAre(Grey(0), Grey(1)));
  EXPECT_EQ(Hidden(Label(0)), 1);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FadeInState));
}

TEST_F(TitleTaskTest, OnTheTitleScreenLabelOneBlinksTwentyStepsOnTwentyOff) {
  Build();
  ShowLabels();
  SetStateRoutine(task_, sym::TitleScreenState);
  std::string seen;
  for (int step = 1; step <= 61; ++step) {
    Step();
    seen += Hidden(Label(0)) ? 'h' : 'v';
    EXPECT_EQ(Hidden(Label(1)), 0) << "label 2 stays visible";
  }
  // The label changes within steps 20, 40 and 60, not after them. That gives 19 visible steps, 20
  // hidden, 20 visible and the last two hidden, 61 in all.
  EXPECT_EQ(seen, std::string(19, 'v') + std::string(20, 'h') + std::string(20, 'v') + "hh");
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleScreenState));
}

TEST_F(TitleTaskTest, TheWrappedTitleScreenStateRunsEveryTitleFrameUntilThePress) {
  Build();
  SetStateRoutine(task_, sym::TitleScreenState);
  std::vector<uint32_t> held;
  // The wrapper is registered at the state's own address, notes the state word on entry and then
  // runs the real routine. It is reached only if the title goes through the registered address on
  // each frame, so a shortcut around it would leave entries out.
  RegisterRoutine(ThisImage(), sym::TitleScreenState, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t task = uint32_t(ctx.r3);
    held.push_back(StateRoutine(task));
    GuestContext c = Guest();
    TitleScreenState(c, gp<TitleTask>(task));
  });
  for (int frame = 0; frame < 5; ++frame) Step();
  pressing_controller_ = 2;
  Step();
  Step();
  // Six entries for seven updates: five idle frames and the frame of the press, which is still
  // entered as the title screen state. The seventh update already runs the state that follows.
  EXPECT_THAT(held, ElementsAre(Addr(sym::TitleScreenState), Addr(sym::TitleScreenState),
                                Addr(sym::TitleScreenState), Addr(sym::TitleScreenState),
                                Addr(sym::TitleScreenState), Addr(sym::TitleScreenState)));
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_StartPressedState));
  EXPECT_EQ(Peek<int32_t>(task_ + offsetof(TitleTask, pressing_controller)), 2);
}

TEST_F(TitleTaskTest, TheStartSoundTakesTheFirstFreeEffectSlot) {
  struct Row {
    std::string name;
    bool sound_system;
    std::vector<uint32_t> cues;
    uint32_t slot;
  };
  // A cue of 0 marks a free slot. The search leaves out slot 0: in the second row it is free, yet
  // slot 3 is taken. With no slot free, or no sound system to ask, the sound goes to slot 1 all
  // the same.
  const Row rows[] = {
      {"all free", true, {9, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"slots 1 and 2 busy", true, {0, 9, 9, 0, 0, 0, 0, 0}, 3},
      {"only slot 7 free", true, {0, 9, 9, 9, 9, 9, 9, 0}, 7},
      {"all busy", true, {9, 9, 9, 9, 9, 9, 9, 9}, 1},
      {"no sound system", false, {}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    // Cleared for each row, so that the last one does not find the sound system of an earlier row.
    Poke<uint32_t>(Addr(sym::SoundSystemPointer), 0);
    if (row.sound_system) SetSoundSystem(row.cues, 0);
    Build();
    SetStateRoutine(task_, sym::TitleScreenState);
    pressing_controller_ = 0;
    Call(sym::TitleScreenState, task_);
    const auto play = Arguments(sym::PlaySoundById).at(0);
    EXPECT_EQ(play.at(0), row.slot);
    EXPECT_EQ(play.at(1), 2u);
    EXPECT_EQ(Word(offsetof(TitleTask, blink_counter)), 0u);
    EXPECT_EQ(Word(offsetof(TitleTask, blink_period)), 2u);
  }
}

// Without a pad part no controller is looked for: none presses (-1).
TEST_F(TitleTaskTest, NoControllerMeansNoPress) {
  Build();
  SetStateRoutine(task_, sym::TitleScreenState);
  struct Case {
    int32_t controller;
    bool part = true;
  };
  // The row without the part comes last: the part stays away.
  for (const auto& [controller, part] : {Case{-1}, Case{4}, Case{2, false}}) {
    SCOPED_TRACE(controller);
    pressing_controller_ = controller;
    if (!part) DropInputMapping();
    Call(sym::TitleScreenState, task_);
    EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleScreenState));
    EXPECT_EQ(CallCount(sym::PlaySoundById), 0u);
    // The answer is stored even when it does not count as a press, 4 as well as -1. In the last
    // row the search would name controller 2, but without the part it is not asked and -1 is
    // stored.
    EXPECT_EQ(Peek<int32_t>(task_ + offsetof(TitleTask, pressing_controller)), part ? controller : -1);
  }
  EXPECT_EQ(CallCount(sym::FindPressingController), 2u) << "not without the part";
}

TEST_F(TitleTaskTest, AfterThePressLabelOneBlinksFastForThirtySteps) {
  Build();
  ShowLabels();
  SetStateRoutine(task_, sym::TitleScreenState);
  pressing_controller_ = 1;
  Step();
  // Both words start with values other than the expected ones, so the checks after the loop show
  // that the title itself reset the choice of device.
  Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), 5);
  Poke<uint32_t>(device_ + offsetof(StorageDevice, state), 3);
  std::string seen;
  for (int step = 1; step <= 30; ++step) {
    // Checked before each step, so that leaving the state early fails at once and only the 30th
    // step may change it.
    ASSERT_EQ(StateRoutine(task_), Addr(sym::TitleTask_StartPressedState)) << step;
    Step();
    seen += Hidden(Label(0)) ? 'h' : 'v';
  }
  // With a period of 2 the label changes on every even step: one visible, two hidden, two visible,
  // then hidden. Step 30 brings the 15th change, an odd number, so the label ends hidden.
  EXPECT_EQ(seen.substr(0, 6), "vhhvvh");
  EXPECT_EQ(seen.back(), 'h') << "the 30th step leaves label 1 hidden";
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInState));
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, state)), kStorageDeviceChosen);
}

// A hub without its storage-device part, or no hub at all: there is no
// choice to forget, and the title goes on to the sign-in all the same.
TEST_F(TitleTaskTest, WithoutAStorageDevicePartThePressGoesOnToTheSignIn) {
  for (const uint32_t word : {uint32_t(console_ + offsetof(ConsoleServices, storage_device)),
                              uint32_t(hub_ + offsetof(ServiceHub, console))}) {
    SCOPED_TRACE(word == hub_ + offsetof(ServiceHub, console) ? "no hub" : "no part");
    Build();
    ShowLabels();
    SetStateRoutine(task_, sym::TitleScreenState);
    pressing_controller_ = 1;
    Step();
    const uint32_t kept = Peek<uint32_t>(word);
    // Cleared only after the press was taken, so that just the 30 blink steps run without it. It
    // is put back afterwards, so the next round starts with the pointer in place.
    Poke<uint32_t>(word, 0);
    for (int step = 1; step <= 30; ++step) Step();
    EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInState));
    Poke<uint32_t>(word, kept);
  }
}

TEST_F(TitleTaskTest, ATitleItemWithoutEntriesFadesWithoutEntryWrites) {
  Build();
  const uint32_t item = Word(offsetof(TitleTask, title_item));
  const uint32_t parts = item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, parts);
  const uint32_t first = Peek<uint32_t>(parts + offsetof(GuestVector, first));
  // Moving last back to first empties the vector but leaves its memory, so a stray write to the
  // first entry would still show in its visible byte.
  Poke<uint32_t>(parts + offsetof(GuestVector, last), first);
  Step();
  EXPECT_EQ(Hidden(item), 0);
  EXPECT_EQ(Peek<uint8_t>(first + offsetof(LayoutPart, base) + offsetof(PartState, visible)), 0);
}

TEST_F(TitleTaskTest, RemovalReleasesTheDefinitionAndDeletesThePicture) {
  Build();
  Poke<uint32_t>(task_ + offsetof(TitleTask, definition), 0x7E00DEF0);
  // Read before the removal, because the title's own memory is freed by it.
  const uint32_t item_list = Word(offsetof(TitleTask, item_list));
  GuestContext c = Guest();
  c.CallVirtual(gp<Task>(task_), kTaskSlotDeletingDestructor, kDeleteObject);
  EXPECT_EQ(Arguments(sym::PackedData_Release).at(0).at(0), 0x7E00DEF0u);
  // Deleting the title must also free the item list that hangs in its second list, while the
  // definition is given back through PackedData_Release.
  EXPECT_FALSE(IsLiveBlock(item_list));
  EXPECT_FALSE(IsLiveBlock(task_));
}

}  // namespace
}  // namespace orvane::main_image
