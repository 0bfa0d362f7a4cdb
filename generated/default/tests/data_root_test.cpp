/*
 * Calls the guest setter and getter of one global string and checks the results in guest memory.
 * The fixture gives the global its constructed empty state, so each test starts with no root. The
 * string objects are inspected at raw offsets: inline text or heap pointer at +4, length at +20,
 * capacity at +24.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Longer than the inline buffer.
const std::string kLongRoot = "game:\\content\\data\\";

class DataRootTest : public MainImageTest {
 protected:
  // The image's static set-up constructs the root empty.
  DataRootTest() { MakeEmpty(gp<GuestString>(Addr(sym::DataRootPath))); }

  std::string Root() { return ReadString(Addr(sym::DataRootPath)); }
  uint32_t RootText() { return TextOf(gp<GuestString>(Addr(sym::DataRootPath))); }
  // Storage as the caller hands it over: not constructed.
  uint32_t Garbage() {
    const uint32_t out = Alloc(28);
    // Bytes of 0xCC form no valid string, so a getter that assigned to this storage instead of
    // constructing it would work on a nonsense length and capacity.
    for (uint32_t b = 0; b < 28; ++b) Poke<uint8_t>(out + b, 0xCC);
    return out;
  }
};

TEST_F(DataRootTest, SettingTakesTheWholeTextAndDestroysTheArgument) {
  for (const std::string& text : {kLongRoot, std::string("game:\\"), std::string("")}) {
    SCOPED_TRACE(text);
    const uint32_t path = NewString(text);
    // Read before the call, which resets these fields. A capacity above 15 means a heap block: the
    // 19-character root has one, while the 6-character one stays inline and yields 0.
    const uint32_t heap_text = Peek<uint32_t>(path + 24) > 15 ? Peek<uint32_t>(path + 4) : 0;
    Call(sym::SetDataRootPath, path);
    EXPECT_EQ(Root(), text);
    if (heap_text) {
      EXPECT_FALSE(IsLiveBlock(heap_text));
    }
    EXPECT_EQ(Peek<uint32_t>(path + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(path + 24), 15u);
    EXPECT_EQ(Peek<uint8_t>(path + 4), 0u);
  }
}

TEST_F(DataRootTest, GettingBeforeTheRootIsSetGivesAnEmptyString) {
  const uint32_t out = Garbage();
  EXPECT_EQ(Call<uint32_t>(sym::GetDataRootPath, out), out);
  EXPECT_EQ(ReadString(out), "");
  EXPECT_EQ(Peek<uint32_t>(out + 24), 15u);
  EXPECT_EQ(Peek<uint8_t>(out + 4), 0u);
}

TEST_F(DataRootTest, GettingGivesACopyOfItsOwn) {
  Call(sym::SetDataRootPath, NewString(kLongRoot));
  const uint32_t out = Garbage();
  EXPECT_EQ(Call<uint32_t>(sym::GetDataRootPath, out), out);
  EXPECT_EQ(ReadString(out), kLongRoot);
  EXPECT_NE(TextOf(gp<GuestString>(out)), RootText());
  EXPECT_EQ(Root(), kLongRoot);
}

}  // namespace
}  // namespace orvane::main_image
