/*
 * Checks comma grouping from 0 to the largest 64-bit value, with both sides of the first comma
 * (999 and 1,000) and leading groups of one, two and three digits.
 */
#include "src/launcher/launcher_dialog/format_thousands.h"

#include <gtest/gtest.h>

namespace orvane::launcher {
namespace {

TEST(FormatThousandsTest, GroupsOfThreeFromTheRight) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {170459136, "170,459,136"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}

}  // namespace
}  // namespace orvane::launcher
