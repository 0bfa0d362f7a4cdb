// The update check's request on libcurl: HTTPS with the peer and host
// verified, the User-Agent and Accept headers and nothing else.

#include <curl/curl.h>

#include <mutex>

#include "src/launcher/launcher_dialog/update_check.h"
#include "xrt/base/setting.h"

namespace orvane::launcher {

XRT_DEFINE_SETTING(std::string, orvane_update_ca_file, "", "Orvane",
                   "Update check: a PEM file of certificate authorities to trust instead of the "
                   "system's (empty: the system's)")

namespace {

constexpr long kNameAndConnectTimeoutMs = 10'000;
// No progress for this long while sending or receiving ends the request.
constexpr long kTransferStallSeconds = 15;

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

}  // namespace

ReleaseAnswer FetchLatestRelease(const std::string& host, const std::string& version) {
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
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca_file = orvane_update_ca_file();
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kNameAndConnectTimeoutMs);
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
  switch (code) {
    case CURLE_OK:
    case CURLE_WRITE_ERROR:  // the body reached its cap: what came counts
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
      answer.failure = "cannot reach " + name + " (offline?)";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      answer.failure = "no answer from " + name + " (timed out)";
      break;
    case CURLE_COULDNT_CONNECT:
      answer.failure = "cannot reach " + name + " (error " + std::to_string(code) + ")";
      break;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      answer.failure = "the answer was cut off (curl error " + std::to_string(code) + ")";
      break;
    default:
      answer.failure = "the request failed (curl error " + std::to_string(code) + ": " +
                       (error_text[0] ? error_text : curl_easy_strerror(code)) + ")";
      break;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return answer;
}

}  // namespace orvane::launcher
