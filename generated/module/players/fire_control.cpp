// The player ship's input and fire control: auto-fire pulses, the special
// attack, the hold-fire mode with its gauge and the ship type's hold-fire
// routines, the spread steering of ship types 0 and 2, and tap fire in
// bursts; and the ship type's shot routine. The first character's normal
// module has rules of its own: a shorter hold countdown, the type-0
// options' hold for ship types 0 and 1, a unit of its own for types 2 and
// 3, a wider spread steered outside the mode, and the extra button; its
// ships are the player's two slot units, whose requests name the unit and
// whose shot is the side object's kind effect.
//
//   - requests     what the shot spawners are handed, and the status stores
//   - ship types   the shot, hold-fire start, routine and end of each type
//   - tap fire     the fire latch (or, where the library has none, a press
//                  served at once) and the burst step
//   - control      each library's rules and PlayerInputAndFire
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/type3_hold.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace fire_control {

using xrt::kit::StackFrame;

// Input bits: the held word's direction bits, fire and auto-fire; the
// pressed word's fire and special attack.
constexpr uint32_t kDirection1 = 0x1, kDirection2 = 0x2, kDirection4 = 0x4, kDirection8 = 0x8;
constexpr uint32_t kSideways = kDirection4 | kDirection8;
constexpr uint32_t kFire = 0x10;
constexpr uint32_t kSpecial = 0x20;
constexpr uint32_t kAutoFire = 0x40;
constexpr uint32_t kExtraButton = 0x80;

// The frames fire is held before the hold-fire mode starts: 16, and 12 in
// the first character's normal module.
constexpr int8_t kHoldFrames = 16;
constexpr int8_t kShortHoldFrames = 12;
constexpr int32_t kGaugeRise = 8, kGaugeTop = 224, kGaugeFall = 3;
constexpr int32_t kGaugeFloor = 80, kGaugeFloorInMode = 120;

// The spread offsets' ranges: type 0 steers by 1 within -32..32 and relaxes
// by 3; type 2 by 2 within -8..23.
constexpr int16_t kType0SpreadLow = -32, kType0SpreadHigh = 32;
constexpr int16_t kType2SpreadLow = -8, kType2SpreadHigh = 23;
constexpr int32_t kSpreadRelax = 3;
// The first character's normal module steers types 0 and 1 by 2 within
// -48..48.
constexpr int16_t kWideSpreadLow = -48, kWideSpreadHigh = 48;

// The special attack's sounds: ship types 0 and 1, then 2 and 3.
constexpr uint32_t kSpecialSoundSlot = 5;
constexpr uint32_t kSpecialSounds[2][3] = {{244, 95, 254}, {204, 105, 254}};
constexpr int32_t kShipTypes = 4;

PlayerBlock StatusOf(gp<PlayerShip> ship) { return PlayerBlock(ship->status); }
uint32_t PlayerOf(PlayerBlock status) { return static_cast<uint32_t>(static_cast<int32_t>(status->number)); }

// ---- requests ----

// Where the player's two units share one record, each ship is a slot unit:
// its byte +1 is the unit, which its requests name.
bool SlotUnits() { return Build().player_units == PlayerUnitVersion::kSlotUnits; }
SlotPlayerRecord& SlotRecordOf(gp<PlayerShip> ship) { return *gp<SlotPlayerRecord>(ship->status.get()); }

// A request for the ship's shot spawners; `frame` hands the frame counter
// too. The block is zeroed first, so that no word a spawner reads is left
// over from an earlier call. A slot unit names itself in word +32, where
// its spawners take the shot group from.
gp<ShotRequest> ShipRequest(StackFrame& frame, gp<PlayerShip> ship, bool with_frame) {
  const gp<ShotRequest> request = frame.Alloc<ShotRequest>();
  request->player_record = ship->status;
  request->level = static_cast<uint16_t>(ship->formation.get());
  if (with_frame) request->side = ship->frame_counter;
  request->x = ship->x;
  request->y = ship->y;
  if (SlotUnits()) request->unit = ship->player;
  return request;
}

void Spawn(GuestContext& c, CodeSymbol spawner, gp<ShotRequest> request) {
  c.Call<uint32_t>(spawner, request.address());
}

// The status stores after a shot: the shot flag and the auto-fire pulse,
// which the option units read, where the library's status layout keeps
// them (+44 and +48 in the base layout, 20 bytes further in the third
// character's). A slot unit stores them in the record's unit words (+52,
// +56), which the unit step clears every frame; the record's +44 there is
// the miss count.
void StoreShotStatus(gp<PlayerShip> ship) {
  const uint32_t pulse = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(ship->auto_fire_pulse)));
  if (SlotUnits()) {
    SlotPlayerRecord& player = SlotRecordOf(ship);
    player.unit_word(0) = 1;
    player.unit_word(1) = pulse;
    return;
  }
  const PlayerBlock status = StatusOf(ship);
  status.option_shot_word() = 1;
  status.option_fire_pulse() = pulse;
}

// ---- ship types ----

// A ship type's shot: its spawners in order, handed one request, whether
// the request carries the frame counter and whether the status stores
// follow.
struct TypeShot {
  uint32_t count;
  CodeSymbol spawners[2];
  bool frame;
  bool stores;
};
using TypeShots = TypeShot[kShipTypes];

// The ship types' shots: the base's, and where the first two types'
// spawners are paired (type 2 fires nothing, type 3 the base's type-2
// pair).
constexpr TypeShots kBaseShipShots = {
    {1, {sym::SceneGroup2Spawn, sym::SceneGroup2Spawn}, false, true},
    {1, {sym::SpawnSpreadingShots, sym::SpawnSpreadingShots}, false, true},
    {2, {sym::SpawnFragmentingShots, sym::SpawnReleasingShots}, true, false},
    {1, {sym::SpawnStageObjectsD, sym::SpawnStageObjectsD}, true, true},
};
constexpr TypeShots kPairedShipShots = {
    {2, {sym::SceneGroup2Spawn, sym::SpawnSpreadingShots}, false, true},
    {1, {sym::SpawnSpreadingShots, sym::SpawnSpreadingShots}, false, true},
    {0, {sym::SceneGroup2Spawn, sym::SceneGroup2Spawn}, false, false},
    {2, {sym::SpawnFragmentingShots, sym::SpawnReleasingShots}, false, true},
};

// The routine the hold-fire mode runs every reload frames (type 2 has
// none).
constexpr TypeShots kHoldFireShots = {
    {1, {sym::SpawnSpreadShots, sym::SpawnSpreadShots}, true, false},
    {1, {sym::SpawnPulledShots, sym::SpawnPulledShots}, true, true},
    {0, {sym::SpawnSpreadShots, sym::SpawnSpreadShots}, false, false},
    {1, {sym::SpawnStageObjectsB, sym::SpawnStageObjectsB}, true, true},
};

// Where the first two types' spawners are paired: types 0 and 1 fire the
// pulled shots, type 3 makes only the status stores.
constexpr TypeShots kPairedHoldFireShots = {
    {1, {sym::SpawnPulledShots, sym::SpawnPulledShots}, true, true},
    {1, {sym::SpawnPulledShots, sym::SpawnPulledShots}, true, true},
    {0, {sym::SpawnPulledShots, sym::SpawnPulledShots}, false, false},
    {0, {sym::SpawnPulledShots, sym::SpawnPulledShots}, false, true},
};

void FireTypeShot(GuestContext& c, gp<PlayerShip> ship, const TypeShots& shots) {
  const int8_t type = ship->ship_type;
  if (type < 0 || type >= kShipTypes) return;
  const TypeShot& shot = shots[type];
  StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
  const gp<ShotRequest> request = ShipRequest(frame, ship, shot.frame);
  for (uint32_t k = 0; k < shot.count; ++k) Spawn(c, shot.spawners[k], request);
  if (shot.stores) StoreShotStatus(ship);
}

void FireBaseShipShot(GuestContext& c, gp<PlayerShip> ship) { FireTypeShot(c, ship, kBaseShipShots); }
void FirePairedShipShot(GuestContext& c, gp<PlayerShip> ship) { FireTypeShot(c, ship, kPairedShipShots); }

// A slot unit's shot is its side object's kind effect: the kind is the
// ship type, and the effects are the base's spawners of that type. It
// fires for the current unit, a unit whose slot gauge is empty, or while
// the slots are linked; every kind but 2 has one request, kind 3 none, and
// the status stores follow every kind.
void FireSlotUnitShot(GuestContext& c, gp<PlayerShip> ship) {
  constexpr uint32_t kKinds = 4;
  SlotPlayerRecord& player = SlotRecordOf(ship);
  const uint32_t unit = ship->player;
  const bool open =
      unit == player.current_slot.get() || player.slot(unit).gauge.get() == 0 || player.link_word.get() != 0;
  // The kind is the unsigned byte: only 0 to 3 name a kind.
  const uint32_t kind = static_cast<uint8_t>(ship->ship_type);
  if (!open || kind >= kKinds) return;

  switch (kind) {
    case 0:
    case 1: {
      StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
      Spawn(c, kind == 0 ? sym::SceneGroup2Spawn : sym::SpawnSpreadingShots, ShipRequest(frame, ship, false));
      break;
    }
    case 2: {
      // Two requests, the second on the frame's next 8-byte boundary: the
      // first with the frame counter, the second (member 0) with the unit
      // in its first byte only.
      constexpr uint32_t kAlignedRequest = (sizeof(ShotRequest) + 7) & ~7u;
      StackFrame frame(c.ctx, c.base, kAlignedRequest + sizeof(ShotRequest));
      Spawn(c, sym::SpawnFragmentingShots, ShipRequest(frame, ship, true));
      const gp<ShotRequest> second = ShipRequest(frame, ship, false);
      second->unit = 0;
      *gp<uint8_t>(second.address() + uint32_t{offsetof(ShotRequest, unit)}) = static_cast<uint8_t>(unit);
      Spawn(c, sym::SpawnReleasingShots, second);
      break;
    }
    default:
      break;
  }
  StoreShotStatus(ship);
}

void FireShipShot(GuestContext& c, gp<PlayerShip> ship) {
  RunVersion<&FireBaseShipShot, &FirePairedShipShot, &FireSlotUnitShot>(Build().fire_ship_shot, c, ship);
}

void ClearSpread(gp<PlayerShip> ship) {
  ship->spread_offset = 0;
  ship->spread_timer = 0;
  ship->spread_reload = 0;
}

// The type-0 options hold from their first rotation on.
void StartType0Hold(const GuestContext& c, uint32_t player) {
  Type0BlockOf(c, player)->hold = 1;
  Type0BlockOf(c, player)->rotation = 0;
}

void EndType0Hold(const GuestContext& c, uint32_t player) {
  Type0BlockOf(c, player)->hold = 0;
}

void StartHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  const PlayerBlock status = StatusOf(ship);
  const uint32_t player = PlayerOf(status);
  switch (ship->ship_type) {
    case 0:
      StartType0Hold(c, player);
      break;
    case 1:
      c.Call(sym::StartType1Hold, status.address());
      break;
    case 2:
      ClearSpread(ship);
      break;
    case 3:
      StartType3OptionHold(c, status.address());
      break;
    default:
      break;
  }
}

// Where the first two types' spawners are paired, both types start the
// type-1 options' hold.
void StartPairedHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  switch (ship->ship_type) {
    case 0:
    case 1:
      c.Call(sym::StartType1Hold, ship->status.get());
      break;
    case 2:
      ClearSpread(ship);
      break;
    case 3:
      StartType3OptionHold(c, ship->status.get());
      break;
    default:
      break;
  }
}

void EndType1Hold(const GuestContext& c, uint32_t player) {
  Type1BlockOf(c, player)->hold = 0;
}

void EndHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  const uint32_t player = PlayerOf(StatusOf(ship));
  switch (ship->ship_type) {
    case 0:
      EndType0Hold(c, player);
      break;
    case 1:
      EndType1Hold(c, player);
      break;
    case 3:
      EndType3HoldOfSide(c, player);
      break;
    default:
      break;
  }
}

// In the first character's normal module ship types 0 and 1 hold the
// type-0 options; types 2 and 3 start the module's own hold-fire unit with
// the player's number and begin their spread from the middle.
void StartShortHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  const uint32_t player = PlayerOf(StatusOf(ship));
  switch (ship->ship_type) {
    case 0:
    case 1:
      StartType0Hold(c, player);
      break;
    case 2:
    case 3:
      c.Call(sym::StartHoldFireUnit, player);
      ClearSpread(ship);
      TailOf(ship)->hold_unit_word = 0;
      break;
    default:
      break;
  }
}

// There type 2's release ends the type-3 options' hold, and type 3's ends
// nothing.
void EndShortHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  const uint32_t player = PlayerOf(StatusOf(ship));
  switch (ship->ship_type) {
    case 0:
    case 1:
      EndType0Hold(c, player);
      break;
    case 2:
      EndType3HoldOfSide(c, player);
      break;
    default:
      break;
  }
}

void EndPairedHoldFire(GuestContext& c, gp<PlayerShip> ship) {
  const uint32_t player = PlayerOf(StatusOf(ship));
  switch (ship->ship_type) {
    case 0:
    case 1:
      EndType1Hold(c, player);
      break;
    case 3:
      EndType3HoldOfSide(c, player);
      break;
    default:
      break;
  }
}

// Type 2's two spawners of every hold-fire frame: the second is handed the
// spread offset.
void RunType2HoldFrame(GuestContext& c, gp<PlayerShip> ship) {
  StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
  const gp<ShotRequest> request = ShipRequest(frame, ship, false);
  Spawn(c, sym::SceneGroup4Spawn, request);
  request->heading = ship->spread_offset;
  Spawn(c, sym::SpawnFusedCarrierShots, request);
}

// ---- speeds and spread ----

// `value` moved by `step` toward `target` without passing it.
int32_t Approach(int32_t value, int32_t target, int32_t step) {
  if (value < target) {
    const int32_t next = AddWrap(value, step);
    return next > target ? target : next;
  }
  if (value > target) {
    const int32_t next = SubWrap(value, step);
    return next < target ? target : next;
  }
  return value;
}

void RelaxSpread(gp<PlayerShip> ship, int32_t by = kSpreadRelax) {
  ship->spread_offset = static_cast<int16_t>(Approach(ship->spread_offset, 0, by));
}

void MoveSpread(gp<PlayerShip> ship, int32_t by, int16_t low, int16_t high) {
  int32_t next = ship->spread_offset + by;
  if (next < low) next = low;
  if (next > high) next = high;
  ship->spread_offset = static_cast<int16_t>(next);
}

// Counts the spread timer down; true when it ran out (and was reloaded).
bool SpreadTimerExpired(gp<PlayerShip> ship) {
  ship->spread_timer = static_cast<int8_t>(ship->spread_timer - 1);
  if (ship->spread_timer >= 0) return false;
  ship->spread_timer = static_cast<int8_t>(ship->spread_reload);
  return true;
}

// ---- tap fire ----

// One step of a running burst: a shot every interval frames while shots
// are left.
void BurstStep(GuestContext& c, gp<PlayerShip> ship) {
  ship->auto_fire_block = 0;
  ship->burst_fired = 0;
  ship->auto_fire_phase = 0;
  if (ship->burst_left == 0) return;
  ship->burst_countdown = static_cast<int8_t>(ship->burst_countdown - 1);
  if (ship->burst_countdown > 0) return;
  ship->burst_fired = 1;
  ship->auto_fire_phase = 1;
  ship->burst_left = static_cast<int8_t>(ship->burst_left - 1);
  ship->burst_countdown = static_cast<int8_t>(ship->burst_interval);
  FireShipShot(c, ship);
}

// A burst started by the player's own press or release: a shot at once,
// unless a burst shot went off the frame before (then one frame later).
void StartBurst(GuestContext& c, gp<PlayerShip> ship, bool fire) {
  if (ship->burst_fired != 0) {
    ship->burst_fired = 0;
    ship->burst_countdown = 1;
    return;
  }
  ship->burst_countdown = static_cast<int8_t>(ship->burst_interval);
  if (fire) FireShipShot(c, ship);
}

// An auto-fire pulse that met a pending pulse: one shot, and the burst
// waits two frames.
void FirePendingPulse(GuestContext& c, gp<PlayerShip> ship, bool fire) {
  ship->auto_fire_pending = 0;
  ship->burst_fired = 1;
  ship->burst_left = 0;
  ship->burst_countdown = 2;
  if (fire) FireShipShot(c, ship);
}

// The fire control's clears of the status idle counter keep its base
// offset (+192) in every library: the third character's layout moves the
// shot word and the pulse by 20 bytes, but no description says where it
// keeps this word.
void ServeOwnFire(gp<PlayerShip> ship) {
  StatusOf(ship).idle_counter() = 0;
  ship->auto_fire_block = 1;
}

// Tap fire by the fire latch: a press latches, its release starts the
// burst.
void TapFireLatched(GuestContext& c, gp<PlayerShip> ship, uint32_t held, uint32_t pressed) {
  const bool pulse = ship->auto_fire_pulse != 0;
  if (ship->fire_latch != 0) {
    if (held & kFire) {
      BurstStep(c, ship);
      return;
    }
    ship->fire_latch = 0;
    ServeOwnFire(ship);
    if (!pulse) {
      ship->burst_left = static_cast<int8_t>(ship->burst_length);
      StartBurst(c, ship, true);
    } else if (ship->auto_fire_pending == 0) {
      StartBurst(c, ship, false);
    } else {
      FirePendingPulse(c, ship, false);
    }
    return;
  }
  if ((pressed & kFire) == 0) {
    BurstStep(c, ship);
  } else if (!pulse) {
    ship->fire_latch = 1;
    BurstStep(c, ship);
  } else {
    ServeOwnFire(ship);
    if (ship->auto_fire_pending == 0) {
      StartBurst(c, ship, true);
    } else {
      FirePendingPulse(c, ship, true);
    }
  }
}

// Tap fire without a latch: a press starts the burst at once.
void TapFireUnlatched(GuestContext& c, gp<PlayerShip> ship, uint32_t, uint32_t pressed) {
  if ((pressed & kFire) == 0) {
    BurstStep(c, ship);
    return;
  }
  ServeOwnFire(ship);
  if (ship->auto_fire_pulse == 0) {
    ship->burst_left = static_cast<int8_t>(ship->burst_length);
    StartBurst(c, ship, true);
  } else if (ship->auto_fire_pending == 0) {
    StartBurst(c, ship, true);
  } else {
    FirePendingPulse(c, ship, true);
  }
}

// ---- control ----

void StartSpecialAttack(GuestContext& c, PlayerBlock status) {
  StartPoseSpecial(PoseOf(c, PlayerOf(status)));
  status->end_signal = 1;
  const uint32_t slot = kSpecialSoundSlot + PlayerOf(status);
  for (int32_t type = 0; type < kShipTypes; ++type) {
    // The third word says whether a hit started the attack; a press never
    // did. The second character's fire control gives no third word at all,
    // but its start routine reads one, so the press passes 0 there as well
    // rather than leave the routine a word from an earlier call.
    if (c.Call<uint32_t>(sym::TriggerSpecial, status.address(), static_cast<uint32_t>(type), 0u) == 0) continue;
    const uint32_t* sound = kSpecialSounds[type < 2 ? 0 : 1];
    c.Call(sym::PushSoundCommand, slot, sound[0], sound[1], sound[2]);
  }
}

// What a library's fire control does of its own: the frames fire is held
// before the mode, a step of the pressed word before the auto-fire (or
// none), the hold-fire start and end, the ship type's steps of each
// hold-fire frame and of each frame outside the mode, the hold-fire
// routines and the tap fire.
struct FireRules {
  int8_t hold_frames;
  void (*pressed_step)(gp<PlayerShip> ship, uint32_t pressed);
  void (*start_hold)(GuestContext& c, gp<PlayerShip> ship);
  void (*end_hold)(GuestContext& c, gp<PlayerShip> ship);
  void (*hold_frame)(GuestContext& c, gp<PlayerShip> ship, uint32_t held);
  void (*free_frame)(gp<PlayerShip> ship, uint32_t held);
  const TypeShots& hold_shots;
  void (*tap_fire)(GuestContext& c, gp<PlayerShip> ship, uint32_t held, uint32_t pressed);
};

// Type 2's spread in the hold-fire mode: down with direction 2, up with
// direction 1, not while moving sideways.
void SteerType2Spread(gp<PlayerShip> ship, uint32_t held) {
  if (!SpreadTimerExpired(ship) || (held & kSideways) != 0) return;
  if (held & kDirection2) MoveSpread(ship, -2, kType2SpreadLow, kType2SpreadHigh);
  if (held & kDirection1) MoveSpread(ship, 2, kType2SpreadLow, kType2SpreadHigh);
}

void HoldFrame(GuestContext& c, gp<PlayerShip> ship, uint32_t held) {
  if (ship->ship_type == 0) {
    RelaxSpread(ship);
    StoreShotStatus(ship);
  } else if (ship->ship_type == 2) {
    RunType2HoldFrame(c, ship);
    SteerType2Spread(ship, held);
  }
}

// The spread steered by the sideways bits each time its timer runs out:
// direction 4 lowers it, 8 raises it, neither relaxes it by 3.
void SteerSpread(gp<PlayerShip> ship, uint32_t held, int32_t step, int16_t low, int16_t high) {
  if (!SpreadTimerExpired(ship)) return;
  if (held & kDirection4) MoveSpread(ship, -step, low, high);
  if (held & kDirection8) MoveSpread(ship, step, low, high);
  if ((held & kSideways) == 0) RelaxSpread(ship);
}

// Outside the mode type 0 steers its spread with the sideways bits.
void FreeFrame(gp<PlayerShip> ship, uint32_t held) {
  if (ship->ship_type == 0) SteerSpread(ship, held, 1, kType0SpreadLow, kType0SpreadHigh);
}

// In the first character's normal module both of the first two types
// relax their spread in the mode, type 0 still making the status stores;
// types 2 and 3 keep the base's hold-fire frames.
void ShortHoldFrame(GuestContext& c, gp<PlayerShip> ship, uint32_t held) {
  if (ship->ship_type == 1) {
    RelaxSpread(ship);
    return;
  }
  HoldFrame(c, ship, held);
}

// There the first two types steer the wider spread outside the mode.
void ShortFreeFrame(gp<PlayerShip> ship, uint32_t held) {
  if (ship->ship_type == 0 || ship->ship_type == 1) SteerSpread(ship, held, 2, kWideSpreadLow, kWideSpreadHigh);
}

// The extra button of the first character's normal module: a press is
// taken while the player's block has the player's own sub-entry current and
// refuses no press; it raises the block's request, signals the block it
// points to and marks the ship.
void TakeExtraButton(gp<PlayerShip> ship, uint32_t pressed) {
  if ((pressed & kExtraButton) == 0) return;
  const PlayerBlock status = StatusOf(ship);
  if (status->current_sub_entry.get() != PlayerOf(status) || status.extra_button_busy() != 0) return;
  status.extra_button_request() = 1;
  gp<ExtraButtonBlock>(status.extra_button_block())->signal = 1;
  TailOf(ship)->extra_button_mark = 1;
}

// Where the first two types' spawners are paired, those two steer their
// spread in the mode (direction 8 lowers it, 4 raises it, neither relaxes
// it by 1), and types 2 and 3 fire type 2's hold-fire pair and raise their
// spread with direction 1 or lower it by 3.
void PairedHoldFrame(GuestContext& c, gp<PlayerShip> ship, uint32_t held) {
  const int8_t type = ship->ship_type;
  if (type == 0 || type == 1) {
    if (SpreadTimerExpired(ship)) {
      if (held & kDirection8) MoveSpread(ship, -2, kType0SpreadLow, kType0SpreadHigh);
      if (held & kDirection4) MoveSpread(ship, 2, kType0SpreadLow, kType0SpreadHigh);
      if ((held & kSideways) == 0) RelaxSpread(ship, 1);
    }
    StoreShotStatus(ship);
  } else if (type == 2 || type == 3) {
    RunType2HoldFrame(c, ship);
    if (SpreadTimerExpired(ship)) {
      if (held & kDirection1) {
        MoveSpread(ship, 2, kType2SpreadLow, kType2SpreadHigh);
      } else {
        MoveSpread(ship, -kSpreadRelax, kType2SpreadLow, kType2SpreadHigh);
      }
    }
  }
}

// Outside the mode the paired types' spread relaxes every frame.
void PairedFreeFrame(gp<PlayerShip> ship, uint32_t) {
  if (ship->ship_type == 0 || ship->ship_type == 1) RelaxSpread(ship);
}

template <const FireRules& Rules>
uint32_t InputAndFire(GuestContext& c, gp<PlayerShip> ship, uint32_t held, uint32_t pressed) {
  if (ship->special_state != kShipNormal) return 0;
  ship->auto_fire_pulse = 0;
  const PlayerBlock status = StatusOf(ship);
  const GameBlock game(status.game_block());
  if (Rules.pressed_step != nullptr) Rules.pressed_step(ship, pressed);

  // Auto-fire: a fire press every second frame in place of the player's own.
  if ((held & kAutoFire) && ship->auto_fire_block == 0) {
    status.idle_counter() = 0;
    pressed &= ~kFire;
    ship->auto_fire_pending = 0;
    if ((ship->auto_fire_phase & 1) == 0) {
      pressed |= kFire;
      ship->auto_fire_pending = 1;
      ship->auto_fire_pulse = 1;
    }
    ship->auto_fire_phase = static_cast<int8_t>(ship->auto_fire_phase + 1);
  }

  // The special attack needs stock and neither player's attack running.
  if ((pressed & kSpecial) && status.stock_items() != 0 && game.player(0)->end_signal.get() == 0 &&
      game.player(1)->end_signal.get() == 0) {
    StartSpecialAttack(c, status);
  }

  if (held & kFire) {
    status.idle_counter() = 0;
    if (ship->hold_fire_mode != 0) {
      ship->speed_change_timer = static_cast<int8_t>(ship->speed_change_timer - 1);
      if (ship->speed_change_timer < 0) {
        ship->speed_change_timer = 1;
        ship->speed = Approach(ship->speed, ship->slow_speed, ship->speed_step);
      }
      const int32_t gauge = ship->hold_gauge + kGaugeRise;
      ship->hold_gauge = gauge > kGaugeTop ? kGaugeTop : gauge;
    } else {
      ship->hold_countdown = static_cast<int8_t>(ship->hold_countdown - 1);
      if (ship->hold_countdown <= 0) {
        ship->hold_countdown = 0;
        ship->fire_latch = 0;
        ship->hold_fire_mode = 1;
        Rules.start_hold(c, ship);
      }
    }
  } else {
    ship->hold_countdown = Rules.hold_frames;
    ship->hold_fire_mode = 0;
    ship->speed = Approach(ship->speed, ship->normal_speed, ship->speed_step);
    Rules.end_hold(c, ship);
    const int32_t floor = game->mode.get() == 0 ? kGaugeFloor : kGaugeFloorInMode;
    const int32_t gauge = SubWrap(ship->hold_gauge, kGaugeFall);
    ship->hold_gauge = gauge < floor ? floor : gauge;
  }

  if (ship->hold_fire_mode == 1) {
    status.idle_counter() = 0;
    Rules.hold_frame(c, ship, held);
    ship->burst_fired = 0;
    ship->burst_left = 0;
    ship->burst_countdown = 0;
    ship->hold_fire_countdown = static_cast<int8_t>(ship->hold_fire_countdown - 1);
    if (ship->hold_fire_countdown < 0) {
      ship->hold_fire_countdown = static_cast<int8_t>(ship->hold_fire_reload);
      FireTypeShot(c, ship, Rules.hold_shots);
    }
    return 1;
  }

  Rules.free_frame(ship, held);
  Rules.tap_fire(c, ship, held, pressed);
  return 1;
}

constexpr FireRules kLatchedRules{kHoldFrames, nullptr,   &StartHoldFire, &EndHoldFire,
                                  &HoldFrame,  &FreeFrame, kHoldFireShots, &TapFireLatched};
constexpr FireRules kUnlatchedRules{kHoldFrames, nullptr,   &StartHoldFire, &EndHoldFire,
                                    &HoldFrame,  &FreeFrame, kHoldFireShots, &TapFireUnlatched};
constexpr FireRules kPairedRules{kHoldFrames,      nullptr,          &StartPairedHoldFire,  &EndPairedHoldFire,
                                 &PairedHoldFrame, &PairedFreeFrame, kPairedHoldFireShots, &TapFireLatched};
// The first character's normal module fires at the countdown and taps as
// the base does.
constexpr FireRules kShortHoldRules{kShortHoldFrames, &TakeExtraButton, &StartShortHoldFire, &EndShortHoldFire,
                                    &ShortHoldFrame,  &ShortFreeFrame,  kHoldFireShots,      &TapFireLatched};

}  // namespace fire_control

ORVANE_ROUTINE_VERSIONS(sym::PlayerInputAndFire, &BuildDescriptor::ship_fire_control,
                        &fire_control::InputAndFire<fire_control::kLatchedRules>,
                        &fire_control::InputAndFire<fire_control::kUnlatchedRules>,
                        &fire_control::InputAndFire<fire_control::kPairedRules>,
                        &fire_control::InputAndFire<fire_control::kShortHoldRules>);
XRT_GUEST_ROUTINE(sym::FireShipShot, fire_control::FireShipShot);

}  // namespace orvane::module
