#pragma once
// A whole file read into memory: what the whole-file reader builds, usually
// on its caller's stack.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct FileBuffer {
  be<uint32_t> vtable;
  be<uint32_t> data;  // new[] block of exactly size bytes, 0 when nothing was read
  be<uint32_t> size;  // the file's length as the system reported it
};
XRT_CHECK_OFFSET(FileBuffer, data, 4);
XRT_CHECK_OFFSET(FileBuffer, size, 8);
XRT_CHECK_SIZE(FileBuffer, 12);

}  // namespace orvane::main_image
