// The update check's request on WinHTTP.

#include <windows.h>
#include <winhttp.h>

#include "src/launcher/launcher_dialog/update_check.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

std::wstring Wide(const std::string& utf8) { return xrt::to_path(utf8).wstring(); }

std::string Code(DWORD error) { return std::to_string(static_cast<unsigned long>(error)); }

}  // namespace

// Each stage runs only while `failure` is empty, so the first failure's text is the one returned,
// and the later stages fall through to the one place that closes the handles. An HTTP error status
// such as 404 is not a failure here: it comes back in `status` with its body.
ReleaseAnswer FetchLatestRelease(const std::string& host, const std::string& version) {
  ReleaseAnswer answer;
  std::string name = host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
  // "localhost:8443" gives the name "localhost" and port 8443. The leading "0" keeps std::stoul
  // from throwing when no digit follows the colon; the port is then 0, which WinHTTP takes as the
  // scheme's default.
  if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    name = host.substr(0, colon);
    port = static_cast<INTERNET_PORT>(std::stoul("0" + host.substr(colon + 1)));
  }
  HINTERNET session = WinHttpOpen(Wide("orvane_recomp/" + version).c_str(),
                                  WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  if (!session) {
    answer.failure = "WinHTTP is unavailable (error " + Code(GetLastError()) + ")";
    return answer;
  }
  // In milliseconds: name lookup, connecting, sending, receiving.
  WinHttpSetTimeouts(session, 10'000, 10'000, 15'000, 15'000);
  connection = WinHttpConnect(session, Wide(name).c_str(), port, 0);
  if (!connection) {
    const DWORD error = GetLastError();
    answer.failure = "cannot reach " + name + " (error " + Code(error) + ")";
  }
  if (answer.failure.empty()) {
    const std::wstring path = Wide(std::string("/repos/") + kReleaseOwner + "/" +
                                   kReleaseProject + "/releases/latest");
    request = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (!request) answer.failure = "cannot open the request (error " + Code(GetLastError()) + ")";
  }
  if (answer.failure.empty()) {
    const std::wstring accept = Wide(std::string("Accept: ") + kServiceMediaType + "\r\n");
    // The length -1 has WinHTTP measure the null-terminated header text itself.
    // WinHttpReceiveResponse must succeed before the status or the body can be asked for.
    if (!WinHttpSendRequest(request, accept.c_str(), static_cast<DWORD>(-1),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
      // Read at once, before another call can replace the thread's last error.
      const DWORD error = GetLastError();
      if (error == ERROR_WINHTTP_NAME_NOT_RESOLVED) {
        answer.failure = "cannot reach " + name + " (offline?)";
      } else if (error == ERROR_WINHTTP_TIMEOUT) {
        answer.failure = "no answer from " + name + " (timed out)";
      } else {
        answer.failure = "the request failed (WinHTTP error " + Code(error) + ")";
      }
    }
  }
  if (answer.failure.empty()) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    // The number flag has the status written as a DWORD instead of text. If the query fails,
    // `status` in the answer keeps its initial value.
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
      answer.status = status;
    }
    // The cap is tested before each piece, so the body can end up longer than kMaxAnswerBytes by
    // part of one piece. Reaching the cap ends the reading without a failure.
    while (answer.body.size() <= kMaxAnswerBytes) {
      DWORD waiting = 0;
      if (!WinHttpQueryDataAvailable(request, &waiting)) {
        answer.failure = "the answer was cut off (WinHTTP error " + Code(GetLastError()) + ")";
        break;
      }
      // A successful query that finds nothing waiting marks the end of the body.
      if (waiting == 0) break;
      std::string chunk(waiting, '\0');
      DWORD read = 0;
      if (!WinHttpReadData(request, chunk.data(), waiting, &read)) {
        answer.failure = "the answer was cut off (WinHTTP error " + Code(GetLastError()) + ")";
        break;
      }
      // Fewer bytes than were announced may arrive, so only `read` of them are kept.
      answer.body.append(chunk.data(), read);
    }
  }
  // Closed from the innermost handle outwards; a stage that was not reached left its handle null.
  if (request) WinHttpCloseHandle(request);
  if (connection) WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return answer;
}

}  // namespace orvane::launcher
