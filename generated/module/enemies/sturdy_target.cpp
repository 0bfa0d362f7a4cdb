// The sturdy target: a single sprite that rides one scroll layer and can be
// shot. It ignores damage for its first 64 frames in view, flashes when hit
// and blinks red when low; destroyed, it breaks up over 18 steps, each
// throwing a piece and five particles (and in mode 2 a bullet at a player),
// the last adding two effects before it removes itself.
//
// Index:
//   [records]   work area, break-up rows, the bullet pool entry's head
//   [break-up]  the steps and their versions
//   [routines]  init, update, hit, draw, release
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct SturdyTargetWork {
  be<uint32_t> owner;  // the object record
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;
  be<uint32_t> destroyed;  // 1 once a hit has brought the hit points to 0
  be<int32_t> step_timer;
  be<int32_t> step_reload;
  be<int32_t> break_step;  // break-up steps done, 0 to 18
  be<int32_t> pos_x;
  be<int32_t> pos_y;
  be<uint32_t> layer;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<int32_t> grace_timer;  // frames during which hits do no damage
  be<uint32_t> hit_entry;   // a HitEntry, 0 = none
  be<int32_t> mode;
  be<uint32_t> killer_word;  // the killing attacker's chain word
  be<uint32_t> killer;       // the killing attacker
};
XRT_CHECK_OFFSET(SturdyTargetWork, destroyed, 12);
XRT_CHECK_OFFSET(SturdyTargetWork, break_step, 24);
XRT_CHECK_OFFSET(SturdyTargetWork, pos_x, 28);
XRT_CHECK_OFFSET(SturdyTargetWork, tint, 40);
XRT_CHECK_OFFSET(SturdyTargetWork, grace_timer, 48);
XRT_CHECK_OFFSET(SturdyTargetWork, hit_entry, 52);
XRT_CHECK_OFFSET(SturdyTargetWork, killer, 64);
XRT_CHECK_SIZE(SturdyTargetWork, 68);

// A row of the break-up table (game data).
struct BreakUpRow {
  be<uint32_t> piece_kind;
  be<uint32_t> piece_value;  // its low half becomes the piece's value word
  be<int32_t> dx, dy;        // from the target, 16.16
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_24[12];
  be<uint32_t> piece_mark;
};
XRT_CHECK_OFFSET(BreakUpRow, speed, 16);
XRT_CHECK_OFFSET(BreakUpRow, piece_mark, 36);
XRT_CHECK_SIZE(BreakUpRow, 40);

// What a break-up step writes into an entry it takes from the bullet pool.
struct PoolBulletHead {
  uint8_t state;  // 2: moving
  uint8_t pool_owned_1[17];
  be<uint16_t> motion_a;
  be<uint16_t> motion_b;
};
XRT_CHECK_OFFSET(PoolBulletHead, motion_a, 18);
XRT_CHECK_OFFSET(PoolBulletHead, motion_b, 20);

// The word of a spawned effect that its caller sets to its layer.
struct SpawnedEffectHead {
  uint8_t ring_owned_0[16];
  be<uint32_t> layer;
};
XRT_CHECK_OFFSET(SpawnedEffectHead, layer, 16);

constexpr int32_t kSturdyHitPoints = 448;
constexpr int32_t kSturdyHitPointsMode2 = 512;
constexpr uint32_t kSturdyPriority = 112;
constexpr int32_t kGraceFrames = 64;
constexpr int32_t kGraceCountsFromY = 320 * kUnit;  // the grace runs out only once this high
constexpr int32_t kSturdyLeaveY = -64 * kUnit;
constexpr int32_t kSturdyKillScore = 680;
constexpr uint32_t kSturdySprite = 915;
constexpr uint32_t kSturdyHitMask = 0xC3F;
constexpr uint32_t kSturdyBlinkFrames = 0xE;
constexpr uint32_t kDirectGroup = 0;
// The hit box: its half sizes (x twice, y twice) in pixels.
constexpr int32_t kBoxHalfX = 34, kBoxHalfY = 56;
constexpr uint32_t kBoxValue = 32767;

constexpr int32_t kBreakUpSteps = 18;
constexpr uint32_t kPieceAlpha = 192;
constexpr uint32_t kParticles = 5;
constexpr uint32_t kParticleKind = 1;
constexpr uint32_t kParticleValue = 256, kParticleExtra = 64;
constexpr uint32_t kBulletKind = 45;
// The mode-2 bullets: aimed from afar, or, while the player-state byte is
// set, a turned one from closer by.
struct BreakUpShot {
  int32_t radius;  // fired only with no player this near
  int32_t word;
  int32_t turn;
  uint32_t motion_a, motion_b;
};
constexpr BreakUpShot kFarShot = {80 * kUnit, -40, 0, 2, 256};
constexpr BreakUpShot kNearShot = {32 * kUnit, -20, 32, 8, 64};
constexpr uint32_t kBulletTemplateSize = 72;
// The third character's five bullets: their speed words, and the spread of
// the turn each takes from the aim.
constexpr int32_t kFiveShotWords[] = {-20, -18, -16, -14, -12};
constexpr uint32_t kFiveShotSpread = 24;
// The two effects of the last step.
constexpr int32_t kEffectDx = -3 * kUnit;
constexpr int32_t kFirstEffectDy = 35 * kUnit, kSecondEffectDy = 43 * kUnit;
constexpr uint32_t kFirstEffect = 3, kSecondEffect = 2;

constexpr int32_t kModeChain = 1, kModeBullets = 2;

gp<SturdyTargetWork> SturdyWork(gp<ObjectRecord> object) { return gp<SturdyTargetWork>(object->work_address); }

// ---- [break-up] ------------------------------------------------------------

// Where a step throws its piece, and the priority it draws at.
struct BreakUpPoint {
  const BreakUpRow& row;
  int32_t x, y;
  int32_t priority;
};

// The piece of a step, moving off along its row's angle and credited to the
// target's killer.
void ThrowPiece(GuestContext& c, gp<ObjectRecord> object, SturdyTargetWork& w, const BreakUpPoint& p,
                CodeSymbol set_velocity) {
  CreationWords& spawn = Creation(c);
  spawn.x = p.x;
  spawn.y = p.y;
  const gp<DebrisRecord> piece(c.Call<uint32_t>(sym::SpawnListObject, p.row.piece_kind.get(),
                                                static_cast<uint32_t>(AddWrap(p.priority, 1))));
  if (piece) piece->alpha = static_cast<int32_t>(kPieceAlpha);
  // Both routines ignore a missing piece.
  c.Call<uint32_t>(set_velocity, piece, p.row.speed.get(), p.row.angle.get());
  if (piece) {
    piece->mark = p.row.piece_mark.get();
    piece->value = p.row.piece_value.get() & 0xFFFF;
    piece->link = w.layer.get();
  }
  LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(),
                   object->free_words[0].get(), object->free_words[1].get());
}

// Five particles around the step's point, each at two inline draws of 0 to 8
// pixels. Their y is taken from the target's y less the row's dy, not plus
// it, as the game has it.
void ThrowParticles(GuestContext& c, const SturdyTargetWork& w, const BreakUpPoint& p) {
  CreationWords& spawn = Creation(c);
  spawn.kind = kParticleKind;
  spawn.value = kParticleValue;
  spawn.extra = kParticleExtra;
  const auto priority = static_cast<uint32_t>(AddWrap(p.priority, 2));
  spawn.number = priority;
  for (uint32_t i = 0; i < kParticles; ++i) {
    const auto a = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
    const auto b = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
    spawn.x = AddWrap(p.x, (a - 4) * kUnit);
    spawn.y = AddWrap(SubWrap(w.pos_y, p.row.dy), (b + 6) * kUnit);
    c.Call<uint32_t>(sym::SpawnParticleB, kParticleKind, priority, kParticleValue, kParticleExtra);
  }
}

// The base build's mode-2 bullet, through the firing rules.
void FireBreakUpBullet(GuestContext& c, gp<ObjectRecord> object, const BreakUpPoint& p) {
  const bool state_set = GameBlock(object->game_block)->fire_anywhere != 0;
  const BreakUpShot& shot = state_set ? kNearShot : kFarShot;
  if (c.Call<uint32_t>(sym::PlayersOutsideRadius, p.x, p.y, shot.radius) != 1) return;
  const uint32_t angle = c.Call<uint32_t>(sym::AimAngleToPlayer, object, p.x, p.y);
  c.Call(sym::FireEnemyBullet, object, kBulletKind, p.x, p.y, shot.word, angle + static_cast<uint32_t>(shot.turn),
         shot.motion_a, shot.motion_b, 0u);
}

// Hands `bullet` (0 when the pool was full) its template, zeroed but for its
// owner word.
void CopyOwnerTemplate(GuestContext& c, gp<ObjectRecord> object, uint32_t bullet) {
  StackFrame frame(c.ctx, c.base, kBulletTemplateSize);
  const gp<be<uint32_t>> bullet_template = frame.Alloc<be<uint32_t>>(kBulletTemplateSize / 4);
  bullet_template[0] = object.address();
  c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, bullet_template.address());
}

// The second and fourth characters' mode-2 bullet: always the near one,
// whatever the player-state byte, taken straight from the bullet pool; only
// the no-fire word stops it.
void FirePoolBullet(GuestContext& c, gp<ObjectRecord> object, const BreakUpPoint& p) {
  const BreakUpShot& shot = kNearShot;
  if (c.Call<uint32_t>(sym::PlayersOutsideRadius, p.x, p.y, shot.radius) != 1) return;
  const uint32_t angle = c.Call<uint32_t>(sym::AimAngleToPlayer, object, p.x, p.y);
  if (Word(c, sym::NoFireTimer) != 0) return;
  const gp<PoolBulletHead> bullet(c.Call<uint32_t>(sym::AllocBullet, kBulletKind, p.x, p.y, shot.word,
                                                   (angle + static_cast<uint32_t>(shot.turn)) & 0xFFFF));
  if (bullet) {
    bullet->motion_a = static_cast<uint16_t>(shot.motion_a);
    bullet->motion_b = static_cast<uint16_t>(shot.motion_b);
    bullet->state = 2;
  }
  CopyOwnerTemplate(c, object, bullet.address());
}

// The third character's mode-2 step: with no player near, five bullets from
// the pool at the aim, each turned by up to 12 units either way and each
// slower than the one before, whatever the player-state byte; only the
// no-fire word stops a bullet.
void FireFivePoolBullets(GuestContext& c, gp<ObjectRecord> object, const BreakUpPoint& p) {
  if (c.Call<uint32_t>(sym::PlayersOutsideRadius, p.x, p.y, kNearShot.radius) != 1) return;
  const uint32_t aim = c.Call<uint32_t>(sym::AimAngleToPlayer, object, p.x, p.y);
  for (const int32_t word : kFiveShotWords) {
    if (Word(c, sym::NoFireTimer) != 0) continue;
    const uint32_t angle = aim + c.Call<uint32_t>(sym::RandomInt, kFiveShotSpread) - kFiveShotSpread / 2;
    const uint32_t bullet =
        c.Call<uint32_t>(sym::AllocBullet, kBulletKind, p.x, p.y, word, angle & 0xFFFF);
    CopyOwnerTemplate(c, object, bullet);
  }
}

// The last step's two effects, left out when a chained kill in mode 1 took
// the target.
void FinalEffects(GuestContext& c, const SturdyTargetWork& w, const BreakUpPoint& p) {
  if (w.mode == kModeChain && w.killer_word != 0) return;
  CreationWords& spawn = Creation(c);
  const auto priority = static_cast<uint32_t>(SubWrap(p.priority, 1));
  spawn.x = AddWrap(w.pos_x, kEffectDx);
  spawn.y = AddWrap(p.y, kFirstEffectDy);
  spawn.number = priority;
  if (const gp<SpawnedEffectHead> e{c.Call<uint32_t>(sym::SpawnEffect, kFirstEffect, priority, 0u)}) {
    e->layer = w.layer.get();
  }
  spawn.x = AddWrap(w.pos_x, kEffectDx);
  spawn.y = AddWrap(p.y, kSecondEffectDy);
  spawn.kind = kSecondEffect;
  if (const gp<SpawnedEffectHead> e{c.Call<uint32_t>(sym::SpawnEffect, kSecondEffect, priority, 0u)}) {
    e->layer = w.layer.get();
  }
}

// Leaves for good: no more hits, and off at the next frame step.
void RemoveSturdyTarget(GuestContext& c, gp<ObjectRecord> object, SturdyTargetWork& w) {
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  c.Call(sym::EnlistObject, object);
}

// One break-up step, when its timer runs out; true once the last is done.
template <void (*kFire)(GuestContext&, gp<ObjectRecord>, const BreakUpPoint&)>
bool BreakUpStep(GuestContext& c, gp<ObjectRecord> object, SturdyTargetWork& w, CodeSymbol set_velocity) {
  w.step_timer = SubWrap(w.step_timer, 1);
  if (w.step_timer >= 0) return false;
  w.step_timer = w.step_reload.get();
  const BreakUpRow& row = gp<BreakUpRow>(c.Address(sym::SturdyTargetBreakUp))[static_cast<uint32_t>(w.break_step.get())];
  const BreakUpPoint p{row, AddWrap(w.pos_x, row.dx), AddWrap(w.pos_y, row.dy), BaseDrawOrder(object)};
  ThrowPiece(c, object, w, p, set_velocity);
  ThrowParticles(c, w, p);
  if (w.mode == kModeBullets) kFire(c, object, p);
  w.break_step = AddWrap(w.break_step, 1);
  if (w.break_step < kBreakUpSteps) return false;
  FinalEffects(c, w, p);
  return true;
}

// The update's steps up to the break-up: the ride, the grace, the top bound,
// the hit flash and the low blink. False when the target has left.
bool SturdyTargetFrame(GuestContext& c, gp<ObjectRecord> object, SturdyTargetWork& w) {
  RideGameBlockLayer(c, GameBlock(object->game_block), w.layer, w.pos_x, w.pos_y);
  if (w.pos_y <= kGraceCountsFromY) w.grace_timer = std::max(SubWrap(w.grace_timer, 1), 0);
  if (w.pos_y <= kSturdyLeaveY) {
    RemoveSturdyTarget(c, object, w);
    return false;
  }

  const uint32_t hits = TakeHitContactFlags(gp<HitEntry>(w.hit_entry));
  w.tint = kPartColour;
  if ((hits & kSturdyHitMask) == 0) {
    if (w.hit_points < w.max_hit_points / 4 &&
        (Word(c, sym::StageFrameCounter).get() & kSturdyBlinkFrames) == 0) {
      w.tint = kLowHealthColour;
    }
  } else {
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if (w.hit_frames & 1) w.tint = kHitFlashColour;
  }
  return true;
}

template <void (*kFire)(GuestContext&, gp<ObjectRecord>, const BreakUpPoint&)>
void UpdateSturdyTarget(GuestContext& c, gp<ObjectRecord> object, CodeSymbol set_velocity) {
  SturdyTargetWork& w = *SturdyWork(object);
  if (!SturdyTargetFrame(c, object, w)) return;
  if (w.destroyed != 1) return;
  // The table has 18 rows: a target still here after its last step (its
  // removal refused by a full removal list) reads none past them.
  if (w.break_step >= kBreakUpSteps || BreakUpStep<kFire>(c, object, w, set_velocity)) {
    RemoveSturdyTarget(c, object, w);
  }
}

void Unit29_103Update(GuestContext& c, gp<ObjectRecord> object) {
  UpdateSturdyTarget<&FireBreakUpBullet>(c, object, sym::SetVelocityFromAngle);
}
void Unit29_103UpdatePoolBullet(GuestContext& c, gp<ObjectRecord> object) {
  UpdateSturdyTarget<&FirePoolBullet>(c, object, sym::SetVelocityFromAngleB);
}
void Unit29_103UpdateFiveBullets(GuestContext& c, gp<ObjectRecord> object) {
  UpdateSturdyTarget<&FireFivePoolBullets>(c, object, sym::SetVelocityFromAngle);
}

}  // namespace

// ---- [routines] ------------------------------------------------------------

void Unit29_103Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the target leaves before it writes anything.
  const gp<SturdyTargetWork> work = TakeLayerWork<SturdyTargetWork>(c, object, kUntaggedWorkBlocks);
  if (!work) return;
  work->owner = object.address();
  work->hit_points = kSturdyHitPoints;
  object->draw_order = kSturdyPriority;
  work->pos_x = object->x.get();
  work->pos_y = object->y.get();

  // Without a free entry the target can't be hit: every use of the entry is
  // skipped.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, 1u, kDirectGroup));
  work->hit_entry = entry.address();
  if (entry) {
    entry->context = work.address();
    entry->handler = c.Address(sym::Unit29_103_OnHit);
    entry->enabled = 1;
  }
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    box->params.flags = 0;
    box->params.extent_right = kBoxHalfX;
    box->params.extent_left = kBoxHalfX;
    box->params.extent_down = kBoxHalfY;
    box->params.extent_up = kBoxHalfY;
    box->params.value = kBoxValue;
    box->params.position = work.address() + static_cast<uint32_t>(offsetof(SturdyTargetWork, pos_x));
  }

  work->layer = StartLayer(object);
  work->mode = static_cast<int32_t>(GameBlock(object->game_block)->mode.get());
  if (work->mode == kModeBullets) work->hit_points = kSturdyHitPointsMode2;
  work->step_timer = 0;
  work->step_reload = 1;
  work->max_hit_points = work->hit_points.get();
  work->grace_timer = kGraceFrames;
  SetClassRoutines(c, object, sym::Unit29_103_Update, sym::Unit29_103_Draw, sym::Unit29_103_Release);
}

uint32_t Unit29_103OnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<SturdyTargetWork> work) {
  SturdyTargetWork& w = *work;
  if (w.hit_points <= 0) return 1;
  if (w.grace_timer == 0) w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  // The killing hit: the attacker's words go to the record for the pieces'
  // credit.
  const uint32_t killer = hit->source;
  const gp<ObjectRecord> object(w.owner);
  w.killer_word = killer ? PlayerBlock(killer)->chain_hold.get() : 0;
  w.killer = killer;
  KeepKillerWords(object, killer);
  AwardKill(c, object, hit, kSturdyKillScore);
  w.destroyed = 1;
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  return 0;
}

void Unit29_103Draw(GuestContext& c, gp<ObjectRecord> object) {
  const SturdyTargetWork& w = *SturdyWork(object);
  const ScreenPoint s = ToScreen(object, w.pos_x, w.pos_y);
  const gp<SpriteCommand> sprite = DrawSprite(c, kSturdySprite, s.x, s.y, static_cast<uint32_t>(BaseDrawOrder(object)));
  if (sprite) sprite->colour = w.tint.get();
}

void Unit29_103Release(GuestContext& c, gp<ObjectRecord> object) {
  // With the release stack full the entry is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(SturdyWork(object)->hit_entry));
}

XRT_GUEST_ROUTINE(sym::Unit29_103_Init, Unit29_103Init);
ORVANE_ROUTINE_VERSIONS(sym::Unit29_103_Update, &BuildDescriptor::sturdy_target, &Unit29_103Update,
                        &Unit29_103UpdatePoolBullet, &Unit29_103UpdateFiveBullets);
XRT_GUEST_ROUTINE(sym::Unit29_103_OnHit, Unit29_103OnHit);
XRT_GUEST_ROUTINE(sym::Unit29_103_Draw, Unit29_103Draw);
XRT_GUEST_ROUTINE(sym::Unit29_103_Release, Unit29_103Release);

}  // namespace orvane::module
