// The moving pieces of the lead-in's selection screen: three panels that
// slide in and out, ten pieces that spiral in to their places leaving a
// trail, the pools of its short-lived screen effects and grid flashes, and
// a word it hands over.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/stage/selection_work.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace selection_pieces {

// Each slide has an odd start state and an even running state. StepPanel sets up the start state
// and falls through into the running one in the same call, so a slide moves on from the call that
// starts it. StopPanel then returns the panel to idle.
enum PanelState : uint32_t {
  kPanelIdle = 0,
  kStartInFromAbove = 1,
  kSlideIn = 2,
  kStartOut = 3,
  kSlideOut = 4,
  kStartInFromSide = 5,
  kSlideInFromSide = 6,
  kStartOutDown = 7,
  kSlideOutDown = 8,
};
enum PieceState : uint32_t { kPieceWaiting = 0, kSpiralling = 1, kSettling = 2, kSettled = 3 };

// The two side angles lie 256 apart, so they point opposite ways along x.
constexpr uint32_t kDown = 256, kSideLeft = 384, kSideRight = 128;
constexpr int32_t kSmall = 64, kFull = 128, kScaleStep = 4;
// A slide takes 64 / step frames, rounded down: step 4 gives 16 frames and a top speed of 64, step
// 5 gives 12 frames and 60. A step above 64 gives none.
constexpr int32_t kSlideSpan = 64;
constexpr uint32_t kOpaque = 255;
constexpr int32_t kSettleStep = 0x2000, kSettleLimit = 0x20000;
constexpr int32_t kFadeStep = 4;
constexpr uint32_t kFlashKind = 6, kLastLevelledKind = 5;

// The panel's step along its angle, times `scale`.
int32_t AlongX(const GuestContext& c, const SlidePanel& p, int32_t scale) {
  return MulWrap(MulWrap(Sine(c, p.angle), p.speed), scale);
}
int32_t AlongY(const GuestContext& c, const SlidePanel& p, int32_t scale) {
  // The 128 is a quarter turn in these angle units, which makes this the cosine that goes with
  // AlongX's sine.
  return MulWrap(MulWrap(Sine(c, p.angle.get() + 128), p.speed), scale);
}

void ResetPanel(SlidePanel& p, uint32_t angle, int32_t scale) {
  p.level = kOpaque;
  p.x = 0;
  p.y = 0;
  p.angle = angle;
  p.scale = scale;
  p.speed = 0;
}

// An arriving panel clears its offsets, which drops whatever the steps left over; a departing one
// keeps them and so stays where its slide ended.
void StopPanel(SlidePanel& p, bool clear_offsets) {
  if (clear_offsets) {
    p.x = 0;
    p.y = 0;
  }
  p.state = kPanelIdle;
  p.speed = 0;
}

// Runs the ramp from StepPanel backwards: it moves first, then slows, so the speeds used are n *
// step down to step. With step 4 that is 64, 60 and so on to 4, while the scale grows from 64 to
// 128 in the same 16 frames.
void SlidePanelIn(const GuestContext& c, SlidePanel& p, int32_t step, int32_t scale) {
  p.scale = std::min(p.scale.get() + kScaleStep, kFull);
  p.x = SubWrap(p.x, AlongX(c, p, scale));
  p.y = SubWrap(p.y, AlongY(c, p, scale));
  p.speed = SubWrap(p.speed, step);
  if (p.speed.get() <= 0) StopPanel(p, true);
}

// Counts frames instead of watching the speed, which starts at 0 and only grows; the first frame
// therefore changes the scale but not the position.
void SlidePanelOut(const GuestContext& c, SlidePanel& p, int32_t step) {
  p.scale = std::max(p.scale.get() - kScaleStep, kSmall);
  p.x = AddWrap(p.x, AlongX(c, p, 8));
  p.y = AddWrap(p.y, AlongY(c, p, 8));
  p.speed = AddWrap(p.speed, step);
  p.steps = SubWrap(p.steps, 1);
  if (p.steps.get() <= 0) StopPanel(p, false);
}

void StepPanel(const GuestContext& c, SlidePanel& p, int32_t step, int32_t n, uint32_t side_angle) {
  switch (p.state.get()) {
    case kStartInFromAbove:
      ResetPanel(p, kDown, kSmall);
      // Places the panel at the far end by summing the speeds the slide will use, and leaves the
      // speed at its peak for SlidePanelIn to bring down.
      for (int32_t i = 0; i < n; ++i) {
        p.speed = AddWrap(p.speed, step);
        p.y = SubWrap(p.y, MulWrap(p.speed, 1 << 14));
      }
      p.state = kSlideIn;
      [[fallthrough]];
    case kSlideIn:
      SlidePanelIn(c, p, step, 4);
      break;
    case kStartOut:
      ResetPanel(p, side_angle, kFull);
      p.steps = n;
      p.state = kSlideOut;
      [[fallthrough]];
    case kSlideOut:
      SlidePanelOut(c, p, step);
      break;
    case kStartInFromSide:
      ResetPanel(p, side_angle, kSmall);
      // Uses the same scale of 8 as the slide back, so the steps in cancel these exactly as long
      // as the step doesn't change on the way.
      for (int32_t i = 0; i < n; ++i) {
        p.speed = AddWrap(p.speed, step);
        p.x = AddWrap(p.x, AlongX(c, p, 8));
        p.y = AddWrap(p.y, AlongY(c, p, 8));
      }
      p.state = kSlideInFromSide;
      [[fallthrough]];
    case kSlideInFromSide:
      SlidePanelIn(c, p, step, 8);
      break;
    case kStartOutDown:
      ResetPanel(p, kDown, kFull);
      p.steps = n;
      p.state = kSlideOutDown;
      [[fallthrough]];
    case kSlideOutDown:
      SlidePanelOut(c, p, step);
      break;
    default:
      break;
  }
}

void StepInOutSlides(GuestContext& c) {
  const gp<SelectionWork> w = SelectionWorkOf(c);
  const int32_t step = w->slide_step;
  // A step of 0 gives no steps.
  const int32_t n = step == 0 ? 0 : kSlideSpan / step;
  const uint32_t side_angle = w->slide_side.get() != 0 ? kSideRight : kSideLeft;
  for (SlidePanel& p : w->panels) StepPanel(c, p, step, n, side_angle);
}

// An entry is free while its spin is 0. When all are taken, the trail point is dropped.
void RecordTrail(gp<SelectionWork> w, const SpiralPiece& piece, uint32_t index) {
  for (TrailEntry& t : w->trail) {
    if (t.spin.get() != 0) continue;
    t.spin = piece.spin.get();
    t.piece = index;
    t.x = piece.x.get();
    t.y = piece.y.get();
    return;
  }
}

void StepSpiralPieces(GuestContext& c) {
  const gp<SelectionWork> w = SelectionWorkOf(c);
  for (uint32_t k = 0; k < kSelectionPieces; ++k) {
    SpiralPiece& p = w->pieces[k];
    switch (p.state.get()) {
      case kPieceWaiting:
        if (w->pieces_start.get() <= 0) break;
        p.countdown = SubWrap(p.countdown, 1);
        // The piece first moves on the next call, not on this one.
        if (p.countdown.get() <= 0) p.state = kSpiralling;
        break;
      case kSpiralling: {
        const uint32_t a = p.angle;
        const int32_t r = p.radius;
        const int32_t step = w->spiral_step;
        // The move uses the radius from before this frame's decrease, so the steps shorten as the
        // piece closes in. Radius 60 with a step of 4 lands after 15 frames.
        p.y = SubWrap(p.y, MulWrap(MulWrap(2, Sine(c, a + 128)), r));
        p.x = SubWrap(p.x, MulWrap(MulWrap(2, Sine(c, a)), r));
        p.spin = AddWrap(p.spin, MulWrap(4, step));
        p.radius = SubWrap(r, step);
        if (p.radius.get() <= 0) {
          // Offsets are relative to the piece's place, so 0 puts it exactly there whatever the
          // sums left.
          p.x = 0;
          p.y = 0;
          p.spin = static_cast<int32_t>(kOpaque);
          p.radius = 0;
          p.fade = static_cast<int32_t>(kOpaque);
          p.state = kSettling;
        }
        // Recorded after the landing check, so the last trail entry holds the final place with
        // spin 255.
        RecordTrail(w, p, k);
        break;
      }
      case kSettling:
        p.fade = SubWrap(p.fade, kFadeStep);
        p.settle_a = SubWrap(p.settle_a, kSettleStep);
        p.settle_b = AddWrap(p.settle_b, kSettleStep);
        // From 0, the two settle words reach their opposite limits in 16 frames, by which time the
        // fade has gone from 255 to 191 and stays there.
        if (p.settle_a.get() <= -kSettleLimit) {
          p.settle_a = -kSettleLimit;
          p.settle_b = kSettleLimit;
          p.state = kSettled;
        }
        break;
      default:
        break;
    }
  }
}

// The first free record of a pool, or null when all are in use.
template <size_t N>
ScreenEffect* FreeRecord(ScreenEffect (&pool)[N]) {
  for (ScreenEffect& e : pool) {
    if (e.phase.get() == 0) return &e;
  }
  return nullptr;
}

void AddScreenEffect(GuestContext& c, uint32_t kind, uint32_t x, uint32_t y, uint32_t speed,
                     uint32_t angle, uint32_t delay) {
  ScreenEffect* e = FreeRecord(SelectionWorkOf(c)->effects);
  if (!e) return;
  e->kind = kind;
  // A nonzero phase claims the record. Kinds above 5 stop after this and leave its other fields as
  // they were.
  e->phase = 1;
  if (kind > kLastLevelledKind) return;
  e->level = kind == 0 ? 64 : kind == kLastLevelledKind ? static_cast<int32_t>(kOpaque) : 0;
  e->x = static_cast<int32_t>(x);
  e->y = static_cast<int32_t>(y);
  e->speed = static_cast<int32_t>(speed);
  e->angle = angle;
  e->delay = static_cast<int32_t>(delay);
}

// Flashes have their own pool, so a full effects pool doesn't hold them back; when this pool is
// full, the request is dropped.
void AddGridFlash(GuestContext& c, uint32_t x, uint32_t y, uint32_t speed, uint32_t angle) {
  ScreenEffect* e = FreeRecord(SelectionWorkOf(c)->flashes);
  if (!e) return;
  e->x = static_cast<int32_t>(x);
  e->y = static_cast<int32_t>(y);
  e->phase = 1;
  e->kind = kFlashKind;
  e->speed = static_cast<int32_t>(speed);
  e->angle = angle;
  e->level = static_cast<int32_t>(kOpaque);
  e->delay = 0;
}

// A panel counts from the moment its start state is set, before its first step, until StopPanel
// makes it idle.
uint32_t AnySlideActive(GuestContext& c) {
  for (const SlidePanel& p : SelectionWorkOf(c)->panels) {
    if (p.state.get() != kPanelIdle) return 1;
  }
  return 0;
}

uint32_t ExchangeSubProcessWord(GuestContext& c, uint32_t value) {
  const gp<SelectionWork> w = SelectionWorkOf(c);
  const uint32_t old = w->shared_word;
  w->shared_word = value;
  return old;
}

}  // namespace selection_pieces
}  // namespace

XRT_GUEST_ROUTINE(sym::StepInOutSlides, selection_pieces::StepInOutSlides);
XRT_GUEST_ROUTINE(sym::StepSpiralPieces, selection_pieces::StepSpiralPieces);
XRT_GUEST_ROUTINE(sym::AddScreenEffect, selection_pieces::AddScreenEffect);
XRT_GUEST_ROUTINE(sym::AddGridFlash, selection_pieces::AddGridFlash);
XRT_GUEST_ROUTINE(sym::AnySlideActive, selection_pieces::AnySlideActive);
XRT_GUEST_ROUTINE(sym::ExchangeSubProcessWord, selection_pieces::ExchangeSubProcessWord);

}  // namespace orvane::module
