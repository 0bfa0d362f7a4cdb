#pragma once
// The demo input's routines: the players' pad words, from the pads or,
// while the game plays itself, from the demo recording, the reset the
// stage's resets call and the replay's set-up the game flow runs.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Clears both players' demo input records: no recording plays.
void ClearDemoInput(GuestContext& c);

// Whether either player's demo input record is active.
bool DemoInputActive(const GuestContext& c);

// Fills the held and pressed words of the player whose record is at
// `record`.
void ReadPlayerPad(GuestContext& c, uint32_t record, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed);

namespace demo_input {

// One player's replay: the demo input step plays the recording from its
// cursor words. The third character's modules call these records their
// pattern cursors, set up the same way from their own pattern tables.
struct DemoInputRecord {
  be<uint32_t> block;      // the game block
  be<uint32_t> segment;    // the segment number the recording was chosen for
                           // (the third character's: its pattern selector)
  be<uint32_t> active;
  be<int32_t> held;        // of the current frame
  be<int32_t> change;      // the pressed value, on the frame its step starts
  be<int32_t> last_pressed;
  be<int32_t> frames_left; // in the current step
  be<uint32_t> word_28;    // 16
  be<uint32_t> step;
  be<uint32_t> recording;
};
XRT_CHECK_OFFSET(DemoInputRecord, frames_left, 24);
XRT_CHECK_OFFSET(DemoInputRecord, recording, 36);
XRT_CHECK_SIZE(DemoInputRecord, 40);

// One record per player.
inline constexpr uint32_t kDemoPlayers = 2;

gp<DemoInputRecord> DemoInput(const GuestContext& c, uint32_t player);

// The first words a set-up gives a record: the game block, the segment (or
// selector), no input yet and 16 at +28.
void StartDemoInputRecord(gp<DemoInputRecord> d, uint32_t block, uint32_t segment);

// Sets a replay up as a demo starts.
void SetUpDemoPlayback(GuestContext& c);

}  // namespace demo_input
}  // namespace orvane::module
