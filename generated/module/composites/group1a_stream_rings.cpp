// The type 1a-10 enemy's stream and rings: one attack step of its second
// sequencer. A stream from below the body turns slowly after the target
// while the two side points take turns between rings that rotate toward each
// other and aimed pairs, until the pair phases run out.
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group1a_stream_rings {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct StreamRingsBlock {
  be<int32_t> stream_countdown, stream_period;  // +0, +4
  be<int32_t> first_mark, first_set;            // +8, +12: equal until the first stream shot
  be<int32_t> stream_direction;                 // +16
  be<int32_t> stream_speed;                     // +20: less 16 when fired
  be<int32_t> rings_phases;                     // +24: its parity picks the rings' opening
  be<int32_t> pairs;                            // +28: 0 rings phase, else pairs phase
  be<int32_t> ring_countdown, next_ring_wait;   // +32, +36
  be<int32_t> ring_volleys_left, ring_volleys;  // +40, +44
  be<int32_t> pair_phases_left;                 // +48
  be<int32_t> ring_turn;                        // +52
  be<int32_t> ring_speed, next_ring_speed;      // +56, +60: less 16 when fired
  be<int32_t> ring_bullets, next_ring_bullets;  // +64, +68
  be<int32_t> pair_countdown;                   // +72
  be<int32_t> pair_volleys_left, pair_volleys;  // +76, +80
  be<int32_t> pair_speed, next_pair_speed;      // +84, +88: less 16 when fired
  be<int32_t> direction_2;                      // +92: E2's ring, E1's pair bullet
  be<int32_t> direction_1;                      // +96: E1's ring, E2's pair bullet
  uint8_t unused_100[24];
};
XRT_CHECK_OFFSET(StreamRingsBlock, stream_direction, 16);
XRT_CHECK_OFFSET(StreamRingsBlock, ring_countdown, 32);
XRT_CHECK_OFFSET(StreamRingsBlock, ring_turn, 52);
XRT_CHECK_OFFSET(StreamRingsBlock, pair_countdown, 72);
XRT_CHECK_OFFSET(StreamRingsBlock, direction_1, 96);
XRT_CHECK_SIZE(StreamRingsBlock, 124);

constexpr uint32_t kStreamKind = 59, kRingKind = 58, kPairKind = 21;
constexpr int32_t kStreamDrop = 0x340000;  // 52 pixels below the body
constexpr uint32_t kStreamTurn = 4;
constexpr int32_t kTopPairSpeed = 80;

// The common build's stream and rings run as the base build's do with the
// player-state byte set; every bullet is taken from the pool by the step
// itself, held back only by the no-fire word.
bool StreamPlayers(const GuestContext& c) { return CommonTwinGunRingSteps() || PlayerStateSet(c); }

void FillStreamRings(GuestContext& c, StreamRingsBlock& b) {
  const bool players = StreamPlayers(c);
  b.ring_speed = -23;
  b.next_ring_speed = -23;
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u));
  b.stream_countdown = 32;
  b.stream_period = players ? 7 : 17;
  b.first_mark = players ? 10 : 3;
  b.first_set = b.first_mark.get();
  b.stream_direction = 256;
  b.stream_speed = -10;
  b.rings_phases = 0;
  b.pairs = 0;
  b.ring_countdown = players ? 64 : 128;
  b.next_ring_wait = b.ring_countdown.get();
  b.ring_volleys_left = players ? 8 + r : (8 + r) / 2;
  b.ring_volleys = b.ring_volleys_left.get();
  b.pair_phases_left = players ? 3 : 2;
  b.ring_bullets = 1;
  b.next_ring_bullets = 1;
  b.pair_countdown = players ? 24 : 19;
  b.pair_volleys_left = players ? 12 : 6;
  b.pair_volleys = players ? 12 : 3;
  b.pair_speed = players ? -35 : -25;
  b.next_pair_speed = b.pair_speed.get();
}

void Stream(GuestContext& c, gp<ObjectRecord> owner, StreamRingsBlock& b, FiringPoint s) {
  if (!CountDown(b.stream_countdown)) return;
  b.stream_countdown = b.stream_period.get();
  const uint32_t aim = AimFromGunPoint(c, owner, s);
  if (b.first_mark.get() == b.first_set.get()) {
    // The first shot takes the aim as it stands, the later ones turn
    // toward it.
    b.stream_direction = static_cast<int32_t>(aim);
    b.first_mark = SubWrap(b.first_mark.get(), 1);
  } else {
    b.stream_direction = static_cast<int32_t>(
        c.Call<uint32_t>(sym::TurnAngleToward, aim, b.stream_direction.get(), kStreamTurn) & 0xFFFF);
  }
  if (CommonTwinGunRingSteps()) {
    FireCommonPoolShot(c, owner, kStreamKind, s, SubWrap(b.stream_speed.get(), 16), b.stream_direction.get());
  } else {
    FireGunPointPoolShot(c, owner, kStreamKind, s, SubWrap(b.stream_speed.get(), 16), b.stream_direction.get());
  }
}

void PairsPhase(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, StreamRingsBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.pair_countdown)) return;
  b.pair_countdown = 2;
  const FiringPoint e1 = FiringPoint(w->Tail().anchors.part8_left), e2 = FiringPoint(w->Tail().anchors.part8_right);
  b.direction_2 = static_cast<int32_t>(AimFromGunPoint(c, owner, e1));
  b.direction_1 = static_cast<int32_t>(AimFromGunPoint(c, owner, e2));
  const int32_t speed = SubWrap(b.pair_speed.get(), 16);
  const bool common = CommonTwinGunRingSteps();
  if (common) {
    FireCommonPoolShot(c, owner, kPairKind, e1, speed, b.direction_2.get());
    FireCommonPoolShot(c, owner, kPairKind, e2, speed, b.direction_1.get());
  } else {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kPairKind, e1.x, e1.y, speed, b.direction_2.get(), 0);
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kPairKind, e2.x, e2.y, speed, b.direction_1.get(), 0);
  }
  const int32_t faster = AddWrap(b.pair_speed.get(), StreamPlayers(c) ? 5 : 2);
  b.pair_speed = faster >= kTopPairSpeed ? kTopPairSpeed : faster;
  b.pair_volleys_left = SubWrap(b.pair_volleys_left.get(), 1);
  if (b.pair_volleys_left.get() >= 0) return;
  b.pair_phases_left = SubWrap(b.pair_phases_left.get(), 1);
  if (b.pair_phases_left.get() < 0) {
    run.End();
    return;
  }
  // Back to the rings, with longer and faster pairs to come.
  ToggleTargetPlayer(owner);
  b.next_pair_speed = AddWrap(b.next_pair_speed.get(), !common && w->mode.get() != 0 ? 3 : 10);
  b.pairs = 0;
  b.pair_volleys = AddWrap(b.pair_volleys.get(), 4);
  b.pair_volleys_left = b.pair_volleys.get();
  b.pair_speed = b.next_pair_speed.get();
}

void RingsPhase(GuestContext& c, gp<ObjectRecord> owner, StreamRingsBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.ring_countdown)) return;
  b.ring_countdown = 4;
  const bool players = StreamPlayers(c);
  if (b.ring_volleys_left.get() == b.ring_volleys.get()) {
    // The phase's first volley: the two rings open about the aim at the
    // side points' height, one way round or the other.
    b.rings_phases = AddWrap(b.rings_phases.get(), 1);
    const FiringPoint p{w->x.get(), w->Tail().anchors.part8_left.y.get()};
    const int32_t a = static_cast<int32_t>(AimFromGunPoint(c, owner, p));
    const int32_t a2 = static_cast<int32_t>(AimFromGunPoint(c, owner, p));
    if (b.rings_phases.get() % 2 == 0) {
      const int32_t spread = 8 * (MulWrap(3, b.ring_volleys.get()) / 8);
      b.direction_2 = AddWrap(a, spread);
      b.direction_1 = SubWrap(a2, spread);
      b.ring_turn = players ? -8 : -16;
    } else {
      const int32_t spread = 8 * (MulWrap(6, b.ring_volleys.get()) / 8);
      b.direction_2 = SubWrap(a, spread);
      b.direction_1 = AddWrap(a2, spread);
      b.ring_turn = players ? 8 : 16;
    }
  }
  const int32_t speed = SubWrap(b.ring_speed.get(), 16);
  const int32_t bullets = b.ring_bullets.get();
  const int32_t spacing = bullets != 0 ? 512 / bullets : 0;
  const FiringPoint e1 = FiringPoint(w->Tail().anchors.part8_left), e2 = FiringPoint(w->Tail().anchors.part8_right);
  if (CommonTwinGunRingSteps()) {
    // Each ring is one fan request spread over the whole turn.
    InlinePoolShot(c, owner.address(), PoolShot{kRingKind, e1.x, e1.y, speed, b.direction_1.get()}, bullets, spacing);
    InlinePoolShot(c, owner.address(), PoolShot{kRingKind, e2.x, e2.y, speed, b.direction_2.get()}, bullets, spacing);
  } else {
    c.Call(sym::FireEnemyBullet, owner.address(), kRingKind, e1.x, e1.y, speed, b.direction_1.get(), bullets, spacing,
           0);
    c.Call(sym::FireEnemyBullet, owner.address(), kRingKind, e2.x, e2.y, speed, b.direction_2.get(), bullets, spacing,
           0);
  }
  b.direction_1 = SubWrap(b.direction_1.get(), b.ring_turn.get()) & 511;
  b.direction_2 = AddWrap(b.direction_2.get(), b.ring_turn.get()) & 511;
  b.ring_speed = AddWrap(b.ring_speed.get(), players ? 3 : 2);
  b.ring_volleys_left = SubWrap(b.ring_volleys_left.get(), 1);
  if (b.ring_volleys_left.get() >= 0) return;
  // The rings phase ends; the pairs come next.
  ToggleTargetPlayer(owner);
  b.ring_bullets = b.next_ring_bullets.get();
  b.ring_volleys = AddWrap(b.ring_volleys.get(), 2) > 16 ? 16 : AddWrap(b.ring_volleys.get(), 2);
  b.ring_countdown = b.next_ring_wait.get();
  b.next_ring_wait = SubWrap(b.next_ring_wait.get(), 8);
  b.next_ring_speed = AddWrap(b.next_ring_speed.get(), 1);
  b.ring_volleys_left = b.ring_volleys.get();
  b.ring_speed = b.next_ring_speed.get();
  // Both directions are set anew before they are read again; the draw
  // still steps the generator.
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 511u));
  b.direction_2 = r;
  b.direction_1 = SubWrap(0, r) & 511;
  b.pairs = 1;
}

uint32_t StreamRingsStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, StreamRingsBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  Stream(c, owner, b, FiringPoint{w->x.get(), AddWrap(w->y.get(), kStreamDrop)});
  // One phase a frame: the phase word as the frame found it.
  if (b.pairs.get() != 0) {
    PairsPhase(c, owner, run, b, w);
  } else {
    RingsPhase(c, owner, b, w);
  }
  return 1;
}

uint32_t StartStreamAndRings(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<StreamRingsBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::StreamAndRingsWorker,
                                             [&](StreamRingsBlock& b) {
                                               FillStreamRings(c, b);
                                               StartPartAnimation(c, manager, sym::StartPartModeAnimC);
                                             });
}
uint32_t StreamAndRingsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<StreamRingsBlock>(run, [&](gp<StreamRingsBlock> b) { return StreamRingsStep(c, owner, run, *b); });
}

}  // namespace group1a_stream_rings
}  // namespace

XRT_GUEST_ROUTINE(sym::StartStreamAndRings, group1a_stream_rings::StartStreamAndRings);
XRT_GUEST_ROUTINE(sym::StreamAndRingsWorker, group1a_stream_rings::StreamAndRingsWorker);

}  // namespace orvane::module
