// The update check's request on libcurl: HTTPS with the peer and host
// verified, the User-Agent and Accept headers and nothing else. It ends as
// the request on WinHTTP does on Windows, with the same failure texts (the
// library's code and its text in place of WinHTTP's code).

#include "src/launcher/launcher_dialog/release_fetch_curl.h"

#include <curl/curl.h>

#include <mutex>

namespace orvane::launcher {
namespace {

// WinHTTP gives the name lookup and the connection 10 s each and the TLS
// handshake, as part of sending, 15 s; libcurl bounds the three as one.
constexpr long kConnectPhaseMs = 10'000 + 10'000 + 15'000;
// No progress for this long while sending or receiving ends the request.
constexpr long kTransferStallSeconds = 15;
// WinHTTP's own bound on the redirects it follows.
constexpr long kMaxRedirects = 10;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  std::string& body = *static_cast<std::string*>(user);
  const size_t bytes = size * count;
  if (body.size() > kMaxAnswerBytes) return 0;  // stop reading: enough
  body.append(data, bytes);
  return bytes;
}

std::string HostName(const std::string& host) {
  const size_t colon = host.rfind(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

bool IsRedirect(long status) { return status >= 300 && status < 400; }

}  // namespace

ReleaseAnswer FetchLatestReleaseTrusting(const std::string& host, const std::string& version,
                                         const std::string& authority_file) {
  static std::once_flag global_init;
  std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  ReleaseAnswer answer;
  CURL* curl = curl_easy_init();
  if (!curl) {
    answer.failure = "libcurl is unavailable";
    return answer;
  }
  const std::string url = "https://" + host + "/repos/" + kReleaseOwner + "/" + kReleaseProject +
                          "/releases/latest";
  const std::string user_agent = "User-Agent: orvane_recomp/" + version;
  const std::string accept = std::string("Accept: ") + kServiceMediaType;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, user_agent.c_str());
  headers = curl_slist_append(headers, accept.c_str());
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are followed as WinHTTP follows them: a few, and never away
  // from HTTPS (such a redirect's own answer is the answer).
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!authority_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authority_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectPhaseMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kTransferStallSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<uint32_t>(status);
  const std::string name = HostName(host);
  const std::string error = "curl error " + std::to_string(code) + ": " +
                            (error_text[0] ? error_text : curl_easy_strerror(code));
  // The answer's status line came (and no redirect was left to follow): a
  // failure after it is one of reading the body.
  const bool answered = status != 0 && !IsRedirect(status);
  if (code == CURLE_OK || code == CURLE_WRITE_ERROR) {
    // Done, or the body reached its cap: what came counts.
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL && IsRedirect(status)) {
    // A redirect away from HTTPS, not followed: its answer stands.
  } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
    answer.failure = "cannot reach " + name + " (offline?)";
  } else if (answered) {
    answer.failure = "the answer was cut off (" + error + ")";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    answer.failure = "no answer from " + name + " (timed out)";
  } else {
    answer.failure = "the request failed (" + error + ")";
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return answer;
}

ReleaseAnswer FetchLatestRelease(const std::string& host, const std::string& version) {
  return FetchLatestReleaseTrusting(host, version, "");
}

}  // namespace orvane::launcher
