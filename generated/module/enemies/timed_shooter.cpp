// The timed shooter: a shootable flyer that follows the heading and speed
// its animation script hands it, rides the scroll of its layer, turns its
// aim toward a player and fires two-shot bursts. Spawned in segment 4 while
// tile layer 2 stands at row 988 it carries an exit timer and blows up
// without score once the timer has run.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/direct_shots.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/shooters.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace timed_shooter {

// Per-shooter state in a 96-byte block. The body keeps the block's address as handler context and
// the address of pos_x as the position of its boxes, so pos_x and pos_y must stay adjacent and the
// block must outlive the enabled body.
struct TimedShooterWork {
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;  // the pair both boxes follow
  be<int32_t> speed;
  be<uint32_t> heading;
  be<uint32_t> aim;
  be<int32_t> aim_countdown;
  be<int32_t> aim_reload;
  uint8_t unused_32[8];
  be<int32_t> shot_countdown;
  uint8_t unused_44[4];
  // Holds 1 before the burst's first shot and 0 before its second; the step to -1 ends the burst
  // and reloads it from shots_reload.
  be<int32_t> shots;  // the burst's shot counter
  be<int32_t> shots_reload;
  be<int32_t> hit_points;
  uint8_t unused_60[12];
  be<uint32_t> entered;  // 1 once it has been on the screen
  be<uint32_t> layer;
  be<int32_t> invulnerable;  // frames left
  be<uint32_t> body;
  be<int32_t> exit_timer;  // 0: not armed, else frames since arming plus 1
  be<uint32_t> exit_marker;
};
XRT_CHECK_OFFSET(TimedShooterWork, pos_x, 4);
XRT_CHECK_OFFSET(TimedShooterWork, speed, 12);
XRT_CHECK_OFFSET(TimedShooterWork, aim, 20);
XRT_CHECK_OFFSET(TimedShooterWork, aim_reload, 28);
XRT_CHECK_OFFSET(TimedShooterWork, shot_countdown, 40);
XRT_CHECK_OFFSET(TimedShooterWork, shots, 48);
XRT_CHECK_OFFSET(TimedShooterWork, hit_points, 56);
XRT_CHECK_OFFSET(TimedShooterWork, entered, 72);
XRT_CHECK_OFFSET(TimedShooterWork, invulnerable, 80);
XRT_CHECK_OFFSET(TimedShooterWork, body, 84);
XRT_CHECK_OFFSET(TimedShooterWork, exit_marker, 92);
XRT_CHECK_SIZE(TimedShooterWork, 96);

constexpr int32_t kHitPoints = 832;
constexpr int32_t kInvulnerableFrames = 80;
constexpr uint32_t kStartAim = 256;
constexpr uint32_t kAimTurn = 4;
// Countdowns here fire on passing below zero, so a gap of 16 puts the second shot 17 unpaused
// frames after the first.
constexpr int32_t kBurstGap = 16;
constexpr int32_t kFiringHeight = 0x400000;
constexpr uint32_t kShotKind = 3;
constexpr uint32_t kTimedShooterKillScore = 410;
constexpr uint32_t kDropKind = 2;
constexpr int32_t kExitSegment = 4;
constexpr int32_t kExitRow = 988;
// Compared for equality with a timer that starts at 1, so it is met after 177 unpaused attack
// steps.
constexpr int32_t kExitFrame = 178;
constexpr uint32_t kBodyBoxes = 2;

// Gives the guest address of a field, for records that keep pointers into the work block.
uint32_t Address(gp<TimedShooterWork> w, size_t offset) { return w.address() + static_cast<uint32_t>(offset); }

// Both boxes reach 40 pixels to either side and 11 up and down; the first
// sits five pixels lower. A chain shorter than two boxes fills what it has.
void SetUpBody(GuestContext& c, gp<TimedShooterWork> w, gp<HitEntry> body) {
  body->context = w.address();
  body->handler = c.Address(sym::TimedShooterHit);
  body->enabled = 1;
  for (uint32_t i = 0; i < kBodyBoxes; ++i) {
    const gp<HitShape> box = LayoutCell(body, i);
    // LayoutCell gives null past the end of a short chain; the other box is still filled in.
    if (!box) continue;
    box->params.flags = 1;
    box->params.extent_right = 40;
    box->params.extent_left = 40;
    box->params.extent_down = 11;
    box->params.extent_up = 11;
    box->params.value = 0;
    // A 16.16 offset: 5 pixels down for the first box, 2 pixels up (0xFFFE0000 is -2.0) for the
    // second.
    box->params.offset_word_y = i == 0 ? 0x00050000u : 0xFFFE0000u;
    box->params.position = Address(w, offsetof(TimedShooterWork, pos_x));
  }
}

// The position travels through the shared creation words rather than as arguments, so it has to be
// written right before the call. The result can be null, and callers test it before touching the
// record.
gp<DelayedEffectRecord> SpawnPiece(GuestContext& c, int32_t x, int32_t y, uint32_t kind, uint32_t layer) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, layer));
}

}  // namespace timed_shooter

using timed_shooter::TimedShooterWork;

// Shared by the scored kill and the timed exit. It only starts the effects and switches the body
// off; score, sound, item and removal of the object are left to the callers.
void BlowUpShooter(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t body) {
  using timed_shooter::SpawnPiece;
  const uint32_t layer = static_cast<uint32_t>(DrawOrderOverride(object, 0));
  SpawnShooterDebris(c, x, y, layer + 1);
  const gp<DelayedEffectRecord> thrown = SpawnPiece(c, x, AddWrap(y, 0x180000), 4, layer + 2);
  // The generator is stepped before the null test, so the random sequence advances by the same
  // amount here whether or not a record was had.
  const uint32_t seed = AdvanceRandomSeed(c);
  if (thrown) {
    // The angle is the low five bits less 16, so -16..15: bits of 20 give 4, bits of 3 give -13 as
    // a wrapped unsigned word.
    c.Call<uint32_t>(sym::SetVelocityFromAngle, thrown, 6u, ((seed >> 16) & 31) - 16);
    thrown->start_delay = 6;
  }
  const gp<DelayedEffectRecord> side = SpawnPiece(c, AddWrap(x, 0x40000), SubWrap(y, 0x40000), 4, layer + 2);
  if (side) {
    c.Call<uint32_t>(sym::SetVelocityFromAngle, side, 5u, 96u);
    side->start_delay = 3;
  }
  SpawnPiece(c, x, SubWrap(y, 0x80000), 4, layer + 2);
  CreationWords& spawn = Creation(c);
  // Kind and number are set in the creation words ahead of the last piece, in addition to the
  // arguments SpawnPiece passes.
  spawn.kind = 5;
  spawn.number = layer + 2;
  const gp<DelayedEffectRecord> top = SpawnPiece(c, x, SubWrap(y, 0x180000), 5, layer + 2);
  if (top) top->alpha = 112;
  // The body word is 0 when the shooter was created without one. Disabling it stops further hits
  // on a shooter that is already blowing up.
  if (const gp<HitEntry> b{body}) b->enabled = 0;
}

// The unscored end: blast and debris, but no kill award and no dropped item. The caller lists the
// object for removal afterwards.
void TimedShooterExit(GuestContext& c, gp<ObjectRecord> object) {
  PlayShooterBlast(c);
  const gp<TimedShooterWork> w = LayerWork<TimedShooterWork>(object);
  BlowUpShooter(c, object, w->pos_x, w->pos_y, w->body);
}

void TimedShooterInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace timed_shooter;
  // Without room in the heap the shooter is listed for removal at once.
  const gp<TimedShooterWork> w(TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(TimedShooterWork)), kLayerWorkTag));
  if (!w) return;
  // The hit handler receives only the work block, so this is its way back to the object record.
  w->owner = object.address();
  // Without a body the shooter flies on but cannot be hit.
  const gp<HitEntry> body(c.Call<uint32_t>(sym::AddCollisionBody, kBodyBoxes, 0u));
  w->body = body.address();
  if (body) SetUpBody(c, w, body);
  w->hit_points = kHitPoints;
  object->draw_order = 130;
  w->pos_x = object->x;
  w->pos_y = object->y;
  // The event routine must be in place before the interpreter runs below, since that first run can
  // already hand over a speed and heading.
  object->script_step = c.Address(sym::StoreMoveEventB);
  object->script_running = 1;
  object->script_word = 0;
  c.Call<uint32_t>(sym::ScriptInterpreter, object);
  w->shots = 1;
  w->invulnerable = kInvulnerableFrames;
  w->aim = kStartAim;
  w->shots_reload = 1;
  w->aim_countdown = 1;
  w->aim_reload = 1;
  const int32_t r = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 15);
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  const uint32_t level = Word(c, sym::DifficultyLevel);
  // With a random part of 5 and a difficulty level of 80 this is 5 - 10 + 64 = 59, so the first
  // shot is due on the 60th unpaused attack step, provided the shooter is low enough by then.
  w->shot_countdown = r - static_cast<int32_t>(level >> 3) + 64;
  const GameBlock block = GameBlock::Current(c);
  // Both conditions are tested once, at creation; a shooter spawned at any other moment isn't
  // armed later.
  if (block->stage.get() == kExitSegment && block.sequence_clock().get() == kExitRow) {
    w->exit_timer = 1;
    w->exit_marker = kExitRow;
  }
  object->update = c.Address(sym::TimedShooterUpdate);
  object->second_update = c.Address(sym::TimedShooterAttack);
  object->draw = c.Address(sym::EmptyRoutineTimedShooter);
  object->release = c.Address(sym::ReleaseBodyAt84);
}

// The script event passes speed before heading, while StepShooter takes heading before speed; keep
// the two orders apart when editing.
uint32_t StoreMoveEventB(GuestContext&, uint32_t /*unused*/, int32_t speed, uint32_t heading,
                         uint32_t /*unused*/, gp<ObjectRecord> object) {
  return TakeShooterMove<TimedShooterWork>(object, speed, heading);
}

void ReleaseBodyAt84(GuestContext& c, gp<ObjectRecord> object) { ReleaseShooterBody<TimedShooterWork>(c, object); }

// Moves the shooter and decides when it leaves. Firing and all the countdowns belong to
// TimedShooterAttack, so the exit timer is only read here.
void TimedShooterUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace timed_shooter;
  const gp<TimedShooterWork> w = LayerWork<TimedShooterWork>(object);
  const gp<HitEntry> body(w->body);
  // Done ahead of the pause test, so contact flags are taken on paused frames too.
  TakeHitContactFlags(body);
  if (!ModulePaused(c)) {
    StepShooter(c, object, w->pos_x, w->pos_y, w->heading, w->speed, w->layer);
    if (InShooterWindow(object, w->pos_x, w->pos_y)) {
      // Leaving the window counts only after this is set, which lets the shooter spawn outside the
      // screen and fly in.
      w->entered = 1;
    } else if (w->entered.get() != 0) {
      if (body) body->enabled = 0;
      c.Call(sym::EnlistObject, object);
      // Returning here keeps a shooter that has just left from also running the timed exit and
      // being listed twice.
      return;
    }
  }
  if (w->exit_timer.get() == 0) return;
  Word(c, sym::ShooterExitTimerWord) = 1;
  if (w->exit_timer.get() == kExitFrame && w->exit_marker.get() == static_cast<uint32_t>(kExitRow)) {
    TimedShooterExit(c, object);
    c.Call(sym::EnlistObject, object);
  }
}

// Fires one shot of the burst as a fan: three bullets while the counter is odd (1, the first
// shot), two while it is even (0, the second), with a spacing of 24 on either path.
void TimedShooterFireBurst(GuestContext& c, gp<TimedShooterWork> w, gp<ObjectRecord> object, int32_t x, int32_t y,
                           uint32_t aim) {
  const uint32_t count = (w->shots.get() & 1) != 0 ? 3 : 2;
  if (Build().unit_2b_ignore_player_byte) {
    // The first character's normal module takes the shot straight from the
    // pool, its fan words as they stand in every mode.
    DirectShotWords words;
    words.fan = true;
    words.fan_count = static_cast<uint16_t>(count);
    words.fan_spacing = 24;
    FireDirectShot(c, object.address(), timed_shooter::kShotKind, x, y, 0, aim, words);
    return;
  }
  c.Call(sym::FireEnemyBullet, object, timed_shooter::kShotKind, x, y, 0u, aim, count, 24u, 0u);
}

void TimedShooterAttack(GuestContext& c, gp<ObjectRecord> object) {
  using namespace timed_shooter;
  if (ModulePaused(c)) return;
  const gp<TimedShooterWork> w = LayerWork<TimedShooterWork>(object);
  // Counts down here and not in the update, so the protection also stands still during a pause.
  if (w->invulnerable.get() != 0) w->invulnerable = SubWrap(w->invulnerable.get(), 1);
  // The aim turns only before the first shot and stays frozen until the second is out, so both
  // fans share one direction.
  if (w->shots.get() == 1) {
    w->aim_countdown = SubWrap(w->aim_countdown.get(), 1);
    if (w->aim_countdown.get() < 0) {
      // With a reload of 1 the count runs 1, 0, -1, so the aim is corrected every second frame.
      w->aim_countdown = w->aim_reload;
      const uint32_t target = c.Call<uint32_t>(sym::AimAtPlayer, object, w->pos_x.get(), w->pos_y.get());
      w->aim = c.Call<uint32_t>(sym::TurnAngleToward, target, w->aim.get(), kAimTurn);
    }
  }
  w->shot_countdown = SubWrap(w->shot_countdown.get(), 1);
  // The countdown keeps falling while the shooter is 64 pixels down or higher, so an overdue shot
  // goes out on the first frame below that height.
  if (w->shot_countdown.get() < 0 && w->pos_y.get() > kFiringHeight) {
    w->shot_countdown = kBurstGap;
    // Rounds the aim to the nearest of 32 directions, 16 units each, and doubles it to index x, y
    // byte pairs. An aim of 256 gives 264 >> 4 = 16 and index 32; 504 gives 32, doubled to 64,
    // which the mask wraps to 0.
    const uint32_t i = static_cast<uint32_t>(2 * (AddWrap(static_cast<int32_t>(w->aim.get()), 8) >> 4)) & 62;
    const gp<int8_t> muzzle = c.Data<int8_t>(sym::TimedShooterMuzzles);
    const int32_t mx = SubWrap(AddWrap(w->pos_x.get(), muzzle[i]), 0x10000);
    const int32_t my = AddWrap(AddWrap(w->pos_y.get(), muzzle[i + 1]), 0x110000);
    TimedShooterFireBurst(c, w, object, mx, my, w->aim);
    w->shots = SubWrap(w->shots.get(), 1);
    if (w->shots.get() < 0) {
      w->shots = w->shots_reload;
      // Replaces the short gap set above with the pause between bursts: level 40 gives 136 - 20 =
      // 116.
      w->shot_countdown = 136 - static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 1);
    }
  }
  // Zero means unarmed and must stay zero, hence the test before counting.
  if (w->exit_timer.get() != 0) w->exit_timer = AddWrap(w->exit_timer.get(), 1);
}

// The box word is not read; no hit is ignored by its flags.
uint32_t TimedShooterHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<TimedShooterWork> w) {
  using namespace timed_shooter;
  // A shooter already at or below zero ignores further hits, so a second hit can't award the kill
  // or drop the item again.
  if (w->hit_points.get() <= 0 || w->invulnerable.get() != 0) return 1;
  // From 832 points, a hit of 800 leaves 32 and returns 1; a further 100 gives -68 and falls
  // through to the kill, the one path that returns 0.
  w->hit_points = SubWrap(w->hit_points.get(), hit->damage.get());
  if (w->hit_points.get() > 0) return 1;
  const gp<ObjectRecord> object(w->owner);
  AwardKill(c, object, hit, kTimedShooterKillScore);
  PlayShooterBlast(c);
  c.Call<uint32_t>(sym::SpawnItem, kDropKind, w->pos_x.get(), w->pos_y.get());
  BlowUpShooter(c, object, w->pos_x, w->pos_y, w->body);
  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::TimedShooterInit, TimedShooterInit);
XRT_GUEST_ROUTINE(sym::TimedShooterUpdate, TimedShooterUpdate);
XRT_GUEST_ROUTINE(sym::TimedShooterAttack, TimedShooterAttack);
XRT_GUEST_ROUTINE(sym::TimedShooterHit, TimedShooterHit);
XRT_GUEST_ROUTINE(sym::TimedShooterFireBurst, TimedShooterFireBurst);
XRT_GUEST_ROUTINE(sym::TimedShooterExit, TimedShooterExit);
XRT_GUEST_ROUTINE(sym::StoreMoveEventB, StoreMoveEventB);
// The twin symbols here and below bind to the same functions, so a change to either function
// applies under both of its symbols.
XRT_GUEST_ROUTINE(sym::StoreMoveEventBTwin, StoreMoveEventB);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt84, ReleaseBodyAt84);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt84Twin, ReleaseBodyAt84);

}  // namespace orvane::module
