// The tween task: each update advances the run's time by the frame step,
// maps the time to a step, eases it, and evaluates the value when the eased
// step changed. The value classes evaluate a step by weighting the start
// and end values.

#include "generated/default/animation/tween.h"

#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

void Restart(GuestContext&, gp<Tween> tween) {
  tween->started = 1;
  tween->elapsed = 0;
  tween->step = -1;
  tween->loopsLeft = tween->loopCount.get();
}

void Evaluate(GuestContext& c, gp<Tween> tween, uint32_t step) {
  c.CallVirtual(tween, kTweenSlotEvaluate, step);
}

// The last run has ended: deleted at the end of this frame, or kept for one
// more update with finished set.
void EndRun(gp<Tween> tween) {
  if (tween->lingerOnEnd == 0) {
    tween->task.state = kTaskFinished;
  } else {
    tween->finished = 1;
  }
}

uint32_t EasedStepAt(GuestContext& c, gp<Tween> tween) {
  const uint32_t last = tween->stepCount - 1;
  // A quotient that overflows gives 0.
  const int32_t i = Divide(MulWrap(static_cast<int32_t>(tween->elapsed.get()), static_cast<int32_t>(last)),
                           static_cast<int32_t>(tween->duration.get()));
  return EaseStep(c, tween, static_cast<uint32_t>(i));
}

void Update(GuestContext& c, gp<Tween> tween) {
  if (tween->started == 0) Restart(c, tween);
  if (tween->finished != 0) {
    tween->finished = 0;
    tween->task.state = kTaskFinished;
    return;
  }
  if (tween->duration == 0) {
    Evaluate(c, tween, tween->stepCount - 1);
    EndRun(tween);
    return;
  }

  const int32_t frame_step = TruncateSaturate(c.Call<float>(sym::GameApp_GetFrameStep));
  tween->elapsed = tween->elapsed + static_cast<uint32_t>(frame_step);

  if (tween->elapsed >= tween->duration) {
    bool last_run = false;
    if (tween->loopsLeft != kLoopForever) {
      tween->loopsLeft = SubWrap(tween->loopsLeft, 1);
      last_run = tween->loopsLeft == 0;
    }
    if (last_run) {
      // The end step is evaluated below, unless it already is the stored one.
      tween->elapsed = tween->duration.get();
      EndRun(tween);
    } else {
      // The next run starts from the time left over; its first step is shown
      // whatever the eased step is.
      tween->elapsed = tween->elapsed % tween->duration;
      tween->step = static_cast<int32_t>(EasedStepAt(c, tween));
      Evaluate(c, tween, 0);
      return;
    }
  }

  const uint32_t eased = EasedStepAt(c, tween);
  const int32_t previous = tween->step;
  tween->step = static_cast<int32_t>(eased);
  if (static_cast<int32_t>(eased) != previous) Evaluate(c, tween, eased);
}

// The weight of the end value for a step, from the signed step and last
// step (the last step is -1 for a tween of no steps).
float EndWeight(uint32_t step, uint32_t last) {
  return static_cast<float>(static_cast<int32_t>(step)) / static_cast<float>(static_cast<int32_t>(last));
}

// start w + end t with the product by the start weight fused into the sum.
float FusedBlend(float start, float end, float w, float t) { return FusedMulAdd(start, w, t * end); }
// Both products rounded, then summed.
float RoundedBlend(float start, float end, float w, float t) { return t * end + w * start; }

template <uint32_t N, float (*Blend)(float, float, float, float)>
void EvaluateFloats(GuestContext& c, gp<FloatTween<N>> tween, uint32_t s) {
  const uint32_t last = tween->tween.stepCount - 1;
  if (s == last) {
    for (uint32_t k = 0; k < N; ++k) tween->current[k] = tween->end[k];
    return;
  }
  const float t = EndWeight(s, last);
  const float w = ImageFloat(c, sym::OneFloat) - t;
  for (uint32_t k = 0; k < N; ++k) tween->current[k] = Blend(tween->start[k], tween->end[k], w, t);
}

void EvaluateColour(GuestContext& c, gp<ColourTween> tween, uint32_t s) {
  const uint32_t last = tween->tween.stepCount - 1;
  if (s == last) {
    tween->current = tween->end.get();
    return;
  }
  const float t = EndWeight(s, last);
  const float w = ImageFloat(c, sym::OneFloat) - t;
  uint32_t colour = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    const auto a = static_cast<float>((tween->start >> (8 * k)) & 0xFF);
    const auto b = static_cast<float>((tween->end >> (8 * k)) & 0xFF);
    const float v = c.Call<float>(sym::FloorValue, FusedBlend(a, b, w, t));
    // Not clamped: a channel result beyond 8 bits runs into the next channel.
    colour |= static_cast<uint32_t>(TruncateSaturate(v)) << (8 * k);
  }
  tween->current = colour;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Tween_Update, Update);
XRT_GUEST_ROUTINE(sym::Tween_Restart, Restart);
XRT_GUEST_ROUTINE(sym::FloatTween1_Evaluate, (EvaluateFloats<1, FusedBlend>));
XRT_GUEST_ROUTINE(sym::FloatTween2_Evaluate, (EvaluateFloats<2, RoundedBlend>));
XRT_GUEST_ROUTINE(sym::FloatTween3_Evaluate, (EvaluateFloats<3, RoundedBlend>));
XRT_GUEST_ROUTINE(sym::FloatTween4_Evaluate, (EvaluateFloats<4, FusedBlend>));
XRT_GUEST_ROUTINE(sym::ColourTween_Evaluate, EvaluateColour);

}  // namespace orvane::main_image
