#pragma once
// The record head: the header of a run's record, with its flags and values,
// that the game code and the screens read.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Whether the head's values are the defaults: 1 when all eight match. The
// second character's test takes a flag that, when not 0, leaves value 3 out;
// the others' takes no argument and compares all eight. Every test goes
// through here, so that no caller passes the other library's form.
inline uint32_t RecordHeadMatchesDefaults(GuestContext& c, uint32_t skip_third) {
  if (Build().default_test_may_skip_3) return c.Call<uint32_t>(sym::RecordHeadIsDefault, skip_third);
  return c.Call<uint32_t>(sym::RecordHeadIsDefault);
}

// The head's mark byte: non-zero once the head was marked.
uint32_t GetRecordHeadMark(GuestContext& c);

// The third character's start display (its version of the composition
// screen's variant B): its frame step and its end, which commits the latches
// the display requested. They run at the composition's symbols.
void AmbrelStartDisplayStep(GuestContext& c, uint32_t owner);
void AmbrelCommitStartLatches(GuestContext& c, uint32_t object, uint32_t record);

// The guest address of the body's mirror in the record exchange buffer.
uint32_t RecordBodyMirror(const GuestContext& c);

// The head and body move two bytes a step: the bytes of each already moved,
// side by side, and the phase word (0 the head, 1 the body, other values stop
// the transfer), which lies elsewhere among the module's words.
struct RecordTransferOffsets {
  be<uint32_t> head_offset;
  be<uint32_t> body_offset;
};
XRT_CHECK_OFFSET(RecordTransferOffsets, body_offset, 4);
gp<RecordTransferOffsets> RecordTransfer(const GuestContext& c);
be<uint32_t>& RecordTransferPhase(const GuestContext& c);

}  // namespace orvane::module
