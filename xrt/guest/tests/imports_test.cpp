#include "xrt/guest/imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "xrt/guest/code_space.h"

namespace xrt::runtime {
namespace {

// Registers `function` for `name` for the test's length.
class ScopedImport {
 public:
  ScopedImport(std::string name, ImportFunction function) : name_(std::move(name)) {
    previous_ = RegisterImport(name_, std::move(function));
  }
  ~ScopedImport() { RegisterImport(name_, std::move(previous_)); }

 private:
  std::string name_;
  ImportFunction previous_;
};

ImportFunction Answer(uint64_t value) {
  return [value](PPCContext& ctx, uint8_t*) { ctx.r3 = value; };
}

uint64_t CallFrom(std::string_view name) {
  PPCContext ctx{};
  CallImport(name, ctx, nullptr);
  return ctx.r3;
}

TEST(ImportsTest, ACallSiteSeesEveryRegistrationAndRemoval) {
  constexpr std::string_view kName = "TestExportAnswer";
  {
    ScopedImport first(std::string(kName), Answer(1));
    EXPECT_EQ(CallFrom(kName), 1u);
    EXPECT_EQ(CallFrom(kName), 1u);
    {
      ScopedImport second(std::string(kName), Answer(2));
      EXPECT_EQ(CallFrom(kName), 2u) << "a fake registered after a call replaces the function at once";
    }
    EXPECT_EQ(CallFrom(kName), 1u);
  }
  EXPECT_THROW(CallFrom(kName), GuestThreadStop) << "a removed export stops the guest thread";
}

TEST(ImportsTest, ANameInAReusedBufferFindsItsOwnExport) {
  ScopedImport first("TestExportFirst", Answer(10));
  ScopedImport second("TestExportOther", Answer(20));
  // One buffer, two names of one length in turn: the same place, not the
  // same export.
  char buffer[32];
  std::strcpy(buffer, "TestExportFirst");
  EXPECT_EQ(CallFrom(buffer), 10u);
  std::strcpy(buffer, "TestExportOther");
  EXPECT_EQ(CallFrom(buffer), 20u);
}

TEST(ImportsTest, AnotherThreadSeesARegistrationMadeAfterItsFirstCall) {
  constexpr std::string_view kName = "TestExportThreads";
  ScopedImport first(std::string(kName), Answer(3));
  uint64_t before = 0;
  uint64_t after = 0;
  std::thread([&] { before = CallFrom(kName); }).join();
  ScopedImport second(std::string(kName), Answer(4));
  std::thread([&] { after = CallFrom(kName); }).join();
  EXPECT_EQ(before, 3u);
  EXPECT_EQ(after, 4u);
  EXPECT_EQ(CallFrom(kName), 4u);
}

// An export that replaces itself while it runs finishes as the function it
// was when called.
TEST(ImportsTest, AnExportReplacedWhileItRunsFinishesItsCall) {
  constexpr std::string_view kName = "TestExportSelfReplacing";
  ScopedImport outer(std::string(kName), [kept = std::string(40, 'k')](PPCContext& ctx, uint8_t*) {
    RegisterImport("TestExportSelfReplacing", Answer(6));
    ctx.r3 = kept.size();  // the captured text of the function that was replaced
  });
  EXPECT_EQ(CallFrom(kName), 40u);
  EXPECT_EQ(CallFrom(kName), 6u);
}

}  // namespace
}  // namespace xrt::runtime
