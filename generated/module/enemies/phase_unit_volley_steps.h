#pragma once
// What the phase unit's volley sequence, its attack cycle and the cycle's
// attack tasks share: inline draws of the module's generator, the burst
// request, the unit's moves to a point, its attack-code starts, the aim from
// above its centre and the listed objects it sends across the screen.

#include <cstdint>
#include <initializer_list>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr int32_t kVolleyPx = 0x10000;
// The unit's shots leave from 8.0 above its centre.
inline constexpr int32_t kVolleyMuzzleRise = 8 * kVolleyPx;

// One inline draw of the module's generator: the upper half of the new seed,
// masked.
inline int32_t VolleyDraw(const GuestContext& c, uint32_t mask) {
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & mask);
}

inline int32_t VolleyRandom(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

// A burst request for the unit's rings, taken only while the burst may go on
// and the first word is non-zero.
inline void PostUnitBurstRequest(PhaseUnitWork& w, int32_t a, int32_t b) {
  if (w.burst_stop.get() != 0 || a == 0) return;
  w.turn_target = a;
  w.turn_step = b;
}

// The unit heads for (x, y) with acceleration profile 4, starting from the
// given speed and heading.
inline void MoveUnitToPoint(GuestContext& c, uint32_t manager, PhaseUnitWork& w, int32_t speed, int32_t heading,
                            int32_t x, int32_t y) {
  constexpr int32_t kProfile = 4;
  w.move_speed = speed;
  w.move_heading = heading;
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = kProfile;
        p[1] = x;
        p[2] = y;
      },
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::MoveToPointTask), p.address());
      });
}

// Starts `starter` in the 20-record pool of the unit's own manager.
inline uint32_t StartUnitAttackCode(GuestContext& c, const PhaseUnitWork& w, CodeSymbol starter) {
  return c.Call<uint32_t>(sym::StartTask20, w.manager.get(), c.Address(starter), 0u);
}

// Starts `starter` in the 30-record pool with a zeroed parameter block that
// the starter doesn't read; the handle.
inline uint32_t StartUnitTask30(GuestContext& c, uint32_t manager, CodeSymbol starter) {
  return WithParameterBlock(
      c, kTaskParameterBytes, [](gp<be<int32_t>>) {},
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::StartTask30, manager, c.Address(starter), p.address());
      });
}

// The direction from 8.0 above the unit's centre toward its target player.
inline uint32_t UnitAim(GuestContext& c, const PhaseUnitWork& w) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, w.object.get(), w.x.get(),
                          xrt::kit::SubWrap(w.y.get(), kVolleyMuzzleRise));
}

// The words +16 to +40 of a listed object's spawn block.
struct ListedWords {
  int32_t p16, p20, p24, p28, p32, p36, p40;
};

// A listed object of `kind` at (x, y): its spawn block names the unit at +12
// and carries `words`; the rest of the block is zeroed.
inline void SpawnUnitListedObject(GuestContext& c, uint32_t object, uint32_t kind, int32_t x, int32_t y,
                                  const ListedWords& words) {
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[3] = static_cast<int32_t>(object);
        p[4] = words.p16;
        p[5] = words.p20;
        p[6] = words.p24;
        p[7] = words.p28;
        p[8] = words.p32;
        p[9] = words.p36;
        p[10] = words.p40;
      },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartListedObject, kind, x, y, p.address()); });
}

// Word `index` of a module table of `words` words (the index kept in range).
inline int32_t VolleyTableWord(const GuestContext& c, DataSymbol table, int32_t index, uint32_t words) {
  return static_cast<int32_t>(Word(c, table, static_cast<uint32_t>(index) % words).get());
}

}  // namespace orvane::module
