// The phase unit's drawing: not through its draw slot but by priority
// tasks of its own task manager, which run every frame, also while the game
// is paused. The body task draws the ground shadow, four jet pairs, the
// body and the attack sprite with its glow; the overlay task draws only the
// body and the attack sprite, in white and faded by a level. The extras
// task draws the unit's items, then its burst rings.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace phase_unit_drawing {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The three drawing tasks are all created at this one priority.
constexpr uint32_t kTaskPriority = 30;
// Size of the frame reserved for a body task's parameter block. The size check on BodyTaskBlock
// ties the struct to it, though only its first two words are filled in here.
constexpr uint32_t kParameterBlockSize = 80;
constexpr uint32_t kGlowPriority = 218;
constexpr uint32_t kLowPriority = 121;
constexpr uint32_t kTintMode = kAdditivePattern;
constexpr uint32_t kFadeMode = kAdditivePatternB;
constexpr uint32_t kShadowMode = kShadowPattern;
constexpr uint32_t kWhite = 0x00FFFFFF;
// One pixel in 16.16. Multiplying by it turns whole pixels into a position, and dividing by it
// drops the fraction towards zero.
constexpr int32_t kPixel = 0x10000;

constexpr uint32_t kShadowSprite = 15804;
constexpr uint32_t kJetSprite = 39513;
// A base id, as is the ring one below. The body frame is added to this and a ring's sprite step to
// the other, so body frame 5 is sprite 39507.
constexpr uint32_t kBodySprites = 39502;
constexpr uint32_t kRingSprites = 39518;
constexpr uint32_t kCode10Sprites = 39478;

// The drawing-task handle words: the body task, the overlay task, the
// extras task.
enum HandleWord : uint32_t { kBodyTask, kOverlayTask, kExtrasTask };

// The body task's parameter block.
struct BodyTaskBlock {
  be<uint32_t> colour;  // address of a colour word, or 0
  be<uint32_t> level;   // address of a level word, or 0
  uint8_t block_unused_8[72];
};
XRT_CHECK_SIZE(BodyTaskBlock, kParameterBlockSize);

// Packs a draw mode with its alpha. Only the low byte of the alpha survives, so 256 would come out
// as 0 and -1 as 255; callers keep their levels within 0 to 255.
uint32_t Mode(uint32_t flags, int32_t alpha) { return flags | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }

gp<SpriteCommand> Draw(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t priority) {
  return DrawSprite(c, id, x, y, static_cast<uint32_t>(priority));
}

// An offset pair of a table of signed byte pairs, in 16.16.
struct Offset {
  int32_t dx, dy;
};
// The table is a guest address and each entry takes two bytes, so index 4 is read at table + 8. A
// pair of -3 and 5 becomes -196608 and 327680. A zero table means no offset; the index itself must
// lie inside the table.
Offset OffsetAt(uint32_t table, uint32_t index) {
  if (table == 0) return {0, 0};
  const gp<int8_t> pair(table + 2 * index);
  return {static_cast<int32_t>(pair[0]) * kPixel, static_cast<int32_t>(pair[1]) * kPixel};
}
Offset BodyOffset(const GuestContext& c, uint32_t frame) {
  return OffsetAt(c.Address(sym::PhaseUnitBodyOffsets), frame);
}

// Reads the level through its guest address at each draw, so the word's owner can change the fade
// between frames without touching the task.
int32_t Level(uint32_t pointer) { return static_cast<int32_t>(gp<be<uint32_t>>(pointer)->get()); }

// Colour and level are addresses of words, not values. Without a colour the sprite is drawn plain
// and the level is ignored. With a colour alone it gets that colour and mode 0, and with both it
// is drawn additively at the level's strength.
void DrawSpriteTinted(GuestContext& c, uint32_t sprite, int32_t x, int32_t y, int32_t priority, uint32_t colour,
                      uint32_t level) {
  const gp<SpriteCommand> e = Draw(c, sprite, x, y, priority);
  if (colour == 0) return;
  const uint32_t rgb = gp<be<uint32_t>>(colour)->get();
  FlagSprite(c, e, level != 0 ? Mode(kTintMode, Level(level)) : 0, rgb);
}

// The glow is a second copy of the sprite at its own priority, with the glow argument as alpha. A
// level address marks the overlay's drawing, which leaves the glow out so that it is drawn only by
// the body task.
void DrawSpriteWithGlow(GuestContext& c, uint32_t sprite, int32_t x, int32_t y, int32_t priority, uint32_t colour,
                        uint32_t level, int32_t glow) {
  DrawSpriteTinted(c, sprite, x, y, priority, colour, level);
  if (level != 0) return;
  FlagSprite(c, Draw(c, sprite, x, y, kGlowPriority), Mode(kFadeMode, glow));
}

// Where the attack sprite of each code is drawn, from the attack table's
// offset (pixels added), and at which priority.
struct AttackLook {
  // Id of the first sprite; the attack's cycle step is added to it.
  uint32_t sprites;
  // Whole pixels, scaled to 16.16 where they are added.
  int32_t dx, dy;
  bool low;  // priority 121 rather than the unit's
  // False only for code 0, which is drawn exactly at the unit's position.
  bool uses_table;
};
// Indexed by attack code, so the order of the rows matters. Rows 9 and 11 are the same, matching
// the offset table those codes share.
constexpr AttackLook kAttackLooks[13] = {
    {39462, 0, 0, false, false}, {39346, 0, 0, false, true}, {39358, 4, -4, false, true}, {39354, 4, 0, false, true},
    {39366, 0, 0, false, true},  {39382, 0, 0, false, true}, {39398, 0, 0, false, true},  {39414, 0, 8, false, true},
    {39410, 4, 4, false, true},  {39422, 0, 0, true, true},  {39478, -4, 0, false, true}, {39422, 0, 0, true, true},
    {39438, 0, 0, true, true},
};
constexpr int32_t kCode9 = 9, kCode10 = 10, kCode11 = 11, kCode12 = 12;

// Code 10: the sprite twice, then a spinning cross of afterimages.
void DrawCode10(GuestContext& c, gp<PhaseUnitWork> w, uint32_t sprite, int32_t x, int32_t y, int32_t priority,
                uint32_t colour, uint32_t level) {
  const int32_t p2 = AddWrap(priority, 2);
  const int32_t fade = w->code10_fade;
  DrawSpriteTinted(c, sprite, x, y, p2, colour, level);
  FlagSprite(c, Draw(c, sprite, x, y, p2), Mode(kTintMode, fade));
  const uint32_t o = Word(c, sym::StageFrameCounter).get();
  // The angle goes up two steps for each count and the mask keeps it even and below 512. The
  // second arm runs 128 steps ahead of the first, and the same 128 added inside Sine gives the
  // matching cosine.
  const uint32_t a1 = (2 * o) & 510, a2 = (2 * o + 128) & 510;
  const int32_t s1 = Sine(c, a1), c1 = Sine(c, a1 + 128), s2 = Sine(c, a2), c2 = Sine(c, a2 + 128);
  for (uint32_t i = 0; i < 8; ++i) {
    // Places the eight images two steps apart on a 16-step path. With the counter at 0 they stand
    // at 0, 2, up to 14; each count moves them one step inwards, and the one at 0 goes back to 15.
    // The mask also makes the wrapped unsigned difference come out right.
    const int32_t n = static_cast<int32_t>((2 * i - o) & 15);
    const int32_t d1 = -48 * n;
    // The alpha falls with distance. At full fade 255, step 0 gives 111, step 5 gives 74 and step
    // 15 gives 0, so an image jumping from the centre to the far end appears there invisibly. The
    // second arm gets two thirds of this, 74 at step 0.
    const int32_t l1 = MulWrap(fade, (15 - n) * 111 / 15) / 255;
    const int32_t l2 = 2 * l1 / 3;
    FlagSprite(c, Draw(c, sprite, AddWrap(x, MulWrap(s1, d1)), AddWrap(y, MulWrap(c1, d1)), priority),
               Mode(kTintMode, l1));
    // The same distance on the opposite side, which turns each arm into a full line through the
    // centre.
    FlagSprite(c, Draw(c, sprite, SubWrap(x, MulWrap(s1, d1)), SubWrap(y, MulWrap(c1, d1)), priority),
               Mode(kTintMode, l1));
    // The second arm's length comes from the first arm's horizontal offset in whole pixels, so it
    // is not constant: it shrinks to nothing whenever that offset is under one pixel, and grows
    // again as the cross turns.
    const int32_t d2 = 16 * (MulWrap(s1, d1) / kPixel);
    FlagSprite(c, Draw(c, sprite, AddWrap(x, MulWrap(s2, d2)), AddWrap(y, MulWrap(c2, d2)), priority),
               Mode(kTintMode, l2));
    FlagSprite(c, Draw(c, sprite, SubWrap(x, MulWrap(s2, d2)), SubWrap(y, MulWrap(c2, d2)), priority),
               Mode(kTintMode, l2));
  }
}

// Chooses sprite, place and priority from the attack code. A code outside 0 to 12 draws nothing,
// which also keeps the table lookup in range.
void DrawAttackSprite(GuestContext& c, gp<PhaseUnitWork> w, int32_t priority, uint32_t colour, uint32_t level) {
  const int32_t code = w->attack.code;
  if (code < 0 || code > kCode12) return;
  const AttackLook& look = kAttackLooks[code];
  // The cycle step selects both the sprite and the offset pair. Code 2 at step 3 draws sprite
  // 39361, at pair 3 of its table moved by a further 4 and -4 pixels.
  const uint32_t step = static_cast<uint32_t>(w->attack.cycle.get());
  const uint32_t sprite = look.sprites + step;
  int32_t x = w->x, y = w->y;
  if (look.uses_table) {
    // Codes 9 and 11 share one table.
    const uint32_t table = static_cast<uint32_t>(code == kCode11 ? kCode9 : code);
    // The symbol holds one table address per code. If that address is 0 the pair counts as zero,
    // but the fixed pixels of the look are still added.
    const Offset d = OffsetAt(Word(c, sym::PhaseUnitAttackOffsetTables, table).get(), step);
    x = AddWrap(x, AddWrap(d.dx, look.dx * kPixel));
    y = AddWrap(y, AddWrap(d.dy, look.dy * kPixel));
  }
  if (code == kCode10) {
    DrawCode10(c, w, sprite, x, y, priority, colour, level);
    return;
  }
  // Attacks not marked low share the body's priority, the unit's plus 2.
  const int32_t at = look.low ? static_cast<int32_t>(kLowPriority) : AddWrap(priority, 2);
  // Code 12 is the one code drawn as a single sprite without a glow.
  if (code == kCode12) {
    DrawSpriteTinted(c, sprite, x, y, at, colour, level);
    return;
  }
  // The unit's facing word serves as the glow's alpha here, as it does for the burst rings.
  DrawSpriteWithGlow(c, sprite, x, y, at, colour, level, w->facing);
}

void DrawShadowAndJets(GuestContext& c, gp<PhaseUnitWork> w, int32_t priority) {
  const int32_t x = w->x, y = w->y;
  const int32_t b = GameBlock::Current(c).layer_x_offset(0).get();
  // Finds the shadow's column in whole layer pixels, drawing its distance from pixel 160 in to
  // three quarters. A unit at layer pixel 240 gives (240 * 120 - 19200) / 160 = 60, and the 160
  // added back below puts the shadow at 220. The layer offset goes in before the scaling and comes
  // out after it, so the sum is done in layer space.
  const int32_t column = SubWrap(MulWrap(AddWrap(AddWrap(x, w->drift_x.get()), b) / kPixel, 120), 19200) / 160;
  FlagSprite(c,
             Draw(c, kShadowSprite, SubWrap(MulWrap(AddWrap(column, 160), kPixel), b), AddWrap(y, w->drift_y.get()),
                  SubWrap(priority, 1)),
             kShadowMode);
  const uint32_t o = Word(c, sym::StageFrameCounter).get();
  const uint32_t a = o & kAngleMask;
  const int32_t s = Sine(c, a), co = Sine(c, a + 128);
  for (uint32_t i = 0; i < 4; ++i) {
    // The four pairs stand two steps apart and move one step outwards every four counts. With the
    // counter at 8 they are at steps 2, 4, 6 and 8.
    const int32_t n = static_cast<int32_t>(((o >> 2) + 2 * i) & 15);
    // One and a half units per step, rounded down before scaling: step 5 gives 7, hence -112.
    const int32_t d = 16 * -(3 * n / 2);
    // Strongest at the unit and gone at the end of the path: at fade 255, step 0 gives 63, step 5
    // gives 42 and step 15 gives 0. This hides the wrap from 15 back to 0.
    const int32_t alpha = MulWrap(w->fade.get(), (15 - n) * 63 / 15) / 255;
    // Both jets of a pair share this height and differ only in the sign of the horizontal offset,
    // so they mirror each other across the vertical line through the unit.
    const int32_t dy = AddWrap(y, MulWrap(co, d));
    FlagSprite(c, Draw(c, kJetSprite, AddWrap(x, MulWrap(s, d)), dy, AddWrap(priority, 2)), Mode(kTintMode, alpha));
    FlagSprite(c, Draw(c, kJetSprite, SubWrap(x, MulWrap(s, d)), dy, AddWrap(priority, 2)), Mode(kTintMode, alpha));
  }
}

// Body of both the body task and the overlay task. The level address in the block tells them
// apart: zero means the full drawing, anything else the tinted overlay. A null block counts as no
// colour and no level.
uint32_t DrawPhaseUnitBody(GuestContext& c, gp<ObjectRecord> object, uint32_t, uint32_t, gp<BodyTaskBlock> block) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  const int32_t priority = AddWrap(object->draw_order.get(), object->draw_order_offset.get());
  const uint32_t colour = block ? block->colour.get() : 0;
  const uint32_t level = block ? block->level.get() : 0;
  const int32_t x = w->x, y = w->y;
  const uint32_t frame = static_cast<uint32_t>(w->body_animation.frame.get());
  const Offset body = BodyOffset(c, frame);
  if (level == 0) {
    // Drawn only without a level address, so the overlay does not add a second shadow or second
    // jets.
    DrawShadowAndJets(c, w, priority);
    // The body's level word lives in this task's frame for the call.
    xrt::kit::StackFrame locals(c.ctx, c.base, 4);
    const gp<be<int32_t>> body_level = locals.Alloc<be<int32_t>>();
    *body_level = MulWrap(w->fade.get(), 240) / 255;
    // The word holds the unit's fade scaled to at most 240, so 255 gives 240 and 128 gives 120. It
    // is read inside this call, which must therefore stay within the life of the stack frame. The
    // level has an effect only if a colour address is present.
    DrawSpriteTinted(c, kBodySprites + frame, AddWrap(x, body.dx), AddWrap(y, body.dy), AddWrap(priority, 2), colour,
                     body_level.address());
  } else {
    DrawSpriteTinted(c, kBodySprites + frame, AddWrap(x, body.dx), AddWrap(y, body.dy), AddWrap(priority, 2), colour,
                     level);
  }
  // Drawing also refreshes the attack's position and the part's first anchor. Both get the unit's
  // own position, without the body frame's offset, and they are written whichever of the two tasks
  // is running.
  w->attack.x = x;
  w->attack.y = y;
  w->part.anchors[0][0] = x;
  w->part.anchors[0][1] = y;
  // The task's own level is passed, not the scaled body level. In the body task it is 0, which is
  // what lets the attack sprite have its glow.
  DrawAttackSprite(c, w, priority, colour, level);
  return 1;
}

// ---- starters ------------------------------------------------------------------

uint32_t CreateBodyTask(GuestContext& c, uint32_t manager, uint32_t colour, uint32_t level) {
  xrt::kit::StackFrame frame(c.ctx, c.base, kParameterBlockSize);
  const gp<BodyTaskBlock> block = frame.Alloc<BodyTaskBlock>();
  block->colour = colour;
  block->level = level;
  return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTaskPriority, c.Address(sym::DrawPhaseUnitBody),
                          block.address());
}

void StartPhaseUnitDrawing(GuestContext& c, uint32_t manager, gp<PhaseUnitWork> work) {
  // The address of the colour word inside the unit's work, built from offsets because the block
  // holds guest addresses. Later changes to that word show up in the next drawing.
  const uint32_t colour = work.address() + static_cast<uint32_t>(offsetof(PhaseUnitWork, part)) +
                          static_cast<uint32_t>(offsetof(Type1a3Part, colour));
  Word(c, sym::PhaseUnitDrawingTasks, kBodyTask) = CreateBodyTask(c, manager, colour, 0);
  Word(c, sym::PhaseUnitDrawingTasks, kExtrasTask) =
      c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTaskPriority, c.Address(sym::DrawPhaseUnitExtras), 0u);
}

// Sets the colour to white before the task exists, but leaves the level word as it is. The
// overlay's strength is whatever overlay_level holds at each drawing, so other code sets and fades
// it there.
void StartPhaseUnitOverlay(GuestContext& c, uint32_t manager, gp<PhaseUnitWork> work) {
  work->overlay_colour = kWhite;
  const uint32_t base = work.address();
  Word(c, sym::PhaseUnitDrawingTasks, kOverlayTask) =
      CreateBodyTask(c, manager, base + static_cast<uint32_t>(offsetof(PhaseUnitWork, overlay_colour)),
                     base + static_cast<uint32_t>(offsetof(PhaseUnitWork, overlay_level)));
}

// ---- items and rings ------------------------------------------------------------

void DrawPhaseUnitItems(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  if (w->active_items.get() == 0) return;
  for (const PhaseUnitItem& item : w->items) {
    // As an unsigned number a negative kind becomes very large, so the single test against 3 turns
    // it away too.
    const uint32_t kind = static_cast<uint32_t>(item.kind.get());
    if (item.state.get() != 1 || kind > 3) continue;
    // A frame step whose meaning depends on the kind: a ring sprite for kind 3, a body frame with
    // its offset for the others.
    const uint32_t v = static_cast<uint32_t>(item.extra.get());
    // The remaining life doubles as the alpha, so an item fades as it runs out without a separate
    // level.
    const int32_t life = item.life;
    const int32_t priority = item.priority;
    if (kind == 3) {
      FlagSprite(c, Draw(c, kRingSprites + v, item.a, item.b, priority), Mode(kTintMode, life));
      continue;
    }
    const Offset d = BodyOffset(c, v);
    const gp<SpriteCommand> e = Draw(c, kBodySprites + v, AddWrap(item.a, d.dx), AddWrap(item.b, d.dy), priority);
    // Kind 1 is a white additive copy of the body; kinds 0 and 2 use the fade mode with the
    // sprite's own colours.
    if (kind == 1) {
      FlagSprite(c, e, Mode(kTintMode, life), kWhite);
    } else {
      FlagSprite(c, e, Mode(kFadeMode, life));
    }
  }
}

void DrawBurstRings(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  if (w->burst_flag.get() == 0) return;
  for (PhaseUnitRing& ring : w->rings) {
    // A number of 0 marks a free record, and only rings in state 0 are drawn.
    if (ring.number.get() <= 0 || ring.state.get() != 0) continue;
    const uint32_t s = kRingSprites + static_cast<uint32_t>(ring.sprite_step.get());
    const int32_t level = ring.level;
    const gp<SpriteCommand> e = Draw(c, s, ring.x, ring.y, ring.priority);
    // At the full level of 255 the sprite keeps its plain drawing; the fade mode is set only below
    // that.
    if (level < 255) FlagSprite(c, e, Mode(kFadeMode, level));
    const gp<SpriteCommand> glow = Draw(c, s, ring.x, ring.y, kGlowPriority);
    // Scales the glow by both the ring's level and the unit's facing word: 128 and 100 give 50.
    if (level < 255) FlagSprite(c, glow, Mode(kFadeMode, MulWrap(level, w->facing.get()) / 255));
    const int32_t flash = ring.flash;
    if (flash != 0) {
      FlagSprite(c, Draw(c, s, ring.x, ring.y, kGlowPriority), Mode(kTintMode, flash), kWhite);
      // The flash is counted down here, by the drawing itself, so it lasts a number of drawings
      // and not of game steps. From 255 it is shown 32 times, the last time at 7, and the clamp
      // then ends it at exactly 0.
      ring.flash = flash - 8 <= 0 ? 0 : flash - 8;
    }
  }
}

// Items go before rings, which fixes the order in which their sprites are submitted.
uint32_t DrawPhaseUnitExtras(GuestContext& c, gp<ObjectRecord> object, uint32_t, uint32_t) {
  DrawPhaseUnitItems(c, object);
  DrawBurstRings(c, object);
  return 1;
}

}  // namespace phase_unit_drawing
}  // namespace

#define PHASE_UNIT_DRAWING_ROUTINE(symbol, body) \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::phase_unit_routines, kNotBuilt, body)

PHASE_UNIT_DRAWING_ROUTINE(sym::StartPhaseUnitDrawing, &phase_unit_drawing::StartPhaseUnitDrawing);
PHASE_UNIT_DRAWING_ROUTINE(sym::StartPhaseUnitOverlay, &phase_unit_drawing::StartPhaseUnitOverlay);
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawPhaseUnitBody, &phase_unit_drawing::DrawPhaseUnitBody);
// The two sprite helpers have symbols of their own as well, so their parameters cannot be changed
// to suit the callers in this file alone.
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawSpriteWithGlow, &phase_unit_drawing::DrawSpriteWithGlow);
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawSpriteTinted, &phase_unit_drawing::DrawSpriteTinted);
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawPhaseUnitExtras, &phase_unit_drawing::DrawPhaseUnitExtras);
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawPhaseUnitItems, &phase_unit_drawing::DrawPhaseUnitItems);
PHASE_UNIT_DRAWING_ROUTINE(sym::DrawBurstRings, &phase_unit_drawing::DrawBurstRings);

#undef PHASE_UNIT_DRAWING_ROUTINE

}  // namespace orvane::module
