// The ship-type-3 option unit: four options per side that hold formation
// positions around the ship. Outside the hold-fire mode they sit on a ring
// the player turns by moving sideways and launch their shots straight; in
// the hold-fire mode they take stations near the ship and each keeps a
// cubic path toward its locked target (or ahead along its heading), along
// which the objects it launches fly.
//
//   - lock words   the two targets the options share in pairs
//   - paths        the curves and their evaluation
//   - steering     the distance bands
//   - frame step   each option's state, motion, shots and sprites, then the
//                  side's ring and charge

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_steps.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/scene_groups.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace type3_options {

using xrt::kit::StackFrame;

constexpr uint32_t kSideways = 0x4 | 0x8;

// A locked target's aim point must stay inside these bounds (16.16).
constexpr int32_t kLockTop = -0x280000, kLockBottom = 0x1680000;
constexpr int32_t kLockLeft = -0x280000, kLockRight = 0x1180000;

constexpr int32_t kGaugeStep = 4, kGaugeTop = 128;
constexpr int16_t kRampFrames = 16;
constexpr int16_t kFadeFrames = 8;
constexpr int16_t kFadeStep = 16, kGlowStep = 8, kGlowTop = 255;
constexpr int16_t kGlowFrames = 16;
constexpr uint32_t kRingRadiusScale = 14;
constexpr int32_t kBobStep = 2, kBobReach = 112;
constexpr uint32_t kRingTurnHome = 4;
constexpr uint32_t kFadeTurn = 8, kStationTurn = 24;

// The paths: the first two inner points move 32 a frame toward their
// goals; the end point closes in on a lock (taking it once within 32
// pixels) or heads for a goal ahead of the option.
constexpr int32_t kPathStep = 32;
constexpr int32_t kCloseDistance = 0x200000;
constexpr int32_t kAheadFar = 6144;
constexpr uint32_t kHistoryNear = 15, kHistoryMid = 31, kHistoryFar = 47;
constexpr uint32_t kPathJitter = 33, kPathJitterBias = 16;

// The option sprites: the glow, then the body, both bobbing.
constexpr uint32_t kGlowSprite = 396, kBodySprite = 380, kOptionLayer = 155;
constexpr uint32_t kOptionMode = 0x02210000;

// What the start-of-hold sound is.
constexpr uint32_t kHoldSound = 88, kHoldSoundVolume = 20, kHoldSoundPriority = 73;

// The per-build rules of the frame step.
struct Type3Rules {
  int16_t charge_top;
  int16_t charge_fall;
  int16_t charge_zero_below;  // a falling charge below this becomes 0
  int16_t charge_threshold;   // below it the shots are marked low, the gauge colour switches
  uint32_t turn_back;         // the ring's step for turn direction 1
  bool reads_input;
  bool shots_follow_paths;  // every shot through the path-following objects
  int32_t burst_reload;
  bool hold_shots_low;  // the hold mode's shots always marked low
  bool owner_block;     // bound to the record with sub-entries, a side's position in its sub-entry
};
constexpr Type3Rules kBaseRules{.charge_top = 82,
                                .charge_fall = 4,
                                .charge_zero_below = 5,
                                .charge_threshold = 50,
                                .turn_back = 5,
                                .reads_input = true,
                                .shots_follow_paths = false,
                                .burst_reload = 8,
                                .hold_shots_low = false,
                                .owner_block = false};
// The short charge falls by 1 and keeps a charge of 4 for one frame before
// it drops to 0 (12, 11, ..., 5, 4, 0): the worked fall holds over the
// looser wording that a result of 4 already becomes 0.
constexpr Type3Rules kShortChargeRules{.charge_top = 12,
                                       .charge_fall = 1,
                                       .charge_zero_below = 4,
                                       .charge_threshold = 10,
                                       .turn_back = 4,
                                       .reads_input = true,
                                       .shots_follow_paths = false,
                                       .burst_reload = 8,
                                       .hold_shots_low = false,
                                       .owner_block = false};
constexpr Type3Rules kNoInputRules{.charge_top = 82,
                                   .charge_fall = 4,
                                   .charge_zero_below = 5,
                                   .charge_threshold = 50,
                                   .turn_back = 4,
                                   .reads_input = false,
                                   .shots_follow_paths = true,
                                   .burst_reload = 8,
                                   .hold_shots_low = false,
                                   .owner_block = false};
constexpr Type3Rules kOwnRules{.charge_top = 82,
                               .charge_fall = 4,
                               .charge_zero_below = 5,
                               .charge_threshold = 20,
                               .turn_back = 4,
                               .reads_input = true,
                               .shots_follow_paths = false,
                               .burst_reload = 5,
                               .hold_shots_low = true,
                               .owner_block = true};
// Where the shots all follow the paths: their start lies 16 pixels above
// the option and the glow's colour is fixed.
constexpr int32_t kPathShotRise = 0x100000;
constexpr uint32_t kFixedGlowColour = 0x801010;

// A point of a history, in 16.16 or whole pixels.
struct Point {
  int32_t x, y;
};

uint32_t SideOf(uint32_t owner) { return static_cast<uint32_t>(static_cast<int32_t>(PlayerBlock(owner)->number)); }
gp<Type3OptionBlock> BlockOf(const GuestContext& c, uint32_t owner) { return Type3BlockOf(c, SideOf(owner)); }

int32_t S(const GuestContext& c, uint32_t a) { return Sine(c, a); }
int32_t C(const GuestContext& c, uint32_t a) { return Sine(c, a + 128); }
uint32_t Angle(int32_t a) { return static_cast<uint32_t>(a) & kAngleMask; }

int32_t Distance(Point a, Point b) { return EstimatedDistance(a.x, a.y, b.x, b.y); }
int16_t TurnToward(int32_t h, int32_t t, uint32_t n) {
  return static_cast<int16_t>(TurnAngle(static_cast<uint32_t>(t), static_cast<uint32_t>(h), n));
}

uint32_t AngleToward(GuestContext& c, Point to, Point from) {
  return c.Call<uint32_t>(sym::AngleStep, to.x, to.y, from.x, from.y);
}

// The option count of a formation. The blocks hold four options: a table
// count beyond that is held to four.
uint32_t OptionCountOf(const GuestContext& c, uint32_t formation) {
  const int16_t count = gp<be<int16_t>>(c.Address(sym::Type3OptionCounts) + 2 * formation)->get();
  if (count < 0) return 0;
  return std::min(static_cast<uint32_t>(count), kOptionsPerSide);
}

// ---- lock words ----

// Where a hit entry is aimed at: its first shape's offsets, from its
// owner's position where the shape has one.
Point AimPointOf(gp<HitEntry> entry) {
  const gp<HitShape> shape = FirstCell(entry);
  Point aim{static_cast<int32_t>(shape->params.offset_word_x.get()),
            static_cast<int32_t>(shape->params.offset_word_y.get())};
  if (const gp<be<int32_t>> position{shape->params.position.get()}) {
    aim.x = AddWrap(aim.x, position->get());
    aim.y = AddWrap(aim.y, gp<be<int32_t>>(position.address() + 4)->get());
  }
  return aim;
}

void ClearLocks(gp<Type3OptionBlock> block) {
  for (be<uint32_t>& lock : block->lock) lock = 0;
}

// A lock call refreshes the word's timer; it takes the entry only into an
// empty word and only while the entry is enabled. The entry comes from a
// contact report, which may name none: then only the timer is refreshed,
// as for the shots' own lock captures.
void Lock(gp<Type3OptionBlock> block, uint32_t word, uint32_t entry) {
  LockType3Word(block, gp<HitEntry>(entry), word);
}

// The word index comes from the module's tables: one past the block's two
// words is ignored.
bool IsLockWord(uint32_t word) { return word < kType3LockWords; }

void LockType3Target(GuestContext& c, uint32_t owner, uint32_t entry) {
  const gp<Type3OptionBlock> block = BlockOf(c, owner);
  if (block->hold == 0) Lock(block, 0, entry);
}

void LockHoldTarget(gp<Type3OptionBlock> block, uint32_t entry, uint32_t word) {
  if (block->hold == 1 && IsLockWord(word)) Lock(block, word, entry);
}
void LockType3HoldTarget(GuestContext& c, uint32_t owner, uint32_t entry, uint32_t word) {
  LockHoldTarget(BlockOf(c, owner), entry, word);
}
void LockType3HoldTargetOfSide(GuestContext& c, uint32_t side, uint32_t entry, uint32_t word) {
  if (side < kOptionSides) LockHoldTarget(Type3BlockOf(c, side), entry, word);
}

uint32_t GetType3LockTarget(GuestContext& c, uint32_t owner) { return BlockOf(c, owner)->lock[0]; }
uint32_t GetType3LockSlot(GuestContext& c, uint32_t owner, uint32_t word) {
  return IsLockWord(word) ? BlockOf(c, owner)->lock[word].get() : 0;
}

// Drops a lock whose target was disabled, whose timer ran out, whose aim
// point left the bounds or lies above the owner.
void AgeLocks(gp<Type3OptionBlock> block, int32_t owner_y) {
  for (uint32_t j = 0; j < kType3LockWords; ++j) {
    const gp<HitEntry> target(block->lock[j].get());
    if (!target) continue;
    if (target->enabled == 0) {
      block->lock[j] = 0;
      continue;
    }
    block->lock_timer[j] = SubWrap(block->lock_timer[j].get(), 1);
    if (block->lock_timer[j] < 0) {
      block->lock[j] = 0;
      continue;
    }
    const Point aim = AimPointOf(target);
    if (aim.y > kLockBottom || aim.y < kLockTop || aim.x > kLockRight || aim.x < kLockLeft || aim.y < owner_y) {
      block->lock[j] = 0;
    }
  }
}

// ---- start, clear, hold, resets ----

void StartOptions(GuestContext& c, gp<Type3OptionBlock> block, uint32_t owner, Point at, uint8_t formation) {
  ClearLocks(block);
  block->owner = owner;
  block->last_owner_x = at.x;
  block->last_owner_y = at.y;
  block->turn_direction = at.x < 0x780000 ? 1 : 0;
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    OptionEntry& e = block->options[k];
    const uint32_t r1 = OptionRandom(c);
    const uint32_t r2 = OptionRandom(c);
    const uint32_t r3 = OptionRandom(c);
    e.owner = owner;
    e.formation = formation;
    e.x = at.x;
    e.y = at.y;
    e.state = kOptionStarted;
    e.index = static_cast<uint8_t>(k);
    e.ramp_countdown = kRampFrames;
    e.speed = 0;
    e.direction = 0;
    e.ramp_speed = 0;
    e.ramp_angle = 0;
    e.heading = 0;
    e.cleared_62 = 0;
    e.alpha = 0;
    e.lock_check = 0;
    e.ring_alpha = 0;
    e.glow_timer = 0;
    e.lock_target = 0;
    e.orbit_angle = static_cast<int16_t>(r1 & kAngleMask);
    const int16_t speed = static_cast<int16_t>((r2 & 3) + 3);
    e.orbit_speed = (r3 & 1) != 0 ? static_cast<int16_t>(-speed) : speed;
    e.bob_angle = static_cast<int16_t>(44 * k);
    block->links[k].option_index = static_cast<int32_t>(k);
  }
}

uint32_t StartType3Options(GuestContext& c, gp<ShotRequest> request) {
  const PlayerBlock owner(request->player_record);
  StartOptions(c, BlockOf(c, owner.address()), owner.address(), {owner.x(), owner.y()},
               static_cast<uint8_t>(request->member.get()));
  return 1;
}
// Where the request names the side, the ship's position is the side's own.
uint32_t StartType3OptionsOfSide(GuestContext& c, gp<ShotRequest> request) {
  const PlayerBlock owner(request->player_record);
  const uint32_t side = request->unit_side;
  if (side >= kOptionSides) return 1;
  StartOptions(c, Type3BlockOf(c, side), owner.address(), {owner.sub_entry_x(side), owner.sub_entry_y(side)},
               static_cast<uint8_t>(request->member.get()));
  return 1;
}

uint32_t ClearType3Options(GuestContext& c, gp<be<uint32_t>> owner) {
  const gp<Type3OptionBlock> block = BlockOf(c, owner->get());
  block->hold = 0;
  ClearLocks(block);
  for (OptionEntry& e : block->options) {
    if (e.state == kOptionFree) continue;
    e.state = kOptionFading;
    e.lock_target = 0;
  }
  return 1;
}

void StartHold(GuestContext& c, uint32_t side) {
  const gp<Type3OptionBlock> block = Type3BlockOf(c, side);
  if (block->hold == 0) ClearLocks(block);
  block->hold = 1;
  for (OptionPath& path : block->paths) path.curve = 0;
  be<uint32_t>& played = Word(c, sym::Type3SoundPlayed, side);
  if (played == 0) {
    played = 1;
    c.Call(sym::PushSoundCommandD, side + 3, kHoldSound, kHoldSoundVolume, side + kHoldSoundPriority);
  }
}
void StartType3Hold(GuestContext& c, uint32_t owner) { StartHold(c, SideOf(owner)); }
void StartType3HoldOfSide(GuestContext& c, uint32_t side) {
  if (side < kOptionSides) StartHold(c, side);
}

void EndType3Hold(GuestContext& c, uint32_t owner) { EndType3HoldOfSide(c, SideOf(owner)); }

void ResetType3Block(GuestContext& c, uint32_t side) {
  std::memset(Type3BlockOf(c, side).operator->(), 0, sizeof(Type3OptionBlock));
}
void ResetType3Blocks(GuestContext& c) {
  std::memset(Type3BlockOf(c, 0).operator->(), 0, kOptionSides * sizeof(Type3OptionBlock));
}

void GetType3OptionPosition(GuestContext& c, uint32_t owner, uint32_t k, gp<be<int32_t>> x, gp<be<int32_t>> y) {
  const gp<OptionEntry> e(BlockOf(c, owner).address() + sizeof(OptionEntry) * k);
  *x = e->x.get();
  *y = e->y.get();
}

// ---- paths ----

// The point at t of path n, in whole pixels: the weighted sums of the
// control points as signed 32-bit sums, shifted right by 21 keeping the sign.
// The third character's flight phases name this routine as a path point
// shifted right by 21 without sign; the routine's own description keeps the
// sign, so a point left of or above the origin stays negative, and that holds
// in every library.
uint32_t EvalPathSegment(GuestContext& c, uint32_t owner, uint32_t n, uint32_t t, gp<be<int32_t>> out) {
  // The path index comes from the launched object's link: one past the
  // block's four paths has no curve.
  if (n >= kOptionsPerSide) return 0;
  const OptionPath& path = BlockOf(c, owner)->paths[n];
  if (path.curve != 1) return 0;
  const BezierWeights weights = BezierWeightsAt(t);
  int32_t x = 0, y = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    x = AddWrap(x, MulWrap(path.points[i].x.get(), static_cast<int32_t>(weights.w[i])));
    y = AddWrap(y, MulWrap(path.points[i].y.get(), static_cast<int32_t>(weights.w[i])));
  }
  out[0] = x >> 21;
  out[1] = y >> 21;
  return 1;
}

int32_t Widen(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16); }
int32_t Narrow(int32_t fixed) { return fixed / 65536; }

// A path's first curve: straight ahead of the option along `a`.
void SetUpPath(const GuestContext& c, OptionPath& path, Point at, uint32_t a) {
  const Point step{S(c, a), C(c, a)};
  const int32_t scale[4] = {0, 1 << 11, 1 << 12, 3 << 11};
  for (uint32_t i = 0; i < 4; ++i) {
    path.points[i].x = Narrow(AddWrap(at.x, MulWrap(step.x, scale[i])));
    path.points[i].y = Narrow(AddWrap(at.y, MulWrap(step.y, scale[i])));
  }
  path.curve = 1;
}

// Moves `p` toward `goal` by `step` along the direction to it; x takes the
// drift too.
void MoveToward(GuestContext& c, Point& p, Point goal, int32_t step, int32_t drift) {
  const uint32_t a = AngleToward(c, goal, p);
  p.x = AddWrap(p.x, AddWrap(MulWrap(S(c, a), step), drift));
  p.y = AddWrap(p.y, MulWrap(C(c, a), step));
}

Point Ahead(const GuestContext& c, const OptionPoint& from, uint32_t heading, int32_t scale) {
  return {AddWrap(from.x.get(), MulWrap(S(c, heading), scale)), AddWrap(from.y.get(), MulWrap(C(c, heading), scale))};
}

// A frame of the option's path in the hold mode: P0 on the option, P1 and P2
// after goals ahead of its older positions, P3 on the lock or ahead.
void FollowPath(GuestContext& c, gp<Type3OptionBlock> block, uint32_t k, int32_t drift) {
  const OptionEntry& e = block->options[k];
  OptionPath& path = block->paths[k];
  const OptionPoint* history = block->positions[k];
  Point p[4];
  for (uint32_t i = 1; i < 4; ++i) p[i] = {Widen(path.points[i].x), Widen(path.points[i].y)};
  p[0] = {e.x, e.y};
  const uint32_t h = Angle(e.heading);

  MoveToward(c, p[1], Ahead(c, history[kHistoryNear], h, 1 << 11), kPathStep, drift);
  MoveToward(c, p[2], Ahead(c, history[kHistoryMid], h, 1 << 12), kPathStep, drift);

  if (const gp<HitEntry> target{block->lock[k / 2].get()}) {
    const Point aim = AimPointOf(target);
    const uint32_t a = AngleToward(c, aim, p[3]);
    const int32_t e3 = Distance(aim, p[3]);
    if (e3 <= kCloseDistance) {
      p[3] = aim;
    } else {
      const int32_t s = 2 * (e3 / 65536);
      p[3].x = AddWrap(p[3].x, AddWrap(MulWrap(S(c, a), s), drift));
      p[3].y = AddWrap(p[3].y, MulWrap(C(c, a), s));
      p[1].x = std::clamp(AddWrap(p[1].x, MulWrap(S(c, a), s)), kLockLeft, kLockRight);
    }
  } else {
    const Point goal = Ahead(c, history[kHistoryFar], h, kAheadFar);
    const int32_t e3 = Distance(goal, p[3]);
    const int32_t s = e3 > kCloseDistance ? (e3 / 65536) & 0x7FFF : kPathStep;
    MoveToward(c, p[3], goal, s, drift);
  }

  for (uint32_t i = 0; i < 4; ++i) {
    path.points[i].x = Narrow(p[i].x);
    path.points[i].y = Narrow(p[i].y);
  }
}

// ---- steering ----

// Heads the option for (x, y) and takes its speed from the distance bands:
// the walk stops at the first band whose threshold the distance doesn't
// pass. Returns 1 when the new speed is 4 or more.
uint32_t SteerType3Option(GuestContext& c, gp<OptionEntry> e, int32_t x, int32_t y) {
  e->direction = static_cast<int16_t>(AngleToward(c, {x, y}, {e->x, e->y}));
  TakeBandSpeed(gp<OptionBand>(c.Address(sym::Type3DistanceBands)), Distance({x, y}, {e->x, e->y}), e->speed,
                BandStop::kAtThreshold);
  return e->speed >= 4 ? 1 : 0;
}

// ---- frame step ----

// What an option of a side reads of its formation in a frame.
struct Formation {
  uint32_t ring_offsets;   // n records {ring angle offset}
  uint32_t hold_stations;  // n records {heading, dx, dy}
  int32_t radius;
};
struct Station {
  int32_t heading, dx, dy;
};

int32_t TableWord(uint32_t address, uint32_t index) { return gp<be<int32_t>>(address + 4 * index)->get(); }
uint32_t RingAngleOf(gp<Type3OptionBlock> block, const Formation& f, uint32_t k) {
  return Angle(AddWrap(TableWord(f.ring_offsets, k), static_cast<int32_t>(block->ring_angle.get())));
}
Station StationOf(const Formation& f, uint32_t k) {
  return {TableWord(f.hold_stations, 3 * k), TableWord(f.hold_stations, 3 * k + 1),
          TableWord(f.hold_stations, 3 * k + 2)};
}

// What a side's step reads of its owner.
struct Owner {
  uint32_t address;
  uint32_t side;
  Point at;
  uint32_t formation;
  uint32_t shot_word;
  int32_t drift;
  bool straight_shots_held;  // the shots outside the hold mode are held back
};

Owner ReadOwner(const GuestContext& c, uint32_t address, uint32_t side, const Type3Rules& rules) {
  const PlayerBlock p(address);
  const uint32_t formation = static_cast<uint8_t>(p->setup_byte);
  if (!rules.owner_block) {
    return {address, side, {p.x(), p.y()}, formation, p.option_shot_word(), OptionSideDrift(c, address), false};
  }
  const bool moving = p.owner_move_x() != 0 || p.owner_move_y() != 0;
  const bool held = p->current_sub_entry != side && p.sub_entry_shot_gate(side) != 0 && p.owner_shot_gate() == 0;
  return {address,
          side,
          {p.sub_entry_x(side), p.sub_entry_y(side)},
          formation,
          p.owner_shot_word(),
          SideDrift(GameBlock(c.Address(sym::PlayerBlock)), p.owner_game_block(), moving),
          held};
}

struct SideFrame {
  gp<Type3OptionBlock> block;
  Owner owner;
  Formation formation;
  const Type3Rules& rules;
};

void Launch(GuestContext& c, const SideFrame& f, uint32_t k) {
  OptionEntry& e = f.block->options[k];
  const bool hold = f.block->hold == 1;
  StackFrame frame(c.ctx, c.base, sizeof(OwnerBlockShotRequest));
  const gp<OwnerBlockShotRequest> owner_request = frame.Alloc<OwnerBlockShotRequest>();
  std::memset(owner_request.operator->(), 0, sizeof(OwnerBlockShotRequest));
  const gp<ShotRequest> request(owner_request.address());
  request->player_record = f.owner.address;
  request->level = static_cast<uint16_t>(f.owner.formation);
  request->heading = f.rules.shots_follow_paths ? int16_t{0} : e.heading.get();
  request->member = static_cast<int16_t>(k);
  if (f.rules.shots_follow_paths) {
    request->low_charge = hold ? 1 : 0;
  } else if (hold && f.rules.hold_shots_low) {
    request->low_charge = 1;
  } else {
    request->low_charge = f.block->charge < f.rules.charge_threshold ? 1 : 0;
  }
  request->x = e.x.get();
  request->y = f.rules.shots_follow_paths ? SubWrap(e.y.get(), kPathShotRise) : e.y.get();
  const uint32_t link = f.block.address() + offsetof(Type3OptionBlock, links) + sizeof(OptionLink) * k;
  if (f.rules.owner_block) {
    request->owner_side = f.owner.side;
    owner_request->option_link = link;
  } else {
    request->option_link = link;
  }

  if (!hold && !f.rules.shots_follow_paths) {
    if (!f.owner.straight_shots_held) c.Call(sym::SpawnStageObjectsC, request.address());
    return;
  }
  if (!hold) {
    c.Call(sym::SpawnStageObjectsA, request.address());
    return;
  }
  be<int32_t>& burst = f.block->burst[k];
  if (burst == 0 && f.block->lock[k / 2] != 0) burst = f.rules.burst_reload;
  if (burst != 0) {
    burst = std::max(SubWrap(burst.get(), 1), 0);
    c.Call(sym::SpawnStageObjectsA, request.address());
  }
}

// An active option's frame before it moves: its position history, the
// ramp of its offset, and on a shot frame its glow, heading, path and shot.
void RunActive(GuestContext& c, const SideFrame& f, uint32_t k) {
  OptionEntry& e = f.block->options[k];
  OptionPoint* history = f.block->positions[k];
  for (uint32_t i = kType3PositionPoints - 1; i > 0; --i) {
    history[i].x = AddWrap(history[i - 1].x.get(), f.owner.drift);
    history[i].y = history[i - 1].y.get();
  }
  history[0].x = e.x.get();
  history[0].y = e.y.get();
  // One step of the offset ramp a frame, while it lasts.
  if (e.ramp_countdown > 0) {
    e.ramp_countdown = static_cast<int16_t>(e.ramp_countdown - 1);
    e.offset_x = AddWrap(e.offset_x.get(), MulWrap(S(c, Angle(e.ramp_angle)), e.ramp_speed));
    e.offset_y = AddWrap(e.offset_y.get(), MulWrap(C(c, Angle(e.ramp_angle)), e.ramp_speed));
  }
  if (f.owner.shot_word == 0) return;

  e.glow_timer = kGlowFrames;
  if (f.block->hold == 1) {
    const Station station = StationOf(f.formation, k);
    e.heading = TurnToward(e.heading, station.heading, kStationTurn);
    OptionPath& path = f.block->paths[k];
    if (path.curve == 0) {
      const uint32_t r = OptionRandom(c);
      const uint32_t a = Angle(AddWrap(station.heading, static_cast<int32_t>(r % kPathJitter - kPathJitterBias)));
      SetUpPath(c, path, {e.x, e.y}, a);
    }
  } else {
    f.block->burst[k] = 0;
    e.heading = static_cast<int16_t>(RingAngleOf(f.block, f.formation, k));
  }
  Launch(c, f, k);
}

// The option's move: onto its station in the hold mode (keeping its path),
// around the ring otherwise.
void Move(GuestContext& c, const SideFrame& f, uint32_t k) {
  OptionEntry& e = f.block->options[k];
  const gp<OptionEntry> entry(f.block.address() + sizeof(OptionEntry) * k);
  if (f.block->hold == 1) {
    const Station station = StationOf(f.formation, k);
    SteerType3Option(c, entry, AddWrap(f.owner.at.x, station.dx), AddWrap(f.owner.at.y, station.dy));
    const uint32_t m = Angle(e.direction);
    e.x = AddWrap(e.x.get(), MulWrap(S(c, m), e.speed));
    e.y = AddWrap(e.y.get(), MulWrap(C(c, m), e.speed));
    FollowPath(c, f.block, k, f.owner.drift);
    return;
  }
  const uint32_t a = RingAngleOf(f.block, f.formation, k);
  const int32_t radius = MulWrap(static_cast<int32_t>(kRingRadiusScale), f.formation.radius);
  const Point to{AddWrap(f.owner.at.x, MulWrap(S(c, a), radius)), AddWrap(f.owner.at.y, MulWrap(C(c, a), radius))};
  SteerType3Option(c, entry, to.x, to.y);
  if (e.speed <= 0) {
    e.x = to.x;
    e.y = to.y;
    return;
  }
  // Sideways the option moves half as fast as up and down.
  const int32_t m = (f.block->charge != 0 ? 3 : 2) * e.speed;
  const uint32_t g = Angle(e.direction);
  e.x = AddWrap(e.x.get(), MulWrap(S(c, g), m) / 2);
  e.y = AddWrap(e.y.get(), MulWrap(C(c, g), m));
}

void Glow(OptionEntry& e) {
  e.glow_timer = static_cast<int16_t>(e.glow_timer - 1);
  if (e.glow_timer > 0) {
    e.alpha = static_cast<int16_t>(std::min(e.alpha + kGlowStep, static_cast<int32_t>(kGlowTop)));
    return;
  }
  e.glow_timer = 0;
  if (e.alpha > 0) e.alpha = static_cast<int16_t>(std::max(e.alpha - kFadeStep, 0));
}

void Draw(GuestContext& c, const SideFrame& f, OptionEntry& e) {
  e.bob_angle = static_cast<int16_t>(Angle(e.bob_angle + kBobStep));
  const int32_t b = MulWrap(S(c, Angle(e.bob_angle)), kBobReach) / 65536;
  const uint32_t alpha = static_cast<uint32_t>(e.alpha.get());
  const uint32_t gauge = static_cast<uint32_t>(f.block->gauge.get());
  uint32_t colour = f.block->charge >= f.rules.charge_threshold ? (gauge << 8) | 0x80 : gauge | 0x8000;
  if (f.rules.shots_follow_paths) colour = kFixedGlowColour;
  FlagSprite(c, DrawSprite(c, kGlowSprite + static_cast<uint32_t>(b), e.x, e.y, kOptionLayer),
             kOptionMode | ((alpha / 2) & 255) << 8, colour);
  FlagSprite(c, DrawSprite(c, kBodySprite + static_cast<uint32_t>(b), e.x, e.y, kOptionLayer),
             kOptionMode | (alpha & 255) << 8);
}

void StepOption(GuestContext& c, const SideFrame& f, uint32_t k) {
  OptionEntry& e = f.block->options[k];
  switch (e.state) {
    case kOptionStarted:
      e.offset_x = 0;
      e.offset_y = 0;
      e.state = kOptionAppearing;
      break;
    case kOptionAppearing:
      e.state = kOptionActive;
      break;
    case kOptionActive:
      RunActive(c, f, k);
      break;
    case kOptionFading:
      e.cleared_62 = 0;
      e.heading = TurnToward(e.heading, 0, kFadeTurn);
      e.alpha = static_cast<int16_t>(std::max(e.alpha - kFadeStep, 0));
      e.offset_x = SubWrap(e.offset_x.get(), MulWrap(2 * S(c, Angle(e.ramp_angle)), e.ramp_speed));
      e.offset_y = SubWrap(e.offset_y.get(), MulWrap(2 * C(c, Angle(e.ramp_angle)), e.ramp_speed));
      e.ramp_countdown = static_cast<int16_t>(e.ramp_countdown + 1);
      if (e.ramp_countdown >= kFadeFrames) e.state = kOptionFree;
      break;
    default:
      break;
  }
  if (e.state < kOptionAppearing) return;
  e.x = AddWrap(e.x.get(), f.owner.drift);
  Move(c, f, k);
  Glow(e);
  Draw(c, f, e);
}

// The ring and the charge: a sideways direction charges and turns the ring
// its way; released, the charge falls, and once it is gone the ring turns
// back home.
void TurnRing(GuestContext& c, const SideFrame& f) {
  const gp<Type3OptionBlock> block = f.block;
  uint32_t held = kSideways;
  if (f.rules.reads_input) {
    StackFrame frame(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
    const gp<be<uint32_t>> input = frame.Alloc<be<uint32_t>>(2);
    input[0] = 0;
    input[1] = 0;
    c.Call(sym::ReadPlayerControls, f.owner.address, input.address(), input.address() + 4);
    held = input[0].get();
  }
  if ((held & kSideways) != 0) {
    block->charge = std::min<int16_t>(static_cast<int16_t>(block->charge + 1), f.rules.charge_top);
    const int32_t turn = block->turn_direction == 0 ? 4 : -static_cast<int32_t>(f.rules.turn_back);
    block->ring_angle = Angle(AddWrap(static_cast<int32_t>(block->ring_angle.get()), turn));
  } else if (block->charge > 0) {
    const int16_t charge = static_cast<int16_t>(block->charge - f.rules.charge_fall);
    block->charge = charge < f.rules.charge_zero_below ? int16_t{0} : charge;
  } else {
    block->ring_angle = TurnAngle(0, block->ring_angle, kRingTurnHome);
  }
}

void StepSide(GuestContext& c, uint32_t side, const Type3Rules& rules) {
  const gp<Type3OptionBlock> block = Type3BlockOf(c, side);
  if (block->owner == 0) return;
  const Owner owner = ReadOwner(c, block->owner, side, rules);
  AgeLocks(block, owner.at.y);
  if (block->hold != 0) {
    block->gauge = std::min(AddWrap(block->gauge.get(), kGaugeStep), kGaugeTop);
  } else {
    block->gauge = std::max(SubWrap(block->gauge.get(), kGaugeStep), 0);
  }

  const uint32_t formation = owner.formation;
  const uint32_t n = OptionCountOf(c, formation);
  const SideFrame f{block,
                    owner,
                    {Word(c, sym::Type3RingOffsets, n).get(), Word(c, sym::Type3HoldStations, n).get(),
                     TableWord(c.Address(sym::Type3FormationRecords), 2 * formation + 1)},
                    rules};
  for (uint32_t k = 0; k < n; ++k) StepOption(c, f, k);

  // Moving, the ship sets which way the ring turns: 1 when it went left (or,
  // not moving sideways, up).
  const int32_t x = owner.at.x, y = owner.at.y;
  if (x != block->last_owner_x) {
    block->turn_direction = x < block->last_owner_x ? 1 : 0;
  } else if (y != block->last_owner_y) {
    block->turn_direction = y < block->last_owner_y ? 1 : 0;
  }
  TurnRing(c, f);
  block->last_owner_x = x;
  block->last_owner_y = y;
}

template <const Type3Rules& Rules>
void StepType3Options(GuestContext& c) {
  for (uint32_t side = 0; side < kOptionSides; ++side) StepSide(c, side, Rules);
}

}  // namespace type3_options

ORVANE_ROUTINE_VERSIONS(sym::StartType3Options, &BuildDescriptor::type3_options, &type3_options::StartType3Options,
                        &type3_options::StartType3Options, &type3_options::StartType3Options,
                        &type3_options::StartType3OptionsOfSide);
// The clear runs only from the unit slots' clearing and the ship's hit. The
// first character's normal module has its own of both (its slot units clear
// their work tables and take a hit as their miss), so nothing there calls
// the clear and that library registers nothing at it.
ORVANE_ROUTINE_VERSIONS(sym::ClearType3Options, &BuildDescriptor::ship_unit_slots, &type3_options::ClearType3Options,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StartType3Hold, &BuildDescriptor::type3_options, &type3_options::StartType3Hold,
                        &type3_options::StartType3Hold, &type3_options::StartType3Hold,
                        &type3_options::StartType3HoldOfSide);
// The module of its own rules stops a unit's table B, and reads its pair, lock
// word and list word (the readers below), by the unit number: its accessors
// take the unit number where these take the owner's record, and the module's
// own description of them holds over the owner block that its option
// routines read.
ORVANE_ROUTINE_VERSIONS(sym::EndType3Hold, &BuildDescriptor::type3_options, &type3_options::EndType3Hold,
                        &type3_options::EndType3Hold, &type3_options::EndType3Hold, &StopWorkTableB);
XRT_GUEST_ROUTINE(sym::ResetType3Block, type3_options::ResetType3Block);
XRT_GUEST_ROUTINE(sym::ResetType3Blocks, type3_options::ResetType3Blocks);
ORVANE_ROUTINE_VERSIONS(sym::GetType3OptionPosition, &BuildDescriptor::type3_options,
                        &type3_options::GetType3OptionPosition, &type3_options::GetType3OptionPosition,
                        &type3_options::GetType3OptionPosition, &ReadWorkSlotPairB);
ORVANE_ROUTINE_VERSIONS(sym::GetType3LockTarget, &BuildDescriptor::type3_options, &type3_options::GetType3LockTarget,
                        &type3_options::GetType3LockTarget, &type3_options::GetType3LockTarget, &ReadWorkTableBWord);
ORVANE_ROUTINE_VERSIONS(sym::GetType3LockSlot, &BuildDescriptor::type3_options, &type3_options::GetType3LockSlot,
                        &type3_options::GetType3LockSlot, &type3_options::GetType3LockSlot, &ReadWorkTableBListWord);
ORVANE_ROUTINE_VERSIONS(sym::LockType3Target, &BuildDescriptor::type3_options, &type3_options::LockType3Target,
                        &type3_options::LockType3Target, kNotBuilt, &type3_options::LockType3Target);
ORVANE_ROUTINE_VERSIONS(sym::LockType3HoldTarget, &BuildDescriptor::type3_options, &type3_options::LockType3HoldTarget,
                        &type3_options::LockType3HoldTarget, &type3_options::LockType3HoldTarget,
                        &type3_options::LockType3HoldTargetOfSide);
XRT_GUEST_ROUTINE(sym::EvalPathSegment, type3_options::EvalPathSegment);
XRT_GUEST_ROUTINE(sym::SteerType3Option, type3_options::SteerType3Option);
ORVANE_ROUTINE_VERSIONS(sym::StepType3Options, &BuildDescriptor::type3_options,
                        &type3_options::StepType3Options<type3_options::kBaseRules>,
                        &type3_options::StepType3Options<type3_options::kShortChargeRules>,
                        &type3_options::StepType3Options<type3_options::kNoInputRules>,
                        &type3_options::StepType3Options<type3_options::kOwnRules>);

}  // namespace orvane::module
