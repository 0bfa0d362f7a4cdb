/*
 * Exercises a driver that takes over an existing event and runs menu steps from it, one per pass
 * of CallTableRoutines. The fixture creates the event and a step double that spoils the text
 * words; StartStepDriver hands the event over, and later passes show the words put back and the
 * event stopped. SetWord takes the value before the index, so SetWord(sym::StepState, 1, 0) puts 1
 * in word 0.
 */
#include <gtest/gtest.h>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An event that the driver takes over, and step routines that change the
// text style and option and answer what the test says.
class StepDriverTest : public ModuleTest {
 protected:
  StepDriverTest() {
    Scheduler(Guest()).serial = 40;
    RegisterRoutine(ThisImage(), sym::ResetPressCounter);
    RegisterRoutine(ThisImage(), sym::FindEventRequest, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::FirstMenuStep, [this](PPCContext& c, uint8_t*) {
      seen_option_ = Peek<uint32_t>(Addr(sym::TextOptionByte));
      Poke<uint32_t>(Addr(sym::TextOptionByte), 1);
      Poke<uint32_t>(Addr(sym::TextStyleWord), 0x12345678);
      // With steps_left_ at 2 the first call answers 1 (2 > 1, go on) and the second answers 0 (1
      // > 1 fails, finished).
      c.r3 = steps_left_-- > 1 ? 1 : 0;
    });
    GuestContext c = Guest();
    serial_ = SetEventEntry(c, NewRoutine(), 5, 0);
    Call(sym::CallTableRoutines);
  }
  uint32_t serial_ = 0;
  int steps_left_ = 2;
  uint32_t seen_option_ = 0xFF;
};

TEST_F(StepDriverTest, RunsTheStepAndRestoresTheTextWords) {
  SetWord(sym::StepState, 1, 0);
  SetWord(sym::StepState, 1, 1);
  Call(sym::StartStepDriver, serial_);
  EXPECT_EQ(CallsTo(Addr(sym::ResetPressCounter)), 1u);
  EXPECT_EQ(WordAt(sym::StepState, 0), 0u);
  EXPECT_EQ(WordAt(sym::StepState, 1), 0u);
  EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::FirstMenuStep));
  Poke<uint32_t>(Addr(sym::TextOptionByte), 3);
  SetWord(sym::TextStyleWord, 0x80ABCDEF);
  Call(sym::CallTableRoutines);
  EXPECT_EQ(seen_option_, 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TextOptionByte)), 3u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80ABCDEFu);
  // The second step ends the sequence; the next pass stops the event with
  // the text restored once more.
  Call(sym::CallTableRoutines);
  GuestContext c = Guest();
  EXPECT_EQ(EventTableLookup(c, serial_), 1u);
  // The live word is spoiled before the last pass, so the value expected below has to come from a
  // copy kept since an earlier pass.
  SetWord(sym::TextStyleWord, 0);
  ClearCalls();
  Call(sym::CallTableRoutines);
  EXPECT_EQ(EventTableLookup(c, serial_), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::FirstMenuStep)), 0u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80ABCDEFu);
}

TEST_F(StepDriverTest, ASerialWithoutAnEventInstallsNothing) {
  Call(sym::StartStepDriver, serial_ + 1);
  GuestContext c = Guest();
  EXPECT_NE(gp<EventNode>(FindEventNode(c, serial_))->routine.get(), Addr(sym::StepDriver));
  // The first step is stored even though no event was taken over.
  EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::FirstMenuStep));
}

}  // namespace
}  // namespace orvane::module
