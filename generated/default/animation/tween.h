#pragma once
// Tweens: tasks that move a value from a start to an end value over a fixed
// number of integer steps, eased, once, a number of times or forever.

#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

// Virtual slots after the task's own.
inline constexpr uint32_t kTweenSlotEvaluate = 3;  // (step): stores the value for a step
inline constexpr uint32_t kTweenSlotRestart = 4;

// loopsLeft of a tween that repeats forever.
inline constexpr int32_t kLoopForever = -1;

struct Tween {
  Task task;
  uint8_t started;   // 0 until the first update or a restart starts the run
  uint8_t finished;  // the last run has ended; the next update deletes the tween
  uint8_t pad18[2];
  be<int32_t> step;        // the eased step last stored, -1 after a (re)start
  be<uint32_t> stepCount;  // steps run from 0 to stepCount - 1
  be<uint32_t> elapsed;    // frame-step units into the current run
  be<uint32_t> duration;   // of one run; 0 shows the end value at once
  be<int32_t> loopsLeft;   // including the current run
  be<int32_t> loopCount;   // copied into loopsLeft at every (re)start
  be<int32_t> easing;      // the easing kind
  uint8_t lingerOnEnd;     // stay one more update, finished, after the last run
  uint8_t pad49[3];
};
XRT_CHECK_OFFSET(Tween, started, 16);
XRT_CHECK_OFFSET(Tween, finished, 17);
XRT_CHECK_OFFSET(Tween, step, 20);
XRT_CHECK_OFFSET(Tween, stepCount, 24);
XRT_CHECK_OFFSET(Tween, elapsed, 28);
XRT_CHECK_OFFSET(Tween, duration, 32);
XRT_CHECK_OFFSET(Tween, loopsLeft, 36);
XRT_CHECK_OFFSET(Tween, loopCount, 40);
XRT_CHECK_OFFSET(Tween, easing, 44);
XRT_CHECK_OFFSET(Tween, lingerOnEnd, 48);
XRT_CHECK_SIZE(Tween, 52);

// A tween of N floats.
template <uint32_t N>
struct FloatTween {
  Tween tween;
  be<float> current[N];
  be<float> start[N];
  be<float> end[N];
};
using FloatTween1 = FloatTween<1>;
using FloatTween2 = FloatTween<2>;
using FloatTween3 = FloatTween<3>;
using FloatTween4 = FloatTween<4>;
XRT_CHECK_OFFSET(FloatTween1, start, 56);
XRT_CHECK_SIZE(FloatTween1, 64);
XRT_CHECK_OFFSET(FloatTween2, end, 68);
XRT_CHECK_SIZE(FloatTween3, 88);
XRT_CHECK_OFFSET(FloatTween4, start, 68);
XRT_CHECK_SIZE(FloatTween4, 100);

// A tween of a colour word; its four 8-bit channels move separately.
struct ColourTween {
  Tween tween;
  be<uint32_t> current;
  be<uint32_t> start;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(ColourTween, current, 52);
XRT_CHECK_OFFSET(ColourTween, start, 56);
XRT_CHECK_OFFSET(ColourTween, end, 60);
XRT_CHECK_SIZE(ColourTween, 64);

// The eased step for step i of the tween's run.
uint32_t EaseStep(GuestContext& c, gp<Tween> tween, uint32_t i);

}  // namespace orvane::main_image
