// The text widget and the prompt task: construction with its indicators,
// the controller rule, the buttons of each input kind, the close-after
// check, and a question from its start to the reported answer.

#include <gtest/gtest.h>

#include <optional>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/widget_classes_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using TextWidgetTest = WidgetClassesTest;
using Events = std::vector<std::string>;

// At 37 characters the text is too long to be stored inline, so the string keeps it in a heap
// block. The tests that read the buffer field as an address and check it with IsLiveBlock depend
// on this.
constexpr char kLongText[] = "a message longer than the inline text";

TEST_F(TextWidgetTest, ConstructionKeepsItsArgumentsAndTakesOverTheText) {
  // The two entries hold different values, so the 0x2200 expected below shows that the entry set
  // with 2 is the one read, and not the one set with 5.
  SetTextTable(2, kCommonTextTableId, 0x2200);
  SetTextTable(5, kCommonTextTableId, 0x5500);
  const uint32_t result = Alloc(4);
  // The word starts at 99, so the 0 expected below can only come from the constructor clearing it.
  Poke<int32_t>(result, 99);
  const uint32_t argument = NewString(kLongText);
  const uint32_t argument_text = Peek<uint32_t>(argument + offsetof(GuestString, buffer));
  const uint32_t widget = HeapAlloc(sizeof(TextWidget));
  Call(sym::TextWidget_TextWidget, widget, argument, uint32_t{3}, result, int32_t{5}, uint32_t{0});

  EXPECT_EQ(Peek<uint32_t>(widget), text_table_);
  EXPECT_EQ(State(widget), Addr(sym::Widget_LoadDefinitionStub));
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 1);
  EXPECT_EQ(Peek<int32_t>(result), 0);
  EXPECT_EQ(ReadString(widget + offsetof(TextWidget, text)), kLongText);
  EXPECT_EQ(ReadString(widget + offsetof(Widget, name)), "TxtWgt");
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, text_definition)), 0x2200u);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, input_kind)), 3u);
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, build_delay)), 5);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, pad_index)), uint32_t(kActivePad));
  // Each offset is read as a full 32-bit word, and the offset is printed on failure to tell which
  // field was not zero.
  for (const size_t zero : {offsetof(TextWidget, main_label), offsetof(TextWidget, prompt_label),
                            offsetof(TextWidget, second_prompt_label), offsetof(TextWidget, idle_frames)}) {
    EXPECT_EQ(Peek<uint32_t>(widget + uint32_t(zero)), 0u) << zero;
  }
  // The constructor consumes its argument: the string is left with size 0 and its heap block is
  // freed. The widget's text therefore lies in another block, and a caller must not go on using
  // the address it had.
  EXPECT_EQ(Peek<uint32_t>(argument + offsetof(GuestString, size)), 0u);
  EXPECT_FALSE(IsLiveBlock(argument_text));
}

TEST_F(TextWidgetTest, WithoutTheCommonTextTableTheTextDefinitionIsZero) {
  const uint32_t widget = NewTextWidget("x", 0);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextWidget, text_definition)), 0u);
}

// Modes 1 to 3 each switch one indicator on during construction, with 2 and 3 sharing B, while 0
// and 4 switch none. The destructor must switch off the same one, or it would stay lit after the
// widget is gone.
TEST_F(TextWidgetTest, TheIndicatorOfItsModeIsOnForItsLifetime) {
  struct Case {
    uint32_t mode;
    Events on;
    Events off;
  };
  for (const Case& test : {Case{0, {}, {}}, Case{1, {"indicator A 1"}, {"indicator A 0"}},
                           Case{2, {"indicator B 1"}, {"indicator B 0"}},
                           Case{3, {"indicator B 1"}, {"indicator B 0"}}, Case{4, {}, {}}}) {
    SCOPED_TRACE(test.mode);
    events_.clear();
    const uint32_t widget = NewTextWidget(kLongText, 2, 0, 0, test.mode);
    EXPECT_EQ(events_, test.on);
    events_.clear();
    // The address of the text has to be read before the destructor runs, because the widget's own
    // memory is freed with it.
    const uint32_t text = Peek<uint32_t>(widget + offsetof(TextWidget, text) + offsetof(GuestString, buffer));
    // The widget is still a child of the parent here. It is unlinked before it is deleted
    // directly, so that the list is not left pointing at freed memory.
    Call(sym::TaskList_Remove, parent_, widget);
    Call(sym::TextWidget_DeletingDestructor, widget, uint32_t{1});
    EXPECT_EQ(events_, test.off);
    EXPECT_FALSE(IsLiveBlock(text));
    EXPECT_FALSE(IsLiveBlock(widget));
  }
}

TEST_F(TextWidgetTest, SetPadIndexTakesControllersZeroToThreeAndOtherwiseTheActiveOne) {
  const uint32_t widget = NewTextWidget("x", 4);
  // The last pair goes back to a plain index after two fallbacks, which shows that falling back to
  // the active controller does not stick.
  for (const auto& [index, pad] : {std::pair{0, 0}, {3, 3}, {4, kActivePad}, {-1, kActivePad}, {1, 1}}) {
    Call(sym::TextWidget_SetPadIndex, widget, int32_t(index));
    EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, pad_index)), pad) << index;
  }
  // Without a pad part there is no active controller: -1, which reads no
  // buttons.
  DropInputMapping();
  for (const auto& [index, pad] : {std::pair{4, -1}, {-1, -1}, {2, 2}}) {
    Call(sym::TextWidget_SetPadIndex, widget, int32_t(index));
    EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, pad_index)), pad) << index;
  }
  // The constructor follows the same rule: a new widget also gets -1 when there is no pad part to
  // name an active controller.
  EXPECT_EQ(Peek<int32_t>(NewTextWidget("x", 4) + offsetof(TextWidget, pad_index)), -1);
}

TEST_F(TextWidgetTest, IdleTakesTheButtonsOfItsInputKind) {
  struct Case {
    std::string name;
    uint32_t kind;
    uint32_t pad;
    uint32_t pressed;
    int32_t result;
    Events sounds;
    bool part = true;
  };
  // The row without the pad part comes last: the part stays away.
  for (const Case& test : {
           // Bit 0x1 is accept and answers 1, bit 0x2 is back and answers 2. Kind 2 listens to
           // accept, kind 3 to back, kind 4 to both and kind 1 to neither. With 0x3 on kind 4,
           // both sounds play in the order 1, 3 and the word ends as 2, so back wins.
           Case{"accept ends an accept widget", 2, 1, 0x1, 1, {"sound 1"}},
           Case{"back does not", 2, 1, 0x2, 0, {}},
           Case{"back ends a back widget", 3, 1, 0x2, 2, {"sound 3"}},
           Case{"accept does not", 3, 1, 0x1, 0, {}},
           Case{"a question takes accept", 4, 0, 0x1, 1, {"sound 1"}},
           Case{"a question takes back", 4, 3, 0x2, 2, {"sound 3"}},
           Case{"both in one frame answer back with both sounds", 4, 1, 0x3, 2, {"sound 1", "sound 3"}},
           Case{"controller entry 4 is read", 4, 4, 0x1, 1, {"sound 1"}},
           Case{"a controller past entry 4 is not", 4, 5, 0x3, 0, {}},
           Case{"kind 1 takes no input", 1, 1, 0x3, 0, {}},
           Case{"other buttons do nothing", 4, 1, 0x800, 0, {}},
           Case{"without a pad part no controller presses", 4, 1, 0x3, 0, {}, false},
       }) {
    SCOPED_TRACE(test.name);
    events_.clear();
    const uint32_t result = Alloc(4);
    const uint32_t widget = NewTextWidget("x", test.kind, result);
    // The index is written straight into the field because SetPadIndex would turn 4 and 5 into the
    // active controller, and those rows could not be tested.
    Poke<uint32_t>(widget + offsetof(TextWidget, pad_index), test.pad);
    Poke<int32_t>(widget + offsetof(TextWidget, idle_frames), 6);
    // An index past the pad entries has no entry to press, so the press goes to entry 0. The
    // buttons are then down somewhere, and the widget must still not pick them up.
    Press(test.pad < kPadEntries ? test.pad : 0, test.pressed);
    if (!test.part) DropInputMapping();
    SetState(widget, sym::Widget_IdleStub);
    Call(sym::TextWidget_Idle, widget);
    EXPECT_EQ(Peek<int32_t>(result), test.result);
    EXPECT_EQ(events_, test.sounds);
    // Choosing an answer and selecting Finish go together: a row with result 0 must leave the
    // widget in its idle state.
    EXPECT_EQ(State(widget), Addr(test.result != 0 ? sym::Widget_FinishStub : sym::Widget_IdleStub));
    // The count goes from 6 to 7 in every row, including those where the same step ends the
    // widget.
    EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, idle_frames)), 7);
    // Releases the buttons so that a press from this row is not still held in the next one.
    Press(test.pad < kPadEntries ? test.pad : 0, 0);
  }
}

TEST_F(TextWidgetTest, WithoutAResultWordTheButtonStillEndsTheWidget) {
  // No result address is given, so the answer has nowhere to go. The sound and the change to
  // Finish must not depend on having one.
  const uint32_t widget = NewTextWidget("x", 2);
  Poke<uint32_t>(widget + offsetof(TextWidget, pad_index), 0);
  Press(0, 0x1);
  Call(sym::TextWidget_Idle, widget);
  EXPECT_EQ(State(widget), Addr(sym::Widget_FinishStub));
  EXPECT_EQ(events_, Events{"sound 1"});
}

TEST_F(TextWidgetTest, CloseAfterLetsTheCallerGoOnOnceTheWidgetIsShownOrIdleLongEnough) {
  struct Case {
    std::string name;
    CodeSymbol state;
    int32_t frame;
    int32_t idle_frames;
    int32_t limit;
    uint32_t answer;
    CodeSymbol after;
  };
  // Idle frames count only in the idle state: 90 of them do not help a widget that is loading,
  // building or sliding in. When idle, 59 against a limit of 60 answers 0 and 60 answers 1, so
  // reaching the limit is enough. Answer 1 also selects Finish there, but a widget built and not
  // yet drawn answers 1 and keeps its state.
  for (const Case& test : {
           Case{"still loading its definition", sym::Widget_LoadDefinitionStub, 0, 90, 60, 0,
                sym::Widget_LoadDefinitionStub},
           Case{"still building", sym::Widget_BuildStub, 0, 90, 60, 0, sym::Widget_BuildStub},
           Case{"built, not yet drawn", sym::Widget_AppearStub, 0, 0, 60, 1, sym::Widget_AppearStub},
           Case{"sliding in", sym::Widget_AppearStub, 3, 90, 60, 0, sym::Widget_AppearStub},
           Case{"idle one frame short", sym::Widget_IdleStub, 0, 59, 60, 0, sym::Widget_IdleStub},
           Case{"idle long enough", sym::Widget_IdleStub, 0, 60, 60, 1, sym::Widget_FinishStub},
           Case{"a limit of 0 closes an idle widget", sym::Widget_IdleStub, 0, 0, 0, 1, sym::Widget_FinishStub},
           Case{"a negative count is enough", sym::Widget_IdleStub, 0, -5, -6, 1, sym::Widget_FinishStub},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewTextWidget("x", 1);
    SetState(widget, test.state);
    Poke<int32_t>(widget + offsetof(Widget, animator_frames), test.frame);
    Poke<int32_t>(widget + offsetof(TextWidget, idle_frames), test.idle_frames);
    EXPECT_EQ(Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, widget, test.limit), test.answer);
    EXPECT_EQ(State(widget), Addr(test.after));
  }
}

// A notice that takes no input rests until its waiting caller closes it.
TEST_F(TextWidgetTest, ANoticeClosesOnTheFirstPollAfterSixtyIdleStepsAndIsThenDeleted) {
  const uint32_t widget = NewTextWidget("x", 1);
  // Accept and back are both held down for the whole test, so a notice that listened to either
  // would end before its sixty steps.
  Press(kActivePad, 0x3);
  int polls = 0;
  // The answer alone is not enough to stop on, since a widget that is built but not yet drawn also
  // answers 1. The loop therefore also waits for the Finish state, which the poll selects once the
  // idle count reaches the limit.
  while (Call<uint32_t>(sym::TextWidget_CloseAfter, widget, int32_t{60}) == 0 ||
         State(widget) != Addr(sym::Widget_FinishStub)) {
    // The bound turns a notice that never closes into a failure instead of an endless loop.
    ASSERT_LT(++polls, 200);
    UpdateParent();
  }
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextWidget, idle_frames)), 60);
  // Finish queues the end, which the queue runs in the same update; the
  // list then deletes the widget.
  UpdateParent();
  EXPECT_TRUE(ListChildren(parent_).empty());
  EXPECT_FALSE(IsLiveBlock(widget));
}

// ---- The prompt task ------------------------------------------------------

TEST_F(TextWidgetTest, APromptStartsWithTheBackAnswerAndACopyOfItsText) {
  const uint32_t result = Alloc(4);
  const uint32_t prompt = NewPrompt(kLongText, result, 1);
  EXPECT_EQ(Peek<uint32_t>(prompt), Addr(sym::TextPromptTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(prompt + offsetof(TextPromptTask, state_routine)), Addr(sym::TextPromptTask_Start));
  EXPECT_EQ(ReadString(prompt + offsetof(TextPromptTask, text)), kLongText);
  EXPECT_EQ(Peek<uint32_t>(prompt + offsetof(TextPromptTask, result_out)), result);
  // The answer word starts as 2, the back answer, so a prompt whose question never comes into
  // being still reports something definite.
  EXPECT_EQ(Peek<int32_t>(prompt + offsetof(TextPromptTask, result)), 2);
  EXPECT_EQ(Peek<int32_t>(prompt + offsetof(TextPromptTask, pad_index)), 1);
}

TEST_F(TextWidgetTest, APromptAsksWithAQuestionOnItsOwnAnswerWord) {
  // The prompt keeps the index it was given and the question applies the controller rule: 1 and 3
  // are taken as they are, while 4 and -2 become the active controller.
  for (const auto& [pad, read] : {std::pair{1, 1}, {3, 3}, {4, kActivePad}, {-2, kActivePad}}) {
    SCOPED_TRACE(pad);
    const uint32_t prompt = NewPrompt(kLongText, 0, pad);
    Call(sym::TextPromptTask_Start, prompt);
    const std::vector<uint32_t> queued = ListChildren(prompt + offsetof(TaskGroup, sequence));
    ASSERT_EQ(queued.size(), 1u);
    const uint32_t question = queued[0];
    EXPECT_EQ(Peek<uint32_t>(question), text_table_);
    EXPECT_EQ(ReadString(question + offsetof(TextWidget, text)), kLongText);
    EXPECT_EQ(Peek<uint32_t>(question + offsetof(TextWidget, input_kind)), 4u);
    // The question writes straight into the prompt's own answer word, so the prompt has to outlive
    // its question.
    EXPECT_EQ(Peek<uint32_t>(question + offsetof(Widget, first)), prompt + offsetof(TextPromptTask, result));
    EXPECT_EQ(Peek<int32_t>(question + offsetof(TextWidget, build_delay)), 0);
    EXPECT_EQ(Peek<uint32_t>(question + offsetof(TextWidget, indicator_mode)), 0u);
    EXPECT_EQ(Peek<int32_t>(question + offsetof(TextWidget, pad_index)), read);
    // Start selects Done at once, while the question is still queued. Done must not report until
    // the queue has finished with the question.
    EXPECT_EQ(Peek<uint32_t>(prompt + offsetof(TextPromptTask, state_routine)), Addr(sym::TextPromptTask_Done));
    // The question reset the answer word when it was made.
    EXPECT_EQ(Peek<int32_t>(prompt + offsetof(TextPromptTask, result)), 0);
  }
}

TEST_F(TextWidgetTest, ABackAnswerReachesTheAskerOneUpdateAfterTheQuestionHasGone) {
  const uint32_t result = Alloc(4);
  // The value 77 is neither answer, so it shows exactly which update first writes the asker's
  // word.
  Poke<int32_t>(result, 77);
  const uint32_t prompt = NewPrompt(kLongText, result, 0);
  // The prompt is linked under the parent so that UpdateParent steps it, and so that the parent's
  // list can delete it at the end.
  LinkAtTail(gp<TaskList>(parent_), gp<Task>(prompt));

  UpdateParent();  // Start, then the question loads its definition
  const uint32_t question = ListChildren(prompt + offsetof(TaskGroup, sequence)).at(0);
  int updates = 0;
  while (State(question) != Addr(sym::Widget_IdleStub)) {
    ASSERT_LT(++updates, 50);
    UpdateParent();
  }
  Press(0, 0x2);
  UpdateParent();  // the back button: answer 2, Finish selected
  Press(0, 0);
  // The answer is now in the prompt's word only. The asker still sees 77 until Done copies it over
  // two updates later.
  EXPECT_EQ(Peek<int32_t>(prompt + offsetof(TextPromptTask, result)), 2);
  UpdateParent();  // Finish ends the question, and the prompt's queue deletes it
  EXPECT_FALSE(IsLiveBlock(question));
  EXPECT_EQ(Peek<int32_t>(result), 77);
  UpdateParent();  // Done reports and ends the prompt
  EXPECT_EQ(Peek<int32_t>(result), 2);
  EXPECT_TRUE(ListChildren(parent_).empty());
  EXPECT_FALSE(IsLiveBlock(prompt));
}

TEST_F(TextWidgetTest, AQuestionThatCouldNotBeShownAnswersBack) {
  const uint32_t result = Alloc(4);
  const uint32_t prompt = NewPrompt(kLongText, result, 0);
  {
    // The allocator fails only within this block, so the prompt is already built and Start is the
    // call that cannot make its question.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::TextPromptTask_Start, prompt);
  }
  EXPECT_TRUE(ListChildren(prompt + offsetof(TaskGroup, sequence)).empty());
  EXPECT_EQ(Peek<uint32_t>(prompt + offsetof(TextPromptTask, state_routine)), Addr(sym::TextPromptTask_Done));
  Call(sym::TextPromptTask_Done, prompt);
  // No question was constructed, so nothing reset the answer word to 0 and the 2 it was created
  // with is what Done reports.
  EXPECT_EQ(Peek<int32_t>(result), 2);
}

TEST_F(TextWidgetTest, DoneWithoutRoomForItsEndTriesAgainNextUpdate) {
  const uint32_t result = Alloc(4);
  const uint32_t prompt = NewPrompt(kLongText, result, 0);
  {
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::TextPromptTask_Done, prompt);
  }
  // Done writes the answer before it tries to queue its end, so the asker has it even though the
  // queue is still empty. The second call only has to succeed in adding that one entry.
  EXPECT_EQ(Peek<int32_t>(result), 2);
  EXPECT_TRUE(ListChildren(prompt + offsetof(TaskGroup, sequence)).empty());
  Call(sym::TextPromptTask_Done, prompt);
  EXPECT_EQ(ListChildren(prompt + offsetof(TaskGroup, sequence)).size(), 1u);
}

TEST_F(TextWidgetTest, DestroyingAPromptFreesItsTextAndItsQuestion) {
  const uint32_t prompt = NewPrompt(kLongText, 0, 0);
  Call(sym::TextPromptTask_Start, prompt);
  // The question is still waiting in the queue and has never been updated. Deleting the prompt
  // must free it all the same, along with the prompt's text.
  const uint32_t question = ListChildren(prompt + offsetof(TaskGroup, sequence)).at(0);
  const uint32_t text = Peek<uint32_t>(prompt + offsetof(TextPromptTask, text) + offsetof(GuestString, buffer));
  Call(sym::TextPromptTask_DeletingDestructor, prompt, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(question));
  EXPECT_FALSE(IsLiveBlock(prompt));
}

}  // namespace
}  // namespace orvane::main_image
