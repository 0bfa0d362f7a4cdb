#pragma once
// Batch-6 enemy E's destruction in the common build: it stands in for the
// rising hoverer's hit and runs at that symbol, which the shared init stores
// in the unit's hit entry.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"

namespace orvane::module::batch6_enemy_e_hit {

// (hit record, an unused word, the work area): 1 while the enemy lasts, 0 for
// the hit that ends it.
uint32_t Batch6EnemyEBehaviour(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work_address);

}  // namespace orvane::module::batch6_enemy_e_hit
