// The satellite starter: the composite enemies' task routines start a
// satellite of a kind 0 to 17 in the next free entry of the owner's table,
// in ring order. An entry is not cleared when it is taken: the fields a
// kind doesn't write keep what the entry's last use left.
#include <cstdint>

#include "generated/module/enemies/satellite_table.h"

namespace orvane::module::satellite_start {
namespace {

using Entry = SatelliteEntry;

int32_t R(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

// The next free entry after the one taken last, or none when all 128 are
// active; the cursor follows every try.
Entry* TakeEntry(SatelliteArea& area) {
  for (uint32_t tries = 0; tries < kSatelliteEntries; ++tries) {
    const uint32_t i = (area.cursor.get() + 1) % kSatelliteEntries;
    area.cursor = i;
    if (area.entries[i].state == 0) return &area.entries[i];
  }
  return nullptr;
}

// The clock of a start: countdown and reload.
void SetClock(Entry& e, int32_t reload) {
  e.reload = reload;
  e.countdown = reload;
}

// The emitters start dark, with their volley counter at 0 and the speed of
// their shots.
void StartEmitter(Entry& e, uint32_t value_b) {
  e.frame = 0;
  SetClock(e, 1);
  e.brightness = 0;
  e.speed = static_cast<int32_t>(value_b);
}

// Pieces thrown off at random: their spin frame, their brightness, their
// hold before they slow, and the side they face.
void StartSlowingPiece(GuestContext& c, Entry& e, int32_t speed_range, uint32_t value_b) {
  e.speed = 2 * R(c, speed_range) + 52;
  e.frame = R(c, 31);
  SetClock(e, 1);
  e.brightness = 255;
  e.parameter = static_cast<int32_t>(value_b);
  e.hold = 4 * R(c, 15) + 20;
  if (static_cast<int32_t>(e.angle.get()) >= 256) e.flip = 2;
}

void StartOrbitingSlot(SatelliteArea& area, Entry& e, uint32_t slot) {
  e.parameter = static_cast<int32_t>(slot);
  SetClock(e, 2);
  e.frame = 31;
  e.brightness = 128;
  // There are two slots; a slot number from elsewhere would write past
  // them, so such a start leaves the slots alone.
  if (slot >= kSatelliteSlots) return;
  area.slot_spin[slot] = 0;
  area.slot_position[slot][0] = e.x.get();
  area.slot_position[slot][1] = e.y.get();
  area.slot_size[slot] = 32;
  area.slot_live[slot] = 1;
}

void StartBeam(const GuestContext& c, gp<SatelliteOwnerWork> w, Entry& e, uint32_t value_b) {
  e.shot_interval = 1;
  e.beam_84 = 4;
  e.speed = static_cast<int32_t>(value_b);
  e.angle = 256;
  e.frame = 0;
  SetClock(e, 0);
  e.brightness = 128;
  e.parameter = 0;
  e.beam_80 = 8;
  e.shot_parameter = 96;
  e.shot_countdown = 8;
  if (w->level == 2) {
    // At level 2 the beam fires slower and smaller shots while the
    // player-state byte is 0.
    const bool state_set = SatellitePlayerStateSet(c);
    e.shot_interval = state_set ? 0 : 1;
    e.shot_parameter = state_set ? 32 : 64;
  }
  e.shots_left = 0;
  e.beam_88 = 0;
  e.shots_per_burst = 2;
}

void StartSatellite(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x,
                    int32_t y, int32_t layer, uint32_t a, uint32_t b, uint32_t value_c) {
  const gp<SatelliteOwnerWork> w = SatelliteOwnerOf(object);
  SatelliteArea& area = *SatelliteAreaOf(w);
  Entry* const taken = TakeEntry(area);
  if (taken == nullptr) return;
  Entry& e = *taken;

  e.state = 1;
  e.kind = kind;
  e.flip = 0;
  if (kind >= kSatelliteKinds) return;
  e.phase = 0;
  e.x = x;
  e.y = y;
  e.layer = layer;

  switch (kind) {
    case 0: case 1: case 2:
      e.flip = static_cast<uint32_t>(R(c, 9)) & 3;
      e.speed = 0;
      e.frame = 0;
      SetClock(e, 1);
      e.hold = static_cast<int32_t>(value_c);
      e.jitter_x = 0;
      e.jitter_y = 0;
      e.parameter = static_cast<int32_t>(b);
      e.brightness = 255;
      e.angle = a;
      break;
    case 3: case 4: case 5:
      e.angle = static_cast<uint32_t>(8 * R(c, 42) - 168);
      StartSlowingPiece(c, e, 15, b);
      break;
    case 6: case 7: case 8:
      e.angle = a;
      StartSlowingPiece(c, e, 47, b);
      break;
    case 9: case 15:
      StartEmitter(e, b);
      e.parameter = static_cast<int32_t>(value_c);
      e.angle = a;
      break;
    case 10:
      StartEmitter(e, b);
      break;
    case 11:
      StartBeam(c, w, e, b);
      break;
    case 12:
      e.speed = static_cast<int32_t>(b);
      e.reload = 2;
      e.frame = 31;
      e.countdown = 2;
      e.brightness = 128;
      e.angle = a;
      break;
    case 13:
      e.angle = a;
      e.speed = static_cast<int32_t>(b);
      StartOrbitingSlot(area, e, value_c);
      break;
    case 14:
      StartEmitter(e, b);
      e.parameter = static_cast<int32_t>(value_c);
      e.shot_parameter = 6;
      e.angle = a;
      break;
    case 16:
      SetClock(e, 1);
      e.frame = 47;
      e.brightness = 255;
      break;
    case 17:
      e.speed = static_cast<int32_t>(b);
      e.frame = static_cast<int32_t>(value_c);
      SetClock(e, 0);
      e.hold = 30;
      e.brightness = 255;
      e.angle = a;
      break;
    default:
      break;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartSatellite, StartSatellite);

}  // namespace orvane::module::satellite_start
