#pragma once
// The turret crawler's routine that the fourth character's libraries run in
// place of the crawler's mode-0 firing routine.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void AimedEnemyShot(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
