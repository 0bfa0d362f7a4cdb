#pragma once
// The update check's request on libcurl, with the certificate authorities
// it trusts: the system's for the service, or, for a test's own server, the
// PEM file that signed its certificate.

#include <string>

#include "src/launcher/launcher_dialog/update_check.h"

namespace orvane::launcher {

// FetchLatestRelease trusting `authority_file` (empty: the system's
// authorities).
ReleaseAnswer FetchLatestReleaseTrusting(const std::string& host, const std::string& version,
                                         const std::string& authority_file);

}  // namespace orvane::launcher
