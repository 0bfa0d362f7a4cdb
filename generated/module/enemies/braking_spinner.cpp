// The braking spinner: a spinning object a parent launches with a speed, a
// heading and a turn rate. While it brakes it loses 4 units of speed a
// frame and turns by four times its turn rate, its heading held to the band
// 248..264 around straight up, until its speed is 26; its spin follows the
// turn rate's sign. It flashes and throws sparks when hit (it loses
// nothing), fires while braking in mode 2, leaves once it has been inside
// the field and goes out again, and breaks into two pieces when the game or
// its parent ends it.
//
// Index:
//   [records]  the work area and the parent's words
//   [set-up]   init, hit and release
//   [drawing]  the spinning body and its two glows
//   [break-up] the two pieces
//   [update]   flash, end requests, flight, braking, spin

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct SpinnerWork {
  be<uint32_t> parent_work;
  be<uint32_t> owner;
  be<int32_t> x, y;
  be<int32_t> spawn_x, spawn_y;
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t unused_32[4];
  be<uint32_t> spawn_heading;
  uint8_t unused_40[4];
  be<int32_t> init_random_word;
  uint8_t unused_48[4];
  be<int32_t> preset_a;
  be<int32_t> frame_timer;
  be<int32_t> frame_period;
  be<int32_t> frame;  // 0..15
  uint8_t unused_68[4];
  be<int32_t> preset_b;
  be<int32_t> preset_c;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<uint32_t> was_in_field;
  be<int32_t> layer;
  be<int32_t> preset_d;
  be<uint32_t> hit_entry;  // 0 when the list had none
  be<int32_t> fire_delay;
  uint8_t unused_108[12];
  be<int32_t> turn_rate;
  uint8_t unused_124[8];
  be<int32_t> turn_delay;
  be<int32_t> turn_delay_copy;
  be<int32_t> preset_e;
  be<uint32_t> braking;
  uint8_t unused_148[24];
  be<uint32_t> last_hit_word;
  be<uint32_t> mode;
};
XRT_CHECK_OFFSET(SpinnerWork, x, 8);
XRT_CHECK_OFFSET(SpinnerWork, speed, 24);
XRT_CHECK_OFFSET(SpinnerWork, spawn_heading, 36);
XRT_CHECK_OFFSET(SpinnerWork, init_random_word, 44);
XRT_CHECK_OFFSET(SpinnerWork, preset_a, 52);
XRT_CHECK_OFFSET(SpinnerWork, frame, 64);
XRT_CHECK_OFFSET(SpinnerWork, preset_b, 72);
XRT_CHECK_OFFSET(SpinnerWork, tint, 80);
XRT_CHECK_OFFSET(SpinnerWork, layer, 92);
XRT_CHECK_OFFSET(SpinnerWork, hit_entry, 100);
XRT_CHECK_OFFSET(SpinnerWork, fire_delay, 104);
XRT_CHECK_OFFSET(SpinnerWork, turn_rate, 120);
XRT_CHECK_OFFSET(SpinnerWork, turn_delay, 132);
XRT_CHECK_OFFSET(SpinnerWork, braking, 144);
XRT_CHECK_OFFSET(SpinnerWork, last_hit_word, 172);
XRT_CHECK_OFFSET(SpinnerWork, mode, 176);
XRT_CHECK_SIZE(SpinnerWork, 180);

// The parent's words that end its spinners: the end request (1 also links
// the second piece to the four target words and, without a first target
// word, throws a last effect).
struct SpinnerParentWork {
  uint8_t parent_owned_0[4360];
  be<uint32_t> end_request;
  uint8_t parent_owned_4364[4];
  be<uint32_t> targets[4];
};
XRT_CHECK_OFFSET(SpinnerParentWork, end_request, 4360);
XRT_CHECK_OFFSET(SpinnerParentWork, targets, 4368);
inline constexpr uint32_t kSpinnerEndLinked = 1;

// The end request of a parent that has gone: a plain end.
inline constexpr uint32_t kSpinnerEndPlain = 2;

// The spawn parameter words the parent fills: the launch speed (4), the
// launch heading (5) and the turn rate (6).
constexpr uint32_t kSpinnerSpeedWord = 4;
constexpr uint32_t kSpinnerHeadingWord = 5;
constexpr uint32_t kSpinnerTurnRateWord = 6;

gp<SpinnerWork> SpinnerOf(gp<ObjectRecord> object) { return gp<SpinnerWork>(object->work_address); }

// The parent's words while the parent record is still the live object that
// holds them; a parent that has gone is not read.
gp<SpinnerParentWork> SpinnerParent(gp<SpinnerWork> w) {
  return gp<SpinnerParentWork>(LiveParentWork(gp<ObjectRecord>(w->owner), w->parent_work));
}

gp<HitEntry> SpinnerEntry(gp<SpinnerWork> w) { return gp<HitEntry>(w->hit_entry); }

// ---- [set-up] --------------------------------------------------------------

constexpr uint32_t kSpinnerHitGroup = 21;
constexpr HitBox kSpinnerBox{61, 3, 0};
constexpr int32_t kSpinnerDrawOrder = 130;
constexpr int32_t kSpinnerPresetA = 2;
constexpr int32_t kSpinnerPresetB = 1024;
constexpr uint32_t kSpinnerFiringMode = 2;
constexpr uint32_t kSpinnerRandomWordMask = 7;

}  // namespace

// The libraries differ in how long the spinner waits before its mode-2 shots.
template <int32_t kFireDelay>
void Unit29_122Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the spinner leaves before it writes anything.
  const gp<SpinnerWork> w(
      TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(SpinnerWork)), kUntaggedWorkBlocks));
  if (!w) return;
  w->owner = object.address();
  object->class_word = 0;

  // A full list gives no entry: the spinner flies on without being hit.
  const gp<HitEntry> entry =
      TakeHittableEntry(c, w.address(), 1, kSpinnerHitGroup, sym::Unit29_122_OnHit);
  w->hit_entry = entry.address();
  SetUpHitCell(LayoutCell(entry, 0), kSpinnerBox, w.address() + static_cast<uint32_t>(offsetof(SpinnerWork, x)));
  object->draw_order = kSpinnerDrawOrder;

  // Two draws; only the second is kept.
  AdvanceRandomSeed(c);
  w->init_random_word = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & kSpinnerRandomWordMask);

  w->x = object->x.get();
  w->spawn_x = object->x.get();
  w->y = object->y.get();
  w->spawn_y = object->y.get();
  w->layer = LayerIndex(object);
  w->parent_work = ParentWorkAtSetUp(object);
  w->speed = static_cast<int32_t>(SpawnParameter(object, kSpinnerSpeedWord).get());
  w->heading = SpawnParameter(object, kSpinnerHeadingWord).get();
  w->spawn_heading = w->heading.get();
  w->turn_rate = static_cast<int32_t>(SpawnParameter(object, kSpinnerTurnRateWord).get());
  w->preset_a = kSpinnerPresetA;
  w->frame_period = 0;
  w->frame = 0;
  w->braking = 1;
  w->preset_b = kSpinnerPresetB;
  w->preset_c = kSpinnerPresetB;
  w->turn_delay = 0;
  w->turn_delay_copy = 0;
  w->preset_e = 0;
  w->preset_d = 0;

  w->mode = GameBlock::Current(c)->mode.get();
  if (w->mode == kSpinnerFiringMode) w->fire_delay = kFireDelay;
  SetClassRoutines(c, object, sym::Unit29_122_Update, sym::Unit29_122_Draw, sym::Unit29_122_Release);
}

// A hit takes nothing: it only picks the kind of spark the update throws.
uint32_t Unit29_122OnHit(GuestContext&, gp<HitRecord> hit, uint32_t, gp<SpinnerWork> w) {
  w->last_hit_word = hit->last_word.get();
  return 1;
}

void Unit29_122Release(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, SpinnerEntry(SpinnerOf(object)));
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr uint32_t kSpinnerSprite = 13301;  // the first of 16 spin frames
constexpr uint32_t kSpinnerHalo = 13317;
constexpr uint32_t kSpinnerBodyLayer = 130;
constexpr uint32_t kSpinnerGlowLayer = 210;
constexpr uint32_t kSpinnerGlowPattern = 0x0223C000;
constexpr uint32_t kSpinnerHaloPattern = 0x02618000;

}  // namespace

void Unit29_122Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SpinnerWork> w = SpinnerOf(object);
  const uint32_t frame_sprite = BuildSpriteId(kSpinnerSprite) + static_cast<uint32_t>(w->frame.get());
  if (const gp<SpriteCommand> body = DrawSprite(c, frame_sprite, w->x, w->y, kSpinnerBodyLayer)) {
    body->colour = w->tint.get();
  }
  FlagSprite(c, DrawSprite(c, frame_sprite, w->x, w->y, kSpinnerGlowLayer), kSpinnerGlowPattern, w->tint);
  FlagSprite(c, DrawSprite(c, BuildSpriteId(kSpinnerHalo), w->x, w->y, kSpinnerGlowLayer), kSpinnerHaloPattern,
             w->tint);
}

// ---- [break-up] ------------------------------------------------------------

namespace {

constexpr uint32_t kSpinnerFirstPiece = 5;
constexpr uint32_t kSpinnerSecondPiece = 0;
constexpr int32_t kSpinnerFirstPieceAlpha = 128;
constexpr int32_t kSpinnerSecondPieceAlpha = 80;
constexpr uint32_t kSpinnerCruisingPieceFlags = 10;
constexpr uint32_t kSpinnerPieceFlags = 2;
constexpr int32_t kSpinnerSecondPieceBoost = 8;
constexpr uint32_t kSpinnerPieceSpreadSteps = 17;  // the second piece turns by 2 × (-8..8)

}  // namespace

void Unit29_122BreakUp(GuestContext& c, gp<SpinnerWork> w) {
  const gp<ObjectRecord> object(w->owner);
  const int32_t priority = AddWrap(DrawOrderOverride(object, 0), 2);
  const bool braking = w->braking.get() != 0;

  CreationWords& spawn = Creation(c);
  spawn.x = w->x.get();
  spawn.y = w->y.get();
  const gp<DelayedEffectRecord> first(c.Call<uint32_t>(sym::SpawnListObject, kSpinnerFirstPiece, priority));
  if (first) first->alpha = kSpinnerFirstPieceAlpha;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, braking ? w->speed / 2 : w->speed.get(), w->heading.get());
  if (first) first->flags = braking ? kSpinnerPieceFlags : kSpinnerCruisingPieceFlags;

  spawn.x = w->x.get();
  spawn.y = w->y.get();
  spawn.kind = kSpinnerSecondPiece;
  spawn.number = static_cast<uint32_t>(priority);
  const gp<DelayedEffectRecord> second(c.Call<uint32_t>(sym::SpawnListObject, kSpinnerSecondPiece, priority));
  // The spread is drawn whether or not the pool had a piece.
  const uint32_t h = AdvanceRandomSeed(c) >> 16;
  const int32_t spread = 2 * (static_cast<int32_t>(h % kSpinnerPieceSpreadSteps) - 8);
  const int32_t speed = braking ? MulWrap(3, w->speed) / 4 : AddWrap(w->speed, kSpinnerSecondPieceBoost);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, second, speed, w->heading.get() + static_cast<uint32_t>(spread));
  if (second) {
    second->flags = kSpinnerPieceFlags;
    second->alpha = kSpinnerSecondPieceAlpha;
  }

  // Only a linked end by a parent that is still there names a target.
  const gp<SpinnerParentWork> parent = SpinnerParent(w);
  if (parent && parent->end_request.get() == kSpinnerEndLinked) {
    LinkKill(c, second, object->class_word.get(), parent->targets[0].get(),
           parent->targets[1].get(), parent->targets[2].get(), parent->targets[3].get());
  }
  SetEntryActive(SpinnerEntry(w), 0);
}

// ---- [update] --------------------------------------------------------------

namespace {

constexpr uint32_t kSpinnerBlinkBit = 2;  // hit frames 2, 3, 6, 7, ... show red with a spark
constexpr uint32_t kSpinnerEffect = 140;
constexpr uint32_t kSpinnerEndEffectKind = 0;
// What modes 1 and 2 add to the frame's load.
constexpr uint32_t kSpinnerLoadMode1 = 100;
constexpr uint32_t kSpinnerLoadMode2 = 7000;

// The field, with the layer's x offset added: strictly inside
// -64 < y < 384 and -104 < x < 344 pixels.
constexpr int32_t kSpinnerFieldTop = -64 * kUnit;
constexpr int32_t kSpinnerFieldBottom = 384 * kUnit;
constexpr int32_t kSpinnerFieldLeft = -104 * kUnit;
constexpr int32_t kSpinnerFieldRight = 344 * kUnit;

constexpr int32_t kSpinnerBrake = 4;
constexpr int32_t kSpinnerTurnScale = 4;
constexpr int32_t kSpinnerHeadingLow = 248;
constexpr int32_t kSpinnerHeadingHigh = 264;
constexpr int32_t kSpinnerCruiseFrom = 27;  // braking ends below this speed
constexpr int32_t kSpinnerCruiseSpeed = 26;
constexpr int32_t kSpinnerSpinFrames = 16;

// The mode-2 shot: its bullet kind and its words while the player-state
// byte is 0 and while it is not (the libraries that fire it fixed take the
// second row always).
constexpr uint32_t kSpinnerShotKind = 45;
struct SpinnerShot {
  int32_t speed;
  bool against_heading;  // the angle is the negated heading
  uint32_t words[4];
};
constexpr SpinnerShot kSpinnerCalmShot{-45, false, {30, 64, 2, 1}};
constexpr SpinnerShot kSpinnerEngagedShot{-50, true, {60, 64, 1, 1}};

void ThrowSpinnerSpark(GuestContext& c, gp<SpinnerWork> w, uint32_t kind) {
  CreationWords& spawn = Creation(c);
  spawn.number = kSpinnerEffect;
  spawn.x = w->x.get();
  spawn.y = w->y.get();
  spawn.kind = kind;
  c.Call(sym::SpawnEffect, kind, kSpinnerEffect, 0u);
}

bool InsideSpinnerField(int32_t x, int32_t y) {
  return kSpinnerFieldTop < y && y < kSpinnerFieldBottom && kSpinnerFieldLeft < x && x < kSpinnerFieldRight;
}

template <bool kStateRules>
void BrakeSpinner(GuestContext& c, gp<ObjectRecord> object, gp<SpinnerWork> w, const GameBlock& game) {
  w->turn_delay = SubWrap(w->turn_delay, 1);
  if (w->turn_delay < 0) {
    w->turn_delay_copy = w->turn_delay.get();
    w->speed = SubWrap(w->speed, kSpinnerBrake);
    int32_t heading = SubWrap(static_cast<int32_t>(w->heading.get()), MulWrap(kSpinnerTurnScale, w->turn_rate));
    if (w->turn_rate <= 0 && heading > kSpinnerHeadingHigh - 1) heading = kSpinnerHeadingHigh;
    if (w->turn_rate > 0 && heading < kSpinnerHeadingLow + 1) heading = kSpinnerHeadingLow;
    w->heading = static_cast<uint32_t>(heading);
    if (w->speed < kSpinnerCruiseFrom) {
      w->speed = kSpinnerCruiseSpeed;
      w->braking = 0;
    }
  }

  if (w->mode != kSpinnerFiringMode) return;
  w->fire_delay = SubWrap(w->fire_delay, 1);
  if (w->fire_delay >= 0) return;
  w->fire_delay = 0;
  const SpinnerShot& shot = kStateRules && game->fire_anywhere == 0 ? kSpinnerCalmShot : kSpinnerEngagedShot;
  const uint32_t angle = shot.against_heading ? 0u - w->heading.get() : w->heading.get();
  c.Call(sym::FireEnemyBulletVariant4, object, kSpinnerShotKind, w->x.get(), w->y.get(), shot.speed, angle,
         shot.words[0], shot.words[1], shot.words[2], shot.words[3]);
}

}  // namespace

template <bool kStateRules>
void Unit29_122Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SpinnerWork> w = SpinnerOf(object);
  const GameBlock game = GameBlock::Current(c);

  be<uint32_t>& load = Word(c, sym::FrameTallies, kObjectLoadTally);
  if (w->mode == 1) load = load.get() + kSpinnerLoadMode1;
  if (w->mode == 2) load = load.get() + kSpinnerLoadMode2;

  const uint32_t hits = TakeHitContactFlags(SpinnerEntry(w));
  w->tint = kPartColour;
  if ((hits & kCellHitFlags) != 0) {
    w->hit_frames = AddWrap(w->hit_frames, 1);
    w->tint = kHitFlashColour;
    if ((static_cast<uint32_t>(w->hit_frames.get()) & kSpinnerBlinkBit) != 0) {
      w->tint = kLowHealthColour;
      ThrowSpinnerSpark(c, w, w->last_hit_word.get() != 0 ? 1 : 0);
    }
  }

  if (game.player(0)->end_signal.get() != 0 || game.player(1)->end_signal.get() != 0) {
    Unit29_122BreakUp(c, w);
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<SpinnerParentWork> parent = SpinnerParent(w);
  const uint32_t request = parent ? parent->end_request.get() : kSpinnerEndPlain;
  if (request != 0) {
    Unit29_122BreakUp(c, w);
    if (request == kSpinnerEndLinked && parent->targets[0].get() == 0) {
      ThrowSpinnerSpark(c, w, kSpinnerEndEffectKind);
    }
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t a = w->heading.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed));
  if (!ModulePaused(c)) w->x = AddWrap(w->x, game.layer_step(static_cast<uint32_t>(w->layer.get())));

  // Outside the field before it was ever inside, the spinner flies on.
  if (InsideSpinnerField(AddWrap(w->x, game.layer_x_offset(static_cast<uint32_t>(w->layer.get()))), w->y)) {
    w->was_in_field = 1;
  } else if (w->was_in_field != 0) {
    SetEntryActive(SpinnerEntry(w), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w->braking != 0) BrakeSpinner<kStateRules>(c, object, w, game);

  w->frame_timer = SubWrap(w->frame_timer, 1);
  if (w->frame_timer < 0) {
    w->frame_timer = w->frame_period.get();
    if (w->turn_rate > 0) {
      w->frame = w->frame + 1 >= kSpinnerSpinFrames ? 0 : w->frame + 1;
    } else {
      w->frame = w->frame - 1 < 0 ? kSpinnerSpinFrames - 1 : w->frame - 1;
    }
  }
  w->last_hit_word = 0;
}

ORVANE_ROUTINE_VERSIONS(sym::Unit29_122_Init, &BuildDescriptor::spinner_set_up, &Unit29_122Init<14>,
                        &Unit29_122Init<8>, kNotBuilt);
XRT_GUEST_ROUTINE(sym::Unit29_122_OnHit, Unit29_122OnHit);
XRT_GUEST_ROUTINE(sym::Unit29_122_Release, Unit29_122Release);
// Another subsystem's type installs the same release routine at its own address.
XRT_GUEST_ROUTINE(sym::Unit29_122_ReleaseTwin, Unit29_122Release);
XRT_GUEST_ROUTINE(sym::Unit29_122_Draw, Unit29_122Draw);
XRT_GUEST_ROUTINE(sym::Unit29_122_BreakUp, Unit29_122BreakUp);
// The base build softens the mode-2 shot by the player-state byte, the
// second and fourth characters' libraries fire it fixed, and the others
// have updates of their own.
ORVANE_ROUTINE_VERSIONS(sym::Unit29_122_Update, &BuildDescriptor::spinner_update, &Unit29_122Update<true>,
                        &Unit29_122Update<false>, kNotBuilt);

}  // namespace orvane::module
