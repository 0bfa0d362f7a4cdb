// The player ship's controller: once a frame it finds its ship through the
// ship's event node, moves it by the player's input in sixteen directions,
// tilts it, keeps it in the play area, hands it to the fire control (or to
// the special-state step while it is destroyed), leaves its exhaust, counts
// its idle frames toward one-shot event 41, publishes its position and steps
// its pose.
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/player_pose.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace ship_controller {

constexpr uint32_t kDirectionBits = 15;
constexpr uint32_t kQuarterTurn = 128;
constexpr uint32_t kAngleMask = 511;
constexpr uint16_t kFrameCounterStep = 4;

// The idle frames that raise one-shot event 41, once the one-shot events
// are on and at least 42 of them are armed.
constexpr uint32_t kIdleFrames = 300;
constexpr uint32_t kIdleEvent = 41;
constexpr int32_t kIdleEventArmed = 42;

// The exhaust: two particles at each expiry of the exhaust timer.
constexpr uint32_t kExhaustDrawParameter = 158;
constexpr uint32_t kSmallExhaust = 11, kSmallExhaustB = 12, kLargeExhaust = 14;
constexpr int32_t kExhaustSpread = 7;
constexpr int32_t kLeftExhaustX = -16, kRightExhaustX = 8;
constexpr int32_t kSmallExhaustY = -5, kLargeExhaustY = -9;
constexpr int32_t kExhaustAngleSpread = 63;
constexpr int32_t kHalfTurn = 256;
constexpr int32_t kWarmStageProgress = 526;  // stage 0's exhaust turns warm from here
constexpr int32_t kExhaustLane = 2, kWarmLane = 0, kColdLane = 3;
constexpr uint32_t kExhaustAttributes = 3;   // RandomInt's range over the four attributes
constexpr uint32_t kCycleFrames = 16;
constexpr int32_t kSecondCycleReload = 3;
constexpr uint32_t kSecondCycleFrames = 44;

// One direction of the held input's four bits.
struct ShipDirection {
  be<uint16_t> direction;  // 0: no movement, else the angle in its low 9 bits
  be<uint16_t> tilt;       // 0 none, 1 right, 2 left
};
XRT_CHECK_SIZE(ShipDirection, 4);
enum : uint16_t { kNoTilt, kTiltRight, kTiltLeft };

int32_t Sine(const GuestContext& c, uint32_t angle) {
  return static_cast<int32_t>(Word(c, sym::SineTable512, angle & kAngleMask).get());
}

int32_t Random(GuestContext& c, int32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

int32_t Pixels(int32_t n) { return MulWrap(n, kUnit); }

void RelaxTilts(gp<PlayerShip> ship) {
  ship->left_tilt = RelaxedTilt(ship->left_tilt);
  ship->right_tilt = RelaxedTilt(ship->right_tilt);
}

void Tilt(gp<PlayerShip> ship, gp<PlayerPose> pose, const ShipDirection& direction) {
  const uint16_t tilt = direction.tilt;
  if (direction.direction.get() == 0) {
    RequestPoseState(pose, kPoseIdle);
    RelaxTilts(ship);
    return;
  }
  if (ship->hold_fire_mode != 0) {
    RequestPoseState(pose, kPoseIdle);
    if (tilt == kTiltRight || tilt == kTiltLeft) RequestPoseState(pose, tilt);
    return;
  }
  RequestPoseState(pose, tilt);
  if (tilt == kTiltLeft) {
    GrowTilt(ship->left_tilt_timer, ship->left_tilt, -kTiltLimit);
    ship->right_tilt = RelaxedTilt(ship->right_tilt);
  } else if (tilt == kTiltRight) {
    GrowTilt(ship->right_tilt_timer, ship->right_tilt, kTiltLimit);
    ship->left_tilt = RelaxedTilt(ship->left_tilt);
  } else {
    RelaxTilts(ship);
  }
}

// Counts the frames without input while play runs; the 300th raises event
// 41 (or leaves it pending while its gate is closed). Any input, or play
// held, starts the count again.
void CountIdleFrames(GuestContext& c, gp<PlayerShip> ship, GameBlock block, uint32_t held) {
  if (held != 0 || block->segment_word_104.get() != 0 || block->flow_word_128.get() == 0 ||
      block->flow_word_136.get() != 0) {
    ship->idle_frames = 0;
    return;
  }
  if (ship->idle_frames.get() >= kIdleFrames) return;
  ship->idle_frames = ship->idle_frames.get() + 1;
  if (ship->idle_frames.get() != kIdleFrames) return;
  if (Word(c, sym::OneShotEnabled).get() == 0) return;
  if (static_cast<int32_t>(Word(c, sym::OneShotCount).get()) < kIdleEventArmed) return;
  // The idle event's entry of the one-shot key table: without a key it
  // fires at once, with one it is armed until the keyed signal comes.
  if (Word(c, sym::OneShotKeys, 2 * kIdleEvent).get() == 0) {
    c.Call(sym::SignalOneShotEvent, kIdleEvent);
  } else {
    Word(c, sym::OneShotKeys, 2 * kIdleEvent + 1) = 1;
  }
}

uint32_t ExhaustKind(GuestContext& c, gp<PlayerShip> ship) {
  if (!FirstShipPair(ship->ship_type)) return kLargeExhaust;
  return Random(c, 1) != 0 ? kSmallExhaustB : kSmallExhaust;
}

// Places one exhaust particle `dx` pixels (plus a random spread) from the
// ship and gives it its lane, colour, attribute and velocity.
void EmitParticle(GuestContext& c, gp<PlayerShip> ship, uint32_t kind, int32_t dx, int32_t lane, bool mirrored) {
  CreationWords& spawn = Creation(c);
  const int32_t dy = FirstShipPair(ship->ship_type) ? kSmallExhaustY : kLargeExhaustY;
  spawn.x = AddWrap(ship->x, Pixels(AddWrap(Random(c, kExhaustSpread), dx)));
  spawn.y = AddWrap(ship->y, Pixels(AddWrap(Random(c, kExhaustSpread), dy)));
  const uint32_t parameter = Word(c, sym::SidePairFrames, ship->cycle_index);
  if (mirrored) {
    spawn.number = kExhaustDrawParameter;
    spawn.kind = kind;
    spawn.extra = parameter;
  }
  const uint32_t particle = c.Call<uint32_t>(sym::SpawnSpriteEffect, kind, kExhaustDrawParameter, parameter);
  if (particle == 0) return;

  const int32_t spread = Random(c, kExhaustAngleSpread);
  const int32_t angle = mirrored ? SubWrap(SubWrap(-kHalfTurn, ship->exhaust_angle), spread)
                                 : SubWrap(AddWrap(ship->exhaust_angle, spread), kHalfTurn);
  c.Call<uint32_t>(sym::SetVelocityFromAngleB, particle, ship->exhaust_speed.get(),
                   static_cast<uint32_t>(angle) & kAngleMask);
  const gp<SpriteEffectRecord> effect(particle);
  effect->lane = lane;
  effect->colour = static_cast<uint32_t>(ship->exhaust_attribute.get());
  const uint32_t attribute =
      Word(c, sym::ShipExhaustAttributes, static_cast<uint32_t>(Random(c, kExhaustAttributes)));
  if (attribute != 0) effect->mode_bits = attribute;
}

void EmitExhaust(GuestContext& c, gp<PlayerShip> ship, GameBlock block) {
  ship->exhaust_timer = SubWrap(ship->exhaust_timer, 1);
  if (ship->exhaust_timer.get() >= 0) return;
  ship->exhaust_timer = ship->exhaust_reload.get();

  int32_t lane = kExhaustLane;
  if (block->stage.get() == 0) lane = block.progress_word().get() >= kWarmStageProgress ? kWarmLane : kColdLane;
  EmitParticle(c, ship, ExhaustKind(c, ship), kLeftExhaustX, lane, false);
  EmitParticle(c, ship, ExhaustKind(c, ship), kRightExhaustX, lane, true);
}

void StepCycles(gp<PlayerShip> ship) {
  ship->cycle_timer = SubWrap(ship->cycle_timer, 1);
  if (ship->cycle_timer.get() < 0) {
    ship->cycle_timer = ship->cycle_reload.get();
    ship->cycle_index = ship->cycle_index.get() + 1;
    if (ship->cycle_index.get() >= kCycleFrames) ship->cycle_index = 0;
  }
  ship->second_cycle_timer = SubWrap(ship->second_cycle_timer, 1);
  if (ship->second_cycle_timer.get() < 0) {
    ship->second_cycle_timer = kSecondCycleReload;
    ship->second_cycle_index = ship->second_cycle_index.get() + 1;
    if (ship->second_cycle_index.get() >= kSecondCycleFrames) ship->second_cycle_index = 0;
  }
}

// The ship's velocity and published position (its position plus the shape's
// offsets) in the player's record.
void PublishMotion(gp<PlayerShip> ship, PlayerBlock status) {
  const gp<HitShape> shape = ShipShape(ship);
  status.own_move_y() = ship->vy.get();
  status.own_move_x() = ship->vx.get();
  status.y() = AddWrap(ship->y, ShipOffsetY(shape));
  status.x() = AddWrap(ship->x, ShipOffsetX(shape));
}

void PlayerShipStep(GuestContext& c, uint32_t key) {
  // A key that no node carries has no ship to step.
  const gp<EventNode> node(FindEventNode(c, key));
  if (!node) return;
  const gp<PlayerShip> ship(node->argument);
  const PlayerBlock status(ship->status);
  const GameBlock block(status.game_block());
  const gp<PlayerPose> pose(PoseRecordOf(c, ship->player));
  const bool idle_event = Build().ship_idle_event;

  // A ship without a hit entry has no shape: it is placed without offsets.
  if (const gp<HitShape> shape = ShipShape(ship); shape) {
    const uint32_t copy = gp<HitEntry>(ship->hit_entry)->copy_word;
    if (copy != 0) shape->params.copy_word = copy;
  }
  ship->key = key;
  const gp<HitShape> shape = ShipShape(ship);
  ship->x = SubWrap(status.x(), ShipOffsetX(shape));
  ship->y = SubWrap(status.y(), ShipOffsetY(shape));

  const int32_t formation = status->setup_byte;
  const int32_t previous = ship->formation;
  ship->formation = formation;
  if (formation != previous) ApplyTypeToShip(c, ship.address(), 0);

  status.option_shot_word() = 0;
  status.option_fire_pulse() = 0;
  ship->vx = 0;
  ship->vy = 0;

  if (ship->special_state != kShipNormal) {
    c.Call(sym::PlayerSpecialStep, ship.address());
    PublishMotion(ship, status);
    PoseStep(c, pose.address());
    if (idle_event) ship->idle_frames = 0;
    return;
  }

  // The held and the pressed input word.
  StackFrame frame(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
  const gp<be<uint32_t>> input = frame.Alloc<be<uint32_t>>(2);
  c.Call(sym::ReadPlayerControls, status.address(), input.address(), input.address() + 4);
  const uint32_t held = input.get()[0];
  const uint32_t pressed = input.get()[1];
  if (idle_event) CountIdleFrames(c, ship, block, held);

  const ShipDirection direction =
      *gp<ShipDirection>(c.Address(sym::ShipDirections) + sizeof(ShipDirection) * (held & kDirectionBits));
  if (direction.direction.get() != 0) {
    const uint32_t angle = direction.direction.get() & kAngleMask;
    ship->vy = MulWrap(ship->speed, Sine(c, angle + kQuarterTurn));
    ship->vx = MulWrap(ship->speed, Sine(c, angle));
  }
  Tilt(ship, pose, direction);

  ship->y = AddWrap(ship->y, ship->vy);
  ship->x = AddWrap(ship->x, ship->vx);
  if (block->flow_word_136.get() == 0) ClampToPlayArea(ship);

  const uint32_t slot = status->number != 0 ? 1 : 0;
  StatusBytes(c).x[slot] = static_cast<uint32_t>(ship->x.get());
  StatusBytes(c).y[slot] = static_cast<uint32_t>(ship->y.get());
  ship->frame_counter = static_cast<uint16_t>(ship->frame_counter.get() + kFrameCounterStep);

  c.Call<uint32_t>(sym::PlayerInputAndFire, ship.address(), held, pressed);
  EmitExhaust(c, ship, block);
  StepCycles(ship);

  PublishMotion(ship, status);
  status->chain_hold = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(ship->hold_fire_mode)));
  status.frame_flag() = ship->auto_fire_pulse != 0 ? 1 : 0;
  PoseStep(c, pose.address());
}

}  // namespace ship_controller

// The first character's normal module steps its two slot units here.
ORVANE_ROUTINE_VERSIONS(sym::PlayerShipStep, &BuildDescriptor::player_units, &ship_controller::PlayerShipStep,
                        &UpdatePlayerUnit);

}  // namespace orvane::module
