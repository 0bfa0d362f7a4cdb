// The turret crawlers' shared steps (set-up, frame, drawing and the two
// destructions), the script event routine both crawlers run, and the heavy
// crawler's routines. Its release and firing routines are the turret
// classes' shared ones (directed_fire.cpp).
#include "generated/module/enemies/heavy_turret_crawler.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Set-up gives a crawler depth 100, or 120 when its layer word is 3. The Low name refers to that
// layer, not to a smaller depth.
constexpr int32_t kSwayCrawlerDepth = 100, kSwayCrawlerLowLayerDepth = 120;
constexpr uint32_t kSwayCrawlerLowLayer = 3;
constexpr int32_t kSwayCrawlerHoldFireDelay = 64;
constexpr uint32_t kSwayCrawlerGunTurn = 4;
constexpr int32_t kSwayCrawlerMuzzleDy = 4 * kUnit;
// Each moving frame adds 13 times the sine to the offset and drawing divides by 10, so the turret
// moves by 1.3 times the sine while the work area keeps whole numbers.
constexpr int32_t kSwayCrawlerSwayGain = 13, kSwayCrawlerSwayScale = 10;
constexpr int32_t kSwayCrawlerTrackFrames = 6, kSwayCrawlerSlowTrackSpeed = 8, kSwayCrawlerSlowTrackPeriod = 5;
constexpr uint32_t kSwayCrawlerShadowSprites = 15721;
constexpr int32_t kSwayCrawlerShadowDx = 4;
constexpr uint32_t kSwayCrawlerDirections = 31;
// The burning overlay a lost turret leaves on the hull.
constexpr int32_t kSwayCrawlerFireOffsetY = 12 * kUnit;
constexpr uint32_t kSwayCrawlerFireDepth = 101;
constexpr uint32_t kSwayCrawlerWreckKind = 1;

// A countdown runs out when it goes below 0.
bool SwayCrawlerRunsOut(be<int32_t>& countdown) {
  // Because zero does not count as run out, a reload of N gives one event every N + 1 calls: a
  // reload of 1 goes 1, 0, -1 and fires on the second call.
  countdown = SubWrap(countdown, 1);
  return countdown < 0;
}

template <typename Work>
void SpawnSwayCrawlerEffects(GuestContext& c, gp<ObjectRecord> object, const Work& w, const SwayCrawlerStage& stage,
                             int32_t depth) {
  // Entries are handled in table order. The position has to be set before each spawn call, since
  // it is not among the call's arguments.
  for (const SwayCrawlerEffect& e : stage.effects) {
    SetSpawnPosition(c, e.at_gun ? w.gun_x.get() : w.x.get(),
                     AddWrap(e.at_gun ? w.gun_y.get() : w.y.get(), e.dy * kUnit));
    const gp<DebrisRecord> fx(c.Call<uint32_t>(sym::SpawnDelayedEffect, e.kind, AddWrap(depth, e.depth_step)));
    if (fx) fx->link = e.fixed_layer < 0 ? w.layer.get() : static_cast<uint32_t>(e.fixed_layer);
    if (e.extra == SwayCrawlerEffect::kAttribution) {
      LinkEffectToKill(c, gp<DelayedEffectRecord>(fx.address()), object, w.killer_word.get(), w.killer.get());
    }
    // The angle is drawn whether or not the effect was made.
    if (e.speed != 0) {
      // Multiplying by 8 keeps the angle on multiples of 8 in the 512-step circle.
      const uint32_t angle = c.Call<uint32_t>(sym::RandomInt, 63u) * 8;
      c.Call<uint32_t>(sym::SetVelocityFromAngle, fx, e.speed, angle);
    }
    // Only kFrameBase and kTrail get past this line, and only with a real effect record, so the
    // writes below need no further null test.
    if (!fx || e.extra == SwayCrawlerEffect::kNone || e.extra == SwayCrawlerEffect::kAttribution) continue;
    fx->look = 2;
    if (e.extra == SwayCrawlerEffect::kTrail) {
      fx->value = 2;
      fx->alpha = 80;
    }
  }
}

// The overlay of flames that follows the hull once the turret is lost.
template <typename Work>
void AttachSwayCrawlerFire(GuestContext& c, gp<ObjectRecord> object, gp<Work> work) {
  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> p = frame.Alloc<OverlayParams>();
  // The anchor is the address of the work area's x word, not a copy of the position, so the
  // overlay can follow the hull as Update moves it.
  p->anchor = work.address() + static_cast<uint32_t>(offsetof(Work, x));
  p->offset_y = kSwayCrawlerFireOffsetY;
  p->draw_param = kSwayCrawlerFireDepth;
  work->link_key = c.Call<uint32_t>(sym::AddChildLink, object, p);
}

}  // namespace

template <typename Work>
gp<Work> SetUpSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerSetUp& s) {
  // The work area and the hit target are both needed. Without either, a null pointer goes back
  // before the class routines are installed, so a caller must test the result before writing its
  // own words.
  const gp<UnitHead> head = TakeUnitWork(c, object, Work::kSize);
  if (!head) return gp<Work>();
  const gp<Work> work(head.address());
  Work& w = *work;
  const int32_t e = s.box_extent;
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, s.on_hit, {e, e, e, e});
  if (!entry) return gp<Work>();
  w.hit_target = entry.address();

  object->draw_order = kSwayCrawlerDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  // The script starts before the gun angle is copied from the direction further down, so any
  // direction it stores on starting is the one the gun begins with.
  StartScriptNow(c, object, s.anim_event);
  w.layer = StartLayer(object);
  if (w.layer == kSwayCrawlerLowLayer) object->draw_order = kSwayCrawlerLowLayerDepth;

  w.track_period = 4;
  // This starting muzzle lasts only until Update reaches its gun step, which puts the muzzle at
  // the hull's x and at y plus 4 pixels.
  w.gun_x = AddWrap(w.x, s.gun_dx * kUnit);
  w.gun_y = AddWrap(w.y, s.gun_dy * kUnit);
  w.gun_turn_delay = 1;
  w.gun_angle = static_cast<uint32_t>(w.direction.get());
  // With a delay and period of 1 the gun turns on every second update.
  w.gun_turn_period = 1;
  // The remainder gives frame 0, 1 or 2 of the six. The seed is stepped here only for crawlers
  // that ask for it, which shifts the seeds of the draws below.
  if (s.random_track_frame) w.track_frame = static_cast<int32_t>(StepUnitSeed(c) % 3);
  // The phase starts between 256 and 652, past the 512-step circle at the top. The first moving
  // frame masks it: 652 plus a step of 8 is 660, which becomes 148.
  w.sway_phase = static_cast<int32_t>(256 + 44 * (StepUnitSeed(c) % 10));

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  // In modes 3 and above the strengths and the first fire delay are not written here, though the
  // routine choice and the hold-fire wait below still run.
  if (mode < 3) {
    const uint32_t level = Word(c, sym::DifficultyLevel).get();
    const auto r = static_cast<int32_t>(StepUnitSeed(c) & 15);
    w.strength = s.strength;
    w.hull_strength = s.hull_strength;
    // With the heavy crawler's values, a draw of 10 and level 40, mode 0 gives 10 - 5 + 80 = 85
    // frames. Modes 1 and 2 take 120 >> 4 = 7 instead, giving 10 - 7 + 64 = 67.
    w.fire_delay = mode == 0 ? AddWrap(SubWrap(r, static_cast<int32_t>(level >> s.mode0_level_shift)), s.mode0_delay)
                             : AddWrap(SubWrap(r, static_cast<int32_t>(MulWrap(3u, level) >> 4)), s.later_delay);
  }
  SetModeRoutine(c, object, mode, s.fire_modes[0], s.fire_modes[1], s.fire_modes[2]);
  if (PlayerStateHoldsFire(c)) w.fire_delay = AddWrap(w.fire_delay, kSwayCrawlerHoldFireDelay);
  // This copy must follow the strength's assignment, as the low-strength blink compares the two.
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, s.update, s.draw, s.release);
  return work;
}

template <typename Work>
void UpdateSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerMotion& m) {
  const gp<Work> work(object->work_address);
  Work& w = *work;
  const gp<HitEntry> entry(w.hit_target);
  const uint32_t hits = UnitHitFlash(entry, w.colour, w.hit_count);
  // The blink may replace the colour only on a frame without hit flags, so it never hides a hit
  // flash, and only once the hull is the part being shot at.
  if ((hits & kCellHitFlags) == 0 && w.turret_lost != 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  // When a pause stops travel, the move, the sway and the out-of-sight test are skipped together,
  // while the gun and tracks below still step.
  if (!(m.pause_stops_travel && ModulePaused(c))) {
    MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.direction.get()), w.layer);
    if (w.speed != 0) {
      w.sway_phase = AddWrap(w.sway_phase, m.sway_step) & static_cast<int32_t>(kAngleMask);
      // Adding 128, a quarter of the circle, reads the sine as a cosine. The offset sums these
      // steps, and over a whole cycle the rises and falls cancel, so the turret swings instead of
      // drifting away.
      w.sway_offset = AddWrap(w.sway_offset,
                              MulWrap(kSwayCrawlerSwayGain, Sine(c, static_cast<uint32_t>(w.sway_phase.get()) + 128)));
    }
    // A true result ends the frame at once, so the gun and tracks are not stepped for an object
    // that is leaving.
    if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.x, w.y, w.layer)) return;
  }

  w.gun_x = w.x.get();
  w.gun_y = AddWrap(w.y, kSwayCrawlerMuzzleDy);
  if (SwayCrawlerRunsOut(w.gun_turn_delay)) {
    w.gun_turn_delay = w.gun_turn_period.get();
    // The aim is taken from the hull's position, not from the muzzle set just above.
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), w.y.get());
    // Each turn covers at most 4 angle units, so a half circle of 256 units takes 64 turns, or 128
    // frames at the set-up period.
    w.gun_angle = TurnAngle(aim, w.gun_angle, kSwayCrawlerGunTurn);
  }

  // The speed test comes first, so a stopped crawler does not use up its track delay and carries
  // on from the same count when it moves again.
  if (w.speed != 0 && SwayCrawlerRunsOut(w.track_delay)) {
    // The normal reload of 4 changes the frame every fifth moving frame. At speed 8 or less a
    // slow-tracked crawler reloads 5 and changes every sixth.
    w.track_delay =
        m.slow_tracks && w.speed <= kSwayCrawlerSlowTrackSpeed ? kSwayCrawlerSlowTrackPeriod : w.track_period.get();
    w.track_frame = AddWrap(w.track_frame, 1);
    if (w.track_frame == kSwayCrawlerTrackFrames) w.track_frame = 0;
  }
}

template <typename Work>
void DrawSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerLooks& looks) {
  const Work& w = *gp<Work>(object->work_address);
  // The shadow, hull and turret share one depth and are submitted in that order.
  const auto depth = static_cast<uint32_t>(BaseDrawOrder(object));
  // Adding 8 rounds to the nearest of 32 directions, each 16 units wide: 7 gives 0 and 8 gives 1.
  // The mask closes the circle, so 504 becomes 32 and then 0.
  const uint32_t d = static_cast<uint32_t>(AddWrap(w.direction, 8) >> 4) & kSwayCrawlerDirections;
  const ScreenPoint hull = ToScreen(object, w.x, w.y);

  const BodyOffset s = FramePixels(c.Address(looks.shadow_offsets), d);
  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kSwayCrawlerShadowSprites) + d,
                        AddWrap(hull.x, (s.dx + kSwayCrawlerShadowDx) * kUnit),
                        AddWrap(hull.y, (s.dy + looks.shadow_dy) * kUnit), depth),
             kShadowPattern);

  // The hull has six track frames in a row for each direction, so direction 5 with track frame 2
  // is index 32, in the offset table and the sprites alike.
  const uint32_t f = 6 * d + static_cast<uint32_t>(w.track_frame.get());
  const BodyOffset h = FramePixels(c.Address(looks.hull_offsets), f);
  // The colour is written only if a sprite command came back.
  if (const gp<SpriteCommand> sprite =
          DrawSprite(c, BuildSpriteId(looks.hull_sprites) + f, AddWrap(hull.x, (h.dx + looks.hull_dx) * kUnit),
                     AddWrap(hull.y, h.dy * kUnit), depth)) {
    sprite->colour = w.colour.get();
  }

  if (w.turret_lost != 0) return;
  const ScreenPoint gun = ToScreen(object, w.gun_x, w.gun_y);
  const BodyOffset t = FramePixels(c.Address(looks.turret_offsets), d);
  // The sway shifts only the drawn turret, not the muzzle or the hull. An offset of 655360 divided
  // by 10 is 65536, one pixel in 16.16.
  const int32_t y = AddWrap(AddWrap(gun.y, (t.dy + looks.turret_dy) * kUnit), w.sway_offset / kSwayCrawlerSwayScale);
  if (const gp<SpriteCommand> sprite =
          DrawSprite(c, BuildSpriteId(looks.turret_sprites) + d, AddWrap(gun.x, t.dx * kUnit), y, depth)) {
    sprite->colour = w.colour.get();
  }
}

template <typename Work>
uint32_t HitSwayCrawler(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<Work> work,
                        const SwayCrawlerDeath& death) {
  Work& w = *work;
  const gp<ObjectRecord> object(w.owner);
  // A hit that is not fatal to the current part ends here with 1, the result that means the
  // crawler lives on.
  if (!TakeFatalHit(object, hit, w)) return 1;

  const int32_t depth = DrawOrderOverride(object, 0);
  CreationWords& spawn = Creation(c);

  if (w.turret_lost == 0) {
    const SwayCrawlerStage& stage = death.turret;
    // The hull's strength replaces the spent turret strength in both the work area and the hit
    // box, so the next hits count against the hull.
    w.strength = w.hull_strength.get();
    box->value = static_cast<uint32_t>(w.hull_strength.get());
    // This flag sends the next fatal hit to the hull stage, stops the turret being drawn and
    // allows the low-strength blink.
    w.turret_lost = 1;
    // The blink's reference moves to the hull's strength too, or the hull would be judged against
    // the turret's.
    w.max_strength = w.strength.get();
    AwardKill(c, object, hit, stage.score);
    c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);
    SpawnSwayCrawlerEffects(c, object, w, stage, depth);
    const auto particle_depth = static_cast<uint32_t>(AddWrap(depth, 1));
    // Depth and kind are written once for the whole loop, while the position is set again before
    // each particle.
    spawn.number = particle_depth;
    spawn.kind = 0;
    for (uint32_t i = 0; i < stage.particles; ++i) {
      SetSpawnPosition(c, w.gun_x, w.gun_y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, particle_depth);
    }
    AttachSwayCrawlerFire(c, object, work);
    return 1;
  }

  const SwayCrawlerStage& stage = death.hull;
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, stage.score);
  for (uint32_t i = 0; i < stage.particles; ++i) {
    SetSpawnPosition(c, w.x, w.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, static_cast<uint32_t>(AddWrap(depth, 1)));
  }
  SpawnSwayCrawlerEffects(c, object, w, stage, depth);

  // The wreck's depth comes from a second DrawOrderOverride call with 1 as its argument, less 2,
  // not from the depth the effects used.
  const auto wreck_depth = static_cast<uint32_t>(SubWrap(DrawOrderOverride(object, 1), 2));
  SetSpawnPosition(c, w.x, AddWrap(w.y, stage.wreck_dy * kUnit));
  spawn.kind = kSwayCrawlerWreckKind;
  spawn.number = wreck_depth;
  if (const gp<LayerSpriteEntry> wreck{c.Call<uint32_t>(sym::SpawnLayerSprite, kSwayCrawlerWreckKind, wreck_depth)}) {
    wreck->layer = static_cast<uint8_t>(w.layer.get());
  }
  // The target is switched off before the object is enlisted at the end, and this happens whether
  // or not an explosion follows.
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);

  // In mode 1 a kill that carries a chain word makes no explosion.
  if (!(GameBlock::Current(c)->mode.get() == 1 && w.killer_word != 0)) {
    // The explosion lies one below the base draw order, without the override used for the other
    // effects.
    const auto blast_depth = static_cast<uint32_t>(SubWrap(BaseDrawOrder(object), 1));
    SetSpawnPosition(c, w.x, w.y);
    spawn.kind = stage.explosion;
    spawn.number = blast_depth;
    if (const gp<EffectRecordFixed> blast{c.Call<uint32_t>(sym::SpawnEffect, stage.explosion, blast_depth, 0u)}) {
      blast->shift_index = w.layer.get();
    }
  }
  c.Call(sym::EnlistObject, object);
  // Zero is returned only here, after the hull's destruction.
  return 0;
}

// The template bodies are in this source file, so other sources can link only to the
// instantiations listed here. A further work type needs its own four lines.
template gp<HeavyTurretCrawlerWork> SetUpSwayCrawler(GuestContext&, gp<ObjectRecord>, const SwayCrawlerSetUp&);
template gp<SwayingTurretCrawlerWork> SetUpSwayCrawler(GuestContext&, gp<ObjectRecord>, const SwayCrawlerSetUp&);
template void UpdateSwayCrawler<HeavyTurretCrawlerWork>(GuestContext&, gp<ObjectRecord>, const SwayCrawlerMotion&);
template void UpdateSwayCrawler<SwayingTurretCrawlerWork>(GuestContext&, gp<ObjectRecord>, const SwayCrawlerMotion&);
template void DrawSwayCrawler<HeavyTurretCrawlerWork>(GuestContext&, gp<ObjectRecord>, const SwayCrawlerLooks&);
template void DrawSwayCrawler<SwayingTurretCrawlerWork>(GuestContext&, gp<ObjectRecord>, const SwayCrawlerLooks&);
template uint32_t HitSwayCrawler(GuestContext&, gp<HitRecord>, gp<HitShapeParams>, gp<HeavyTurretCrawlerWork>,
                                 const SwayCrawlerDeath&);
template uint32_t HitSwayCrawler(GuestContext&, gp<HitRecord>, gp<HitShapeParams>, gp<SwayingTurretCrawlerWork>,
                                 const SwayCrawlerDeath&);

namespace {

// Turret and hull have 176 each, so both stages together take 352 points of strength.
constexpr SwayCrawlerSetUp kHeavyCrawlerSetUp = {
    .box_extent = 28,
    .gun_dx = -4,
    .gun_dy = 8,
    .random_track_frame = false,
    .strength = 176,
    .hull_strength = 176,
    .mode0_level_shift = 3,
    .mode0_delay = 80,
    .later_delay = 64,
    .anim_event = sym::HeavyTurretCrawler_AnimEvent,
    .on_hit = sym::HeavyTurretCrawler_OnHit,
    .update = sym::HeavyTurretCrawler_Update,
    .draw = sym::HeavyTurretCrawler_Draw,
    .release = sym::HeavyTurretCrawler_OnRelease,
    .fire_modes = {sym::HeavyTurretCrawler_AltMotionMode0, sym::HeavyTurretCrawler_AltMotionMode1,
                   sym::HeavyTurretCrawler_AltMotionMode2},
};
// Counted as shot times less one, so 2 stands for three shot times.
constexpr int32_t kHeavyCrawlerBurst = 2;

// At 8 units a moving frame, one sway cycle of 512 takes 64 moving frames.
constexpr SwayCrawlerMotion kHeavyCrawlerMotion = {.sway_step = 8, .pause_stops_travel = true, .slow_tracks = true};

// The hull uses 32 directions times 6 track frames, 192 sprites from 10051 to 10242, so the turret
// set follows directly at 10243.
constexpr SwayCrawlerLooks kHeavyCrawlerLooks = {
    .shadow_offsets = sym::HeavyCrawlerShadowOffsets,
    .hull_offsets = sym::HeavyCrawlerHullOffsets,
    .turret_offsets = sym::HeavyCrawlerTurretOffsets,
    .hull_sprites = 10051,
    .turret_sprites = 10243,
    .shadow_dy = -12,
    .hull_dx = -4,
    .turret_dy = 0,
};

// Both effects start at the muzzle. The first takes the crawler's layer word, the second is given
// layer 1.
constexpr SwayCrawlerEffect kHeavyTurretEffects[] = {
    {.kind = 8,
     .depth_step = 1,
     .at_gun = true,
     .dy = 0,
     .fixed_layer = -1,
     .speed = 12,
     .extra = SwayCrawlerEffect::kNone},
    {.kind = 0,
     .depth_step = 1,
     .at_gun = true,
     .dy = 0,
     .fixed_layer = 1,
     .speed = 36,
     .extra = SwayCrawlerEffect::kTrail},
};
// Only the first entry carries the kill attribution, and its speed of 0 means it is given no
// velocity and draws no random angle. Depth step 2 puts all three one above the hull stage's
// particles.
constexpr SwayCrawlerEffect kHeavyHullEffects[] = {
    {.kind = 1,
     .depth_step = 2,
     .at_gun = false,
     .dy = 0,
     .fixed_layer = -1,
     .speed = 0,
     .extra = SwayCrawlerEffect::kAttribution},
    {.kind = 9,
     .depth_step = 2,
     .at_gun = false,
     .dy = 24,
     .fixed_layer = -1,
     .speed = 12,
     .extra = SwayCrawlerEffect::kNone},
    {.kind = 0,
     .depth_step = 2,
     .at_gun = false,
     .dy = 4,
     .fixed_layer = -1,
     .speed = 36,
     .extra = SwayCrawlerEffect::kTrail},
};
// The turret stage's wreck offset and explosion kind are not read, since the first destruction
// returns before those steps.
constexpr SwayCrawlerDeath kHeavyCrawlerDeath = {
    .turret = {.score = 220, .effects = kHeavyTurretEffects, .particles = 4, .wreck_dy = 0, .explosion = 0},
    .hull = {.score = 450, .effects = kHeavyHullEffects, .particles = 6, .wreck_dy = 0, .explosion = 3},
};

// The burst count is settled before it is copied to the burst length, so both start equal: 2
// normally in modes 0 to 2, and 0 while fire is held back.
void HeavyTurretCrawlerInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HeavyTurretCrawlerWork> work = SetUpSwayCrawler<HeavyTurretCrawlerWork>(c, object, kHeavyCrawlerSetUp);
  if (!work) return;
  HeavyTurretCrawlerWork& w = *work;
  // One shot time per burst while the player-state byte holds fire back.
  if (GameBlock::Current(c)->mode.get() < 3) w.burst_left = kHeavyCrawlerBurst;
  if (PlayerStateHoldsFire(c)) w.burst_left = 0;
  w.burst_length = w.burst_left.get();
}

void HeavyTurretCrawlerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  UpdateSwayCrawler<HeavyTurretCrawlerWork>(c, object, kHeavyCrawlerMotion);
}

void HeavyTurretCrawlerDraw(GuestContext& c, gp<ObjectRecord> object) {
  DrawSwayCrawler<HeavyTurretCrawlerWork>(c, object, kHeavyCrawlerLooks);
}

// The heavy crawler adds only its table of effects and scores: 220 for the turret, then 450 for
// the hull.
uint32_t HeavyTurretCrawlerOnHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box,
                                 gp<HeavyTurretCrawlerWork> work) {
  return HitSwayCrawler(c, hit, box, work, kHeavyCrawlerDeath);
}

}  // namespace

// The script steers the crawler (either one: their course and target words
// lie at one place) and switches its target on and off.
XRT_GUEST_ROUTINE(sym::HeavyTurretCrawler_AnimEvent, FollowScriptCourse<HeavyTurretCrawlerWork>);
// Using the heavy crawler's type here is sound only while the header's static asserts on speed,
// direction and hit_target hold.
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_AnimEvent, FollowScriptCourse<HeavyTurretCrawlerWork>);
// These symbols must match those in kHeavyCrawlerSetUp, through which the object is given its
// routines.
XRT_GUEST_ROUTINE(sym::HeavyTurretCrawler_Draw, HeavyTurretCrawlerDraw);
XRT_GUEST_ROUTINE(sym::HeavyTurretCrawler_Update, HeavyTurretCrawlerUpdate);
XRT_GUEST_ROUTINE(sym::HeavyTurretCrawler_OnHit, HeavyTurretCrawlerOnHit);
// Every library sets the crawler up with these steps: the other libraries
// read no player-state byte (PlayerStateHoldsFire is false there), so their
// first delay has no added wait and their bursts keep three shot times.
XRT_GUEST_ROUTINE(sym::HeavyTurretCrawler_Init, HeavyTurretCrawlerInit);

}  // namespace orvane::module
