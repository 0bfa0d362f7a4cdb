#pragma once
// The pools' kind tables in module data: a kind selects a row of two
// routines (guest code addresses), the one a record runs in its first update
// and the one it runs every update, whose result 0 frees the record.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct KindRoutines {
  be<uint32_t> start;
  be<uint32_t> step;
};
XRT_CHECK_SIZE(KindRoutines, 8);

inline const KindRoutines& KindRow(const GuestContext& c, DataSymbol table, uint32_t kind) {
  return *gp<KindRoutines>(c.Address(table) + static_cast<uint32_t>(sizeof(KindRoutines)) * kind);
}

}  // namespace orvane::module
