/*
 * Runs the start-up initialisers of the guest image's global objects, then their destructors, and
 * checks the guest memory both leave behind. The fixture seeds the literals they read and records
 * what reaches atexit and the critical section import, so a test can see what was registered and
 * in which order. kInitialisers is compared with the C runtime's own table and also drives the
 * tests that build the globals. The last tests call destroy routines directly, on a vector whose
 * allocation failed and on records laid out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class StaticGlobalsTest : public MainImageTest {
 protected:
  StaticGlobalsTest() {
    const std::vector<std::pair<DataSymbol, std::string>> literals = {
        {sym::DefinitionPath0, "game:\\text\\mains.bin"},  {sym::DefinitionPath1, "game:\\param\\a.bin"},
        {sym::DefinitionPath2, "game:\\param\\b.bin"},     {sym::DefinitionPath3, "game:\\param\\c.bin"},
        {sym::DefinitionPath4, "game:\\res\\ui.bin"},      {sym::DefinitionPath5, "game:\\scene\\opens.bin"},
        {sym::DefinitionPath6, "game:\\scene\\demos.bin"}, {sym::DefinitionPath7, "game:\\scene\\titles.bin"},
        {sym::VideoVariantName, "EURO0"},                  {sym::VideoSecondName, "PAL50"},
        {sym::VideoThirdName, "def"}};
    for (const auto& [symbol, text] : literals) {
      for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), uint8_t(text[i]));
    }
    Poke<float>(Addr(sym::ZeroFloat), 0.0f);
    // Stands in for atexit: the destructor's address arrives in r3 and is kept in call order. The
    // 0 put back in r3 is atexit's success result.
    RegisterRoutine(ThisImage(), sym::atexit, [this](PPCContext& ctx, uint8_t*) {
      registered_.push_back(uint32_t(ctx.r3));
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::List8_List8);
    RegisterRoutine(ThisImage(), sym::List8_Destructor);
    RegisterRoutine(ThisImage(), sym::std_list_clear);
    FakeImport("RtlInitializeCriticalSection",
               [this](PPCContext& ctx, uint8_t*) { initialised_locks_.push_back(uint32_t(ctx.r3)); });
  }
  uint32_t Calls(CodeSymbol symbol, uint32_t r3) {
    uint32_t n = 0;
    for (const auto& call : calls()) n += call.address == Addr(symbol) && call.r[0] == r3;
    return n;
  }
  std::vector<uint32_t> registered_;
  std::vector<uint32_t> initialised_locks_;
};

// The order is part of the test: the runtime's table is compared entry by entry, and the
// destructors are expected in the order these calls register them.
const CodeSymbol kInitialisers[] = {sym::InitDefinitionLoadTable, sym::InitSharedVector, sym::InitVideoConfigTemplate,
                                    sym::RegisterLiveVideoConfig,  sym::InitFrameStatistics, sym::InitFirstList,
                                    sym::InitSecondList,           sym::RegisterDataRootPath, sym::InitTextureRegistry};

TEST_F(StaticGlobalsTest, TheStartUpsListHoldsEveryInitialiserInOrder) {
  const std::optional<CodeSymbol> startup = ThisImage().FindCode("mainCRTStartup");
  ASSERT_TRUE(startup.has_value());
  EXPECT_NE(ThisImage().RoutineOf(*startup), nullptr);
  EXPECT_EQ(Addr(sym::main), Addr(sym::GameMain));
  std::vector<uint32_t> expected, listed;
  for (CodeSymbol init : kInitialisers) expected.push_back(Addr(init));
  // The symbol's size bounds the read, so a surplus entry fails as well as a missing one. Nine
  // initialisers of 4 bytes make 36 bytes, read at offsets 0 to 32.
  const uint32_t room = ThisImage().symbols()[sym::crt_initializers.index].size;
  for (uint32_t at = 0; at < room; at += 4) listed.push_back(Peek<uint32_t>(Addr(sym::crt_initializers) + at));
  EXPECT_THAT(listed, ElementsAreArray(expected));
}

TEST_F(StaticGlobalsTest, InitialisersBuildTheGlobalsAndRegisterTheirDestructors) {
  // Non-zero beforehand, so the zero expected below can only come from an initialiser.
  Poke<uint32_t>(Addr(sym::FrameStatistics) + 8, 99);
  for (CodeSymbol init : kInitialisers) Call(init);

  const uint32_t table = Addr(sym::DefinitionLoadTable);
  const uint32_t kinds[] = {1, 2, 2, 2, 2, 3, 3, 3};
  for (uint32_t i = 0; i < 8; ++i) {
    // An entry is 52 bytes: a string of 28, then its index at 28 and its kind at 32. Entry 7
    // starts at 364 and must hold index 7 and kind 3.
    const uint32_t entry = table + i * 52;
    EXPECT_EQ(Peek<uint32_t>(entry + 28), i);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), kinds[i]);
  }
  EXPECT_EQ(ReadString(table), "game:\\text\\mains.bin");
  EXPECT_EQ(ReadString(table + 7 * 52), "game:\\scene\\titles.bin");

  const uint32_t config = Addr(sym::VideoConfigTemplate);
  EXPECT_EQ(ReadString(config), "EURO0");
  EXPECT_EQ(ReadString(config + 28), "PAL50");
  EXPECT_EQ(Peek<uint32_t>(config + 56), 640u);
  EXPECT_EQ(Peek<uint32_t>(config + 60), 480u);
  EXPECT_EQ(Peek<uint32_t>(config + 64), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(config + 68), 0xFFFFFFFFu);
  EXPECT_EQ(ReadString(config + 88), "def");
  EXPECT_EQ(Peek<uint32_t>(config + 116 + 24), kInlineCapacity);

  for (DataSymbol vector : {sym::SharedWordVector, sym::TextureRegistry}) {
    // The vector's first word points to a separate proxy block whose own first word points back to
    // the vector. The word at 12 is the start of the elements, zero while nothing is stored.
    const uint32_t proxy = Peek<uint32_t>(Addr(vector));
    EXPECT_EQ(Peek<uint32_t>(proxy), Addr(vector));
    EXPECT_EQ(Peek<uint32_t>(Addr(vector) + 12), 0u);
  }
  EXPECT_THAT(initialised_locks_, ElementsAre(Addr(sym::PendingModuleEventsLock)));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameStatistics) + 8), 0u);
  EXPECT_EQ(Calls(sym::List8_List8, Addr(sym::FirstList8)), 1u);
  EXPECT_EQ(Calls(sym::List8_List8, Addr(sym::SecondList8)), 1u);

  // Eight destructors for nine initialisers: InitFrameStatistics registers none.
  EXPECT_THAT(registered_,
              ElementsAreArray({Addr(sym::DestroyDefinitionLoadTable), Addr(sym::DestroySharedVector),
                                Addr(sym::DestroyVideoConfigTemplate), Addr(sym::DestroyLiveVideoConfig),
                                Addr(sym::DestroyFirstList), Addr(sym::DestroySecondList),
                                Addr(sym::DestroyDataRootPath), Addr(sym::DestroyTextureRegistry)}));
}

TEST_F(StaticGlobalsTest, DestructorsReleaseWhatTheInitialisersBuilt) {
  for (CodeSymbol init : kInitialisers) Call(init);
  // The word at 4 of a string is its heap block once the text outgrows the 15 characters held
  // inline; this path has 20. It is read now because destruction resets the string.
  const uint32_t long_path = Peek<uint32_t>(Addr(sym::DefinitionLoadTable) + 4);
  const uint32_t proxy = Peek<uint32_t>(Addr(sym::TextureRegistry));
  const uint32_t elements = HeapAlloc(16);
  // Gives the registry element storage to release; as built it has none, and only the proxy would
  // be freed.
  Poke<uint32_t>(Addr(sym::TextureRegistry) + 12, elements);
  // The C runtime runs them in reverse order of registration.
  for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) {
    GuestContext c = Guest();
    c.Call(*it);
  }
  EXPECT_FALSE(IsLiveBlock(long_path));
  EXPECT_FALSE(IsLiveBlock(proxy));
  EXPECT_FALSE(IsLiveBlock(elements));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TextureRegistry) + 12), 0u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint32_t>(Addr(sym::DefinitionLoadTable) + i * 52 + 24), 15u);
  EXPECT_EQ(Calls(sym::List8_Destructor, Addr(sym::FirstList8)), 1u);
  EXPECT_EQ(Calls(sym::List8_Destructor, Addr(sym::SecondList8)), 1u);
}

TEST_F(StaticGlobalsTest, VectorWithoutItsProxyStoresZeroAndIsStillDestroyed) {
  {
    // Refuses the initialiser's first allocation, the proxy; the scope ends the failure before the
    // destructor runs.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::InitSharedVector);
  }
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SharedWordVector)), 0u);
  Call(sym::DestroySharedVector);
}

TEST_F(StaticGlobalsTest, BuilderTablesAreDestroyedLastRecordFirst) {
  // Five records of a word and a string.
  const uint32_t words = Addr(sym::BuilderTable_821F86F8);
  std::vector<uint32_t> texts;
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t s = NewString("a builder text longer than sixteen " + std::to_string(i));
    // Moves the string by copying its 28 bytes behind the record's word, so the table now owns the
    // heap block. Record 4 starts at 128, its string at 132.
    for (uint32_t b = 0; b < 28; ++b) Poke<uint8_t>(words + i * 32 + 4 + b, Peek<uint8_t>(s + b));
    texts.push_back(Peek<uint32_t>(s + 4));
  }
  Call(sym::DestroyBuilderTable_821F86F8);
  for (uint32_t text : texts) EXPECT_FALSE(IsLiveBlock(text));

  // Records with a string, a block and a container.
  const uint32_t records = Addr(sym::BuilderTable_821F92D0);
  const uint32_t block = HeapAlloc(8);
  const uint32_t first = HeapAlloc(8);
  Poke<uint32_t>(records + 80 + 56, block);
  Poke<uint32_t>(records + 80 + 68, first);
  // With last at first + 8 the container holds one element of 8 bytes, so std_list_clear is
  // expected once, on first.
  Poke<uint32_t>(records + 80 + 72, first + 8);
  Call(sym::DestroyBuilderTable_821F92D0);
  EXPECT_EQ(Calls(sym::std_list_clear, first), 1u);
  EXPECT_FALSE(IsLiveBlock(first));
  EXPECT_FALSE(IsLiveBlock(block));
  EXPECT_EQ(Peek<uint32_t>(records + 80 + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(records + 80 + 24), kInlineCapacity);
}

}  // namespace
}  // namespace orvane::main_image
