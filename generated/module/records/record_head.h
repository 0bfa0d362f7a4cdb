#pragma once
// The record head: the header of a run's record, with its flags and values,
// that the game code and the screens read.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The head's mark byte: non-zero once the head was marked.
uint32_t GetRecordHeadMark(GuestContext& c);

// The guest address of the body's mirror in the record exchange buffer.
uint32_t RecordBodyMirror(const GuestContext& c);

}  // namespace orvane::module
