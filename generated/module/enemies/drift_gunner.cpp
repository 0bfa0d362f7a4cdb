// The drift gunner: a small enemy a parent unit spawns. It flies straight
// along its heading, carried by its layer's scroll, brightens as it comes
// in, then fades while it sinks and drifts back with its layer. In mode 1 it
// fires volleys along its heading, in mode 2 sweeping twin shots. Destroyed
// by hits, or told to end by its parent, it breaks up into sparks, a flash
// and a piece of debris; once it has been inside the visible area and
// leaves it, it simply goes.
//
// Index:
//   [records]  the work area and the parent's break words
//   [set-up]   init
//   [update]   hits, flight, visible area, the three phases
//   [firing]   the volleys of mode 1, the sweep of mode 2
//   [hit]      damage and destruction
//   [break-up] sparks, flash, debris and the end effect
//   [drawing]  glow, core and halo

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/group3_object_shots.h"
#include "generated/module/enemies/two_way_rotating_shot.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

enum GunnerPhase : int32_t { kGunnerBrightening = 0, kGunnerFading = 1, kGunnerDrifting = 2 };

struct DriftGunnerWork {
  be<uint32_t> parent_work;  // the parent object's work area
  be<uint32_t> owner;
  be<int32_t> x, y;         // 16.16
  be<int32_t> sink_offset;  // 16.16, added to the drawn and fired y
  be<uint32_t> sweep_sign;  // non-zero turns the mode-2 sweep up, zero down
  be<int32_t> move_speed;
  be<int32_t> heading;
  uint8_t unused_32[16];
  be<int32_t> bright_countdown;
  be<int32_t> bright_period;
  be<int32_t> brightness;  // 0..15
  uint8_t unused_60[4];
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;
  be<uint32_t> colour;    // of the core sprite
  be<int32_t> hit_count;  // frames with a hit so far
  be<uint32_t> shown;     // 1 once inside the visible area
  be<int32_t> layer_index;
  be<uint32_t> list_record;  // the hit entry
  be<int32_t> phase;         // GunnerPhase
  be<int32_t> bullet_speed;
  be<int32_t> sweep_angle;
  be<int32_t> delay_countdown, delay_reload;
  be<int32_t> shot_countdown, shot_period;
  be<int32_t> volley_left, volley_size;
  uint8_t unused_128[4];
  be<uint32_t> kill_value;  // the killing attacker's hit-source value
  be<uint32_t> killer;      // the killing attacker
};
XRT_CHECK_OFFSET(DriftGunnerWork, x, 8);
XRT_CHECK_OFFSET(DriftGunnerWork, move_speed, 24);
XRT_CHECK_OFFSET(DriftGunnerWork, bright_countdown, 48);
XRT_CHECK_OFFSET(DriftGunnerWork, hit_points, 64);
XRT_CHECK_OFFSET(DriftGunnerWork, layer_index, 84);
XRT_CHECK_OFFSET(DriftGunnerWork, list_record, 88);
XRT_CHECK_OFFSET(DriftGunnerWork, delay_countdown, 104);
XRT_CHECK_OFFSET(DriftGunnerWork, volley_size, 124);
XRT_CHECK_OFFSET(DriftGunnerWork, killer, 136);
XRT_CHECK_SIZE(DriftGunnerWork, 140);

// The break words of a parent's work area (and of the linked unit's): the
// value and word a linked break hands on, and the break request (1 links
// the flash to them).
struct GunnerBreakWords {
  be<uint32_t> owner;
  uint8_t unit_owned_4[128];
  be<uint32_t> value;
  be<uint32_t> word;
  be<uint32_t> enable;
};
XRT_CHECK_OFFSET(GunnerBreakWords, value, 132);
XRT_CHECK_OFFSET(GunnerBreakWords, enable, 140);
inline constexpr uint32_t kGunnerBreakLinked = 1;

// The spawn words: speed, heading, sweep sign and the parent record, the
// four from the record's spawn word 3 on.
constexpr uint32_t kGunnerSpeedWord = 3;
constexpr uint32_t kGunnerHeadingWord = 4;
constexpr uint32_t kGunnerSweepWord = 5;
constexpr uint32_t kGunnerParentWord = 6;

// The parent's break request and value. A parent that has gone (its record
// freed or holding another work area) is not read: its gunners end as at a
// break request that links nothing.
struct GunnerBreak {
  uint32_t enable, value;
};
inline constexpr GunnerBreak kGunnerParentGone{2, 0};

GunnerBreak ParentBreakOf(gp<DriftGunnerWork> w) {
  const gp<GunnerBreakWords> parent(
      LiveParentWork(SpawnParameter(gp<ObjectRecord>(w->owner), kGunnerParentWord).get(), w->parent_work));
  if (!parent) return kGunnerParentGone;
  return {parent->enable.get(), parent->value.get()};
}

gp<DriftGunnerWork> GunnerOf(gp<ObjectRecord> object) { return gp<DriftGunnerWork>(object->work_address); }
gp<HitEntry> GunnerEntry(gp<DriftGunnerWork> w) { return gp<HitEntry>(w->list_record); }

// Every end switches the hit entry off before the object is enlisted, so
// that with the release list full the entry still takes no more hits.
void EndGunner(GuestContext& c, gp<DriftGunnerWork> w) {
  SetEntryActive(GunnerEntry(w), 0);
  c.Call(sym::EnlistObject, w->owner.get());
}

// ---- [set-up] --------------------------------------------------------------

constexpr uint32_t kGunnerTag = 0xFEDCBA98;
constexpr uint32_t kGunnerHitGroup = 0;
constexpr int32_t kGunnerBox[4] = {28, 28, 40, 14};  // right, left, below, above
constexpr int32_t kGunnerDepth = 209;
constexpr int32_t kGunnerHitPoints = 2560;
enum GunnerMode : uint32_t { kGunnerQuiet = 0, kGunnerVolleys = 1, kGunnerSweeps = 2 };

}  // namespace

void DriftGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the gunner leaves before it writes anything.
  const gp<DriftGunnerWork> w(TakeWorkOrLeave(c, object, sizeof(DriftGunnerWork), kGunnerTag));
  if (!w) return;
  w->owner = object.address();

  // A full hit list gives no entry: the gunner is not made at all.
  const gp<HitEntry> entry = TakeHittableEntry(c, w.address(), 1, kGunnerHitGroup, sym::DriftGunnerHit);
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w->list_record = entry.address();
  if (const gp<HitShape> cell = LayoutCell(entry, 0)) {
    cell->params.extent_right = kGunnerBox[0];
    cell->params.extent_left = kGunnerBox[1];
    cell->params.extent_down = kGunnerBox[2];
    cell->params.extent_up = kGunnerBox[3];
    cell->params.position = w.address() + static_cast<uint32_t>(offsetof(DriftGunnerWork, x));
  }

  object->draw_order = kGunnerDepth;
  w->x = object->x.get();
  w->y = object->y.get();
  AdvanceRandomSeed(c);  // a draw whose value is not used

  w->layer_index = LayerIndex(object);
  w->bright_period = 1;
  w->brightness = 0;
  w->move_speed = static_cast<int32_t>(SpawnParameter(object, kGunnerSpeedWord).get());
  w->heading = static_cast<int32_t>(SpawnParameter(object, kGunnerHeadingWord).get());
  w->sweep_sign = SpawnParameter(object, kGunnerSweepWord).get();
  w->parent_work = ParentWorkAtSetUp(object, kGunnerParentWord);

  // Other modes give a gunner without hit points, which hits never destroy.
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode == kGunnerQuiet || mode == kGunnerVolleys || mode == kGunnerSweeps) w->hit_points = kGunnerHitPoints;
  if (mode == kGunnerVolleys || mode == kGunnerSweeps) {
    w->delay_countdown = 0;
    w->delay_reload = 1;
    w->shot_countdown = 0;
    w->shot_period = 1;
    w->volley_left = 0;
    w->volley_size = 1;
    object->second_update = c.Address(mode == kGunnerVolleys ? sym::DriftGunnerVolleyFire : sym::DriftGunnerSweepFire);
  }
  w->max_hit_points = w->hit_points.get();
  SetClassRoutines(c, object, sym::DriftGunnerUpdate, sym::DriftGunnerDraw, sym::ReleaseListRecord);
}

// ---- [update] --------------------------------------------------------------

void DriftGunnerBreakUp(GuestContext& c, gp<DriftGunnerWork> w, uint32_t silent);

namespace {

constexpr uint32_t kGunnerLowHealthTicks = 14;  // blinks on 2 of every 16 ticks
// The visible area, around the gunner's point moved by 16.0 each way.
constexpr int32_t kGunnerHalf = 16 * kUnit;
constexpr int32_t kGunnerSize = 32 * kUnit;
constexpr int32_t kGunnerAreaBottom = 320 * kUnit;
constexpr int32_t kGunnerAreaLeft = -40 * kUnit;
constexpr int32_t kGunnerAreaRight = 280 * kUnit;
constexpr int32_t kGunnerFullBright = 15;
constexpr int32_t kGunnerFadePeriod = 2;

struct GunnerLayerDrift {
  be<int32_t> dx, dy;
};
XRT_CHECK_SIZE(GunnerLayerDrift, 8);

bool InsideGunnerArea(int32_t x, int32_t y, int32_t layer_x) {
  const int32_t ys = AddWrap(y, kGunnerHalf);
  const int32_t xs = AddWrap(AddWrap(x, layer_x), kGunnerHalf);
  return ys > 0 && SubWrap(ys, kGunnerSize) < kGunnerAreaBottom && xs > kGunnerAreaLeft &&
         SubWrap(xs, kGunnerSize) < kGunnerAreaRight;
}

void PullGunnerByLayer(GuestContext& c, DriftGunnerWork& w) {
  const GunnerLayerDrift& drift =
      gp<GunnerLayerDrift>(c.Address(sym::LayerDriftTable))[static_cast<uint32_t>(w.layer_index.get())];
  w.x = SubWrap(w.x, drift.dx);
  w.y = SubWrap(w.y, drift.dy);
}

// Counts a countdown down; when it drops below 0 it is reloaded from the
// period and true.
bool GunnerCountdown(be<int32_t>& countdown, int32_t period) {
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = period;
  return true;
}

void StepGunnerPhases(GuestContext& c, DriftGunnerWork& w) {
  if (w.phase == kGunnerBrightening && GunnerCountdown(w.bright_countdown, w.bright_period)) {
    w.brightness = AddWrap(w.brightness, 1);
    if (w.brightness > kGunnerFullBright - 1) {
      w.brightness = kGunnerFullBright;
      w.phase = kGunnerFading;
      w.bright_period = kGunnerFadePeriod;
      w.bright_countdown = kGunnerFadePeriod;
    }
  }
  if (w.phase == kGunnerFading) {
    PullGunnerByLayer(c, w);
    w.sink_offset = AddWrap(w.sink_offset, kUnit);
    if (GunnerCountdown(w.bright_countdown, w.bright_period)) {
      w.brightness = SubWrap(w.brightness, 1);
      if (w.brightness < 1) {
        w.brightness = 0;
        w.phase = kGunnerDrifting;
      }
    }
    // The hit box sinks with the gunner.
    if (const gp<HitShape> cell = FindCell(gp<HitEntry>(w.list_record), 0)) {
      cell->params.offset_word_y = static_cast<uint32_t>(w.sink_offset.get());
    }
  }
  if (w.phase == kGunnerDrifting) PullGunnerByLayer(c, w);
}

}  // namespace

void DriftGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftGunnerWork> work = GunnerOf(object);
  DriftGunnerWork& w = *work;
  if (ParentBreakOf(work).enable != 0) {
    DriftGunnerBreakUp(c, work, 1);
    EndGunner(c, work);
    return;
  }

  const uint32_t hits = TakeHitContactFlags(GunnerEntry(work));
  w.colour = kPartColour;
  if ((hits & kCellHitFlags) != 0) {
    w.hit_count = AddWrap(w.hit_count, 1);
    if ((w.hit_count & 1) != 0) w.colour = kHitFlashColour;
  } else if (w.hit_points < w.max_hit_points / 4 && (Word(c, sym::StageTickWord).get() & kGunnerLowHealthTicks) == 0) {
    w.colour = kLowHealthColour;
  }

  const GameBlock game = GameBlock::Current(c);
  const uint32_t a = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(w.move_speed, Sine(c, a)));
  w.y = AddWrap(w.y, MulWrap(w.move_speed, Sine(c, a + 128)));
  if (!ModulePaused(c)) w.x = AddWrap(w.x, game.layer_step(static_cast<uint32_t>(w.layer_index.get())));

  // Outside the area before it was ever inside, the gunner flies on.
  const int32_t layer_x = game.layer_x_offset(static_cast<uint32_t>(LayerIndex(object)));
  if (InsideGunnerArea(w.x, w.y, layer_x)) {
    w.shown = 1;
  } else if (w.shown != 0) {
    EndGunner(c, work);
    return;
  }

  StepGunnerPhases(c, w);
}

// ---- [firing] --------------------------------------------------------------

namespace {

constexpr int32_t kGunnerBulletSpeed = -40;
constexpr int32_t kGunnerVolleyFloor = 48 * kUnit;  // no shots above it
constexpr uint32_t kGunnerVolleyTemplate = 20;
constexpr int32_t kGunnerVolleySpread = 142;
constexpr uint32_t kGunnerVolleyWords[4] = {36, 56, 1, 0};
constexpr uint32_t kGunnerAimTurn = 2;
constexpr uint32_t kGunnerSweepTemplate = 45;
constexpr int32_t kGunnerSweepSide = 128;
constexpr int32_t kGunnerSweepTurn = 6;
constexpr uint32_t kGunnerSweepCalmTicks = 3;  // with the state byte 0, only every third tick fires

// The pause between volleys; true when a volley starts.
bool GunnerVolleyDue(DriftGunnerWork& w) {
  if (!GunnerCountdown(w.delay_countdown, w.delay_reload)) return false;
  w.volley_left = w.volley_size.get();
  return true;
}

// The shot countdown of a running volley; the y the shot leaves from, or
// no shot this frame.
bool GunnerShotDue(DriftGunnerWork& w, int32_t& y2) {
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return false;
  w.shot_countdown = w.shot_period.get();
  y2 = AddWrap(w.y, w.sink_offset);
  return true;
}

}  // namespace

void DriftGunnerVolleyFire(GuestContext& c, gp<ObjectRecord> object) {
  DriftGunnerWork& w = *GunnerOf(object);
  if (w.volley_left == 0) {
    GunnerVolleyDue(w);
    return;
  }
  int32_t y2 = 0;
  if (!GunnerShotDue(w, y2)) return;

  if (y2 > kGunnerVolleyFloor) {
    // The aim is kept up to date, but the volleys go along the heading.
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, w.x.get(), y2);
    if (w.volley_left == w.volley_size) {
      w.bullet_speed = kGunnerBulletSpeed;
      w.sweep_angle = static_cast<int32_t>(aim);
    }
    w.sweep_angle = static_cast<int32_t>(
        c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.sweep_angle.get()), kGunnerAimTurn));

    const int32_t h = w.heading;
    const bool calm = GameBlock::Current(c)->fire_anywhere == 0;
    const int32_t spread[3] = {AddWrap(h, kGunnerVolleySpread), SubWrap(h, kGunnerVolleySpread), h};
    for (size_t i = calm ? 2 : 0; i < 3; ++i) {
      c.Call(sym::FireEnemyBulletVariant4, object, kGunnerVolleyTemplate, w.x.get(), y2, w.bullet_speed.get(),
             spread[i], kGunnerVolleyWords[0], kGunnerVolleyWords[1], kGunnerVolleyWords[2], kGunnerVolleyWords[3]);
    }
  }
  w.volley_left = SubWrap(w.volley_left, 1);
}

// The sweep's volley never runs out: once started it fires until the
// gunner ends.
void DriftGunnerSweepFire(GuestContext& c, gp<ObjectRecord> object) {
  DriftGunnerWork& w = *GunnerOf(object);
  if (w.volley_left == 0) {
    if (GunnerVolleyDue(w)) {
      w.bullet_speed = kGunnerBulletSpeed;
      w.sweep_angle = w.heading.get();
    }
    return;
  }
  int32_t y2 = 0;
  if (!GunnerShotDue(w, y2)) return;

  const bool calm = GameBlock::Current(c)->fire_anywhere == 0;
  if (!calm || Word(c, sym::StageTickWord).get() % kGunnerSweepCalmTicks == 0) {
    for (const int32_t side : {kGunnerSweepSide, -kGunnerSweepSide}) {
      c.Call(sym::FireEnemyBulletChecked, object, kGunnerSweepTemplate, w.x.get(), y2, w.bullet_speed.get(),
             AddWrap(w.sweep_angle, side), 0u);
    }
  }
  w.sweep_angle = AddWrap(w.sweep_angle, w.sweep_sign != 0 ? kGunnerSweepTurn : -kGunnerSweepTurn);
}

// ---- [hit] -----------------------------------------------------------------

uint32_t DriftGunnerHit(GuestContext& c, gp<HitRecord> report, uint32_t, gp<DriftGunnerWork> w) {
  if (w->hit_points <= 0) return 1;
  w->hit_points = SubWrap(w->hit_points, report->damage);
  if (w->hit_points >= 1) return 1;

  // The attacker's words are kept for whoever reads the kill; the words'
  // places in the attacker's record differ between the libraries.
  const uint32_t attacker = report->source;
  const HitSource from = HitSourceOf(attacker);
  const gp<ObjectRecord> owner(w->owner);
  w->killer = attacker;
  w->kill_value = from.value;
  owner->free_words[0] = from.b;
  owner->free_words[1] = from.c;

  DriftGunnerBreakUp(c, w, 0);
  EndGunner(c, w);
  return 0;
}

// ---- [break-up] ------------------------------------------------------------

namespace {

constexpr uint32_t kGunnerSparkKind = 0;
constexpr uint32_t kGunnerSparks = 2;
constexpr uint32_t kGunnerPieceKind = 5;
constexpr int32_t kGunnerFlashLevel = 128;
constexpr int32_t kGunnerDebrisSpeed = 12;
constexpr uint32_t kGunnerDebrisAngleStep = 8;
constexpr uint32_t kGunnerDebrisAngles = 63;
constexpr int32_t kGunnerDebrisDelay = 2;
constexpr int32_t kGunnerDebrisLevel = 64;
constexpr uint32_t kGunnerEndEffect = 140;

void PlaceGunnerSpawn(GuestContext& c, const DriftGunnerWork& w) {
  CreationWords& spawn = Creation(c);
  spawn.x = w.x.get();
  spawn.y = w.y.get();
}

// The unit that keeps itself in LinkedUnitObject, when its break request
// links: the flash is linked to its break words and its owner's kill words.
void LinkFlashToUnit(GuestContext& c, gp<ObjectRecord> gunner, uint32_t flash) {
  const gp<ObjectRecord> unit(Word(c, sym::LinkedUnitObject).get());
  if (!unit) return;
  const gp<GunnerBreakWords> words(unit->work_address);
  if (words->enable != kGunnerBreakLinked) return;
  const gp<ObjectRecord> unit_owner(words->owner);
  LinkKill(c, flash, gunner->class_word.get(), words->value.get(), words->word.get(),
         unit_owner->free_words[0].get(), unit_owner->free_words[1].get());
}

}  // namespace

void DriftGunnerBreakUp(GuestContext& c, gp<DriftGunnerWork> work, uint32_t silent) {
  const DriftGunnerWork& w = *work;
  const gp<ObjectRecord> owner(w.owner);
  const int32_t d = DrawOrderOverride(owner, 0);
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);

  for (uint32_t i = 0; i < kGunnerSparks; ++i) {
    PlaceGunnerSpawn(c, w);
    c.Call<uint32_t>(sym::NewParticle, kGunnerSparkKind, AddWrap(d, 1));
  }

  PlaceGunnerSpawn(c, w);
  const gp<DelayedEffectRecord> flash(c.Call<uint32_t>(sym::NewSpawnedObject, kGunnerPieceKind, AddWrap(d, 2)));
  if (flash) flash->alpha = kGunnerFlashLevel;

  const GunnerBreak parent = ParentBreakOf(work);
  if (parent.enable == kGunnerBreakLinked || silent == 0) LinkFlashToUnit(c, owner, flash.address());

  PlaceGunnerSpawn(c, w);
  CreationWords& spawn = Creation(c);
  spawn.kind = kGunnerPieceKind;
  spawn.number = static_cast<uint32_t>(AddWrap(d, 2));
  const gp<DelayedEffectRecord> debris(c.Call<uint32_t>(sym::NewSpawnedObject, kGunnerPieceKind, AddWrap(d, 2)));
  // The angle is drawn whether or not the ring had a record.
  const uint32_t angle = kGunnerDebrisAngleStep * ((AdvanceRandomSeed(c) >> 16) & kGunnerDebrisAngles);
  if (debris) {
    debris->speed1 = kGunnerDebrisSpeed;
    debris->angle1 = angle;
    SetDelayedEffectVelocity(c, debris->vx1, debris->vy1, kGunnerDebrisSpeed, angle);
    debris->start_delay = kGunnerDebrisDelay;
    debris->alpha = kGunnerDebrisLevel;
  }

  if (parent.enable == kGunnerBreakLinked && parent.value == 0) {
    PlaceGunnerSpawn(c, w);
    spawn.kind = 0;
    spawn.number = kGunnerEndEffect;
    c.Call(sym::SpawnEffect, 0u, kGunnerEndEffect, 0u);
  }
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr uint32_t kGunnerGlowSprite = 396;    // + half the darkness
constexpr uint32_t kGunnerCoreSprite = 10622;  // + the offset index
constexpr uint32_t kGunnerHaloSprite = 411;    // - the brightness
constexpr uint32_t kGunnerGlowMode = 0x02070000;
constexpr uint32_t kGunnerHaloMode = 0x0221F000;
constexpr uint32_t kGunnerHaloColour = 0x00800080;
constexpr uint32_t kGunnerCoreFrames = 8;

}  // namespace

void DriftGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const DriftGunnerWork& w = *GunnerOf(object);
  const int32_t d = BaseDrawOrder(object);
  const int32_t b = w.brightness;

  FlagSprite(c, DrawSprite(c, kGunnerGlowSprite + static_cast<uint32_t>((15 - b) / 2), w.x, w.y, SubWrap(d, 1)),
             kGunnerGlowMode);

  const int32_t step = (15 * (39 - b)) / 47;
  const uint32_t i =
      kGunnerCoreFrames * static_cast<uint32_t>(step) + (Word(c, sym::StageTickWord).get() & (kGunnerCoreFrames - 1));
  const PixelOffset offset = OffsetPairAt(c, sym::GunnerOffsetTable, i);
  const int32_t cx = AddWrap(w.x, offset.dx);
  const int32_t cy = AddWrap(AddWrap(w.y, w.sink_offset), offset.dy);
  if (const gp<SpriteCommand> core = DrawSprite(c, kGunnerCoreSprite + i, cx, cy, static_cast<uint32_t>(d))) {
    core->colour = kPartColour;
  }

  FlagSprite(c, DrawSprite(c, kGunnerHaloSprite - static_cast<uint32_t>(b), cx, cy, static_cast<uint32_t>(d)),
             kGunnerHaloMode, kGunnerHaloColour);
}

XRT_GUEST_ROUTINE(sym::DriftGunnerInit, DriftGunnerInit);
XRT_GUEST_ROUTINE(sym::DriftGunnerUpdate, DriftGunnerUpdate);
XRT_GUEST_ROUTINE(sym::DriftGunnerDraw, DriftGunnerDraw);
// The common build's libraries fire their own fan there (and their own
// two-way rotating shot in mode 2).
ORVANE_ROUTINE_VERSIONS(sym::DriftGunnerVolleyFire, &BuildDescriptor::object_shots, &DriftGunnerVolleyFire,
                        &Group3aObjectDMotion);
ORVANE_ROUTINE_VERSIONS(sym::DriftGunnerSweepFire, &BuildDescriptor::two_way_rotating_shot, &DriftGunnerSweepFire,
                        &TwoWayRotatingShot);
XRT_GUEST_ROUTINE(sym::DriftGunnerHit, DriftGunnerHit);
XRT_GUEST_ROUTINE(sym::DriftGunnerBreakUp, DriftGunnerBreakUp);

}  // namespace orvane::module
