// The result screen's state and motion: the start, the per-frame step with
// its three phases, the set-up and run routines of the five layouts and the
// banners' slide and flash.
//
// Sections:
//   [start]    StartResultScreen
//   [layouts]  the layouts' set-up tables and routines
//   [timeline] the layouts' run rules and routines
//   [banners]  StepResultBanners
//   [step]     StepResultScreen
#include <algorithm>
#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/result_screen.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace result_screen {

constexpr int32_t kPixel = 0x10000;
constexpr int32_t kOpaque = 255;
constexpr int32_t kStartShade = 128, kDarkestShade = 64, kShadeStep = 2;
constexpr int32_t kBannerRollFrames = 16, kBannerDeceleration = 48, kBannerRollShift = 12;
constexpr int32_t kBannerBDelay = 12;
constexpr int32_t kFlashStart = 239, kFlashStep = 16;  // 239: the first flash step runs at once
constexpr uint32_t kQuarterTurn = 128, kHalfTurn = 256;

constexpr int32_t Px(int32_t pixels) { return pixels * kPixel; }

// A panel moves by its speed along its angle.
void MovePanel(const GuestContext& c, ResultPanel& p) {
  const uint32_t angle = static_cast<uint32_t>(p.angle.get());
  p.offset_x = AddWrap(p.offset_x, MulWrap(p.speed.get(), Sine(c, angle)));
  p.offset_y = AddWrap(p.offset_y, MulWrap(p.speed.get(), Sine(c, angle + kQuarterTurn)));
}

// Fades a panel by `step`; at 0 it is done.
void FadePanel(ResultPanel& p, int32_t step) {
  p.alpha = p.alpha - step;
  if (p.alpha.get() <= 0) {
    p.alpha = 0;
    p.state = 1;
  }
}

}  // namespace result_screen
}  // namespace

// ---- [start] ---------------------------------------------------------------

// The banners start off screen, as far out as their sixteen decelerating
// moving frames will carry them back: A below the screen, B to its right.
void StartResultScreen(GuestContext& c, uint32_t selector, uint32_t variant) {
  using namespace result_screen;
  const gp<StageResultWork> w = ResultWork(c);
  c.Call(sym::memset, w.address(), 0u, static_cast<uint32_t>(sizeof(StageResultWork)));

  w->selector = selector;
  w->phase = kResultPhaseSetUp;
  w->running = 1;
  w->shade = kStartShade;
  w->variant = variant;

  ResultBanner& a = w->banner_a;
  a.angle = static_cast<int32_t>(kHalfTurn);
  a.deceleration = kBannerDeceleration;
  for (int32_t k = 0; k < kBannerRollFrames; ++k) {
    a.amplitude = a.amplitude + kBannerDeceleration;
    a.x = 0;
    a.y = a.y - (a.amplitude << kBannerRollShift);
  }

  ResultBanner& b = w->banner_b;
  b.delay = kBannerBDelay;
  b.angle = static_cast<int32_t>(kQuarterTurn);
  b.deceleration = kBannerDeceleration;
  for (int32_t k = 0; k < kBannerRollFrames; ++k) {
    b.amplitude = b.amplitude + kBannerDeceleration;
    b.y = 0;
    b.x = b.x + (b.amplitude << kBannerRollShift);
  }

  w->player_banners[0].y = 0;
  w->player_banners[1].y = 0;
}

namespace {
namespace result_screen {

// ---- [layouts] -------------------------------------------------------------

// Layout 1's sliding panels start at their speed, angle and alpha.
void StartSlidingPanel(ResultPanel& p, int32_t speed, int32_t angle, int32_t alpha) {
  p.delay = 0;
  p.speed = speed;
  p.angle = angle;
  p.alpha = alpha;
  p.state = 0;
  p.offset_x = 0;
}

struct Point {
  int32_t x, y;  // whole pixels
};

// A panel of a layout's set-up: a fixed angle, or the angle toward one point
// from another.
struct PanelSetUp {
  uint32_t panel;
  int32_t speed;
  std::optional<int32_t> angle;
  Point toward, from;
  int32_t alpha;
  Point base;
  uint32_t first_id;
  DataSymbol table;
  int32_t count;
};

constexpr PanelSetUp kLayout2[] = {
    {1, 24, {}, {128, 136}, {192, 104}, 0, {192, 104}, 8307, sym::ResultLayout2Panel1Layout, 182},
    {2, 36, {}, {59, 132}, {134, 156}, 0, {134, 156}, 8556, sym::ResultLayout2Panel2Layout, 39},
    {3, 80, {}, {120, 144}, {240, 168}, 255, {240, 168}, 8595, sym::ResultLayout2Panel3Layout, 4},
    {4, 28, {}, {168, -16}, {240, 16}, 239, {240, 16}, 8489, sym::ResultLayout2Panel4Layout, 67},
};
constexpr PanelSetUp kLayout3[] = {
    {1, 16, 128, {}, {}, 0, {48, 0}, 8609, sym::ResultLayout3Panel1Layout, 135},
    {2, 16, {}, {120, 176}, {88, 208}, 0, {88, 208}, 8828, sym::ResultLayout3Panel2Layout, 49},
    {3, 24, {}, {176, 54}, {240, 32}, 255, {240, 32}, 8744, sym::ResultLayout3Panel3Layout, 84},
};
constexpr PanelSetUp kLayout4[] = {
    {1, 22, 128, {}, {}, 255, {43, 72}, 8887, sym::ResultLayout4Panel1Layout, 153},
    {2, 28, 384, {}, {}, 0, {104, 160}, 9133, sym::ResultLayout4Panel2Layout, 52},
    {3, 22, {}, {192, 176}, {152, 96}, 255, {152, 96}, 9040, sym::ResultLayout4Panel3Layout, 93},
};
// The second and third panels show the same sprites from two base points.
// The first panel aims from a point other than its base: the game's values.
constexpr PanelSetUp kLayoutDefault[] = {
    {1, 12, {}, {256, 288}, {220, 232}, 255, {152, 216}, 9195, sym::ResultDefaultPanel1Layout, 143},
    {2, 24, {}, {184, 176}, {220, 232}, 0, {220, 232}, 9338, sym::ResultDefaultPanel2Layout, 231},
    {3, 32, {}, {64, 24}, {0, 88}, 0, {0, 88}, 9338, sym::ResultDefaultPanel2Layout, 231},
};

template <size_t N>
void SetUpLayout(GuestContext& c, const PanelSetUp (&panels)[N]) {
  const gp<StageResultWork> w = ResultWork(c);
  ResultPanel& fade = w->panels[0];
  fade.delay = 0;
  fade.alpha = 0;
  fade.state = 0;
  fade.first_id = 0;

  for (const PanelSetUp& s : panels) {
    ResultPanel& p = w->panels[s.panel];
    p.delay = 0;
    p.speed = s.speed;
    p.angle = s.angle ? *s.angle
                      : static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, Px(s.toward.x), Px(s.toward.y),
                                                              Px(s.from.x), Px(s.from.y)));
    p.alpha = s.alpha;
    p.state = 0;
    p.offset_x = 0;
    p.offset_y = 0;
    p.base_x = Px(s.base.x);
    p.base_y = Px(s.base.y);
    p.first_id = static_cast<int32_t>(ResultScreenSpriteId(s.first_id));
    p.table = c.Address(s.table);
    p.count = s.count;
  }

  w->frame = 0;
}

void SetUpResultLayout2(GuestContext& c) { SetUpLayout(c, kLayout2); }
void SetUpResultLayout3(GuestContext& c) { SetUpLayout(c, kLayout3); }
void SetUpResultLayout4(GuestContext& c) { SetUpLayout(c, kLayout4); }
void SetUpResultLayoutDefault(GuestContext& c) { SetUpLayout(c, kLayoutDefault); }

// ---- [timeline] ------------------------------------------------------------

// Layout 1: the first panel fades in and straight back out, the second
// fades in to 192, and the third waits, then fades the screen to full.
constexpr int32_t kLayout1FadeStep = 4, kLayout1SecondStep = 3, kLayout1SecondTop = 192;
constexpr int32_t kLayout1ScreenFadeStep = 5;

void RunResultLayout1(GuestContext& c) {
  const gp<StageResultWork> w = ResultWork(c);
  ResultPanel& first = w->panels[0];
  ResultPanel& second = w->panels[1];
  ResultPanel& screen_fade = w->panels[2];

  first.offset_x = AddWrap(first.offset_x, MulWrap(first.speed.get(), Sine(c, static_cast<uint32_t>(first.angle.get()))));
  if (first.state.get() == 0) {
    first.alpha = first.alpha + kLayout1FadeStep;
    if (first.alpha.get() >= kOpaque) {
      // The fade-out starts at once from full.
      first.state = 1;
      first.alpha = kOpaque;
    }
  }
  if (first.state.get() == 1) {
    first.alpha = first.alpha - kLayout1FadeStep;
    if (first.alpha.get() <= 0) {
      first.alpha = 0;
      first.state = 2;
    }
  }

  second.alpha = std::min(second.alpha + kLayout1SecondStep, kLayout1SecondTop);
  second.offset_x =
      AddWrap(second.offset_x, MulWrap(second.speed.get(), Sine(c, static_cast<uint32_t>(second.angle.get()))));

  if (screen_fade.delay.get() != 0) {
    screen_fade.delay = screen_fade.delay - 1;
    return;
  }
  screen_fade.alpha = screen_fade.alpha + kLayout1ScreenFadeStep;
  if (screen_fade.alpha.get() >= kOpaque) {
    screen_fade.alpha = kOpaque;
    w->phase = kResultPhaseBanners;
  }
}

// A stretch of a panel's alpha curve up to frame `last`: a rise from 0 to
// `level` or a fall from `level` to 0 over `length` frames from `origin`.
struct AlphaSpan {
  enum Shape { kRise, kFall } shape;
  int32_t last, level, origin, length;
};

// What a panel does after its spans: fade by a step each frame until 0,
// end at 0, end at full or end with its alpha as it is.
struct AlphaEnd {
  enum Kind { kFade, kOut, kFull, kKeep } kind;
  int32_t step;
};

// A panel's rule in a layout's timeline. It moves from frame `moves_from`
// while animating (or every frame when `always_moves`), and its alpha
// follows its spans from frame `fades_from` while animating.
struct PanelRule {
  uint32_t panel;
  bool always_moves;
  int32_t moves_from, fades_from;
  AlphaSpan spans[2];
  uint32_t span_count;
  AlphaEnd end;
};

// The end ramp: from frame `start` the first panel fades the screen to full
// over `length` frames; at frame 129 the banners begin.
struct EndRamp {
  int32_t start, length;
};
constexpr int32_t kTimelineEnd = 128;

constexpr AlphaSpan::Shape kRise = AlphaSpan::kRise, kFall = AlphaSpan::kFall;

constexpr PanelRule kTimeline2[] = {
    {1, true, 0, 0, {{kRise, 40, 255, 0, 40}}, 1, {AlphaEnd::kFull, 0}},
    {4, false, 0, 44, {}, 0, {AlphaEnd::kFade, 10}},
    {3, false, 32, 45, {}, 0, {AlphaEnd::kFade, 7}},
    {2, false, 42, 42, {{kRise, 62, 255, 42, 20}}, 1, {AlphaEnd::kFade, 6}},
};
constexpr PanelRule kTimeline3[] = {
    {1, true, 0, 0, {{kFall, 128, 255, 0, 128}}, 1, {AlphaEnd::kOut, 0}},
    {3, false, 0, 0, {{kFall, 60, 255, 0, 60}}, 1, {AlphaEnd::kOut, 0}},
    {2, false, 32, 32, {{kRise, 64, 239, 32, 32}}, 1, {AlphaEnd::kFade, 6}},
};
constexpr PanelRule kTimeline4[] = {
    {1, true, 0, 25, {{kFall, 103, 255, 25, 78}}, 1, {AlphaEnd::kOut, 0}},
    {3, false, 0, 0, {{kFall, 60, 255, 0, 60}}, 1, {AlphaEnd::kOut, 0}},
    {2, false, 49, 49, {{kRise, 64, 239, 49, 15}, {kFall, 103, 239, 65, 38}}, 2, {AlphaEnd::kKeep, 0}},
};
constexpr PanelRule kTimelineDefault[] = {
    {1, true, 0, 16, {{kFall, 64, 255, 16, 48}}, 1, {AlphaEnd::kOut, 0}},
    {2, false, 0, 0, {{kRise, 14, 255, 0, 14}, {kFall, 62, 255, 14, 48}}, 2, {AlphaEnd::kOut, 0}},
    {3, false, 43, 43, {{kRise, 64, 255, 43, 21}, {kFall, 100, 255, 65, 35}}, 2, {AlphaEnd::kKeep, 0}},
};

int32_t SpanAlpha(const AlphaSpan& span, int32_t t) {
  const int32_t part = span.level * (t - span.origin) / span.length;
  return span.shape == kRise ? part : span.level - part;
}

void ApplyRule(const GuestContext& c, ResultPanel& p, const PanelRule& rule, int32_t t) {
  const bool animating = p.state.get() == 0;
  if (rule.always_moves || (animating && t >= rule.moves_from)) MovePanel(c, p);
  if (!animating || t < rule.fades_from) return;

  for (uint32_t i = 0; i < rule.span_count; ++i) {
    if (t <= rule.spans[i].last) {
      p.alpha = SpanAlpha(rule.spans[i], t);
      return;
    }
  }
  switch (rule.end.kind) {
    case AlphaEnd::kFade:
      FadePanel(p, rule.end.step);
      break;
    case AlphaEnd::kOut:
      p.alpha = 0;
      p.state = 1;
      break;
    case AlphaEnd::kFull:
      p.alpha = kOpaque;
      p.state = 1;
      break;
    case AlphaEnd::kKeep:
      p.state = 1;
      break;
  }
}

template <size_t N>
void RunTimeline(GuestContext& c, const PanelRule (&rules)[N], EndRamp ramp) {
  const gp<StageResultWork> w = ResultWork(c);
  const int32_t t = w->frame;
  for (const PanelRule& rule : rules) ApplyRule(c, w->panels[rule.panel], rule, t);

  ResultPanel& fade = w->panels[0];
  if (t >= ramp.start && fade.state.get() == 0) {
    if (t <= kTimelineEnd) {
      fade.alpha = kOpaque * (t - ramp.start) / ramp.length;
    } else {
      fade.alpha = kOpaque;
      fade.state = 1;
      w->phase = kResultPhaseBanners;
    }
  }

  w->frame = t + 1;
}

void RunResultLayout2(GuestContext& c) { RunTimeline(c, kTimeline2, {90, 38}); }
void RunResultLayout3(GuestContext& c) { RunTimeline(c, kTimeline3, {64, 64}); }
void RunResultLayout4(GuestContext& c) { RunTimeline(c, kTimeline4, {64, 64}); }
void RunResultLayoutDefault(GuestContext& c) { RunTimeline(c, kTimelineDefault, {64, 64}); }

// ---- [banners] -------------------------------------------------------------

// A flashing banner's flash fades; true once it is out.
bool FadeFlash(ResultBanner& b) {
  b.flash = b.flash - kFlashStep;
  if (b.flash.get() > 0) return false;
  b.flash = 0;
  return true;
}

// Banner A rises into place, banner B slides in from the right after its
// delay; each flashes when it stops, and the screen is over when B's flash
// has faded.
void StepResultBanners(GuestContext& c) {
  const gp<StageResultWork> w = ResultWork(c);

  ResultBanner& a = w->banner_a;
  if (a.state.get() == 0) {
    a.y = AddWrap(a.y, MulWrap(a.amplitude.get(), Sine(c, static_cast<uint32_t>(a.angle.get()) - kQuarterTurn)));
    a.amplitude = a.amplitude - a.deceleration;
    if (a.amplitude.get() <= 0) {
      a.amplitude = 0;
      a.state = 1;
      a.flash = kFlashStart;
    }
  } else if (a.state.get() == 1) {
    FadeFlash(a);
  }

  ResultBanner& b = w->banner_b;
  if (b.state.get() == 0) {
    if (b.delay.get() != 0) {
      b.delay = b.delay - 1;
      return;
    }
    b.x = AddWrap(b.x, MulWrap(b.amplitude.get(), Sine(c, static_cast<uint32_t>(b.angle.get()) - kHalfTurn)));
    b.amplitude = b.amplitude - b.deceleration;
    if (b.amplitude.get() <= 0) {
      b.state = 1;
      b.flash = kFlashStart;
    }
  } else if (b.state.get() == 1) {
    if (FadeFlash(b)) w->running = 0;
  }
}

}  // namespace result_screen
}  // namespace

// ---- [step] ----------------------------------------------------------------

uint32_t StepResultScreen(GuestContext& c) {
  using namespace result_screen;
  const gp<StageResultWork> w = ResultWork(c);
  const uint32_t selector = w->selector;
  if (selector == 0) return 0;

  switch (w->phase.get()) {
    case kResultPhaseSetUp:
      w->phase = kResultPhasePanels;
      switch (selector) {
        case 1: SetUpResultLayout1(c); break;
        case 2: SetUpResultLayout2(c); break;
        case 3: SetUpResultLayout3(c); break;
        case 4: SetUpResultLayout4(c); break;
        default: SetUpResultLayoutDefault(c); break;
      }
      break;
    case kResultPhasePanels:
      switch (selector) {
        case 1: RunResultLayout1(c); break;
        case 2: RunResultLayout2(c); break;
        case 3: RunResultLayout3(c); break;
        case 4: RunResultLayout4(c); break;
        default: RunResultLayoutDefault(c); break;
      }
      break;
    case kResultPhaseBanners:
      w->shade = w->shade - kShadeStep;
      if (w->shade.get() <= kDarkestShade) w->shade = kDarkestShade;
      StepResultBanners(c);
      break;
    default:
      break;
  }
  return w->running;
}


// The fifteen stores of layout 1's start.
void SetUpResultLayout1(GuestContext& c) {
  const gp<StageResultWork> w = ResultWork(c);
  result_screen::StartSlidingPanel(w->panels[0], 16, 128, 160);
  result_screen::StartSlidingPanel(w->panels[1], 16, 384, 0);
  ResultPanel& screen_fade = w->panels[2];
  screen_fade.delay = 80;
  screen_fade.alpha = 0;
  screen_fade.state = 0;
}

XRT_GUEST_ROUTINE(sym::StartResultScreen, StartResultScreen);
XRT_GUEST_ROUTINE(sym::StepResultScreen, StepResultScreen);
XRT_GUEST_ROUTINE(sym::SetUpResultLayout2, result_screen::SetUpResultLayout2);
XRT_GUEST_ROUTINE(sym::SetUpResultLayout3, result_screen::SetUpResultLayout3);
XRT_GUEST_ROUTINE(sym::SetUpResultLayout4, result_screen::SetUpResultLayout4);
XRT_GUEST_ROUTINE(sym::SetUpResultLayoutDefault, result_screen::SetUpResultLayoutDefault);
XRT_GUEST_ROUTINE(sym::RunResultLayout1, result_screen::RunResultLayout1);
XRT_GUEST_ROUTINE(sym::RunResultLayout2, result_screen::RunResultLayout2);
XRT_GUEST_ROUTINE(sym::RunResultLayout3, result_screen::RunResultLayout3);
XRT_GUEST_ROUTINE(sym::RunResultLayout4, result_screen::RunResultLayout4);
XRT_GUEST_ROUTINE(sym::RunResultLayoutDefault, result_screen::RunResultLayoutDefault);
XRT_GUEST_ROUTINE(sym::StepResultBanners, result_screen::StepResultBanners);

}  // namespace orvane::module
