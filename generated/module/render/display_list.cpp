// The display list and the deferred calls that write it: routines queue a
// call at a level during the frame, and at its end the calls run level by
// level, each level in queue order, and write the list from its start.

#include "generated/module/render/display_list.h"

#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/base/logging.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBufferAlignment = 16;

be<uint32_t>& Store(uint32_t address) { return *gp<be<uint32_t>>(address); }

void ClearFrameTallies(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::FrameTallies)), 0, kFrameTallyCount * 4);
}

// The buffer is allocated once, at the worker's start. Without it nothing is
// written to the list and the frames draw nothing.
void CreateDisplayList(GuestContext& c) {
  const uint32_t buffer = AllocPhysicalBlock(c, kDisplayListBytes, kBufferAlignment);
  if (buffer) {
    Store(buffer) = kDisplayListEnd;
  } else {
    XRT_LOG_CRITICAL(GameLog(), "No physical memory for the module's display list");
  }
  ClearFrameTallies(c);
  Word(c, sym::DisplayListWrite) = buffer;
  Word(c, sym::DisplayListStart) = buffer;
}

// A buffer without the list's own set-up. A failed allocation leaves the
// display list as it was rather than writing its end word through address 0.
void AllocDisplayListBuffer(GuestContext& c) {
  const uint32_t buffer = AllocPhysicalBlock(c, kDisplayListBytes, kBufferAlignment);
  if (!buffer) return;
  Store(buffer) = kDisplayListEnd;
  Word(c, sym::DisplayListStart) = buffer;
  Word(c, sym::DisplayListWrite) = buffer;
}

void ReleaseDisplayList(GuestContext& c) {
  if (const uint32_t buffer = Word(c, sym::DisplayListStart)) FreePhysicalBlock(c, buffer);
  Word(c, sym::DisplayListStart) = 0;
}

void ReleaseDisplayListAndBlocks(GuestContext& c) {
  ReleaseDisplayList(c);
  ReleasePhysicalBlockList(c);
}

// The write position goes back to the start, and the list's first word
// becomes its end. Without a buffer (its allocation failed at the start, or
// it was released) the start is 0 and no end word is written, rather than
// one through address 0.
void ResetDisplayList(GuestContext& c) {
  const uint32_t start = Word(c, sym::DisplayListStart);
  Word(c, sym::DisplayListWrite) = start;
  if (start) Store(start) = kDisplayListEnd;
}

void EmitDisplayFlag(GuestContext& c, uint32_t value) {
  AppendDisplayWords(c, {kDisplayFlag | (value ? 1u : 0u)});
}

void EmitDisplayEnd(GuestContext& c) { AppendDisplayWords(c, {kDisplayListEnd}); }

// The run's own end word takes the word that appending keeps back, so it is
// written also after the frame's commands filled the list to that word.
void EndDisplayList(GuestContext& c) {
  const uint32_t write = Word(c, sym::DisplayListWrite);
  if (!Word(c, sym::DisplayListStart) || !write) return;
  Store(write) = kDisplayListEnd;
  Word(c, sym::DisplayListWrite) = write + 4;
}

void FinishFrame(GuestContext& c, int32_t frames) {
  HandOverFrame(c, frames);
  ClearFrameTallies(c);
}

void GetDrawOrigin(GuestContext&, gp<be<uint16_t>> x, gp<be<uint16_t>> y) {
  *x = kDrawOrigin;
  *y = kDrawOrigin;
}

void InstallFrameHook(GuestContext& c, DataSymbol hook, CodeSymbol routine) {
  Pair(c, hook).routine = c.Address(routine);
  Pair(c, hook).argument = 0;
}

void InstallFrameHookA(GuestContext& c) {
  InstallFrameHook(c, sym::FrameHookA, sym::FrameHookRoutineA);
}

void InstallFrameHookB(GuestContext& c) {
  InstallFrameHook(c, sym::FrameHookB, sym::FrameHookRoutineB);
}

}  // namespace

void AppendDisplayWords(GuestContext& c, std::initializer_list<uint32_t> words) {
  const uint32_t start = Word(c, sym::DisplayListStart);
  const uint32_t write = Word(c, sym::DisplayListWrite);
  if (!start || !write) return;
  const uint32_t bytes = static_cast<uint32_t>(words.size() * 4);
  // The last word of the buffer stays for the end word that closes the run.
  if (write - start + bytes > kDisplayListBytes - 4) return;
  uint32_t at = write;
  for (uint32_t word : words) {
    Store(at) = word;
    at += 4;
  }
  Word(c, sym::DisplayListWrite) = at;
}

void QueueDeferredCall(GuestContext& c, uint32_t routine, uint32_t argument, uint32_t level) {
  be<uint32_t>& count = Word(c, sym::DeferredCallCount);
  const uint32_t n = count;
  if (n >= kDeferredCallCapacity) return;
  DeferredCallLevel& slot = c.Data<DeferredCallLevel>(sym::DeferredCallLevels)[level & 511];
  const uint32_t node = c.Address(sym::DeferredCallNodes) + n * sizeof(DeferredCallNode);
  const uint32_t last = slot.last;
  slot.last = node;
  count = n + 1;
  DeferredCallNode& call = *gp<DeferredCallNode>(node);
  call.next = 0;
  call.routine = routine;
  call.argument = argument;
  if (last) {
    gp<DeferredCallNode>(last)->next = node;
  } else {
    slot.first = node;
  }
}

void RunDeferredCalls(GuestContext& c) {
  ResetDisplayList(c);
  const gp<DeferredCallLevel> levels = c.Data<DeferredCallLevel>(sym::DeferredCallLevels);
  for (uint32_t level = 0; level < kDeferredCallLevels; ++level) {
    uint32_t node = levels[level].first;
    levels[level] = DeferredCallLevel{};
    while (node) {
      const DeferredCallNode& call = *gp<DeferredCallNode>(node);
      c.Call(call.routine.get(), call.argument.get());
      node = call.next;
    }
  }
  EndDisplayList(c);
  Word(c, sym::DeferredCallCount) = 0;
  ResetSpritePool(c);
}

XRT_GUEST_ROUTINE(sym::CreateDisplayList, CreateDisplayList);
XRT_GUEST_ROUTINE(sym::AllocDisplayListBuffer, AllocDisplayListBuffer);
XRT_GUEST_ROUTINE(sym::ReleaseDisplayList, ReleaseDisplayList);
XRT_GUEST_ROUTINE(sym::ReleaseDisplayListAndBlocks, ReleaseDisplayListAndBlocks);
XRT_GUEST_ROUTINE(sym::ResetDisplayList, ResetDisplayList);
XRT_GUEST_ROUTINE(sym::EmitDisplayFlag, EmitDisplayFlag);
XRT_GUEST_ROUTINE(sym::EmitDisplayEnd, EmitDisplayEnd);
XRT_GUEST_ROUTINE(sym::QueueDeferredCall, QueueDeferredCall);
XRT_GUEST_ROUTINE(sym::RunDeferredCalls, RunDeferredCalls);
XRT_GUEST_ROUTINE(sym::FinishFrame, FinishFrame);
XRT_GUEST_ROUTINE(sym::GetDrawOrigin, GetDrawOrigin);
XRT_GUEST_ROUTINE(sym::InstallFrameHookA, InstallFrameHookA);
XRT_GUEST_ROUTINE(sym::InstallFrameHookB, InstallFrameHookB);

}  // namespace orvane::module
