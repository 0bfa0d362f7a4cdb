// The update check's answer from the release interface: the body of a 200
// answer read for the latest release's tag and compared with this build's
// version. The answer comes from the network, so anything may be in it.
// Promise: an answer the check accepts names a tag of the release tag form
// that stands in the body as the "tag_name" string, and its release page is
// an address the launcher opens; any other answer is a failed check.

#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "src/launcher/launcher_dialog/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::launcher;
  const std::string body(reinterpret_cast<const char*>(data), size);
  // The body as a version too: a build's version text is the same reader's.
  ParseReleaseVersion(body);
  const UpdateResult result = DecideUpdate(ReleaseAnswer{"", 200, body}, "1.4.0-beta.2");
  if (result.kind == 2) {
    FUZZ_CHECK(result.latest_tag.empty() && result.release_url.empty());
    return 0;
  }
  FUZZ_CHECK(result.kind == 0 || result.kind == 1);
  FUZZ_CHECK(IsValidReleaseTag(result.latest_tag));
  FUZZ_CHECK(body.find("\"" + result.latest_tag + "\"") != std::string::npos);
  FUZZ_CHECK(result.release_url == kReleasePagePrefix + result.latest_tag);
  FUZZ_CHECK(IsReleasePageAddress(result.release_url));
  return 0;
}
