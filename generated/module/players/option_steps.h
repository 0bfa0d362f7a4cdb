#pragma once
// Steps the three option units share: the distance bands that set an
// option's speed, a side's drift, what a unit reads of a side's owner, and
// the units' inline random draw. The units turn angles with TurnAngle
// (math/random_angles.h) and patch their drawn sprites with FlagSprite
// (sprites/sprite_drawing.h). The type-0 and type-1 units also share the
// body's idle animation and direction sprites and the request that fires
// the type-0 shots.

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/side_drift.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// A record of a distance band table in module data; the table ends with a
// record whose threshold is negative.
struct OptionBand {
  be<int32_t> threshold;
  be<int32_t> value;          // the speed in its upper half
};
XRT_CHECK_SIZE(OptionBand, 8);

// Where a band walk stops: at the first band whose threshold lies above the
// distance, or already at one the distance only reaches.
enum class BandStop : uint8_t { kAboveDistance, kAtThreshold };

// Walks a band table for an option `distance` away: every band passed sets
// the speed, the band `stop` names is the last. A table that ends at once
// leaves the speed as it was.
inline void TakeBandSpeed(gp<OptionBand> table, int32_t distance, be<int16_t>& speed,
                          BandStop stop = BandStop::kAboveDistance) {
  for (gp<OptionBand> band = table; band->threshold.get() >= 0; band = band + 1) {
    speed = static_cast<int16_t>(static_cast<uint32_t>(band->value.get()) >> 16);
    const int32_t threshold = band->threshold.get();
    if (distance < threshold || (stop == BandStop::kAtThreshold && distance == threshold)) return;
  }
}

// A side's drift in this frame, for the side whose player record is `owner`.
inline int32_t OptionSideDrift(const GuestContext& c, uint32_t owner) {
  return SideDrift(GameBlock(c.Address(sym::PlayerBlock)), PlayerBlock(owner));
}

// What an option unit reads of a side's owner: the side's player status, or, in
// the library whose option units reach the player through its own block,
// that block with the side's sub-entry holding the position.
class OptionOwner {
 public:
  OptionOwner(uint32_t address, uint32_t side, bool owner_block)
      : status_(address), side_(side), owner_block_(owner_block) {}
  uint32_t address() const { return status_.address(); }
  bool owner_block() const { return owner_block_; }
  uint32_t side() const { return side_; }

  int32_t formation() const { return status_->setup_byte; }
  int32_t x() const { return owner_block_ ? status_.sub_entry_x(side_) : status_.x(); }
  int32_t y() const { return owner_block_ ? status_.sub_entry_y(side_) : status_.y(); }
  uint32_t shot_word() const { return owner_block_ ? status_.owner_shot_word() : status_.option_shot_word(); }
  uint32_t fire_pulse() const { return owner_block_ ? status_.owner_fire_pulse() : status_.option_fire_pulse(); }
  // The side drifts with the stage while its ship stands still.
  int32_t drift(const GuestContext& c) const {
    if (!owner_block_) return OptionSideDrift(c, address());
    return SideDrift(GameBlock(c.Address(sym::PlayerBlock)), status_.owner_game_block(),
                     status_.owner_move_x() != 0 || status_.owner_move_y() != 0);
  }
  // The sideways velocity the circle's rotation follows: the owner block's
  // comes from the sub-entry it names as current.
  int32_t sideways_velocity() const {
    return owner_block_ ? status_.sub_entry_move_x(status_->current_sub_entry) : status_.own_move_x();
  }
  // The owner block holds a side's shots back while another sub-entry is
  // current, the side's sub-entry word is set and the block's word is clear.
  bool shots_held() const {
    return owner_block_ && status_->current_sub_entry != side_ && status_.sub_entry_shot_gate(side_) != 0 &&
           status_.owner_shot_gate() == 0;
  }

 private:
  PlayerBlock status_;
  uint32_t side_;
  bool owner_block_;
};

// One inline step of the module's seed; the value drawn is its upper half.
inline uint32_t OptionRandom(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The frames of a body's idle animation.
inline constexpr uint32_t kOptionIdleFrames = 6;

// Steps the option's idle animation, a frame on when its countdown runs out,
// and returns the sprite offset its current frame draws with.
inline int32_t StepOptionIdle(const GuestContext& c, gp<OptionEntry> e) {
  e->idle_countdown = static_cast<int16_t>(e->idle_countdown - 1);
  if (e->idle_countdown < 0) {
    e->idle_countdown = e->idle_reload.get();
    const int32_t next = e->idle_frame + 1;
    e->idle_frame = static_cast<int16_t>(next >= static_cast<int32_t>(kOptionIdleFrames) ? 0 : next);
  }
  return *gp<int8_t>(c.Address(sym::OptionIdleFrames) + static_cast<uint32_t>(e->idle_frame.get()));
}

// A body sprite's offset from the option, in whole pixels.
struct OptionDirectionOffset {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(OptionDirectionOffset, 2);

struct OptionSpriteAt {
  int32_t x, y;
};

// Draws body direction `f` (0..63) of the sprite run from `first` at
// `layer`, off (x, y) by the direction's entry of `offsets`; the directions
// from 32 on are the first 32 mirrored. Returns where the sprite stands.
inline OptionSpriteAt DrawOptionDirection(GuestContext& c, uint32_t first, DataSymbol offsets, int32_t f, int32_t x,
                                          int32_t y, uint32_t layer) {
  const bool mirrored = f >= 32;
  const int32_t g = mirrored ? 64 - f : f;
  const OptionDirectionOffset o =
      *gp<OptionDirectionOffset>(c.Address(offsets) + sizeof(OptionDirectionOffset) * static_cast<uint32_t>(g));
  const int32_t dx = mirrored ? -o.dx : o.dx;
  const OptionSpriteAt at{AddWrap(x, MulWrap(dx, kUnit)), AddWrap(y, MulWrap(static_cast<int32_t>(o.dy), kUnit))};
  MirrorSprite(DrawSprite(c, first + static_cast<uint32_t>(g), at.x, at.y, layer), mirrored ? 1 : 0);
  return at;
}

// The type-0 shots' pattern: 1 on the auto-fire pulse, else 16.
inline constexpr int16_t kPulseShotPattern = 1, kPlainShotPattern = 16;

// Fires the type-0 shots with `request`, whose owner, formation, member,
// position and link the caller has set: the pattern the fire pulse word
// gives, one split, `side` as the request's side word and `flag` as the
// spawner's.
inline void FireType0OptionShots(GuestContext& c, gp<ShotRequest> request, uint32_t fire_pulse, uint16_t side,
                                 uint32_t flag) {
  request->heading = fire_pulse == 1 ? kPulseShotPattern : kPlainShotPattern;
  request->split = 1;
  request->side = side;
  c.Call(sym::SpawnType0OptionShots, request.address(), flag);
}

}  // namespace orvane::module
