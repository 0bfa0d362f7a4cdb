/*
 * Checks that registering the runtime routines makes them callable at the addresses an image gives
 * their names. The same test runs with registration before and after the image is bound, then
 * resolves the addresses and calls what it finds. A separate test checks the routine table for
 * missing entries and repeated names.
 */
#include "xrt/guestlib/crt/registration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crt_test.h"
#include "xrt/guest/code_space.h"

namespace xrt::crt {
namespace {

constexpr uint32_t kPlacedMemcpy = 0x82001000;

// An address of 0 leaves the symbol unplaced, so it gets one from the image. The sprintf entry has
// a runtime routine's name but is data, so matching by name alone would register three routines
// and not two.
const kit::SymbolInfo kRegistrationSymbols[] = {
    {"memcpy", kit::SymbolKind::kCode, kPlacedMemcpy, 0},
    {"strlen", kit::SymbolKind::kCode, 0, 0},
    {"sprintf", kit::SymbolKind::kData, 0x82002000, 16},  // data, not a routine
    {"GameMain", kit::SymbolKind::kCode, 0x82003000, 0},
};

class RegistrationTest : public CrtTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegistrationTest, PutsRoutinesAtTheNamesTheMapHas) {
  const bool before_binding = GetParam();
  // Bound images outlive the fixture; one per order, so the orders stay apart.
  static kit::GuestImage registered_first("registered-first", kRegistrationSymbols);
  static kit::GuestImage bound_first("bound-first", kRegistrationSymbols);
  kit::GuestImage& image = before_binding ? registered_first : bound_first;
  size_t registered = 0;
  // Exactly one of the two registrations runs, on either side of the binding, and both orders have
  // to give the same count and the same callable addresses.
  if (before_binding) registered = RegisterCrtRoutines(image);
  BindImage(image, TitleImageInfo(0x8000));
  if (!before_binding) registered = RegisterCrtRoutines(image);
  EXPECT_EQ(registered, 2u)
      << "memcpy and strlen; the data symbol and GameMain are not routines of it";

  // Placed: guest calls to the map's address reach memcpy.
  const uint32_t source = String("abc");
  const uint32_t destination = Alloc(4);
  RecompiledFunction memcpy_entry = runtime::ResolveIndirectFunction(kPlacedMemcpy);
  ASSERT_NE(memcpy_entry, nullptr);
  ctx().r3 = destination;
  ctx().r4 = source;
  ctx().r5 = 4;
  memcpy_entry(ctx(), base());
  // The length of 4 takes in the terminator, so the copied zero byte is compared as well.
  EXPECT_EQ(Bytes(destination, 4), std::string("abc", 4));

  // Unplaced: the routine lives at the address the image gave the symbol.
  const uint32_t strlen_address = image.Address(*image.FindCode("strlen"));
  ASSERT_NE(strlen_address, 0u);
  RecompiledFunction strlen_entry = runtime::ResolveIndirectFunction(strlen_address);
  ASSERT_NE(strlen_entry, nullptr);
  ctx().r3 = source;
  strlen_entry(ctx(), base());
  EXPECT_EQ(ctx().r3, 3u);

  // Registration must leave the title's own code symbols without an entry.
  EXPECT_EQ(runtime::ResolveIndirectFunction(0x82003000), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Order, RegistrationTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "BeforeBinding" : "AfterBinding";
});

TEST(CrtRoutineTable, NamesEveryRoutineOnce) {
  std::set<std::string> names;
  for (const CrtRoutine& routine : CrtRoutines()) {
    EXPECT_NE(routine.entry, nullptr) << routine.name;
    // Inserting into a set reports false for a name it already holds.
    EXPECT_TRUE(names.insert(routine.name).second) << routine.name;
  }
}

}  // namespace
}  // namespace xrt::crt
