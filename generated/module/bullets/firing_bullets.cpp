// Bullets that do more than fly straight:
//   spread firing   - fires a fan on a countdown, each volley one speed unit
//                     faster, without end
//   falling firing  - falls faster every frame, firing along a turning angle
//   glow firing     - under a glow, fires to one side of its flight; takes a
//                     target once, on its first shot
//   falling volley  - falls faster every frame, firing a set number of shots
//                     with rising speed along a turning angle
//   countdown       - keeps a countdown that nothing here reads
//   rising          - an extra vertical speed, clamped at -4.0 per frame
//   sweep firing    - alternates waiting and firing phases, its shots
//                     sweeping across as their offset falls
// None asks for its bullet to be freed. Their words (+52 to +92) mean what
// each routine says; their start routines or templates set them.

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace firing_bullets {

constexpr uint32_t kSpreadKind = 18;
constexpr uint32_t kSpreadCount = 3;
constexpr uint32_t kSpreadSpacing = 24;
constexpr int32_t kSpreadLayer = -1;
constexpr uint32_t kAimedKind = 33;
constexpr uint32_t kVolleyKind = 61;
constexpr int32_t kFallingGravity = 2048;
constexpr int32_t kVolleyGravity = 4096;
constexpr int32_t kVolleyEndCountdown = 8;
constexpr int32_t kGlowSide = 38;
constexpr int32_t kGlowShotSpeed = -4;
constexpr uint32_t kGlowBulletLayer = 213;
constexpr uint32_t kGlowSprite = 45190;
constexpr uint32_t kGlowLayer = 215;
constexpr uint32_t kGlowLevel = 255;
constexpr int32_t kRisingFloor = -0x40000;  // -4.0 per frame step
constexpr int32_t kSweepStep = 12;
constexpr int32_t kHighOnScreen = 0xA00000;  // y 160.0
// The timed motion the sweep's shots carry: one speed unit every two frames
// after the first 16, without a limit.
constexpr TimedStep kSweepShotMotion{.owner = 0, .step = 1, .first_countdown = 16, .reload = 2, .limit = -1};

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The six-frame step, drawn by the routine itself or, where the library's
// pooled entries carry the highlight overlay (kPoolDrawer), handed to the
// pool's drawer with the table's offset as its frame. The sprite id drawn.
template <bool kPoolDrawer>
uint32_t DrawSixFramesBy(GuestContext& c, gp<LiveBullet> b) {
  if (!kPoolDrawer) return DrawSixFrames(c, b);
  Animate(b, {CycleRule::kRestart, 6});
  const uint32_t id = SixFrameSprite(c, b);
  c.Call(sym::DrawPoolEntrySpriteWithFrame, b.address(), id - b->sprite.get());
  return id;
}

// Kind words: +68 countdown, +72 reload, +76 volleys until the next count
// (0: none at all), +88 the volley's speed, +92 counted volleys.
uint32_t UpdateSpreadFiringBullet(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_76.get() != 0 && CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    c.Call(sym::FireEnemyBullet, b->owner.get(), kSpreadKind, b->x.get(), b->y.get(), U(w->word_88.get()),
           uint32_t{b->angle.get()}, kSpreadCount, kSpreadSpacing, U(kSpreadLayer));
    w->word_88 = AddWrap(w->word_88.get(), 1);
    w->word_76 = SubWrap(w->word_76.get(), 1);
    if (w->word_76.get() <= 0) {
      w->word_76 = 1;
      w->word_92 = AddWrap(w->word_92.get(), 1);
    }
  }

  AnimateMasked(b);
  DrawWithAfterimages(c, b);
  return 1;
}

// +52 the turn per shot; kind words: +68 countdown, +72 reload, +76 firing
// (non-zero), +88 the shots' speed.
template <bool kPoolDrawer>
uint32_t UpdateFallingFiringBullet(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);
  b->vy = AddWrap(b->vy.get(), kFallingGravity);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_76.get() != 0 && CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    b->angle = static_cast<uint16_t>(b->angle.get() + static_cast<uint32_t>(b->speed_step.get()));
    FireKindShot(c, b, kAimedKind, w->word_88.get(), uint32_t{b->angle.get()}, 1);
  }

  DrawSixFramesBy<kPoolDrawer>(c, b);
  return 1;
}

// +52 the side (0 or above: to the left of its flight); kind words: +68
// countdown, +72 reload, +76 firing (non-zero), +80 target taken, +84 the
// target's direction.
uint32_t UpdateGlowFiringBullet(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_76.get() != 0 && CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    if (w->word_80.get() == 0) {
      // Once per bullet; it moves the module's seed on, and nothing here
      // reads the direction again.
      w->word_80 = 1;
      w->word_84 = U(c.Call<uint32_t>(sym::AimAtRandomPlayer, b.address(), b->x.get(), b->y.get()));
    }
    const uint32_t direction = Beside(b, b->speed_step.get() >= 0 ? -kGlowSide : kGlowSide);
    c.Call(sym::FireEnemyBulletChecked, b->owner.get(), kAimedKind, b->x.get(), b->y.get(), U(kGlowShotSpeed),
           direction, 1u);
  }

  DrawSprite(c, b->sprite.get() + b->frame, b->x.get(), b->y.get(), kGlowBulletLayer);
  FlagSprite(c, DrawSprite(c, kGlowSprite, b->x.get(), b->y.get(), kGlowLayer),
             kAdditivePattern | kGlowLevel << kFadeShift);
  return 1;
}

// +52 a quarter of the turn per shot; kind words: +76 the shot's speed, +80
// its angle, +84 countdown, +88 reload, +92 shots left.
template <bool kPoolDrawer>
uint32_t UpdateFallingVolleyBullet(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);
  b->vy = AddWrap(b->vy.get(), kVolleyGravity);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_92.get() != 0 && CountdownFallsBelowZero(w->word_84, w->word_88.get())) {
    FireKindShot(c, b, kVolleyKind, w->word_76.get(), U(w->word_80.get()), 0);
    w->word_76 = AddWrap(w->word_76.get(), 1);
    w->word_80 = AddWrap(w->word_80.get(), MulWrap(4, b->speed_step.get()));
    w->word_92 = SubWrap(w->word_92.get(), 1);
    if (w->word_92.get() <= 0) {
      w->word_84 = kVolleyEndCountdown;
      w->word_88 = kVolleyEndCountdown;
    }
  }

  DrawAfterimages(c, b, DrawSixFramesBy<kPoolDrawer>(c, b), false);
  return 1;
}

// +52 the countdown; kind words: +76 its reload, +80 counting (non-zero).
template <bool kPoolDrawer>
uint32_t UpdateCountdownBullet(GuestContext& c, gp<LiveBullet> b) {
  if (KindWordsOf(b)->word_80.get() != 0) CountdownFallsBelowZero(b->speed_step, KindWordsOf(b)->word_76.get());
  MoveKindBullet(b);
  DrawSixFramesBy<kPoolDrawer>(c, b);
  return 1;
}

// +52 the change of the extra vertical speed per frame, +56 that speed.
template <bool kPoolDrawer>
uint32_t UpdateRisingBullet(GuestContext& c, gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get());
  const int32_t extra = b->step_counter.get();
  b->y = AddWrap(AddWrap(b->y.get(), b->vy.get()), extra);
  // The clamped speed applies from the next update.
  const int32_t next = AddWrap(extra, b->speed_step.get());
  b->step_counter = next <= kRisingFloor ? kRisingFloor : next;

  DrawSixFramesBy<kPoolDrawer>(c, b);
  return 1;
}

// Whether the sweep's shot goes out: never while enemy fire is held (the
// request checks that), and in the library that says so not while the
// player block's firing-mode byte is clear and the bullet is high on the
// screen.
bool SweepMayFire(const GuestContext& c, gp<LiveBullet> b) {
  if (Build().sweep_firing != SweepFiringVersion::kPlayerGate) return true;
  return FullEnemyFire(c) || b->y.get() >= kHighOnScreen;
}

// +52 the sweep's side (above 0: the offset is taken off), +56 the sweep's
// centre, s16 +60 the shots' speed, +64 the offset; kind words: +68 shot
// countdown, +72 its reload, +76 wait countdown, +80 its reload, +84 firing
// (non-zero), +88 what the firing word takes when a wait ends. The first
// character's normal module draws the bullet through the pool's drawer, at
// the six-frame table's offset, instead of drawing it itself.
template <bool kPoolDrawer>
uint32_t UpdateSweepFiringBullet(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_84.get() != 0) {
    if (CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
      const int32_t centre = b->step_counter.get();
      const int32_t offset = w->word_64.get();
      const int32_t a = b->speed_step.get() > 0 ? SubWrap(centre, offset) : AddWrap(centre, offset);
      // From the position before this frame's move. The template is the
      // shared zeroed one: its words past the timed motion carry nothing.
      if (SweepMayFire(c, b)) {
        TimedStep motion = kSweepShotMotion;
        motion.owner = b->owner.get();
        RequestTimedBullet(c, 0, b->x.get(), b->y.get(), static_cast<int16_t>(b->step_reload.get()), U(a), motion);
      }
      // The sweep moves on whether or not a shot went out.
      w->word_64 = SubWrap(offset, kSweepStep);
    }
  } else if (CountdownFallsBelowZero(w->word_76, w->word_80.get())) {
    w->word_84 = w->word_88.get();
  }

  MoveKindBullet(b);
  DrawSixFramesBy<kPoolDrawer>(c, b);
  return 1;
}

}  // namespace firing_bullets

XRT_GUEST_ROUTINE(sym::UpdateSpreadFiringBullet, firing_bullets::UpdateSpreadFiringBullet);
// The first character's normal module's own versions draw through the pool's
// drawer, which adds the overlay of a highlighted bullet; their shots and
// the volley's afterimages follow that module's rules already.
ORVANE_ROUTINE_VERSIONS(sym::UpdateFallingFiringBullet, &BuildDescriptor::firing_bullets,
                        &firing_bullets::UpdateFallingFiringBullet<false>, &firing_bullets::UpdateFallingFiringBullet<true>);
XRT_GUEST_ROUTINE(sym::UpdateGlowFiringBullet, firing_bullets::UpdateGlowFiringBullet);
ORVANE_ROUTINE_VERSIONS(sym::UpdateFallingVolleyBullet, &BuildDescriptor::firing_bullets,
                        &firing_bullets::UpdateFallingVolleyBullet<false>, &firing_bullets::UpdateFallingVolleyBullet<true>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateCountdownBullet, &BuildDescriptor::firing_bullets,
                        &firing_bullets::UpdateCountdownBullet<false>, &firing_bullets::UpdateCountdownBullet<true>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateRisingBullet, &BuildDescriptor::firing_bullets,
                        &firing_bullets::UpdateRisingBullet<false>, &firing_bullets::UpdateRisingBullet<true>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateSweepFiringBullet, &BuildDescriptor::sweep_firing,
                        &firing_bullets::UpdateSweepFiringBullet<false>, &firing_bullets::UpdateSweepFiringBullet<false>,
                        &firing_bullets::UpdateSweepFiringBullet<true>);

}  // namespace orvane::module
