#pragma once
// The player choice screen of the stage lead-in: a callback-list process in
// which each active player picks one of two entries within a countdown. It
// has one instance, whose work area is module data that its start clears;
// its frame routine first advances the screen's and the players' states, then
// draws the screen, advancing the highlights, cursors and trails as it goes.

#include <cstdint>

#include "generated/module/math/motion_tracks.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

inline constexpr uint32_t kChoicePlayers = 2;
inline constexpr uint32_t kChoiceTrails = 10;

// A fading echo of a moving cursor.
struct ChoiceTrailEntry {
  be<int32_t> alpha;  // 0: free
  be<int32_t> kind;   // 2 x the player's kind value + the player
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(ChoiceTrailEntry, 16);

struct ChoicePlayerRecord {
  be<int32_t> state;
  uint8_t unused_04[4];
  be<int32_t> confirmed;
  be<int32_t> selection;  // entry 0 or entry 1
  uint8_t unused_10[16];
  be<int32_t> list_offset;
  be<int32_t> cursor_x, cursor_y;
  be<int32_t> move_angle;
  be<int32_t> move_offset;
  be<int32_t> direction;  // +1 toward entry 0, -1 toward entry 1
  be<int32_t> blink_phase;
  be<int32_t> repeat_delay;
  be<int32_t> moving;
  be<int32_t> slide_out_delay;
  be<int32_t> slide_position;  // only times the slide-out; nothing draws it
  uint8_t unused_4c[4];
};
XRT_CHECK_OFFSET(ChoicePlayerRecord, confirmed, 0x08);
XRT_CHECK_OFFSET(ChoicePlayerRecord, list_offset, 0x20);
XRT_CHECK_OFFSET(ChoicePlayerRecord, move_angle, 0x2C);
XRT_CHECK_OFFSET(ChoicePlayerRecord, blink_phase, 0x38);
XRT_CHECK_OFFSET(ChoicePlayerRecord, slide_position, 0x48);
XRT_CHECK_SIZE(ChoicePlayerRecord, 80);

// The slide-in records: the two players' portraits, the windows and the
// two text columns of each window.
enum ChoiceSlide : uint32_t {
  kPortraitSlide0 = 0,
  kPortraitSlide1 = 1,
  kWindowSlide = 2,
  kColumnSlide0 = 3,
  kColumnSlide1 = 4,
};

struct ChoiceScreenWork {
  uint8_t unused_000[4];
  be<int32_t> state;
  be<int32_t> timer;
  be<int32_t> countdown_frames;
  be<int32_t> countdown_reload;
  be<int32_t> countdown;
  uint8_t unused_018[4];
  be<int32_t> player_mode;
  uint8_t unused_020[8];
  ChoiceTrailEntry trails[kChoiceTrails];
  uint8_t unused_0c8[0xA70 - 0xC8];
  ChoicePlayerRecord players[kChoicePlayers];
  uint8_t unused_b10[8];
  be<int32_t> fade_a, fade_b;
  MotionTrack slides[kMotionTracks];
  OffsetPairRecord offsets;  // set by other code; the screen plays and scales them
  be<int32_t> phase;
  be<int32_t> flash[4];           // the two windows', then the two players'
  be<int32_t> highlight[2][2];    // by entry, then by player
  uint8_t unused_c0c[0xC20 - 0xC0C];
};
XRT_CHECK_OFFSET(ChoiceScreenWork, countdown, 0x014);
XRT_CHECK_OFFSET(ChoiceScreenWork, player_mode, 0x01C);
XRT_CHECK_OFFSET(ChoiceScreenWork, trails, 0x028);
XRT_CHECK_OFFSET(ChoiceScreenWork, players, 0xA70);
XRT_CHECK_OFFSET(ChoiceScreenWork, fade_a, 0xB18);
XRT_CHECK_OFFSET(ChoiceScreenWork, slides, 0xB20);
XRT_CHECK_OFFSET(ChoiceScreenWork, offsets, 0xBD4);
XRT_CHECK_OFFSET(ChoiceScreenWork, phase, 0xBE8);
XRT_CHECK_OFFSET(ChoiceScreenWork, flash, 0xBEC);
XRT_CHECK_OFFSET(ChoiceScreenWork, highlight, 0xBFC);
XRT_CHECK_SIZE(ChoiceScreenWork, 0xC20);

// The flash of player i's window, and of the player's own cursor.
inline constexpr uint32_t WindowFlash(uint32_t player) { return player; }
inline constexpr uint32_t PlayerFlash(uint32_t player) { return 2 + player; }

enum ChoicePlayerState : int32_t {
  kChoicePlayerSetUp = 0,
  kChoicePlayerConfirmed = 5,
  kChoicePlayerOut = 6,
};
enum ChoiceScreenState : int32_t { kChoiceSlideInWait = 2, kChoiceOutro = 5 };

// The screen offsets that place the windows and cursors (16.16).
struct ChoiceOrigin {
  int32_t x, y;
};
ChoiceOrigin ChoiceScreenOrigin(const ChoiceScreenWork& w);

// The steps that run during the drawing pass, in its order.
void CrossFadeHighlights(ChoiceScreenWork& w, const GameBlock& game);
void StepCursors(const GuestContext& c, ChoiceScreenWork& w, const GameBlock& game);

void DrawChoiceScreen(GuestContext& c, ChoiceScreenWork& w, const GameBlock& game);

}  // namespace orvane::module
