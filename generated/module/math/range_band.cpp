// The integer square root of the distance routines, and the aim and range
// band: the direction and estimated distance from an object to a point,
// classed by the band table of the module data (the first character's
// normal module only). The homing markers of that module's slot units steer
// by it, and its slot units follow their trail by the same bands, at twice
// the speed.

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/players/player_ship.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace range_band {

using xrt::kit::MulWrap;

// The record the band is measured for: the object's position, and the
// angle, band and distance the routine writes.
struct RangeBandRecord {
  uint8_t record_owned_0[8];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<uint32_t> angle;  // the low 16 bits of the direction
  be<int32_t> band;
  be<int32_t> distance;
};
XRT_CHECK_OFFSET(RangeBandRecord, x, 8);
XRT_CHECK_OFFSET(RangeBandRecord, angle, 16);
XRT_CHECK_OFFSET(RangeBandRecord, band, 20);
XRT_CHECK_OFFSET(RangeBandRecord, distance, 24);

// One band: the distance below which it holds, and its value. A negative
// threshold ends the table.
struct RangeBandEntry {
  be<int32_t> threshold;
  be<int32_t> value;
};
XRT_CHECK_SIZE(RangeBandEntry, 8);

// The table's room in the module data: a table without its end mark is
// walked no further than its last entry.
constexpr uint32_t kRangeBandEntries = 16;
constexpr int32_t kNearBandLimit = 4;

int32_t IntegerSquareRoot(GuestContext&, int32_t n) {
  if (n <= 0) return 0;
  // A power of two at or above the root to start from.
  uint32_t d = 1;
  if (n != 1) {
    uint32_t a = static_cast<uint32_t>(n);
    do {
      d <<= 1;
      a >>= 1;
    } while (a > d);
  }
  int32_t x = static_cast<int32_t>(d);
  for (;;) {
    const int32_t y = (x + n / x) >> 1;  // x + n / x stays below 2^31 for x >= root
    if (y >= x) return x;
    x = y;
  }
}

// Walks the band table into `band`: each entry's value times `scale` until
// the first whose threshold exceeds the distance (the last entry's past
// every threshold); an empty table leaves `band` as it was.
void TakeBand(int32_t distance, int32_t scale, be<int32_t>& band) {
  const gp<RangeBandEntry> table(ThisImage().Address(sym::RangeBandTable));
  for (uint32_t i = 0; i < kRangeBandEntries && table[i].threshold.get() >= 0; ++i) {
    band = MulWrap(table[i].value.get(), scale);
    if (distance < table[i].threshold.get()) break;
  }
}

uint32_t AimAndRangeBand(GuestContext& c, gp<RangeBandRecord> record, int32_t tx, int32_t ty) {
  const int32_t x = record->x, y = record->y;
  const uint32_t angle = c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y);
  record->angle = angle & 0xFFFF;
  const int32_t distance = EstimatedDistance(tx, ty, x, y);
  record->distance = distance;
  TakeBand(distance, 1, record->band);
  return record->band.get() >= kNearBandLimit ? 1 : 0;
}

// A slot unit's steering toward its trail point: its following heading and
// twice the band's speed.
constexpr int32_t kUnitSpeedScale = 2;

uint32_t SteerUnitTowardPoint(GuestContext& c, gp<PlayerShip> unit, int32_t tx, int32_t ty) {
  const gp<PlayerShipTail> tail = TailOf(unit);
  const int32_t x = unit->x, y = unit->y;
  tail->follow_heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y));
  TakeBand(EstimatedDistance(tx, ty, x, y), kUnitSpeedScale, tail->follow_speed);
  return tail->follow_speed.get() >= kNearBandLimit ? 1 : 0;
}

}  // namespace range_band
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::IntegerSquareRoot, &BuildDescriptor::range_band_routines, kNotBuilt,
                        &range_band::IntegerSquareRoot);
ORVANE_ROUTINE_VERSIONS(sym::AimAndRangeBand, &BuildDescriptor::range_band_routines, kNotBuilt,
                        &range_band::AimAndRangeBand);
ORVANE_ROUTINE_VERSIONS(sym::SteerUnitTowardPoint, &BuildDescriptor::unit_steering, kNotBuilt,
                        &range_band::SteerUnitTowardPoint);

}  // namespace orvane::module
