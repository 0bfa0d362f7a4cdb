// The bouncing escort: a small craft of an owner unit that flies straight
// at the speed and heading its spawn parameters give, drifting with its
// scroll layer and rebounding from one side wall and the top edge. In game
// modes 1 and 2 it fires aimed shots at fixed frame intervals. Hits do it no
// harm: it bursts when its owner's death word is set (handing on the owner's
// kill attribution when the word is 1), or leaves once it has passed out of
// sight after having been seen. It has no script and no alternate motion.
//
// Every library sets the escort up and steps it with these routines: the
// other libraries' set-up and frame take the base library's values, make
// the escort's bullets straight from the pool, held back by the no-fire word
// alone (FireUnitShot), and link the owner's kill in the library's form of
// the link.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct BouncingEscortWork {
  be<uint32_t> owner_work;  // the owner unit's work area, as at the set-up
  UnitHead head;            // this escort's record and position
  be<int32_t> speed;
  be<int32_t> direction;                            // low 9 bits used
  be<int32_t> anim_delay, anim_period, anim_frame;  // the frame counts up without wrapping
  be<uint32_t> seen;
  be<int32_t> layer;
  be<uint32_t> hit_target;
  be<uint32_t> fire_mode;   // the game mode at the set-up
  be<int32_t> bounce_base;  // the rebounds' base angle
  be<uint32_t> bounce_off;  // rebounds only while 0
  be<int32_t> bounce_side;  // 0 or more: the right wall; negative: the left one
};
XRT_CHECK_OFFSET(BouncingEscortWork, head, 4);
XRT_CHECK_OFFSET(BouncingEscortWork, seen, 36);
XRT_CHECK_OFFSET(BouncingEscortWork, hit_target, 44);
XRT_CHECK_OFFSET(BouncingEscortWork, bounce_side, 60);
XRT_CHECK_SIZE(BouncingEscortWork, 64);

constexpr uint32_t kEscortWorkSize = 200;
static_assert(sizeof(BouncingEscortWork) <= kEscortWorkSize);

// What the escort reads of its owner's work area: the death word (0 while
// the owner lives; 1 also hands on its kill attribution) and the four words
// of that attribution.
struct EscortOwnerWords {
  uint8_t owner_owned_0[308];
  be<uint32_t> death_word;
  uint8_t owner_owned_312[4];
  be<uint32_t> killer_words[4];
};
XRT_CHECK_OFFSET(EscortOwnerWords, death_word, 308);
XRT_CHECK_OFFSET(EscortOwnerWords, killer_words, 316);

// The spawn parameter words: speed, heading, the rebounds' base angle and
// wall side, and the owner's record.
enum EscortParameter : uint32_t {
  kEscortSpeed = 3,
  kEscortDirection = 4,
  kEscortBounceBase = 6,
  kEscortBounceSide = 7,
  kEscortOwner = 8,
};

constexpr uint32_t kEscortBoxes = 1, kEscortHitLayer = 21;
constexpr UnitBox kEscortReach{8, 8, 8, 8};
constexpr uint32_t kEscortBoxFlags = 31;
constexpr uint32_t kEscortFrames = 24;
constexpr uint32_t kEscortTint = 0x00FF40FF;

gp<BouncingEscortWork> EscortWorkOf(gp<ObjectRecord> object) { return gp<BouncingEscortWork>(object->work_address); }
gp<UnitHead> EscortHead(gp<BouncingEscortWork> work) {
  return gp<UnitHead>(work.address() + offsetof(BouncingEscortWork, head));
}

int32_t EscortPx(int32_t pixels) { return pixels * kUnit; }

// ---- set-up ----------------------------------------------------------------

void BouncingEscortInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BouncingEscortWork> work(TakeWorkOrLeave(c, object, kEscortWorkSize, kUnitWorkTag));
  if (!work) return;
  BouncingEscortWork& w = *work;
  w.head.owner = object.address();

  // Without a hit target the escort flies on unhittable: every use of the
  // target is skipped.
  const gp<HitEntry> target(c.Call<uint32_t>(sym::RegisterHitEntry, kEscortBoxes, kEscortHitLayer));
  w.hit_target = target.address();
  if (target) {
    target->handler = c.Address(sym::BouncingEscort_OnHit);
    target->context = work.address();
    target->enabled = 1;
  }

  object->draw_order = 130;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = LayerIndex(object);

  w.speed = static_cast<int32_t>(SpawnParameter(object, kEscortSpeed).get());
  w.direction = static_cast<int32_t>(SpawnParameter(object, kEscortDirection).get());
  w.bounce_base = static_cast<int32_t>(SpawnParameter(object, kEscortBounceBase).get());
  w.bounce_side = static_cast<int32_t>(SpawnParameter(object, kEscortBounceSide).get());
  // An escort started without an owner has none to watch.
  const gp<ObjectRecord> owner(SpawnParameter(object, kEscortOwner));
  w.owner_work = owner ? owner->work_address.get() : 0;

  SetUpUnitBox(target, 0, EscortHead(work), kEscortReach, 0);
  if (const gp<HitShape> box = FindCell(target, 0)) box->params.flags = kEscortBoxFlags;

  w.anim_frame = 0;
  w.anim_period = 0;
  AdvanceRandomSeed(c);
  w.fire_mode = GameBlock::Current(c)->mode.get();
  SetClassRoutines(c, object, sym::BouncingEscort_Update, sym::BouncingEscort_Draw, sym::BouncingEscort_OnRelease);
}

void BouncingEscortOnRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the release queue full the target is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(EscortWorkOf(object)->hit_target));
}

// ---- frame -----------------------------------------------------------------

// What the owner says this frame: 0 while it lives; 1 when it died and
// hands on its kill attribution; other values when it died without one.
// An owner that has gone (its record freed or reused) counts as the latter.
constexpr uint32_t kEscortOwnerGone = 2;

struct EscortOwnerState {
  uint32_t death;
  gp<EscortOwnerWords> words;  // none when the owner has gone
};

EscortOwnerState ReadEscortOwner(gp<ObjectRecord> object, const BouncingEscortWork& w) {
  const uint32_t owner_work = LiveParentWork(SpawnParameter(object, kEscortOwner).get(), w.owner_work);
  if (owner_work == 0) return {kEscortOwnerGone, gp<EscortOwnerWords>()};
  const gp<EscortOwnerWords> words(owner_work);
  return {words->death_word.get(), words};
}

void SetEscortSpawn(const GuestContext& c, int32_t x, int32_t y, uint32_t number, uint32_t kind) {
  SetSpawnPosition(c, x, y);
  Creation(c).number = number;
  Creation(c).kind = kind;
}

// The burst as the owner dies: particles and debris, the kill attribution
// on the first piece when the owner hands it on, and the escort's removal.
void BurstEscort(GuestContext& c, gp<ObjectRecord> object, const BouncingEscortWork& w, const EscortOwnerState& owner) {
  const int32_t x = w.head.x, y = w.head.y;
  const int32_t particle_depth = AddWrap(DrawOrderOverride(object, 0), 1);
  const int32_t debris_depth = AddWrap(DrawOrderOverride(object, 0), 2);
  const bool attributed = owner.death == 1;

  for (int i = 0; i < 4; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, particle_depth);
  }

  SetSpawnPosition(c, x, y);
  const uint32_t first = c.Call<uint32_t>(sym::SpawnDelayedEffect, 5u, debris_depth);
  if (attributed) {
    // In the library's form of the link: the first character's normal
    // module's link routine takes the killer's word and the killer alone, so
    // the six-word form would hand it the score link as the killer's word
    // and the killer's word as the player record.
    const auto& k = owner.words->killer_words;
    LinkEffectToKillWords(c, gp<DelayedEffectRecord>(first), object, k[0].get(), k[1].get(), k[2].get(), k[3].get());
  }

  SetEscortSpawn(c, x, y, static_cast<uint32_t>(debris_depth), 5);
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 5u, debris_depth));
  // The draw is taken whether or not the pool had a record.
  const uint32_t angle = (StepUnitSeed(c) & 63) * 8;
  if (piece) {
    const CourseStep v = StepAlong(c, static_cast<int32_t>(angle), 12);
    piece->speed1 = 12;
    piece->angle1 = angle;
    piece->vy1 = v.y;
    piece->vx1 = v.x;
    piece->alpha = 96;
    piece->start_delay = 2;
  }

  if (attributed && owner.words->killer_words[0] == 0) {
    SetEscortSpawn(c, x, y, 140, 0);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, 140u, 0u);
  }
  c.Call(sym::EnlistObject, object);
}

// In sight: -64 < y < 384 and -104 < x < 344 pixels, x moved by the layer's
// horizontal offset; the sums are the game's own.
bool EscortInSight(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  const int32_t shifted = AddWrap(
      AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get()), EscortPx(64));
  const int32_t lifted = AddWrap(y, EscortPx(64));
  return lifted > 0 && SubWrap(lifted, EscortPx(128)) < EscortPx(320) && shifted > EscortPx(-40) &&
         SubWrap(shifted, EscortPx(128)) < EscortPx(280);
}

// The rebounds from the chosen side wall and the top edge: the new heading
// comes from the base angle, never from the current one.
void EscortRebound(BouncingEscortWork& w) {
  const int32_t base = w.bounce_base;
  if (w.bounce_side >= 0) {
    if (w.head.x >= EscortPx(248)) {
      w.head.x = EscortPx(248);
      w.direction = AddWrap(base, 256);
    }
    if (w.head.y <= EscortPx(-20)) {
      w.head.y = EscortPx(-20);
      w.direction = AddWrap(base, 384);
    }
  } else {
    if (w.head.x <= EscortPx(-8)) {
      w.head.x = EscortPx(-8);
      w.direction = SubWrap(256, base);
    }
    if (w.head.y <= EscortPx(-20)) {
      w.head.y = EscortPx(-20);
      w.direction = SubWrap(128, base);
    }
  }
}

// The escort's bullets go out one layer up.
constexpr uint32_t kEscortShotLayer = 1;

void EscortShot(GuestContext& c, gp<ObjectRecord> object, UnitShot shot) {
  shot.extra = kEscortShotLayer;
  FireUnitShot(c, object, shot);
}

void EscortFire(GuestContext& c, gp<ObjectRecord> object, const BouncingEscortWork& w) {
  const uint32_t frame = Word(c, sym::StageFrameCounter).get();
  const auto aim = [&] { return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get()); };
  if (w.fire_mode == 1) {
    if ((frame & 15) != 0) return;
    // The nearest of 32 directions.
    const uint32_t a = (aim() + 8) & 0x1F0;
    EscortShot(c, object, {17, w.head.x, w.head.y, a >= 416 || a <= 96 ? -39 : -38, a});
  } else if (w.fire_mode == 2) {
    if ((frame & 3) != 0) return;
    const uint32_t a = aim();
    if (static_cast<int32_t>(a) < 32) {
      EscortShot(c, object, {45, w.head.x, w.head.y, -35, a});
    } else if (c.Call<uint32_t>(sym::RandomInt, 3u) == 0) {
      // Three bullets 16 units apart.
      EscortShot(c, object, {45, w.head.x, w.head.y, -42, a, true, 3, 16});
    } else {
      EscortShot(c, object, {45, w.head.x, w.head.y, -42, a});
    }
  }
}

void BouncingEscortUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BouncingEscortWork> work = EscortWorkOf(object);
  BouncingEscortWork& w = *work;
  const EscortOwnerState owner = ReadEscortOwner(object, w);
  if (owner.death != 0) {
    BurstEscort(c, object, w, owner);
    return;
  }

  const gp<HitEntry> target(w.hit_target);
  TakeHitContactFlags(target);
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  if (!ModulePaused(c)) {
    w.head.x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get());
  }

  if (EscortInSight(c, object, w.head.x, w.head.y)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    SetEntryActive(target, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.bounce_off == 0) EscortRebound(w);
  w.anim_delay = SubWrap(w.anim_delay.get(), 1);
  if (w.anim_delay < 0) {
    w.anim_frame = AddWrap(w.anim_frame.get(), 1);
    w.anim_delay = w.anim_period.get();
  }
  EscortFire(c, object, w);
}

// ---- drawing ---------------------------------------------------------------

void BouncingEscortDraw(GuestContext& c, gp<ObjectRecord> object) {
  const BouncingEscortWork& w = *EscortWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const auto frame = static_cast<uint32_t>(w.anim_frame.get());
  const uint32_t k = frame % kEscortFrames;
  const BodyOffset offset = FrameOffset(c, sym::BouncingEscortOffsets, k);
  const int32_t x = AddWrap(w.head.x.get(), offset.dx), y = AddWrap(w.head.y.get(), offset.dy);

  const uint32_t glow = BuildSpriteId(11377) + k;
  FlagSprite(c, DrawSprite(c, glow, x, y, depth), 0x02238000, kEscortTint);
  FlagSprite(c, DrawSprite(c, glow, x, y, depth), 0x02137000, kEscortTint);
  DrawSprite(c, BuildSpriteId(11038) + (frame & 15), x, y, depth);
  FlagSprite(c, DrawSprite(c, BuildSpriteId(11401) + k, w.head.x, w.head.y, depth), 0x0221C000, kEscortTint);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BouncingEscort_OnRelease, BouncingEscortOnRelease);
XRT_GUEST_ROUTINE(sym::BouncingEscort_Draw, BouncingEscortDraw);
XRT_GUEST_ROUTINE(sym::BouncingEscort_Update, BouncingEscortUpdate);
XRT_GUEST_ROUTINE(sym::BouncingEscort_Init, BouncingEscortInit);

}  // namespace orvane::module
