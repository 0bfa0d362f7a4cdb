#pragma once
// Fixture of the main image's tests: a fresh guest space with the image's
// memory committed (its virtual tables and constants are seeded by the tests),
// a guest heap and the image bound, with the C runtime and the guest
// library's container members at their symbols.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/image.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/testkit/guest_fixture.h"

namespace orvane::main_image {

// The guest block a test gives the graphics device record.
inline constexpr uint32_t kDeviceSize = 2048;
// The blend factors the tests seed for blend mode m: source 10 + m,
// destination 20 + m.
inline constexpr uint32_t kFirstSourceBlend = 10;
inline constexpr uint32_t kFirstDestinationBlend = 20;

class MainImageTest : public xrt::testkit::GuestTest {
 protected:
  MainImageTest();

  GuestContext Guest() { return GuestContext{ctx(), base(), ThisImage()}; }
  uint32_t Addr(CodeSymbol symbol) { return ThisImage().Address(symbol); }
  uint32_t Addr(DataSymbol symbol) { return ThisImage().Address(symbol); }

  // Calls a routine of the image through the dispatcher.
  template <typename R = void, typename... A>
  R Call(CodeSymbol symbol, const A&... args) {
    GuestContext c = Guest();
    return c.Call<R>(symbol, args...);
  }

  // Writes a virtual table's slots (guest code addresses).
  void SeedTable(DataSymbol table, std::initializer_list<uint32_t> slots);
  // The virtual tables of the lists, groups, callback and routine tasks.
  void SeedTaskClasses();
  // The task classes with doubles of the sprite code's callback-task factory
  // and update, for the code that reaches them from another subsystem.
  void SeedTaskModel();
  // The virtual tables of the engine singletons' three kinds of update
  // proxy.
  void SeedSystemProxies();
  // The image's table of the eight blend modes' factors.
  void SeedBlendModeTable();
  // A routine that frees its object when bit 0 of its flags is set and
  // returns it: what a deleting destructor with nothing to release does.
  uint32_t FreeingDestructor();
  // A double of the text look-up that gives every key as its own text.
  void TextKeysAsTexts();

  // The front end's service hub behind its pointer word, with the console
  // services the hub holds; returns the services' address.
  uint32_t SeedConsoleServices();
  // The console services of SeedConsoleServices with an input mapping block
  // of `size` bytes in them; returns the mapping's address.
  uint32_t SeedInputMapping(uint32_t size);
  // The console services behind the hub's pointer word without their pad
  // part: its word 0, as after a failed allocation.
  void DropInputMapping();
  // Widget::Widget doubled as the widget base builds its record: a task
  // group with an empty name, the given first word, shown unless the
  // start-hidden argument is set, and `initial_state` as its state routine.
  void DoubleWidgetConstructor(uint32_t initial_state);

  // The words a guest vector (first, last, end at +12) holds, in order.
  std::vector<uint32_t> VectorWords(uint32_t vector);

  // Guest heap blocks (operator new).
  uint32_t HeapAlloc(uint32_t size);
  bool IsLiveBlock(uint32_t address) const;

  // Guest strings (28-byte records in scratch memory).
  uint32_t NewString(const std::string& text);
  uint32_t NewWideString(const std::u16string& text);
  std::string ReadString(uint32_t string);
  std::u16string ReadWideString(uint32_t string);

  xrt::crt::HeapAllocator& heap() { return *heap_; }

 private:
  std::unique_ptr<xrt::crt::HeapAllocator> heap_;
  std::optional<xrt::crt::ScopedActiveAllocator> active_;
  uint32_t freeing_destructor_ = 0;
};

}  // namespace orvane::main_image
