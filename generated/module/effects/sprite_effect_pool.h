#pragma once
// The sprite effect pool: moving, coloured, blended sprites that object code
// throws out at the spawn position (128 records, 512 in the first
// character's normal style). A record's kind selects its routines from the
// sprite effect kind table; the pool moves every record by its velocity and
// the stage's drift, steers it toward one of the stage's four target
// velocities when it has a lane, and frees it when its per-frame routine
// returns 0.

#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr int32_t kNoLane = -1;
inline constexpr uint32_t kSteeringLanes = 4;
// The frame tally that keeps the pool's live count of the frame.
inline constexpr uint32_t kSpriteEffectTally = 7;

struct SpriteEffectRecord {
  be<uint32_t> in_use;
  be<uint32_t> started;           // the first-frame routine has run
  be<uint32_t> kind;
  be<int32_t> lane;               // kNoLane, or the steering lane 0 to 3
  be<int32_t> x;                  // 16.16
  be<int32_t> y;
  be<int32_t> vx;
  be<int32_t> vy;
  be<uint32_t> draw_parameter;    // the layer of every sprite drawn for it
  be<int32_t> speed;
  be<int32_t> kind_word_40;
  be<uint32_t> angle;             // 512 units a turn
  be<int32_t> frame;              // added to the sprite id base
  be<uint32_t> mode_bits;         // the drawn sprite's top header bits
  be<int32_t> frame_timer;
  be<int32_t> frame_timer_reload;
  uint8_t kind_owned_64[8];
  be<int32_t> life;               // below 0 the record ends; its low byte is the alpha
  be<uint32_t> sprite_base;
  be<uint32_t> colour;            // 0x00RRGGBB
};
XRT_CHECK_OFFSET(SpriteEffectRecord, lane, 12);
XRT_CHECK_OFFSET(SpriteEffectRecord, draw_parameter, 32);
XRT_CHECK_OFFSET(SpriteEffectRecord, angle, 44);
XRT_CHECK_OFFSET(SpriteEffectRecord, mode_bits, 52);
XRT_CHECK_OFFSET(SpriteEffectRecord, frame_timer_reload, 60);
XRT_CHECK_OFFSET(SpriteEffectRecord, life, 72);
XRT_CHECK_OFFSET(SpriteEffectRecord, colour, 80);
XRT_CHECK_SIZE(SpriteEffectRecord, 84);

// A record of kind `kind` at the spawn position, drawn on `draw_parameter`
// with frame `frame`; 0 when the pool is full.
uint32_t SpawnSpriteEffect(GuestContext& c, uint32_t kind, uint32_t draw_parameter, int32_t frame);
// Sets a record's speed, angle and the velocity they give; 0 for no record.
uint32_t SetVelocityFromAngleB(GuestContext& c, uint32_t record, int32_t speed, uint32_t angle);

inline FreeRing SpriteEffectRing(const GuestContext& c) {
  return FreeRingAt(c, sym::SpriteEffectRing, sym::SpriteEffectTake, sym::SpriteEffectGive,
                    sym::SpriteEffectCount, Build().sprite_effect_pool_size);
}

}  // namespace orvane::module
