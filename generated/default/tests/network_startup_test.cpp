/*
 * Checks the thin routines that start and stop networking by faking the four system exports they
 * call. Each fake logs its name and arguments in imports_ and returns a number of its own, so a
 * test can tell which export ran and whether its result came back unchanged. Socket startup gets a
 * test of its own, because it calls its export only under a condition and passes it a record on
 * the stack.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Export {
  const char* name;
  uint32_t result;
  int arguments;  // WSAStartup's second is its data record
};
constexpr Export kExports[] = {
    {"XNetStartup", 0x11, 1},
    {"WSAStartup", 0x22, 2},
    {"WSACleanup", 0x33, 0},
    {"XNetCleanup", 0x44, 0},
};

class NetworkStartupTest : public MainImageTest {
 protected:
  NetworkStartupTest() {
    // The results differ from one another, so a wrapper that reached the wrong export would also
    // return the wrong number.
    for (const Export& e : kExports) {
      FakeImport(e.name, [this, e](PPCContext& ctx, uint8_t*) {
        std::string call = std::string(e.name) + "(";
        if (e.arguments > 0) call += std::to_string(uint32_t(ctx.r3));
        // The record's address depends on the stack, so the log gets the fixed word "data" while
        // the address and the stack pointer at the call are kept for the range check.
        if (e.arguments > 1) {
          data_ = uint32_t(ctx.r4);
          stack_at_call_ = uint32_t(ctx.r1);
          call += ", data";
        }
        imports_.push_back(call + ")");
        ctx.r3 = e.result;
      });
    }
  }

  std::vector<std::string> imports_;
  uint32_t data_ = 0;
  uint32_t stack_at_call_ = 0;
};

TEST_F(NetworkStartupTest, EachWrapperCallsItsExportAndGivesItsResult) {
  struct Case {
    CodeSymbol routine;
    const char* call;
    uint32_t result;
  } cases[] = {
      // The caller's argument is not passed on.
      {sym::NetStartup, "XNetStartup(0)", 0x11},
      {sym::SocketCleanup, "WSACleanup()", 0x33},
      {sym::NetCleanup, "XNetCleanup()", 0x44},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    imports_.clear();
    // The 7 is a marker: if a wrapper handed its argument on, NetStartup would log 7 instead of 0.
    EXPECT_EQ(Call<uint32_t>(test.routine, uint32_t{7}), test.result);
    EXPECT_THAT(imports_, ElementsAre(test.call));
  }
}

// The export runs only if the block pointer is not null and both of its words are nonzero;
// otherwise the routine returns 0 without calling it.
TEST_F(NetworkStartupTest, SocketStartupNeedsTheBlockWithBothWordsSet) {
  struct Case {
    const char* what;
    bool block;
    uint32_t first, second;
    bool starts;
  } cases[] = {
      {"both words set", true, 0x10, 0x20, true},
      {"the first word clear", true, 0, 0x20, false},
      {"the second word clear", true, 0x10, 0, false},
      {"no block", false, 0x10, 0x20, false},
  };
  const uint32_t block = Addr(sym::SocketStartupBlock);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    imports_.clear();
    data_ = 0;
    Poke<uint32_t>(block, test.first);
    Poke<uint32_t>(block + 4, test.second);
    const uint32_t stack = uint32_t(ctx().r1);
    // In the "no block" case the words in memory are still set, so only the null argument can
    // prevent the call.
    const uint32_t result = Call<uint32_t>(sym::SocketStartup, test.block ? block : 0u);
    // The routine has to give back its whole frame, whether it called the export or returned
    // early.
    EXPECT_EQ(uint32_t(ctx().r1), stack);
    if (test.starts) {
      EXPECT_THAT(imports_, ElementsAre("WSAStartup(2, data)"));
      EXPECT_EQ(result, 0x22u) << "the export's result";
      // The data record is a block of the routine's own frame.
      EXPECT_LT(data_, stack);
      EXPECT_GE(data_, stack_at_call_);
      EXPECT_LE(data_ + 400, stack);
    } else {
      EXPECT_THAT(imports_, IsEmpty());
      EXPECT_EQ(result, 0u);
    }
    EXPECT_EQ(Peek<uint32_t>(block), test.first) << "the block is only read";
    EXPECT_EQ(Peek<uint32_t>(block + 4), test.second);
  }
}

}  // namespace
}  // namespace orvane::main_image
