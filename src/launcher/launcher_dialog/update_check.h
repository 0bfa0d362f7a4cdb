#pragma once
// Asking the code-hosting service's release interface whether a newer
// release has been published. The request carries a User-Agent and one
// Accept header and nothing else. The check runs on a thread of its own and
// hands its result over through a future.

#include <cstdint>
#include <future>
#include <string>
#include <string_view>

namespace orvane::launcher {

inline constexpr const char* kReleaseHost = "api.github.com";
inline constexpr const char* kReleaseOwner = "orvane-recomp";
inline constexpr const char* kReleaseProject = "orvane";
inline constexpr const char* kServiceName = "GitHub";
inline constexpr const char* kServiceMediaType = "application/vnd.github+json";
inline constexpr const char* kReleasePagePrefix =
    "https://github.com/orvane-recomp/orvane/releases/tag/";
inline constexpr const char* kSitePrefix = "https://github.com/";
// Larger answers are cut here and still searched for the tag.
inline constexpr size_t kMaxAnswerBytes = 0x400000;

struct UpdateResult {
  int32_t kind = 2;  // 0 up to date, 1 a newer release, 2 the check failed
  std::string latest_tag;
  std::string release_url;
  std::string message;
};

struct ReleaseVersion {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  bool prerelease = false;
  int32_t prerelease_number = 0;
};

// The first "tag_name" string of a release answer, read without a JSON
// parser; empty when there is none.
std::string ExtractTagName(std::string_view body);
ReleaseVersion ParseReleaseVersion(std::string_view text);
bool IsNewerRelease(const ReleaseVersion& build, const ReleaseVersion& release);
// 1 to 64 bytes of letters, digits, '-', '.' and '_'.
bool IsValidReleaseTag(std::string_view tag);

// What one request brought back: a failure text, or the status and body.
struct ReleaseAnswer {
  std::string failure;  // empty when the request went through
  uint32_t status = 0;
  std::string body;
};
// The outcome of an answer for this build's `version`.
UpdateResult DecideUpdate(const ReleaseAnswer& answer, const std::string& version);

// GET https://<host>[:port]/repos/<owner>/<project>/releases/latest with the
// two headers; platform code (libcurl, WinHTTP).
ReleaseAnswer FetchLatestRelease(const std::string& host, const std::string& version);

UpdateResult CheckForUpdate(const std::string& version);
std::future<UpdateResult> StartUpdateCheck(const std::string& version);

// Opens `address` in the browser; refuses anything outside kSitePrefix.
bool OpenReleasePage(const std::string& address);
bool IsReleasePageAddress(std::string_view address);

}  // namespace orvane::launcher
