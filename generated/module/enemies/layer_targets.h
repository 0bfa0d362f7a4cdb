#pragma once
// The layer-bound types: the shootable layer targets (ground targets that
// ride one scroll layer, take hits through a collision entry, flash while
// hit and break up in debris bursts), the covers that open and the
// decorations that drift, with the debris burst spawners and the screen
// point their draws start from.
//
// Index:
//   [work]      the six targets' work areas
//   [covers and decorations]
//   [shared]    screen point, corner placement, killer words, the frame
//               step
//   [bursts]    the debris burst spawners

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [work] ----------------------------------------------------------------
// Every target keeps its record, its position, its layer, its hit points with
// a reference for the low-health blink, its tint and count of hit frames and
// two collision entries (the first carries the hit routine); the types lay
// them out differently.

struct Unit29XDWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> layer;
  be<int32_t> hit_points;
  uint8_t unused_28[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_44[4];
  be<uint32_t> hit_entry;
  be<uint32_t> hit_entry_b;
  be<uint32_t> late_clock;  // 1 when it started after sequence clock 655
  uint8_t unused_60[4];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Unit29XDWork, layer, 20);
XRT_CHECK_OFFSET(Unit29XDWork, hit_points, 24);
XRT_CHECK_OFFSET(Unit29XDWork, max_hit_points, 32);
XRT_CHECK_OFFSET(Unit29XDWork, tint, 36);
XRT_CHECK_OFFSET(Unit29XDWork, hit_frames, 40);
XRT_CHECK_OFFSET(Unit29XDWork, hit_entry, 48);
XRT_CHECK_OFFSET(Unit29XDWork, hit_entry_b, 52);
XRT_CHECK_OFFSET(Unit29XDWork, late_clock, 56);
XRT_CHECK_OFFSET(Unit29XDWork, killer_word, 64);
XRT_CHECK_SIZE(Unit29XDWork, 72);

struct Unit29XFWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[80];
  be<uint32_t> variant;  // picks one of the two sprite sets
  uint8_t unused_112[4];
  be<int32_t> hit_points;
  uint8_t unused_120[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_136[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry;
  be<uint32_t> hit_entry_b;
  uint8_t unused_152[4];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Unit29XFWork, start_words, 20);
XRT_CHECK_OFFSET(Unit29XFWork, variant, 108);
XRT_CHECK_OFFSET(Unit29XFWork, hit_points, 116);
XRT_CHECK_OFFSET(Unit29XFWork, max_hit_points, 124);
XRT_CHECK_OFFSET(Unit29XFWork, tint, 128);
XRT_CHECK_OFFSET(Unit29XFWork, hit_frames, 132);
XRT_CHECK_OFFSET(Unit29XFWork, layer, 140);
XRT_CHECK_OFFSET(Unit29XFWork, hit_entry, 144);
XRT_CHECK_OFFSET(Unit29XFWork, hit_entry_b, 148);
XRT_CHECK_OFFSET(Unit29XFWork, killer_word, 156);
XRT_CHECK_SIZE(Unit29XFWork, 164);

struct Unit29XGWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[84];
  be<int32_t> hit_points;
  uint8_t unused_116[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_132[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry;
  be<uint32_t> hit_entry_b;
  uint8_t unused_148[4];
  be<int32_t> hit_box_x, hit_box_y;  // where the first entry's box lies
  be<int32_t> hit_box_offset_x;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Unit29XGWork, start_words, 20);
XRT_CHECK_OFFSET(Unit29XGWork, hit_points, 112);
XRT_CHECK_OFFSET(Unit29XGWork, max_hit_points, 120);
XRT_CHECK_OFFSET(Unit29XGWork, tint, 124);
XRT_CHECK_OFFSET(Unit29XGWork, hit_frames, 128);
XRT_CHECK_OFFSET(Unit29XGWork, layer, 136);
XRT_CHECK_OFFSET(Unit29XGWork, hit_entry, 140);
XRT_CHECK_OFFSET(Unit29XGWork, hit_entry_b, 144);
XRT_CHECK_OFFSET(Unit29XGWork, hit_box_x, 152);
XRT_CHECK_OFFSET(Unit29XGWork, hit_box_offset_x, 160);
XRT_CHECK_OFFSET(Unit29XGWork, killer_word, 164);
XRT_CHECK_SIZE(Unit29XGWork, 172);

struct Unit29XHWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[84];
  be<int32_t> hit_points;
  uint8_t unused_116[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_132[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry_b;  // this type keeps its entries the other way round
  be<uint32_t> hit_entry;
  uint8_t unused_148[4];
  be<uint32_t> clock_limit_on;
  be<int32_t> clock_limit;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> last_window;  // 1 for the window that ends at clock 1,032
};
XRT_CHECK_OFFSET(Unit29XHWork, start_words, 20);
XRT_CHECK_OFFSET(Unit29XHWork, hit_points, 112);
XRT_CHECK_OFFSET(Unit29XHWork, tint, 124);
XRT_CHECK_OFFSET(Unit29XHWork, layer, 136);
XRT_CHECK_OFFSET(Unit29XHWork, hit_entry_b, 140);
XRT_CHECK_OFFSET(Unit29XHWork, hit_entry, 144);
XRT_CHECK_OFFSET(Unit29XHWork, clock_limit_on, 152);
XRT_CHECK_OFFSET(Unit29XHWork, clock_limit, 156);
XRT_CHECK_OFFSET(Unit29XHWork, killer_word, 160);
XRT_CHECK_OFFSET(Unit29XHWork, last_window, 168);
XRT_CHECK_SIZE(Unit29XHWork, 172);

struct Unit29XJWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[80];
  be<uint32_t> low_blink_enable;
  be<int32_t> hit_points;
  uint8_t unused_116[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_132[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry;
  be<uint32_t> hit_entry_b;
  uint8_t unused_148[4];
  be<uint32_t> clock_limit_on;
  uint8_t unused_156[4];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Unit29XJWork, low_blink_enable, 108);
XRT_CHECK_OFFSET(Unit29XJWork, hit_points, 112);
XRT_CHECK_OFFSET(Unit29XJWork, max_hit_points, 120);
XRT_CHECK_OFFSET(Unit29XJWork, tint, 124);
XRT_CHECK_OFFSET(Unit29XJWork, layer, 136);
XRT_CHECK_OFFSET(Unit29XJWork, hit_entry, 140);
XRT_CHECK_OFFSET(Unit29XJWork, clock_limit_on, 152);
XRT_CHECK_OFFSET(Unit29XJWork, killer_word, 160);
XRT_CHECK_SIZE(Unit29XJWork, 168);

struct Unit29XKWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[80];
  be<uint32_t> open_set;  // the spawn's word: non-zero draws the open sprite set
  be<uint32_t> low_blink_enable;
  be<int32_t> hit_points;
  uint8_t unused_120[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_136[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry;
  be<uint32_t> hit_entry_b;
  uint8_t unused_152[4];
  be<uint32_t> clock_limit_on;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  uint8_t unused_168[4];
};
XRT_CHECK_OFFSET(Unit29XKWork, open_set, 108);
XRT_CHECK_OFFSET(Unit29XKWork, low_blink_enable, 112);
XRT_CHECK_OFFSET(Unit29XKWork, hit_points, 116);
XRT_CHECK_OFFSET(Unit29XKWork, max_hit_points, 124);
XRT_CHECK_OFFSET(Unit29XKWork, tint, 128);
XRT_CHECK_OFFSET(Unit29XKWork, layer, 140);
XRT_CHECK_OFFSET(Unit29XKWork, hit_entry, 144);
XRT_CHECK_OFFSET(Unit29XKWork, clock_limit_on, 156);
XRT_CHECK_OFFSET(Unit29XKWork, killer_word, 160);
XRT_CHECK_SIZE(Unit29XKWork, 172);

// The bursting structure I: standing, then, once killed, a wreck that fires
// rings of bullets (third course only) and smokes.
enum BurstingState : uint32_t { kStanding = 0, kFiringRings = 1, kSmoking = 2, kSmokingNearPlayer = 3 };

struct Unit29XIWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[32];
  be<uint32_t> layer;  // the scroll layer, from the variant
  uint8_t unused_48[52];
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<uint32_t> seen;  // 1 once it has been inside the screen window
  be<uint32_t> hit_entry;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> course;  // the course index at the start
  be<uint32_t> state;   // a State
  be<int32_t> ring_countdown;
  be<int32_t> ring_reload;
  be<int32_t> rings_left;
  be<int32_t> bullet_speed;
  be<uint32_t> ring_angle;
  be<int32_t> frame_timer;
  be<int32_t> frame;  // 0 to 25
  be<int32_t> smoke_countdown;
};
XRT_CHECK_OFFSET(Unit29XIWork, layer, 44);
XRT_CHECK_OFFSET(Unit29XIWork, hit_points, 100);
XRT_CHECK_OFFSET(Unit29XIWork, tint, 108);
XRT_CHECK_OFFSET(Unit29XIWork, seen, 116);
XRT_CHECK_OFFSET(Unit29XIWork, hit_entry, 120);
XRT_CHECK_OFFSET(Unit29XIWork, killer_word, 124);
XRT_CHECK_OFFSET(Unit29XIWork, course, 132);
XRT_CHECK_OFFSET(Unit29XIWork, state, 136);
XRT_CHECK_OFFSET(Unit29XIWork, ring_countdown, 140);
XRT_CHECK_OFFSET(Unit29XIWork, ring_angle, 156);
XRT_CHECK_OFFSET(Unit29XIWork, frame, 164);
XRT_CHECK_OFFSET(Unit29XIWork, smoke_countdown, 168);
XRT_CHECK_SIZE(Unit29XIWork, 172);

// The third character's form of the bursting structure I: its ring unit's
// update and drawing.
void AmbrelUpdateRingUnit(GuestContext& c, gp<ObjectRecord> object);
void AmbrelDrawRingUnit(GuestContext& c, gp<ObjectRecord> object);

// ---- [covers and decorations] ----------------------------------------------
// The layer types that cannot be hit: the covers that open (B, C and the
// opening structure E) and the decorations that only drift (A, L, M, N, O)
// with the requested one (P).

// The drifting decoration A, and the two covers B and C, which count an
// opening step from 0 to 128.
struct Unit29XAWork {
  be<int32_t> pos_x, pos_y;
  uint8_t unused_8[8];
  be<uint32_t> layer;
  be<int32_t> frame;  // 0 to 15
  be<int32_t> frame_timer;
  be<int32_t> frame_reload;
  be<uint32_t> alpha;  // the draw's fade level, low byte
};
XRT_CHECK_OFFSET(Unit29XAWork, layer, 16);
XRT_CHECK_OFFSET(Unit29XAWork, frame_timer, 24);
XRT_CHECK_SIZE(Unit29XAWork, 36);

enum CoverState : uint32_t { kCoverClosed = 0, kCoverOpening = 1, kCoverOpen = 2 };

struct CoverWork {
  be<int32_t> pos_x, pos_y;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> layer;
  be<uint32_t> state;  // a CoverState
  be<int32_t> step_timer;
  be<int32_t> step_reload;
  be<int32_t> open_step;  // 0 to 128
};
XRT_CHECK_OFFSET(CoverWork, layer, 16);
XRT_CHECK_OFFSET(CoverWork, open_step, 32);
XRT_CHECK_SIZE(CoverWork, 36);

// The opening structure E: three offsets that grow by a pixel a frame once
// the stage's clock has reached its opening.
struct Unit29XEWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;
  uint8_t unused_12[8];
  be<uint32_t> start_words[2];  // both 1 at the start
  uint8_t unused_28[68];
  be<uint32_t> opening;
  be<int32_t> lower_offset;  // up to 104 pixels
  be<int32_t> side_offset;   // up to 80 pixels
  be<int32_t> upper_offset;  // up to 49 pixels
  be<uint32_t> spawn_word;
  uint8_t unused_116[28];
  be<uint32_t> layer;
  uint8_t unused_148[8];
};
XRT_CHECK_OFFSET(Unit29XEWork, start_words, 20);
XRT_CHECK_OFFSET(Unit29XEWork, opening, 96);
XRT_CHECK_OFFSET(Unit29XEWork, upper_offset, 108);
XRT_CHECK_OFFSET(Unit29XEWork, spawn_word, 112);
XRT_CHECK_OFFSET(Unit29XEWork, layer, 144);
XRT_CHECK_SIZE(Unit29XEWork, 156);

// The decorations L, M, N and O and the requested object P.
struct Unit29XLWork {
  be<int32_t> pos_x, pos_y;
  uint8_t unused_8[8];
  be<int32_t> frame_timer;
  be<int32_t> frame_reload;
  be<int32_t> frame;
  uint8_t unused_28[12];
  be<uint32_t> layer;
  uint8_t unused_44[64];
};
XRT_CHECK_OFFSET(Unit29XLWork, frame_timer, 16);
XRT_CHECK_OFFSET(Unit29XLWork, layer, 40);
XRT_CHECK_SIZE(Unit29XLWork, 108);

struct Unit29XMWork {
  be<int32_t> pos_x, pos_y;
  uint8_t unused_8[8];
  be<int32_t> frame_timer;
  be<int32_t> frame_reload;
  be<int32_t> frame;
  be<uint32_t> layer;
  be<uint32_t> mirrored;  // 1 when it started right of the field's middle
};
XRT_CHECK_OFFSET(Unit29XMWork, frame_timer, 16);
XRT_CHECK_OFFSET(Unit29XMWork, layer, 28);
XRT_CHECK_SIZE(Unit29XMWork, 36);

struct Unit29XNWork {
  be<int32_t> pos_x, pos_y;
  uint8_t unused_8[16];
  be<uint32_t> game_block;
  be<int32_t> frame_timer;
  be<int32_t> frame_reload;
  be<int32_t> frame;
  be<int32_t> draw_words_40[2];  // the draw's start offsets
  uint8_t unused_48[4];
  be<int32_t> draw_word_52;
  uint8_t unused_56[8];
  be<int32_t> draw_words_64[2];
  uint8_t unused_72[8];
  be<int32_t> clock_copy;
  uint8_t unused_84[12];
  be<uint32_t> layer;
  be<int32_t> draw_words_100[2];
  uint8_t unused_108[8];
  be<uint32_t> draw_angle;  // drawn at the start, 0 to 511
};
XRT_CHECK_OFFSET(Unit29XNWork, game_block, 24);
XRT_CHECK_OFFSET(Unit29XNWork, frame, 36);
XRT_CHECK_OFFSET(Unit29XNWork, draw_words_40, 40);
XRT_CHECK_OFFSET(Unit29XNWork, draw_word_52, 52);
XRT_CHECK_OFFSET(Unit29XNWork, draw_words_64, 64);
XRT_CHECK_OFFSET(Unit29XNWork, clock_copy, 80);
XRT_CHECK_OFFSET(Unit29XNWork, layer, 96);
XRT_CHECK_OFFSET(Unit29XNWork, draw_angle, 116);
XRT_CHECK_SIZE(Unit29XNWork, 120);

struct Unit29XOWork {
  be<int32_t> pos_x, pos_y;
  be<uint32_t> game_block;
  uint8_t unused_12[12];
  be<uint32_t> mode;  // 0 and 1 leave at a clock bound; 2 only drifts
  uint8_t unused_28[56];
  be<uint32_t> layer;
  uint8_t unused_88[20];
};
XRT_CHECK_OFFSET(Unit29XOWork, mode, 24);
XRT_CHECK_OFFSET(Unit29XOWork, layer, 84);
XRT_CHECK_SIZE(Unit29XOWork, 108);

// The work area an object's record points at, as type W's view.
template <typename W>
gp<W> LayerWork(gp<ObjectRecord> object) {
  return gp<W>(object->work_address);
}

// Type W's work area, zeroed and tagged with `tag`; without room in the
// heap the object is listed for removal before anything is written, and the
// result is 0.
inline constexpr uint32_t kLayerWorkTag = 0xFEDCBA98;
template <typename W>
gp<W> TakeLayerWork(GuestContext& c, gp<ObjectRecord> object, uint32_t tag) {
  return gp<W>(TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(W)), tag));
}

// The move with the object's layer: the drift (unless paused) and the
// layer's x shift on x, its y shift on y.
template <typename W>
void RideLayer(GuestContext& c, gp<W> w) {
  const uint32_t x = w.address() + static_cast<uint32_t>(offsetof(W, pos_x));
  c.Call(sym::ApplyLayerScroll, w->layer.get(), x, x, w.address() + static_cast<uint32_t>(offsetof(W, pos_y)));
}

// A collision box's reach from the point it follows, in whole pixels: to the
// right, to the left, below and above (a negative reach above moves the top
// edge down).
struct BoxExtents {
  int32_t right, left, below, above;
};
inline constexpr uint32_t kTargetHitGroup = 0;
// The collision entry that carries the hit routine `hit` with the object
// handed to it: one box of `extents` following the pair at `position`,
// active; 0 when the list has no room.
uint32_t TakeHitEntry(GuestContext& c, gp<ObjectRecord> object, CodeSymbol hit, uint32_t position,
                      const BoxExtents& extents);

// The stage's sequence clock, from the object's game block.
inline int32_t SequenceClock(gp<ObjectRecord> object) { return GameBlock(object->game_block).sequence_clock(); }
// The clock at which the stage's layer objects have had their time.
inline constexpr int32_t kStageEndClock = 1424;

// ---- [shared] --------------------------------------------------------------

// The screen point of a world position: the view origin's whole pixels
// (dropped toward zero) taken off, as the layer types' draws start from.
struct ScreenPoint {
  int32_t x, y;
};
ScreenPoint ToScreen(gp<ObjectRecord> object, int32_t x, int32_t y);

// The animation step of the decorations: when the timer runs out the frame
// moves on and the timer is reloaded.
template <typename W>
void StepFrame(gp<W> w) {
  w->frame_timer = SubWrap(w->frame_timer.get(), 1);
  if (w->frame_timer.get() < 0) {
    w->frame = AddWrap(w->frame.get(), 1);
    w->frame_timer = w->frame_reload;
  }
}


// ---- [bursts] --------------------------------------------------------------

// The burst at the pair at `point`: a debris piece per table row, linked to
// the killer through SetObjectTarget with the five credit words, and the
// row's smoke; `delay` moves every piece's timer.
void SpawnDebrisBurst(GuestContext& c, uint32_t point, uint32_t priority, uint32_t layer,
                      uint32_t credit_a, uint32_t credit_b, uint32_t credit_c, uint32_t credit_d,
                      uint32_t credit_e, int32_t delay);
// The kill a credited burst's pieces are linked to: the five words of the
// target routine's long form, or, where the library's target routine takes
// two words, the second and third of them (the killer's chain word and the
// killer).
struct DebrisCredit {
  uint32_t words[5];
  bool two_words;
};
// The credited burst of the 11 rows of `table`.
void ThrowCreditedDebris(GuestContext& c, DataSymbol table, uint32_t point, uint32_t priority, uint32_t layer,
                         const DebrisCredit& credit, int32_t delay);
// The smaller burst: jittered pieces without credit.
void SpawnDebrisBurstB(GuestContext& c, uint32_t point, uint32_t priority, uint32_t layer);

}  // namespace orvane::module
