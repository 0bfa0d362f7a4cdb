#pragma once
// The pipeline record: a key with its shaders named by their 64-bit hashes,
// and its input layout. It is stored in the pipeline list file and makes
// pre-build jobs.
//
//   0    8    vertex shader hash
//   8    8    pixel shader hash, 0 without one
//   16   176  key bytes 16 to 191
//   192  5x16 per stream slot: in use (u8), stride (u32)
//   272  4    element count n, at most 64
//   276  ...  n elements: name length N (u8), N name bytes, semantic index,
//             location, format, stream slot, byte offset (u32 each)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

struct PrebuildJob;

inline constexpr uint32_t kMaxRecordElements = 64;

std::vector<uint8_t> SerializePipelineRecord(const PipelineKey& key, const HostVertexLayout& layout);

// Fills `job` (key with the shader-library entries of the record's hashes,
// brought in line with the current settings, its hash and its layout);
// false when the record is short, names an unknown shader or holds more
// than 64 elements.
bool ParsePipelineRecord(const uint8_t* bytes, size_t length, PrebuildJob& job);

}  // namespace pavik::gpu
