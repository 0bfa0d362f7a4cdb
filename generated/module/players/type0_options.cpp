// The ship-type-0 option unit: four options per side that hang around the
// ship at offsets fanned out by the ship's spread offset and wobble on a
// small ellipse; in the hold-fire mode they circle the ship on a wide flat
// ellipse whose rotation follows the ship's sideways motion. Every active
// option fires a shot whenever the ship fires and publishes itself in its
// link every frame.
//
//   [start]  StartType0Options, ClearType0Options, StartType0Hold, EndType0Hold
//   [reset]  ResetType0Block, ResetType0Blocks
//   [step]   SteerType0Option, StepType0Options

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_steps.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace type0_options {

using xrt::kit::StackFrame;

constexpr int32_t kStartRotationSpeed = 4;
constexpr int32_t kTopRotationSpeed = 8;
constexpr int32_t kSettledRotationSpeed = 4;
constexpr int16_t kRampFrames = 16;
constexpr int16_t kRampAlphaStep = 7;
constexpr int16_t kFadeFrames = 8;
constexpr int16_t kFadeAlphaStep = 16;
constexpr uint32_t kFadeHeadingTurn = 8;
constexpr int32_t kWobbleX = 40, kWobbleY = 80;
// The hold-mode circle: radius S << 9 across, an eighth of that high, its
// centre this far below the ship; the options fly to it at S << 7 a frame
// and count as there within this distance.
constexpr int32_t kCircleScale = 1 << 9;
constexpr int32_t kCircleDrop = 0x260000;
constexpr int32_t kCircleFlight = 1 << 7;
constexpr int32_t kArrivalDistance = 0x40000;

constexpr uint32_t kIdleSprite = 42683;
constexpr uint32_t kTurnSprite = 42720;
constexpr uint32_t kCircleSprite = 42687;
constexpr uint32_t kFrontLayer = 155, kBackLayer = 145;
// Of the 64 body directions, the circling options between these two face
// away and pass behind.
constexpr int32_t kDirections = 64;
constexpr int32_t kBehindFrom = 16, kBehindTo = 48;

// A formation's record of option k.
struct FormationRecord {
  be<int16_t> radius_step;
  be<int16_t> offset_angle;
};
XRT_CHECK_SIZE(FormationRecord, 4);

uint32_t SideOf(PlayerBlock owner) { return static_cast<uint32_t>(static_cast<int32_t>(owner->number)); }

gp<Type0OptionBlock> BlockOf(const GuestContext& c, PlayerBlock owner) { return Type0BlockOf(c, SideOf(owner)); }

// The options a formation flies. The blocks hold four: a larger count from
// the table flies those four.
uint32_t OptionCount(const GuestContext& c, int32_t formation) {
  const int32_t n = *gp<be<int16_t>>(c.Address(sym::Type0OptionCounts) + 2 * static_cast<uint32_t>(formation));
  return static_cast<uint32_t>(std::clamp<int32_t>(n, 0, kOptionsPerSide));
}

// Settles the rotation speed toward the ship's sideways motion: up to 8
// either way while it moves, back to 5 (from above) or 4 while it stands.
int32_t NextRotationSpeed(int32_t speed, int32_t vx) {
  if (vx > 0) return std::min(speed + 1, kTopRotationSpeed);
  if (vx < 0) return std::max(speed - 1, -kTopRotationSpeed);
  if (speed >= 0) {
    if (speed >= kSettledRotationSpeed) --speed;
    if (speed <= kSettledRotationSpeed) ++speed;
  } else {
    if (speed <= -kSettledRotationSpeed) ++speed;
    if (speed >= -kSettledRotationSpeed) --speed;
  }
  return speed;
}

// Draws body direction `f` (0..63) of sprite run `first` with the offsets of
// `offsets`.
void DrawDirection(GuestContext& c, uint32_t first, DataSymbol offsets, int32_t f, gp<OptionEntry> e, uint32_t layer) {
  DrawOptionDirection(c, BuildSpriteId(first), offsets, f, e->x, e->y, layer);
}

// Outside the hold mode: the idle animation while the spread is closed,
// else the direction the spread gives.
void DrawFree(GuestContext& c, gp<Type0OptionBlock> b, gp<OptionEntry> e) {
  const int32_t offset = StepOptionIdle(c, e);
  if (b->spread_copy == 0) {
    DrawSprite(c, BuildSpriteId(kIdleSprite) + static_cast<uint32_t>(offset), e->x, e->y, kFrontLayer);
    return;
  }
  const int32_t f = (AddWrap(b->spread_copy, 4) >> 3) & (kDirections - 1);
  DrawDirection(c, kTurnSprite, sym::OptionDirectionOffsets, f, e, kFrontLayer);
}

// In the hold mode: the direction of its place on the circle, behind the
// ship on the far half.
void DrawCircling(GuestContext& c, int32_t circle_angle, gp<OptionEntry> e) {
  const int32_t f = (AddWrap(circle_angle, 4) >> 3) & (kDirections - 1);
  const uint32_t layer = f >= kBehindFrom && f <= kBehindTo ? kBackLayer : kFrontLayer;
  DrawDirection(c, kCircleSprite, sym::Type0HoldOffsets, f, e, layer);
}

// An active option's shot, from where it stands.
void FireOption(GuestContext& c, const OptionOwner& owner, gp<Type0OptionBlock> b, uint32_t k) {
  if (owner.shots_held()) return;
  const gp<OptionEntry> e(b.address() + sizeof(OptionEntry) * k);
  const bool hold = b->hold == 1;
  const uint32_t link = b.address() + offsetof(Type0OptionBlock, links) + sizeof(OptionLink) * k;
  StackFrame frame(c.ctx, c.base, sizeof(OwnerBlockShotRequest));
  const gp<OwnerBlockShotRequest> block_request = frame.Alloc<OwnerBlockShotRequest>();
  const gp<ShotRequest> request(block_request.address());
  request->player_record = owner.address();
  request->level = static_cast<uint16_t>(owner.formation());  // the formation number
  request->member = static_cast<int16_t>(k);
  request->x = e->x.get();
  request->y = e->y.get();
  if (owner.owner_block()) {
    request->owner_side = owner.side();
    block_request->option_link = link;
  } else {
    request->option_link = link;
  }
  // The side word carries the hold mode.
  FireType0OptionShots(c, request, owner.fire_pulse(), hold ? 1 : 0, hold ? 1u : 0u);
}

// ---- [start] ----------------------------------------------------------------

// Binds the block of the owner's side to the owner and starts its four
// options where the owner stands.
uint32_t StartOptions(GuestContext& c, gp<ShotRequest> request, const OptionOwner& owner) {
  const gp<Type0OptionBlock> b = Type0BlockOf(c, owner.side());
  const int16_t formation = request->member;  // the formation number
  const gp<FormationRecord> records(Word(c, sym::Type0FormationRecords, static_cast<uint32_t>(formation)).get());
  b->rotation_speed = kStartRotationSpeed;
  b->owner = owner.address();
  b->spread_copy = 0;
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    OptionEntry& e = b->options[k];
    const uint32_t r1 = OptionRandom(c), r2 = OptionRandom(c), r3 = OptionRandom(c), r4 = OptionRandom(c);
    e.owner = owner.address();
    e.formation = static_cast<uint8_t>(formation);
    e.state = kOptionStarted;
    e.index = static_cast<uint8_t>(k);
    e.ramp_countdown = kRampFrames;
    e.radius_step = records[k].radius_step.get();
    e.offset_angle = records[k].offset_angle.get();
    e.x = owner.x();
    e.y = owner.y();
    e.idle_countdown = 1;
    e.idle_reload = 1;
    e.speed = 0;
    e.direction = 0;
    e.offset_radius = 0;
    e.heading = 0;
    e.cleared_62 = 0;
    e.alpha = 0;
    e.lock_check = 0;
    e.arrived = 0;
    e.lock_target = 0;
    e.orbit_angle = static_cast<int16_t>(r2 & kAngleMask);
    e.idle_frame = static_cast<int16_t>(r1 % kOptionIdleFrames);
    const int16_t orbit = static_cast<int16_t>((r3 & 3) + 3);
    e.orbit_speed = (r4 & 1) ? static_cast<int16_t>(-orbit) : orbit;
  }
  return 1;
}

uint32_t StartType0Options(GuestContext& c, gp<ShotRequest> request) {
  const PlayerBlock status(request->player_record);
  return StartOptions(c, request, OptionOwner(status.address(), SideOf(status), false));
}

// The owner block's start takes the side from the request.
uint32_t StartType0OptionsOwnerBlock(GuestContext& c, gp<ShotRequest> request) {
  const uint32_t side = request->unit_side;
  if (side >= kOptionSides) return 1;  // a side past the two blocks starts nothing
  return StartOptions(c, request, OptionOwner(request->player_record, side, true));
}

uint32_t ClearType0Options(GuestContext& c, gp<be<uint32_t>> owner_word) {
  const gp<Type0OptionBlock> b = BlockOf(c, PlayerBlock(*owner_word));
  b->hold = 0;
  for (OptionEntry& e : b->options) {
    if (e.state == kOptionFree) continue;
    e.state = kOptionFading;
    e.lock_target = 0;
  }
  return 1;
}

void StartType0Hold(GuestContext& c, uint32_t owner) {
  const gp<Type0OptionBlock> b = BlockOf(c, PlayerBlock(owner));
  b->hold = 1;
  b->rotation = 0;
}

void EndType0Hold(GuestContext& c, uint32_t owner) { BlockOf(c, PlayerBlock(owner))->hold = 0; }

// ---- [reset] ----------------------------------------------------------------

void ResetType0Block(GuestContext& c, uint32_t side) {
  std::memset(Type0BlockOf(c, side).operator->(), 0, sizeof(Type0OptionBlock));
}

void ResetType0Blocks(GuestContext& c) {
  std::memset(Type0BlockOf(c, 0).operator->(), 0, 2 * sizeof(Type0OptionBlock));
}

// ---- [step] -----------------------------------------------------------------

// Heads the option for (x, y) at the speed of the distance's band.
uint32_t SteerType0Option(GuestContext& c, gp<OptionEntry> e, int32_t x, int32_t y) {
  e->direction = static_cast<int16_t>(c.Call<uint32_t>(sym::AngleStep, x, y, e->x.get(), e->y.get()));
  TakeBandSpeed(gp<OptionBand>(c.Address(sym::Type0SteerBands)), EstimatedDistance(x, y, e->x, e->y), e->speed,
                BandStop::kAtThreshold);
  return e->speed >= 4 ? 1 : 0;
}

// One option's frame: its state, its move, its link, its shot and its body.
void StepOption(GuestContext& c, const OptionOwner& owner, gp<Type0OptionBlock> b, uint32_t k, int32_t circle_offset,
                int32_t drift) {
  const gp<OptionEntry> e(b.address() + sizeof(OptionEntry) * k);
  OptionLink& link = b->links[k];
  const int32_t hold = b->hold;
  switch (e->state) {
    case kOptionStarted:
      e->offset_x = 0;
      e->offset_y = 0;
      e->state = kOptionAppearing;
      break;
    case kOptionAppearing:
      e->state = kOptionActive;
      break;
    case kOptionActive: {
      if (e->ramp_countdown > 0) {
        e->ramp_countdown = static_cast<int16_t>(e->ramp_countdown - 1);
        e->alpha = static_cast<int16_t>(e->alpha + kRampAlphaStep);
        e->offset_radius = static_cast<int16_t>(e->offset_radius + e->radius_step);
      }
      const uint32_t a = static_cast<uint32_t>(AddWrap(b->spread_copy, e->offset_angle)) & kAngleMask;
      e->offset_x = MulWrap(static_cast<int32_t>(e->offset_radius), Sine(c, a));
      e->offset_y = MulWrap(static_cast<int32_t>(e->offset_radius), Sine(c, a + 128));
      if (owner.shot_word() != 0) FireOption(c, owner, b, k);
      break;
    }
    case kOptionFading: {
      e->cleared_62 = 0;
      e->heading = static_cast<int16_t>(TurnAngle(0, static_cast<uint32_t>(e->heading.get()), kFadeHeadingTurn));
      const int32_t pull = MulWrap(2, static_cast<int32_t>(e->offset_radius));
      const uint32_t a = static_cast<uint32_t>(e->offset_angle.get());
      e->offset_x = SubWrap(e->offset_x, MulWrap(pull, Sine(c, a)));
      e->offset_y = SubWrap(e->offset_y, MulWrap(pull, Sine(c, a + 128)));
      const int32_t alpha = e->alpha - kFadeAlphaStep;
      e->alpha = static_cast<int16_t>(alpha > 0 ? alpha : 0);
      e->ramp_countdown = static_cast<int16_t>(e->ramp_countdown + 1);
      if (e->ramp_countdown >= kFadeFrames) e->state = kOptionFree;
      break;
    }
    default:
      break;
  }
  if (e->state < kOptionAppearing) return;

  const int32_t circle_angle = AddWrap(circle_offset, static_cast<int32_t>(b->rotation.get()));
  if (hold == 0) {
    e->orbit_angle = static_cast<int16_t>(e->orbit_angle + e->orbit_speed);
    const uint32_t o = static_cast<uint32_t>(e->orbit_angle.get()) & kAngleMask;
    SteerType0Option(c, e, AddWrap(AddWrap(owner.x(), e->offset_x), MulWrap(kWobbleX, Sine(c, o))),
                     AddWrap(AddWrap(owner.y(), e->offset_y), MulWrap(kWobbleY, Sine(c, o + 128))));
    e->arrived = 0;
    const uint32_t m = static_cast<uint32_t>(e->direction.get());
    const int32_t v = e->speed;
    e->x = AddWrap(e->x, MulWrap(Sine(c, m), v));
    e->y = AddWrap(e->y, MulWrap(Sine(c, m + 128), v));
  } else if (hold == 1) {
    const uint32_t a = static_cast<uint32_t>(circle_angle) & kAngleMask;
    const int32_t tx = AddWrap(owner.x(), MulWrap(Sine(c, a), kCircleScale));
    const int32_t ty = AddWrap(AddWrap(owner.y(), MulWrap(Sine(c, a + 128), kCircleScale) >> 3), kCircleDrop);
    if (e->arrived != 0) {
      e->x = tx;
      e->y = ty;
    } else {
      const uint32_t g = c.Call<uint32_t>(sym::AngleStep, tx, ty, e->x.get(), e->y.get());
      e->x = AddWrap(e->x, MulWrap(Sine(c, g), kCircleFlight));
      e->y = AddWrap(e->y, MulWrap(Sine(c, g + 128), kCircleFlight));
      if (EstimatedDistance(tx, ty, e->x, e->y) <= kArrivalDistance) e->arrived = 1;
    }
  }
  e->x = AddWrap(e->x, drift);
  link.took_part = 1;
  link.x = e->x.get();
  link.y = e->y.get();
  link.circle_angle = hold == 1 ? circle_angle : 0;

  if (hold == 0) {
    DrawFree(c, b, e);
  } else if (hold == 1) {
    DrawCircling(c, circle_angle, e);
  }
}

// Both sides' frames; `owner_block` says how the owners are read.
void StepSides(GuestContext& c, bool owner_block) {
  for (uint32_t side = 0; side < 2; ++side) {
    const gp<Type0OptionBlock> b = Type0BlockOf(c, side);
    if (b->owner == 0) continue;
    const OptionOwner owner(b->owner, side, owner_block);
    for (OptionLink& link : b->links) link.took_part = 0;
    b->spread_copy = static_cast<int32_t>(ShipOf(c, side)->spread_offset.get());

    const uint32_t n = OptionCount(c, owner.formation());
    const gp<be<int32_t>> circle(Word(c, sym::Type0CircleRecords, n).get());
    const int32_t drift = owner.drift(c);
    for (uint32_t k = 0; k < n; ++k) StepOption(c, owner, b, k, circle[k], drift);

    b->rotation_speed = NextRotationSpeed(b->rotation_speed, owner.sideways_velocity());
    b->rotation =
        static_cast<uint32_t>(AddWrap(static_cast<int32_t>(b->rotation.get()), b->rotation_speed)) & kAngleMask;
  }
}

void StepType0Options(GuestContext& c) { StepSides(c, false); }
void StepType0OptionsOwnerBlock(GuestContext& c) { StepSides(c, true); }

}  // namespace type0_options

ORVANE_ROUTINE_VERSIONS(sym::StartType0Options, &BuildDescriptor::type0_options, &type0_options::StartType0Options,
                        kNotBuilt, &type0_options::StartType0OptionsOwnerBlock);
XRT_GUEST_ROUTINE(sym::ClearType0Options, type0_options::ClearType0Options);
// The owner-block module starts and ends the hold of a unit's table C by
// the unit number (its accessors take the unit number where these take the
// owner's record; the module's own description of them holds over the owner
// block that its option routines read).
ORVANE_ROUTINE_VERSIONS(sym::StartType0Hold, &BuildDescriptor::type0_options, &type0_options::StartType0Hold, kNotBuilt,
                        &StartWorkTableC);
ORVANE_ROUTINE_VERSIONS(sym::EndType0Hold, &BuildDescriptor::type0_options, &type0_options::EndType0Hold, kNotBuilt,
                        &ClearWorkTableC);
XRT_GUEST_ROUTINE(sym::ResetType0Block, type0_options::ResetType0Block);
XRT_GUEST_ROUTINE(sym::ResetType0Blocks, type0_options::ResetType0Blocks);
XRT_GUEST_ROUTINE(sym::SteerType0Option, type0_options::SteerType0Option);
ORVANE_ROUTINE_VERSIONS(sym::StepType0Options, &BuildDescriptor::type0_options, &type0_options::StepType0Options,
                        &type0_options::StepType0Options, &type0_options::StepType0OptionsOwnerBlock);

}  // namespace orvane::module
