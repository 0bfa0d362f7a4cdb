/*
 * Checks what the title is told about its local users: sign-in state, gamer tag and XUID. The
 * gamer tag comes from a process-wide setting, so the fixture saves it, sets a known value and
 * puts the old one back afterwards. The parameterized tests take a user index or a tag from a
 * table and compare both the status and the guest memory written.
 */
#include <gtest/gtest.h>

#include <string>

#include "xrt/base/cvar.h"
#include "xrt/xam/tests/xam_fixture.h"
#include "xrt/xam/users.h"

namespace xrt::system::xam::testing {
namespace {

class UserTest : public XamTest {
 protected:
  // The old value is saved in the initializer list, before the body overwrites the setting.
  UserTest() : saved_(user_gamertag()) { SetGamertag("Player"); }
  ~UserTest() override { SetGamertag(saved_); }

  static void SetGamertag(const std::string& tag) { cvar::SetFlagByName("user_gamertag", tag); }

  // Reads up to the first zero byte, so the guest text must be terminated.
  std::string Text(uint32_t address) {
    return std::string(reinterpret_cast<const char*>(memory().TranslateVirtual(address)));
  }

  std::string saved_;
};

struct UserCase {
  uint32_t user;
  uint32_t signin_state;
  uint32_t status;  // of the name and XUID calls
};

class UserStateTest : public UserTest, public ::testing::WithParamInterface<UserCase> {};

TEST_P(UserStateTest, StateNameAndXuid) {
  const UserCase& c = GetParam();
  EXPECT_EQ(Call("XUserGetSigninState", {c.user}), c.signin_state);
  for (const char* name_call : {"XUserGetName", "XamUserGetName"}) {
    const uint32_t name = Alloc(16);
    EXPECT_EQ(Call(name_call, {c.user, name, 16}), c.status) << name_call;
    EXPECT_EQ(Text(name), c.status == 0 ? "Player" : "") << name_call;
  }
  for (const char* xuid_call : {"XUserGetXUID", "XamUserGetXUID"}) {
    const uint32_t xuid = Alloc(8);
    EXPECT_EQ(Call(xuid_call, {c.user, xuid}), c.status) << xuid_call;
    // A failure leaves the caller's zero.
    EXPECT_EQ(Peek<uint64_t>(xuid), c.status == 0 ? kLocalUserXuid : 0) << xuid_call;
  }
}

// User 0 is signed in, 1 and 3 are valid indexes with nobody signed in (1245), and 4 is out of
// range (87). The sign-in state has no error value, so it is 0 for 4 as well.
INSTANTIATE_TEST_SUITE_P(Users, UserStateTest,
                         ::testing::Values(UserCase{0, 1, 0}, UserCase{1, 0, 1245},
                                           UserCase{3, 0, 1245}, UserCase{4, 0, 87}),
                         [](const auto& info) { return "user" + std::to_string(info.param.user); });

struct TagCase {
  const char* name;
  std::string setting;
  uint32_t buffer_size;
  std::string written;
};

class GamertagTest : public UserTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(GamertagTest, NameFromTheSettingFitsItsBuffer) {
  const TagCase& c = GetParam();
  SetGamertag(c.setting);
  const uint32_t name = Alloc(32);
  // A guard byte directly behind the stated buffer. The allocation of 32 bytes has room for it, as
  // the largest size used is 16.
  Poke<uint8_t>(name + c.buffer_size, 0x5A);
  EXPECT_EQ(Call("XUserGetName", {0, name, c.buffer_size}), 0u);
  EXPECT_EQ(Text(name), c.written);
  EXPECT_EQ(Peek<uint8_t>(name + c.buffer_size), 0x5Au);  // nothing past the buffer
}

// In the third case 14 letters and a two-byte character make 16 bytes. A cut at 15 would split
// that character, so only the 14 letters remain. A buffer of 4 holds three letters and the
// terminator.
INSTANTIATE_TEST_SUITE_P(
    Tags, GamertagTest,
    ::testing::Values(TagCase{"plain", "Orvane", 16, "Orvane"},
                      TagCase{"cut_to_fifteen", "ABCDEFGHIJKLMNOPQRS", 16, "ABCDEFGHIJKLMNO"},
                      TagCase{"cut_on_a_character", "ABCDEFGHIJKLMN\xC3\xA9", 16, "ABCDEFGHIJKLMN"},
                      TagCase{"small_buffer", "Orvane", 4, "Orv"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTest, XuidStaysWhenTheGamertagChanges) {
  const uint32_t xuid = Alloc(8);
  SetGamertag("Someone");
  ASSERT_EQ(Call("XUserGetXUID", {0, xuid}), 0u);
  const uint64_t first = Peek<uint64_t>(xuid);
  SetGamertag("Someone else");
  ASSERT_EQ(Call("XUserGetXUID", {0, xuid}), 0u);
  EXPECT_EQ(Peek<uint64_t>(xuid), first);
  EXPECT_EQ(first >> 56, 0xE0u);  // an offline XUID
}

}  // namespace
}  // namespace xrt::system::xam::testing
