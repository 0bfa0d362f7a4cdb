#pragma once
// The display-sync settings of a display-locked frame release, registered so
// that settings files and command lines carrying them are accepted. This
// program does not act on them: the game's frames follow the vertical-blank
// thread's lock to the display instead.

#include <cstdint>
#include <string>

namespace drune::display_sync {

// After each present, with the frame's latency serial: no effect.
void NotePresent(uint64_t latency_serial);
// The periodic display line's text: always empty, so no line is written.
std::string Report();

}  // namespace drune::display_sync
