// Compressed containers of the game's data: the compression tag, the
// unpacked size (little-endian) and a zlib stream.

#include <zlib.h>

#include "generated/default/crt_calls.h"
#include "generated/default/data/little_endian.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHeaderSize = 8;

// True when the block starts with the tag, its terminating zero included.
// A block shorter than the tag is read no further than its end.
bool HasCompressionTag(GuestContext& c, uint32_t block, uint32_t size) {
  const uint32_t tag = c.Address(sym::CompressionTag);
  for (uint32_t i = 0;; ++i) {
    const uint8_t expected = *gp<uint8_t>(tag + i);
    if (i >= size || *gp<uint8_t>(block + i) != expected) return false;
    if (expected == 0) return true;
  }
}

// A range zlib may touch through one host pointer.
bool HostContiguous(uint32_t address, uint64_t size) {
  if (!xrt::crt::InGuestSpace(address, size)) return false;
  constexpr uint64_t kUpperView = 0xE0000000;
  return address >= kUpperView || address + size <= kUpperView;
}

}  // namespace

// zlib's one-call inflation as the image's copy of the library does it: the
// destination length is written only when the whole stream was inflated.
int32_t Uncompress(GuestContext&, uint32_t destination, gp<be<uint32_t>> destination_length,
                   uint32_t source, uint32_t source_length) {
  const uint32_t capacity = *destination_length;
  if (!HostContiguous(destination, capacity) || !HostContiguous(source, source_length)) {
    return Z_STREAM_ERROR;
  }
  z_stream stream{};
  stream.next_in = HostOf(source);
  stream.avail_in = source_length;
  stream.next_out = HostOf(destination);
  stream.avail_out = capacity;
  int status = inflateInit(&stream);
  if (status != Z_OK) return status;
  status = inflate(&stream, Z_FINISH);
  if (status != Z_STREAM_END) {
    inflateEnd(&stream);
    if (status == Z_NEED_DICT || (status == Z_BUF_ERROR && stream.avail_in == 0)) return Z_DATA_ERROR;
    return status;
  }
  *destination_length = static_cast<uint32_t>(stream.total_out);
  return inflateEnd(&stream);
}

uint32_t InflatePackedData(GuestContext& c, uint32_t, uint32_t block, uint32_t size,
                           gp<be<uint32_t>> block_word, gp<be<uint32_t>> size_word) {
  if (!HasCompressionTag(c, block, size)) return 0;
  // A block too short for its header has no unpacked size to read.
  if (size < kHeaderSize) return 0;
  const uint32_t unpacked_size = ReadLittleEndian32(gp<uint8_t>(block + 4));
  *size_word = unpacked_size;
  const uint32_t unpacked = GuestNewArray(c, unpacked_size).address();
  *block_word = unpacked;
  // Nothing to inflate into without the block.
  if (!unpacked) return 0;
  const int32_t status = Uncompress(c, unpacked, size_word, block + kHeaderSize,
                                         size - kHeaderSize);
  return status == Z_OK ? 1 : 0;
}

XRT_GUEST_ROUTINE(sym::uncompress, Uncompress);
XRT_GUEST_ROUTINE(sym::InflatePackedData, InflatePackedData);

}  // namespace orvane::main_image
