// The two table shot bursts that the part sequence throws at the unit's
// end: every row of a table in module data gives one object at the row's
// offset from the point, flying out of the row's direction sector, one from
// the point itself in any direction, and the row's particles. Burst A's rows
// further down the table's picture get a higher layer.
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/composite_tasks.h"

namespace orvane::module {

inline constexpr int32_t kTableShotRowsA = 29;
inline constexpr int32_t kTableShotRowsB = 12;

void TableShotBurstA(GuestContext& c, gp<BurstPosition> point, int32_t layer, uint32_t copy_word) {
  EmitShotTable(c, c.Data<DebrisEntry>(sym::TableShotTableA), kTableShotRowsA, point, layer, copy_word, true);
}

void TableShotBurstB(GuestContext& c, gp<BurstPosition> point, int32_t layer, uint32_t copy_word) {
  EmitShotTable(c, c.Data<DebrisEntry>(sym::TableShotTableB), kTableShotRowsB, point, layer, copy_word, false);
}

XRT_GUEST_ROUTINE(sym::TableShotBurstA, TableShotBurstA);
XRT_GUEST_ROUTINE(sym::TableShotBurstB, TableShotBurstB);

}  // namespace orvane::module
