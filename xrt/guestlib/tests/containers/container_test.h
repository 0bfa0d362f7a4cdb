#pragma once
// Fixture of the guest library's container tests: a fresh guest space with
// an active guest heap, and every member registered in an image whose map
// names them all.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xrt/guestlib/crt/allocator.h"
#include "xrt/kit/routine.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::containers {

// The helpers are public: the tables' rows call them.
class ContainerTest : public testkit::GuestTest {
 public:
  static constexpr uint32_t kHeapSize = 0x100000;

  ContainerTest();

  using GuestTest::Alloc;
  using GuestTest::Peek;
  using GuestTest::Poke;
  using GuestTest::String;

  crt::HeapAllocator& heap() { return *heap_; }
  kit::GuestContext Guest();

  // Calls a member through its entry, the arguments in r3 on; gives r3.
  uint64_t Member(std::string_view name, std::initializer_list<uint64_t> args);
  // Runs `step` and expects it to end the program as an unhandled exception
  // of the library does: abort, and the guest thread stopped.
  void ExpectUnhandled(const std::function<void()>& step);

  // A string record in scratch memory holding `text`, and a string's text.
  uint32_t NewString(const std::string& text);
  std::string Text(uint32_t string);
  std::u16string WideText(uint32_t string);
  uint32_t Capacity(uint32_t string) { return Peek<uint32_t>(string + 24); }
  // The heap text of a string (0 while inline).
  uint32_t HeapText(uint32_t string) { return Capacity(string) > 15 ? Peek<uint32_t>(string + 4) : 0; }

  bool IsLive(uint32_t block) const;
  // Iterator traps raised so far.
  size_t IteratorTraps();
  // A block of the guest heap, as operator new gives it.
  uint32_t HeapBlock(uint32_t size) { return heap_->Allocate(size, 16); }

  static kit::GuestImage& MemberImage();

 private:
  std::unique_ptr<crt::HeapAllocator> heap_;
  std::optional<crt::ScopedActiveAllocator> active_;
};

}  // namespace xrt::containers
