// The text table's loaded files, found by their table id.

#include "generated/default/frontend/front_end_root.h"

namespace orvane::main_image {

uint32_t FindTextTableFile(GuestContext&, gp<FrontEndRoot> table, uint32_t id) { return FindTextTableData(table, id); }

XRT_GUEST_ROUTINE(sym::TextTable_FindData, FindTextTableFile);

}  // namespace orvane::main_image
