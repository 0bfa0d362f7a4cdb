#pragma once
// The first batch's shrinking ring (enemy B): up to 33 parts circling a
// moving centre, the ring turning and closing step by step, volleys fired
// from every part, and one last shot from the centre once it has closed.
// It belongs to a parent object and breaks up when the parent has ended.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Batch1RingPart {
  be<int32_t> x, y;  // 16.16
  be<int32_t> angle;  // grows without wrapping; every use masks it
};

struct Batch1EnemyBWorkArea {
  static constexpr uint32_t kParts = 33;

  be<uint32_t> parent;  // the parent's work area
  uint8_t unit_owned_4[4];
  Batch1RingPart parts[kParts];
  be<int32_t> x, y;  // the centre, 16.16
  be<int32_t> radius;  // the ring's radius is 30 x this
  be<int32_t> radius_step;
  be<int32_t> shrink_countdown, shrink_reload;
  be<int32_t> closed_countdown;  // kept at 0 or above; 128 as the ring closes
  uint8_t unit_owned_432[4];
  be<int32_t> speed;
  uint8_t unit_owned_440[12];
  be<int32_t> heading;
  be<int32_t> spin;  // the ring's turn per frame
  be<int32_t> ring_angle;
  be<int32_t> part_count;
  be<int32_t> volley_countdown, volley_reload;
  uint8_t unit_owned_476[16];
  be<int32_t> volleys_left;
  be<int32_t> part_shot_speed;     // the mode-0 part shots' speed word
  be<int32_t> closing_shot_speed;  // the closing shot's speed word
  be<int32_t> closing_word_20, closing_word_18;
  be<int32_t> heading_spin;  // the heading's turn per frame in play mode 1
  uint8_t unit_owned_516[8];
  be<int32_t> phase;  // 0 running, 1 closed, 2 and above inert
  uint8_t unit_owned_528[4];
  be<int32_t> scroll_layer;
  uint8_t unit_owned_536[24];
  be<int32_t> play_mode;  // the player block's mode word, copied by the init
  uint8_t unit_owned_564[16];
};
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, parts, 8);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, x, 404);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, radius, 412);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, shrink_countdown, 420);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, closed_countdown, 428);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, speed, 436);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, heading, 452);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, part_count, 464);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, volley_countdown, 468);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, volleys_left, 492);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, closing_word_20, 504);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, heading_spin, 512);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, phase, 524);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, scroll_layer, 532);
XRT_CHECK_OFFSET(Batch1EnemyBWorkArea, play_mode, 560);
XRT_CHECK_SIZE(Batch1EnemyBWorkArea, 580);

// The common build's frame of the ring: the libraries of the common build
// run it in place of the base build's UnitBUpdate, which their init installs.
void Batch1EnemyBUpdate(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
