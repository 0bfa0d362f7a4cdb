// Enemy41G: a spinner that a parent object sends out. It aims at the
// targeted player once, then flies straight on, speeding up to 52 and
// spinning with a fading trail. Shot down it bursts into two fragments and,
// in game modes 1 and 2, leaves rings of bullets around its wreck; when its
// parent's state word turns non-zero it bursts at once.
//
// Index:
//   [records]  the work area and the parent's words
//   [set-up]   the init
//   [update]   the parent watch, flash, flight, sight and spin
//   [drawing]  the trail and the spinner
//   [burst]    the two fragments
//   [hits]     the kill and the revenge rings, and the release

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [records] -------------------------------------------------------------

struct Enemy41GWork {
  be<uint32_t> parent_work;  // the parent object's work area at the set-up, or 0
  be<uint32_t> owner;
  be<int32_t> x, y;
  be<uint32_t> phase;  // 0 before the aim, 1 after it
  be<int32_t> speed;
  be<int32_t> heading;
  uint8_t unused_28[28];
  be<int32_t> anim_timer, anim_period;
  be<int32_t> anim_frame;  // 0 to 23
  be<int32_t> frame_step;  // the spin's step less one
  uint8_t unused_72[56];
  be<int32_t> strength;
  uint8_t unused_132[4];
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> entered;
  be<int32_t> layer;
  be<uint32_t> hit_target;
  uint8_t unused_156[68];
  be<uint32_t> killer_word;  // the scoring player's chain word, 0 without one
  be<uint32_t> killer;  // the attacker record, kept by the common build's kill
  be<int32_t> grace_timer;  // frames in which hits are ignored
  be<uint32_t> mode;
};
XRT_CHECK_OFFSET(Enemy41GWork, x, 8);
XRT_CHECK_OFFSET(Enemy41GWork, heading, 24);
XRT_CHECK_OFFSET(Enemy41GWork, anim_timer, 56);
XRT_CHECK_OFFSET(Enemy41GWork, frame_step, 68);
XRT_CHECK_OFFSET(Enemy41GWork, strength, 128);
XRT_CHECK_OFFSET(Enemy41GWork, tint, 136);
XRT_CHECK_OFFSET(Enemy41GWork, hit_target, 152);
XRT_CHECK_OFFSET(Enemy41GWork, killer_word, 224);
XRT_CHECK_OFFSET(Enemy41GWork, killer, 228);
XRT_CHECK_OFFSET(Enemy41GWork, grace_timer, 232);
XRT_CHECK_SIZE(Enemy41GWork, 240);

// The words of the parent's work area the spinner watches: the state word
// that ends it, and the kill words of the parent's own killer that its
// fragment is credited with.
struct Enemy41GParentWork {
  uint8_t parent_owned_0[84];
  be<uint32_t> state;  // 0 while the parent lives; 1 when it was destroyed
  uint8_t parent_owned_88[1936];
  be<uint32_t> kill_words[4];
};
XRT_CHECK_OFFSET(Enemy41GParentWork, state, 84);
XRT_CHECK_OFFSET(Enemy41GParentWork, kill_words, 2024);

namespace {

constexpr uint32_t kEnemy41GSpeedWord = 4, kEnemy41GHeadingWord = 5;  // spawn parameters +136, +140
constexpr uint32_t kEnemy41GParentDestroyed = 1;
constexpr int32_t kEnemy41GDepth = 217;
constexpr int32_t kEnemy41GStrength = 256;
constexpr int32_t kEnemy41GGrace = 32;
constexpr int32_t kEnemy41GTopSpeed = 52;
constexpr int32_t kEnemy41GFrames = 24;
constexpr int32_t kEnemy41GBoxReach = 12, kEnemy41GBoxDy = 4 * kUnit;
constexpr uint32_t kEnemy41GItemDepth = 140;

gp<Enemy41GWork> Enemy41GWorkOf(gp<ObjectRecord> object) { return gp<Enemy41GWork>(object->work_address); }

// The parent's work area while the parent record is still the object that
// owns it; none once it has gone.
gp<Enemy41GParentWork> Enemy41GParent(const Enemy41GWork& w) {
  return gp<Enemy41GParentWork>(LiveParentWork(gp<ObjectRecord>(w.owner), w.parent_work));
}

bool Enemy41GModeRings(uint32_t mode) { return mode == 1 || mode == 2; }

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void Enemy41GInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit entry the object is enlisted and the
  // init goes no further.
  const gp<Enemy41GWork> work(TakeWorkOrLeave(c, object, sizeof(Enemy41GWork), kUnitWorkTag));
  if (!work) return;
  Enemy41GWork& w = *work;
  w.owner = object.address();

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  w.hit_target = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  entry->context = work.address();
  entry->handler = c.Address(sym::Enemy41GHitRoutine);
  entry->enabled = 1;
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    HitShapeParams& p = box->params;
    p.flags = 1;
    p.extent_right = kEnemy41GBoxReach;
    p.extent_left = kEnemy41GBoxReach;
    p.extent_down = kEnemy41GBoxReach;
    p.extent_up = kEnemy41GBoxReach;
    p.offset_word_y = static_cast<uint32_t>(kEnemy41GBoxDy);
    p.position = work.address() + offsetof(Enemy41GWork, x);
  }

  object->draw_order = kEnemy41GDepth;
  // Two draws of the generator as RandomInt(7) makes them; the second is
  // the first spin frame.
  StepUnitSeed(c);
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % 8);

  w.x = object->x.get();
  w.y = object->y.get();
  w.layer = LayerIndex(object);
  // A spinner spawned without a parent has none to watch.
  w.parent_work = ParentWorkAtSetUp(object);
  w.speed = static_cast<int32_t>(SpawnParameter(object, kEnemy41GSpeedWord).get());
  w.heading = static_cast<int32_t>(SpawnParameter(object, kEnemy41GHeadingWord).get());
  w.strength = kEnemy41GStrength;
  w.anim_period = 0;
  w.frame_step = 1;

  w.mode = GameBlock::Current(c)->mode.get();
  if (Enemy41GModeRings(w.mode)) w.grace_timer = kEnemy41GGrace;

  SetClassRoutines(c, object, sym::Enemy41GUpdate, sym::Enemy41GDraw, sym::Enemy41GRelease);
}

// ---- [update] --------------------------------------------------------------

namespace {

constexpr int32_t kEnemy41GReach = 64 * kUnit;
constexpr int32_t kEnemy41GBottom = 320 * kUnit, kEnemy41GLeft = -40 * kUnit, kEnemy41GRight = 280 * kUnit;

// The wider area the spinner flies in: -64 < y < 384 and -104 < x < 344
// pixels, x moved by the layer's horizontal offset.
bool Enemy41GInArea(const GuestContext& c, gp<ObjectRecord> object, const Enemy41GWork& w) {
  const int32_t shift = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get();
  const int32_t x = AddWrap(AddWrap(shift, w.x.get()), kEnemy41GReach);
  return AddWrap(w.y, kEnemy41GReach) > 0 && SubWrap(w.y, kEnemy41GReach) < kEnemy41GBottom && x > kEnemy41GLeft &&
         SubWrap(x, 2 * kEnemy41GReach) < kEnemy41GRight;
}

}  // namespace

void Enemy41GUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41GWork> work = Enemy41GWorkOf(object);
  Enemy41GWork& w = *work;

  // A parent that has gone ends the spinner as a parent's end does, but
  // without its scoring.
  const gp<Enemy41GParentWork> parent = Enemy41GParent(w);
  if (!parent || parent->state != 0) {
    c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
    c.Call(sym::Enemy41GBurst, work);
    if (parent && parent->state == kEnemy41GParentDestroyed && parent->kill_words[0] == 0) {
      SpawnClosingEffect(c, w.x, w.y, kEnemy41GItemDepth);
    }
    c.Call(sym::EnlistObject, object);
    return;
  }

  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  UnitHitFlash(gp<HitEntry>(w.hit_target), w.tint, w.flash_count, kCellHitFlags, FlashCount::kAfter);
  if (w.grace_timer != 0) w.grace_timer = SubWrap(w.grace_timer, 1);

  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.x = AddWrap(w.x, step.x);
  w.y = AddWrap(w.y, step.y);
  if (!ModulePaused(c)) {
    w.x = AddWrap(w.x, GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get());
  }

  if (w.phase == 0) {
    // The one aim: the heading does not change again.
    w.heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), w.y.get()));
    w.phase = 1;
  } else if (w.phase == 1) {
    w.speed = std::min(AddWrap(w.speed, 1), kEnemy41GTopSpeed);
    if (Enemy41GInArea(c, object, w)) {
      w.entered = 1;
    } else if (w.entered == 1) {
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  // The spin restarts at frame 0 rather than wrapping.
  w.anim_timer = SubWrap(w.anim_timer, 1);
  if (w.anim_timer < 0) {
    w.anim_timer = w.anim_period.get();
    w.anim_frame = AddWrap(w.anim_frame, AddWrap(w.frame_step, 1));
    if (w.anim_frame >= kEnemy41GFrames) w.anim_frame = 0;
  }
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr uint32_t kEnemy41GBodySprite = 13379, kEnemy41GGlowSprite = 13403;
constexpr uint32_t kEnemy41GTrailBody = 0x02230000, kEnemy41GTrailGlow = 0x02210000, kEnemy41GGlow = 0x02616000;
constexpr uint32_t kEnemy41GTrailAlpha[3] = {0xFF, 0xDF, 0xBF};

gp<SpriteCommand> DrawEnemy41GPart(GuestContext& c, uint32_t sprite, DataSymbol offsets, uint32_t f, int32_t x,
                                   int32_t y, int32_t depth) {
  const BodyOffset at = FrameOffset(c, offsets, f);
  return gp<SpriteCommand>(
      c.Call<uint32_t>(sym::DrawSpriteById, sprite + f, AddWrap(x, at.dx), AddWrap(y, at.dy), depth));
}
gp<SpriteCommand> DrawEnemy41GBody(GuestContext& c, const Enemy41GWork& w, uint32_t f, int32_t depth) {
  return DrawEnemy41GPart(c, kEnemy41GBodySprite, sym::Enemy41GBodyOffsets, f, w.x, w.y, depth);
}
gp<SpriteCommand> DrawEnemy41GGlow(GuestContext& c, const Enemy41GWork& w, uint32_t f, int32_t depth) {
  return DrawEnemy41GPart(c, kEnemy41GGlowSprite, sym::Enemy41GGlowOffsets, f, SubWrap(w.x, 4 * kUnit),
                          AddWrap(w.y, 4 * kUnit), depth);
}

}  // namespace

void Enemy41GDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41GWork& w = *Enemy41GWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);

  // The trail: the frames 3, 6 and 9 steps back, fading; any frame before
  // 0 shows as 23.
  int32_t f = w.anim_frame;
  for (const uint32_t alpha : kEnemy41GTrailAlpha) {
    f = SubWrap(f, 3);
    if (f < 0) f = kEnemy41GFrames - 1;
    const auto frame = static_cast<uint32_t>(f);
    FlagSprite(c, DrawEnemy41GBody(c, w, frame, depth), kEnemy41GTrailBody | alpha << 8, w.tint);
    FlagSprite(c, DrawEnemy41GGlow(c, w, frame, depth), kEnemy41GTrailGlow | alpha << 8, w.tint);
  }

  const auto frame = static_cast<uint32_t>(w.anim_frame.get());
  if (const gp<SpriteCommand> body = DrawEnemy41GBody(c, w, frame, depth)) body->colour = w.tint.get();
  FlagSprite(c, DrawEnemy41GGlow(c, w, frame, depth), kEnemy41GGlow, w.tint);
}

// ---- [burst] ---------------------------------------------------------------

namespace {

constexpr uint32_t kEnemy41GFragment = 18, kEnemy41GShard = 21;
constexpr int32_t kEnemy41GFragmentDepth = 126;

}  // namespace

void Enemy41GBurst(GuestContext& c, gp<Enemy41GWork> work) {
  const Enemy41GWork& w = *work;
  const gp<ObjectRecord> object(w.owner);

  if (const gp<DelayedEffectRecord> fragment =
          SpawnUnitEffect(c, kEnemy41GFragment, kEnemy41GFragmentDepth, w.x, w.y)) {
    SetEffectCourse(c, fragment, w.speed / 3, w.heading);
    fragment->flags = 8;
  }

  CreationWords& spawn = Creation(c);
  spawn.kind = kEnemy41GShard;
  spawn.number = static_cast<uint32_t>(kEnemy41GFragmentDepth);
  const gp<DelayedEffectRecord> shard = SpawnUnitEffect(c, kEnemy41GShard, kEnemy41GFragmentDepth, w.x, w.y);
  // The draw as RandomInt(16) makes it, taken whether or not a shard came.
  const auto r = static_cast<int32_t>(StepUnitSeed(c) % 17);
  const int32_t h = AddWrap(w.heading, 2 * (r - 8));
  if (shard) SetEffectCourse(c, shard, w.speed / 2, h);

  // A destroyed parent passes its own killer's credit on to the shard; a
  // parent that has gone passes nothing.
  const gp<Enemy41GParentWork> parent = Enemy41GParent(w);
  if (parent && parent->state == kEnemy41GParentDestroyed) {
    LinkKill(c, shard, object->class_word.get(), parent->kill_words[0].get(),
                     parent->kill_words[1].get(), parent->kill_words[2].get(), parent->kill_words[3].get());
  }

  gp<HitEntry>(w.hit_target)->enabled = 0;
}

// ---- [hits] ----------------------------------------------------------------

namespace {

constexpr uint32_t kEnemy41GScore = 370;
constexpr int32_t kEnemy41GNear = 64 * kUnit, kEnemy41GNearHeld = 112 * kUnit;
constexpr int32_t kEnemy41GRingTop = 96 * kUnit;

// One bullet of a ring step: its kind, its distance from the wreck along the
// step's angle turned by `turn`, its speed, and either aimed from where it
// starts (with its extra word) or flying straight out.
struct Enemy41GRingShot {
  uint32_t kind;
  int32_t radius;
  int32_t turn;
  int32_t speed;
  bool aimed;
  int32_t extra;
};
struct Enemy41GRingForm {
  int32_t step;  // the ring's angles run 0, step, ... below 512
  uint32_t shots;
  Enemy41GRingShot shot[4];
};

constexpr Enemy41GRingForm kEnemy41GRingsMode1{32, 2, {{45, 192, 0, -16, true, -1}, {20, 384, 32, -10, true, -2}}};
constexpr Enemy41GRingForm kEnemy41GRingsMode1Held{64, 2, {{45, 192, 0, -16, true, -1}, {20, 384, 32, -10, true, -2}}};
constexpr Enemy41GRingForm kEnemy41GRingsMode2Held{32, 2, {{45, 192, 0, -16, true, -1}, {20, 384, 0, -27, true, -2}}};
constexpr Enemy41GRingForm kEnemy41GRingsMode2Four{16,
                                                   4,
                                                   {{45, 192, 0, -16, true, -1},
                                                    {45, 384, 0, -27, false, 0},
                                                    {20, 576, 16, -6, true, -2},
                                                    {21, 768, 16, -9, false, 0}}};
constexpr Enemy41GRingForm kEnemy41GRingsMode2Two{16, 2, {{45, 128, 0, -16, true, -1}, {20, 384, 16, -6, true, -2}}};

const Enemy41GRingForm& Enemy41GRings(uint32_t mode, bool held) {
  if (mode == 1) return held ? kEnemy41GRingsMode1Held : kEnemy41GRingsMode1;
  if (held) return kEnemy41GRingsMode2Held;
  return Build().enemy41g_mode2_rings == Enemy41GMode2Rings::kTwoRings ? kEnemy41GRingsMode2Two
                                                                       : kEnemy41GRingsMode2Four;
}

// A ring bullet made directly: none while the no-fire word is set; the
// extra word goes into the new bullet's layer word.
void Enemy41GDirectShot(GuestContext& c, gp<ObjectRecord> object, const Enemy41GRingShot& s, int32_t x, int32_t y,
                        uint32_t direction) {
  if (Word(c, sym::NoFireTimer) != 0) return;
  const gp<BulletRequest> bullet(TakeBullet(c, object, s.kind, x, y, static_cast<uint32_t>(s.speed), direction));
  if (bullet && s.extra != 0) bullet->layer_offset = static_cast<int16_t>(s.extra);
}

void Enemy41GFireRings(GuestContext& c, gp<ObjectRecord> object, const Enemy41GWork& w, const Enemy41GRingForm& form,
                       bool checked) {
  for (int32_t a = 0; a < 512; a += form.step) {
    for (uint32_t k = 0; k < form.shots; ++k) {
      const Enemy41GRingShot& s = form.shot[k];
      const auto angle = static_cast<uint32_t>(a + s.turn);
      const int32_t x = AddWrap(w.x, MulWrap(s.radius, Sine(c, angle)));
      const int32_t y = AddWrap(w.y, MulWrap(s.radius, Sine(c, angle + 128)));
      const uint32_t direction = s.aimed ? c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y) : angle + 256;
      if (checked) {
        c.Call(sym::FireEnemyBulletChecked, object, s.kind, x, y, s.speed, direction, s.extra);
      } else {
        Enemy41GDirectShot(c, object, s, x, y, direction);
      }
    }
  }
}

// The revenge rings: in modes 1 and 2, from a wreck clear of every player
// and not near the top of the screen. Under the player-state rules they are
// sparser or slower, reach further clear of the players and are made
// directly; otherwise they go through the checked firing routine, or, in
// the libraries without those rules, are all made directly.
void Enemy41GRevenge(GuestContext& c, gp<ObjectRecord> object, const Enemy41GWork& w) {
  if (!Enemy41GModeRings(w.mode)) return;
  const bool held = PlayerStateHoldsFire(c);
  const int32_t near = held ? kEnemy41GNearHeld : kEnemy41GNear;
  if (c.Call<uint32_t>(sym::IsAwayFromPlayersBy, w.x.get(), w.y.get(), near) == 0) return;
  if (w.y < kEnemy41GRingTop) return;
  Enemy41GFireRings(c, object, w, Enemy41GRings(w.mode, held), Build().player_state_fire_rules && !held);
}

}  // namespace

uint32_t Enemy41GHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<Enemy41GWork> work) {
  Enemy41GWork& w = *work;
  const gp<ObjectRecord> object(w.owner);
  if (w.strength <= 0 || w.grace_timer != 0) return 1;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength > 0) return 1;

  // The base build's kill does not keep the attacker itself.
  be<uint32_t> attacker;
  TakeKillAttribution(object, hit, w.killer_word, attacker);
  if (Build().enemy41g_kill.keeps_attacker) w.killer = attacker.get();

  c.Call(sym::Enemy41GBurst, work);
  AwardKill(c, object, hit, kEnemy41GScore);

  Enemy41GRevenge(c, object, w);

  if (w.killer_word == 0) SpawnClosingEffect(c, w.x, w.y, Build().end_effect_value);

  c.Call(sym::PushSoundCommandB, 5u, 90u, Build().enemy41g_kill.sound, 32u);
  c.Call(sym::EnlistObject, object);
  return 0;
}

void Enemy41GRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the release queue full the entry is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(Enemy41GWorkOf(object)->hit_target));
}

XRT_GUEST_ROUTINE(sym::Enemy41GInit, Enemy41GInit);
XRT_GUEST_ROUTINE(sym::Enemy41GUpdate, Enemy41GUpdate);
XRT_GUEST_ROUTINE(sym::Enemy41GDraw, Enemy41GDraw);
XRT_GUEST_ROUTINE(sym::Enemy41GBurst, Enemy41GBurst);
XRT_GUEST_ROUTINE(sym::Enemy41GHitRoutine, Enemy41GHitRoutine);
XRT_GUEST_ROUTINE(sym::Enemy41GRelease, Enemy41GRelease);

}  // namespace orvane::module
