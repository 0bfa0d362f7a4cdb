#pragma once
// A guest space of the main image for the readers of the game's files in
// guest memory, with the image's C runtime on a guest heap and the data
// fault's printf and abort doubled (a fault is counted; the reader goes on,
// as it does after the program's own handler); for readers that go on
// reading what a missed key left empty, abort ends the game instead
// (EndTheGameAtAbort, RunGame). Each input is placed in one fixed stretch
// of guest memory with guards on both sides: under AddressSanitizer every
// read of a guard is reported, so a reader that reads outside the file
// fails there.

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "fuzz/guard_region.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/image.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/live_blocks.h"

namespace orvane::fuzz {

// What abort throws where it ends the game (EndTheGameAtAbort).
struct GameEnded {};

class GuestFile {
 public:
  static constexpr uint32_t kLargestFile = 1u << 20;
  static constexpr uint32_t kGuardBytes = 0x1000;

  GuestFile() {
    using namespace main_image;
    heap_ = xrt::crt::HeapAllocator::Create(space_.memory(), 0x1000000);
    if (!heap_) throw std::runtime_error("no guest heap");
    active_.emplace(*heap_);
    space_.code().RegisterFunction(ThisImage().Address(sym::printf), [](PPCContext&, uint8_t*) {});
    space_.code().RegisterFunction(ThisImage().Address(sym::abort), [](PPCContext&, uint8_t*) { ++faults_; });
    region_ = space_.Alloc(kLargestFile + 2 * kGuardBytes);
  }
  GuestFile(const GuestFile&) = delete;
  GuestFile& operator=(const GuestFile&) = delete;

  // The input in guest memory between its guards; 0 when it is too large.
  uint32_t Place(const uint8_t* data, size_t size) {
    before_.reset();
    after_.reset();
    if (size > kLargestFile) return 0;
    const uint32_t file = region_ + kGuardBytes;
    std::memcpy(space_.base() + file, data, size);
    before_.emplace(space_.base() + region_, kGuardBytes);
    after_.emplace(space_.base() + file + size, kLargestFile + kGuardBytes - size);
    faults_ = 0;
    return file;
  }

  // Doubles a routine of the image: one that reaches past the reader (into
  // the graphics, say), or one the image's data names that the space lacks.
  template <typename Routine>
  void Double(main_image::CodeSymbol symbol, Routine routine) {
    space_.code().RegisterFunction(main_image::ThisImage().Address(symbol), std::move(routine));
  }

  // A routine of the target's own at a code address of its own, for a slot
  // of a virtual table the target makes.
  uint32_t NewRoutine(RecompiledFunction routine) {
    const uint32_t address = space_.code().AllocateProjectCodeAddress();
    space_.code().RegisterFunction(address, routine);
    return address;
  }

  // Makes abort end the game, as the program's own abort does, rather than
  // count a fault and go on: RunGame stops there.
  void EndTheGameAtAbort() {
    Double(main_image::sym::abort, [](PPCContext&, uint8_t*) { throw GameEnded{}; });
  }

  // The input placed as Place places it and attached as a packed tree at
  // `tree`, as the loaders attach a file; false when it is too large. The
  // input is no block of the heap: a copy of the tree must not free it.
  bool PlaceTree(const uint8_t* data, size_t size, uint32_t tree) {
    const uint32_t at = Place(data, size);
    if (at == 0) return false;
    const main_image::gp<main_image::PackedTree> reader(tree);
    std::memset(reader.get(), 0, sizeof(main_image::PackedTree));
    Context().Call(main_image::sym::PackedTree_Attach, reader, at, uint32_t(size));
    reader->mode = 0x100;
    return true;
  }

  main_image::GuestContext Context() { return space_.Context(); }
  uint8_t* base() { return space_.base(); }
  // Zeroed guest memory that stays for the process.
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }
  // A zero-terminated text at `at`, in the image's data say.
  void PutText(uint32_t at, const char* text) { std::memcpy(base() + at, text, std::strlen(text) + 1); }
  // A zero-terminated text in memory of its own that stays for the process.
  uint32_t NewText(const char* text) {
    const uint32_t at = Alloc(uint32_t(std::strlen(text) + 1));
    PutText(at, text);
    return at;
  }
  // Data faults the reader reported for this input.
  int faults() const { return faults_; }

 private:
  static inline int faults_ = 0;
  xrt::testkit::BenchGuestSpace space_{main_image::ThisImage(), main_image::ImageInfo()};
  std::unique_ptr<xrt::crt::HeapAllocator> heap_;
  std::optional<xrt::crt::ScopedActiveAllocator> active_;
  uint32_t region_ = 0;
  std::optional<GuardRegion> before_, after_;  // the guards of the input placed last
};

// Runs `steps(blocks)` as a game that ends at an abort (EndTheGameAtAbort),
// `blocks` the guest heap's blocks taken meanwhile. False when the game
// ended on the way: the blocks still taken go back, as at the program's end.
template <typename Steps>
bool RunGame(Steps steps) {
  xrt::testkit::LiveBlocks blocks;
  try {
    steps(blocks);
  } catch (const GameEnded&) {
    blocks.FreeAll();
    return false;
  }
  return true;
}

}  // namespace orvane::fuzz
