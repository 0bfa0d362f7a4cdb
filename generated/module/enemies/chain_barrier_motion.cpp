// The chain barrier's motion routines, one per firing mode. All three run
// the end pieces out to the playfield's edges, let the links creep once
// both have arrived and make each arrived end piece rise ever faster; they
// differ in what they fire. The base library softens the fire while the
// state byte is clear; the other libraries have no such rules and make the
// chain's shots directly.
#include <algorithm>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/chain_barrier.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// How fast an arrived end piece's rise grows per frame.
constexpr int32_t kAimedRise = 0x1249;
constexpr int32_t kBarrierRise = 0x7C1;
constexpr int32_t kSoftScatterRise = 0x444;

// The chain fires once its middle has spent the delay at or below the line.
constexpr int32_t kChainLine = 96 * kUnit;
constexpr int32_t kSoftChainLine = 64 * kUnit;
// With the state byte clear, mode 1's links fire only this low.
constexpr int32_t kLowestChainShot = 160 * kUnit;

// Mode 1 adds this to the frame's load counter (counter A of the frame
// slowdown estimate, which other units add to and the frame wait clears).
constexpr uint32_t kMirrorAccumulatorStep = 300;

constexpr uint32_t kChainShotKind = 25;
constexpr int32_t kChainShotSpeed = -31;
constexpr int32_t kSecondChainShotSpeed = -35;
// The chain shots fly along the heading plus a full turn, not reduced.
constexpr int32_t kChainShotTurn = 512;

constexpr uint32_t kAimedShotKind = 40;
constexpr int32_t kAimedSpeedStep = 6;
constexpr int32_t kSoftAimedSpeedStep = 3;
constexpr int32_t kSoftAimedSlowdown = 15;

constexpr uint32_t kStreamShotKind = 59;
constexpr int32_t kStreamSpeed = -28;
constexpr uint32_t kStreamA = 4, kStreamB = 128;
constexpr int32_t kMirrorStreamTurn = 16;
constexpr int32_t kScatterStreamTurn = 3;
constexpr int32_t kSoftScatterStreamTurn = 2;
constexpr uint32_t kMirrorStreamExtra = 1;
constexpr int32_t kScatterStreamExtra = -2;

constexpr uint32_t kPairShotKind = 58;
constexpr int32_t kPairOffset = 4 * kUnit;  // out from each end piece
constexpr int32_t kPairSpeedStep = 8;
struct PairShot {
  int32_t speed_offset;  // added to the pair speed
  uint32_t a, b;
  int32_t extra;
};
constexpr PairShot kPair{-16, 64, 8, 1};
constexpr PairShot kSoftPair{-8, 16, 32, 1};
// The library that keeps no pair count fires a pair every period for the
// whole risen state.
constexpr PairShot kUncountedPair{0, 32, 16, -1};

constexpr uint32_t kPairDirections = 511;

bool StateByteSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// A countdown runs out when it goes below 0, and starts again from its
// period.
bool RunsOut(be<int32_t>& countdown, int32_t period) {
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = period;
  return true;
}

// A shot made directly, with a zeroed template that names the shooter;
// the no-fire word drops it.
void FireDirect(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                int32_t speed, int32_t direction) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  TakeBullet(c, object, kind, x, y, static_cast<uint32_t>(speed), static_cast<uint32_t>(direction));
}

// ---- Spreading and rising ----------------------------------------------------

// End piece e's run toward its edge, faster every frame; true on the frame
// it arrives there.
bool RunToEdge(const GuestContext& c, gp<ChainBarrierWork> w, uint32_t e) {
  if (w->arrived[e] != 0) return false;
  const int32_t speed = AddWrap(w->run_speed[e], 1);
  w->run_speed[e] = speed;
  const uint32_t d = static_cast<uint32_t>(w->run_direction[e].get());
  w->end[e][0] = AddWrap(w->end[e][0], MulWrap(Sine(c, d), speed));
  w->end[e][1] = AddWrap(w->end[e][1], MulWrap(Sine(c, d + 128), speed));
  const bool at_edge = e == 0 ? w->end[0][0] <= 0 : w->end[1][0] >= kFieldWidth;
  if (!at_edge) return false;
  w->end[e][0] = e == 0 ? 0 : kFieldWidth;
  w->run_speed[e] = 0;
  w->arrived[e] = 1;
  return true;
}

// Both end pieces' runs; mode 2 draws each one's pair direction as it
// arrives.
void RunToEdges(GuestContext& c, gp<ChainBarrierWork> w, bool draws_pair_directions) {
  for (uint32_t e = 0; e < kBarrierEndPieces; ++e) {
    if (RunToEdge(c, w, e) && draws_pair_directions) {
      w->pair_direction[e] = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kPairDirections));
    }
  }
}

void EndSpreading(gp<ChainBarrierWork> w) {
  if (w->arrived[0] != 0 && w->arrived[1] != 0) w->state = kBarrierRisen;
}

void Creep(gp<ChainBarrierWork> w) { w->phase = AddWrap(w->phase, w->phase_step) & 255; }

void Rise(gp<ChainBarrierWork> w, int32_t growth) {
  for (uint32_t e = 0; e < kBarrierEndPieces; ++e) {
    if (w->arrived[e] != 0) w->rise_speed[e] = AddWrap(w->rise_speed[e], growth);
  }
}

// ---- The chain's fire ----------------------------------------------------------

// Once the switch is on, a volley of the links every time the countdown
// runs out. Until then the delay counts only the frames on which the
// chain's middle is at or below the line, so a chain that rises above it
// first never fires.
template <typename Volley>
void RunChainFire(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w, int32_t line,
                  Volley volley) {
  if (w->state == kBarrierSpreading) return;
  if (w->chain_switch != 0) {
    if (RunsOut(w->chain_countdown, w->chain_period)) volley(c, object, w);
    return;
  }
  const int32_t middle = AddWrap(w->end[0][1], w->end[1][1]) / 2;
  if (middle >= line && RunsOut(w->chain_delay, w->chain_delay_period)) {
    w->chain_switch = w->chain_switch_value.get();
  }
}

int32_t ChainShotDirection(gp<ChainBarrierWork> w) { return AddWrap(w->heading, kChainShotTurn); }

template <bool kStateRules>
void MirrorChainVolley(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  const bool set = StateByteSet(c);
  for (int32_t k = 0; k < w->links; ++k) {
    const int32_t x = w->link[k][0], y = w->link[k][1];
    if (kStateRules && !set && y < kLowestChainShot) continue;
    FireDirect(c, object, kChainShotKind, x, y, kChainShotSpeed, ChainShotDirection(w));
  }
}

template <bool kStateRules>
void ScatterChainVolley(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  if (kStateRules && !StateByteSet(c)) return;
  for (int32_t k = 0; k < w->links; ++k) {
    const int32_t x = w->link[k][0], y = w->link[k][1];
    if (!kStateRules) {
      FireDirect(c, object, kChainShotKind, x, y, kChainShotSpeed, ChainShotDirection(w));
      continue;
    }
    for (int32_t speed : {kChainShotSpeed, kSecondChainShotSpeed}) {
      c.Call(sym::FireEnemyBulletChecked, object, kChainShotKind, x, y, speed, ChainShotDirection(w),
             0u);
    }
  }
}

// ---- The end pieces' fire ------------------------------------------------------

// Mirror-image streams from both end pieces, end piece 2 first.
void FireStreams(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w, CodeSymbol routine,
                 uint32_t extra) {
  const int32_t d = w->stream_direction;
  c.Call(routine, object, kStreamShotKind, w->end[1][0].get(), w->end[1][1].get(), kStreamSpeed, d,
         kStreamA, kStreamB, extra);
  c.Call(routine, object, kStreamShotKind, w->end[0][0].get(), w->end[0][1].get(), kStreamSpeed,
         SubWrap(0, d), kStreamA, kStreamB, extra);
}

template <bool kStateRules>
void FireAimedVolley(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  if (w->volleys_left == 0 || !RunsOut(w->end_fire_countdown, w->end_fire_period)) return;
  const bool soft = kStateRules && !StateByteSet(c);
  const int32_t v = soft ? SubWrap(w->aimed_speed, kSoftAimedSlowdown) : w->aimed_speed.get();
  for (uint32_t e : {1u, 0u}) {
    const int32_t x = w->end[e][0], y = w->end[e][1];
    const int32_t d = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtPlayer, object, x, y));
    if (kStateRules) {
      c.Call(sym::FireEnemyBulletChecked, object, kAimedShotKind, x, y, v, d, 0u);
    } else {
      FireDirect(c, object, kAimedShotKind, x, y, v, d);
    }
  }
  w->aimed_speed = AddWrap(w->aimed_speed, soft ? kSoftAimedSpeedStep : kAimedSpeedStep);
  w->volleys_left = std::max(SubWrap(w->volleys_left, 1), 0);
}

template <bool kStateRules>
void FireMirrorStreams(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  if (!RunsOut(w->end_fire_countdown, w->end_fire_period)) return;
  if (!kStateRules || StateByteSet(c)) FireStreams(c, object, w, sym::FireEnemyBullet, kMirrorStreamExtra);
  w->stream_direction = AddWrap(w->stream_direction, kMirrorStreamTurn);
}

template <bool kStateRules>
void FireScatterStreams(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  if (!RunsOut(w->end_fire_countdown, w->end_fire_period)) return;
  const auto extra = static_cast<uint32_t>(kScatterStreamExtra);
  if (kStateRules && !StateByteSet(c)) {
    FireStreams(c, object, w, sym::FireEnemyBulletVariant8, extra);
    w->stream_direction = AddWrap(w->stream_direction, kSoftScatterStreamTurn);
    return;
  }
  FireStreams(c, object, w, sym::FireEnemyBullet, extra);
  w->stream_direction = AddWrap(w->stream_direction, kScatterStreamTurn);
}

// A pair of shots out from both end pieces in the directions drawn at
// their arrival, end piece 1 first.
void FirePair(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w, CodeSymbol routine,
              const PairShot& shot) {
  const int32_t speed = AddWrap(w->pair_speed, shot.speed_offset);
  c.Call(routine, object, kPairShotKind, AddWrap(w->end[0][0], kPairOffset), w->end[0][1].get(), speed,
         w->pair_direction[0].get(), shot.a, shot.b, static_cast<uint32_t>(shot.extra));
  c.Call(routine, object, kPairShotKind, SubWrap(w->end[1][0], kPairOffset), w->end[1][1].get(), speed,
         w->pair_direction[1].get(), shot.a, shot.b, static_cast<uint32_t>(shot.extra));
  w->pair_speed = SubWrap(w->pair_speed, kPairSpeedStep);
}

template <bool kStateRules>
void FireRisenPairs(GuestContext& c, gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  if (!Build().barrier_counts_pairs) {
    if (RunsOut(w->pair_countdown, w->pair_period)) FirePair(c, object, w, sym::FireEnemyBullet, kUncountedPair);
    return;
  }
  if (w->pairs_left == 0 || !RunsOut(w->pair_countdown, w->pair_period)) return;
  if (kStateRules && !StateByteSet(c)) {
    FirePair(c, object, w, sym::FireEnemyBulletVariant8, kSoftPair);
  } else {
    FirePair(c, object, w, sym::FireEnemyBullet, kPair);
  }
  w->pairs_left = std::max(SubWrap(w->pairs_left, 1), 0);
}

// ---- The three routines --------------------------------------------------------

// Mode 0: aimed volleys from both end pieces while they spread.
template <bool kStateRules>
void AimedMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  if (w->state == kBarrierSpreading) {
    RunToEdges(c, w, false);
    FireAimedVolley<kStateRules>(c, object, w);
    EndSpreading(w);
  } else if (w->state == kBarrierRisen) {
    Creep(w);
  }
  Rise(w, kAimedRise);
}

// Mode 1: mirrored streams while spreading, then the chain's volleys.
template <bool kStateRules>
void MirrorMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  be<uint32_t>& accumulator = Word(c, sym::FrameTallies, kObjectLoadTally);
  accumulator = accumulator.get() + kMirrorAccumulatorStep;
  if (w->state == kBarrierSpreading) {
    RunToEdges(c, w, false);
    FireMirrorStreams<kStateRules>(c, object, w);
    EndSpreading(w);
  } else if (w->state == kBarrierRisen) {
    Creep(w);
  }
  Rise(w, kBarrierRise);
  RunChainFire(c, object, w, kChainLine, MirrorChainVolley<kStateRules>);
}

// Mode 2: mirrored streams while spreading, pairs in random directions once
// risen, and double chain volleys.
template <bool kStateRules>
void ScatterMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  if (w->state == kBarrierSpreading) {
    RunToEdges(c, w, true);
    FireScatterStreams<kStateRules>(c, object, w);
    EndSpreading(w);
  } else if (w->state == kBarrierRisen) {
    FireRisenPairs<kStateRules>(c, object, w);
    Creep(w);
  }
  const bool soft = kStateRules && !StateByteSet(c);
  Rise(w, soft ? kSoftScatterRise : kBarrierRise);
  RunChainFire(c, object, w, soft ? kSoftChainLine : kChainLine, ScatterChainVolley<kStateRules>);
}

// The twin-pod form of mode 1 (the first character's normal module and the
// second and third characters'): no accumulator; each end piece draws its
// pair direction as it arrives; the streams come as mode 2's, three units
// further apart per pair; once risen, the counted pairs of kind 58 before
// the links creep; the chain's volleys held back by the no-fire word alone.
// The mode-1 motion of these five modules is given two ways. The barrier's
// motion account gives every module but the first character's abnormal one
// the plain form without the state byte's rules: the accumulator raised by
// 300 a frame, streams that turn by 16 units a pair, no pairs once risen.
// The twin-pod account gives these five modules this form. The twin-pod
// account describes this version of the routine and names its modules, so it
// holds here; the fourth character's modules, which it leaves out, keep the
// plain form.
void TwinPodMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  if (w->state == kBarrierSpreading) {
    RunToEdges(c, w, true);
    FireScatterStreams<false>(c, object, w);
    EndSpreading(w);
  } else if (w->state == kBarrierRisen) {
    FireRisenPairs<false>(c, object, w);
    Creep(w);
  }
  Rise(w, kBarrierRise);
  RunChainFire(c, object, w, kChainLine, MirrorChainVolley<false>);
}

}  // namespace

// Each routine's version: the base library's with the state byte's rules
// (player_state_fire_rules), or the others' without them; mode 1 has the
// twin-pod form where the library names it.
void ChainBarrierAimedMotion(GuestContext& c, gp<ObjectRecord> object) {
  RunVersion<AimedMotion<false>, AimedMotion<true>>(Build().player_state_fire_rules, c, object);
}
void ChainBarrierMirrorMotion(GuestContext& c, gp<ObjectRecord> object) {
  if (Build().barrier_twin_pod_fire) {
    TwinPodMotion(c, object);
    return;
  }
  RunVersion<MirrorMotion<false>, MirrorMotion<true>>(Build().player_state_fire_rules, c, object);
}
void ChainBarrierScatterMotion(GuestContext& c, gp<ObjectRecord> object) {
  RunVersion<ScatterMotion<false>, ScatterMotion<true>>(Build().player_state_fire_rules, c, object);
}

XRT_GUEST_ROUTINE(sym::ChainBarrierAimedMotion, ChainBarrierAimedMotion);
XRT_GUEST_ROUTINE(sym::ChainBarrierMirrorMotion, ChainBarrierMirrorMotion);
XRT_GUEST_ROUTINE(sym::ChainBarrierScatterMotion, ChainBarrierScatterMotion);

}  // namespace orvane::module
