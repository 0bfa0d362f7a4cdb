// Formatting into a 32-byte file-name buffer: the arguments in registers and
// on the stack are one list, and the text always ends inside the buffer.

#include <gtest/gtest.h>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

// Calls FormatString32 on a guest buffer and checks the text left there, for results that fit,
// results that are cut, and more arguments than the registers hold.
class BoundedFormatTest : public MainImageTest {
 protected:
  std::string ReadText(uint32_t at) {
    std::string text;
    for (char ch; (ch = char(Peek<uint8_t>(at))) != 0 && text.size() < 64; ++at) text.push_back(ch);
    return text;
  }
};

TEST_F(BoundedFormatTest, TheTextIsFormattedAndEndsInsideTheBuffer) {
  struct Case {
    const char* name;
    std::string format;
    std::string expected;
  };
  const Case cases[] = {
      {"short", "bg%02d.dds", "bg07.dds"},
      {"31 characters fill the buffer", std::string(27, 'a') + "%02d", std::string(27, 'a') + "07"},
      {"longer text is cut to 31", std::string(40, 'b') + "%d", std::string(31, 'b')},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t buffer = Alloc(48);
    // The 0xEE fill runs 16 bytes past the 32-byte buffer, so a terminator written at offset 32
    // would show up as a changed byte.
    for (uint32_t i = 0; i < 48; ++i) Poke<uint8_t>(buffer + i, 0xEE);
    Call(sym::FormatString32, buffer, String(test.format), uint32_t{7});
    EXPECT_EQ(ReadText(buffer), test.expected);
    EXPECT_EQ(Peek<uint8_t>(buffer + 32), 0xEE) << "nothing past the buffer";
  }
}

TEST_F(BoundedFormatTest, ArgumentsPastTheRegistersFollowTheirsInOrder) {
  const uint32_t buffer = Alloc(32);
  // Buffer and format take the first two of the eight argument registers, 1 to 6 take the rest,
  // and 7 and 8 travel on the stack.
  Call(sym::FormatString32, buffer, String("%d%d%d%d%d%d%d%d"), 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(ReadText(buffer), "12345678");
}

}  // namespace
}  // namespace orvane::main_image
