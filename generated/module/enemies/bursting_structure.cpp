// The bursting structure I: a shootable ground structure that flashes while
// hit, blinks when low and rides its scroll layer; its killing hit leaves a
// wreck, which on the third course fires rings of bullets (and, with a
// player on it, asks the bullet manager to act), then smokes until it
// scrolls away.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/direct_shots.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace bursting_structure {

using Work = Unit29XIWork;

constexpr int32_t kHitPoints = 0x500;
constexpr uint32_t kHitFlags = 0x83F;
constexpr uint32_t kBlinkFrameBits = 0x0E;
constexpr uint32_t kRingCourse = 2;
constexpr int32_t kTallyStep = 10000;
constexpr int32_t kLastFrame = 25;
constexpr int32_t kSmokeFloor = 0x180000;
constexpr uint32_t kSmokeLayer = 140;
constexpr int32_t kPlayerReach = 0x100000;
constexpr uint32_t kBulletManagerRequest = 50;
constexpr uint32_t kFramesSprite = 372;

uint32_t PositionOf(gp<Work> w) { return w.address() + static_cast<uint32_t>(offsetof(Work, pos_x)); }

// One ring of bullets from 16 pixels out: 24 kind-31 bullets (kind 42 for
// the last ring), or 64 while the player-state byte is set.
void FireRing(GuestContext& c, gp<ObjectRecord> object, gp<Work> w, bool last, bool dense) {
  const uint32_t kind = last ? 42 : 31;
  const uint32_t step = dense ? 8 : 21, end = dense ? 512 : 504;
  const int32_t speed = AddWrap(w->bullet_speed.get(), last ? (dense ? 24 : 5) : 0);
  const uint32_t a0 = w->ring_angle;
  for (uint32_t i = 0; i < end; i += step) {
    const uint32_t a = a0 + i;
    const int32_t x = AddWrap(w->pos_x.get(), MulWrap(Sine(c, a), 256));
    const int32_t y = AddWrap(w->pos_y.get(), MulWrap(Sine(c, a + 128), 256));
    if (Build().unit_2b_ignore_player_byte) {
      // Straight from the pool: each bullet tests the no-fire word, and a
      // full pool leaves the rest of the ring unfired.
      FireDirectShot(c, object.address(), kind, x, y, speed, a);
    } else {
      c.Call(sym::FireEnemyBulletChecked, object, kind, x, y, speed, a, 0u);
    }
  }
}

void StepRings(GuestContext& c, gp<ObjectRecord> object, gp<Work> w) {
  w->ring_countdown = SubWrap(w->ring_countdown.get(), 1);
  if (w->ring_countdown.get() >= 0) return;
  w->ring_countdown = w->ring_reload;
  const int32_t n = w->rings_left;
  // The first character's normal module always fires the dense rings.
  const bool dense = Build().unit_2b_ignore_player_byte || GameBlock(object->game_block)->fire_anywhere != 0;
  FireRing(c, object, w, n == 1, dense);
  if (n == 1 && c.Call<uint32_t>(sym::IsAwayFromPlayersBy, w->pos_x.get(), w->pos_y.get(), kPlayerReach) == 0) {
    ApplyBulletRequest(c, kBulletManagerRequest, 0);
    w->state = kSmokingNearPlayer;
    return;
  }
  w->rings_left = n - 1;
  if (n - 1 < 1) w->state = kSmoking;
}

void Smoke(GuestContext& c, gp<Work> w) {
  if (w->pos_y.get() < kSmokeFloor) return;
  w->smoke_countdown = SubWrap(w->smoke_countdown.get(), 1);
  if (w->smoke_countdown.get() > 0) return;
  const bool near_player = w->state.get() == kSmokingNearPlayer;
  w->smoke_countdown = near_player ? 4 : 3;
  CreationWords& spawn = Creation(c);
  spawn.x = w->pos_x;
  spawn.y = SubWrap(w->pos_y.get(), 0x100000);
  spawn.number = kSmokeLayer;
  spawn.kind = near_player ? 1 : 0;
  c.Call<uint32_t>(sym::SpawnEffect, near_player ? 1u : 0u, kSmokeLayer, 0u);
}

// Inside the screen window, with the layer's share added to x.
bool OnScreen(gp<ObjectRecord> object, gp<Work> w) {
  const GameBlock block(object->game_block);
  const int32_t x = AddWrap(AddWrap(w->pos_x.get(), block.layer_x_offset(LayerIndex(object)).get()), 0x100000);
  const int32_t y = w->pos_y;
  return y > -0x200000 && y < 0x1600000 && x > -0x280000 && SubWrap(x, 0x200000) < 0x1180000;
}

// A structure on the first course counts into the two stage tallies each
// frame.
void CountCourseTallies(GuestContext& c, gp<Work> w) {
  if (w->course.get() == 0) {
    for (const DataSymbol tally : {sym::ChainModeCounter, sym::ArrivalMarkerCounter}) {
      be<uint32_t>& word = Word(c, tally);
      word = word.get() + kTallyStep;
    }
  }
}

// The tint: the hit flash on every second frame with a hit, else the low
// health blink below a quarter of the hit points.
void TintByHits(GuestContext& c, gp<Work> w) {
  const uint32_t flags = TakeHitContactFlags(gp<HitEntry>(w->hit_entry));
  w->tint = kPartColour;
  if ((flags & kHitFlags) != 0) {
    w->hit_frames = AddWrap(w->hit_frames.get(), 1);
    if ((w->hit_frames.get() & 1) != 0) w->tint = kHitFlashColour;
  } else if (w->hit_points.get() < w->max_hit_points.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0) {
    w->tint = kLowHealthColour;
  }
}

}  // namespace bursting_structure

using Work = Unit29XIWork;

void Unit29XIInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace bursting_structure;
  const gp<Work> w = TakeLayerWork<Work>(c, object, c.Address(sym::Unit29XI_Init));
  if (!w) return;
  w->owner = object.address();
  w->pos_x = object->x;
  w->pos_y = object->y;
  const int32_t variant = LayerIndex(object);
  w->layer = static_cast<uint32_t>(variant);
  object->draw_order = variant == 2 ? 80 : 50;
  w->hit_points = kHitPoints;
  w->max_hit_points = kHitPoints;
  object->class_word = 0;
  w->course = GameBlock(object->game_block)->mode;
  w->ring_countdown = 0;
  w->ring_reload = 4;
  w->rings_left = 2;
  w->bullet_speed = -32;
  w->frame_timer = 3;
  w->frame = 0;
  // Without a collision entry the structure stands on, but cannot be hit.
  w->hit_entry = TakeHitEntry(c, object, sym::Unit29XI_OnHit, PositionOf(w), {18, 18, 24, 20});
  if (const gp<HitEntry> entry{w->hit_entry}) {
    if (const gp<HitShape> box{entry->first_shape}) box->params.tag = 1;
  }
  SetClassRoutines(c, object, sym::Unit29XI_Update, sym::Unit29XI_Draw, sym::Unit29XI_Release);
}

void Unit29XIUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace bursting_structure;
  const gp<Work> w = LayerWork<Work>(object);
  CountCourseTallies(c, w);
  const uint32_t state = w->state;
  if (state == kFiringRings) {
    StepRings(c, object, w);
    return;
  }
  if (state == kSmoking || state == kSmokingNearPlayer) Smoke(c, w);

  TintByHits(c, w);
  RideLayer(c, w);
  if (OnScreen(object, w)) {
    w->seen = 1;
  } else if (w->seen.get() == 1) {
    if (const gp<HitEntry> entry{w->hit_entry}) entry->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }
  w->frame_timer = SubWrap(w->frame_timer.get(), 1);
  if (w->frame_timer.get() < 0) {
    w->frame_timer = 5;
    w->frame = AddWrap(w->frame.get(), 1);
    if (w->frame.get() > kLastFrame) w->frame = 0;
  }
}

void Unit29XIDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace bursting_structure;
  const gp<Work> w = LayerWork<Work>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const uint32_t layer = static_cast<uint32_t>(BaseDrawOrder(object));
  const uint32_t tint = w->tint;
  const gp<SpriteCommand> body = DrawSprite(c, 1519, at.x, at.y, layer);
  if (!body) return;
  body->colour = tint;
  const uint32_t frame = Word(c, sym::Unit29XIFrames, static_cast<uint32_t>(w->frame.get()));
  const gp<SpriteCommand> top = DrawSprite(c, frame + kFramesSprite, at.x, at.y, layer);
  if (top) top->colour = tint;
}

// ---- [the fourth character's structure] ------------------------------------
// Its wreck fires single shots instead of rings, and only from 96 pixels
// down; the standing structure does not animate, and the wreck is not drawn.
namespace bursting_structure {

constexpr int32_t kVolleyFloor = 96 * 0x10000;
constexpr int32_t kLastVolleyBoost = 24;

void FireVolley(GuestContext& c, gp<ObjectRecord> object, gp<Work> w) {
  w->ring_countdown = SubWrap(w->ring_countdown.get(), 1);
  if (w->ring_countdown.get() >= 0) return;
  w->ring_countdown = w->ring_reload;
  const int32_t left = w->rings_left;
  if (w->pos_y.get() >= kVolleyFloor && !PoolNoFire(c)) {
    const bool last = left == 1;
    const PoolShot shot{last ? 42 : 31, w->pos_x.get(), w->pos_y.get(),
                        AddWrap(w->bullet_speed.get(), last ? kLastVolleyBoost : 0),
                        static_cast<int32_t>(w->ring_angle.get())};
    TakeOwnedPoolShot(c, w->owner.get(), shot, CarryWords(64, 8));
  }
  // The volleys are used up whether or not they were fired.
  w->rings_left = SubWrap(left, 1);
  if (w->rings_left.get() <= 0) c.Call(sym::EnlistObject, object);
}

}  // namespace bursting_structure

void Unit29XIVolleyUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace bursting_structure;
  const gp<Work> w = LayerWork<Work>(object);
  CountCourseTallies(c, w);
  if (w->state.get() != kStanding) {
    FireVolley(c, object, w);
    return;
  }
  TintByHits(c, w);
  RideLayer(c, w);
  if (OnScreen(object, w)) {
    w->seen = 1;
  } else if (w->seen.get() != 0) {
    if (const gp<HitEntry> entry{w->hit_entry}) entry->enabled = 0;
    c.Call(sym::EnlistObject, object);
  }
}

void Unit29XIBodyDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Work> w = LayerWork<Work>(object);
  if (w->state.get() != kStanding) return;
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const gp<SpriteCommand> body = DrawSprite(c, 1519, at.x, at.y, static_cast<uint32_t>(BaseDrawOrder(object)));
  if (body) body->colour = w->tint.get();
}

XRT_GUEST_ROUTINE(sym::Unit29XI_Init, Unit29XIInit);
// The first and second characters run the rings (the first character's
// normal module its dense ones); the third character's structure is its
// ring unit.
ORVANE_ROUTINE_VERSIONS(sym::Unit29XI_Update, &BuildDescriptor::shooting_unit, &Unit29XIUpdate, &Unit29XIUpdate,
                        &Unit29XIVolleyUpdate, &AmbrelUpdateRingUnit);
ORVANE_ROUTINE_VERSIONS(sym::Unit29XI_Draw, &BuildDescriptor::shooting_unit, &Unit29XIDraw, &Unit29XIDraw,
                        &Unit29XIBodyDraw, &AmbrelDrawRingUnit);

}  // namespace orvane::module
