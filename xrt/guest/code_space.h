#pragma once
// Where guest code addresses lead. Each image of recompiled code has a
// host-function table in guest memory right after the image: one 8-byte slot
// per 4-byte guest instruction of its code range. Indirect calls read the
// table of their own image inline; an empty slot, or a target in another
// image, goes to ResolveIndirectFunction.

#include <bit>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xrt/guest/image.h"
#include "xrt/guest/memory.h"

namespace xrt::runtime {

// What an indirect call needs of an image: its code range and the host
// location of its host-function table.
struct CodeRange {
  uint32_t code_base = 0;
  uint32_t code_size = 0;
  RecompiledFunction* table = nullptr;

  // The slot of a target inside this range, or null.
  RecompiledFunction* Slot(uint32_t target) const {
    const uint32_t index = SlotIndex(target);
    return Holds(index) ? table + index : nullptr;
  }
  // The host function of a target inside this range; null when the target
  // lies outside it or its slot is empty.
  RecompiledFunction FunctionAt(uint32_t target) const {
    const uint32_t index = SlotIndex(target);
    return Holds(index) ? table[index] : nullptr;
  }

 private:
  // The offset's two low bits rotate to the top, so that a target between
  // two instructions fails the bound test with the targets outside the range.
  uint32_t SlotIndex(uint32_t target) const { return std::rotr(target - code_base, 2); }
  bool Holds(uint32_t index) const { return uint64_t{index} * 4 < code_size; }
};

// Range that the dispatcher owns for routines the game images don't place.
inline constexpr uint32_t kProjectCodeBase = 0x8F000000;
inline constexpr uint32_t kProjectCodeSize = 0x00100000;

class CodeSpace {
 public:
  explicit CodeSpace(memory::Memory& memory);
  ~CodeSpace();
  CodeSpace(const CodeSpace&) = delete;
  CodeSpace& operator=(const CodeSpace&) = delete;

  // Takes the image's table range in guest memory and fills it from the
  // image's mapping table. False, with a log line, when the range is taken or
  // overlaps a known image.
  bool AddImage(std::string_view name, const PPCImageInfo& info);
  // Forgets an image and gives its table range back.
  void RemoveImage(uint32_t image_base);

  // Registers one routine. Inside a known code range it fills the table slot;
  // anywhere else it is kept aside for the resolver.
  void RegisterFunction(uint32_t address, RecompiledFunction function);
  void UnregisterFunction(uint32_t address);

  // The host function registered at an address, or null.
  RecompiledFunction Find(uint32_t address) const;
  // Code range of the image holding an address (empty when none).
  CodeRange RangeOf(uint32_t address) const;
  // Name of the image holding an address, or "" when none.
  std::string ImageNameOf(uint32_t address) const;

  // Addresses in the dispatcher's own range for routines without one.
  uint32_t AllocateProjectCodeAddress();
  void ReleaseProjectCodeAddress(uint32_t address);

  // Symbol names for messages; a describer returns "" when it doesn't know
  // the address. Its locator, where it has one, goes the other way: the
  // address of a symbol's name, or nothing when it doesn't know the name.
  using Describer = std::function<std::string(uint32_t address)>;
  using Locator = std::function<std::optional<uint32_t>(std::string_view name)>;
  int AddDescriber(Describer describer, Locator locator = {});
  void RemoveDescriber(int id);
  std::string Describe(uint32_t address) const;
  std::optional<uint32_t> Locate(std::string_view name) const;

  memory::Memory& memory() const { return memory_; }

 private:
  struct Image {
    std::string name;
    uint32_t image_base;
    uint32_t image_size;
    CodeRange range;
    uint32_t table_address;
  };
  bool AddRange(std::string_view name, uint32_t image_base, uint32_t image_size,
                uint32_t code_base, uint32_t code_size);
  const Image* ImageAt(uint32_t address) const;

  memory::Memory& memory_;
  // The dispatcher's own range: fixed for the code space's lifetime.
  CodeRange project_range_;
  mutable std::shared_mutex mutex_;
  std::vector<Image> images_;
  std::unordered_map<uint32_t, RecompiledFunction> loose_;
  std::vector<bool> project_slots_used_;
  struct Naming {
    int id;
    Describer describer;
    Locator locator;
  };
  std::vector<Naming> describers_;
  int next_describer_ = 1;
};

// The code space of the running title, set by its owner.
CodeSpace* ActiveCodeSpace();
void SetActiveCodeSpace(CodeSpace* space);

// Host function for a guest address: the host-function table of the image that
// holds it, then the routines registered outside any image. Null when nothing
// is registered there.
RecompiledFunction ResolveIndirectFunction(uint32_t address);

// Thrown to end the current guest thread after a fatal guest-side error. It
// is deliberately not a std::exception, so no catch-all of host code takes it.
struct GuestThreadStop {
  uint32_t address;
};

// Logs a call that reached an address with no host code and stops the guest
// thread. Never returns.
[[noreturn]] void ReportMissingFunction(PPCContext& ctx, uint32_t target,
                                        std::string_view caller_image);

}  // namespace xrt::runtime
