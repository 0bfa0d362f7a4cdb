#pragma once
// Open files as kernel objects: the object behind a guest file handle. It
// holds the guest file system's file and remembers whether it was opened for
// synchronous transfers (every call completes before it returns) or
// asynchronous ones (a read may still run when the call returns). Like the
// console's file objects it can be waited on: an asynchronous read takes
// its signal and its completion gives it back.

#include <memory>

#include "xrt/kernel/xobject.h"
#include "xrt/vfs/file.h"

namespace xrt::kernel {

class XFile final : public system::XObject {
 public:
  static constexpr ObjectType kObjectType = ObjectType::kFile;

  XFile(std::shared_ptr<vfs::File> file, bool synchronous);

  const std::shared_ptr<vfs::File>& file() const { return file_; }
  bool synchronous() const { return synchronous_; }

  // The signal an asynchronous read takes when it starts and gives back
  // when it completes.
  void SetSignaled(bool signaled);

 private:
  const std::shared_ptr<vfs::File> file_;
  const bool synchronous_;
};

}  // namespace xrt::kernel
