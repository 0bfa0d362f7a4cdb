// The decimal number text: plain digits, space-aligned and zero-filled
// fields, the zero mark, truncation to the width and a negative width.

#include <gtest/gtest.h>

#include "generated/default/tests/widget_classes_test.h"

namespace orvane::main_image {
namespace {

class DecimalFormatTest : public WidgetClassesTest {
 protected:
  // The mark lives in guest memory, so the fixture has to supply it before any zero is formatted.
  DecimalFormatTest() { PokeText(sym::DecimalZeroMark, "-"); }

  std::string Format(int64_t value, int32_t width, uint8_t zero_fill) {
    const uint32_t out = Alloc(sizeof(GuestString));
    Call(sym::IntToText, out, uint64_t(value), width, zero_fill);
    return ReadString(out);
  }
};

TEST_F(DecimalFormatTest, FieldsOfEachWidthAndFill) {
  struct Case {
    int64_t value;
    int32_t width;
    uint8_t zero_fill;
    std::string text;
  };
  // Width 0 means the natural length. A narrower field keeps the last digits, so 123 in width 2 is
  // 23. Zero without fill becomes the mark, padded as a digit would be; with fill it is digits. A
  // negative width yields no digits, yet an unfilled zero in width -1 still gives the mark.
  for (const Case& test : {
           Case{42, 0, 0, "42"},
           Case{42, 5, 0, "   42"},
           Case{42, 5, 1, "00042"},
           Case{0, 3, 0, "  -"},
           Case{0, 3, 1, "000"},
           Case{0, 0, 0, "-"},
           Case{0, 0, 1, "0"},
           Case{7, 1, 1, "7"},
           Case{123, 2, 0, "23"},
           Case{12345, 3, 1, "345"},
           Case{1000, 6, 0, "  1000"},
           Case{99999999999, 11, 0, "99999999999"},
           Case{9223372036854775807, 0, 0, "9223372036854775807"},
           Case{5, -1, 0, ""},
           Case{0, -1, 0, "-"},
           Case{0, -4, 1, ""},
           Case{0, 1, 0, "-"},
       }) {
    SCOPED_TRACE(std::to_string(test.value) + " " + std::to_string(test.width) + " " +
                 std::to_string(test.zero_fill));
    EXPECT_EQ(Format(test.value, test.width, test.zero_fill), test.text);
  }
}

TEST_F(DecimalFormatTest, AWideFieldIsWholeAndGoesToTheHeap) {
  const std::string text = Format(8, 40, 1);
  // 39 zeros and one digit make 40 characters, well past the 15 that a guest string holds inline.
  EXPECT_EQ(text, std::string(39, '0') + "8");
  EXPECT_EQ(Format(8, 100, 0), std::string(99, ' ') + "8");
}

}  // namespace
}  // namespace orvane::main_image
