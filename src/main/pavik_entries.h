#pragma once
// The main image's entries for the guest Direct3D routines that the Pavik
// renderer replaces. With the Pavik renderer each entry runs its hook; the
// game's own Direct3D library is not part of this program, so with the
// default renderer an entry does nothing (and says so once in the log).

namespace orvane {

// Registers the entries in the main image and tells the hooks where the
// library's data lies; called once, before the image's mapping table is
// taken.
void RegisterPavikEntries();

}  // namespace orvane
