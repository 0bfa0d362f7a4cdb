// The heavy and the light turret (heavy_light_turrets.h): one body of steps
// for both, read with each unit's numbers.
//
// Sections: [numbers] [set-up] [frame] [drawing] [bursts] [hits] [units]
#include "generated/module/enemies/heavy_light_turrets.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [numbers] -------------------------------------------------------------

constexpr int32_t kTurretDepth = 70, kTurretLayer2Depth = 100;
// One extent for all four sides, so the hit box reaches 18 from the body each way.
constexpr int32_t kTurretBoxExtent = 18;
constexpr int32_t kTurretFirstShotDelay = 80;
constexpr uint32_t kTurretAimTurn = 4;
constexpr int32_t kTurretTreadFrames = 6;
// Each burst pass sets the length to 32 and each update takes off 8, so the push runs 32, 24, 16,
// 8, 0 and is gone after four updates.
constexpr int32_t kTurretRecoil = 32, kTurretRecoilStep = 8;
constexpr uint32_t kTurretWreckSprite = 15306;
// Contact bits that flash the body; the bit of a contact that does no
// damage, which also holds the turret's fire for the frame.
constexpr uint32_t kTurretHitBits = 0x83F;
// Tested in two places: in a hit's own flags, where it makes the hit do nothing, and in the
// frame's stored contact flags, where it restarts the wait for the next shot.
constexpr uint32_t kTurretHarmlessBit = 0x400;
// The no-spawn word's value that holds every turret's fire.
constexpr uint32_t kTurretVetoHoldsFire = 2;

// A burst's shots for one game mode. While the player-state byte is 0 the
// first shot takes `byte0_speed`, and with `byte0_odds` it is fired only
// when RandomInt(odds) draws 0. The mode-0 bursts aim along the turret's
// own direction and recoil straight back from it; the others aim and
// recoil along the nearest of 32 directions.
struct TurretShot {
  uint32_t kind;
  int32_t speed;
};
// One entry per mode, and `count` is the bullets of a single pass; the passes of a burst are
// TurretUnit's `shots_per_burst`. The heavy turret's mode 2 has 2 passes of 2 bullets, so 4 in a
// full burst.
struct TurretBurst {
  // Room for two shots, so `count` must stay at 2 or below.
  TurretShot shots[2];
  uint32_t count;
  // Replaces the speed of shots[0] alone; a second shot keeps its own.
  int32_t byte0_speed;
  // 0 means no draw is made. A draw other than 0 drops the whole pass, a second shot included.
  uint32_t byte0_odds;
  bool along_turret;
  // The wait after a burst before a quarter of the difficulty word is taken off: 68 with a word of
  // 32 gives 60.
  int32_t pause_base;
};

// One debris call of a loss: a chip (TakeChip) or a piece (TakePiece), at the
// turret's pivot or the body and `dy` pixels below, of `kind` at the effect
// depth plus `depth_step`; a piece rides the unit's layer or `fixed_layer`,
// flies at `speed` along a random multiple of 8, is credited to the killer,
// and may start 2 frames late (also with draw index 2 and alpha 80).
// `clears_spawn_words` sets spawn parameters B := 0 and A := the depth first.
struct TurretDebris {
  enum Record : uint8_t { kChip, kPiece };
  enum Delay : uint8_t { kNow, kLate, kLateFaded };
  Record record;
  bool at_anchor;
  int32_t dy;
  uint32_t kind;
  int32_t depth_step;
  int32_t fixed_layer;  // -1: the unit's layer
  int32_t speed;        // 0: no velocity
  bool credited;
  Delay delay;
  bool clears_spawn_words;
};

// All that differs between the two units apart from the order of their work words. The tables are
// constants bound to the routines as template arguments, so a number changed here reaches set-up,
// frame, drawing and hits alike.
struct TurretUnit {
  CodeSymbol init, anim_event, on_hit, update, draw, release;
  CodeSymbol modes[3];
  int32_t anchor_dx, anchor_dy;  // 16.16
  int32_t layer3_depth;          // 0: the unit keeps its depth on layer 3
  int32_t tread_interval;
  // The first is spent to take the turret, the second is filled in at that moment and spent to
  // take the body.
  int32_t strength, second_strength;
  // Passes per burst and the countdown between passes. A pass turned away by the field or player
  // test also waits this interval.
  int32_t shots_per_burst, shot_interval;
  TurretBurst bursts[3];
  uint32_t base_sprite;
  // Pixel offsets by heading, 0 to 31; the hull's table below is indexed by heading and tread
  // frame together, 6 * heading + frame, so 0 to 191.
  DataSymbol base_offsets;
  int32_t base_dx, base_dy;  // 16.16
  uint32_t hull_sprite;
  DataSymbol hull_offsets;
  int32_t wreck_dx, wreck_dy;  // 16.16, from the body
  // Awarded separately, the first when the turret goes and the second when the body does.
  int32_t loss_score, kill_score;
  int32_t fire_dx, fire_dy;  // the burning part record's offset, 16.16
  // Thrown in table order. The order matters because entries with a speed each draw a random angle
  // and some entries rewrite the shared spawn words.
  std::span<const TurretDebris> turret_debris, body_debris;
};

// `Work` must be the type the unit was set up with. The layouts part at +100, where the heavy
// turret keeps its hit target and the light one its contact flags, so the wrong type would read
// flags as an address.
template <typename Work>
gp<Work> TurretWorkOf(gp<ObjectRecord> object) {
  return gp<Work>(object->work_address);
}

int32_t TurretLevelQuarter(const GuestContext& c) {
  return static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 2);
}

bool TurretPlayerStateSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// ---- [set-up] --------------------------------------------------------------

template <typename Work>
void SetUpTurret(GuestContext& c, gp<ObjectRecord> object, const TurretUnit& u) {
  // The unit head is the first member of both work areas, so its address is also that of the whole
  // area. Without a work area the set-up ends before anything else is done.
  const gp<UnitHead> head = TakeUnitWork(c, object, Work::kSize, u.init);
  if (!head) return;
  Work& w = *gp<Work>(head.address());
  TurretUnitHead& t = w.t;
  const int32_t e = kTurretBoxExtent;
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, u.on_hit, {e, e, e, e});
  w.hit_target = entry.address();
  // The address is stored before this test, so a refused hit target leaves 0 in the work area and
  // the unit gets no script, mode or class routines here.
  if (!entry) return;
  entry->context = object.address();

  object->draw_order = kTurretDepth;
  t.head.x = object->x.get();
  t.head.y = object->y.get();
  StartScriptNow(c, object, u.anim_event);

  t.layer = StartLayer(object);
  // Other layers keep depth 70. Layer 3 changes it only for a unit with a depth of its own: 111
  // for the light turret, while the heavy one's 0 leaves 70.
  if (t.layer == 2) object->draw_order = kTurretLayer2Depth;
  if (t.layer == 3 && u.layer3_depth != 0) object->draw_order = u.layer3_depth;

  // The pivot is worked out here as well as in each update, so that it is valid even before the
  // first update.
  t.anchor_x = AddWrap(t.head.x, u.anchor_dx);
  t.anchor_y = AddWrap(t.head.y, u.anchor_dy);
  t.tread_interval = u.tread_interval;
  // A random first frame from 0 to 5. It has to lie in that range, because the update wraps the
  // frame by testing for exactly 6.
  t.tread_frame = static_cast<int32_t>((StepUnitSeed(c) & 0xFFFF) % kTurretTreadFrames);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  // Only modes 0 to 2 have burst tables. For another mode the countdowns and both strengths are
  // not set here.
  if (mode < 3) {
    // Mode 0 starts the turret along the body's course; the other two modes overwrite this choice
    // with an aimed direction below.
    if (mode == 0) t.turret_direction = static_cast<uint32_t>(t.direction.get());
    const auto r = static_cast<int32_t>(static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 63u)));
    t.aim_countdown = 1;
    t.shots_left = u.shots_per_burst;
    // A draw of 40 and a difficulty word of 32 give 20 - 8 + 80 = 92. The random half keeps units
    // set up together from having to fire together, and a higher level shortens the wait.
    t.shot_countdown = AddWrap(SubWrap(r / 2, TurretLevelQuarter(c)), kTurretFirstShotDelay);
    if (mode != 0) {
      // Aimed at the player from the start.
      t.turret_direction = c.Call<uint32_t>(sym::AimAtPlayer, object, t.head.x.get(), t.head.y.get());
    }
    t.strength = u.strength;
    t.second_strength = u.second_strength;
  }
  SetModeRoutine(c, object, mode, u.modes[0], u.modes[1], u.modes[2]);

  // These two copies must follow the mode branch, which sets their sources. The aim interval
  // becomes 1 in modes 0 to 2, and the maximum is the reference for the blink.
  t.aim_interval = t.aim_countdown.get();
  t.max_strength = t.strength.get();
  SetClassRoutines(c, object, u.update, u.draw, u.release);
}

// ---- [frame] ---------------------------------------------------------------

template <typename Work>
void UpdateTurret(GuestContext& c, gp<ObjectRecord> object, const TurretUnit& u) {
  const gp<Work> work = TurretWorkOf<Work>(object);
  Work& w = *work;
  TurretUnitHead& t = w.t;
  // The tint call also yields the frame's contact flags, which are kept in the work area because
  // the attack routine tests them to hold fire.
  const gp<HitEntry> entry(w.hit_target);
  // The red blink only once the turret is lost.
  w.contact_flags = TintFromFirstHitFrame(c, entry, t.colour, t.hit_count, t.strength, t.max_strength, kTurretHitBits,
                                          t.turret_lost != 0);

  // Moves the body first, as the sight test and the pivot below both work from its new position.
  MoveUnit(c, gp<UnitHead>(work.address()), t.speed, static_cast<uint32_t>(t.direction.get()), t.layer);
  // A unit that leaves ends its update here, so nothing below touches its work area again.
  if (LeaveWhenOutOfSight(c, object, entry, t.seen, t.head.x, t.head.y, t.layer)) return;

  // Rebuilt from the body instead of being moved alongside it, so the two cannot drift apart.
  t.anchor_x = AddWrap(t.head.x, u.anchor_dx);
  t.anchor_y = AddWrap(t.head.y, u.anchor_dy);

  // The turret holds still through a burst.
  if (t.burst == 0 && UnitCountdownRunsOut(t.aim_countdown)) {
    // The burst test comes first in the condition, so during a burst the aim countdown is not
    // stepped either and goes on afterwards from where it stood.
    t.aim_countdown = t.aim_interval.get();
    // Aimed from the body's position, not from the pivot. The turret then turns toward this angle
    // by the step of 4 instead of jumping to it.
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, t.head.x.get(), t.head.y.get());
    t.turret_direction = c.Call<uint32_t>(sym::TurnAngleToward, aim, t.turret_direction.get(), kTurretAimTurn) & 0xFFFF;
  }

  // A standing body freezes its treads: with speed 0 the countdown is not stepped and the frame
  // stays as it is.
  if (t.speed != 0 && UnitCountdownRunsOut(t.tread_countdown)) {
    t.tread_frame = AddWrap(t.tread_frame, 1);
    if (t.tread_frame == kTurretTreadFrames) t.tread_frame = 0;
    t.tread_countdown = t.tread_interval.get();
  }

  if (w.recoil_length != 0) {
    // Clamped at 0, so the length cannot turn negative and push the turret forward.
    const int32_t length = SubWrap(w.recoil_length, kTurretRecoilStep);
    w.recoil_length = length > 0 ? length : 0;
  }
}

// ---- [drawing] -------------------------------------------------------------

template <typename Work>
void DrawTurret(GuestContext& c, gp<ObjectRecord> object, const TurretUnit& u) {
  const Work& w = *TurretWorkOf<Work>(object);
  const TurretUnitHead& t = w.t;
  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint body = ToScreen(object, t.head.x, t.head.y);
  // The nearest of 32 headings, 16 angle units apart. Adding 8 rounds: 250 gives 258 >> 4 = 16,
  // and 505 gives 513 >> 4 = 32, which the mask brings round to 0.
  const uint32_t h = static_cast<uint32_t>(AddWrap(t.direction, 8) >> 4) & 31;

  // Offsets come from the table in whole pixels and are scaled to 16.16 before they join the
  // screen position.
  const BodyOffset b = FramePixels(c.Address(u.base_offsets), h);
  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(u.base_sprite) + h, AddWrap(AddWrap(body.x, b.dx * kUnit), u.base_dx),
                        AddWrap(AddWrap(body.y, b.dy * kUnit), u.base_dy), SubWrap(depth, 1)),
             kShadowPattern);

  // Six tread frames for each heading, stored together: heading 16 with frame 3 is picture 99. The
  // same index picks the sprite and its offset, so both tables must keep this order.
  const uint32_t k = 6 * h + static_cast<uint32_t>(t.tread_frame.get());
  const BodyOffset hull = FramePixels(c.Address(u.hull_offsets), k);
  // The draw may yield no sprite, and the tint is written only when there is one.
  if (const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(u.hull_sprite) + k, AddWrap(body.x, hull.dx * kUnit),
                                                  AddWrap(body.y, hull.dy * kUnit), depth)) {
    sprite->colour = t.colour.get();
  }

  // A lost turret is replaced by the wreck sprite at the same depth as the hull, and the return
  // skips the turret and its recoil.
  if (t.turret_lost != 0) {
    if (const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(kTurretWreckSprite), AddWrap(body.x, u.wreck_dx),
                                                    AddWrap(body.y, u.wreck_dy), depth)) {
      sprite->colour = t.colour.get();
    }
    return;
  }

  // The turret pushed back along its recoil.
  const uint32_t r = w.recoil_direction & kAngleMask;
  const int32_t length = w.recoil_length;
  const ScreenPoint pivot = ToScreen(object, t.anchor_x, t.anchor_y);
  // The division cuts the push to whole pixels toward zero, and the multiplication below scales it
  // back to 16.16. A sine value of 16000 at length 32 makes 512000, which becomes 7 pixels.
  const int32_t push_x = MulWrap(Sine(c, r), length) / kUnit;
  // 128 is a quarter of the 512-unit circle, so this is the cosine: angle 0 points along y and
  // angle 128 along x. The push goes into the drawn position alone; the pivot and the muzzle are
  // unaffected.
  const int32_t push_y = MulWrap(Sine(c, r + 128), length) / kUnit;
  c.Call<uint32_t>(sym::DrawDirectionSpriteB, AddWrap(pivot.x, MulWrap(push_x, kUnit)),
                   AddWrap(pivot.y, MulWrap(push_y, kUnit)), t.turret_direction.get(), depth, t.colour.get());
}

// ---- [bursts] --------------------------------------------------------------

template <typename Work>
void FireTurretBurst(GuestContext& c, gp<ObjectRecord> object, const TurretUnit& u, uint32_t mode) {
  Work& w = *TurretWorkOf<Work>(object);
  TurretUnitHead& t = w.t;
  const TurretBurst& burst = u.bursts[mode];
  // Leaves the countdown and the burst state untouched, unlike the holds below.
  if (t.turret_lost != 0 || gp<HitEntry>(w.hit_target)->enabled == 0) return;

  const int32_t pause = SubWrap(burst.pause_base, TurretLevelQuarter(c));
  if ((w.contact_flags & kTurretHarmlessBit) != 0 || Word(c, sym::SpawnVetoWord).get() == kTurretVetoHoldsFire ||
      Word(c, sym::Unit29_132Word).get() != 0 || Word(c, sym::ThirdHoldWord).get() != 0) {
    // Set again on each held pass, so the next shot comes a full pause after the hold ends.
    // `burst` and `shots_left` stay, so an interrupted burst later goes on with its remaining
    // passes, and until then the turret does not turn.
    t.shot_countdown = pause;
    return;
  }
  if (!UnitCountdownRunsOut(t.shot_countdown)) return;
  // Reloaded before the two position tests, so a refused pass waits the interval instead of asking
  // again at once. The last pass of a burst replaces this with the longer pause.
  t.shot_countdown = u.shot_interval;

  // Out of the field or near a player the shot waits another interval.
  if (c.Call<uint32_t>(sym::IsInsideField, t.anchor_x.get(), t.anchor_y.get()) != 1) return;
  // Only an answer of 1 lets the shot through. A refused pass returns before the recoil and the
  // pass count, so it does not use up the burst.
  if (c.Call<uint32_t>(sym::IsClearOfPlayers, t.anchor_x.get(), t.anchor_y.get()) != 1) return;

  const uint32_t turret = t.turret_direction;
  // Rounds to a multiple of 16, the nearest of 32 directions: 250 becomes 256, and 505 becomes
  // 512, which the mask turns into 0.
  const uint32_t a = (turret + 8) & 0x1F0;
  w.recoil_length = kTurretRecoil;
  // Both forms give the opposite direction. Flipping bit 8 of the rounded angle is half a turn, as
  // 64 becomes 320; the exact angle takes off 256 and is masked back into the circle.
  w.recoil_direction = burst.along_turret ? (turret - 256) & kAngleMask : a ^ 256;
  // The muzzle follows the rounded angle in all modes, even when the shot itself flies along the
  // exact one. The shift is done unsigned so a negative sine wraps cleanly; a sine value of 16000
  // puts the muzzle 31.25 pixels away.
  const int32_t muzzle_x = AddWrap(t.anchor_x, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a)) << 7));
  const int32_t muzzle_y = AddWrap(t.anchor_y, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a + 128)) << 7));
  const uint32_t aim = burst.along_turret ? turret : a;

  int32_t first_speed = burst.shots[0].speed;
  bool fires = true;
  if (!TurretPlayerStateSet(c)) {
    first_speed = burst.byte0_speed;
    // The draw is made only with the player-state byte at 0 and odds above 0, so the other cases
    // take nothing from the random sequence.
    if (burst.byte0_odds != 0) fires = c.Call<uint32_t>(sym::RandomInt, burst.byte0_odds) == 0;
  }
  for (uint32_t i = 0; fires && i < burst.count; ++i) {
    c.Call<uint32_t>(sym::FireEnemyBulletChecked, object, burst.shots[i].kind, muzzle_x, muzzle_y,
                     i == 0 ? first_speed : burst.shots[i].speed, aim, 0u);
  }

  // A burst counts its passes, fired or not.
  t.burst = 1;
  // The recoil above and this count happen even when the draw kept the bullets back, so the rhythm
  // of a burst does not depend on luck.
  t.shots_left = SubWrap(t.shots_left, 1);
  if (t.shots_left > 0) return;
  // The last pass refills the burst and frees the turret to turn. The light turret has one pass
  // per burst, so `burst` goes to 1 and back within a single call and its aim is not held between
  // calls.
  t.shots_left = u.shots_per_burst;
  t.burst = 0;
  t.shot_countdown = pause;
}

// ---- [hits] ----------------------------------------------------------------

template <typename Work>
void ThrowTurretDebris(GuestContext& c, gp<ObjectRecord> object, const Work& w, std::span<const TurretDebris> debris,
                       int32_t depth) {
  const TurretUnitHead& t = w.t;
  CreationWords& spawn = Creation(c);
  for (const TurretDebris& d : debris) {
    const int32_t at = AddWrap(depth, d.depth_step);
    if (d.clears_spawn_words) {
      // The words are shared and are not put back afterwards, so the values stay in place for what
      // is spawned next.
      spawn.kind = 0;
      spawn.number = static_cast<uint32_t>(at);
    }
    const int32_t x = d.at_anchor ? t.anchor_x : t.head.x;
    const int32_t y = AddWrap(d.at_anchor ? t.anchor_y : t.head.y, d.dy * kUnit);
    if (d.record == TurretDebris::kChip) {
      SetSpawnPosition(c, x, y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, d.kind, at);
      // A chip ends here: the layer, speed, credit and delay of its table entry have no effect.
      continue;
    }
    const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, d.kind, at, x, y);
    if (piece) piece->anchor = d.fixed_layer < 0 ? static_cast<int32_t>(t.layer.get()) : d.fixed_layer;
    // Uses the killer stored in the work area, so the hit routine has to record the attribution
    // before it throws debris.
    if (d.credited) LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
    // The angle is drawn whether or not the piece was taken.
    if (d.speed != 0) {
      const uint32_t angle = c.Call<uint32_t>(sym::RandomInt, 63u) * 8;
      c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, d.speed, angle);
    }
    if (!piece || d.delay == TurretDebris::kNow) continue;
    piece->start_delay = 2;
    if (d.delay == TurretDebris::kLateFaded) {
      piece->flags = 2;
      piece->alpha = 80;
    }
  }
}

// The part record of flames that follows the body once the turret is lost.
template <typename Work>
uint32_t AttachTurretFire(GuestContext& c, gp<ObjectRecord> object, gp<Work> work, const TurretUnit& u) {
  // The parameter block lives in this frame and is gone on return; it serves the one call below.
  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> p = frame.Alloc<OverlayParams>();
  // Passes the address of the body's x and not its value, which is what lets the flames keep to a
  // moving body.
  p->anchor = UnitXAddress(gp<UnitHead>(work.address()));
  p->offset_x = u.fire_dx;
  p->offset_y = u.fire_dy;
  // One above the body's depth, which sets the flames apart from the hull and the wreck sprite.
  p->draw_param = static_cast<uint32_t>(AddWrap(BaseDrawOrder(object), 1));
  return c.Call<uint32_t>(sym::AddObjectOverlay, object, p);
}

// Takes a hit in two stages. The first time the strength runs out the turret is lost and the
// strength refilled; the second time the unit is destroyed. All paths return 1.
template <typename Work>
uint32_t HitTurret(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<ObjectRecord> object,
                   const TurretUnit& u) {
  if ((hit->flags & kTurretHarmlessBit) != 0) return 1;
  const gp<Work> work = TurretWorkOf<Work>(object);
  Work& w = *work;
  TurretUnitHead& t = w.t;
  // Strength stays at or below 0 after the final kill, so a further hit cannot award the score or
  // throw the debris a second time.
  if (t.strength <= 0) return 1;
  t.strength = SubWrap(t.strength, hit->damage.get());
  if (t.strength > 0) return 1;

  const int32_t depth = DrawOrderOverride(object, 0);
  // Done ahead of both stages, since the credited debris and the mode 1 explosion test read these
  // words.
  TakeKillAttribution(object, hit, w.killer_word, w.killer);

  if (t.turret_lost == 0) {
    // The refill replaces the strength, so surplus damage is dropped: a light turret at 4 hit for
    // 10 falls to -6 and then stands at 80, not 74. The hit box's own value is set to match.
    t.strength = t.second_strength.get();
    box->value = static_cast<uint32_t>(t.second_strength.get());
    t.turret_lost = 1;
    // The blink compares with the new stage's full strength; it would otherwise measure the body
    // against the turret's 84.
    t.max_strength = t.strength.get();
    AwardKill(c, object, hit, u.loss_score);
    c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);
    ThrowTurretDebris(c, object, w, u.turret_debris, depth);
    w.link_key = AttachTurretFire(c, object, work, u);
    return 1;
  }

  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, u.kill_score);
  ThrowTurretDebris(c, object, w, u.body_debris, depth);

  CreationWords& spawn = Creation(c);
  // Read with the other override argument than the debris depth, then lowered by 2. The same
  // number goes into the spawn words and into the call, and the two must agree.
  const auto wreck_depth = static_cast<uint32_t>(SubWrap(DrawOrderOverride(object, 1), 2));
  SetSpawnPosition(c, t.head.x, SubWrap(t.head.y, 2 * kUnit));
  spawn.kind = 1;
  spawn.number = wreck_depth;
  // An entry may not be available; the rest of the destruction goes on without the wreck.
  if (const gp<LayerSpriteEntry> wreck{c.Call<uint32_t>(sym::SpawnLayerSprite, 1u, wreck_depth)}) {
    wreck->layer = static_cast<uint8_t>(t.layer.get());
  }
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);

  // In mode 1 a kill that carries a chain word makes no explosion.
  if (!(GameBlock::Current(c)->mode.get() == 1 && w.killer_word != 0)) {
    const auto blast_depth = static_cast<uint32_t>(SubWrap(BaseDrawOrder(object), 1));
    spawn.kind = 2;
    SetSpawnPosition(c, t.head.x, SubWrap(t.head.y, 4 * kUnit));
    spawn.number = blast_depth;
    if (const gp<EffectRecordFixed> blast{c.Call<uint32_t>(sym::SpawnEffect, 2u, blast_depth, 0u)}) {
      // The explosion is given the unit's layer, as the wreck was above.
      blast->shift_index = t.layer.get();
    }
  }
  // Reached with or without an explosion, as the last step of the destruction.
  c.Call(sym::EnlistObject, object);
  return 1;
}

// ---- [units] ---------------------------------------------------------------

using D = TurretDebris;

// The second piece is tied to layer 1 whatever the unit's own layer. The last chip resets the
// spawn words just before it is made.
constexpr TurretDebris kHeavyTurretDebris[] = {
    {D::kPiece, true, 0, 8, 1, -1, 12, false, D::kNow, false},
    {D::kPiece, true, 0, 0, 1, 1, 36, false, D::kLateFaded, false},
    {D::kChip, true, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, true, 0, 0, 1, -1, 0, false, D::kNow, true},
};
// Only the credited piece is linked to the killer, and it has no velocity; the two pieces after it
// each draw a random angle.
constexpr TurretDebris kHeavyBodyDebris[] = {
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kPiece, false, 0, 1, 2, -1, 0, true, D::kNow, false},
    {D::kPiece, false, 24, 9, 2, -1, 12, false, D::kNow, false},
    {D::kPiece, false, 4, 0, 2, -1, 36, false, D::kLateFaded, false},
};
// Only the second piece moves, at 24, so this table takes a single random angle where the heavy
// turret's takes two.
constexpr TurretDebris kLightTurretDebris[] = {
    {D::kPiece, true, -2, 7, 1, -1, 0, false, D::kNow, false},
    {D::kPiece, true, -2, 0, 1, -1, 24, false, D::kLate, false},
    {D::kChip, true, 0, 0, 1, -1, 0, false, D::kNow, true},
};
// Offsets of -2 place both pieces two pixels above the body's position.
constexpr TurretDebris kLightBodyDebris[] = {
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kChip, false, 0, 0, 1, -1, 0, false, D::kNow, false},
    {D::kPiece, false, -2, 8, 2, -1, 0, true, D::kNow, false},
    {D::kPiece, false, -2, 0, 2, -1, 24, false, D::kLateFaded, false},
};

// With the player-state byte at 0, mode 0 changes its speed from 4 to -6 and fires only on a draw
// of 0 out of 2; modes 1 and 2 keep -16 and make no draw.
constexpr TurretUnit kHeavyTurret = {
    .init = sym::HeavyTurretEnemy_Init,
    .anim_event = sym::HeavyTurretEnemy_AnimEvent,
    .on_hit = sym::HeavyTurretEnemy_HitHandler,
    .update = sym::HeavyTurretEnemy_Update,
    .draw = sym::HeavyTurretEnemy_Draw,
    .release = sym::HeavyTurretEnemy_MessageHandler,
    .modes = {sym::HeavyTurretEnemy_AttackMode0, sym::HeavyTurretEnemy_AttackMode1, sym::HeavyTurretEnemy_AttackMode2},
    .anchor_dx = -4 * kUnit,
    .anchor_dy = 12 * kUnit,
    .layer3_depth = 0,
    .tread_interval = 3,
    .strength = 176,
    .second_strength = 176,
    .shots_per_burst = 2,
    .shot_interval = 3,
    .bursts = {{{{18, 4}, {}}, 1, -6, 2, true, 68},
               {{{18, -16}, {}}, 1, -16, 0, false, 68},
               {{{17, -16}, {18, -14}}, 2, -16, 0, false, 68}},
    .base_sprite = 15753,
    .base_offsets = sym::HeavyTurretBaseOffsets,
    .base_dx = -2 * kUnit,
    .base_dy = -12 * kUnit,
    .hull_sprite = 15014,
    .hull_offsets = sym::HeavyTurretHullOffsets,
    .wreck_dx = -4 * kUnit,
    .wreck_dy = 4 * kUnit,
    .loss_score = 320,
    .kill_score = 460,
    .fire_dx = -4 * kUnit,
    .fire_dy = 16 * kUnit,
    .turret_debris = kHeavyTurretDebris,
    .body_debris = kHeavyBodyDebris,
};

// With one pass per burst, the shot interval of 4 matters only after a refused pass, since a
// completed pass sets the pause instead. Here mode 1 also has odds, 3, when the player-state byte
// is 0.
constexpr TurretUnit kLightTurret = {
    .init = sym::LightTurretEnemy_Init,
    .anim_event = sym::LightTurretEnemy_AnimEvent,
    .on_hit = sym::LightTurretEnemy_HitHandler,
    .update = sym::LightTurretEnemy_Update,
    .draw = sym::LightTurretEnemy_Draw,
    .release = sym::LightTurretEnemy_MessageHandler,
    .modes = {sym::LightTurretEnemy_AttackMode0, sym::LightTurretEnemy_AttackMode1, sym::LightTurretEnemy_AttackMode2},
    .anchor_dx = 0,
    .anchor_dy = 6 * kUnit,
    .layer3_depth = 111,
    .tread_interval = 4,
    .strength = 84,
    .second_strength = 80,
    .shots_per_burst = 1,
    .shot_interval = 4,
    .bursts = {{{{15, -2}, {}}, 1, -12, 2, true, 68},
               {{{15, -16}, {}}, 1, -16, 3, false, 72},
               {{{17, -16}, {15, -14}}, 2, -16, 0, false, 72}},
    .base_sprite = 15721,
    .base_offsets = sym::LightTurretBaseOffsets,
    .base_dx = 4 * kUnit,
    .base_dy = -6 * kUnit,
    .hull_sprite = 14822,
    .hull_offsets = sym::LightTurretHullOffsets,
    .wreck_dx = 0,
    .wreck_dy = -2 * kUnit,
    .loss_score = 230,
    .kill_score = 360,
    .fire_dx = 0,
    .fire_dy = 10 * kUnit,
    .turret_debris = kLightTurretDebris,
    .body_debris = kLightBodyDebris,
};

// The routines of one unit: its work area and numbers.
template <typename Work, const TurretUnit& U>
struct TurretRoutines {
  // These wrappers fix the work type and the table together, so a routine cannot pair one unit's
  // numbers with the other's layout.
  static void Init(GuestContext& c, gp<ObjectRecord> object) { SetUpTurret<Work>(c, object, U); }
  static void Update(GuestContext& c, gp<ObjectRecord> object) { UpdateTurret<Work>(c, object, U); }
  static void Draw(GuestContext& c, gp<ObjectRecord> object) { DrawTurret<Work>(c, object, U); }
  static uint32_t Hit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<ObjectRecord> object) {
    return HitTurret<Work>(c, hit, box, object, U);
  }
  // The mode is fixed at compile time and indexes `bursts` directly, so it must be 0, 1 or 2.
  template <uint32_t Mode>
  static void TurretAttack(GuestContext& c, gp<ObjectRecord> object) {
    FireTurretBurst<Work>(c, object, U, Mode);
  }
};
using Heavy = TurretRoutines<HeavyTurretWork, kHeavyTurret>;
using Light = TurretRoutines<LightTurretWork, kLightTurret>;

}  // namespace

// The common build's facing bursts stand in for the attack routines.
ORVANE_ROUTINE_VERSIONS(sym::HeavyTurretEnemy_AttackMode2, &BuildDescriptor::facing_shot_motions,
                        &Heavy::TurretAttack<2>, &FacingBurstMotionMode2);
ORVANE_ROUTINE_VERSIONS(sym::HeavyTurretEnemy_AttackMode1, &BuildDescriptor::facing_shot_motions,
                        &Heavy::TurretAttack<1>, &FacingBurstMotionMode1);
ORVANE_ROUTINE_VERSIONS(sym::HeavyTurretEnemy_AttackMode0, &BuildDescriptor::facing_shot_motions,
                        &Heavy::TurretAttack<0>, &FacingBurstMotionMode0);
// Drawing, update, hits and set-up are registered with one routine each; only the attack routines
// have a second version to choose from.
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_Draw, Heavy::Draw);
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_Update, Heavy::Update);
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_HitHandler, Heavy::Hit);
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_Init, Heavy::Init);
// The light turret's alternatives are the B motions, separate from the heavy turret's, so the two
// sets must not be exchanged.
ORVANE_ROUTINE_VERSIONS(sym::LightTurretEnemy_AttackMode2, &BuildDescriptor::facing_shot_motions,
                        &Light::TurretAttack<2>, &FacingBurstMotionBMode2);
ORVANE_ROUTINE_VERSIONS(sym::LightTurretEnemy_AttackMode1, &BuildDescriptor::facing_shot_motions,
                        &Light::TurretAttack<1>, &FacingBurstMotionBMode1);
ORVANE_ROUTINE_VERSIONS(sym::LightTurretEnemy_AttackMode0, &BuildDescriptor::facing_shot_motions,
                        &Light::TurretAttack<0>, &FacingBurstMotionBMode0);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_Draw, Light::Draw);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_Update, Light::Update);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_HitHandler, Light::Hit);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_Init, Light::Init);

}  // namespace orvane::module
