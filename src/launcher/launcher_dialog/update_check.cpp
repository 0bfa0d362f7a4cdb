/*
 * Turns the hosting service's release answer into an UpdateResult, off the caller's thread when
 * asked. StartUpdateCheck runs CheckForUpdate on its own thread; that fetches the answer and
 * passes it to DecideUpdate, which cuts the tag out of the body, checks its characters and
 * compares it, as a parsed version, with the build's. The tag must pass the check before it goes
 * into the URL or the message.
 */
#include "src/launcher/launcher_dialog/update_check.h"

#include <cctype>
#include <thread>
#include <utility>

namespace orvane::launcher {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at `at` (none: 0) and moves past them.
int32_t ReadNumber(std::string_view text, size_t& at) {
  int64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    // Growth stops once the value passes INT32_MAX, so the 64-bit sum cannot overflow, yet the
    // remaining digits are still stepped over. "99999999999" reads as 2147483647.
    if (value < INT32_MAX) value = value * 10 + (text[at] - '0');
    ++at;
  }
  return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

std::string ExtractTagName(std::string_view body) {
  constexpr std::string_view kKey = "\"tag_name\"";
  if (body.size() < kKey.size()) return {};
  size_t at = body.find(kKey);
  if (at == std::string_view::npos) return {};
  at += kKey.size();
  const auto skip_space = [&] {
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at]))) ++at;
  };
  skip_space();
  if (at >= body.size() || body[at] != ':') return {};
  ++at;
  skip_space();
  // A value that is not a string, such as null, ends here as no tag.
  if (at + 1 >= body.size() || body[at] != '"') return {};
  ++at;
  // Escapes are not decoded: the string ends at the first quote. A backslash left in the tag is
  // then refused by IsValidReleaseTag.
  const size_t end = body.find('"', at);
  if (end == std::string_view::npos) return {};
  return std::string(body.substr(at, end - at));
}

// Anything before the first digit is skipped, so "v1.2.0-rc3" gives 1, 2, 0 and prerelease 3.
// Absent parts stay 0, and text without a digit gives 0.0.0.
ReleaseVersion ParseReleaseVersion(std::string_view text) {
  ReleaseVersion version;
  size_t at = 0;
  while (at < text.size() && !IsDigit(text[at])) ++at;
  if (at == text.size()) return version;
  version.major = ReadNumber(text, at);
  if (at + 1 < text.size() && text[at] == '.') {
    ++at;
    version.minor = ReadNumber(text, at);
    if (at + 1 < text.size() && text[at] == '.') {
      ++at;
      version.patch = ReadNumber(text, at);
      if (at < text.size() && text[at] == '.') ++at;
    }
  }
  if (at < text.size() && text[at] == '-') {
    version.prerelease = true;
    while (at < text.size() && !IsDigit(text[at])) ++at;
    // A suffix without digits, such as "-beta", has reached the end of the text here and gets
    // number 0.
    version.prerelease_number = ReadNumber(text, at);
  }
  return version;
}

bool IsNewerRelease(const ReleaseVersion& build, const ReleaseVersion& release) {
  if (build.major != release.major) return build.major < release.major;
  if (build.minor != release.minor) return build.minor < release.minor;
  if (build.patch != release.patch) return build.patch < release.patch;
  // With equal numbers a prerelease comes before its full release: build 1.2.0-rc3 is offered
  // 1.2.0, but build 1.2.0 is not offered 1.2.0-rc3.
  if (build.prerelease != release.prerelease) return build.prerelease;
  return build.prerelease_number < release.prerelease_number;
}

bool IsValidReleaseTag(std::string_view tag) {
  // Refusing an empty tag also catches the empty string that ExtractTagName returns when it finds
  // nothing.
  if (tag.empty() || tag.size() > 64) return false;
  for (const char c : tag) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

UpdateResult DecideUpdate(const ReleaseAnswer& answer, const std::string& version) {
  // The kind starts as 2 (failed), so the failure paths set a message only.
  UpdateResult result;
  const std::string failed = "Could not check for updates: ";
  if (!answer.failure.empty()) {
    result.message = failed + answer.failure;
    return result;
  }
  switch (answer.status) {
    case 200: {
      const std::string tag = ExtractTagName(answer.body);
      if (!IsValidReleaseTag(tag)) {
        result.message = failed + "the answer holds no release tag";
        return result;
      }
      result.latest_tag = tag;
      result.release_url = kReleasePagePrefix + tag;
      if (IsNewerRelease(ParseReleaseVersion(version), ParseReleaseVersion(tag))) {
        result.kind = 1;
        result.message = tag + " is available (this is v" + version + ")";
      } else {
        result.kind = 0;
        result.message =
            "You are up to date (v" + version + "; the latest release is " + tag + ")";
      }
      return result;
    }
    case 403:
    case 429:
      result.message =
          failed + kServiceName + " refused for now (rate limit); try again later";
      return result;
    case 404:
      result.message = failed + "no release is published yet";
      return result;
    default:
      result.message =
          failed + kServiceName + " answered HTTP " + std::to_string(answer.status);
      return result;
  }
}

UpdateResult CheckForUpdate(const std::string& version) {
  return DecideUpdate(FetchLatestRelease(kReleaseHost, version), version);
}

std::future<UpdateResult> StartUpdateCheck(const std::string& version) {
  std::promise<UpdateResult> promise;
  std::future<UpdateResult> future = promise.get_future();
  // The thread is detached, so it takes the promise and its own copy of the version rather than
  // references to the caller's locals. The lambda is mutable because set_value changes the
  // promise. A future made from a promise does not wait in its destructor, so a caller may drop it
  // early.
  std::thread([promise = std::move(promise), version]() mutable {
    promise.set_value(CheckForUpdate(version));
  }).detach();
  return future;
}

bool IsReleasePageAddress(std::string_view address) {
  const std::string_view prefix = kSitePrefix;
  // The prefix ends in a slash, which closes the host name, so a longer host that starts with the
  // same letters does not match.
  return address.size() >= prefix.size() && address.substr(0, prefix.size()) == prefix;
}

}  // namespace orvane::launcher
