/*
 * Wraps the C runtime's New and Delete in a constant pair of function pointers, converting between
 * typed guest pointers and the plain addresses containers use.
 */
#include "xrt/guestlib/containers/heap.h"

#include "xrt/guestlib/crt/allocation.h"

namespace xrt::containers {
namespace {

uint32_t LibraryAllocate(GuestContext& c, uint32_t size) { return crt::New(c, size).address(); }
void LibraryRelease(GuestContext& c, uint32_t block) { crt::Delete(c, kit::gp<void>(block)); }

constexpr Heap kLibraryHeap{&LibraryAllocate, &LibraryRelease};

}  // namespace

const Heap& LibraryHeap() { return kLibraryHeap; }

}  // namespace xrt::containers
