// A layout's time each frame: moved by its rate times the frame step,
// stopped or wrapped at the ends of its range, and its keys stepped or
// sought to the new time.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/parameter_blocks.h"

namespace orvane::main_image {
namespace {

// Out of its range, a layout either wrapped round its loop, and its keys are
// sought at the new time, or stops with its key time at the end it left by.
void LeaveRange(gp<AnimatedLayout> layout, bool wrapped, float end) {
  if (wrapped) {
    layout->key_time = layout->time.get();
    layout->seek_request = 1;
  } else {
    layout->key_time = end;
    layout->block_applied = 0;
  }
}

// Wraps t by whole loops while `outside` holds, storing each step; false
// when a step leaves t as it was (a time too large for the loop to move),
// which the caller plays as an end.
template <typename Outside>
bool WrapTime(gp<AnimatedLayout> layout, float t, float from, float to, Outside outside) {
  do {
    const float wrapped = (t - from) + to;
    if (wrapped == t) return false;
    t = wrapped;
    layout->time = t;
  } while (outside(t));
  return true;
}

void PlayBackward(GuestContext& c, gp<AnimatedLayout> layout, float zero, bool loops) {
  const float t = layout->time;
  const float start = float(layout->loop_start.get());
  if (t < zero || t < start) {
    const auto below = [start](float x) { return x < start; };
    const bool wrapped = loops && (!below(t) || WrapTime(layout, t, start, float(layout->end_frame.get()), below));
    if (!wrapped) layout->time = zero;
    LeaveRange(layout, wrapped, zero);
  }
  if (!layout->seek_request) {
    StepKeysBackward(c, layout);
    return;
  }
  layout->seek_request = 0;
  if (layout->time.get() == zero) {
    layout->time = float(layout->end_frame.get());
    layout->key_time = float(layout->end_frame.get());
  }
  SeekKeys(c, layout);
}

void PlayForward(GuestContext& c, gp<AnimatedLayout> layout, bool loops) {
  const float t = layout->time;
  const float end = float(layout->end_frame.get());
  if (!(t < end)) {
    const auto past = [end](float x) { return !(x < end); };
    // A time that is no number has no place in the loop either.
    LeaveRange(layout, loops && t == t && WrapTime(layout, t, end, float(layout->loop_start.get()), past), end);
  }
  if (!layout->seek_request) {
    StepKeysForward(c, layout);
    return;
  }
  layout->seek_request = 0;
  SeekKeys(c, layout);
}

}  // namespace

void RunPhaseRoutines(GuestContext& c, gp<AnimatedLayout> layout, float step) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  layout->dt = layout->rate * step;
  if (layout->angle_block_read) UpdateAngleBlock(c, layout, kKeepBlockTime);
  if (!layout->block_applied) return;

  if (!layout->time_set) {
    layout->time = layout->time + layout->dt;
    const float end = float(layout->end_frame.get());
    layout->key_time = layout->time < end ? layout->time.get() : end;
  }
  // A loop that starts at or past its end would wrap for ever: such a
  // range plays as one that does not loop.
  const bool loops = layout->loop_start >= 0 && layout->loop_start < layout->end_frame;
  if (layout->dt < zero) {
    PlayBackward(c, layout, zero, loops);
  } else {
    PlayForward(c, layout, loops);
  }
}

void AdvanceTime(GuestContext& c, gp<AnimatedLayout> layout) {
  RunPhaseRoutines(c, layout, c.Call<float>(sym::FrameStepAsFloat));
}

XRT_GUEST_ROUTINE(sym::RunPhaseRoutines, RunPhaseRoutines);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_AdvanceTime, AdvanceTime);

}  // namespace orvane::main_image
