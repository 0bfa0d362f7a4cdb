#pragma once
// The drum choice screen of a stage's lead-in: the players turn a two-faced
// drum to one face within a countdown; player 0 takes the face shown when
// the choice is confirmed, player 1 the other one. Its work block, and what
// its frame routine's state half and drawing half share.

#include <cstddef>
#include <cstdint>

#include "generated/module/math/motion_tracks.h"
#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

enum DrumChoiceState : int32_t {
  kDrumStart = 0,
  kDrumIntroWait = 1,
  kDrumIntroSpin = 2,
  kDrumSlideIn = 3,
  kDrumReady = 4,
  kDrumChoosing = 5,
  kDrumConfirmed = 6,
  kDrumShowResult = 7,
  kDrumSlideOut = 8,
  kDrumEnding = 9,
};

inline constexpr int32_t kDrumPixel = 0x10000;
inline int32_t DrumPx(int32_t pixels) { return pixels * kDrumPixel; }

// The two blend patterns of the screen with an alpha.
inline uint32_t DrumBlend(int32_t alpha) {
  return kAdditivePattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}
inline uint32_t DrumBlendB(int32_t alpha) {
  return kAdditivePatternB | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}

// A run of sprites in module data: sprite first_id + i at pair i of its
// offset table.
struct DrumSpriteRun {
  DataSymbol table;
  uint32_t entries;
  uint32_t first_id;
};

struct ByteOffset {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(ByteOffset, 2);

// The turn position at which the drum rests on face 1 (0 rests on face 0).
inline constexpr int32_t kDrumFaceTurn = 128;

struct DrumChoiceWork {
  be<uint32_t> game;
  be<int32_t> state;
  be<int32_t> timer;
  be<int32_t> repeat_delay;
  be<int32_t> slide;              // the drum's and labels' slide offset, 16.16
  be<int32_t> slide_speed;
  be<int32_t> drum_angle;         // 0 to 511
  be<int32_t> turn_direction;     // 0 turns backwards, any other value forwards
  be<int32_t> turn_position;      // 0 to kDrumFaceTurn
  be<int32_t> face;               // 0 or 1
  be<int32_t> fade;               // 0 while the screen runs, 255 as it ends
  be<int32_t> last_pad;           // the pad that last showed input
  be<int32_t> player_mode;        // 1, or 2 once both players are active
  be<uint32_t> current_player;
  be<int32_t> count_frames;       // frames left of the current count
  be<int32_t> count_reload;
  be<int32_t> countdown;
  be<int32_t> outro_mark;
  be<int32_t> turning;
  be<int32_t> panel_scroll;       // 16.16, below 160.0
  be<int32_t> panel_scroll_speed;
  uint8_t unused_84[8];
  MotionTrack header_slides[2];   // their offsets move the header sprites
  be<int32_t> pulse_phase;        // 0 to 511
  be<int32_t> flash;
  be<int32_t> panel_flash;
  be<int32_t> join_fade[2];       // per player: 255 when inactive at the start
  be<int32_t> slide_boost;
  be<int32_t> intro_alpha;
  be<int32_t> intro_angle;
  be<int32_t> intro_step;
  be<int32_t> outro_angle;
  be<int32_t> outro_speed;
  be<int32_t> outro_fade;
  be<int32_t> label_alpha[2];
};
XRT_CHECK_OFFSET(DrumChoiceWork, slide, 16);
XRT_CHECK_OFFSET(DrumChoiceWork, face, 36);
XRT_CHECK_OFFSET(DrumChoiceWork, player_mode, 48);
XRT_CHECK_OFFSET(DrumChoiceWork, countdown, 64);
XRT_CHECK_OFFSET(DrumChoiceWork, panel_scroll_speed, 80);
XRT_CHECK_OFFSET(DrumChoiceWork, header_slides, 92);
XRT_CHECK_OFFSET(DrumChoiceWork, pulse_phase, 164);
XRT_CHECK_OFFSET(DrumChoiceWork, join_fade, 176);
XRT_CHECK_OFFSET(DrumChoiceWork, intro_step, 196);
XRT_CHECK_OFFSET(DrumChoiceWork, label_alpha, 212);
XRT_CHECK_SIZE(DrumChoiceWork, 220);

inline gp<DrumChoiceWork> DrumWork(const GuestContext& c) { return c.Data<DrumChoiceWork>(sym::DrumChoiceWork); }
// The header's two slide-in records, as the guest passes them.
inline gp<MotionTrack> HeaderSlides(gp<DrumChoiceWork> w) {
  return gp<MotionTrack>(w.address() + offsetof(DrumChoiceWork, header_slides));
}

// The drawing half of the frame routine, after its state half
// (drum_choice_drawing.cpp).
void DrawDrumChoiceFrame(GuestContext& c, gp<DrumChoiceWork> w);

}  // namespace orvane::module
