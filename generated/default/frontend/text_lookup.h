#pragma once
// Texts of the loaded text tables, looked up by a key and a section that
// the game image keeps as zero-terminated texts.

#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// `out` := the text for the key (a guest address) in the section (a guest
// address, 0 for the table's root); empty when the tables have none.
void LookUpTextInto(GuestContext& c, gp<GuestString> out, uint32_t key, uint32_t section);

}  // namespace orvane::main_image
