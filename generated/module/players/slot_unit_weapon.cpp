// The slot units' small routines: a unit's miss, its weapon (the whole
// set-up at creation and the part that follows the shot level) and the
// sound that tells which slot the player has.
#include "generated/module/build/routine_versions.h"
#include "generated/module/players/option_unit_start.h"
#include "generated/module/players/slot_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_unit_weapon {

// A miss holds fire back this many frames.
constexpr uint32_t kMissNoFireFrames = 224;
constexpr uint8_t kMissHoldFrames = 12;
// The miss pose: the destruction runs with a two-frame idle timer.
constexpr int32_t kMissIdleFrames = 2;
// The hit block's blend deltas at rest.
constexpr int32_t kBlendDelta = 46;
constexpr int32_t kCycleCountdown = 2;
constexpr uint32_t kSoundChannelBase = 5;

// A weapon of the module data: its speeds, blend bytes and shot words.
struct UnitWeapon {
  int8_t normal_speed, slow_speed, speed_step;
  int8_t blend[4];
  uint8_t weapon_owned_7;
  be<int32_t> offset_x, offset_y;  // of the hit node from the slot position
  be<int32_t> cycle_reload, volley_reload;
  be<int32_t> shot_speed, shot_angle, shot_word_228, shot_value;
};
XRT_CHECK_OFFSET(UnitWeapon, offset_x, 8);
XRT_CHECK_OFFSET(UnitWeapon, cycle_reload, 16);
XRT_CHECK_OFFSET(UnitWeapon, shot_value, 36);
XRT_CHECK_SIZE(UnitWeapon, 40);

// The ship types' lookup tables, four shot types each: the level rows
// first, then the weapon records of any other mode, of mode 1 and of mode 2.
constexpr uint32_t kShotTypes = 4;

const UnitWeapon& WeaponOf(GuestContext& c, const SlotUnit& u, uint8_t type) {
  const uint32_t mode = u.block->mode;
  const uint32_t table = mode == 1 || mode == 2 ? mode + 1 : 1;
  return *gp<UnitWeapon>(Word(c, sym::SceneLookupTables, table * kShotTypes + type).get());
}

// The level's row of the shot type: its three bytes set the unit's fire
// rhythm.
void ApplyLevelRow(GuestContext& c, const SlotUnit& u, uint8_t type, int32_t level) {
  const uint32_t rows = Word(c, sym::SceneLookupTables, type);
  const gp<uint8_t> row(rows + static_cast<uint32_t>(MulWrap(level, 3)));
  u.unit->burst_length = row.get()[1];
  u.unit->burst_interval = row.get()[0];
  u.unit->hold_fire_reload = row.get()[2];
}

// The shot type's work table, set up for the level: types 0 and 1 use
// table C, types 2 and 3 table B.
void SetUpWorkTables(GuestContext& c, const SlotUnit& u, uint8_t type, int32_t level) {
  StartOptionUnit(c, LargeShotType(type) ? sym::SetUpWorkTableB : sym::SetUpWorkTableC, u.unit->status,
                  static_cast<int16_t>(level), u.number);
  u.unit->spread_offset = 0;
  u.unit->spread_timer = 0;
  u.unit->spread_reload = 0;
  if (LargeShotType(type)) u.tail->weapon_word_252 = 0;
}

int32_t TakeShotLevel(const SlotUnit& u) {
  const int32_t level = u.record->power();
  u.unit->formation = level;
  return level;
}

// The unit is hit. The current unit's miss is the player's: counted, the
// scoring locked, fire held back, the level frames cut and the link ended.
// Either unit then starts over: its work tables reset and its miss pose
// running in special state 3.
void StartMiss(GuestContext& c, uint32_t address) {
  const SlotUnit u = SlotUnitAt(address);
  SlotPlayerRecord& p = *u.record;
  if (u.current()) {
    p.miss_count = p.miss_count.get() + 1;
    p.scoring_lock = 1;
    p.miss_mark = 1;
    Word(c, sym::NoFireTimer) = kMissNoFireFrames;
    const uint32_t v = u.block->level_frames;
    u.block->level_frames = (v & ~15u) - (v >> 4);
    p.link_word = 0;
    c.Call(sym::DispatchByTableA, u.unit->status.get());
  }

  ResetUnitWorkTables(c, u.unit->status, u.number);

  u.unit->hold_fire_mode = 0;
  u.unit->hold_countdown = static_cast<int8_t>(kMissHoldFrames);
  u.unit->speed = u.unit->normal_speed.get();
  // A unit without a collision entry has no active flag to clear.
  u.SetActive(0);
  u.unit->special_step_timer = 1;
  u.unit->special_step_count = 0;
  u.unit->special_state = kUnitMissState;

  const gp<PlayerPose> pose = PoseOf(c, u.number);
  pose->destruction_frame = 0;
  pose->destruction = 1;
  pose->idle_reload = kMissIdleFrames;
  pose->idle_timer = kMissIdleFrames;
  pose->end_argument = address;
  pose->end_routine = c.Address(sym::PoseEndReturnOne);
}

// The slot's sound: the first for a slot whose flag is set, the second for
// flag 0.
void PushSlotStateSound(GuestContext& c, uint32_t address) {
  const SlotUnit u = SlotUnitAt(address);
  const uint32_t flag = u.record->current().flag;
  const uint32_t channel = u.number + kSoundChannelBase;
  if (static_cast<int32_t>(flag * 2) > 0) {
    c.Call(sym::PushSoundCommand, channel, 200u, 105u, 254u);
  } else {
    c.Call(sym::PushSoundCommand, channel, 240u, 95u, 254u);
  }
}

void SetUpWeapon(GuestContext& c, uint32_t address) {
  const SlotUnit u = SlotUnitAt(address);
  const int32_t level = TakeShotLevel(u);
  const uint8_t type = BoundedShotType(u.unit->ship_type);
  const UnitWeapon& w = WeaponOf(c, u, type);

  u.unit->normal_speed = w.normal_speed;
  u.unit->slow_speed = w.slow_speed;
  u.unit->speed_step = w.speed_step;
  u.unit->speed = w.normal_speed;

  // The hit node takes the weapon's offsets and blend words. A unit
  // without a collision entry or hit node has none to set.
  if (u.hit) {
    const gp<HitShape> node(u.entry->first_shape);
    if (u.entry->copy_word.get() != 0) node->params.copy_word = u.entry->copy_word.get();
    u.hit->offset_word_x = static_cast<uint32_t>(w.offset_x.get());
    u.hit->offset_word_y = static_cast<uint32_t>(w.offset_y.get());
    u.hit->extent_right = w.blend[0];
    u.hit->extent_left = w.blend[1];
    u.hit->extent_down = w.blend[2];
    u.hit->extent_up = w.blend[3];
  }
  // The blend words' resting values (the weapon's, as the hit block holds
  // them).
  for (uint32_t k = 0; k < 4; ++k) u.tail->blend_base[k] = w.blend[k];
  u.tail->blend_delta[0] = kBlendDelta;
  u.tail->blend_delta[1] = kBlendDelta;

  ApplyLevelRow(c, u, type, level);
  SetUpWorkTables(c, u, type, level);

  for (be<int32_t>& word : u.tail->countdowns) word = 0;
  for (be<uint32_t>& word : u.tail->event_words) word = 0;
  u.tail->trail_delay = 0;
  u.tail->far_countdown = 0;
  u.tail->cycle_countdown = kCycleCountdown;
  u.tail->cycle = 0;

  u.unit->anchor_period = 1;
  u.unit->cycle_timer = w.cycle_reload.get();
  u.unit->cycle_reload = w.cycle_reload.get();
  u.unit->exhaust_timer = w.volley_reload.get();
  u.unit->exhaust_reload = w.volley_reload.get();
  u.unit->exhaust_speed = w.shot_speed.get();
  u.unit->exhaust_angle = w.shot_angle.get();
  u.unit->ship_parameter = static_cast<uint32_t>(w.shot_word_228.get());
  u.unit->exhaust_attribute = w.shot_value.get();
  u.unit->second_cycle_timer = 0;
}

// Only what follows the shot level: the speeds, the blend words and the
// shot rhythm stay as they are. The side objects' callers describe this
// raise more loosely (the level taken only when the player's byte is
// non-zero, a level effect only for kinds 0 and 1); the routine itself
// always takes the player's level and sets up the work table of every
// shot type, and that is what is built.
void UpdateWeaponLevel(GuestContext& c, uint32_t address) {
  const SlotUnit u = SlotUnitAt(address);
  const int32_t level = TakeShotLevel(u);
  const uint8_t type = BoundedShotType(u.unit->ship_type);
  ApplyLevelRow(c, u, type, level);
  SetUpWorkTables(c, u, type, level);
}

}  // namespace slot_unit_weapon
}  // namespace

void StartUnitMiss(GuestContext& c, uint32_t unit) { slot_unit_weapon::StartMiss(c, unit); }
void SetUpUnitWeapon(GuestContext& c, uint32_t unit) { slot_unit_weapon::SetUpWeapon(c, unit); }
void UpdateUnitWeaponLevel(GuestContext& c, uint32_t unit) { slot_unit_weapon::UpdateWeaponLevel(c, unit); }

ORVANE_ROUTINE_VERSIONS(sym::SetUpUnitWeapon, &BuildDescriptor::player_units, kNotBuilt, &SetUpUnitWeapon);
ORVANE_ROUTINE_VERSIONS(sym::PushSlotStateSound, &BuildDescriptor::player_units, kNotBuilt, &slot_unit_weapon::PushSlotStateSound);

}  // namespace orvane::module
