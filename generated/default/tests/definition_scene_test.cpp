#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/scene/definition_scene.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr float kScale1 = 0.75f;
constexpr float kScale2 = 8.0f / 3.0f;
constexpr uint32_t kQueue = 0x5000;
constexpr uint32_t kTree = 0x7100;

// Scales the counter, truncates to a byte and repeats it in the upper three bytes over a fixed
// 0x80. Counter 60 gives 60 * 0.75 = 45, then 120 (0x78), so 0x78787880. Each product is rounded
// to single because a wider one could truncate to another level.
uint32_t FadeIn(int32_t counter) {
  const float x = xrt::kit::Single(xrt::kit::Single(float(counter) * kScale1) * kScale2);
  return (uint32_t(xrt::kit::TruncateSaturate64(x)) & 0xFF) * 0x01010100u + 0x80u;
}
// Mirrors the level within 128: counter 60 has level 120, leaving 8 and so 0x08080880, while
// counter 0 starts at 0x80808080.
uint32_t FadeOut(int32_t counter) {
  const uint32_t g = (FadeIn(counter) >> 24);
  return ((128 - g) & 0xFF) * 0x01010100u + 0x80u;
}

class DefinitionSceneTest : public MainImageTest {
 protected:
  DefinitionSceneTest() {
    SeedTaskModel();
    SeedTable(sym::DefinitionSceneTask_vtable, {Addr(sym::DefinitionSceneTask_DeletingDestructor),
                                                Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
                                                Addr(sym::DefinitionSceneTask_Step)});
    Poke<float>(Addr(sym::FadeScaleFirst), kScale1);
    Poke<float>(Addr(sym::FadeScaleSecond), kScale2);
    const std::string path = "media/title.bin";  // the definition file, 15 characters
    for (size_t i = 0; i < path.size(); ++i) Poke<uint8_t>(Addr(sym::DefinitionScenePath) + uint32_t(i), path[i]);
    for (auto [symbol, text] : {std::pair{sym::FirstPictureName, "logo_a"}, std::pair{sym::SecondPictureName, "logo_b"},
                                std::pair{sym::FirstPictureParameters, "fade_a"},
                                std::pair{sym::SecondPictureParameters, "fade_b"}}) {
      for (size_t i = 0; text[i]; ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), uint8_t(text[i]));
    }
    // Service hub +76 -> console services; its +80 -> input mapping.
    const uint32_t hub = Alloc(128);
    const uint32_t console = Alloc(128);
    input_ = Alloc(sizeof(InputMapping));
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
    Poke<uint32_t>(hub + 76, console);
    Poke<uint32_t>(hub + 80, kQueue);
    Poke<uint32_t>(console + 80, input_);

    // r5 is the address of the task's tree field at +76, where the finished read puts the
    // definition.
    RegisterRoutine(ThisImage(), sym::FileRequestQueue_Submit, [this](PPCContext& ctx, uint8_t*) {
      submits_.push_back(ReadString(uint32_t(ctx.r4)));
      EXPECT_EQ(ctx.r3, kQueue);
      EXPECT_EQ(ctx.r5, task_ + 76);
      EXPECT_EQ(ctx.r6, 0u);
      EXPECT_EQ(ctx.r7, 1u);
      EXPECT_EQ(ctx.r8, 0u);
      EXPECT_EQ(ctx.r9, 0x800000u);
    });
    // Hands the scene a probe of task size, so a test can end the read itself by writing the state
    // word at +8.
    RegisterRoutine(ThisImage(), sym::FileRequest_New, [this](PPCContext& ctx, uint8_t*) {
      request_ = NewProbe(3, sizeof(Task));
      ctx.r3 = request_;
    });
    // No body: the trees here are plain numbers, and the call log alone shows what was deleted.
    RegisterRoutine(ThisImage(), sym::DeletePackedTree);
    // The display nodes behave as parallel lists and recording tasks.
    node_table_ = ProbeTable(NewProbe(3));
    // Sets up an empty list: +16 is the first link and +20 holds the address of the link to append
    // at, which is +16 itself.
    auto list_constructor = [this](PPCContext& ctx, uint8_t*) {
      const uint32_t list = uint32_t(ctx.r3);
      Poke<uint32_t>(list, Addr(sym::ParallelList_vtable));
      Poke<uint32_t>(list + 16, 0);
      Poke<uint32_t>(list + 20, list + 16);
    };
    RegisterRoutine(ThisImage(), sym::CameraList_CameraList, list_constructor);
    RegisterRoutine(ThisImage(), sym::TransformList_TransformList, list_constructor);
    RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject,
                    [this](PPCContext& ctx, uint8_t*) {
                      Poke<uint32_t>(uint32_t(ctx.r3), node_table_);
                      // Starts at 1 so that the scene's write of 0 can be seen.
                      Poke<uint8_t>(uint32_t(ctx.r3) + 12, 1);
                    });
    RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = uint32_t(ctx.r3);
      Poke<uint32_t>(item, node_table_);
      names_.push_back(ReadString(uint32_t(ctx.r5)));
      // Whatever the item's node begins with: a word the scene must not
      // take for the node.
      Poke<uint32_t>(item + 16, item + 0x100);
      // Gives the shown byte a place to live. When switched off, the entry pointers are not
      // written.
      if (items_have_entries_) {
        const uint32_t entries = HeapAlloc(2 * kItemEntrySize);
        Poke<uint32_t>(item + kItemEntriesFirst, entries);
        Poke<uint32_t>(item + kItemEntriesEnd, entries + 2 * kItemEntrySize);
      }
    });
    RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition);
    RegisterRoutine(ThisImage(), sym::ReadParameterBlock, [this](PPCContext& ctx, uint8_t*) {
      blocks_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
    RegisterRoutine(ThisImage(), sym::SetNodeColour, [this](PPCContext& ctx, uint8_t*) {
      colours_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });

    task_ = HeapAlloc(sizeof(DefinitionSceneTask));
    Call(sym::DefinitionSceneTask_DefinitionSceneTask, task_);
  }

  void Step() { Call(sym::DefinitionSceneTask_Step, task_); }
  uint32_t State() { return Peek<uint32_t>(task_ + 72); }
  uint32_t Picture(int i) { return Peek<uint32_t>(task_ + (i == 0 ? 92 : 96)); }
  // The picture's display node, in the item at +16.
  uint32_t Node(int i) { return Picture(i) + 16; }
  // The shown byte is in the first entry, so this needs an item built with entries.
  uint8_t Shown(int i) { return Peek<uint8_t>(Peek<uint32_t>(Picture(i) + kItemEntriesFirst) + kItemEntryShown); }
  // The buttons newly pressed on any controller, at +596 of the mapping.
  void Press(uint32_t buttons) { Poke<uint32_t>(input_ + 596, buttons); }
  // Builds the scene: the load state, then the build state once the file
  // request has left the queue.
  void Build() {
    Step();
    Poke<uint32_t>(task_ + 76, kTree);  // the read delivers the definition
    // Marks the request finished; the list update then drops it from the queue, as a frame update
    // would, and the next step runs the build state.
    Poke<int32_t>(request_ + 8, kTaskFinished);
    Call(sym::SequenceList_Update, task_ + 16);
    Step();
  }
  uint32_t node_table_ = 0;
  uint32_t task_ = 0;
  uint32_t input_ = 0;
  uint32_t request_ = 0;
  bool items_have_entries_ = true;
  std::vector<std::string> submits_;
  std::vector<std::string> names_;
  std::vector<std::pair<uint32_t, uint32_t>> colours_;
  std::vector<std::pair<uint32_t, uint32_t>> blocks_;  // node, block name
};

TEST_F(DefinitionSceneTest, ConstructsWithItsLoadStateAndNoTree) {
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::DefinitionSceneTask_vtable));
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_LoadState));
  EXPECT_EQ(Peek<uint32_t>(task_ + 76), 0u);
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0);
}

TEST_F(DefinitionSceneTest, LoadsTheDefinitionThroughTheFileQueue) {
  Call(sym::TaskGroup_Update, task_);
  EXPECT_THAT(submits_, ElementsAre("media/title.bin"));
  EXPECT_EQ(Peek<uint32_t>(task_ + 32), request_) << "the request is queued";
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_BuildState));
  // Both advance buttons at once: a step would set the byte at +104, so a 0 shows that the queued
  // request held the step back.
  Press(0x9);
  Call(sym::TaskGroup_Update, task_);
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0) << "no step while the request is queued";
}

TEST_F(DefinitionSceneTest, WatchesOnlyTheTwoAdvanceButtons) {
  Build();
  // A hold state leaves the byte as it is.
  Poke<uint32_t>(task_ + 72, Addr(sym::DefinitionSceneTask_HoldFirstState));
  Press(0x2);
  Step();
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0);
  Press(0x8);
  Step();
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 1);
  // The byte latches: releasing the buttons leaves it set until a state clears it.
  Press(0);
  Step();
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 1) << "the step never clears it";
}

// A hub without its pad part: no controller presses, and the state runs.
TEST_F(DefinitionSceneTest, WithoutAPadPartNoPressAdvances) {
  Build();
  Poke<uint32_t>(task_ + 72, Addr(sym::DefinitionSceneTask_HoldFirstState));
  Press(0x8);
  DropInputMapping();
  Step();
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0);
  EXPECT_EQ(Peek<uint32_t>(task_ + 72), Addr(sym::DefinitionSceneTask_HoldFirstState));
}

TEST_F(DefinitionSceneTest, BuildsTheDisplayTree) {
  Build();
  const uint32_t camera = Peek<uint32_t>(task_ + 80);
  const uint32_t transform = Peek<uint32_t>(task_ + 84);
  const uint32_t objects = Peek<uint32_t>(task_ + 88);
  EXPECT_EQ(Peek<uint32_t>(task_ + 60), camera);
  // Child lists begin at +16 and siblings link at +4: camera, transform, then the object node
  // followed by both pictures in one list.
  EXPECT_EQ(Peek<uint32_t>(camera + 16), transform);
  EXPECT_EQ(Peek<uint32_t>(transform + 16), objects);
  EXPECT_EQ(Peek<uint32_t>(objects + 4), Picture(0));
  EXPECT_EQ(Peek<uint32_t>(Picture(0) + 4), Picture(1));
  EXPECT_EQ(Peek<uint8_t>(objects + 12), 0);
  for (const auto& call : calls()) {
    if (call.address == Addr(sym::BuildObjectsFromDefinition)) {
      EXPECT_EQ(call.r[0], objects);
      EXPECT_EQ(call.r[1], kTree);
    }
  }
  EXPECT_THAT(names_, ElementsAre("logo_a", "logo_b"));
  EXPECT_THAT(blocks_, ElementsAre(std::pair{Node(0), Addr(sym::FirstPictureParameters)},
                                   std::pair{Node(1), Addr(sym::SecondPictureParameters)}));
  for (int i : {0, 1}) {
    // Both pictures start hidden, with the first entry not shown, until their own fade-in reveals
    // them.
    EXPECT_EQ(Peek<uint8_t>(Picture(i) + kItemHidden), 1);
    EXPECT_EQ(Shown(i), 0);
  }
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_ShowFirstState));
}

// The colour calls of the timed states when nothing is pressed.
std::vector<std::pair<uint32_t, uint32_t>> ExpectedWithoutPresses(uint32_t first, uint32_t second) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t node : {first, second}) {
    // Counters 0 to 60 inclusive are 61 calls per fade, 244 for the two pictures.
    for (int c = 0; c <= 60; ++c) out.push_back({node, FadeIn(c)});
    for (int c = 0; c <= 60; ++c) out.push_back({node, FadeOut(c)});
  }
  return out;
}

TEST_F(DefinitionSceneTest, RunsBothPicturesThroughTheirFadesAndFinishes) {
  Build();
  int passes = 0;
  int second_starts = 0;
  while (State() != Addr(sym::DefinitionSceneTask_FinishState) && passes < 1000) {
    Step();
    ++passes;
    // Keeps the first pass in which the second picture is no longer hidden.
    if (!second_starts && Peek<uint8_t>(Picture(1) + kItemHidden) == 0) second_starts = passes;
    if (passes == 1) {
      EXPECT_EQ(Peek<uint8_t>(Picture(0) + kItemHidden), 0);
      EXPECT_EQ(Shown(0), 1);
    }
  }
  // A picture takes 243 passes: 61 to fade in, 61 to fade out and 121 between them without a
  // colour call. The second therefore first appears in pass 244.
  EXPECT_EQ(passes, 2 * 243);
  EXPECT_EQ(second_starts, 244);
  EXPECT_EQ(colours_, ExpectedWithoutPresses(Node(0), Node(1)));
  EXPECT_EQ(Peek<uint8_t>(Picture(1) + kItemHidden), 1);
  EXPECT_EQ(Shown(1), 0);

  Step();  // the finishing state queues the finish
  // The finish takes effect in the group's update, not in the step that queued it.
  Call(sym::TaskGroup_Update, task_);
  EXPECT_EQ(Peek<int32_t>(task_ + 8), kTaskFinished);
}

TEST_F(DefinitionSceneTest, PressInTheFirstPassShowsTheFullLevelAndMovesOn) {
  Build();
  Press(0x1);
  Step();
  // The fade jumps to its last level, counter 60, instead of starting at 0, and clears the press
  // so that the hold is not cut as well.
  EXPECT_THAT(colours_, ElementsAre(std::pair{Node(0), FadeIn(60)}));
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_HoldFirstState));
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0);
}

TEST_F(DefinitionSceneTest, PressDuringTheHoldCutsTheFadeOutAndTheNextFadeIn) {
  Build();
  for (int i = 0; i < 61; ++i) Step();
  ASSERT_EQ(State(), Addr(sym::DefinitionSceneTask_HoldFirstState));
  colours_.clear();
  Press(0x8);
  // One press reaches three states: the byte stays set through the end of the hold and the
  // fade-out, and is 0 again after the second fade-in, so the second hold is not cut.
  Step();  // the hold ends
  Press(0);
  Step();  // the fade-out at its last level
  Step();  // the second fade-in at its last level
  EXPECT_THAT(colours_, ElementsAre(std::pair{Node(0), FadeOut(60)}, std::pair{Node(1), FadeIn(60)}));
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_HoldSecondState));
  EXPECT_EQ(Peek<uint8_t>(task_ + 104), 0);
}

TEST_F(DefinitionSceneTest, FadeColoursOfTheFullAndEmptyLevels) {
  GuestContext c = Guest();
  // With these scales counter 64 gives 128, the full level 0x80, and the mirrored level is 0.
  Poke<float>(Addr(sym::FadeScaleFirst), 2.0f);
  Poke<float>(Addr(sym::FadeScaleSecond), 1.0f);
  EXPECT_EQ(FadeInColour(c, 64), 0x80808080u);
  EXPECT_EQ(FadeOutColour(c, 64), 0x00000080u);
  EXPECT_EQ(FadeInColour(c, 0), 0x00000080u);
  EXPECT_EQ(FadeOutColour(c, 0), 0x80808080u);
}

TEST_F(DefinitionSceneTest, ADefinitionThatNeverArrivedBuildsNothingAndFinishes) {
  Step();
  Poke<int32_t>(request_ + 8, kTaskFinished);  // the read ended, and left no tree
  Call(sym::SequenceList_Update, task_ + 16);
  // With 0 still at +76, the build state goes to the finish without creating nodes.
  Step();
  for (const auto& call : calls()) {
    EXPECT_NE(call.address, Addr(sym::CameraList_CameraList));
    EXPECT_NE(call.address, Addr(sym::BuildObjectsFromDefinition));
  }
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_FinishState));
  Step();
  Call(sym::TaskGroup_Update, task_);
  EXPECT_EQ(Peek<int32_t>(task_ + 8), kTaskFinished);
}

TEST_F(DefinitionSceneTest, PictureWithoutEntriesTrapsAndWritesNothing) {
  items_have_entries_ = false;
  Build();
  // The trap does not stop the build: the state still advances to showing the first picture.
  EXPECT_TRUE(log().Contains("trap")) << "the guest code's assertion";
  EXPECT_EQ(State(), Addr(sym::DefinitionSceneTask_ShowFirstState));
}

TEST_F(DefinitionSceneTest, DestructorDeletesOnlyATreeThatArrived) {
  // No tree was delivered, so the field at +76 is 0 and there is nothing to delete.
  Call(sym::DefinitionSceneTask_Destructor, task_);
  for (const auto& call : calls()) EXPECT_NE(call.address, Addr(sym::DeletePackedTree));
  const uint32_t other = HeapAlloc(sizeof(DefinitionSceneTask));
  Call(sym::DefinitionSceneTask_DefinitionSceneTask, other);
  // A nonzero word is enough to pass for a delivered tree, since the delete routine is only
  // recorded.
  Poke<uint32_t>(other + 76, 0x7000);
  Call(sym::DefinitionSceneTask_DeletingDestructor, other, kDeleteObject);
  int deletes = 0;
  for (const auto& call : calls()) {
    if (call.address == Addr(sym::DeletePackedTree)) {
      ++deletes;
      EXPECT_EQ(call.r[0], 0x7000u);
    }
  }
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(IsLiveBlock(other));
}

TEST_F(DefinitionSceneTest, StepAndFinishStepsThenFinishes) {
  const uint32_t group = HeapAlloc(72);
  Call(sym::TaskGroup_TaskGroup, group);
  Call(sym::Task_StepAndFinish, group);
  // The step is the fourth slot of the table, at +12; counting its address in the call log counts
  // the steps.
  const uint32_t step = Peek<uint32_t>(Addr(sym::TaskGroup_vtable) + 12);
  int steps = 0;
  for (const auto& call : calls()) steps += call.address == step;
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Peek<int32_t>(group + 8), kTaskFinished);
}

}  // namespace
}  // namespace orvane::main_image
