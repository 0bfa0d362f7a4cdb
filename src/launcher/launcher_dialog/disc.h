#pragma once
// The game's disc contents as one run of bytes, read from a disc image file
// (IsoDisc) or from a console install in the Games-on-Demand container
// layout (GodDisc, god_disc.h). The XDVDFS reader sees only this interface.

#include <cstdint>
#include <cstdio>

#include "src/launcher/launcher_dialog/host_file.h"

namespace orvane::launcher {

class Disc {
 public:
  virtual ~Disc() = default;
  // Reads up to `length` bytes at disc offset `offset`; fewer, down to 0,
  // mean the end of the data or a failure.
  virtual uint64_t Read(uint64_t offset, void* buffer, uint64_t length) = 0;
  // The bytes the disc holds; nothing is read from beyond them.
  virtual uint64_t Size() const = 0;
};

// A disc image file: disc offsets are file offsets.
class IsoDisc final : public Disc {
 public:
  explicit IsoDisc(host::File file);
  uint64_t Read(uint64_t offset, void* buffer, uint64_t length) override;
  uint64_t Size() const override { return size_; }

 private:
  host::File file_;
  uint64_t size_ = 0;
};

}  // namespace orvane::launcher
