// The two-bar attacker: a large multi-part enemy with two life bars, eight
// animated parts, two sub-entries and one of three attack routines chosen
// by the game mode. Here: its set-up, the sub-entries, the animation event
// that takes its movement from the script, and its release.
#include "generated/module/enemies/two_bar_attacker.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHitBoxes = 1;
constexpr uint32_t kHitGroup = 0;
// The hit box: box number, size and offset words.
constexpr uint32_t kBoxNumber = 1;
constexpr int32_t kBoxHighX = 80, kBoxLowX = 80, kBoxHighY = 16, kBoxLowY = 32;

constexpr int32_t kDrawOrder = 120;
constexpr int32_t kPartPhases[Unit29_132Work::kParts] = {256, 284, 312, 340, 368, 376, 396, 404};

// A sub-entry's parameter block: its kind, the point it follows with an
// offset, two draw orders below the attacker's and the angle it turns with.
struct TwoBarSubEntry {
  int32_t offset_x;
  uint32_t phase;
};
constexpr uint32_t kSubEntryKind = 5;
constexpr int32_t kSubEntryOffsetY = -24 * kUnit;
constexpr TwoBarSubEntry kSubEntries[] = {{-52 * kUnit, 232}, {52 * kUnit, 280}};

// What a mode starts with: its attack routine, its bars and grace period,
// and its attack words; one row per mode, for a player-state byte that is
// set and one that is 0.
struct TwoBarModeStart {
  int32_t burst_timer, burst_period, shot_period, shots_per_burst, bursts_per_series;
  int32_t side_period, side_shots, side_param_b;
  int32_t sweep_period, sweep_spread;
  int32_t volley_period, volley_shots;
  int32_t child_timer, child_period, child_pairs_left;
  int32_t volley_cycle_timer, volley_cycle_period;
};

struct TwoBarMode {
  CodeSymbol attack;
  int32_t hit_points, second_bar_hit_points, grace_timer;
  bool draws_burst_coin;     // else the draw picks the first sweep's side
  TwoBarModeStart start[2];  // [0] player-state byte 0, [1] set
};

// clang-format off
constexpr TwoBarMode kTwoBarModes[] = {
    // mode 0: aimed bursts from alternating sides, single volley shots
    {sym::Unit29_132_AttackMode0, 0x4200, 0x2400, 128, true,
     {{112, 16, 2, 5, 0, 0, 0, -2, 0, 0, 12, 1, 48, 12, 7, 8, 32},
      {112, 16, 2, 7, 0, 0, 0, -2, 0, 0, 12, 1, 48, 12, 7, 8, 32}}},
    // mode 1: twin-burst series with side volleys, one-sided sweeps
    {sym::Unit29_132_AttackMode1, 0x4400, 0x3000, 192, false,
     {{32, 8, 2, 7, 6, 8, 2, 0, 68, 32, 8, 0, 48, 12, 7, 0, 72},
      {32, 8, 2, 7, 6, 8, 2, 0, 48, 32, 8, 0, 48, 12, 7, 0, 72}}},
    // mode 2: the same shape with other bullets, sweeps from both sides
    {sym::Unit29_132_AttackMode2, 0x4200, 0x2400, 128, false,
     {{32, 18, 2, 3, 4, 8, 1, 0, 96, 32, 8, 0, 48, 12, 7, 0, 72},
      {32, 8, 2, 7, 6, 8, 2, 0, 96, 32, 8, 0, 48, 12, 7, 0, 72}}},
};
// clang-format on

void StartTwoBarMode(GuestContext& c, gp<ObjectRecord> object, gp<Unit29_132Work> w, const TwoBarMode& mode) {
  // The first character's normal module starts every mode as with the byte set.
  const bool byte_set = Build().unit_2b_ignore_player_byte || GameBlock::Current(c)->fire_anywhere != 0;
  const TwoBarModeStart& s = mode.start[byte_set ? 1 : 0];
  w->burst_timer = s.burst_timer;
  w->burst_period = s.burst_period;
  w->shot_period = s.shot_period;
  w->shots_per_burst = s.shots_per_burst;
  w->bursts_per_series = s.bursts_per_series;
  w->side_period = s.side_period;
  w->side_shots = s.side_shots;
  w->side_param_b = s.side_param_b;
  w->sweep_period = s.sweep_period;
  w->sweep_spread = s.sweep_spread;
  w->volley_period = s.volley_period;
  w->volley_shots = s.volley_shots;
  w->child_timer = s.child_timer;
  w->child_period = s.child_period;
  w->child_pairs_left = s.child_pairs_left;
  w->volley_cycle_timer = s.volley_cycle_timer;
  w->volley_cycle_period = s.volley_cycle_period;
  // Each mode draws once: the first burst's coin, or the first sweep's side.
  const auto coin = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  if (mode.draws_burst_coin) {
    w->burst_coin = coin;
  } else {
    w->sweep_count = coin;
  }
  w->hit_points = mode.hit_points;
  w->second_bar_hit_points = mode.second_bar_hit_points;
  w->grace_timer = mode.grace_timer;
  object->second_update = c.Address(mode.attack);
}

}  // namespace

void Unit29_132AddSubEntries(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  const int32_t order = BaseDrawOrder(object);
  for (const TwoBarSubEntry& e : kSubEntries) {
    EmitterParameters p{};
    p.sprite_set = kSubEntryKind;
    p.follow = w.address() + offsetof(Unit29_132Work, pos_x);
    p.offset_x = e.offset_x;
    p.offset_y = kSubEntryOffsetY;
    p.priority = SubWrap(order, 1);
    p.particle_priority = SubWrap(order, 2);
    p.angle_word = w.address() + offsetof(Unit29_132Work, move_angle);
    p.base_angle = static_cast<int32_t>(e.phase);
    AddEmitter(c, object, p);
  }
}

void Unit29_132Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the attacker leaves before it writes anything.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, Unit29_132Work::kSize, c.Address(sym::Unit29_132_Init)) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  c.Call(sym::memset, w.address(), 0u, Unit29_132Work::kSize);
  w->owner = object.address();

  // A full collision list leaves the attacker without a hit entry (0): it
  // cannot be hit, and every later use of the entry is skipped.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, kHitBoxes, kHitGroup));
  w->hit_entry = entry.address();
  if (entry) {
    entry->context = object.address();
    entry->handler = c.Address(sym::Unit29_132_OnHit);
    entry->enabled = 1;
    if (const gp<HitShape> box(entry->first_shape); box) {
      if (entry->copy_word != 0) box->params.copy_word = entry->copy_word.get();
      box->params.flags = kBoxNumber;
      box->params.extent_right = kBoxHighX;
      box->params.position = w.address() + offsetof(Unit29_132Work, pos_x);
      box->params.extent_left = kBoxLowX;
      box->params.extent_down = kBoxHighY;
      box->params.extent_up = kBoxLowY;
    }
  }

  w->pos_x = object->x.get();
  w->pos_y = object->y.get();

  object->script_step = c.Address(sym::Unit29_132_AnimEvent);
  object->script_running = 1;
  object->script_word = 0;
  c.Call<uint32_t>(sym::AnimScriptInterpreter, object);

  w->layer = LayerIndex(object);

  object->draw_order = kDrawOrder;
  w->anim_timer_a = 2;
  w->anim_period_a = 2;
  w->anim_timer_b = 4;
  w->anim_period_b = 4;
  w->preset_c = 91;
  w->anim_timer_c = 2;
  w->anim_frame_c = 0;
  w->anim_frame_d = 1;
  w->preset_a = 15;
  w->preset_b = 15;
  w->anim_count_b = 15;
  w->preset_e = 15;
  w->preset_d = 0;
  w->preset_f = 1;

  Unit29_132AddSubEntries(c, object);

  for (uint32_t k = 0; k < Unit29_132Work::kParts; ++k) w->parts[k].snapshots[0].phase = kPartPhases[k];

  // A mode word past the three modes leaves the attacker without hit points
  // and without an attack routine.
  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < std::size(kTwoBarModes)) StartTwoBarMode(c, object, w, kTwoBarModes[mode]);

  w->bar_full = w->hit_points.get();

  SetClassRoutines(c, object, sym::Unit29_132_Update, sym::Unit29_132_Draw, sym::Unit29_132_Release);
}

uint32_t Unit29_132AnimEvent(GuestContext&, uint32_t, uint32_t value, uint32_t flags, uint32_t,
                             gp<ObjectRecord> object) {
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  w->move_speed = static_cast<int32_t>(value);
  w->move_angle = flags;
  return 1;
}

void Unit29_132Release(GuestContext& c, gp<ObjectRecord> object) {
  Word(c, sym::Unit29_132Word) = 0;
  // With the release stack full the entry is still switched off, so that no
  // hit reaches a record that has gone.
  RetireHitEntry(c, gp<HitEntry>(TwoBarWorkOf(object)->hit_entry));
}

XRT_GUEST_ROUTINE(sym::Unit29_132_Init, Unit29_132Init);
XRT_GUEST_ROUTINE(sym::Unit29_132_AddSubEntries, Unit29_132AddSubEntries);
XRT_GUEST_ROUTINE(sym::Unit29_132_AnimEvent, Unit29_132AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit29_132_AnimEventTwin, Unit29_132AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit29_132_Release, Unit29_132Release);

}  // namespace orvane::module
