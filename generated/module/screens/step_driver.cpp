// The step driver of the full-screen text screens: one current step routine
// with its argument, run once per frame in place of an event's routine, with
// the text style and option kept safe around each step.
#include "generated/module/events/event_scheduler.h"

namespace orvane::module {
namespace {

constexpr uint32_t kStyleSetBit = 0x80000000;

struct StepState {
  be<uint32_t> menu_flag;
  be<uint32_t> ranking_reset;
  uint8_t reserved_8[4];
  be<uint32_t> routine;
  be<uint32_t> argument;
  be<uint32_t> saved_style;
  uint8_t saved_option;
};
XRT_CHECK_OFFSET(StepState, routine, 12);
XRT_CHECK_OFFSET(StepState, saved_option, 24);

gp<StepState> State(const GuestContext& c) { return c.Data<StepState>(sym::StepState); }

uint8_t& OptionByte(const GuestContext& c) { return *HostOf(c.Address(sym::TextOptionByte)); }

void SetStepRoutine(GuestContext& c, uint32_t routine, uint32_t argument) {
  State(c)->routine = routine;
  State(c)->argument = argument;
}

void RestoreStepText(GuestContext& c) {
  OptionByte(c) = State(c)->saved_option;
  Word(c, sym::TextStyleWord) = State(c)->saved_style.get() | kStyleSetBit;
}

void StepDriver(GuestContext& c, uint32_t serial) {
  const uint8_t option = OptionByte(c);
  OptionByte(c) = 0;
  State(c)->saved_style = Word(c, sym::TextStyleWord).get() & ~kStyleSetBit;
  State(c)->saved_option = option;
  const uint32_t more = c.Call<uint32_t>(State(c)->routine.get(), State(c)->argument.get());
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
  State(c)->ranking_reset = 0;
  State(c)->menu_flag = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SetStepRoutine, SetStepRoutine);
XRT_GUEST_ROUTINE(sym::RestoreStepText, RestoreStepText);
XRT_GUEST_ROUTINE(sym::StepDriver, StepDriver);
XRT_GUEST_ROUTINE(sym::StartStepDriver, StartStepDriver);

}  // namespace orvane::module
