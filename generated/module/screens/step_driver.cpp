// The step driver of the full-screen text screens: one current step routine
// with its argument, run once per frame in place of an event's routine, with
// the text style and option kept safe around each step.
#include "generated/module/events/event_scheduler.h"
#include "generated/module/screens/step_state.h"

namespace orvane::module {

void SetStepRoutine(GuestContext& c, uint32_t routine, uint32_t argument) {
  StepStateOf(c)->routine = routine;
  StepStateOf(c)->argument = argument;
}

namespace {

void RestoreStepText(GuestContext& c) {
  Word(c, sym::TextOptionByte) = StepStateOf(c)->saved_option;
  Word(c, sym::TextStyleWord) = StepStateOf(c)->saved_style.get() | kStyleSetBit;
}

void StepDriver(GuestContext& c, uint32_t serial) {
  // The state keeps the option's low byte, all the option ever holds.
  const uint8_t option = static_cast<uint8_t>(Word(c, sym::TextOptionByte).get());
  Word(c, sym::TextOptionByte) = 0;
  StepStateOf(c)->saved_style = Word(c, sym::TextStyleWord).get() & ~kStyleSetBit;
  StepStateOf(c)->saved_option = option;
  const uint32_t more = c.Call<uint32_t>(StepStateOf(c)->routine.get(), StepStateOf(c)->argument.get());
  RestoreStepText(c);
  // The sequence ended: the event stops at the runner's next pass.
  if (more == 0) QueueEventStopWithRoutine(c, serial, c.Address(sym::RestoreStepText));
}

void StartStepDriver(GuestContext& c, uint32_t serial) {
  c.Call(sym::ResetPressCounter);
  SetStepRoutine(c, c.Address(sym::FirstMenuStep), 0);
  if (const gp<EventNode> node(FindEventNode(c, serial)); node) {
    node->routine = c.Address(sym::StepDriver);
  }
  StepStateOf(c)->ranking_reset = 0;
  StepStateOf(c)->menu_flag = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SetStepRoutine, SetStepRoutine);
XRT_GUEST_ROUTINE(sym::RestoreStepText, RestoreStepText);
XRT_GUEST_ROUTINE(sym::StepDriver, StepDriver);
XRT_GUEST_ROUTINE(sym::StartStepDriver, StartStepDriver);

}  // namespace orvane::module
