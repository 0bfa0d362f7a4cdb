#pragma once
// The main image's entries for the guest Direct3D routines that the Pavik
// renderer replaces. With the Pavik renderer each entry runs its hook; the
// game's own Direct3D library is not part of this program, so with the
// default renderer an entry does nothing (and says so once in the log).
//
// The library's routines that are no hook entry points (the state setters
// and their kin) have one implementation, the main image's entry: the
// program hands the same entries to the plug-in libraries by name
// (OrvaneLibraryRoutines), whose copies of the library it replaces.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "xrt/guest/ppc_context.h"

namespace orvane {

// Registers the entries in the main image and tells the hooks where the
// library's data lies; called once, before the image's mapping table is
// taken.
void RegisterPavikEntries();

// A row of the program's library routines: the routine's name in the symbol
// maps and its entry.
struct LibraryRoutine {
  const char* name;
  RecompiledFunction routine;
};

}  // namespace orvane

extern "C" {
// Writes the number of rows to *count (when count is not null) and returns
// the rows. Handed out whatever the renderer: with the default renderer each
// entry does nothing, as it does for the main image.
ORVANE_PROGRAM_EXPORT const orvane::LibraryRoutine* OrvaneLibraryRoutines(int32_t* count);
}
