// Reading the release answer and deciding the update check's outcome.

#include "src/launcher/launcher_dialog/update_check.h"

#include <gtest/gtest.h>

#include "xrt/base/cvar.h"

namespace orvane::launcher {
namespace {

// The key is found by its text and not by its place in the JSON, so a nested tag_name wins if it
// comes first. A value that is not a closed string gives an empty tag, also when the body ends
// right after the key or the opening quote.
TEST(UpdateCheckTest, TagNameIsTheFirstKeyFound) {
  struct Case {
    std::string body;
    std::string tag;
  };
  const Case cases[] = {
      {R"({"tag_name": "v1.6.0", "name": "x"})", "v1.6.0"},
      {R"({"tag_name"  :   "1.5.5"})", "1.5.5"},
      {R"({"assets": [{"tag_name": "early"}], "tag_name": "late"})", "early"},
      {R"({"tag_name": 15})", ""},
      {R"({"tag_name" "1.0"})", ""},
      {R"({"tag_name": "unclosed)", ""},
      {R"({"tag_name": ")", ""},
      {"\"tag_name\"", ""},
      {"short", ""},
      {R"({"name": "1.0"})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractTagName(c.body), c.tag) << c.body;
}

// Missing parts count as 0, so "1.6" reads as 1.6.0 and a text without digits as 0.0.0. A fourth
// number is ignored, and a suffix marks a prerelease whose number is 0 when it has none, as in
// "1.5-beta".
TEST(UpdateCheckTest, VersionsAreReadByteByByte) {
  struct Case {
    const char* text;
    ReleaseVersion version;
  };
  const Case cases[] = {
      {"v1.5.5", {1, 5, 5, false, 0}},   {"1.6", {1, 6, 0, false, 0}},
      {"1.5.5-rc.2", {1, 5, 5, true, 2}}, {"1.5-beta", {1, 5, 0, true, 0}},
      {"none", {0, 0, 0, false, 0}},     {"2.", {2, 0, 0, false, 0}},
      {"1.2.3.4", {1, 2, 3, false, 0}},
  };
  for (const Case& c : cases) {
    const ReleaseVersion v = ParseReleaseVersion(c.text);
    // Compared field by field, so a failure shows which part of which text was misread.
    EXPECT_EQ(v.major, c.version.major) << c.text;
    EXPECT_EQ(v.minor, c.version.minor) << c.text;
    EXPECT_EQ(v.patch, c.version.patch) << c.text;
    EXPECT_EQ(v.prerelease, c.version.prerelease) << c.text;
    EXPECT_EQ(v.prerelease_number, c.version.prerelease_number) << c.text;
  }
}

// The answer holds an error text, an HTTP status and a body. Kind 0 means up to date, 1 means a
// newer release exists and 2 means the check failed.
TEST(UpdateCheckTest, OutcomeOfEachAnswer) {
  struct Case {
    const char* what;
    ReleaseAnswer answer;
    std::string version;
    int kind;
    std::string message;
  };
  const std::string failed = "Could not check for updates: ";
  // A prerelease sorts below its final version: 1.5.5-rc.1 is no update for 1.5.5, but 1.5.5 is
  // one for 1.5.5-rc.1. A tag of "1.5" counts as 1.5.0 and "latest" as 0.0.0, both older than
  // 1.5.5. Messages repeat the tag as it was sent and put a "v" before the running version. Of the
  // statuses tried, just 200 has its body read; even 201 is a failure. An error text is shown in
  // place of the status.
  const Case cases[] = {
      {"same version", {"", 200, R"({"tag_name":"v1.5.5"})"}, "1.5.5", 0,
       "You are up to date (v1.5.5; the latest release is v1.5.5)"},
      {"newer", {"", 200, R"({"tag_name":"1.6.0"})"}, "1.5.5", 1,
       "1.6.0 is available (this is v1.5.5)"},
      {"a prerelease of the same", {"", 200, R"({"tag_name":"1.5.5-rc.1"})"}, "1.5.5", 0,
       "You are up to date (v1.5.5; the latest release is 1.5.5-rc.1)"},
      {"final after a prerelease build", {"", 200, R"({"tag_name":"1.5.5"})"}, "1.5.5-rc.1", 1,
       "1.5.5 is available (this is v1.5.5-rc.1)"},
      {"a later prerelease", {"", 200, R"({"tag_name":"1.5.5-rc.3"})"}, "1.5.5-rc.2", 1,
       "1.5.5-rc.3 is available (this is v1.5.5-rc.2)"},
      {"missing patch", {"", 200, R"({"tag_name":"1.5"})"}, "1.5.5", 0,
       "You are up to date (v1.5.5; the latest release is 1.5)"},
      {"no digits", {"", 200, R"({"tag_name":"latest"})"}, "1.5.5", 0,
       "You are up to date (v1.5.5; the latest release is latest)"},
      {"a blank in the tag", {"", 200, R"({"tag_name":"1.6 final"})"}, "1.5.5", 2,
       failed + "the answer holds no release tag"},
      {"a slash", {"", 200, R"({"tag_name":"a/b"})"}, "1.5.5", 2,
       failed + "the answer holds no release tag"},
      {"empty tag", {"", 200, R"({"tag_name":""})"}, "1.5.5", 2,
       failed + "the answer holds no release tag"},
      {"65 bytes", {"", 200, "{\"tag_name\":\"" + std::string(65, '1') + "\"}"}, "1.5.5", 2,
       failed + "the answer holds no release tag"},
      {"403", {"", 403, ""}, "1.5.5", 2,
       failed + "GitHub refused for now (rate limit); try again later"},
      {"429", {"", 429, ""}, "1.5.5", 2,
       failed + "GitHub refused for now (rate limit); try again later"},
      {"404", {"", 404, ""}, "1.5.5", 2, failed + "no release is published yet"},
      {"500", {"", 500, ""}, "1.5.5", 2, failed + "GitHub answered HTTP 500"},
      {"201", {"", 201, ""}, "1.5.5", 2, failed + "GitHub answered HTTP 201"},
      {"no status", {"", 0, ""}, "1.5.5", 2, failed + "GitHub answered HTTP 0"},
      {"a failed request", {"no answer from h (timed out)", 0, ""}, "1.5.5", 2,
       failed + "no answer from h (timed out)"},
  };
  for (const Case& c : cases) {
    const UpdateResult result = DecideUpdate(c.answer, c.version);
    EXPECT_EQ(result.kind, c.kind) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    // The page address is built from the tag, so a failed check, which has no usable tag, must
    // leave it empty.
    if (c.kind != 2) {
      EXPECT_EQ(result.release_url, kReleasePagePrefix + result.latest_tag) << c.what;
    } else {
      EXPECT_TRUE(result.release_url.empty()) << c.what;
    }
  }
}

TEST(UpdateCheckTest, OnlyTheServicesSiteIsOpened) {
  // Nor is the check sent anywhere but to the service: no setting names
  // another host.
  EXPECT_FALSE(xrt::cvar::SetFlagByName("orvane_update_host", "127.0.0.1:1"));
  // The positive case is checked by address alone; OpenReleasePage is called just with addresses
  // that must be refused, so a passing run opens no browser.
  EXPECT_TRUE(IsReleasePageAddress(std::string(kReleasePagePrefix) + "v1.6.0"));
  // Near misses: the bare host, the wrong scheme, a longer host name that merely begins with the
  // right one, a local file and an empty text.
  for (const char* address : {"https://github.com", "http://github.com/x",
                              "https://github.com.evil.example/x", "file:///etc/passwd", ""}) {
    EXPECT_FALSE(IsReleasePageAddress(address)) << address;
    EXPECT_FALSE(OpenReleasePage(address)) << address;
  }
}

}  // namespace
}  // namespace orvane::launcher
