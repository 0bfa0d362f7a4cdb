// The opening gun pod: a heavily armoured shell of eleven pieces around a
// tinted core that drifts along its script's course. Below 192 pixels it
// attacks in a fixed cycle (aimed volleys from one muzzle, the shell opening,
// paired shots from two muzzles, the shell closing) with one attack routine
// per game mode. It shrugs off hits for its first frames, dies in a long,
// staged sequence of blasts and leaves quietly above the screen. Type 90
// rides on a carrier with a script of its own, 91 is the sideways variant
// and 85 holds its attack until it can be hit.
//
// Index:
//   [work]      the work area and the module's tables
//   [set-up]    Init, the script events
//   [hit]       the fatal hit and its debris
//   [update]    the staged destruction, the final burst, travel
//   [draw]      the shell and the core
//   [attack]    the cycle and the three modes' shots
//
// The release routine is the shared one that gives back the hit target kept
// at work-area +124 (ReleaseListedEntryHSecond at this type's address).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [work] ----------------------------------------------------------------

struct OpeningGunPodWork {
  UnitHead head;
  be<int32_t> spawn_kind;       // the record's type at Init: 90, 91 or 85
  be<int32_t> script_number;    // the carried variant's script (1 attacks sooner)
  be<uint32_t> carrier_motion;  // the carrier's (dx, dy) pair, 0 for none
  be<int32_t> sideways;
  be<int32_t> shield_timer;  // frames in which hits do no damage
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> anim_delay, anim_period, anim_frame;  // shell wobble, 0..11
  be<int32_t> open_delay, open_period, open_step;   // shell opening, 0..11
  be<int32_t> opened;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<int32_t> layer;
  be<uint32_t> killer_word, killer;
  // Where the hit target lies is read two ways. Packed word after word in
  // the order of the work area's fields, it would follow the killer at +96,
  // and the fields would end at +200 of the 244 bytes the init asks for. The
  // release routine, one piece of code shared by this type and two others,
  // takes the hit target from +124. The release code serves all three
  // types, so its offset holds: the hit target lies at +124 and the fields
  // after it follow in their order; the 28 bytes between are not used here.
  uint8_t unused_96[28];
  be<uint32_t> hit_target;
  be<int32_t> attack_state;  // 0..6
  be<int32_t> attack_wait;
  be<int32_t> shot_speed;
  be<int32_t> volley_delay, volley_period;
  be<int32_t> shot_delay, shot_period;
  be<int32_t> volley_shots_left, volley_shots;
  be<int32_t> burst_left, burst_total;
  be<int32_t> volley_aim;
  be<int32_t> pair_delay, pair_period;
  be<int32_t> pairs_left, pairs_total;
  be<int32_t> pair_speed;
  be<int32_t> pair_aim;
  be<int32_t> left_aim, right_aim;
  be<int32_t> death_state;  // 0 alive, 1 just destroyed, 2 first blasts, 3 table blasts
  be<int32_t> death_timer;
  be<int32_t> blast_delay, blast_period, blast_index;
};
XRT_CHECK_OFFSET(OpeningGunPodWork, spawn_kind, 12);
XRT_CHECK_OFFSET(OpeningGunPodWork, shield_timer, 28);
XRT_CHECK_OFFSET(OpeningGunPodWork, opened, 64);
XRT_CHECK_OFFSET(OpeningGunPodWork, layer, 84);
XRT_CHECK_OFFSET(OpeningGunPodWork, killer, 92);
XRT_CHECK_OFFSET(OpeningGunPodWork, hit_target, 124);
XRT_CHECK_OFFSET(OpeningGunPodWork, attack_state, 128);
XRT_CHECK_OFFSET(OpeningGunPodWork, pair_aim, 196);
XRT_CHECK_OFFSET(OpeningGunPodWork, death_state, 208);
XRT_CHECK_OFFSET(OpeningGunPodWork, blast_index, 224);
XRT_CHECK_SIZE(OpeningGunPodWork, 228);

constexpr uint32_t kPodWorkSize = 244;
static_assert(sizeof(OpeningGunPodWork) <= kPodWorkSize);

// One entry of the two blast tables.
struct PodBlast {
  be<uint32_t> kind;
  be<uint32_t> variant;  // its low half goes to the effect's flags
  be<int32_t> dx, dy;    // 16.16
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> delay;  // to the next blast (second table)
  uint8_t unused_28[8];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(PodBlast, mirror, 36);
XRT_CHECK_SIZE(PodBlast, 40);

constexpr uint32_t kPodScripts = 2;
constexpr int32_t kFirstBlasts = 4, kTableBlasts = 18;
constexpr int32_t kShellFrames = 12;
constexpr uint32_t kSidewaysPairs = 12;  // the sideways half of the offset tables

constexpr int32_t kCarriedKind = 90, kSidewaysKind = 91, kHeldKind = 85;
constexpr int32_t kPodAttackHeight = 192 * kUnit;
constexpr int32_t kPodDepartureHeight = -48 * kUnit;
constexpr uint32_t kPodDyingColour = 0x00FFFFFF;
constexpr uint32_t kPodScore = 5120;
constexpr uint32_t kPodBox = 1, kPodHitLayer = 0;
constexpr UnitBox kPodReach{40, 40, 60, 48};

gp<OpeningGunPodWork> PodWorkOf(gp<ObjectRecord> object) { return gp<OpeningGunPodWork>(object->work_address); }
gp<HitEntry> PodTarget(const OpeningGunPodWork& w) { return gp<HitEntry>(w.hit_target); }
gp<ObjectRecord> PodRecord(const OpeningGunPodWork& w) { return gp<ObjectRecord>(w.head.owner); }

int32_t PodPx(int32_t pixels) { return pixels * kUnit; }

// The death depth: the record's first override group, or its draw depth.
int32_t PodDeathDepth(gp<ObjectRecord> object) { return DrawOrderOverride(object, 0); }

// ---- [set-up] --------------------------------------------------------------

// The strength and shield of each game mode; a mode of 3 or more leaves
// both 0.
struct PodModeSetUp {
  int32_t strength, strong_strength;  // the latter for a strength class of 384 or more
  int32_t shield, class_130_shield;
};
constexpr PodModeSetUp kPodModes[] = {
    {3968, 4992, 96, 128},
    {4480, 6016, 96, 128},
    {4992, 6528, 128, 160},
};

void OpeningGunPodInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OpeningGunPodWork> work(TakeUnitWork(c, object, kPodWorkSize, kUnitWorkTag, ScoreLink::kKeep).address());
  if (!work) return;
  OpeningGunPodWork& w = *work;

  // Without a hit target the pod lives on unhittable: every use of the
  // target is skipped.
  const gp<HitEntry> target(c.Call<uint32_t>(sym::RegisterHitEntry, kPodBox, kPodHitLayer));
  w.hit_target = target.address();
  if (target) {
    target->context = work.address();
    target->handler = c.Address(sym::OpeningGunPod_OnHit);
    target->enabled = 1;
  }

  object->draw_order = 90;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::OpeningGunPod_AnimEvent);

  w.layer = LayerIndex(object);
  if (w.layer == 2) object->draw_order = 120;
  w.open_period = 2;
  w.anim_period = 2;

  const uint32_t mode = GameBlock::Current(c)->mode;
  const auto strength_class = static_cast<int32_t>(object->spawn_word_a.get());
  if (mode < 3) {
    const PodModeSetUp& m = kPodModes[mode];
    w.strength = strength_class >= 384 ? m.strong_strength : m.strength;
    w.shield_timer = strength_class == 130 ? m.class_130_shield : m.shield;
  }
  SetModeRoutine(c, object, mode, sym::OpeningGunPod_AltMotionMode0, sym::OpeningGunPod_AltMotionMode1,
                 sym::OpeningGunPod_AltMotionMode2);
  w.max_strength = w.strength.get();
  w.spawn_kind = static_cast<int32_t>(object->type.get());

  if (w.spawn_kind == kCarriedKind) {
    w.layer = 1;
    w.carrier_motion = SpawnParameter(object, 4).get();
    w.script_number = static_cast<int32_t>(SpawnParameter(object, 3).get());
    // A script number past the table starts no script of its own: the pod
    // keeps the one it was started with.
    if (static_cast<uint32_t>(w.script_number.get()) < kPodScripts) {
      object->script = Word(c, sym::OpeningGunPodScripts, static_cast<uint32_t>(w.script_number.get())).get();
      object->script_position = 0;
      object->script_running = 1;
    }
  }
  if (w.spawn_kind == kSidewaysKind) w.sideways = 1;

  SetUpUnitBox(target, 0, gp<UnitHead>(work.address()), kPodReach, 0);
  SetClassRoutines(c, object, sym::OpeningGunPod_Update, sym::OpeningGunPod_Draw, sym::ReleaseListedEntryHSecond);
}

uint32_t OpeningGunPodAnimEvent(GuestContext&, uint32_t event, uint32_t speed, uint32_t angle, uint32_t,
                                gp<ObjectRecord> object) {
  OpeningGunPodWork& w = *PodWorkOf(object);
  return FollowScriptEvent(event, w.direction, w.speed, speed, angle, PodTarget(w));
}

// ---- [hit] -----------------------------------------------------------------

// Hands the pod's kill attribution to a spawned effect (nothing for none).
void PodAttribute(GuestContext& c, const OpeningGunPodWork& w, uint32_t effect) {
  const gp<ObjectRecord> object = PodRecord(w);
  LinkEffectToKill(c, gp<DelayedEffectRecord>(effect), object, w.killer_word.get(), w.killer.get());
}

uint32_t OpeningGunPodOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<OpeningGunPodWork> work) {
  OpeningGunPodWork& w = *work;
  if (w.strength <= 0) return 1;
  // While the shield stands a hit takes nothing off.
  if (w.shield_timer == 0) w.strength = SubWrap(w.strength.get(), hit->damage.get());
  if (w.strength > 0) return 1;

  const gp<ObjectRecord> object = PodRecord(w);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  AwardKill(c, object, hit, kPodScore);
  const int32_t depth = AddWrap(PodDeathDepth(object), 1);
  const int32_t x = w.head.x, y = w.head.y;

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> flash(c.Call<uint32_t>(sym::SpawnDelayedEffect, 1u, depth));
  if (flash) {
    flash->flags = 8;
    flash->anchor = w.layer.get();
  }
  PodAttribute(c, w, flash.address());

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> shard(c.Call<uint32_t>(sym::SpawnDelayedEffect, 4u, depth));
  if (shard) shard->anchor = w.layer.get();
  const uint32_t angle = c.Call<uint32_t>(sym::RandomInt, 63u) * 8;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, shard, 12u, angle);
  if (shard) {
    shard->alpha = 112;
    shard->flags = 10;
    shard->start_delay = 2;
  }
  PodAttribute(c, w, shard.address());

  SetSpawnWords(c, x, y, depth, 0);
  for (int i = 0; i < 4; ++i) c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);

  w.death_state = 1;
  SetEntryActive(PodTarget(w), 0);
  return 0;
}

// ---- [update] --------------------------------------------------------------

// A blast of one of the tables at the spawn words set: its speed scaled by
// `speed_scale`, its flags, mirror and layer, and the kill attribution.
void PodBlastEffect(GuestContext& c, const OpeningGunPodWork& w, const PodBlast& e, int32_t depth,
                    int32_t speed_scale) {
  const gp<DelayedEffectRecord> blast(c.Call<uint32_t>(sym::SpawnDelayedEffect, e.kind.get(), depth));
  if (blast) blast->alpha = 192;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, blast, MulWrap(e.speed.get(), speed_scale), e.angle.get());
  if (blast) {
    blast->mirror = e.mirror.get();
    blast->flags = e.variant.get() & 0xFFFF;
    blast->anchor = w.layer.get();
  }
  PodAttribute(c, w, blast.address());
}

const PodBlast& PodBlastAt(const GuestContext& c, DataSymbol table, int32_t i) {
  return c.Data<PodBlast>(table)[static_cast<uint32_t>(i)];
}

// Death state 2: a short blast with random debris every blast period.
void PodFirstBlasts(GuestContext& c, OpeningGunPodWork& w, int32_t depth) {
  w.speed = 0;
  w.blast_delay = SubWrap(w.blast_delay.get(), 1);
  if (w.blast_delay < 0) {
    w.blast_delay = w.blast_period.get();
    if ((StepUnitSeed(c) & 1) == 0) {
      c.Call(sym::PushSoundCommandC, 5u, 94u, 40u, 33u);
    } else {
      c.Call(sym::PushSoundCommandC, 5u, 91u, 20u, 33u);
    }
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);

    const auto dx = static_cast<int32_t>(StepUnitSeed(c) % 65) - 32;
    const auto dy = static_cast<int32_t>(StepUnitSeed(c) % 65) - 24;
    const PodBlast& e = PodBlastAt(c, sym::OpeningGunPodBlastsA, w.blast_index);
    SetSpawnWords(c, AddWrap(w.head.x.get(), PodPx(dx)), AddWrap(w.head.y.get(), PodPx(dy)), depth, e.kind);
    PodBlastEffect(c, w, e, depth, 4);
    w.blast_index = AddWrap(w.blast_index.get(), 1);
    if (w.blast_index == kFirstBlasts) w.blast_index = 0;
  }

  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer < 0) {
    w.death_timer = 0;
    w.blast_index = 0;
    w.blast_delay = 0;
    w.death_state = 3;
  }
}

// A ground mark of the final burst at the spawn words set.
void PodMark(GuestContext& c, const OpeningGunPodWork& w, int32_t depth) {
  const gp<LayerSpriteEntry> mark(c.Call<uint32_t>(sym::SpawnLayerSprite, 19u, depth));
  if (!mark) return;
  mark->layer = static_cast<uint8_t>(w.layer.get());
  if (w.spawn_kind == kCarriedKind) mark->follow = w.carrier_motion.get();
}

uint32_t PodExplosion(GuestContext& c, int32_t depth) { return c.Call<uint32_t>(sym::SpawnEffect, 3u, depth, 0u); }

// The final burst: ground marks, explosions (none in mode 1 for a kill
// that carries a chain word), sounds, and the pod's removal.
void PodFinalBurst(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
  const int32_t depth = BaseDrawOrder(object);
  const int32_t mark_depth = SubWrap(depth, 2), blast_depth = SubWrap(depth, 1);
  const bool effects = !(GameBlock::Current(c)->mode == 1 && w.killer_word != 0);
  const int32_t x = w.head.x, y = w.head.y;
  const uint32_t layer = static_cast<uint32_t>(w.layer.get());

  if (w.sideways != 0) {
    const int32_t x0 = SubWrap(x, PodPx(20)), y0 = SubWrap(y, PodPx(20));
    const int32_t x1 = AddWrap(x, PodPx(20)), y1 = AddWrap(y, PodPx(20));
    SetSpawnPosition(c, x0, y0);
    PodMark(c, w, mark_depth);
    SetSpawnWords(c, x1, y1, mark_depth, 19);
    PodMark(c, w, mark_depth);
    if (effects) {
      SetSpawnPosition(c, x1, y1);
      if (const uint32_t e = PodExplosion(c, blast_depth)) EffectRecord(e)->shift_index = layer;
      SetSpawnWords(c, x0, y0, blast_depth, 3);
      if (const uint32_t e = PodExplosion(c, blast_depth)) EffectRecord(e)->shift_index = layer;
    }
  } else {
    const bool carried = w.spawn_kind == kCarriedKind;
    const uint32_t carrier = w.carrier_motion;
    const int32_t above = SubWrap(y, PodPx(32)), below = AddWrap(y, PodPx(16));
    SetSpawnPosition(c, x, above);
    PodMark(c, w, mark_depth);
    SetSpawnWords(c, x, below, mark_depth, 19);
    PodMark(c, w, mark_depth);
    c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
    if (effects) {
      SetSpawnPosition(c, x, below);
      if (const uint32_t e = PodExplosion(c, blast_depth)) {
        EffectRecord(e)->shift_index = layer;
        if (carried && carrier != 0) EffectRecord(e).offset_pair() = carrier;
      }
      SetSpawnWords(c, x, above, blast_depth, 3);
      if (const uint32_t e = PodExplosion(c, blast_depth)) {
        if (!carried) {
          EffectRecord(e)->shift_index = layer;
        } else if (carrier != 0) {
          EffectRecord(e).offset_pair() = carrier;
        }
      }
    }
  }
  c.Call(sym::PushSoundCommandC, 6u, 132u, 103u, 50u);
  c.Call(sym::EnlistObject, object);
}

// Death state 3: the second table's blasts, each with the delay to the
// next; the last one ends in the final burst (true).
bool PodTableBlasts(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w, int32_t depth) {
  w.speed = 0;
  w.blast_delay = SubWrap(w.blast_delay.get(), 1);
  if (w.blast_delay >= 0) return false;
  const PodBlast& e = PodBlastAt(c, sym::OpeningGunPodBlastsB, w.blast_index);
  w.blast_delay = e.delay.get();
  const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 1u);
  SetSpawnPosition(c, w.head.x, w.head.y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, r == 0 ? 1u : 0u, depth);
  SetSpawnWords(c, AddWrap(w.head.x.get(), e.dx.get()), AddWrap(AddWrap(w.head.y.get(), e.dy.get()), PodPx(16)), depth,
                e.kind);
  PodBlastEffect(c, w, e, depth, 6);
  w.blast_index = AddWrap(w.blast_index.get(), 1);
  if (w.blast_index != kTableBlasts) return false;
  PodFinalBurst(c, object, w);
  return true;
}

void OpeningGunPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OpeningGunPodWork> work = PodWorkOf(object);
  OpeningGunPodWork& w = *work;
  const int32_t blast_depth = AddWrap(PodDeathDepth(object), 5);
  switch (w.death_state.get()) {
    case 1:
      w.death_timer = 8;
      w.blast_delay = 0;
      w.blast_period = 5;
      w.blast_index = 0;
      w.death_state = 2;
      c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
      PodFirstBlasts(c, w, blast_depth);
      break;
    case 2:
      PodFirstBlasts(c, w, blast_depth);
      break;
    case 3:
      if (PodTableBlasts(c, object, w, blast_depth)) return;
      break;
    default:
      break;
  }

  const gp<HitEntry> target = PodTarget(w);
  const uint32_t bits = UnitHitFlash(target, w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }
  if (w.death_state > 0) w.colour = kPodDyingColour;

  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  // A carried pod whose carrier left no motion pair rides on nothing.
  if (w.spawn_kind == kCarriedKind && w.carrier_motion != 0) {
    const gp<be<int32_t>> carrier(w.carrier_motion);
    w.head.x = AddWrap(w.head.x.get(), carrier[0].get());
    w.head.y = AddWrap(w.head.y.get(), carrier[1].get());
  }
  const uint32_t x = UnitXAddress(gp<UnitHead>(work.address()));
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x, x, x + 4);

  if (w.head.y <= kPodDepartureHeight) {
    SetEntryActive(target, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }
  if (w.speed != 0) {
    w.anim_delay = SubWrap(w.anim_delay.get(), 1);
    if (w.anim_delay < 0) {
      w.anim_frame = AddWrap(w.anim_frame.get(), 1);
      if (w.anim_frame == kShellFrames) w.anim_frame = 0;
      w.anim_delay = w.anim_period.get();
    }
  }
  if (w.shield_timer != 0) w.shield_timer = std::max(SubWrap(w.shield_timer.get(), 1), 0);
}

// ---- [draw] ----------------------------------------------------------------

// A shell piece: its sprite, its place in whole pixels and the phase of its
// wobble (none for the arms, which slide by the opening instead).
struct PodShellPiece {
  uint32_t id;
  int32_t dx, dy;
  bool bobs;
  int32_t phase;
};
constexpr PodShellPiece kUprightShell[] = {
    {11975, 0, 0, false, 0},     {11974, 16, 8, true, 128},   {11973, 20, 4, true, 254},
    {11972, 20, -8, true, -132}, {11971, 16, -16, true, -6},  {11970, -28, 8, true, 170},
    {11969, -28, 4, true, -216}, {11968, -28, -8, true, -90}, {11967, -28, -16, true, 36},
};
constexpr PodShellPiece kSidewaysShell[] = {
    {11964, 0, 0, false, 0},      {11963, 24, -8, true, 128},  {11962, 20, -8, true, 254},
    {11961, 12, -20, true, -132}, {11960, 4, -20, true, -6},   {11959, -4, 20, true, 170},
    {11958, -12, 16, true, -216}, {11957, -24, 12, true, -90}, {11956, -28, 4, true, 36},
};
// The two arms: sprite, x = sign (h + reach) × 128, y in pixels.
struct PodShellArm {
  uint32_t id;
  int32_t sign, reach, dy;
};
constexpr PodShellArm kUprightArms[] = {{11966, 1, 0x3000, -36}, {11965, -1, 0x2800, -36}};
constexpr PodShellArm kSidewaysArms[] = {{11955, 1, -0x2800, -32}, {11954, -1, 0x4800, -16}};

struct PodCoreLook {
  uint32_t closed_id, open_id;
  uint32_t pair_base;  // of the offset tables
};
constexpr PodCoreLook kUprightCore{11906, 11930, 0};
constexpr PodCoreLook kSidewaysCore{11918, 11942, kSidewaysPairs};

void DrawPodShellSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t depth) {
  FlagSprite(c, DrawSprite(c, BuildSpriteId(id), x, y, depth), kShadowPattern);
}

void OpeningGunPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  const OpeningGunPodWork& w = *PodWorkOf(object);
  const ScreenPoint s = ToScreen(object, w.head.x, w.head.y);
  const int32_t depth = BaseDrawOrder(object), shell_depth = SubWrap(depth, 1);
  const bool sideways = w.sideways != 0;

  const uint32_t wobble_base = static_cast<uint32_t>(MulWrap(42, w.anim_frame.get()));
  for (const PodShellPiece& p : sideways ? std::span<const PodShellPiece>(kSidewaysShell) : kUprightShell) {
    const int32_t wobble = p.bobs ? MulWrap(Sine(c, wobble_base + static_cast<uint32_t>(p.phase)), 112) : 0;
    DrawPodShellSprite(c, p.id, AddWrap(s.x, PodPx(p.dx)), AddWrap(AddWrap(s.y, PodPx(p.dy)), wobble), shell_depth);
  }
  const int32_t h = Sine(c, static_cast<uint32_t>(MulWrap(21, w.open_step.get())));
  for (const PodShellArm& a : sideways ? std::span<const PodShellArm>(kSidewaysArms) : kUprightArms) {
    const int32_t slide = MulWrap(AddWrap(h, a.reach), 128);
    DrawPodShellSprite(c, a.id, a.sign > 0 ? AddWrap(s.x, slide) : SubWrap(s.x, slide), AddWrap(s.y, PodPx(a.dy)),
                       shell_depth);
  }

  const PodCoreLook& look = sideways ? kSidewaysCore : kUprightCore;
  uint32_t id;
  BodyOffset offset;
  if (w.opened == 0) {
    const auto k = static_cast<int8_t>(
        *HostOf(c.Address(sym::OpeningGunPodCoreFrames) + static_cast<uint32_t>(w.anim_frame.get())));
    id = look.closed_id + static_cast<uint32_t>(k);
    offset = FrameOffset(c, sym::OpeningGunPodCoreOffsets, look.pair_base + static_cast<uint32_t>(k));
  } else {
    const auto step = static_cast<uint32_t>(w.open_step.get());
    id = look.open_id + step;
    offset = FrameOffset(c, sym::OpeningGunPodOpenOffsets, look.pair_base + step);
  }
  const gp<SpriteCommand> core =
      DrawSprite(c, BuildSpriteId(id), AddWrap(s.x, offset.dx), AddWrap(s.y, offset.dy), depth);
  if (core) core->colour = w.colour.get();
}

// ---- [attack] --------------------------------------------------------------

// The pod's shots, with the bullet's two motion words or none.
struct PodMotionWords {
  uint32_t a, b;
};

void PodShot(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y, int32_t speed,
             int32_t angle, const PodMotionWords* words = nullptr) {
  UnitShot shot{kind, x, y, speed, static_cast<uint32_t>(angle)};
  if (words != nullptr) {
    shot.words = true;
    shot.word_a = words->a;
    shot.word_b = words->b;
  }
  FireUnitShot(c, object, shot);
}

// A pair shot through the third variant of the firing family.
struct PodPairShot {
  int32_t speed;
  uint32_t a, b, e1, e2, e3;
};
void PodVariantShot(GuestContext& c, gp<ObjectRecord> object, HitPoint at, int32_t angle, const PodPairShot& s) {
  c.Call(sym::FireEnemyBulletVariant7, object, 54u, at.x, at.y, s.speed, angle, s.a, s.b, s.e1, s.e2, s.e3);
}

// The player-state byte as the attack routines read it: set, unless the
// library applies the player-state rules and it is 0.
bool PodStateSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

int32_t PodAim(GuestContext& c, gp<ObjectRecord> object, HitPoint from) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, from.x, from.y));
}
int32_t PodTurn(GuestContext& c, int32_t target, int32_t current, uint32_t step) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, current, step));
}

HitPoint PodVolleyMuzzle(const OpeningGunPodWork& w) {
  if (w.sideways != 0) return {SubWrap(w.head.x.get(), PodPx(24)), SubWrap(w.head.y.get(), PodPx(8))};
  return {w.head.x, SubWrap(w.head.y.get(), PodPx(16))};
}
struct PodPairMuzzles {
  HitPoint first, second;
};
PodPairMuzzles PodPairMuzzlesOf(const OpeningGunPodWork& w) {
  const int32_t x = w.head.x, y = w.head.y;
  if (w.sideways != 0) {
    return {{AddWrap(x, PodPx(24)), AddWrap(y, PodPx(24))}, {SubWrap(x, PodPx(36)), AddWrap(y, PodPx(60))}};
  }
  return {{AddWrap(x, PodPx(40)), AddWrap(y, PodPx(40))}, {SubWrap(x, PodPx(40)), AddWrap(y, PodPx(40))}};
}

bool PodCountedDown(be<int32_t>& delay, int32_t period) {
  delay = SubWrap(delay.get(), 1);
  if (delay >= 0) return false;
  delay = period;
  return true;
}

void PodSetBurst(OpeningGunPodWork& w, int32_t shots) {
  w.burst_left = shots;
  w.burst_total = shots;
}
void PodSetPairs(OpeningGunPodWork& w, int32_t pairs) {
  w.pairs_left = pairs;
  w.pairs_total = pairs;
}

// Mode 0: volleys of single-muzzle shots turning after the player, then
// pairs through the plain routine.
struct PodMode0 {
  static void SetUpVolleys(const GuestContext& c, OpeningGunPodWork& w) {
    w.volley_delay = 0;
    w.volley_shots_left = 0;
    w.shot_delay = 0;
    w.shot_period = 4;
    w.burst_left = 4;
    w.shot_speed = 6;
    const bool b = PodStateSet(c);
    w.volley_shots = b ? 2 : 1;
    w.volley_period = b ? 8 : 13;
  }
  // True when the last volley has gone.
  static bool Volleys(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    if (w.volley_shots_left == 0) {
      if (PodCountedDown(w.volley_delay, w.volley_period)) w.volley_shots_left = w.volley_shots.get();
      return false;
    }
    if (!PodCountedDown(w.shot_delay, w.shot_period)) return false;
    const bool b = PodStateSet(c);
    const HitPoint m = PodVolleyMuzzle(w);
    const int32_t aim = PodAim(c, object, m);
    w.volley_aim = w.volley_shots_left == w.volley_shots ? aim : PodTurn(c, aim, w.volley_aim, 4);
    PodShot(c, object, 19, m.x, m.y, b ? w.shot_speed.get() : SubWrap(w.shot_speed.get(), 15), w.volley_aim);
    w.volley_shots_left = SubWrap(w.volley_shots_left.get(), 1);
    if (w.volley_shots_left != 0) return false;
    if (b) w.volley_shots = AddWrap(w.volley_shots.get(), 1);
    w.burst_left = SubWrap(w.burst_left.get(), 1);
    return w.burst_left == 0;
  }
  static void SetUpPairs(const GuestContext& c, OpeningGunPodWork& w) {
    w.pair_period = 5;
    w.pair_aim = 0;
    w.pair_speed = 12;
    PodSetPairs(w, PodStateSet(c) ? 5 : 3);
  }
  static void Pair(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    AimPairFromCentre(c, object, w);
    const bool b = PodStateSet(c);
    const PodMotionWords words = b ? PodMotionWords{5, 40} : PodMotionWords{2, 85};
    const int32_t speed = b ? w.pair_speed.get() : SubWrap(w.pair_speed.get(), 15);
    const PodPairMuzzles m = PodPairMuzzlesOf(w);
    PodShot(c, object, 54, m.first.x, m.first.y, speed, w.pair_aim, &words);
    PodShot(c, object, 54, m.second.x, m.second.y, speed, w.pair_aim, &words);
  }
  // Modes 0 and 1 aim their pairs from the pod's own position.
  static void AimPairFromCentre(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    const int32_t aim = PodAim(c, object, {w.head.x, w.head.y});
    w.pair_aim = w.pairs_left == w.pairs_total ? aim : PodTurn(c, aim, w.pair_aim, 2);
  }
};

// Modes 1 and 2 share their volleys: one shot every volley period, its aim
// turning after the player, its speed rising shot by shot.
struct PodVolleyShot {
  uint32_t turn;
  int32_t aim_offset, speed_step;
  PodMotionWords words;
};
template <PodVolleyShot (*kShotOf)(bool)>
bool PodSteppedVolleys(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
  if (!PodCountedDown(w.volley_delay, w.volley_period)) return false;
  const PodVolleyShot s = kShotOf(PodStateSet(c));
  const HitPoint m = PodVolleyMuzzle(w);
  const int32_t aim = PodAim(c, object, m);
  w.pair_aim = w.burst_left == w.burst_total ? aim : PodTurn(c, aim, w.pair_aim, s.turn);
  PodShot(c, object, 19, m.x, m.y, w.shot_speed, SubWrap(w.pair_aim.get(), s.aim_offset), &s.words);
  w.shot_speed = AddWrap(w.shot_speed.get(), s.speed_step);
  w.burst_left = SubWrap(w.burst_left.get(), 1);
  return w.burst_left == 0;
}

PodVolleyShot PodMode1Volley(bool) { return {8, 0, 2, {3, 44}}; }
PodVolleyShot PodMode2Volley(bool b) { return b ? PodVolleyShot{8, 0, 4, {7, 26}} : PodVolleyShot{1, 10, 1, {4, 34}}; }

struct PodMode1 {
  static void SetUpVolleys(const GuestContext& c, OpeningGunPodWork& w) {
    w.shot_speed = 0;
    w.volley_delay = 24;
    w.volley_period = 10;
    PodSetBurst(w, PodStateSet(c) ? 8 : 4);
  }
  static bool Volleys(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    return PodSteppedVolleys<PodMode1Volley>(c, object, w);
  }
  static void SetUpPairs(const GuestContext&, OpeningGunPodWork& w) {
    w.pair_period = 3;
    w.pair_aim = 0;
    PodSetPairs(w, 12);
  }
  static void Pair(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    PodMode0::AimPairFromCentre(c, object, w);
    // With the player-state byte clear only every third frame's pair goes.
    if (!PodStateSet(c) && Word(c, sym::StageFrameCounter).get() % 3 != 0) return;
    constexpr PodPairShot kShot{-14, 9, 26, 1, 0, 2};
    const PodPairMuzzles m = PodPairMuzzlesOf(w);
    PodVariantShot(c, object, m.first, w.pair_aim, kShot);
    PodVariantShot(c, object, m.second, w.pair_aim, kShot);
  }
};

struct PodMode2 {
  static void SetUpVolleys(const GuestContext& c, OpeningGunPodWork& w) {
    const bool b = PodStateSet(c);
    w.shot_speed = b ? -5 : -10;
    PodSetBurst(w, b ? 8 : 5);
    w.volley_delay = 24;
    w.volley_period = 7;
  }
  static bool Volleys(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    return PodSteppedVolleys<PodMode2Volley>(c, object, w);
  }
  static void SetUpPairs(const GuestContext& c, OpeningGunPodWork& w) {
    w.pair_period = 2;
    w.left_aim = 0;
    w.right_aim = 0;
    PodSetPairs(w, PodStateSet(c) ? 16 : 6);
  }
  // Each muzzle turns after the player on its own.
  static void Pair(GuestContext& c, gp<ObjectRecord> object, OpeningGunPodWork& w) {
    const PodPairMuzzles m = PodPairMuzzlesOf(w);
    const int32_t left = PodAim(c, object, m.first), right = PodAim(c, object, m.second);
    const bool first = w.pairs_left == w.pairs_total;
    w.left_aim = first ? left : PodTurn(c, left, w.left_aim, 1);
    w.right_aim = first ? right : PodTurn(c, right, w.right_aim, 1);
    const PodPairShot shot = PodStateSet(c) ? PodPairShot{-24, 17, 14, 2, 8, 1} : PodPairShot{-29, 13, 26, 1, 8, 2};
    PodVariantShot(c, object, m.first, w.left_aim, shot);
    PodVariantShot(c, object, m.second, w.right_aim, shot);
  }
};

template <typename Mode>
void PodAttack(GuestContext& c, gp<ObjectRecord> object) {
  OpeningGunPodWork& w = *PodWorkOf(object);
  if (w.death_state > 0 || w.attack_state > 6) return;
  switch (w.attack_state.get()) {
    case 0: {
      if (w.speed == 0) return;
      w.attack_wait = w.script_number == 1 ? 32 : 80;
      if (w.spawn_kind == kHeldKind) {
        // A pod without a hit target never becomes hittable, so never attacks.
        const gp<HitEntry> target = PodTarget(w);
        if (!target || target->enabled == 0) return;
        w.attack_wait = 48;
      }
      [[fallthrough]];
    }
    case 1:
      Mode::SetUpVolleys(c, w);
      w.attack_state = 2;
      return;
    case 2:
      if (w.head.y <= kPodAttackHeight) return;
      if (w.attack_wait != 0) {
        w.attack_wait = SubWrap(w.attack_wait.get(), 1);
        return;
      }
      if (!Mode::Volleys(c, object, w)) return;
      w.speed = 0;
      w.opened = 1;
      object->script_running = 0;
      w.attack_state = 3;
      return;
    case 3:
      if (w.head.y <= kPodAttackHeight) return;
      if (!PodCountedDown(w.open_delay, w.open_period)) return;
      w.open_step = AddWrap(w.open_step.get(), 1);
      if (w.open_step == 11) w.attack_state = 4;
      return;
    case 4:
      Mode::SetUpPairs(c, w);
      w.pair_delay = 0;
      w.attack_state = 5;
      return;
    case 5:
      if (!PodCountedDown(w.pair_delay, w.pair_period)) return;
      Mode::Pair(c, object, w);
      w.pairs_left = SubWrap(w.pairs_left.get(), 1);
      if (w.pairs_left == 0) {
        w.attack_state = 6;
        w.attack_wait = 32;
      }
      return;
    case 6:
      if (!PodCountedDown(w.open_delay, w.open_period)) return;
      w.open_step = SubWrap(w.open_step.get(), 1);
      if (w.open_step == 0) {
        object->script_running = 1;
        w.anim_frame = 0;
        w.opened = 0;
        w.attack_state = 1;
      }
      return;
    default:
      return;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::OpeningGunPod_Update, OpeningGunPodUpdate);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_AnimEvent, OpeningGunPodAnimEvent);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_Draw, OpeningGunPodDraw);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_AltMotionMode2, PodAttack<PodMode2>);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_AltMotionMode1, PodAttack<PodMode1>);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_AltMotionMode0, PodAttack<PodMode0>);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_OnHit, OpeningGunPodOnHit);
XRT_GUEST_ROUTINE(sym::OpeningGunPod_Init, OpeningGunPodInit);

}  // namespace orvane::module
