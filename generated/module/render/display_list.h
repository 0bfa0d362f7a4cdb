#pragma once
// The display list: the frame's stream of big-endian command words, written
// by the deferred calls at the end of the frame's logic.

#include <cstdint>
#include <initializer_list>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kDisplayListBytes = 0xA0000;
inline constexpr uint32_t kDisplayListEnd = 0xFFFFFFFF;
inline constexpr uint32_t kDisplayFlag = 0xC0000000;
// Command kinds (the top four bits of a command's header word).
inline constexpr uint32_t kKindNothing = 0;
inline constexpr uint32_t kKindQuad = 1;
inline constexpr uint32_t kKindMarker = 12;
inline constexpr uint32_t kFrameTallyCount = 19;
inline constexpr uint32_t kDeferredCallCapacity = 30'000;
inline constexpr uint32_t kDeferredCallLevels = 512;
// Display-list positions carry this origin in both directions.
inline constexpr uint32_t kDrawOrigin = 32;

struct DeferredCallNode {
  be<uint32_t> next;  // the next node of the same level, 0 = last
  be<uint32_t> routine;
  be<uint32_t> argument;
};
XRT_CHECK_SIZE(DeferredCallNode, 12);

struct DeferredCallLevel {
  be<uint32_t> first;
  be<uint32_t> last;
};
XRT_CHECK_SIZE(DeferredCallLevel, 8);

// Appends the words of one command at the write position, all or none: a
// command that would not fit before the end word's room is dropped, and
// nothing is written while there is no list.
void AppendDisplayWords(GuestContext& c, std::initializer_list<uint32_t> words);

void QueueDeferredCall(GuestContext& c, uint32_t routine, uint32_t argument, uint32_t level);
void RunDeferredCalls(GuestContext& c);

}  // namespace orvane::module
