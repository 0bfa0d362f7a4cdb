// The ship-type-1 option unit: up to four options per side that follow the
// ship along its recorded moves, gather around it on the formation's radii
// while the fire button is held, lock onto what their shots hit and hold
// station behind it, and fire whenever the ship fires.
//
// Sections:
//   [start and clear]   StartType1Options, ClearType1Options, the hold words
//   [resets]            one side's block, both blocks, a trail
//   [locks]             LockType1Option (the owner-block library's too) and
//                       the aim point of a lock target
//   [steering]          SteerOptionToPoint and its twin
//   [drawing]           the trail, the body and the lock ring
//   [frame step]        StepType1Options, base, publishing and through the
//                       owner block: history, formation, states, shots
//
// The owner-block library's block has a shorter history, so the routines
// that reach behind it are templates over the two block layouts.

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_steps.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

namespace type1_options {

constexpr int16_t kStartHoldRadius = 168;  // pixels, the formation radius a hold starts from
constexpr int16_t kHoldRadiusStep = 2;
constexpr uint32_t kStartWordValue = 120;
constexpr int32_t kOrbitRadius = 40;
constexpr int16_t kAlphaFull = 128;
constexpr int16_t kAppearStep = 8;
constexpr int16_t kFadeStep = 16;
constexpr int16_t kRingAlphaStart = 16;
constexpr int16_t kRingRadiusStart = 1024;
constexpr int16_t kRingRadiusMin = 192;
constexpr int16_t kRingShrink = 32;
constexpr int16_t kRingTurn = 12;
constexpr int16_t kRingAlphaMax = 192;
constexpr int16_t kRingAlphaStep = 4;
constexpr uint32_t kDirectionMask = 15;  // the held word's direction bits

// The formation heading aims the options at a point below the ship.
constexpr int32_t kHoldAimBelow = 0x170000;
// Outside the hold mode an option's heading follows the line from a point
// this far down the play picture.
constexpr int32_t kAimLineY = 0x1400000;
// A lock target whose aim point leaves this box is dropped at a lock check.
constexpr int32_t kLockLeft = -0x100000, kLockRight = 0x1000000;
constexpr int32_t kLockTop = -0x100000, kLockBottom = 0x1500000;

constexpr uint32_t kLockTurn = 32;
constexpr uint32_t kHoldTurn = 4, kLockedHoldTurn = 6;
constexpr uint32_t kHeadingTurn = 4, kReturnTurn = 8;

// Shot modes of the lock shots' requests.
constexpr uint32_t kLockedShot = 1, kHoldShot = 2;

constexpr uint32_t kBodyLayer = 155, kTrailLayer = 154;
constexpr uint32_t kTrailSprite = 394;  // every other id up to 406
constexpr uint32_t kTrailSprites = 7;
constexpr uint32_t kTrailColour = 0x00202050, kLockedTrailColour = 0x00108020;
constexpr uint32_t kRingSprite = 382;  // down to 376 along an arm
constexpr uint32_t kRingSprites = 7;
constexpr uint32_t kRingArms = 4;
constexpr uint32_t kRingColour = 0x80C0;
// The publishing options' glow over the body, and their headings' slow
// turns outside the hold mode.
constexpr uint32_t kGlowSprite = 402;
constexpr uint32_t kGlowPattern = 0x02217000;
constexpr uint32_t kGlowColour = 0x308040, kIdleGlowColour = 0x307050;
constexpr uint32_t kUpDownBits = 4 | 8;
constexpr int32_t kSteerLineY = 0x1300000;
constexpr uint32_t kSteerTurn = 1;
// The owner-block options: their formation turns slowly while the lead is
// free, their hold formation is half as high as it is wide, and their
// headings in the hold mode follow the line from a point farther down.
constexpr uint32_t kSlowHoldTurn = 1;
constexpr int32_t kHoldLineY = 0x1E00000;
constexpr int32_t kHoldWidthPercent = 100, kHoldHeightPercent = 50;

constexpr int32_t kSpriteLift = 0x20000;  // the trail and the ring sit 2 pixels up

// A hold-formation record: the radius the option contracts to and its
// angle from the formation heading.
struct FormationRecord {
  be<int32_t> minimum_radius;
  be<int32_t> angle;
};
XRT_CHECK_SIZE(FormationRecord, 8);

struct Point {
  int32_t x, y;
};

int32_t Shifted(int32_t value, uint32_t shift) { return static_cast<int32_t>(static_cast<uint32_t>(value) << shift); }

// The options trail the ship at every fifth of the history: 25 recorded
// moves apart, or 15 in the shorter history.
template <class Block>
constexpr uint32_t kAnchorSpacing = Block::kHistoryPoints / 5;

template <class Block = Type1OptionBlock>
gp<Block> BlockOfOwner(const GuestContext& c, PlayerBlock owner) {
  return Type1BlockOf<Block>(c, static_cast<uint32_t>(owner->number));
}

// The options that take part in a formation. The blocks hold four, so a
// larger count in the table is held to four.
uint32_t OptionCount(const GuestContext& c, int8_t formation) {
  const int16_t count = gp<be<int16_t>>(c.Address(sym::Type1OptionCounts))[formation].get();
  if (count < 0) return 0;
  return count > static_cast<int16_t>(kOptionsPerSide) ? kOptionsPerSide : static_cast<uint32_t>(count);
}

int16_t Angle16(uint32_t angle) { return static_cast<int16_t>(angle); }

uint32_t AngleToward(GuestContext& c, Point to, Point from) {
  return c.Call<uint32_t>(sym::AngleToward, to.x, to.y, from.x, from.y);
}

Point PositionOf(gp<OptionEntry> option) { return {option->x.get(), option->y.get()}; }

// ---- [start and clear] ------------------------------------------------------

template <class Block>
uint32_t StartOptions(GuestContext& c, gp<ShotRequest> request, const OptionOwner& owner) {
  const gp<Block> block = Type1BlockOf<Block>(c, owner.side());
  block->owner = owner.address();

  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    OptionEntry& option = block->options[k];
    const uint32_t r1 = OptionRandom(c);
    const uint32_t r2 = OptionRandom(c);
    const uint32_t r3 = OptionRandom(c);
    const uint32_t r4 = OptionRandom(c);
    option.owner = owner.address();
    option.formation = static_cast<uint8_t>(request->member.get());
    option.x = owner.x();
    option.y = owner.y();
    option.state = kOptionStarted;
    option.index = static_cast<uint8_t>(k);
    option.hold_radius = kStartHoldRadius;
    option.idle_countdown = 1;
    option.idle_reload = 1;
    option.speed = 0;
    option.direction = 0;
    option.cleared_54 = 0;
    option.lock_angle = 0;
    option.heading = 0;
    option.alpha = 0;
    option.lock_check = 0;
    option.locked = 0;
    option.lock_target = 0;
    option.orbit_angle = static_cast<int16_t>(r2 & kAngleMask);
    option.idle_frame = static_cast<int16_t>(r1 % kOptionIdleFrames);
    const int16_t orbit_speed = static_cast<int16_t>((r3 & 3) + 3);
    option.orbit_speed = (r4 & 1) != 0 ? static_cast<int16_t>(-orbit_speed) : orbit_speed;
  }

  for (OptionPoint& point : block->history) {
    point.x = owner.x();
    point.y = owner.y();
  }
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) block->links[k].option_index = static_cast<int32_t>(k);
  block->start_word_a = kStartWordValue;
  block->start_word_b = kStartWordValue;
  return 1;
}

uint32_t StartType1Options(GuestContext& c, gp<ShotRequest> request) {
  const PlayerBlock status(request->player_record.get());
  return StartOptions<Type1OptionBlock>(c, request,
                                        OptionOwner(status.address(), static_cast<uint32_t>(status->number), false));
}

// The owner block's start takes the side from the request and the position
// from the side's sub-entry.
uint32_t StartType1OptionsOwnerBlock(GuestContext& c, gp<ShotRequest> request) {
  if (request->side >= kOptionSides) return 1;  // a side past the two blocks starts nothing
  return StartOptions<ShortType1OptionBlock>(c, request, OptionOwner(request->player_record, request->side, true));
}

// The clear, hold and position routines read only the words in front of
// the history, which both layouts share; every library finds the block from
// the owner's side byte.
template <class Block>
uint32_t ClearType1Options(GuestContext& c, gp<be<uint32_t>> owner_word) {
  const gp<Block> block = BlockOfOwner<Block>(c, PlayerBlock(owner_word->get()));
  block->hold = 0;
  for (OptionEntry& option : block->options) {
    if (option.state == kOptionFree) continue;
    option.state = kOptionFading;
    option.lock_target = 0;
  }
  return 1;
}

template <class Block>
void StartType1Hold(GuestContext& c, uint32_t owner_address) {
  const PlayerBlock owner(owner_address);
  const gp<Block> block = BlockOfOwner<Block>(c, owner);
  block->hold = 1;
  block->formation_heading = 0;
  for (Type1HoldRecord& record : block->hold_records) {
    record.random = static_cast<uint16_t>(OptionRandom(c) & 15);
    record.one_a = 1;
    record.one_b = 1;
  }
  const uint32_t count = OptionCount(c, owner->setup_byte);
  for (uint32_t k = 0; k < count; ++k) {
    OptionEntry& option = block->options[k];
    option.lock_angle = 0;
    option.hold_radius = kStartHoldRadius;
    option.ring_alpha = kRingAlphaStart;
    option.ring_radius = kRingRadiusStart;
    option.ring_rotation = static_cast<int16_t>((OptionRandom(c) & 63) * 8);
  }
}

template <class Block>
void EndType1Hold(GuestContext& c, uint32_t owner) {
  BlockOfOwner<Block>(c, PlayerBlock(owner))->hold = 0;
}

template <class Block>
void GetType1OptionPosition(GuestContext& c, uint32_t owner, uint32_t k, gp<be<int32_t>> x, gp<be<int32_t>> y) {
  const OptionEntry& option = BlockOfOwner<Block>(c, PlayerBlock(owner))->options[k];
  *x = option.x.get();
  *y = option.y.get();
}

// ---- [resets] ----------------------------------------------------------------

void ResetType1Block(GuestContext& c, uint32_t side) {
  std::memset(Type1BlockOf(c, side).operator->(), 0, Build().type1_option_block_size);
}

void ResetType1Blocks(GuestContext& c) {
  std::memset(Type1BlockOf(c, 0).operator->(), 0, 2 * Build().type1_option_block_size);
}

void ResetOptionTrail(GuestContext&, gp<OptionEntry> option, gp<OptionTrailPoint> trail) {
  for (uint32_t i = 0; i < kType1TrailPoints; ++i) {
    OptionTrailPoint& point = trail.get()[i];
    point.cleared = 0;
    point.x = option->x.get();
    point.y = option->y.get();
    point.flip = 0;
  }
}

// ---- [locks] -----------------------------------------------------------------

// Where an option aims at a lock target: its first shape's offsets, from the
// owner's position where the shape has one. The entry's copy word goes to
// the shape first, as the owner would fetch it.
Point AimPoint(gp<HitEntry> target) {
  const gp<HitShape> shape(target->first_shape.get());
  if (target->copy_word.get() != 0) shape->params.copy_word = target->copy_word.get();
  Point aim{static_cast<int32_t>(shape->params.offset_word_x.get()),
            static_cast<int32_t>(shape->params.offset_word_y.get())};
  if (const uint32_t position = shape->params.position.get(); position != 0) {
    const gp<be<int32_t>> pair(position);
    aim.x = AddWrap(aim.x, pair.get()[0].get());
    aim.y = AddWrap(aim.y, pair.get()[1].get());
  }
  return aim;
}

// Locks an option onto an enabled target and turns it toward the target.
void LockOption(GuestContext& c, gp<OptionEntry> option, gp<HitEntry> target) {
  if (target->enabled.get() == 0) return;
  const Point aim = AimPoint(target);
  option->lock_target = target.address();
  option->locked = 1;
  const uint32_t toward = AngleToward(c, aim, PositionOf(option));
  option->heading =
      Angle16(c.Call<uint32_t>(sym::TurnAngleToward, toward, static_cast<uint32_t>(option->heading.get()), kLockTurn));
}

// An option keeps the first target it locks onto.
void LockType1Option(GuestContext& c, uint32_t owner, uint32_t k, gp<HitEntry> target) {
  const gp<OptionEntry> option(BlockOfOwner(c, PlayerBlock(owner)).address() + sizeof(OptionEntry) * k);
  if (option->lock_target.get() == 0) LockOption(c, option, target);
}

// The owner-block unit's lock is given the option itself and replaces the
// option's lock.
void LockOwnerBlockType1Option(GuestContext& c, gp<HitEntry> target, gp<OptionEntry> option) {
  LockOption(c, option, target);
}

// The lock check of a shot frame: a disabled target is dropped; otherwise
// the option turns to it and drops it when it has left the play picture.
void CheckLock(GuestContext& c, gp<OptionEntry> option) {
  const gp<HitEntry> target(option->lock_target.get());
  if (target->enabled.get() == 0) {
    option->lock_target = 0;
    option->locked = 0;
    return;
  }
  const Point aim = AimPoint(target);
  if (aim.y > kLockBottom || aim.y < kLockTop || aim.x > kLockRight || aim.x < kLockLeft) {
    option->lock_target = 0;
    option->locked = 0;
  }
  option->heading = Angle16(AngleToward(c, aim, PositionOf(option)));
}

// ---- [steering] --------------------------------------------------------------

uint32_t SteerOptionToPoint(GuestContext& c, gp<OptionEntry> option, int32_t x, int32_t y, gp<OptionBand> bands) {
  option->direction = Angle16(AngleToward(c, {x, y}, PositionOf(option)));
  TakeBandSpeed(bands, EstimatedDistance(x, y, option->x.get(), option->y.get()), option->speed);
  return option->speed.get() >= 4 ? 1 : 0;
}

// ---- [drawing] ---------------------------------------------------------------

uint32_t AlphaBits(int32_t alpha) { return (static_cast<uint32_t>(alpha) & 255) << kFadeShift; }

void DrawOptionTrail(GuestContext& c, gp<OptionEntry> option, gp<OptionTrailPoint> trail, int32_t shift) {
  OptionTrailPoint* points = trail.get();
  for (uint32_t i = 0; i + 1 < kType1TrailPoints; ++i) {
    points[i] = points[i + 1];
    points[i].x = AddWrap(points[i].x.get(), shift);
  }
  points[kType1TrailPoints - 1].x = option->x.get();
  points[kType1TrailPoints - 1].y = option->y.get();

  int32_t alpha = option->alpha.get() / 5;
  const int32_t step = option->alpha.get() / 9;
  const uint32_t colour = option->lock_target.get() != 0 ? kLockedTrailColour : kTrailColour;
  for (uint32_t j = 0; j < kTrailSprites; ++j) {
    const OptionTrailPoint& point = points[3 * j];
    const gp<SpriteCommand> sprite =
        DrawSprite(c, kTrailSprite + 2 * j, point.x.get(), SubWrap(point.y.get(), kSpriteLift), kTrailLayer);
    FlagSprite(c, sprite, kAdditivePattern | AlphaBits(alpha) | static_cast<uint32_t>(point.flip) << kTopBitsShift,
               colour);
    alpha = AddWrap(alpha, step);
  }
}

// The body: the idle animation while the heading points straight down,
// else the direction sprite, mirrored for the left half of the turn.
struct Body {
  Point at;  // where it was drawn
  bool idle;
};
Body DrawBody(GuestContext& c, gp<OptionEntry> option) {
  const uint32_t frame = static_cast<uint32_t>(option->heading.get() + 4) >> 3 & 63;
  const Point at = PositionOf(option);
  if (frame == 0) {
    const int32_t idle = StepOptionIdle(c, option);
    DrawSprite(c, Build().type1_idle_sprite + static_cast<uint32_t>(idle), at.x, at.y, kBodyLayer);
    return {at, true};
  }
  const OptionSpriteAt drawn = DrawOptionDirection(c, Build().type1_body_sprite, sym::OptionDirectionOffsets,
                                                   static_cast<int32_t>(frame), at.x, at.y, kBodyLayer);
  return {{drawn.x, drawn.y}, false};
}

// The lock ring: four arms of seven sprites turning about the body.
void DrawLockRing(GuestContext& c, gp<OptionEntry> option, Point at) {
  const int32_t radius = option->ring_radius.get();
  const int32_t ring_alpha = option->ring_alpha.get();
  for (uint32_t arm = 0; arm < kRingArms; ++arm) {
    for (uint32_t i = 0; i < kRingSprites; ++i) {
      const uint32_t g = static_cast<uint32_t>(option->ring_rotation.get()) - 7 * i + 128 * arm;
      const int32_t x = AddWrap(at.x, MulWrap(Sine(c, g), radius));
      const int32_t y = SubWrap(AddWrap(at.y, MulWrap(Sine(c, g + 128), radius)), kSpriteLift);
      const gp<SpriteCommand> sprite = DrawSprite(c, kRingSprite - i, x, y, kBodyLayer);
      const int32_t alpha = AddWrap(MulWrap(ring_alpha / 16, static_cast<int32_t>(i)), ring_alpha / 2);
      FlagSprite(c, sprite, kAdditivePattern | AlphaBits(alpha), i << 20 | kRingColour);
    }
  }
  if (ring_alpha <= kRingAlphaMax) option->ring_alpha = static_cast<int16_t>(ring_alpha + kRingAlphaStep);
}

// ---- [frame step] ------------------------------------------------------------

// The ways the unit steps a side. The publishing options also show
// themselves in their links each frame, steer their headings by the held
// directions and the ship's spread, hold station one place farther from a
// lock, draw a glow over their bodies and fire through the type-0 shots.
// The owner-block options publish, hold station and glow alike, but read
// their owner through its owner block, keep their own headings and
// formation, and fire the type-0 shots only while they hold no lock.
enum class Flavour { kBase, kPublishing, kOwnerBlock };

template <class Block>
struct SideFrame {
  gp<Block> block;
  OptionOwner owner;
  int32_t drift;
  gp<FormationRecord> records;
  uint32_t held;  // the owner's held input of this frame
  Flavour flavour;
};

template <class Block>
gp<OptionLink> LinkOf(const SideFrame<Block>& side, uint32_t k) {
  return gp<OptionLink>(side.block.address() + offsetof(Block, links) + sizeof(OptionLink) * k);
}

// The lock check of a shot frame for a locked option, every other shot
// frame. Returns whether the option is still locked.
bool CheckLockOnShot(GuestContext& c, gp<OptionEntry> option) {
  if (option->lock_target.get() == 0) return false;
  if (option->lock_check.get() == 0) CheckLock(c, option);
  option->lock_check = static_cast<int16_t>((option->lock_check.get() - 1) & 1);
  return option->lock_target.get() != 0;
}

// The owner block's shots carry the side in the word where the others
// carry the link, and the link behind the request.
template <class Block>
void FireOwnerBlock(GuestContext& c, const SideFrame<Block>& side, uint32_t k,
                    gp<OwnerBlockShotRequest> block_request) {
  const gp<OptionEntry> option(side.block.address() + sizeof(OptionEntry) * k);
  const gp<ShotRequest> request(block_request.address());
  request->split = 1;
  request->owner_side = side.owner.side();
  block_request->option_link = LinkOf(side, k).address();
  if (!CheckLockOnShot(c, option)) {
    FireType0OptionShots(c, request, side.owner.fire_pulse(), 0, side.block->hold.get() == 1 ? 1u : 0u);
  } else if (option->lock_check.get() == 0) {
    // A locked option fires its lock shots on the shot frames between its
    // checks, and nothing else.
    request->heading = option->heading.get();
    request->side = 1;
    request->mode = kLockedShot;
    c.Call(sym::SpawnType1LockShots, request.address());
  }
}

template <class Block>
void Fire(GuestContext& c, const SideFrame<Block>& side, uint32_t k) {
  const gp<OptionEntry> option(side.block.address() + sizeof(OptionEntry) * k);
  const bool owner_block = side.flavour == Flavour::kOwnerBlock;
  StackFrame frame(c.ctx, c.base, owner_block ? sizeof(OwnerBlockShotRequest) : sizeof(ShotRequest));
  const gp<ShotRequest> request(owner_block ? frame.Alloc<OwnerBlockShotRequest>().address()
                                            : frame.Alloc<ShotRequest>().address());
  request->player_record = side.owner.address();
  request->level = static_cast<uint16_t>(side.owner.formation());
  request->member = static_cast<int16_t>(k);
  request->x = option->x.get();
  request->y = option->y.get();
  if (owner_block) {
    FireOwnerBlock(c, side, k, gp<OwnerBlockShotRequest>(request.address()));
    return;
  }
  const uint32_t link = LinkOf(side, k).address();

  const bool locked = CheckLockOnShot(c, option);
  if (side.flavour == Flavour::kPublishing) {
    // Every option fires the type-0 shots; a locked one adds its lock shots
    // on the shot frames between its checks.
    const bool hold = side.block->hold.get() == 1;
    request->option_link = link;
    // The side word carries the lock flag of the type-0 shots.
    FireType0OptionShots(c, request, side.owner.fire_pulse(), locked ? 1 : 0, locked || hold ? 1u : 0u);
    if (locked && option->lock_check.get() == 0) {
      request->heading = option->heading.get();
      request->mode = kLockedShot;
      c.Call(sym::SpawnType1LockShots, request.address());
    }
    return;
  }
  if (locked) {
    request->heading = option->heading.get();
    request->mode = kLockedShot;
    request->option_link = link;
    c.Call(sym::SpawnType1LockShots, request.address());
  } else if (side.block->hold.get() == 1) {
    option->lock_angle = option->heading.get();
    option->heading = Angle16(TurnAngle(0, static_cast<uint32_t>(option->heading.get()), kReturnTurn));
    request->heading = option->heading.get();
    request->mode = kHoldShot;
    request->option_link = link;
    c.Call(sym::SpawnType1LockShots, request.address());
  } else {
    request->heading = option->heading.get();
    c.Call(sym::SpawnType1PlainShots, request.address());
  }
}

// An active option records its position, turns its heading and fires.
template <class Block>
void StepActive(GuestContext& c, const SideFrame<Block>& side, uint32_t k) {
  const gp<OptionEntry> option(side.block.address() + sizeof(OptionEntry) * k);
  OptionPoint* positions = side.block->positions[k];
  std::memmove(positions + 1, positions, sizeof(OptionPoint) * (kType1PositionPoints - 1));
  positions[0].x = option->x.get();
  positions[0].y = option->y.get();

  const uint32_t heading = static_cast<uint32_t>(option->heading.get());
  if (side.flavour == Flavour::kBase) {
    if (side.block->hold.get() == 0) {
      const uint32_t toward = AngleToward(c, {side.owner.x(), kAimLineY}, PositionOf(option));
      option->heading = Angle16(TurnAngle(toward, heading, kHeadingTurn));
    }
  } else if (side.flavour == Flavour::kOwnerBlock) {
    // Slowly home outside the hold mode; in it, a free option slowly toward
    // the line from a point far down the play picture.
    if (side.block->hold.get() == 0) {
      option->heading = Angle16(TurnAngle(0, heading, kSteerTurn));
    } else if (option->lock_target.get() == 0) {
      const uint32_t toward = AngleToward(c, {side.owner.x(), kHoldLineY}, PositionOf(option));
      option->heading = Angle16(TurnAngle(toward, heading, kSteerTurn));
    }
  } else if (side.block->hold.get() == 0) {
    // A held up or down turns the heading slowly toward the ship's line,
    // else it turns slowly home.
    const uint32_t toward =
        (side.held & kUpDownBits) != 0 ? AngleToward(c, {side.owner.x(), kSteerLineY}, PositionOf(option)) : 0;
    option->heading = Angle16(TurnAngle(toward, heading, kSteerTurn));
  } else if (option->lock_target.get() == 0) {
    option->heading = ShipOf(c, static_cast<uint32_t>(PlayerBlock(side.owner.address())->number))->spread_offset.get();
  }
  if (side.owner.shot_word() != 0) Fire(c, side, k);
}

// Where an option steers to this frame, and by which bands. (Outside the
// hold mode the game steers by SteerOptionToPointB, which has the same
// steps.)
struct Destination {
  Point at;
  gp<OptionBand> bands;
};

// How far a formation point lies across and down from the owner: the
// owner-block formation is half as high as it is wide.
struct Reach {
  int32_t x, y;
};
Reach FormationReach(GuestContext& c, Flavour flavour, uint32_t a, int32_t reach) {
  const int32_t x = MulWrap(Sine(c, a), reach);
  const int32_t y = MulWrap(Sine(c, a + 128), reach);
  if (flavour != Flavour::kOwnerBlock) return {x, y};
  return {MulWrap(x, kHoldWidthPercent) / 100, MulWrap(y, kHoldHeightPercent) / 100};
}

template <class Block>
Destination DestinationOf(GuestContext& c, const SideFrame<Block>& side, uint32_t k, uint32_t orbit) {
  const gp<OptionEntry> option(side.block.address() + sizeof(OptionEntry) * k);
  const int32_t wobble_x = MulWrap(kOrbitRadius, Sine(c, orbit));
  const int32_t wobble_y = MulWrap(kOrbitRadius, Sine(c, orbit + 128));
  const gp<OptionBand> bands(c.Address(sym::OptionBandTable));

  if (side.block->hold.get() == 0) {
    return {{AddWrap(option->anchor_x.get(), wobble_x), AddWrap(option->anchor_y.get(), wobble_y)}, bands};
  }
  if (option->lock_target.get() == 0) {
    const FormationRecord& record = side.records.get()[k];
    if (option->hold_radius.get() > record.minimum_radius.get()) {
      option->hold_radius = static_cast<int16_t>(option->hold_radius.get() - kHoldRadiusStep);
    }
    const uint32_t a = static_cast<uint32_t>(record.angle.get()) + side.block->formation_heading.get();
    const Reach reach = FormationReach(c, side.flavour, a, Shifted(option->hold_radius.get(), 4));
    return {{AddWrap(AddWrap(side.owner.x(), reach.x), wobble_x), AddWrap(AddWrap(side.owner.y(), reach.y), wobble_y)},
            gp<OptionBand>(c.Address(sym::OptionHoldBandTable))};
  }
  // Locked: station behind the target, farther for the later options.
  const Point aim = AimPoint(gp<HitEntry>(option->lock_target.get()));
  option->lock_angle =
      Angle16(TurnAngle(side.block->formation_heading.get(), static_cast<uint32_t>(option->lock_angle.get()), 6 - k));
  const uint32_t b = (static_cast<uint32_t>(option->lock_angle.get()) & kAngleMask) ^ 256;
  const int32_t distance = static_cast<int32_t>(k + (side.flavour == Flavour::kBase ? 1 : 2));
  const auto station = [&](int32_t s) { return AddWrap(Shifted(s, 10) / 3, MulWrap(Shifted(s, 9), distance)); };
  return {{AddWrap(AddWrap(aim.x, station(Sine(c, b))), wobble_x),
           AddWrap(AddWrap(aim.y, station(Sine(c, b + 128))), wobble_y)},
          bands};
}

template <class Block>
void StepOption(GuestContext& c, const SideFrame<Block>& side, uint32_t k) {
  const gp<Block> block = side.block;
  const gp<OptionEntry> option(block.address() + sizeof(OptionEntry) * k);
  const gp<OptionTrailPoint> trail(block.address() + offsetof(Block, trails) + sizeof(OptionTrailPoint) * kType1TrailPoints * k);
  const bool hold = block->hold.get() == 1;
  if (!hold) {
    option->lock_target = 0;
    option->locked = 0;
  }
  if (side.flavour != Flavour::kBase) {
    const gp<OptionLink> link = LinkOf(side, k);
    link->took_part = 1;
    link->circle_angle = 0;
    link->x = option->x.get();
    link->y = option->y.get();
  }
  const OptionPoint& anchor = block->history[kAnchorSpacing<Block> * (k + 1)];
  option->anchor_x = anchor.x.get();
  option->anchor_y = anchor.y.get();

  switch (option->state) {
    case kOptionStarted:
      option->state = kOptionAppearing;
      ResetOptionTrail(c, option, trail);
      break;
    case kOptionAppearing:
      option->alpha = static_cast<int16_t>(option->alpha.get() + kAppearStep);
      if (option->alpha.get() >= kAlphaFull) option->state = kOptionActive;
      break;
    case kOptionActive:
      StepActive(c, side, k);
      break;
    case kOptionFading:
      option->alpha = static_cast<int16_t>(option->alpha.get() - kFadeStep);
      if (option->alpha.get() <= 0) {
        option->alpha = 0;
        option->state = kOptionFree;
      }
      break;
    default:
      break;
  }
  if (option->state < kOptionAppearing) return;

  option->orbit_angle = static_cast<int16_t>(option->orbit_angle.get() + option->orbit_speed.get());
  const uint32_t orbit = static_cast<uint32_t>(option->orbit_angle.get()) & kAngleMask;
  const Destination to = DestinationOf(c, side, k, orbit);
  SteerOptionToPoint(c, option, to.at.x, to.at.y, to.bands);
  const uint32_t m = static_cast<uint32_t>(option->direction.get());
  const int32_t v = option->speed.get();
  option->y = AddWrap(option->y.get(), MulWrap(Sine(c, m + 128), v));
  option->x = AddWrap(option->x.get(), AddWrap(MulWrap(Sine(c, m), v), side.drift));

  if (option->lock_target.get() != 0) {
    const int16_t radius = static_cast<int16_t>(option->ring_radius.get() - kRingShrink);
    option->ring_radius = radius < kRingRadiusMin ? kRingRadiusMin : radius;
    option->ring_rotation = static_cast<int16_t>((option->ring_rotation.get() + kRingTurn) & kAngleMask);
  } else {
    option->ring_alpha = kRingAlphaStart;
    option->ring_radius = kRingRadiusStart;
  }

  const Body body = DrawBody(c, option);
  if (side.flavour != Flavour::kBase) {
    const gp<SpriteCommand> glow = DrawSprite(c, kGlowSprite, body.at.x, body.at.y, kBodyLayer);
    FlagSprite(c, glow, kGlowPattern, body.idle ? kIdleGlowColour : kGlowColour);
  }
  if (hold) {
    DrawOptionTrail(c, option, trail, side.drift);
    if (option->lock_target.get() != 0) DrawLockRing(c, option, body.at);
  } else {
    ResetOptionTrail(c, option, trail);
  }
}

template <class Block>
void StepSide(GuestContext& c, gp<Block> block, uint32_t side_number, Flavour flavour) {
  const OptionOwner owner(block->owner.get(), side_number, flavour == Flavour::kOwnerBlock);
  const int32_t drift = owner.drift(c);
  for (OptionPoint& point : block->history) point.x = AddWrap(point.x.get(), drift);

  const uint32_t count = OptionCount(c, static_cast<int8_t>(owner.formation()));
  const gp<FormationRecord> records(Word(c, sym::Type1FormationRecords, count).get());

  StackFrame locals(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
  const gp<be<uint32_t>> input = locals.Alloc<be<uint32_t>>(2);
  c.Call(sym::ReadPlayerControls, owner.address(), input.address(), input.address() + 4);
  const uint32_t input_held = input.get()[0].get();
  uint32_t held = input_held;
  const bool lead_locked = block->options[0].lock_target.get() != 0;
  // In the hold mode the formation keeps moving while the lead option is free.
  if (block->hold.get() == 1 && !lead_locked) held = 1;
  if ((held & kDirectionMask) != 0) {
    std::memmove(&block->history[1], &block->history[0], sizeof(OptionPoint) * (Block::kHistoryPoints - 1));
    block->history[0].x = owner.x();
    block->history[0].y = owner.y();
  }
  if (block->hold.get() == 1) {
    const OptionPoint& behind = block->history[9];
    uint32_t toward = AngleToward(c, {owner.x(), AddWrap(owner.y(), kHoldAimBelow)}, {behind.x.get(), behind.y.get()});
    // The publishing formation turns the other way while its lead is free.
    if (flavour == Flavour::kPublishing && !lead_locked) toward = (0 - toward) & kAngleMask;
    const uint32_t free_turn = flavour == Flavour::kOwnerBlock ? kSlowHoldTurn : kHoldTurn;
    block->formation_heading =
        TurnAngle(toward, block->formation_heading.get(), lead_locked ? kLockedHoldTurn : free_turn);
  }

  const SideFrame<Block> side{block, owner, drift, records, input_held, flavour};
  for (uint32_t k = 0; k < count; ++k) StepOption(c, side, k);
}

template <class Block>
void StepSides(GuestContext& c, Flavour flavour) {
  for (uint32_t side = 0; side < 2; ++side) {
    const gp<Block> block = Type1BlockOf<Block>(c, side);
    if (block->owner.get() != 0) StepSide(c, block, side, flavour);
  }
}

void StepType1Options(GuestContext& c) { StepSides<Type1OptionBlock>(c, Flavour::kBase); }
void StepPublishingType1Options(GuestContext& c) { StepSides<Type1OptionBlock>(c, Flavour::kPublishing); }
void StepOwnerBlockType1Options(GuestContext& c) { StepSides<ShortType1OptionBlock>(c, Flavour::kOwnerBlock); }

}  // namespace type1_options

ORVANE_ROUTINE_VERSIONS(sym::StartType1Options, &BuildDescriptor::type1_options, &type1_options::StartType1Options,
                        &type1_options::StartType1Options, &type1_options::StartType1OptionsOwnerBlock);
ORVANE_ROUTINE_VERSIONS(sym::ClearType1Options, &BuildDescriptor::type1_options,
                        &type1_options::ClearType1Options<Type1OptionBlock>,
                        &type1_options::ClearType1Options<Type1OptionBlock>,
                        &type1_options::ClearType1Options<ShortType1OptionBlock>);
ORVANE_ROUTINE_VERSIONS(sym::StartType1Hold, &BuildDescriptor::type1_options,
                        &type1_options::StartType1Hold<Type1OptionBlock>,
                        &type1_options::StartType1Hold<Type1OptionBlock>,
                        &type1_options::StartType1Hold<ShortType1OptionBlock>);
ORVANE_ROUTINE_VERSIONS(sym::EndType1Hold, &BuildDescriptor::type1_options,
                        &type1_options::EndType1Hold<Type1OptionBlock>, &type1_options::EndType1Hold<Type1OptionBlock>,
                        &type1_options::EndType1Hold<ShortType1OptionBlock>);
// The module that reaches its options through its owner block reads an
// option's position by the unit number instead. Read as one of the option
// routines that reach the owner's data through the owner block, this reader
// would take the owner block and find the side by its side byte; read as that
// module's own accessor of its work tables, it takes the unit number itself.
// The module's own description of its accessors gives each with this base
// reader as its counterpart, so the unit number holds.
ORVANE_ROUTINE_VERSIONS(sym::GetType1OptionPosition, &BuildDescriptor::type1_options,
                        &type1_options::GetType1OptionPosition<Type1OptionBlock>,
                        &type1_options::GetType1OptionPosition<Type1OptionBlock>, &ReadWorkSlotPairA);
ORVANE_ROUTINE_VERSIONS(sym::LockType1Option, &BuildDescriptor::type1_options, &type1_options::LockType1Option,
                        &type1_options::LockType1Option, &type1_options::LockOwnerBlockType1Option);
ORVANE_ROUTINE_VERSIONS(sym::StepType1Options, &BuildDescriptor::type1_options, &type1_options::StepType1Options,
                        &type1_options::StepPublishingType1Options, &type1_options::StepOwnerBlockType1Options);
XRT_GUEST_ROUTINE(sym::ResetType1Block, type1_options::ResetType1Block);
XRT_GUEST_ROUTINE(sym::ResetType1Blocks, type1_options::ResetType1Blocks);
XRT_GUEST_ROUTINE(sym::ResetOptionTrail, type1_options::ResetOptionTrail);
XRT_GUEST_ROUTINE(sym::SteerOptionToPoint, type1_options::SteerOptionToPoint);
// Its twin has the same steps.
XRT_GUEST_ROUTINE(sym::SteerOptionToPointB, type1_options::SteerOptionToPoint);
XRT_GUEST_ROUTINE(sym::DrawOptionTrail, type1_options::DrawOptionTrail);

}  // namespace orvane::module
