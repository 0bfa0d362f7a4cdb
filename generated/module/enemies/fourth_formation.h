#pragma once
// The fourth character's sixteen-piece formation: its work area, which keeps
// the segment ring's words up to the pieces, sixteen 36-byte pieces, and the
// ring's words from the spin angle on 192 bytes nearer than the segment
// ring's; and the parent's damage block that its hits count into.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kFourthFormationPieces = 16;

struct FourthFormationPiece {
  be<uint32_t> alive;
  be<int32_t> angle;  // on the ring; its low half is the piece's firing direction
  be<int32_t> offset_x, offset_y;
  be<int32_t> x, y;
  be<int32_t> hit_points;
  be<uint32_t> hit_flag;
  uint8_t owned_32[4];
};
XRT_CHECK_OFFSET(FourthFormationPiece, angle, 4);
XRT_CHECK_OFFSET(FourthFormationPiece, x, 16);
XRT_CHECK_OFFSET(FourthFormationPiece, hit_points, 24);
XRT_CHECK_OFFSET(FourthFormationPiece, hit_flag, 28);
XRT_CHECK_SIZE(FourthFormationPiece, 36);

// The words the update, the growth and the piece hit use (the firing
// motions' idle and burst words, +72 to +92, are in their own view).
struct FourthFormationWork {
  be<uint32_t> damage_block;  // the parent's work area
  uint8_t owned_4[12];
  be<int32_t> x, y;  // the centre
  uint8_t owned_24[12];
  be<int32_t> frame_countdown;
  be<int32_t> frame_length;
  be<int32_t> frame;  // 0 to 23
  uint8_t owned_48[4];
  be<int32_t> speed;
  be<int32_t> top_speed;  // reached while growing
  be<int32_t> speed_countdown;
  be<int32_t> speed_period;
  be<uint32_t> heading;
  uint8_t owned_72[36];
  be<uint32_t> score_object;  // its score words are the ones a burst is worth
  be<uint32_t> growth;        // 0 growing, 1 grown
  uint8_t owned_116[4];
  be<uint32_t> layer;
  // The pieces' collision entry (0: none): its word +28 heads the chain of
  // the pieces' collision nodes, one per piece in order.
  be<uint32_t> hit_entry;
  be<uint32_t> tint;
  be<uint32_t> hit_frames;
  uint8_t owned_136[32];
  FourthFormationPiece pieces[kFourthFormationPieces];
  be<int32_t> spin;  // 0 to 511
  uint8_t owned_748[16];
  be<int32_t> radius;
  be<int32_t> full_radius;
  be<uint32_t> mode;
  be<int32_t> guard_countdown;  // while not 0 the pieces take no damage
};
XRT_CHECK_OFFSET(FourthFormationWork, x, 16);
XRT_CHECK_OFFSET(FourthFormationWork, frame_countdown, 36);
XRT_CHECK_OFFSET(FourthFormationWork, speed, 52);
XRT_CHECK_OFFSET(FourthFormationWork, speed_period, 64);
XRT_CHECK_OFFSET(FourthFormationWork, heading, 68);
XRT_CHECK_OFFSET(FourthFormationWork, score_object, 108);
XRT_CHECK_OFFSET(FourthFormationWork, growth, 112);
XRT_CHECK_OFFSET(FourthFormationWork, layer, 120);
XRT_CHECK_OFFSET(FourthFormationWork, hit_entry, 124);
XRT_CHECK_OFFSET(FourthFormationWork, hit_frames, 132);
XRT_CHECK_OFFSET(FourthFormationWork, pieces, 168);
XRT_CHECK_OFFSET(FourthFormationWork, spin, 744);
XRT_CHECK_OFFSET(FourthFormationWork, radius, 764);
XRT_CHECK_OFFSET(FourthFormationWork, mode, 772);
XRT_CHECK_OFFSET(FourthFormationWork, guard_countdown, 776);

// The parent's damage block: the running damage total, a copy of the last
// shot's record, and the word that ends the formation.
inline constexpr uint32_t kFormationLastShotBytes = 32;
struct FormationDamageBlock {
  uint8_t owned_0[35052];
  be<int32_t> damage_total;
  uint8_t last_shot[kFormationLastShotBytes];
  uint8_t owned_35088[68];
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(FormationDamageBlock, damage_total, 35052);
XRT_CHECK_OFFSET(FormationDamageBlock, last_shot, 35056);
XRT_CHECK_OFFSET(FormationDamageBlock, end, 35156);

}  // namespace orvane::module
