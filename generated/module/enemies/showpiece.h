#pragma once
// The showpiece unit: the third character's large display object. Its work
// area carries the body (fade-in, homing, bob, animation), a table of 128
// effect items (sparks, glowing parts, drops, the emitter, the charge and the
// procession with its stars) and the long activation sequence that ends in
// the unit's removal. It takes the place of the floating body of the other
// characters' modules (`enemies/type_1a9.h`): its set-up, step and drawing
// sit at that body's symbols, its removal is the body's own.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kShowpieceItemCount = 128;
inline constexpr uint32_t kShowpieceWorkSize = 7820;

// One effect item of the table. Positions 16.16, angles 512 a turn.
struct ShowpieceItem {
  be<int32_t> active;     // 1 active, 0 free: only items whose word is exactly 1 are stepped
  be<int32_t> kind;       // 0 to 11
  be<int32_t> sub_state;
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> angle;      // of the item's own motion (outward for the parts)
  be<int32_t> speed;
  be<int32_t> variant;    // the sprite; the charge's running angle, the procession's index
  be<int32_t> counter;    // the charge's acceleration counter
  be<int32_t> reload;     // and its reload
  be<int32_t> level;      // brightness or alpha; the charge's rotation step
  be<int32_t> priority;   // sprite priority, handed to the items it spawns
  be<int32_t> timer;      // sub-state timer
  be<int32_t> zero;       // always written 0
  uint8_t unused_56[4];
};
XRT_CHECK_OFFSET(ShowpieceItem, kind, 4);
XRT_CHECK_OFFSET(ShowpieceItem, x, 12);
XRT_CHECK_OFFSET(ShowpieceItem, angle, 20);
XRT_CHECK_OFFSET(ShowpieceItem, variant, 28);
XRT_CHECK_OFFSET(ShowpieceItem, level, 40);
XRT_CHECK_OFFSET(ShowpieceItem, priority, 44);
XRT_CHECK_OFFSET(ShowpieceItem, timer, 48);
XRT_CHECK_SIZE(ShowpieceItem, 60);

// The unit's work area (from the work-block heap, zeroed by the set-up).
struct ShowpieceWorkArea {
  be<uint32_t> object;        // the owning object record
  be<int32_t> x, y;
  be<int32_t> target_x, target_y;
  be<int32_t> speed;          // along the heading: 4 or 6 while homing, 0 from state 20
  be<uint32_t> heading;
  be<int32_t> drift_speed;    // the second speed, set by other code, decays by 2
  be<uint32_t> drift_heading;
  be<int32_t> state;          // 0, 1, 10, 15, 20, 30, 40, 50
  be<int32_t> overlay;        // 1 from state 20: the red overlay, priority 163
  be<int32_t> countdown;
  be<uint32_t> layer;         // the scroll layer whose shift moves the unit
  be<int32_t> tick;           // animation ticks
  be<int32_t> tick_reload;    // ticks per frame minus one
  be<int32_t> frame;          // body animation frame, 0 to 15
  uint8_t unused_64[4];
  be<int32_t> fade_a;         // the afterimages' alpha factor
  be<int32_t> fade_b;         // the second body sprite's alpha
  be<uint32_t> axis;          // the afterimages' axis angle
  be<int32_t> activation;     // set to 1 from outside, never cleared here
  be<uint32_t> frame_count;
  be<int32_t> homing_stopped;
  uint8_t unused_92[4];
  be<uint32_t> watched;       // the item the sequence waits for, 0 for none
  be<int32_t> overlay_alpha;
  be<int32_t> fade_c;
  be<int32_t> body_alpha;
  be<int32_t> grey;
  be<uint32_t> bob_phase;
  uint8_t unused_120[4];
  be<int32_t> bob;            // the body hangs bob / 10 lower
  ShowpieceItem items[kShowpieceItemCount];
  be<int32_t> cursor;         // the last slot the item search examined
  be<int32_t> active_count;
  be<int32_t> go;             // set by the procession: the stars fly; never cleared
};
XRT_CHECK_OFFSET(ShowpieceWorkArea, state, 36);
XRT_CHECK_OFFSET(ShowpieceWorkArea, countdown, 44);
XRT_CHECK_OFFSET(ShowpieceWorkArea, frame, 60);
XRT_CHECK_OFFSET(ShowpieceWorkArea, fade_a, 68);
XRT_CHECK_OFFSET(ShowpieceWorkArea, activation, 80);
XRT_CHECK_OFFSET(ShowpieceWorkArea, homing_stopped, 88);
XRT_CHECK_OFFSET(ShowpieceWorkArea, watched, 96);
XRT_CHECK_OFFSET(ShowpieceWorkArea, body_alpha, 108);
XRT_CHECK_OFFSET(ShowpieceWorkArea, bob_phase, 116);
XRT_CHECK_OFFSET(ShowpieceWorkArea, bob, 124);
XRT_CHECK_OFFSET(ShowpieceWorkArea, items, 128);
XRT_CHECK_OFFSET(ShowpieceWorkArea, cursor, 7808);
XRT_CHECK_OFFSET(ShowpieceWorkArea, go, 7816);
XRT_CHECK_SIZE(ShowpieceWorkArea, kShowpieceWorkSize);

inline gp<ShowpieceWorkArea> ShowpieceWorkOf(gp<ObjectRecord> object) {
  return gp<ShowpieceWorkArea>(object->work_address.get());
}

// Item kinds.
enum ShowpieceItemKind : int32_t {
  kShowpieceSpark = 0,
  kShowpieceEmitter = 1,
  kShowpiecePartFirst = 2,
  kShowpiecePartLast = 5,
  kShowpieceCharge = 6,
  kShowpieceInwardSpark = 7,
  kShowpieceOutwardSpark = 8,
  kShowpieceProcession = 9,
  kShowpieceStar = 10,
  kShowpieceDrop = 11,
};

// Takes a free item: none when 128 are active; otherwise up to 128 slots
// from the one after the cursor, wrapping from 127 to 0. A taken item is
// marked active and counted; 0 when none was free.
gp<ShowpieceItem> TakeShowpieceItem(gp<ShowpieceWorkArea> w);

// What the unit's own spawns write into an item they take: every field,
// those not named 0.
struct ShowpieceItemFill {
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  int32_t angle = 0, speed = 0, variant = 0;
  int32_t counter = 0, reload = 0, level = 0, priority = 0, timer = 0;
};
// Takes an item and fills it; 0 when the table is full.
gp<ShowpieceItem> SpawnFilledItem(gp<ShowpieceWorkArea> w, const ShowpieceItemFill& fill);

// The upper half of one step of the module's seed, as RandomInt(n) would
// make it (0 to n), for the draws the unit makes inline.
uint32_t ShowpieceInlineRandom(GuestContext& c, uint32_t n);

// The handlers of the items that spawn further items.
void StepShowpieceEmitter(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item);
void StepShowpieceCharge(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item);
void StepShowpieceProcession(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item);

// The unit's routines (the first four at the floating body's symbols).
void SetUpShowpieceUnit(GuestContext& c, gp<ObjectRecord> object);
void StepShowpieceUnit(GuestContext& c, gp<ObjectRecord> object);
void UpdateShowpieceUnit(GuestContext& c, gp<ObjectRecord> object);
void DrawShowpieceUnit(GuestContext& c, gp<ObjectRecord> object);
void DrawShowpieceItems(GuestContext& c, gp<ObjectRecord> object);
void StepShowpieceItems(GuestContext& c, gp<ObjectRecord> object);
uint32_t SpawnShowpieceItem(GuestContext& c, gp<ObjectRecord> object, int32_t kind, int32_t x, int32_t y,
                            int32_t priority, uint32_t angle, int32_t speed, int32_t variant);

}  // namespace orvane::module
