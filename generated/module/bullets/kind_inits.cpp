// The inits of the emitter and shooter bullet kinds. Each runs once, when the
// bullet manager starts the bullet: most first take the bullet system's start
// step (moved 64 steps along its direction, its direction sprite, the launch
// flash), then set the look and the kind words their update reads. The
// collision-free kinds skip the start step and leave the collisions.
//
//   volley emitters  - tri-shot, twin spread, alternate fan
//   collision-free   - decelerating burst, five more without a hit
//   drifters         - drift, drift B, delayed turn
//   shooters         - aimed fan, side stream, pair drop, signal pair

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace kind_inits {

constexpr uint32_t kWord188 = 27;
constexpr int32_t kTriShotKind = 136;
constexpr int32_t kTriShotTurn = 16;

// The kinds' looks (their start step, sprite per direction frame,
// animation reload and word +188).
const KindLook kTriShot{KindStart::kSprite, 0, false, 3233, 1, kWord188};
const KindLook kTwinSpread{KindStart::kSprite, 0, false, 3169, 1, kWord188};
const KindLook kAlternateFan{KindStart::kSprite, 4, false, 3555, 1, kWord188};
const KindLook kDeceleratingBurst{KindStart::kNone, 0, false, 3169, 0, kWord188};
const KindLook kNoHitA{KindStart::kNone, 0, false, 3229, 0, 0};
const KindLook kNoHitB{KindStart::kNone, 0, false, 3169, 0, 0};
const KindLook kNoHitC{KindStart::kNone, 0, false, 3229, 2, 0};
const KindLook kNoHitD{KindStart::kNone, 0, false, 3169, 2, kWord188};
const KindLook kNoHitE{KindStart::kNone, 0, false, 3169, 1, kWord188};
const KindLook kDriftB{KindStart::kSprite, 0, false, 3165, 2, kWord188};
const KindLook kDrift{KindStart::kSprite, 0, false, 3139, 2, 0};
const KindLook kAimedFanShooter{KindStart::kSpriteRaised, 4, false, 2363, 1, kWord188};
const KindLook kSideStreamShooter{KindStart::kSprite, 0, false, 3169, 1, kWord188};
const KindLook kPairDropShooter{KindStart::kSprite, 4, false, 2363, 1, kWord188};
const KindLook kDelayedTurn{KindStart::kSprite, 3, false, 3385, 2, 0};
const KindLook kSignalPairShooter{KindStart::kSprite, 4, false, 3555, 1, kWord188};

// The upper half of the next random seed, stepped inline.
uint32_t NextRandomHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The fields the collision-free kinds B, D and E share.
void SetFallingWords(gp<LiveBullet> b, gp<BulletKindWords> w) {
  b->frame = 31;
  w->word_76 = 96;
  w->word_80 = 10;
  w->word_84 = 0;
  w->word_88 = 0;
  w->word_92 = 0;
}

uint32_t TriShotBulletInit(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kTriShot);
  w->word_64 = 0;
  w->word_68 = 0;
  b->frame = static_cast<int8_t>(w->word_112.get());
  const auto angle = static_cast<int32_t>(NextRandomHalf(c) & kAngleMask);
  w->word_76 = angle;
  w->word_80 = kTriShotKind;
  w->word_84 = NegatedSpeedBias(c);
  const int32_t turn = (NextRandomHalf(c) & 1) != 0 ? -kTriShotTurn : kTriShotTurn;
  w->word_88 = turn;
  w->word_92 = -angle;
  w->word_96 = -turn;
  w->word_100 = 0;
  return 1;
}

// The words the twin spread and the alternate fan start their volleys with
// (besides the speed of the bullets fired: the twin spread's is fixed, the
// alternate fan's cancels the speed bias).
struct VolleyStart {
  int32_t countdown, reload, count, spread, kind, step, mirror, mirror_step, delay;
};
const VolleyStart kTwinSpreadVolley{.countdown = 0, .reload = 2, .count = 500, .spread = 64, .kind = 45,
                                    .step = 16, .mirror = -64, .mirror_step = -16, .delay = 0};
const VolleyStart kAlternateFanVolley{.countdown = 0, .reload = 2, .count = 80, .spread = 96, .kind = 26,
                                      .step = 0, .mirror = -96, .mirror_step = 0, .delay = 0};
constexpr int32_t kTwinSpreadSpeed = -40;

void StartVolley(gp<BulletKindWords> w, const VolleyStart& v, int32_t speed) {
  w->word_64 = v.countdown;
  w->word_68 = v.reload;
  w->word_72 = v.count;
  w->word_76 = v.spread;
  w->word_80 = v.kind;
  w->word_84 = speed;
  w->word_88 = v.step;
  w->word_92 = v.mirror;
  w->word_96 = v.mirror_step;
  w->word_100 = v.delay;
}

uint32_t TwinSpreadBulletInit(GuestContext& c, gp<LiveBullet> b) {
  StartVolley(BeginKind(c, b, kTwinSpread), kTwinSpreadVolley, kTwinSpreadSpeed);
  return 1;
}

uint32_t AlternateFanBulletInit(GuestContext& c, gp<LiveBullet> b) {
  StartVolley(BeginKind(c, b, kAlternateFan), kAlternateFanVolley, NegatedSpeedBias(c));
  return 1;
}

uint32_t DeceleratingBurstBulletInit(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kDeceleratingBurst);
  // The speed's low byte as a frame, 31 at most (a byte above 127 counts as
  // negative and stays).
  const auto frame = static_cast<int8_t>(b->speed.get());
  b->frame = frame >= 31 ? int8_t{31} : frame;
  w->word_64 = b->angle.get();
  w->word_68 = 0;
  w->word_72 = 2;
  w->word_80 = 0;
  return 1;
}

uint32_t NoHitBulletInitA(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kNoHitA);
  b->timer = 1;
  b->frame = 28;
  w->word_68 = b->step_counter.get();
  w->word_72 = 4;
  w->word_76 = 7;
  w->word_80 = 0;
  w->word_84 = 0;
  w->word_88 = -24;
  return 1;
}

uint32_t NoHitBulletInitB(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kNoHitB);
  b->timer = 1;
  SetFallingWords(b, w);
  return 1;
}

uint32_t NoHitBulletInitC(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kNoHitC);
  w->word_76 = -18;
  w->word_80 = b->angle.get();
  w->word_84 = 0;
  w->word_88 = 1;
  w->word_96 = w->word_92.get();
  return 1;
}

// Flies back the way it came, slowly: a velocity of 4 along the reversed
// direction, while its speed and direction words stay.
uint32_t NoHitBulletInitD(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kNoHitD);
  SetFallingWords(b, w);
  const uint32_t back = (b->angle.get() - 256u) & kAngleMask;
  b->vx = MulWrap(Sine(c, back), 4);
  b->vy = MulWrap(Sine(c, back + 128), 4);
  return 1;
}

// The longer record's three collision-free kinds also name the overlay
// sprite their highlight draws: the same inits, then word +188.
uint32_t MarkOverlay(gp<LiveBullet> b) {
  b->word_188 = kWord188;
  return 1;
}
uint32_t MarkedNoHitBulletInitA(GuestContext& c, gp<LiveBullet> b) {
  NoHitBulletInitA(c, b);
  return MarkOverlay(b);
}
uint32_t MarkedNoHitBulletInitB(GuestContext& c, gp<LiveBullet> b) {
  NoHitBulletInitB(c, b);
  return MarkOverlay(b);
}
uint32_t MarkedNoHitBulletInitC(GuestContext& c, gp<LiveBullet> b) {
  NoHitBulletInitC(c, b);
  return MarkOverlay(b);
}

uint32_t NoHitBulletInitE(GuestContext& c, gp<LiveBullet> b) {
  SetFallingWords(b, BeginKind(c, b, kNoHitE));
  return 1;
}

uint32_t DriftBulletInitB(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kDriftB);
  w->word_76 = 2;
  w->word_80 = 4;
  w->word_84 = 0;
  w->word_88 = 0;
  w->word_92 = 0;
  w->word_96 = 1;
  w->word_100 = 0;
  w->word_104 = 0;
  w->word_108 = 0;
  return 1;
}

// The drift kind and the delayed-turn kind start with the same two words.
uint32_t StartClearTurn(GuestContext& c, gp<LiveBullet> b, const KindLook& look) {
  const gp<BulletKindWords> w = BeginKind(c, b, look);
  w->word_108 = 0;
  w->word_112 = 0;
  return 1;
}

uint32_t DriftBulletInit(GuestContext& c, gp<LiveBullet> b) { return StartClearTurn(c, b, kDrift); }

uint32_t DelayedTurnBulletInit(GuestContext& c, gp<LiveBullet> b) {
  return StartClearTurn(c, b, kDelayedTurn);
}

uint32_t AimedFanShooterInit(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kAimedFanShooter);
  b->timer = 0;
  w->word_68 = 4;
  w->word_72 = 2;
  w->word_76 = 7;
  return 1;
}

uint32_t SideStreamShooterInit(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kSideStreamShooter);
  b->timer = 0;
  w->word_68 = 0;
  w->word_72 = 1;
  w->word_76 = -8;
  return 1;
}

// The interval between pairs: shorter in full enemy fire, as the bullet's
// own game block has it.
uint32_t PairDropShooterInit(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, kPairDropShooter);
  b->timer = 0;
  w->word_68 = 0;
  const bool reduced =
      Build().pair_drop_interval_by_mode && GameBlock(b->game_block.get())->fire_anywhere == 0;
  w->word_72 = reduced ? 6 : 3;
  return 1;
}

uint32_t SignalPairShooterInit(GuestContext& c, gp<LiveBullet> b) {
  BeginKind(c, b, kSignalPairShooter);
  b->timer = 0;
  return 1;
}

}  // namespace kind_inits

XRT_GUEST_ROUTINE(sym::TriShotBulletInit, kind_inits::TriShotBulletInit);
XRT_GUEST_ROUTINE(sym::TwinSpreadBulletInit, kind_inits::TwinSpreadBulletInit);
XRT_GUEST_ROUTINE(sym::AlternateFanBulletInit, kind_inits::AlternateFanBulletInit);
XRT_GUEST_ROUTINE(sym::DeceleratingBurstBulletInit, kind_inits::DeceleratingBurstBulletInit);
ORVANE_ROUTINE_VERSIONS(sym::NoHitBulletInitA, &BuildDescriptor::no_hit_bullet_inits,
                        &kind_inits::NoHitBulletInitA, &kind_inits::MarkedNoHitBulletInitA);
ORVANE_ROUTINE_VERSIONS(sym::NoHitBulletInitB, &BuildDescriptor::no_hit_bullet_inits,
                        &kind_inits::NoHitBulletInitB, &kind_inits::MarkedNoHitBulletInitB);
ORVANE_ROUTINE_VERSIONS(sym::NoHitBulletInitC, &BuildDescriptor::no_hit_bullet_inits,
                        &kind_inits::NoHitBulletInitC, &kind_inits::MarkedNoHitBulletInitC);
XRT_GUEST_ROUTINE(sym::NoHitBulletInitD, kind_inits::NoHitBulletInitD);
XRT_GUEST_ROUTINE(sym::NoHitBulletInitE, kind_inits::NoHitBulletInitE);
XRT_GUEST_ROUTINE(sym::DriftBulletInitB, kind_inits::DriftBulletInitB);
XRT_GUEST_ROUTINE(sym::DriftBulletInit, kind_inits::DriftBulletInit);
XRT_GUEST_ROUTINE(sym::AimedFanShooterInit, kind_inits::AimedFanShooterInit);
XRT_GUEST_ROUTINE(sym::SideStreamShooterInit, kind_inits::SideStreamShooterInit);
XRT_GUEST_ROUTINE(sym::PairDropShooterInit, kind_inits::PairDropShooterInit);
XRT_GUEST_ROUTINE(sym::DelayedTurnBulletInit, kind_inits::DelayedTurnBulletInit);
XRT_GUEST_ROUTINE(sym::SignalPairShooterInit, kind_inits::SignalPairShooterInit);

}  // namespace orvane::module
