#pragma once
// Unit B, the objects the ship-type-3 hold fire launches: what the
// stage-object hubs reach of it, and the glow records of its type values,
// which its spawn and its flight read.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// A type value's glow: its table of u32 sprite ids (one per glow step), the
// number of steps and the frames between steps (the low byte).
struct TypeGlowRecord {
  be<uint32_t> sprites;
  uint8_t unused_4[4];
  be<int32_t> steps;
  be<uint32_t> reload;
};
XRT_CHECK_OFFSET(TypeGlowRecord, steps, 8);
XRT_CHECK_OFFSET(TypeGlowRecord, reload, 12);
XRT_CHECK_SIZE(TypeGlowRecord, 16);

// Empties the unit's groups.
void ResetStageUnitB(GuestContext& c);
// Counts each side's spawn cooldown down, then runs every live object once.
void StepStageUnitB(GuestContext& c);

inline gp<TypeGlowRecord> TypeGlowRecordOf(const GuestContext& c, int32_t type) {
  return gp<TypeGlowRecord>(c.Address(sym::TypeGlowRecords) + sizeof(TypeGlowRecord) * static_cast<uint32_t>(type));
}

}  // namespace orvane::module
