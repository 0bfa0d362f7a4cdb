#pragma once
// Steps the three option units share: the distance bands that set an
// option's speed, a side's drift, what a unit reads of a side's owner, and
// the units' inline random draw. The units turn angles with TurnAngle
// (math/random_angles.h) and patch their drawn sprites with FlagSprite
// (sprites/sprite_drawing.h).

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/side_drift.h"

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
  uint32_t shot_word() const { return owner_block_ ? status_.owner_shot_word() : status_.pair_word_44(0); }
  uint32_t fire_pulse() const { return owner_block_ ? status_.owner_fire_pulse() : status_.pair_word_44(1); }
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

}  // namespace orvane::module
