// Bullets that fly as emitters of volleys: on a countdown each requests
// further bullets, every one of them with a timed speed step that sets in
// after a start delay.
//   tri-shot        - three bullets a third of a turn apart, the pattern
//                     turning with every volley; never stops by itself
//   twin spread     - pairs either side of its direction, opening wider
//   alternate fan   - single bullets to alternate sides
// The last two stop after their count, or within 8 pixels of the top edge.
// Their counters run on whether or not a bullet went out (fire held,
// reduced fire, pool full).

#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace volley_emitters {

// The kind words as the emitters name them.
struct Volley {
  be<int32_t>& countdown;
  be<int32_t>& reload;
  be<int32_t>& volleys;  // tri-shot: volleys so far (0: none at all); the others: volleys left
  be<int32_t>& spread;   // tri-shot: the pattern's rotation
  be<int32_t>& kind;     // of the bullets fired
  be<int32_t>& speed;    // of the bullets fired
  be<int32_t>& step;     // added to the rotation or spread per volley
  be<int32_t>& mirror;   // the mirror spread, lowered per volley
  be<int32_t>& mirror_step;
  be<int32_t>& delay;    // the start delay's base
};
Volley VolleyOf(gp<LiveBullet> b) {
  const gp<BulletKindWords> w = KindWordsOf(b);
  return {w->word_64, w->word_68, w->word_72, w->word_76, w->word_80,
          w->word_84, w->word_88, w->word_92, w->word_96, w->word_100};
}

constexpr int32_t kTopEdge = 0x80000;  // 8.0
constexpr int32_t kTriShotStep = 2;
constexpr int32_t kTriShotDelay = 16;
constexpr int32_t kTwinSpreadDelay = 48;
constexpr int32_t kAlternateFanDelay = 112;
constexpr int32_t kTwinSpreadDelayStep = 3;
constexpr int32_t kAlternateFanDelayStep = 4;
constexpr int32_t kNoLimit = -1;

// The timed step of the bullets fired, in full fire and in reduced fire.
struct FireForms {
  int32_t full_reload, full_limit;
  int32_t reduced_reload, reduced_limit;
};
constexpr FireForms kTwinSpreadForms{4, kNoLimit, 6, -80};
constexpr FireForms kAlternateFanForms{3, kNoLimit, 5, -60};

// Counts the volley countdown down; true when it has run out (it is then
// reloaded).
bool CountdownRunsOut(const Volley& v) {
  v.countdown = SubWrap(v.countdown.get(), 1);
  if (v.countdown.get() > 0) return false;
  v.countdown = v.reload.get();
  return true;
}

// A volley of the emitters that stop: none once the count is spent, and the
// count spent once the emitter comes within reach of the top edge.
bool SpreadVolleyDue(gp<LiveBullet> b, const Volley& v) {
  if (v.volleys.get() == 0) return false;
  if (b->y.get() <= kTopEdge) {
    v.volleys = 0;
    return false;
  }
  return CountdownRunsOut(v);
}

// Requests one bullet of the volley at `direction`, in the form the firing
// mode asks (always the full form where the kinds fire in full); in reduced
// fire only on every third frame.
void FireSpread(GuestContext& c, gp<LiveBullet> b, const Volley& v, uint32_t direction,
                int32_t first_countdown, const FireForms& forms) {
  const bool full = KindFiresInFull(GameBlock::Current(c));
  if (!full && !ReducedFireAllows(c)) return;
  const TimedStep step{b->owner.get(), 1, first_countdown, full ? forms.full_reload : forms.reduced_reload,
                       full ? forms.full_limit : forms.reduced_limit};
  RequestTimedBullet(c, static_cast<uint32_t>(v.kind.get()), b->x.get(), b->y.get(), v.speed.get(), direction,
                     step);
}

// Three bullets at offsets 0, 170 and 340 from the pattern's rotation; those
// aimed into the lower half of the turn are of the emitter's kind above the
// emitter, the others of the kind before it, below.
// The three-shot emitter reads the player-state byte in every library. The
// first character's normal module says that none of its firing routines
// reads the byte, but its list of the bullet steps that differ there marks
// this one's firing as unchanged, and that list holds every difference of
// the routine: the byte is read there too.
void FireTriShot(GuestContext& c, gp<LiveBullet> b, const Volley& v) {
  const int32_t rotation = v.spread.get();
  const int32_t delay = AddWrap(v.delay.get(), kTriShotDelay);
  const bool full = FullEnemyFire(c);
  for (const int32_t offset : {0, 170, 340}) {
    const uint32_t direction = Beside(b, AddWrap(rotation, offset));
    const int32_t d = offset == 0 ? rotation : AddWrap(rotation, offset) & static_cast<int32_t>(kAngleMask);
    const bool upper = d >= 128 && d <= 384;
    const auto kind = static_cast<uint32_t>(upper ? v.kind.get() : SubWrap(v.kind.get(), 1));
    const auto layer = static_cast<uint32_t>(upper ? 2 : -1);
    const auto speed = static_cast<uint32_t>(v.speed.get());
    const auto at = static_cast<uint32_t>(delay);
    if (full) {
      c.Call(sym::FireEnemyBulletVariant3, b->owner.get(), kind, b->x.get(), b->y.get(), speed, direction,
             static_cast<uint32_t>(kTriShotStep), at, 0u, layer);
    } else {
      c.Call(sym::FireEnemyBulletAccel, b->owner.get(), kind, b->x.get(), b->y.get(), speed, direction, at, layer);
    }
  }
}

uint32_t TriShotBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);
  AnimateCapped(b, 6);

  const Volley v = VolleyOf(b);
  if (v.volleys.get() != 0 && CountdownRunsOut(v)) {
    FireTriShot(c, b, v);
    v.volleys = AddWrap(v.volleys.get(), 1);
    v.spread = AddWrap(v.spread.get(), v.step.get()) & static_cast<int32_t>(kAngleMask);
  }

  DrawWithAfterimages(c, b);
  return 1;
}

uint32_t TwinSpreadBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);
  AnimateMasked(b);

  const Volley v = VolleyOf(b);
  if (SpreadVolleyDue(b, v)) {
    const int32_t first = AddWrap(v.delay.get(), kTwinSpreadDelay);
    FireSpread(c, b, v, Beside(b, v.spread.get()), first, kTwinSpreadForms);
    FireSpread(c, b, v, Beside(b, SubWrap(0, v.spread.get())), first, kTwinSpreadForms);
    v.volleys = SubWrap(v.volleys.get(), 1);
    v.delay = AddWrap(v.delay.get(), kTwinSpreadDelayStep);
    v.spread = AddWrap(v.spread.get(), v.step.get());
    v.mirror = SubWrap(v.mirror.get(), v.mirror_step.get());
  }

  DrawWithAfterimages(c, b);
  return 1;
}

uint32_t AlternateFanBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);
  AnimateMasked(b);

  const Volley v = VolleyOf(b);
  if (SpreadVolleyDue(b, v)) {
    const int32_t side = (v.volleys.get() & 1) != 0 ? v.spread.get() : SubWrap(0, v.spread.get());
    FireSpread(c, b, v, Beside(b, side), SubWrap(kAlternateFanDelay, v.delay.get()), kAlternateFanForms);
    v.delay = AddWrap(v.delay.get(), kAlternateFanDelayStep);
    v.volleys = SubWrap(v.volleys.get(), 1);
    v.spread = SubWrap(v.spread.get(), v.step.get());
    v.mirror = SubWrap(v.mirror.get(), v.mirror_step.get());
  }

  DrawWithAfterimages(c, b);
  return 1;
}

}  // namespace volley_emitters

XRT_GUEST_ROUTINE(sym::TriShotBulletUpdate, volley_emitters::TriShotBulletUpdate);
XRT_GUEST_ROUTINE(sym::TwinSpreadBulletUpdate, volley_emitters::TwinSpreadBulletUpdate);
XRT_GUEST_ROUTINE(sym::AlternateFanBulletUpdate, volley_emitters::AlternateFanBulletUpdate);

}  // namespace orvane::module
