/*
 * Gives an open file a signal that starts at 1, stays through satisfied waits and changes only
 * under the dispatcher lock.
 */
#include "xrt/kernel/xfile.h"

#include <mutex>

#include "xrt/kernel/dispatcher.h"

namespace xrt::kernel {

XFile::XFile(std::shared_ptr<vfs::File> file, bool synchronous)
    : XObject(kObjectType, false), file_(std::move(file)), synchronous_(synchronous) {
  signal_state_ = 1;
}

void XFile::SetSignaled(bool signaled) {
  Dispatcher::Guard guard;
  Dispatcher::SetSignalState(guard, *this, signaled ? 1 : 0);
}

}  // namespace xrt::kernel
