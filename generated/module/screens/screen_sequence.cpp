// The full-screen sequences' frame step: the state step of the script, the
// page step every page state runs, the last page with its sparkle trail, the
// hold and fade-out states that end a sequence, the page fade, and the draw
// tail that ends every frame.
//
//   FRAME STEP    the states and the page fade
//   DRAW TAIL     panels, centre panel, pages
//   TRAIL         the fade-in word and the sparkles along two curves
#include "generated/module/screens/screen_sequence.h"

#include "generated/module/math/random_angles.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace screen_sequence {
namespace {

constexpr int32_t kNoPageFade = -1;
constexpr int16_t kLevelDecay = 8;
constexpr int16_t kEndCountdown = 128;
constexpr uint32_t kEndChannelLevel = 32;  // sixteenths of the base level
constexpr int16_t kPhaseClosing = 2;
constexpr int16_t kCaptionSubMode = 6;
constexpr int32_t kPanelY = Pixels(80);
constexpr int32_t kPageY = Pixels(68);
constexpr uint32_t kRunLayer = 251;

enum TrailState : int32_t { kTrailIdle = 0, kTrailWaiting, kTrailFirstCurve, kTrailSecondCurve, kTrailDone };

// ===========================================================================
// TRAIL

constexpr int32_t kCurveEnd = 128;
constexpr int32_t kSlowFrom = 112;  // the second curve's last steps are single

struct CurvePoint {
  be<int32_t> x, y;
};

void StartTrail(ScreenWorkBlock& w) {
  static constexpr int32_t kLetterDelays[kFadeWordLetters] = {0, 31, 62, 93, 124};
  // The second curve starts where the first ends.
  static constexpr int32_t kFirstCurve[8] = {0, 32, 4, 56, 28, 16, 44, 32};
  static constexpr int32_t kSecondCurve[8] = {44, 32, 104, 88, -8, 32, 84, 48};
  w.trail_state = kTrailWaiting;
  w.trail_wait = 72;
  for (uint32_t i = 0; i < kFadeWordLetters; ++i) {
    w.word.fade[i] = 0;
    w.word.delay[i] = kLetterDelays[i];
    w.word.state[i] = 0;
  }
  w.word.x = Pixels(152);
  w.word.y = Pixels(24);
  w.trail_x = Pixels(152);
  w.trail_y = Pixels(-8);
  for (int i = 0; i < 8; ++i) {
    w.first_curve.points[i] = kFirstCurve[i];
    w.second_curve.points[i] = kSecondCurve[i];
  }
  w.trail_t = 0;
}

// One sparkle at the curve point: an angle of 224..288 and a speed of 4..12
// from two steps of the module's seed.
void SpawnSparkle(GuestContext& c, gp<ScreenWorkBlock> w, int32_t cx, int32_t cy) {
  const uint32_t angle = 224 + (AdvanceRandomSeed(c) >> 16) % 65;
  const uint32_t speed = 4 + (AdvanceRandomSeed(c) >> 16) % 9;
  const uint32_t x = (static_cast<uint32_t>(cx) << 16) + static_cast<uint32_t>(w->trail_x.get());
  const uint32_t y = (static_cast<uint32_t>(cy) << 16) + static_cast<uint32_t>(w->trail_y.get());
  c.Call(sym::SpawnParticleA, w.address(), x, y, speed, angle);
}

// The point at t on a curve of the trail, and `sparkles` sparkles there.
void SprayAlongCurve(GuestContext& c, gp<ScreenWorkBlock> w, uint32_t curve_offset, int sparkles) {
  const uint32_t points = w.address() + curve_offset;
  StackFrame frame(c.ctx, c.base, sizeof(CurvePoint));
  const gp<CurvePoint> at = frame.Alloc<CurvePoint>();
  c.Call(sym::ClampedBlend, w->trail_t.get(), points, points + 8, points + 16, points + 24, at);
  for (int i = 0; i < sparkles; ++i) SpawnSparkle(c, w, at->x, at->y);
}

void StepTrail(GuestContext& c, gp<ScreenWorkBlock> w) {
  ScreenWorkBlock& b = *w;
  switch (b.trail_state.get()) {
    case kTrailWaiting:
      b.trail_wait = b.trail_wait.get() - 1;
      if (b.trail_wait.get() < 0) b.trail_state = kTrailFirstCurve;
      break;
    case kTrailFirstCurve:
      c.Call(sym::DrawFadeInWord, w.address());
      SprayAlongCurve(c, w, offsetof(ScreenWorkBlock, first_curve), 1);
      b.trail_t = b.trail_t.get() + 2;
      if (b.trail_t.get() >= kCurveEnd) {
        b.trail_t = b.trail_t.get() - kCurveEnd;
        b.trail_state = kTrailSecondCurve;
      }
      break;
    case kTrailSecondCurve:
      c.Call(sym::DrawFadeInWord, w.address());
      SprayAlongCurve(c, w, offsetof(ScreenWorkBlock, second_curve), 2);
      b.trail_t = b.trail_t.get() + 2;
      if (b.trail_t.get() >= kSlowFrom) b.trail_t = b.trail_t.get() - 1;
      if (b.trail_t.get() >= kCurveEnd) {
        b.trail_t = b.trail_t.get() - kCurveEnd;
        b.trail_state = kTrailDone;
      }
      break;
    case kTrailDone:
      c.Call(sym::DrawFadeInWord, w.address());
      break;
    default:
      break;
  }
}

// ===========================================================================
// DRAW TAIL

void DrawPanel(GuestContext& c, const SequenceScript& script, const SequencePanel& panel) {
  const PanelPictureEntry& picture = c.Data<PanelPictureEntry>(script.picture_table)[panel.picture.get()];
  const int32_t x = AddWrap(panel.x.get(), picture.x.get());
  const int32_t y = AddWrap(AddWrap(panel.y.get(), kPanelY), picture.y.get());
  const int32_t alpha = panel.alpha.get();
  const uint32_t first = picture.first_sprite, offsets = picture.offsets;
  const int32_t count = picture.count;
  switch (static_cast<uint32_t>(panel.draw_kind.get())) {
    case 0:
      c.Call(sym::DrawSpriteRunB, first, offsets, count, x, y, alpha);
      break;
    case 1:
      c.Call(sym::DrawSpriteRun, first, offsets, count, x, y, kRunLayer, alpha);
      break;
    case 2:
      c.Call(sym::DrawTileRunB, offsets, count, x, y, alpha);
      break;
    case 3:
      c.Call(sym::DrawTileRun, offsets, count, x, y, alpha);
      break;
    case 4:
      c.Call(sym::DrawShadeTiles, offsets, count, x, y, alpha);
      break;
    default:
      if (script.cluster_kind) {
        c.Call(sym::DrawSpriteCluster, x, y, alpha);
      } else {
        c.Call(sym::DrawShadeTiles, offsets, count, x, y, alpha);
      }
      break;
  }
}

void DrawSequence(GuestContext& c, gp<ScreenWorkBlock> w, const SequenceScript& script) {
  for (uint32_t i = 0; i < script.panels; ++i) {
    if (w->panels[i].alpha.get() > 0) DrawPanel(c, script, w->panels[i]);
  }

  c.Call(sym::DrawBandsAndPanel, w->centre_panel_alpha.get());

  const gp<PageSourceEntry> sources = c.Data<PageSourceEntry>(script.page_table);
  for (uint32_t k = 0; k < script.pages; ++k) {
    const int32_t level = w->pages[k].level.get();
    if (level <= 0) continue;
    const PageSourceEntry& page = sources[k];
    c.Call(sym::DrawRevealLabels, page.labels.get(), page.count.get(), page.x.get(), AddWrap(page.y.get(), kPageY),
           level);
  }

  StepTrail(c, w);
}

// ===========================================================================
// FRAME STEP

// A page state's step; the result is its fade count, or kNoPageFade when the
// frame only draws.
int32_t RunPageState(GuestContext& c, gp<ScreenWorkBlock> w, const SequenceScript& script, const PageStateRow& row) {
  SequencePanel* panels = w->panels;
  if (row.skip_frame != nullptr && row.skip_frame(panels)) return kNoPageFade;
  if (row.every != nullptr) row.every(panels);

  const int32_t fade = row.page;
  SequencePage& page = w->pages[row.page];
  if (page.delay.get() != 0) {
    if (row.during_delay != nullptr) row.during_delay(panels);
    page.delay = static_cast<int16_t>(page.delay.get() - 1);
    return fade;
  }
  if (row.after_delay != nullptr) row.after_delay(panels);
  page.level = row.level;
  if (row.before_finish != nullptr && !row.before_finish(panels)) return fade;
  if (!LabelPageDone(c.Data<PageSourceEntry>(script.page_table)[row.page])) return fade;

  const bool last = row.state == script.last_page_state;
  if (last) {
    // The word and its sparkles run before the last page's hold counts.
    if (w->trail_state.get() == kTrailIdle) StartTrail(*w);
    if (w->trail_state.get() < kTrailDone) return fade;
  }
  if (row.once_finished != nullptr) row.once_finished(panels);
  page.hold = static_cast<int16_t>(page.hold.get() - 1);
  if (page.hold.get() >= 0) return fade;
  page.hold = 0;
  if (row.on_advance != nullptr) row.on_advance(panels);
  if (!last) {
    w->sequence_state = row.next;
    return fade;
  }

  w->end_countdown = kEndCountdown;
  w->sequence_state = static_cast<int16_t>(w->sequence_state.get() + 1);
  if (w->end_choice.get() != 0) {
    w->sequence_state = static_cast<int16_t>(w->sequence_state.get() + 1);
  } else {
    w->end_countdown = kEndCountdown;
    c.Call(sym::SetChannelLevels, kEndChannelLevel);
  }
  return fade;
}

// The hold state: once its countdown is over, every frame asks the screen
// to close.
void RunHoldState(ScreenWorkBlock& w) {
  w.end_countdown = static_cast<int16_t>(w.end_countdown.get() - 1);
  if (w.end_countdown.get() < 0) {
    w.end_countdown = 0;
    w.phase = kPhaseClosing;
  }
}

void LowerToZero(be<int32_t>& v, int32_t n) {
  const int32_t r = SubWrap(v.get(), n);
  v = r < 0 ? 0 : r;
}

// The fade-out state: the last panel, the centre panel, the screen's panel
// and the word fade, all pages decay, and the screen goes on to its
// caption pages.
int32_t RunFadeOutState(ScreenWorkBlock& w, const SequenceScript& script) {
  LowerTo(w.panels[script.fading_panel].alpha, 4, 0);
  LowerToZero(w.centre_panel_alpha, 3);
  LowerToZero(w.panel_alpha, 2);
  for (be<int32_t>& fade : w.word.fade) LowerToZero(fade, 8);

  w.end_countdown = static_cast<int16_t>(w.end_countdown.get() - 1);
  if (w.end_countdown.get() < 0) {
    w.end_countdown = 0;
    w.sequence_state = 0;
    w.sub_mode = kCaptionSubMode;
  }
  return static_cast<int32_t>(script.pages);
}

int32_t RunState(GuestContext& c, gp<ScreenWorkBlock> w, const SequenceScript& script, int16_t state) {
  if (state == 0) {
    script.init(*w);
    w->centre_panel_alpha = 0;
    w->panel_alpha = 0;
    w->sequence_state = 1;
    state = 1;
  }
  if (state == 1) {
    script.opening(*w);
    return 0;
  }
  if (state == script.hold_state) {
    RunHoldState(*w);
    return kNoPageFade;
  }
  if (state == script.fade_state) return RunFadeOutState(*w, script);
  for (uint32_t i = 0; i < script.row_count; ++i) {
    if (script.rows[i].state == state) return RunPageState(c, w, script, script.rows[i]);
  }
  // The state numbers the script jumps over only draw.
  return kNoPageFade;
}

void FadePages(ScreenWorkBlock& w, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    SequencePage& page = w.pages[k];
    if (page.level.get() <= 0) continue;
    const int32_t level = page.level.get() - kLevelDecay;
    page.level = static_cast<int16_t>(level <= 0 ? 0 : level);
  }
}

}  // namespace

void RunSequenceFrame(GuestContext& c, gp<ScreenWorkBlock> w, const SequenceScript& script) {
  // The state is taken unsigned: a negative one only draws.
  const uint16_t state = static_cast<uint16_t>(w->sequence_state.get());
  if (state <= static_cast<uint16_t>(script.fade_state)) {
    const int32_t fade = RunState(c, w, script, static_cast<int16_t>(state));
    if (fade != kNoPageFade) FadePages(*w, fade);
  }
  DrawSequence(c, w, script);
}

}  // namespace screen_sequence
}  // namespace orvane::module
