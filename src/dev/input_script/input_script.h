#pragma once
// Input scripts: gamepad presses at fixed times after start-up, so that a run
// of the game can be repeated without a person at the controller. The script
// drives a virtual SDL gamepad, which the runtime's input system reads like
// any other gamepad.
//
// A script is a list of entries "ms:button[:hold_ms]" separated by ','. The
// time counts from the start of the script, the hold (at least 1, 100 when
// missing) from the press. Buttons: a b x y start back up down left right lb
// rb. Entries are pressed one after the other in script order.

#include <string_view>

namespace orvane::dev {

// Parses the script and starts pressing on a thread of its own, which waits
// for SDL's gamepad support to come up first. False, with the reasons logged,
// when the script does not parse; nothing is pressed then. Once per process,
// on the UI thread.
bool StartInputScript(std::string_view script);

// Asks the script to stop (a button held is released) and waits for its
// thread. Also when no script was started.
void StopInputScript();

}  // namespace orvane::dev
