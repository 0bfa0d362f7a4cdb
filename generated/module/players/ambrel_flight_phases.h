#pragma once
// The third character's curve and homing flights of the stage's scoring
// objects. Those libraries' stage objects fly them as their own flight
// routines, so one body serves under both names.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::ambrel_flight_phases {

// One frame of the flight of the record (its phase routine at +140); 1
// while the object stays, 0 once it has left the playfield.
uint32_t CurveFlight(GuestContext& c, uint32_t record);
uint32_t HomingFlight(GuestContext& c, uint32_t record);

}  // namespace orvane::module::ambrel_flight_phases
