#include "xrt/loader/base_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "xrt/loader/be_read.h"
#include "xrt/loader/crypto.h"
#include "xrt/loader/lzx_decoder.h"
#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

// Each block of the LZX chain starts with the size and SHA-1 of the next.
constexpr size_t kChainHeaderSize = 4 + 20;

// The stored base file, decrypted when the image is encrypted. Only whole AES
// blocks decrypt; a partial block at the end is left out of `data`.
uint32_t Decrypt(const XexImage& image, const AesKey& retail_key, std::vector<uint8_t>* storage,
                 std::span<const uint8_t>* data) {
  const std::span<const uint8_t> stored = image.base_file_data();
  if (image.file_format().encryption == Encryption::kNone) {
    *data = stored;
    return kStatusSuccess;
  }
  // The session key is one block, encrypted with the retail key.
  AesKey session_key;
  storage->resize(stored.size() / kAesBlockSize * kAesBlockSize);
  if (!AesCbcDecrypt(retail_key, image.security().image_key, session_key) ||
      !AesCbcDecrypt(session_key, stored.first(storage->size()), *storage)) {
    return XRT_LOADER_REFUSE(kStatusUnsuccessful, "the system could not decrypt the base file");
  }
  *data = *storage;
  return kStatusSuccess;
}

// A stored base file is read whole or not at all: an encrypted one that ends
// inside an AES block (Decrypt leaves the partial block out of `data`) is
// damaged, and the bytes it would lose are part of the image.
uint32_t CheckWholeBlocks(std::span<const uint8_t> data, size_t stored_size) {
  if (data.size() != stored_size) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the encrypted base file ({:#x} bytes) ends inside an AES block",
                             stored_size);
  }
  return kStatusSuccess;
}

uint32_t CopyUncompressed(std::span<const uint8_t> data, std::span<uint8_t> out) {
  if (data.size() > out.size()) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the base file ({:#x} bytes) is larger than the image ({:#x} bytes)",
                             data.size(), out.size());
  }
  // An empty base file (nothing to decrypt) leaves a zeroed image.
  const auto end = std::copy(data.begin(), data.end(), out.begin());
  std::fill(end, out.end(), uint8_t{0});
  return kStatusSuccess;
}

uint32_t ExpandBasic(std::span<const uint8_t> data, const std::vector<BasicBlock>& blocks,
                     std::span<uint8_t> out) {
  size_t in = 0;
  size_t at = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BasicBlock& block = blocks[i];
    if (block.data_size > data.size() - in) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "basic block {} needs {:#x} bytes at +{:#x} but the file holds "
                               "only {:#x} bytes of data",
                               i, block.data_size, in, data.size());
    }
    if (uint64_t{block.data_size} + block.zero_size > out.size() - at) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "basic block {} expands past the end of the {:#x}-byte image", i,
                               out.size());
    }
    // Copied as the uncompressed file is: an empty base file (nothing to
    // decrypt) has no bytes to copy from, only blocks of zeros.
    const auto end = std::copy_n(data.begin() + std::ptrdiff_t(in), block.data_size,
                                 out.begin() + std::ptrdiff_t(at));
    std::fill_n(end, block.zero_size, uint8_t{0});
    in += block.data_size;
    at += block.data_size + block.zero_size;
  }
  std::fill(out.begin() + std::ptrdiff_t(at), out.end(), uint8_t{0});
  return kStatusSuccess;
}

// Follows the block chain, checks every block against the hash its
// predecessor gives, and collects the LZX data of the chunks in order.
uint32_t CollectLzxStream(std::span<const uint8_t> data, const FileFormatInfo& format,
                          std::vector<uint8_t>* stream) {
  size_t at = 0;
  uint32_t size = format.first_block_size;
  Sha1Digest expected = format.first_block_hash;
  while (size != 0) {
    if (size < kChainHeaderSize || size > data.size() - at) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "compressed block at +{:#x} ({:#x} bytes) does not fit in the "
                               "{:#x} bytes of data",
                               at, size, data.size());
    }
    const std::span<const uint8_t> block = data.subspan(at, size);
    Sha1Digest digest;
    if (!Sha1(block, &digest)) {
      return XRT_LOADER_REFUSE(kStatusUnsuccessful, "the system could not hash a compressed block");
    }
    if (digest != expected) {
      return XRT_LOADER_REFUSE(kStatusImageChecksumMismatch,
                               "compressed block at +{:#x} fails its SHA-1 check", at);
    }
    // Chunks: a 16-bit length and that much LZX data, until a zero length or
    // the end of the block.
    for (size_t c = kChainHeaderSize; c + 2 <= block.size();) {
      const uint16_t length = ReadBe16(&block[c]);
      c += 2;
      if (length == 0) break;
      if (length > block.size() - c) {
        return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                                 "chunk at +{:#x} ({:#x} bytes) runs past its block", at + c - 2,
                                 length);
      }
      stream->insert(stream->end(), block.begin() + c, block.begin() + c + length);
      c += length;
    }
    size = ReadBe32(&block[0]);
    std::memcpy(expected.data(), &block[4], expected.size());
    at += block.size();
  }
  return kStatusSuccess;
}

}  // namespace

uint32_t ExtractBaseFile(const XexImage& image, const AesKey& retail_key, std::span<uint8_t> out) {
  std::vector<uint8_t> decrypted;
  std::span<const uint8_t> data;
  if (const uint32_t status = Decrypt(image, retail_key, &decrypted, &data)) return status;

  const FileFormatInfo& format = image.file_format();
  // The LZX chain says where its blocks end; the other forms copy the stored
  // bytes themselves, all of them.
  if (format.compression != Compression::kNormal) {
    if (const uint32_t status = CheckWholeBlocks(data, image.base_file_data().size())) return status;
  }
  switch (format.compression) {
    case Compression::kNone:
      return CopyUncompressed(data, out);
    case Compression::kBasic:
      return ExpandBasic(data, format.basic_blocks, out);
    case Compression::kNormal: {
      std::vector<uint8_t> stream;
      if (const uint32_t status = CollectLzxStream(data, format, &stream)) return status;
      return DecodeLzx(stream, format.window_size, out);
    }
    case Compression::kDelta:
      break;
  }
  // Parse refuses every other form.
  return XRT_LOADER_REFUSE(kStatusInvalidImageFormat, "the image's compression cannot be loaded");
}

}  // namespace xrt::loader
