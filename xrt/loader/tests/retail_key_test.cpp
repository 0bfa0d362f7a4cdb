#include <gtest/gtest.h>

#include <string>

#include "xrt/base/cvar.h"
#include "xrt/loader/retail_key.h"

namespace xrt::loader {
namespace {

constexpr AesKey kConsoleRetailKey = {0x20, 0xB1, 0x85, 0xA5, 0x9D, 0x28, 0xFD, 0xC3,
                                      0x40, 0x58, 0x3F, 0xBB, 0x08, 0x96, 0xBF, 0x91};

class RetailKeyTest : public ::testing::Test {
 protected:
  ~RetailKeyTest() override { cvar::SetFlagByName("xex_retail_key", saved_); }
  const std::string saved_ = xex_retail_key();
};

TEST_F(RetailKeyTest, DefaultsToTheConsolesRetailKey) {
  EXPECT_EQ(RetailKey(), kConsoleRetailKey);
  EXPECT_FALSE(cvar::HasNonDefaultValue("xex_retail_key"));
}

TEST_F(RetailKeyTest, TakesOnlyThirtyTwoHexDigits) {
  ASSERT_TRUE(cvar::SetFlagByName("xex_retail_key", "000102030405060708090a0B0c0D0e0F"));
  EXPECT_EQ(RetailKey(), (AesKey{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  for (const char* text : {"", "000102030405060708090a0b0c0d0e0", "000102030405060708090a0b0c0d0e0f0",
                           "000102030405060708090a0b0c0d0e0g", " 00102030405060708090a0b0c0d0e0f"}) {
    EXPECT_FALSE(cvar::SetFlagByName("xex_retail_key", text)) << '"' << text << '"';
  }
  EXPECT_EQ(RetailKey(), (AesKey{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

}  // namespace
}  // namespace xrt::loader
