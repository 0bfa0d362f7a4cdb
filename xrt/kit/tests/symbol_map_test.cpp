#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "test_image.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::kit_test {
namespace {

using ::testing::ElementsAreArray;
using SymbolMapTest = testkit::GuestTest;

TEST_F(SymbolMapTest, PlacedSymbolsKeepTheirAddressesAndAliasesShareThem) {
  GuestImage& image = ThisImage();
  EXPECT_EQ(image.Address(sym::Probe_Ints), 0x82010000u);
  EXPECT_EQ(image.Address(sym::Probe_OtherName), 0x82010000u);
  EXPECT_EQ(image.Address(sym::Probe_PlacedWord), 0x82008000u);
  EXPECT_EQ(image.placed_count(), 8u);
  EXPECT_EQ(image.unplaced_count(), 5u);
  EXPECT_EQ(image.Address(sym::Probe_Unplaced), 0u) << "no address before binding";
}

TEST_F(SymbolMapTest, NamesAndAliasesFindTheirSymbolsOfTheirKind) {
  const GuestImage& image = ThisImage();
  struct Lookup {
    const char* name;
    std::optional<uint32_t> code, data;
  };
  const Lookup lookups[] = {
      {"Probe::Ints", sym::Probe_Ints.index, std::nullopt},
      {"Probe::OtherName", sym::Probe_Ints.index, std::nullopt},
      {"Probe::Table", std::nullopt, sym::Probe_Table.index},
      {"Probe::Nothing", std::nullopt, std::nullopt},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.name);
    const std::optional<CodeSymbol> code = image.FindCode(l.name);
    const std::optional<DataSymbol> data = image.FindData(l.name);
    EXPECT_EQ(code ? std::optional<uint32_t>(code->index) : std::nullopt, l.code);
    EXPECT_EQ(data ? std::optional<uint32_t>(data->index) : std::nullopt, l.data);
  }
}

TEST_F(SymbolMapTest, BindingGivesUnplacedSymbolsAddressesAndUnbindingTakesThemBack) {
  GuestImage& image = ThisImage();
  ASSERT_TRUE(image.Bind(code_space(), ImageInfo()));

  const uint32_t code = image.Address(sym::Probe_Unplaced);
  EXPECT_EQ(code_space().RangeOf(code).code_base, runtime::kProjectCodeBase);
  EXPECT_EQ(image.NameAt(code), "Probe::Unplaced");

  const uint32_t counter = image.Address(sym::Probe_Counter);
  const uint32_t table = image.Address(sym::Probe_Table);
  EXPECT_NE(counter, 0u);
  EXPECT_EQ(counter % 8, 0u);
  EXPECT_EQ(table % 8, 0u);
  EXPECT_TRUE(table >= counter + 4 || counter >= table + 64) << "data symbols don't overlap";
  for (uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(Peek<uint32_t>(table + i), 0u);
  // The code space finds a bound symbol's address by its name or an alias.
  EXPECT_EQ(code_space().Locate("Probe::Unplaced"), code);
  EXPECT_EQ(code_space().Locate("Probe::Table"), table);
  EXPECT_EQ(code_space().Locate("Probe::OtherName"), image.Address(sym::Probe_Ints));
  EXPECT_EQ(code_space().Locate("Probe::Nothing"), std::nullopt);

  // The unplaced routine is reachable at its new address, and writes its datum.
  GuestContext c{ctx(), base(), image};
  EXPECT_EQ(c.Call<uint32_t>(code, 41u), 42u);
  EXPECT_EQ(Peek<uint32_t>(counter), 41u);

  image.Unbind();
  EXPECT_EQ(image.Address(sym::Probe_Unplaced), 0u);
  EXPECT_EQ(code_space().Locate("Probe::Unplaced"), std::nullopt);
  EXPECT_EQ(runtime::ResolveIndirectFunction(code), nullptr);
  EXPECT_EQ(runtime::ResolveIndirectFunction(0x82010000), nullptr);
}

// A plug-in library's table is the runtime's, built from the library's
// registration; the runtime finds the library's image by the mapping table
// its description hands over and attaches it: only the unplaced symbols are
// placed (the data with its first contents), and unbinding leaves the table.
TEST_F(SymbolMapTest, AnImageAttachedToItsOwnersTablePlacesItsUnplacedSymbolsAndLeavesTheTable) {
  GuestImage& image = ThisImage();
  EXPECT_EQ(GuestImage::OwnerOf(image.mappings()), &image);
  EXPECT_EQ(GuestImage::OwnerOf(nullptr), nullptr);
  EXPECT_FALSE(image.Attach(code_space(), ImageInfo(), {})) << "no table to attach to";

  PPCImageInfo owners = ImageInfo();
  owners.functions = image.mappings();
  ASSERT_TRUE(code_space().AddImage("owner", owners));
  ASSERT_TRUE(image.Attach(code_space(), ImageInfo(), {}));
  const uint32_t code = image.Address(sym::Probe_Unplaced);
  EXPECT_EQ(code_space().RangeOf(code).code_base, runtime::kProjectCodeBase);
  EXPECT_EQ(code_space().Locate("Probe::Unplaced"), code);
  EXPECT_EQ(Peek<uint32_t>(image.Address(sym::Probe_Filled)), 8u);
  EXPECT_TRUE(image.Holds(image.Address(sym::Probe_Table), 64));

  image.Unbind();
  EXPECT_EQ(runtime::ResolveIndirectFunction(code), nullptr);
  EXPECT_EQ(code_space().Locate("Probe::Unplaced"), std::nullopt);
  EXPECT_NE(runtime::ResolveIndirectFunction(0x82010000), nullptr) << "the owner's table stays";
  code_space().RemoveImage(owners.image_base);
}

TEST_F(SymbolMapTest, EveryBindingFillsUnplacedDataOnceAllAddressesAreKnown) {
  GuestImage& image = ThisImage();
  for (int binding = 0; binding < 2; ++binding) {
    SCOPED_TRACE(binding);
    ASSERT_TRUE(image.Bind(code_space(), ImageInfo()));
    const uint32_t filled = image.Address(sym::Probe_Filled);
    EXPECT_EQ(Peek<uint32_t>(filled), 8u);
    EXPECT_EQ(Peek<uint32_t>(filled + 4), image.Address(sym::Probe_Unplaced));
    EXPECT_NE(Peek<uint32_t>(filled + 4), 0u);
    image.Unbind();
  }
}

TEST_F(SymbolMapTest, ARoutineTableGetsItsRoutinesInOrderAndARoomTooSmallKeepsTheFirst) {
  GuestImage& image = ThisImage();
  ASSERT_TRUE(image.Bind(code_space(), ImageInfo()));
  std::vector<uint32_t> routines;
  for (const CodeSymbol routine : kProbeSlots) routines.push_back(image.Address(routine));
  const uint32_t slots = image.Address(sym::Probe_Slots);
  EXPECT_THAT((std::vector{Peek<uint32_t>(slots), Peek<uint32_t>(slots + 4), Peek<uint32_t>(slots + 8)}),
              ElementsAreArray(routines));
  EXPECT_FALSE(log().Contains("has room"));

  const uint32_t short_room = Alloc(12);
  Poke<uint32_t>(short_room + 8, 0xCAFEF00D);
  image.WriteRoutineTable(base(), short_room, 8, kProbeSlots);
  EXPECT_EQ(Peek<uint32_t>(short_room), routines[0]);
  EXPECT_EQ(Peek<uint32_t>(short_room + 4), routines[1]);
  EXPECT_EQ(Peek<uint32_t>(short_room + 8), 0xCAFEF00Du) << "nothing past the room";
  EXPECT_TRUE(log().Contains(fmt::format("{:08X} has room for 2 of its 3 routines", short_room)));
  image.Unbind();
}

TEST_F(SymbolMapTest, HoldsReadsInsideTheImageRangeOrItsUnplacedData) {
  GuestImage& image = ThisImage();
  EXPECT_FALSE(image.Holds(0x82008000, 4)) << "not bound";
  ASSERT_TRUE(image.Bind(code_space(), ImageInfo()));
  const PPCImageInfo info = ImageInfo();
  const uint32_t end = info.image_base + info.image_size;
  const uint32_t table = image.Address(sym::Probe_Table);
  struct Read {
    uint32_t address, size;
    bool held;
  };
  const Read reads[] = {
      {info.image_base, 4, true},   {end - 4, 4, true},     {end - 3, 4, false},
      {info.image_base - 1, 2, false}, {table, 64, true},   {0x10000, 2, false},
      {0xFFFFFFFE, 4, false},
  };
  for (const Read& r : reads) EXPECT_EQ(image.Holds(r.address, r.size), r.held) << std::hex << r.address;
  image.Unbind();
  EXPECT_FALSE(image.Holds(info.image_base, 4));
}

TEST_F(SymbolMapTest, MappingTableListsPlacedRoutinesInOrder) {
  const GuestFunctionMapping* m = ThisImage().mappings();
  std::vector<uint64_t> addresses;
  for (; m->guest || m->host; ++m) addresses.push_back(m->guest);
  EXPECT_EQ(addresses, (std::vector<uint64_t>{0x82010000, 0x82010004, 0x82010008, 0x8201000C,
                                              0x82010010, 0x82010014}));
}

}  // namespace
}  // namespace xrt::kit_test
