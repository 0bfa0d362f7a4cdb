// Class J's set-up, script motion, release, update, hits and destruction
// (its weapons and its drawing are in the files beside it).
//
// Index:
//   [set-up]        the init, its mode rows and the two emitters
//   [script]        the script motion and the release
//   [update]        the frame's move, trail, sway, aim and animation
//   [hits]          the hit routine and the destruction
//   [registration]

#include "generated/module/enemies/class_j.h"

#include <cstring>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [set-up] --------------------------------------------------------------

// The heap tag of the work area: the class's own word, not its init.
constexpr uint32_t kUnitJWorkTag = 0xFEDCBA98;
constexpr int32_t kUnitJDrawOrder = 130;
constexpr uint32_t kUnitJHitGroup = 0;
constexpr int32_t kUnitJProtection = 48;
constexpr int32_t kUnitJStartHitPoints = 3584;
constexpr int32_t kUnitJStepPeriod = 2, kUnitJCorePeriod = 3;

// The two hit boxes, both on the centre.
struct UnitJBox {
  int32_t right, left, down, up;
  uint32_t offset_y;
};
constexpr UnitJBox kUnitJBoxes[] = {
    {64, 64, 32, 20, 0}, {12, 12, 8, 8, 0xFFEC0000},  // 20 pixels above the centre
};

// The two emitters beside the body, turned by the script's angle word.
struct UnitJEmitter {
  int32_t offset_x, offset_y, base_angle;
};
constexpr UnitJEmitter kUnitJEmitters[] = {
    {-0x2C0000, 0x100000, 232},
    {0x2C0000, 0x100000, 280},
};
constexpr int32_t kUnitJEmitterType = 1;

// The set-up's words by mode.
struct UnitJModeRow {
  int32_t hit_points;
  int32_t a_first_delay, a_reload, a_shot_interval, a_burst_length, a_level;
  int32_t b_first_delay, b_reload, b_shot_interval, b_burst_length;
  CodeSymbol weapon;
};
constexpr UnitJModeRow kUnitJModes[] = {
    {3584, 64, 16, 5, 2, 0, 96, 64, 6, 14, sym::UnitJAttackMode0},
    {3584, 64, 32, 5, 2, 3, 48, 64, 2, 13, sym::UnitJAttackMode1},
    {4608, 64, 16, 5, 2, 5, 64, 64, 2, 23, sym::UnitJAttackMode2},
};
// Mode 2 while the player state byte is 0, in the builds that test it.
constexpr UnitJModeRow kUnitJMode2Calm = {4608, 96, 32, 17, 1, 3, 96, 96, 10, 18, sym::UnitJAttackMode2};

// ---- [update] --------------------------------------------------------------

// The oscillators: first phase, the y gain and the x rule (gain / divisor;
// divisor 0 for none).
struct UnitJOscillator {
  int32_t phase, gain_b, gain_a, divisor_a;
};
constexpr UnitJOscillator kUnitJSwayTable[kUnitJOscillators] = {
    {432, 50, 0, 0},  {300, 49, 49, 4}, {344, 49, 49, 4}, {388, 49, 49, 4}, {256, 52, 0, 0},  {432, 50, 50, 3},
    {388, 50, 50, 3}, {344, 50, 50, 3}, {300, 50, 50, 3}, {300, 53, 0, 0},  {344, 53, 0, 0},  {388, 53, 0, 0},
    {432, 50, 0, 0},  {432, 51, 51, 3}, {344, 51, 51, 3}, {388, 51, 51, 3}, {300, 51, 51, 3},
};
constexpr int32_t kUnitJSwayStep = 8;
constexpr int32_t kUnitJAimGain = 1280;
constexpr int32_t kUnitJAimLift = 4096;
constexpr uint32_t kUnitJAimTurn = 2;
constexpr uint32_t kUnitJNeutralTint = 0x808080;
constexpr uint32_t kUnitJFlashTint = 0xC0C000, kUnitJLowTint = 0xFF1010;
constexpr uint32_t kUnitJBlinkFrames = 14;

// The screen bounds the centre must reach before it may leave them:
// -64 < y < 384 and -104 < x + the layer's offset < 344 pixels, tested as the
// game does on the centre shifted by 64 pixels and by a span of 128.
constexpr int32_t kUnitJBoundsShift = 0x400000;
constexpr int32_t kUnitJBoundsSpan = 0x800000;
constexpr int32_t kUnitJBoundsBottom = 0x1400000, kUnitJBoundsLeft = -0x280000, kUnitJBoundsRight = 0x1180000;

// ---- [hits] ----------------------------------------------------------------

struct UnitJSound {
  uint32_t command, a, b, c;
};
constexpr UnitJSound kUnitJSounds[] = {{5, 91, 60, 33}, {6, 103, 70, 50}};
constexpr uint32_t kUnitJKillScore = 4800;

// A column of the destruction: its piece, then two debris.
struct UnitJColumn {
  uint32_t piece_kind;
  int32_t dx;  // 16.16
  uint32_t piece_angle;
  int32_t delay;     // the movers' start delay
  int32_t debris_x;  // whole pixels, added to a draw of 0..15
  uint32_t first_speed_range;
  int32_t first_speed_base;
  int32_t first_angle_base;
  uint32_t second_speed_range;
  int32_t second_speed_base;
};
constexpr UnitJColumn kUnitJColumns[] = {
    {2, 0x140000, 48, 3, 12, 4, 8, 40, 16, 24},     {5, 0x280000, 64, 6, 32, 4, 8, 56, 16, 24},
    {1, 0x3C0000, 80, 9, 52, 4, 8, 72, 16, 24},     {2, -0x140000, 464, 3, -28, 8, 4, -56, 24, 16},
    {5, -0x280000, 448, 6, -48, 8, 4, -72, 24, 16}, {1, -0x3C0000, 432, 9, -68, 8, 4, -88, 24, 16},
};
constexpr int32_t kUnitJSecondDebrisAngle = 248;
constexpr int32_t kUnitJPieceSpeed = 5;
constexpr int32_t kUnitJPieceFlags = 10, kUnitJDebrisFlags = 2;
constexpr int32_t kUnitJCentreAlpha = 192, kUnitJPieceAlpha = 160;
constexpr uint32_t kUnitJCentreKind = 3, kUnitJLastKind = 5;
constexpr int32_t kUnitJCentreDelay = 6;
constexpr int32_t kUnitJCentreDrop = 0x180000;
constexpr int32_t kUnitJLastX = -0x40000, kUnitJLastY = -0x200000;
constexpr int32_t kUnitJLastSpeed = 3;
constexpr uint32_t kUnitJLastAngle = 432;
constexpr uint32_t kUnitJLastWord16 = 5;

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void UnitJAttachEmitters(GuestContext& c, gp<ObjectRecord> o) {
  const gp<UnitJWork> w = UnitJWorkOf(o);
  constexpr uint32_t n = static_cast<uint32_t>(std::size(kUnitJEmitters));
  StackFrame frame(c.ctx, c.base, n * sizeof(EmitterParameters));
  const gp<EmitterParameters> blocks = frame.Alloc<EmitterParameters>(n);
  for (uint32_t i = 0; i < n; ++i) {
    EmitterParameters& p = blocks[i];
    p.sprite_set = kUnitJEmitterType;
    p.follow = w.address() + static_cast<uint32_t>(offsetof(UnitJWork, centre));
    p.offset_x = kUnitJEmitters[i].offset_x;
    p.offset_y = kUnitJEmitters[i].offset_y;
    p.priority = BaseDrawOrder(o);
    p.particle_priority = 0;
    p.angle_word = w.address() + static_cast<uint32_t>(offsetof(UnitJWork, script_angle));
    p.base_angle = kUnitJEmitters[i].base_angle;
    p.effect_lane = 0;
  }
  // A record with all its emitters in use goes without one; the serials are
  // not kept.
  for (uint32_t i = 0; i < n; ++i)
    c.Call<uint32_t>(sym::AddObjectEmitter, o, blocks.address() + i * sizeof(EmitterParameters));
}

void UnitJInit(GuestContext& c, gp<ObjectRecord> o) {
  // Without room in the heap the object leaves at once.
  const gp<UnitJWork> w(TakeWorkOrLeave(c, o, static_cast<uint32_t>(sizeof(UnitJWork)), kUnitJWorkTag));
  if (!w) return;
  w->owner = o.address();

  const gp<HitEntry> entry(
      c.Call<uint32_t>(sym::RegisterHitEntry, static_cast<uint32_t>(std::size(kUnitJBoxes)), kUnitJHitGroup));
  w->hit_entry = entry.address();
  // Without a hit entry the object can't be shot and would never be
  // destroyed: it leaves at once too.
  if (!entry) {
    c.Call(sym::EnlistObject, o);
    return;
  }
  entry->context = w.address();
  entry->handler = c.Address(sym::UnitJHit);
  entry->enabled = 1;
  const uint32_t centre = w.address() + static_cast<uint32_t>(offsetof(UnitJWork, centre));
  for (uint32_t k = 0; k < std::size(kUnitJBoxes); ++k) {
    const gp<HitShape> box = LayoutCell(entry, k);
    if (!box) continue;
    const UnitJBox& b = kUnitJBoxes[k];
    box->params.flags = 1;
    box->params.extent_right = b.right;
    box->params.extent_left = b.left;
    box->params.extent_down = b.down;
    box->params.extent_up = b.up;
    box->params.offset_word_x = 0;
    box->params.offset_word_y = b.offset_y;
    box->params.position = centre;
  }

  w->hit_points = kUnitJStartHitPoints;
  o->draw_order = kUnitJDrawOrder;
  w->centre.x = o->x.get();
  w->centre.y = o->y.get();

  // The script's first step runs in the init's frame.
  o->script_step = c.Address(sym::UnitJScriptMotion);
  o->script_running = 1;
  o->script_word = 0;
  c.Call<uint32_t>(sym::ScriptInterpreter, o);

  w->protection = kUnitJProtection;
  w->layer = LayerIndex(o);
  for (UnitJPoint& p : w->trail) p = w->centre;
  for (uint32_t k = 0; k < kUnitJOscillators; ++k) w->sway[k].e[0].phase = kUnitJSwayTable[k].phase;
  UnitJAttachEmitters(c, o);

  // A mode past the rows sets nothing: the object never fires.
  const GameBlock block = GameBlock::Current(c);
  const uint32_t mode = block->mode;
  if (mode < std::size(kUnitJModes)) {
    const bool calm = mode == 2 && Build().unit_j_calm_mode_2 && block->fire_anywhere == 0;
    const UnitJModeRow& r = calm ? kUnitJMode2Calm : kUnitJModes[mode];
    w->hit_points = r.hit_points;
    w->weapon_a.countdown = r.a_first_delay;
    w->weapon_a.reload = r.a_reload;
    w->weapon_a.shot_interval = r.a_shot_interval;
    w->weapon_a.burst_length = r.a_burst_length;
    w->a_level = r.a_level;
    w->weapon_b.countdown = r.b_first_delay;
    w->weapon_b.reload = r.b_reload;
    w->weapon_b.shot_interval = r.b_shot_interval;
    w->weapon_b.burst_length = r.b_burst_length;
    o->second_update = c.Address(r.weapon);
  }

  w->max_hit_points = w->hit_points.get();
  w->step_period = kUnitJStepPeriod;
  w->core_period = kUnitJCorePeriod;
  SetClassRoutines(c, o, sym::UnitJUpdate, sym::UnitJDraw, sym::UnitJRelease);
}

// ---- [script] --------------------------------------------------------------

uint32_t UnitJScriptMotion(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t, gp<ObjectRecord> o) {
  const gp<UnitJWork> w = UnitJWorkOf(o);
  w->script_angle = angle;
  w->script_speed = angle < 512 ? speed : 0;
  if (event == 4) SetEntryActive(UnitJEntry(w), 1);
  if (event == 5) SetEntryActive(UnitJEntry(w), 0);
  return 1;
}

void UnitJRelease(GuestContext& c, gp<ObjectRecord> o) { RetireHitEntry(c, UnitJEntry(UnitJWorkOf(o))); }

// ---- [update] --------------------------------------------------------------

namespace {

int32_t UnitJSin(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a)); }
int32_t UnitJCos(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a) + 128); }

void TintUnitJ(GuestContext& c, gp<UnitJWork> w, uint32_t hit_bits) {
  w->tint = kUnitJNeutralTint;
  if ((hit_bits & kCellHitFlags) != 0) {
    const uint32_t n = w->flash_count;
    w->flash_count = n + 1;
    if ((n & 1) != 0) w->tint = kUnitJFlashTint;
  } else if (w->hit_points.get() < w->max_hit_points.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kUnitJBlinkFrames) == 0) {
    w->tint = kUnitJLowTint;
  }
}

void SwayUnitJ(const GuestContext& c, gp<UnitJWork> w) {
  for (UnitJSwayHistory& h : w->sway) std::memmove(&h.e[1], &h.e[0], sizeof(UnitJSwayState) * (kUnitJSwayAges - 1));
  for (uint32_t k = 0; k < kUnitJOscillators; ++k) {
    const UnitJOscillator& r = kUnitJSwayTable[k];
    UnitJSwayState& s = w->sway[k].e[0];
    const int32_t phase = static_cast<int32_t>(static_cast<uint32_t>(s.phase.get() + kUnitJSwayStep) & kAngleMask);
    s.phase = phase;
    s.b = AddWrap(s.b, MulWrap(UnitJCos(c, phase), r.gain_b));
    if (r.divisor_a != 0) s.a = AddWrap(s.a, MulWrap(UnitJSin(c, phase), r.gain_a) / r.divisor_a);
  }
  const int32_t t = w->aim.get() & static_cast<int32_t>(kAngleMask);
  UnitJSwayState& aim = w->sway[kUnitJAimRecord].e[0];
  aim.a = MulWrap(UnitJSin(c, t), kUnitJAimGain);
  aim.b = MulWrap(AddWrap(UnitJCos(c, t), kUnitJAimLift), kUnitJAimGain);
}

bool UnitJInsideBounds(int32_t x, int32_t y, int32_t layer_offset) {
  const int32_t ys = AddWrap(y, kUnitJBoundsShift);
  const int32_t xs = AddWrap(AddWrap(x, layer_offset), kUnitJBoundsShift);
  return ys > 0 && SubWrap(ys, kUnitJBoundsSpan) < kUnitJBoundsBottom && xs > kUnitJBoundsLeft &&
         SubWrap(xs, kUnitJBoundsSpan) < kUnitJBoundsRight;
}

// The phase of a cycled animation: it steps once its countdown drops below
// 0, and wraps at `phases`.
void StepUnitJPhase(be<int32_t>& countdown, const be<int32_t>& period, be<int32_t>& phase, int32_t phases) {
  countdown = countdown.get() - 1;
  if (countdown.get() >= 0) return;
  countdown = period.get();
  phase = phase.get() + 1;
  if (phase.get() == phases) phase = 0;
}

}  // namespace

void UnitJUpdate(GuestContext& c, gp<ObjectRecord> o) {
  const gp<UnitJWork> w = UnitJWorkOf(o);
  const gp<HitEntry> entry = UnitJEntry(w);
  TintUnitJ(c, w, TakeHitContactFlags(entry));

  const int32_t a = w->script_angle.get() & static_cast<int32_t>(kAngleMask);
  const int32_t speed = w->script_speed;
  int32_t x = AddWrap(w->centre.x, MulWrap(speed, UnitJSin(c, a)));
  const int32_t y = AddWrap(w->centre.y, MulWrap(speed, UnitJCos(c, a)));

  // The layer's scroll carries the centre and every trail position along.
  const GameBlock block = GameBlock::Current(c);
  const int32_t d = ModulePaused(c) ? 0 : block.layer_step(static_cast<uint32_t>(w->layer.get())).get();
  x = AddWrap(x, d);
  w->centre.x = x;
  w->centre.y = y;
  // Every pair moves one place on (the big-endian pairs move as bytes), and
  // then with the scroll.
  std::memmove(&w->trail[1], &w->trail[0], sizeof(UnitJPoint) * (kUnitJTrailLength - 1));
  if (d != 0) {
    for (uint32_t i = 1; i < kUnitJTrailLength; ++i) w->trail[i].x = AddWrap(w->trail[i].x, d);
  }
  w->trail[0] = w->centre;

  SwayUnitJ(c, w);

  const int32_t offset = block.layer_x_offset(static_cast<uint32_t>(LayerIndex(o))).get();
  if (UnitJInsideBounds(x, y, offset)) {
    w->on_screen = 1;
  } else if (w->on_screen.get() == 1) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, o);
    return;
  }

  int32_t t = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, o, x, y));
  t = ClampUnitJAim(t);
  w->aim =
      static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(t), static_cast<uint32_t>(w->aim.get()), kUnitJAimTurn));

  StepUnitJPhase(w->step_countdown, w->step_period, w->step_phase, kUnitJStepPhases);
  StepUnitJPhase(w->core_countdown, w->core_period, w->core_phase, kUnitJCorePhases);
  if (w->protection.get() != 0) w->protection = w->protection.get() - 1;
}

// ---- [hits] ----------------------------------------------------------------

namespace {

uint32_t UnitJRandom(GuestContext& c, uint32_t range) { return c.Call<uint32_t>(sym::RandomInt, range); }

// The spawner's point for the next mover, particle or effect.
void PlaceUnitJSpawn(GuestContext& c, int32_t x, int32_t y) {
  CreationWords& at = Creation(c);
  at.x = x;
  at.y = y;
}

gp<DelayedEffectRecord> SpawnUnitJMover(GuestContext& c, uint32_t kind, uint32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

// Gives a mover its velocity, its words and its link to the attacker; a
// mover the pool had no room for gets nothing (the services ignore 0).
void LaunchUnitJMover(GuestContext& c, gp<ObjectRecord> o, gp<UnitJWork> w, gp<DelayedEffectRecord> m, int32_t speed,
                      int32_t angle, const int32_t* words) {
  c.Call(sym::SetVelocityFromAngle, m, speed, angle);
  if (m && words != nullptr) {
    m->start_delay = words[0];
    m->flags = static_cast<uint32_t>(words[1]);
    m->alpha = words[2];
  }
  LinkKill(c, m.address(), o->class_word.get(), w->killer_word.get(), w->killer.get(), o->free_words[0].get(),
           o->free_words[1].get());
}

void DestroyUnitJ(GuestContext& c, gp<HitRecord> hit, gp<UnitJWork> w) {
  const gp<ObjectRecord> o(w->owner);
  const int32_t x = w->centre.x, y = w->centre.y;
  const uint32_t p = static_cast<uint32_t>(BaseDrawOrder(o));
  const uint32_t q = static_cast<uint32_t>(DrawOrderOverride(o, 0));

  for (const UnitJSound& s : kUnitJSounds) c.Call<uint32_t>(sym::PushSoundCommandC, s.command, s.a, s.b, s.c);

  const uint32_t source = hit->source;
  const HitSource from = HitSourceOf(source);
  w->killer_word = from.value;
  w->killer = source;
  o->free_words[0] = from.b;
  o->free_words[1] = from.c;

  for (int i = 0; i < 2; ++i) {
    PlaceUnitJSpawn(c, x, y);
    const uint32_t kind = UnitJRandom(c, 1);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, p + 1);
  }
  for (int i = 0; i < 2; ++i) {
    PlaceUnitJSpawn(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, q + 1);
  }

  PlaceUnitJSpawn(c, x, AddWrap(y, kUnitJCentreDrop));
  const gp<DelayedEffectRecord> centre = SpawnUnitJMover(c, kUnitJCentreKind, q + 2);
  const int32_t centre_angle = static_cast<int32_t>(UnitJRandom(c, 31)) - 16;
  const int32_t centre_words[] = {kUnitJCentreDelay, kUnitJPieceFlags, kUnitJCentreAlpha};
  LaunchUnitJMover(c, o, w, centre, 0, centre_angle, centre_words);

  const gp<be<uint32_t>> debris_kinds(c.Address(sym::UnitJDebrisKinds));
  for (const UnitJColumn& col : kUnitJColumns) {
    PlaceUnitJSpawn(c, AddWrap(x, col.dx), y);
    const gp<DelayedEffectRecord> piece = SpawnUnitJMover(c, col.piece_kind, q + 2);
    const int32_t piece_words[] = {col.delay, kUnitJPieceFlags, kUnitJPieceAlpha};
    LaunchUnitJMover(c, o, w, piece, kUnitJPieceSpeed, static_cast<int32_t>(col.piece_angle), piece_words);

    const int32_t debris_words[] = {col.delay, kUnitJDebrisFlags, kUnitJPieceAlpha};
    for (int k = 0; k < 2; ++k) {
      const int32_t rx = static_cast<int32_t>(UnitJRandom(c, 16));
      const int32_t ry = static_cast<int32_t>(UnitJRandom(c, 16));
      const uint32_t rk = UnitJRandom(c, 7);
      PlaceUnitJSpawn(c, AddWrap(x, MulWrap(AddWrap(rx, col.debris_x), kUnit)), AddWrap(y, MulWrap(ry - 8, kUnit)));
      const gp<DelayedEffectRecord> m = SpawnUnitJMover(c, debris_kinds[rk].get(), q + 2);
      const bool first = k == 0;
      const int32_t speed =
          static_cast<int32_t>(UnitJRandom(c, first ? col.first_speed_range : col.second_speed_range)) +
          (first ? col.first_speed_base : col.second_speed_base);
      const int32_t r = static_cast<int32_t>(UnitJRandom(c, 8));
      const int32_t angle = 2 * r + (first ? col.first_angle_base : kUnitJSecondDebrisAngle);
      LaunchUnitJMover(c, o, w, m, speed, angle, debris_words);
    }
  }

  PlaceUnitJSpawn(c, AddWrap(x, kUnitJLastX), AddWrap(y, kUnitJLastY));
  Creation(c).number = q + 2;
  Creation(c).kind = kUnitJLastWord16;
  const gp<DelayedEffectRecord> last = SpawnUnitJMover(c, kUnitJLastKind, q + 2);
  LaunchUnitJMover(c, o, w, last, kUnitJLastSpeed, static_cast<int32_t>(kUnitJLastAngle), nullptr);

  AwardKill(c, o.address(), hit.address(), kUnitJKillScore);
  // Without an attacker's chain word the object leaves its end effect, 125
  // only in the first character's normal module. The third character's
  // libraries spawn their kills' effects with 125 in place of 140, which
  // read as a rule for every kill would give unit J 125 there too; unit J's
  // own description has them take its hits with the base build's routine
  // unchanged, blasting with 140, and that holds.
  if (w->killer_word.get() == 0) {
    PlaceUnitJSpawn(c, x, y);
    const uint32_t effect = Build().unit_end_effect;
    Creation(c).number = effect;
    Creation(c).kind = 0;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, effect, 0u);
  }
  SetEntryActive(UnitJEntry(w), 0);
  c.Call(sym::EnlistObject, o);
}

}  // namespace

uint32_t UnitJHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<UnitJWork> w) {
  if (w->hit_points.get() <= 0) return 1;
  if (w->protection.get() != 0) return 1;
  w->hit_points = SubWrap(w->hit_points, hit->damage);
  if (w->hit_points.get() > 0) return 1;
  DestroyUnitJ(c, hit, w);
  return 0;
}

// ---- [registration] ---------------------------------------------------------

XRT_GUEST_ROUTINE(sym::UnitJInit, UnitJInit);
XRT_GUEST_ROUTINE(sym::UnitJAttachEmitters, UnitJAttachEmitters);
XRT_GUEST_ROUTINE(sym::UnitJScriptMotion, UnitJScriptMotion);
XRT_GUEST_ROUTINE(sym::UnitJRelease, UnitJRelease);
XRT_GUEST_ROUTINE(sym::UnitJUpdate, UnitJUpdate);
// One hit in every library: the first character's normal module's own form
// breaks the unit up alike, and the attacker's credit words (`HitSourceOf`),
// the kill score (`AwardKill`) and the wreck's links to the attacker
// (`LinkKill`) take the library's offsets and form.
XRT_GUEST_ROUTINE(sym::UnitJHit, UnitJHit);

}  // namespace orvane::module
