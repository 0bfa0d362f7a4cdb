// The file of the Vulkan device's persistent pipeline cache: a 24-byte
// header (the bytes "PLPC", version 1, the device's cache key, the data
// size), the driver's cache data, and a 64-bit checksum of that data.
// All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rhi {

inline constexpr uint32_t kPipelineCacheMagic = 0x43504C50u;  // "PLPC"
inline constexpr uint32_t kPipelineCacheVersion = 1;
inline constexpr uint64_t kPipelineCacheMaxDataSize = 0x1FFFFFFFu;
inline constexpr size_t kPipelineCacheHeaderSize = 24;

// 64-bit FNV-1a over the key text, vendorID, deviceID and driverVersion
// (4 bytes each) and the 16-byte pipeline-cache UUID.
uint64_t PipelineCacheKey(const std::string& keyText, uint32_t vendorID, uint32_t deviceID, uint32_t driverVersion,
                          const uint8_t (&pipelineCacheUUID)[16]);

// The checksum stored after the data.
uint64_t PipelineCacheChecksum(const void* data, size_t size);

// The cache data of a file written for `key`. Empty when the file is
// missing, short, of another key, version or magic, announces no data or more
// than the limit, or its checksum does not match; bytes after the checksum
// are ignored.
std::vector<uint8_t> ReadPipelineCacheFile(const std::string& path, uint64_t key);

// Writes the file to `path` + ".tmp", deletes `path` and renames the
// temporary file to it. False when any step fails; the temporary file is
// deleted when the writing fails and left when the rename fails.
bool WritePipelineCacheFile(const std::string& path, uint64_t key, const void* data, size_t size);

}  // namespace rhi
