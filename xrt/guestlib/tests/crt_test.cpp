/*
 * Gives each test a fresh active guest heap and a way to run C runtime routines by name. The image
 * with the routine names is shared by the tests, while registers and guest memory belong to the
 * fixture.
 */
#include "crt_test.h"

#include <cstring>
#include <vector>

#include "xrt/guestlib/crt/registration.h"

namespace xrt::crt {

kit::GuestImage& CrtTest::RoutineImage() {
  // Built once, on first use. The list is declared before the image and is therefore destroyed
  // after it.
  static const std::vector<kit::SymbolInfo> symbols = [] {
    std::vector<kit::SymbolInfo> list;
    for (const CrtRoutine& routine : CrtRoutines()) {
      list.push_back(kit::SymbolInfo{routine.name, kit::SymbolKind::kCode, 0, 0});
    }
    return list;
  }();
  static kit::GuestImage image("crt-test", symbols);
  return image;
}

CrtTest::CrtTest() {
  heap_ = HeapAllocator::Create(memory(), kHeapSize);
  // Throws because a fatal test assertion cannot be used in a constructor. The heap must exist
  // before it is made active.
  if (!heap_) throw std::runtime_error("no guest heap");
  active_.emplace(*heap_);
  RegisterCrtRoutines(RoutineImage());
}

void CrtTest::Call(std::string_view name) {
  kit::GuestImage& image = RoutineImage();
  const std::optional<kit::CodeSymbol> symbol = image.FindCode(name);
  // A missing name records a failure and leaves only this function; the calling test goes on.
  ASSERT_TRUE(symbol) << name;
  const RecompiledFunction routine = image.RoutineOf(*symbol);
  routine(ctx(), base());
}

uint32_t CrtTest::WideString(const std::u16string& text) {
  const uint32_t address = Alloc(static_cast<uint32_t>(text.size() * 2 + 2));
  for (size_t i = 0; i < text.size(); ++i) {
    Poke<uint16_t>(address + static_cast<uint32_t>(i * 2), static_cast<uint16_t>(text[i]));
  }
  return address;
}

std::string CrtTest::Bytes(uint32_t address, uint32_t size) {
  std::string bytes(size, '\0');
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(Peek<uint8_t>(address + i));
  return bytes;
}

void CrtTest::Fill(uint32_t address, uint8_t value, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) Poke<uint8_t>(address + i, value);
}

}  // namespace xrt::crt
