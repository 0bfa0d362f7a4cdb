// The heavy scripted attacker's set-up, animation event, hit, release and
// drawing (its frame routine is heavy_attacker_update.cpp).
//
// Index:
//   [set-up]   the init in its three versions, the animation event
//   [hits]     the hit routine and the release of the hit entry
//   [drawing]  shadow, bobbing pattern and the glows that follow it
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/heavy_attacker.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [set-up] --------------------------------------------------------------

constexpr int32_t kHeavyDrawOrder = 129;
constexpr uint32_t kHeavyBoxes = 2;
constexpr uint32_t kHeavyHitGroup = 0;

// The two hit boxes: box number, extents and offset word.
struct HeavyBox {
  uint32_t number;
  int32_t high_x, low_x, high_y, low_y;
  uint32_t offset_word_x;
};
constexpr HeavyBox kHeavyBoxLayout[kHeavyBoxes] = {
    {0, 48, 48, 22, 10, 80 * kUnit},
    {1, 56, 64, 80, -22, 80 * kUnit},
};

constexpr int32_t kHeavyRaise = 8 * kUnit;  // the origin lies above the spawn point
constexpr int32_t kHeavyBreakOffsetX = 64 * kUnit;
constexpr int32_t kHeavyBreakOffsetY = 32 * kUnit;
constexpr int32_t kHeavyGlowAlpha = 128;

// Hit points and rise by the sequence clock: sturdier from 352 on, a little
// less so past 496; between 352 and 424 the wreck doesn't rise.
constexpr int32_t kHeavyHitPoints = 1024;
constexpr int32_t kHeavyLateHitPoints = 2048;
constexpr int32_t kHeavyLastHitPoints = 1792;
constexpr int32_t kHeavySturdyFrom = 352;
constexpr uint32_t kHeavySturdyUntil = 496;
constexpr int32_t kHeavyStillUntil = 424;
constexpr uint16_t kHeavyRiseStep = 0x71C7;
constexpr int32_t kHeavyMode2HitPoints = 1280;

constexpr int32_t kHeavyFieldMiddle = 120 * kUnit;

int32_t HeavyRandom(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

// The rings' set-up in mode 2, by version.
void SetUpRingsRandomSpin(GuestContext& c, HeavyAttackerWork& w) {
  w.ring_angle = HeavyRandom(c, 511);
  w.ring_spin = HeavyRandom(c, 1) != 0 ? -5 : 5;
  w.volley_reload = 10;
  w.volley_timer = HeavyRandom(c, 15) + 8;
}

void SetUpRingsByPlayerState(GuestContext& c, HeavyAttackerWork& w) {
  if (GameBlock::Current(c)->fire_anywhere != 0) {
    SetUpRingsRandomSpin(c, w);
    return;
  }
  w.ring_angle = HeavyRandom(c, 511);
  w.ring_spin = w.pos_x.get() >= kHeavyFieldMiddle ? -5 : 5;
  w.volley_reload = 18;
  w.volley_timer = HeavyRandom(c, 15) + 16;
}

void SetUpRingsFastSpin(GuestContext& c, HeavyAttackerWork& w) {
  w.ring_angle = HeavyRandom(c, 511);
  w.ring_spin = w.pos_x.get() >= kHeavyFieldMiddle ? -8 : 8;
  w.volley_reload = 12;
  w.volley_timer = HeavyRandom(c, 15) + 8;
}

void LayOutHeavyBoxes(GuestContext& c, gp<HitEntry> entry, uint32_t work) {
  entry->handler = c.Address(sym::Unit29_104_OnHit);
  entry->context = work;
  entry->enabled = 1;
  for (uint32_t k = 0; k < kHeavyBoxes; ++k) {
    // A chain shorter than the list promised leaves the missing box unset.
    const gp<HitShape> box = LayoutCell(entry, k);
    if (!box) break;
    const HeavyBox& layout = kHeavyBoxLayout[k];
    box->params.flags = layout.number;
    box->params.extent_right = layout.high_x;
    box->params.extent_left = layout.low_x;
    box->params.extent_down = layout.high_y;
    box->params.extent_up = layout.low_y;
    box->params.offset_word_x = layout.offset_word_x;
    box->params.position = work + static_cast<uint32_t>(offsetof(HeavyAttackerWork, pos_x));
  }
}

void InitHeavyAttacker(GuestContext& c, gp<ObjectRecord> object,
                       void (*set_up_rings)(GuestContext&, HeavyAttackerWork&)) {
  // While spawns are vetoed the object leaves at once, with nothing set up.
  if (Word(c, sym::SpawnVetoWord) != 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // Without room in the heap it leaves the same way, before it writes a work
  // area (its release slot stays empty: there is nothing to give back).
  const uint32_t work = TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(HeavyAttackerWork)), kLayerWorkTag);
  if (!work) return;
  HeavyAttackerWork& w = *gp<HeavyAttackerWork>(work);
  w.owner = object.address();

  // Without a free list entry the attacker flies on and can't be shot.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, kHeavyBoxes, kHeavyHitGroup));
  w.hit_entry = entry.address();
  if (entry) LayOutHeavyBoxes(c, entry, work);

  object->draw_order = kHeavyDrawOrder;
  w.pos_x = object->x.get();
  w.pos_y = object->y.get();

  // One script step now, so that its register words choose the pattern.
  object->script_step = c.Address(sym::Unit29_104_AnimEvent);
  object->script_running = 1;
  object->script_word = 0;
  c.Call<uint32_t>(sym::AnimScriptInterpreter, object);

  w.pattern_index = static_cast<uint16_t>(object->script_register(0).get());
  w.mirrored = static_cast<uint16_t>(object->script_register(1).get());
  w.pos_y = SubWrap(w.pos_y, kHeavyRaise);
  w.break_offset_x = kHeavyBreakOffsetX;
  w.break_offset_y = kHeavyBreakOffsetY;
  w.hit_points = kHeavyHitPoints;
  w.layer = static_cast<uint32_t>(LayerIndex(object));

  const GameBlock block = GameBlock::Current(c);
  const int32_t clock = block.sequence_clock();
  if (clock >= kHeavySturdyFrom) {
    w.hit_points = static_cast<uint32_t>(clock) <= kHeavySturdyUntil ? kHeavyLateHitPoints : kHeavyLastHitPoints;
  }
  w.rise_step = clock >= kHeavySturdyFrom && clock <= kHeavyStillUntil ? 0 : kHeavyRiseStep;
  w.destroyed = 0;
  w.glow_alpha = kHeavyGlowAlpha;

  w.mode = static_cast<int32_t>(block->mode.get());
  if (w.mode.get() == 2) {
    w.hit_points = AddWrap(w.hit_points, kHeavyMode2HitPoints);
    set_up_rings(c, w);
  }
  SetClassRoutines(c, object, sym::Unit29_104_Update, sym::Unit29_104_Draw, sym::Unit29_104_Release);
}

void Unit29_104Init(GuestContext& c, gp<ObjectRecord> object) {
  InitHeavyAttacker(c, object, &SetUpRingsByPlayerState);
}
void Unit29_104InitRandomSpin(GuestContext& c, gp<ObjectRecord> object) {
  InitHeavyAttacker(c, object, &SetUpRingsRandomSpin);
}
void Unit29_104InitFastSpin(GuestContext& c, gp<ObjectRecord> object) {
  InitHeavyAttacker(c, object, &SetUpRingsFastSpin);
}

// A frame flags word of 512 or more (signed) stops the attacker.
constexpr int32_t kHeavyStopFlags = 512;

uint32_t Unit29_104AnimEvent(GuestContext&, uint32_t, int32_t value, int32_t flags, uint32_t,
                             gp<ObjectRecord> object) {
  HeavyAttackerWork& w = *gp<HeavyAttackerWork>(object->work_address);
  w.heading = flags;
  w.speed = flags < kHeavyStopFlags ? value : 0;
  return 1;
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kHeavyKillScore = 1120;
constexpr uint32_t kHeavyRiseFrames = 32;
constexpr uint32_t kHeavyBlastPattern = 5;

// The effect pattern request's words.
constexpr uint32_t kPatternKindWord = 0, kPatternStepWord = 1, kPatternTableWord = 4;

// The debris of a kill in mode 1: kind 51 objects around the origin.
constexpr uint32_t kHeavyDebrisPieces = 5;
constexpr uint32_t kHeavyDebrisKind = 51;
struct HeavyDebrisBlock {
  uint8_t unused_0[12];
  be<int32_t> speed;
  be<uint32_t> heading;
  be<uint32_t> priority;
  uint8_t unused_24[20];
};
XRT_CHECK_OFFSET(HeavyDebrisBlock, speed, 12);
XRT_CHECK_SIZE(HeavyDebrisBlock, 44);

// The generator stepped inline: a value 0..n.
uint32_t HeavyInlineDraw(GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % (n + 1); }

void ThrowHeavyDebris(GuestContext& c, const HeavyAttackerWork& w) {
  for (uint32_t i = 0; i < kHeavyDebrisPieces; ++i) {
    const uint32_t a = HeavyInlineDraw(c, 96);
    const uint32_t b = HeavyInlineDraw(c, 48);
    const uint32_t d_speed = HeavyInlineDraw(c, 8);
    const uint32_t d_heading = HeavyInlineDraw(c, 16);
    // The block is zeroed first: only three of its words are the attacker's.
    StackFrame frame(c.ctx, c.base, sizeof(HeavyDebrisBlock));
    const gp<HeavyDebrisBlock> block = frame.Alloc<HeavyDebrisBlock>();
    block->speed = static_cast<int32_t>(d_speed + 20);
    block->heading = 224 + 4 * d_heading;
    block->priority = 128;
    c.Call<uint32_t>(sym::StartListedObject, kHeavyDebrisKind,
                     AddWrap(w.pos_x, static_cast<int32_t>((a + 40) << 16)),
                     AddWrap(w.pos_y, static_cast<int32_t>((b + 32) << 16)), block.address());
  }
}

uint32_t Unit29_104OnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<HeavyAttackerWork> work) {
  HeavyAttackerWork& w = *work;
  if (w.hit_points.get() <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points.get() >= 1) return 1;

  // The killer's chain word and its two words for the pieces' credit, read
  // on each library's own player record: +164 and +176 in the base layout,
  // the lifetime pick-up total +168 and the word +184 in the first
  // character's normal module, +184 and +196 in the third character's.
  const gp<ObjectRecord> object(w.owner);
  const uint32_t killer = hit->source;
  const HitSource from = HitSourceOf(killer);
  w.killer_word = from.value;
  w.killer = killer;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;

  AwardKill(c, object, hit, kHeavyKillScore);
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);

  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  w.break_step = 0;
  w.destroyed = 1;
  w.step_delay = 0;
  w.rise_frames = kHeavyRiseFrames;
  w.tint = kPartColour;
  w.speed = w.speed.get() / 2;

  Word(c, sym::EffectPatternRequest, kPatternStepWord) = 0;
  Word(c, sym::EffectPatternRequest, kPatternKindWord) = kHeavyBlastPattern;
  Word(c, sym::EffectPatternRequest, kPatternTableWord) = Word(c, sym::EffectPatternAddresses, kHeavyBlastPattern).get();

  // The fourth character's attacker leaves no debris in any mode. The other
  // libraries keep this routine's own steps: the effect request in every
  // mode and the debris in mode 1 only (the common build changes only its
  // award's form and, as the third character's does, where it reads the
  // killer's words). An account, given beside the fourth character's
  // version, of a common build that always scatters debris and raises no
  // effect request is not this routine's, and its own steps hold.
  if (Build().heavy_attacker_hit == HeavyAttackerHitVersion::kModeOneDebris && w.mode.get() == 1) {
    ThrowHeavyDebris(c, w);
  }
  return 1;
}

void Unit29_104Release(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HeavyAttackerWork> work(object->work_address);
  if (!work || work->hit_entry.get() == 0) return;
  RetireHitEntry(c, gp<HitEntry>(work->hit_entry));
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kHeavyShadowSprite = 15803;
constexpr int32_t kHeavyShadowX = 64 * kUnit, kHeavyShadowY = -64 * kUnit;
constexpr int32_t kHeavyMirrorWidth = 152;  // pixels: a mirrored offset is taken from it
constexpr uint32_t kHeavyBobShift = 7;

constexpr uint32_t kHeavyGlowSprite = 419;
constexpr uint32_t kHeavyGlowColour = 0x308070;
struct HeavyGlowPoint {
  int32_t dx, dy;
};
constexpr HeavyGlowPoint kHeavyGlows[] = {{0, 20}, {36, 35}, {-36, 48}};

// A row of the sprite pattern table: n sprites from the first id, placed by
// n pairs of signed byte offsets in pixels.
struct SpritePatternRow {
  be<uint32_t> offsets;
  be<int32_t> count;
  be<uint32_t> first_sprite;
};
XRT_CHECK_SIZE(SpritePatternRow, 12);

void Unit29_104Draw(GuestContext& c, gp<ObjectRecord> object) {
  const HeavyAttackerWork& w = *gp<HeavyAttackerWork>(object->work_address);
  const int32_t priority = BaseDrawOrder(object);
  const ScreenPoint screen = ToScreen(object, w.pos_x, w.pos_y);
  const int32_t sx = screen.x, sy = screen.y;
  const bool mirrored = w.mirrored.get() != 0;

  const gp<SpriteCommand> shadow =
      DrawSprite(c, kHeavyShadowSprite, AddWrap(sx, kHeavyShadowX), AddWrap(sy, kHeavyShadowY), priority - 1);
  if (shadow) {
    FlagSprite(c, shadow, kShadowPattern);
    if (mirrored) MirrorSprite(shadow, 1);
  }

  // The pattern bobs with the swing; the glows follow its last sprite.
  const SpritePatternRow& row =
      *gp<SpritePatternRow>(c.Address(sym::SpritePatternTable) + sizeof(SpritePatternRow) * w.pattern_index.get());
  const int32_t bob = static_cast<int32_t>(static_cast<uint32_t>(Sine(c, w.swing.get() + 128)) << kHeavyBobShift);
  int32_t lx = sx, ly = sy;
  for (int32_t i = 0; i < row.count.get(); ++i) {
    const uint32_t pair = row.offsets.get() + 2 * static_cast<uint32_t>(i);
    const int32_t dx = *gp<int8_t>(pair);
    const int32_t dy = *gp<int8_t>(pair + 1);
    const int32_t y = AddWrap(AddWrap(sy, dy * kUnit), bob);
    const int32_t x = AddWrap(sx, (mirrored ? kHeavyMirrorWidth - dx : dx) * kUnit);
    const gp<SpriteCommand> sprite = DrawSprite(c, row.first_sprite.get() + static_cast<uint32_t>(i), x, y, priority);
    if (sprite) {
      if (mirrored) {
        MirrorSprite(sprite, 1);
        PlaceByBottomCorner(sprite);
      } else {
        PlaceByCorner(sprite);
      }
      sprite->colour = w.tint.get();
    }
    lx = x;
    ly = y;
  }

  const uint32_t glow = kAdditivePattern | (static_cast<uint32_t>(w.glow_alpha.get()) & 255) << kFadeShift;
  for (const HeavyGlowPoint& p : kHeavyGlows) {
    FlagSprite(c, DrawSprite(c, kHeavyGlowSprite, AddWrap(lx, p.dx * kUnit), AddWrap(ly, p.dy * kUnit), priority - 1),
               glow, kHeavyGlowColour);
  }
}

}  // namespace

// The first character's modules set up their rings as the player-state byte
// says; the second's and fourth's draw the spin's sign; the third's spin
// faster.
ORVANE_ROUTINE_VERSIONS(sym::Unit29_104_Init, &BuildDescriptor::heavy_attacker_init, &Unit29_104Init,
                        &Unit29_104InitRandomSpin, &Unit29_104InitFastSpin);
XRT_GUEST_ROUTINE(sym::Unit29_104_AnimEvent, Unit29_104AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit29_104_OnHit, Unit29_104OnHit);
XRT_GUEST_ROUTINE(sym::Unit29_104_Release, Unit29_104Release);
XRT_GUEST_ROUTINE(sym::Unit29_104_Draw, Unit29_104Draw);

}  // namespace orvane::module
