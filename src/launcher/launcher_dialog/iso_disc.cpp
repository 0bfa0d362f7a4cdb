/*
 * Serves a disc image's bytes from one stdio stream; each read seeks first, and a failed seek
 * yields 0 bytes.
 */
#include "src/launcher/launcher_dialog/disc.h"

namespace orvane::launcher {

IsoDisc::IsoDisc(host::File file) : file_(std::move(file)), size_(host::FileSize(file_.get())) {}

uint64_t IsoDisc::Read(uint64_t offset, void* buffer, uint64_t length) {
  if (!host::SeekTo(file_.get(), offset)) return 0;
  return std::fread(buffer, 1, length, file_.get());
}

}  // namespace orvane::launcher
