#include "rhi/pipeline_cache_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <xxhash.h>

namespace rhi {
namespace {

constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; i++) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
  return hash;
}

void PutLE(uint8_t* out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; i++) {
    out[i] = uint8_t(value >> (8 * i));
  }
}

uint64_t GetLE(const uint8_t* in, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; i++) {
    value |= uint64_t(in[i]) << (8 * i);
  }
  return value;
}

uint64_t Fnv1aLE32(uint64_t hash, uint32_t value) {
  uint8_t bytes[4];
  PutLE(bytes, value, 4);
  return Fnv1a(hash, bytes, 4);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

uint64_t PipelineCacheKey(const std::string& keyText, uint32_t vendorID, uint32_t deviceID, uint32_t driverVersion,
                          const uint8_t (&pipelineCacheUUID)[16]) {
  uint64_t hash = Fnv1a(kFnvOffsetBasis, keyText.data(), keyText.size());
  hash = Fnv1aLE32(hash, vendorID);
  hash = Fnv1aLE32(hash, deviceID);
  hash = Fnv1aLE32(hash, driverVersion);
  return Fnv1a(hash, pipelineCacheUUID, sizeof(pipelineCacheUUID));
}

uint64_t PipelineCacheChecksum(const void* data, size_t size) { return XXH3_64bits(data, size); }

std::vector<uint8_t> ReadPipelineCacheFile(const std::string& path, uint64_t key) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return {};
  }
  uint8_t header[kPipelineCacheHeaderSize];
  if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header)) {
    return {};
  }
  const uint64_t size = GetLE(header + 16, 8);
  if (GetLE(header, 4) != kPipelineCacheMagic || GetLE(header + 4, 4) != kPipelineCacheVersion ||
      GetLE(header + 8, 8) != key || size == 0 || size > kPipelineCacheMaxDataSize) {
    return {};
  }
  // A checksum of the data follows it: the header and the key say whose
  // cache the file is, not that its bytes are still the ones the driver
  // gave, and the driver may only be handed data it wrote itself; a driver
  // given damaged data can crash on it at every start. Bytes
  // after the checksum are not read. The file must hold the data it claims
  // before the data is allocated, so a short file does not cost the size its
  // header claims; when its length cannot be told, the reads below decide.
  uint8_t checksum[8];
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long length = std::ftell(file.get());
    if (length >= 0 && uint64_t(length) < sizeof(header) + size + sizeof(checksum)) {
      return {};
    }
  }
  if (std::fseek(file.get(), long(sizeof(header)), SEEK_SET) != 0) {
    return {};
  }
  std::vector<uint8_t> data(size);
  if (std::fread(data.data(), 1, data.size(), file.get()) != data.size() ||
      std::fread(checksum, 1, sizeof(checksum), file.get()) != sizeof(checksum) ||
      GetLE(checksum, 8) != PipelineCacheChecksum(data.data(), data.size())) {
    return {};
  }
  return data;
}

bool WritePipelineCacheFile(const std::string& path, uint64_t key, const void* data, size_t size) {
  uint8_t header[kPipelineCacheHeaderSize];
  PutLE(header, kPipelineCacheMagic, 4);
  PutLE(header + 4, kPipelineCacheVersion, 4);
  PutLE(header + 8, key, 8);
  PutLE(header + 16, size, 8);
  uint8_t checksum[8];
  PutLE(checksum, PipelineCacheChecksum(data, size), 8);

  const std::string temporaryPath = path + ".tmp";
  FILE* file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  bool written = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                 std::fwrite(data, 1, size, file) == size &&
                 std::fwrite(checksum, 1, sizeof(checksum), file) == sizeof(checksum);
  written = (std::fclose(file) == 0) && written;
  std::error_code error;
  if (!written) {
    std::filesystem::remove(temporaryPath, error);
    return false;
  }
  // The old file goes first (a missing one is no error), then the temporary
  // file takes its name; the rename alone decides the result. When it fails
  // the temporary file stays: after the old file is gone it holds the only
  // copy of the data.
  std::filesystem::remove(path, error);
  std::filesystem::rename(temporaryPath, path, error);
  return !error;
}

}  // namespace rhi
