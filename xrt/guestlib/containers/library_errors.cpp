/*
 * Turns each container error into a critical log line followed by the C runtime's abort. The entry
 * points share one helper that does not return, so a container needs no recovery path after
 * raising.
 */
#include "xrt/guestlib/containers/library_errors.h"

#include <string_view>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/process.h"

namespace xrt::containers {
namespace {

[[noreturn]] void RaiseUnhandled(GuestContext& c, std::string_view what) {
  XRT_LOG_CRITICAL(crt::CrtLog(), "The guest library raised an exception that nothing handles: {}", what);
  crt::Abort(c);
}

}  // namespace

void RaiseLengthError(GuestContext& c) { RaiseUnhandled(c, "length error"); }
void RaiseRangeError(GuestContext& c) { RaiseUnhandled(c, "invalid string position"); }
void RaiseSubscriptError(GuestContext& c) { RaiseUnhandled(c, "invalid vector<T> subscript"); }

}  // namespace xrt::containers
